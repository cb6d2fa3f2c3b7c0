/*
 * Lets the clerk build a list of products to give back to one supplier, held in a memory table
 * until the dialog closes. A code typed or picked in the listing is turned into a product code,
 * the product's data and limits are loaded into the edits, and Enter in the quantity checks them
 * and writes the row. The list is searched before the database figures are loaded, so fresh
 * figures cover the ones stored earlier. The edits carry the state between these steps, and an
 * empty product code tells the loading to stop. The database is only read here.
 */
#include "invoicing/returns/FormDevFornCarInserir.h"

#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "invoicing/returns/SQLDevolucao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The product by the supplier's code (:2) or by product code (:3) — one of them — of supplier
// :0 in company :1: its stock row, purchase unit (sold) and the supplier's code.
const char *const SQLProdutoFornecedor =
    "select p.prodes, u.uvedes, p.proref, f.fpecodproforn, p.procod, (coalesce(e.estqtde, 0) - "
    "coalesce(e.estqtderes, 0) - coalesce(e.estqtdebloq, 0) - coalesce(e.estqtdepend, 0) - "
    "coalesce(e.estqtdediverg, 0)) / nullif(u.uvemult, 0) as disp from pro p join est e on "
    "e.estprocod = p.procod join uve u on u.uveprocod = p.procod and u.uvetipo = 'P' join fpe f "
    "on f.fpeprocod = p.procod and f.fpeempparcod = e.estempparcod where f.fpeforparcod = :0 and "
    "e.estempparcod = :1 and u.uvedispven = 'S' and (f.fpecodproforn = :2 or p.procod = "
    "cast(nullif(:3, '') as integer)) order by p.procod limit 1";

} // namespace

// Builds the memory table, the controls and their handlers; no product is read until a code is
// entered or picked. The table gets its fields before Open and is opened here because CopiaPro
// searches it for each code.
TFormDevFornCarInserir::TFormDevFornCarInserir(int fornecedor, QWidget *parent)
    : TFormBase(parent), fornecedor_(fornecedor)
{
    setObjectName(QStringLiteral("FormDevFornCarInserir"));
    SetCaption(QStringLiteral("Inserir Produtos Manualmente"));
    SetKeyPreview(true);
    QueryProd = new TMemTable(this);
    QueryProd->setObjectName(QStringLiteral("QueryProd"));
    // The key of the list: CopiaPro and IncluiPro locate rows by it, so a product has one row at
    // most.
    QueryProd->AddField(QStringLiteral("nfiprocod"), ftInteger);
    for (const char *c : {"prodes", "nfiuvedes", "proref", "fpecodproforn"})
        QueryProd->AddField(QString::fromLatin1(c), ftString, 254);
    for (const char *c : {"qtde_disp", "qtde_disp_devol", "nfiqtde"})
        QueryProd->AddField(QString::fromLatin1(c), ftFloat);
    QueryProd->Open();
    DsProd = new TDataSource(this);
    DsProd->SetDataSet(QueryProd);

    auto *v = new QVBoxLayout(Cliente());
    PanelTitulo =
        CriaPainelTitulo(this, QStringLiteral("INSERIR PRODUTOS MANUALMENTE [v24.10.22.01]"));
    AdicionaBarraTopo(PanelTitulo);
    GroupBoxProd = new TGroupBox(QStringLiteral("Produto"), Cliente());
    GroupBoxProd->setObjectName(QStringLiteral("GroupBoxProd"));
    const auto edit = [this](const char *nome, int largura, bool leitura) {
        auto *e = new TEdit(GroupBoxProd);
        e->SetName(QString::fromLatin1(nome));
        // A width of 0 sets no maximum, as for the description.
        if (largura)
            e->setMaximumWidth(largura);
        e->SetReadOnly(leitura);
        return e;
    };
    // This edit and the quantity are the two that take typing; the read-only ones are filled from
    // the database or from a row of the list.
    EditProCod = edit("EditProCod", 90, false);
    bbPro = NovoBotaoLista(GroupBoxProd, "bbPro", QStringLiteral("Listagem de Fornecedores"));
    bbPro->setEnabled(true);
    EditProDes = edit("EditProDes", 0, true);
    EditRef = edit("EditRef", 100, true);
    EditCodForn = edit("EditCodForn", 100, true);
    EditEmbalagem = edit("EditEmbalagem", 120, true);
    EditQtdeDisp = edit("EditQtdeDisp", 90, true);
    EditQtdeDispDevol = edit("EditQtdeDispDevol", 90, true);
    EditQtdeEntr = edit("EditQtdeEntr", 90, false);
    auto *g = new QGridLayout(GroupBoxProd);
    g->addLayout(LinhaControles({new QLabel(QStringLiteral("Produto"), GroupBoxProd), EditProCod,
                                 bbPro, EditProDes}),
                 0, 0);
    g->addLayout(
        LinhaControles({new QLabel(QStringLiteral("Referência"), GroupBoxProd), EditRef,
                        new QLabel(QStringLiteral("Cod. Forn."), GroupBoxProd), EditCodForn,
                        new QLabel(QStringLiteral("Embalagem"), GroupBoxProd), EditEmbalagem}),
        1, 0);
    g->addLayout(
        LinhaControles({new QLabel(QStringLiteral("Qtde. Disp."), GroupBoxProd), EditQtdeDisp,
                        new QLabel(QStringLiteral("Qtde. Disp. Devol."), GroupBoxProd),
                        EditQtdeDispDevol, new QLabel(QStringLiteral("Qtde. Entr."), GroupBoxProd),
                        EditQtdeEntr}),
        2, 0);
    v->addWidget(GroupBoxProd);
    GroupBoxInseridos = new TGroupBox(QStringLiteral("Produtos inseridos"), Cliente());
    GroupBoxInseridos->setObjectName(QStringLiteral("GroupBoxInseridos"));
    DBGridNFEntr = GradeColunas(GroupBoxInseridos, "DBGridNFEntr", DsProd,
                                {{"nfiprocod", "Código", 60},
                                 {"prodes", "Descrição", 240},
                                 {"nfiuvedes", "Embalagem", 90},
                                 {"proref", "Referência", 80},
                                 {"fpecodproforn", "Cód.Forn.", 80},
                                 {"qtde_disp", "Qtde. Disp.", 90},
                                 {"qtde_disp_devol", "Qtde. Disp. Devol.", 110},
                                 {"nfiqtde", "Qt.Entr", 80}});
    // Read-only, so that a quantity cannot be changed past the checks in IncluiPro; a double click
    // brings the row back to the edits instead.
    DBGridNFEntr->SetReadOnly(true);
    (new QVBoxLayout(GroupBoxInseridos))->addWidget(DBGridNFEntr);
    v->addWidget(GroupBoxInseridos, 1);
    bbLimpar = new TButton(QStringLiteral("Limpar Tabela"), Cliente());
    bbLimpar->setObjectName(QStringLiteral("bbLimpar"));
    bbOK = new TButton(QStringLiteral("OK"), Cliente());
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->SetModalResult(mrOk);
    bbCancel = new TButton(QStringLiteral("&Cancelar"), Cliente());
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbCancel->SetModalResult(mrCancel);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(bbLimpar);
    botoes->addStretch(1);
    botoes->addWidget(bbOK);
    botoes->addWidget(bbCancel);
    v->addLayout(botoes);

    // The text found on entry lets OnExit tell a new code from a mere pass through the field,
    // which would otherwise search again and, for a product already listed, ask CopiaPro's
    // question again.
    EditProCod->OnEnter = [this](QObject *) { codigoEntrada_ = EditProCod->Text(); };
    // Typing empties the description, and BuscarProdutoFornecedor takes an empty description to
    // mean a supplier's code. The focus test leaves the description alone when the code is set by
    // the program while the focus is elsewhere.
    EditProCod->OnChange = [this](QObject *) {
        if (!EditProCod->hasFocus())
            return;
        EditProDes->SetText(QString());
    };
    EditProCod->OnExit = [this](QObject *) {
        if (EditProCod->Text() != codigoEntrada_)
            BuscarProdutoFornecedor();
    };
    // The listing gives a product code directly, so the search by supplier's code is skipped and
    // the two loading steps run as they do at the end of BuscarProdutoFornecedor.
    bbPro->OnClick = [this](QObject *) {
        if (ELookUP()) {
            CopiaPro();
            MostraDados();
        }
    };
    // Enter is replaced by a null character and adds the product. Other keys pass only as digits,
    // the decimal comma or backspace, so a point, a minus sign or a letter is dropped.
    EditQtdeEntr->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QChar(u'\r')) {
            key = QChar();
            try {
                IncluiPro();
            } catch (const TExcecaoEdit &e) {
                // After a refusal the typed values stay for correction, because IncluiPro clears
                // the edits only once the row is posted.
                MostraExcecaoEdit(e);
            }
        } else if (!key.isDigit() && key != QChar(u',') && key != QChar(u'\b'))
            key = QChar();
    };
    bbLimpar->OnClick = [this](QObject *s) { bbLimparClick(s); };
    // Leaving the box for the grid or the buttons drops a product not yet added, so OK hands over
    // only rows already confirmed with Enter.
    GroupBoxProd->OnExit = [this](QObject *) { LimpaEdits(); };
    // The row's product back in the code edit, with its description, so that leaving the code
    // reads it as our product code (not as the supplier's) and offers to alter or delete it.
    DBGridNFEntr->OnDblClick = [this](QObject *) {
        if (!QueryProd->IsEmpty())
            CarregaRegistroGridPrimeiroEdit(
                DsProd, {EditProCod, EditProDes}, false,
                {QStringLiteral("nfiprocod"), QStringLiteral("prodes")});
    };
}

// Escape closes as a cancel and asks first only when the list has rows: with none, the first half
// of the test is true and the question is never shown. Keys handled here are set to 0 and not
// passed to the base form.
void TFormDevFornCarInserir::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        if (QueryProd->RecordCount() == 0 ||
            MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            SetModalResult(mrCancel);
        return;
    }
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(0);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// The base form's handling is skipped for every key typed in the quantity, not just Enter.
void TFormDevFornCarInserir::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the quantity adds the product (its own key handler).
    if (ActiveControl() == EditQtdeEntr)
        return;
    TFormBase::FormKeyPress(sender, key);
}

// Emptying the product code matters beyond the looks: MostraDados stops on it, which is how a
// deletion or a refusal in CopiaPro ends the loading.
void TFormDevFornCarInserir::LimpaEdits()
{
    for (TEdit *e : {EditProCod, EditProDes, EditRef, EditCodForn, EditEmbalagem, EditQtdeDisp,
                     EditQtdeDispDevol, EditQtdeEntr})
        e->SetText(QString());
}

// Turns the typed text into a product code and loads the product. A description still present
// means the code is already ours (a row brought back from the grid), so just the description is
// read again. Otherwise the text is searched as the supplier's code; if that fails the listing
// opens, and giving up there clears the edits.
void TFormDevFornCarInserir::BuscarProdutoFornecedor()
{
    const QString typed = EditProCod->Text().trimmed();
    if (typed.isEmpty()) {
        LimpaEdits();
        return;
    }
    if (!EditProDes->Text().isEmpty()) {
        EditProDes->SetText(
            RetornaValorSQL(QStringLiteral("select prodes from pro      where procod=:0"),
                            typed.toInt())
                .AsString());
    } else {
        // The typed text goes in :2 and :3 stays empty. The nullif makes the empty :3 NULL before
        // the cast, so the product code side of the condition matches nothing here.
        auto q = AbreConsultaSQL(QString::fromLatin1(SQLProdutoFornecedor),
                                 VarArrayOf({fornecedor_, Sessao.CodigoEmpresa, typed, QString()}));
        if (!q->Eof()) {
            // The supplier's code gives way to our product code, which is what CopiaPro and
            // MostraDados expect in this edit. The description is set after it, so that OnChange
            // cannot clear it.
            EditProCod->SetText(q->FieldByName(QStringLiteral("procod")).AsString());
            EditProDes->SetText(q->FieldByName(QStringLiteral("prodes")).AsString());
        } else if (!ELookUP()) {
            LimpaEdits();
            return;
        }
    }
    // CopiaPro goes first: it may empty the code, and then MostraDados does nothing, or bring back
    // the listed quantity, which MostraDados leaves alone while it renews the other figures.
    CopiaPro();
    MostraDados();
}

// Lists the supplier's products that have a stock row in the company and a purchase packaging open
// to sale, at most 100 in order of description. Returns true when one was picked, with its code
// and description in the edits.
bool TFormDevFornCarInserir::ELookUP()
{
    // the supplier and the company are the dialog's own integers, never typed text
    const QString sql =
        QStringLiteral(
            "select p.procod as \"Código\", p.prodes as \"Descrição\", p.proref as "
            "\"Referencia\", u.uvedes as \"Embalagem\", f.fpecodproforn as \"CodFornecedor\" "
            "from pro p join est e on e.estprocod = p.procod join uve u on u.uveprocod = "
            "p.procod and u.uvetipo = 'P' join fpe f on f.fpeprocod = p.procod and "
            "f.fpeempparcod = e.estempparcod where f.fpeforparcod = %1 and e.estempparcod = %2 "
            "and u.uvedispven = 'S' and p.prodes like :0 order by p.prodes limit 100")
            .arg(fornecedor_)
            .arg(SQLEmpresaSessao());
    return MostraListagemSemDataSource({EditProCod}, true, true, false, sql, {EditProDes});
}

// Deals with a product already in the list: the clerk chooses to alter it, delete it or leave it.
// A product not listed returns at once, and MostraDados does the loading.
void TFormDevFornCarInserir::CopiaPro()
{
    const int procod = EditProCod->Text().toInt();
    // Text that is not a number gives 0 in toInt and stops here, before the search.
    if (procod <= 0 || !QueryProd->Locate(QStringLiteral("nfiprocod"), procod))
        return;
    const QString r = PerguntaRegistroExistente();
    // The row stays in the table while it is altered: IncluiPro finds it again by the code and
    // edits it, so leaving the box without Enter keeps the old quantity.
    if (r == QLatin1String("mrAlterar")) {
        EditProDes->SetText(QueryProd->FieldByName(QStringLiteral("prodes")).AsString());
        EditEmbalagem->SetText(QueryProd->FieldByName(QStringLiteral("nfiuvedes")).AsString());
        EditRef->SetText(QueryProd->FieldByName(QStringLiteral("proref")).AsString());
        EditCodForn->SetText(QueryProd->FieldByName(QStringLiteral("fpecodproforn")).AsString());
        EditQtdeDispDevol->SetText(
            FormatFloat(QStringLiteral("#,##0.00"),
                        QueryProd->FieldByName(QStringLiteral("qtde_disp_devol")).AsFloat()));
        EditQtdeDisp->SetText(
            FloatToStr(QueryProd->FieldByName(QStringLiteral("qtde_disp")).AsFloat()));
        EditQtdeEntr->SetText(
            FloatToStr(QueryProd->FieldByName(QStringLiteral("nfiqtde")).AsFloat()));
        EditQtdeEntr->setFocus();
    } else if (r == QLatin1String("mrExcluir")) {
        QueryProd->Delete();
        LimpaEdits();
    } else {
        // Any other answer counts as a refusal: the edits are emptied and the row is untouched.
        LimpaEdits();
    }
}

// Loads the product's data and its two limits. The return limit adds up, for the supplier's entry
// items, the quantity times the packaging factor less what linked returns took: 10 boxes of 12
// with 2 boxes sent back leave 120 - 24 = 96. Notes with status EX and items fully returned are
// left out, and no item at all gives 0.
void TFormDevFornCarInserir::MostraDados()
{
    const QString codigo = EditProCod->Text().trimmed();
    if (codigo.isEmpty())
        return;
    // The same statement as in BuscarProdutoFornecedor, now with the product code in :3.
    auto q = AbreConsultaSQL(QString::fromLatin1(SQLProdutoFornecedor),
                             VarArrayOf({fornecedor_, Sessao.CodigoEmpresa, QString(), codigo}));
    // Without a row the reference, packaging and stock edits keep what they held, while the return
    // limit below is still worked out.
    if (!q->Eof()) {
        EditRef->SetText(q->FieldByName(QStringLiteral("proref")).AsString());
        EditCodForn->SetText(q->FieldByName(QStringLiteral("fpecodproforn")).AsString());
        EditEmbalagem->SetText(q->FieldByName(QStringLiteral("uvedes")).AsString());
        // Stock less its reserved, blocked, pending and diverging parts, divided by the packaging
        // factor: 150 in stock with 30 held back and a factor of 12 shows 10.
        EditQtdeDisp->SetText(FloatToStr(q->FieldByName(QStringLiteral("disp")).AsFloat()));
    }
    // what the supplier's qualifying entry items still allow, in base units
    const double devol =
        RetornaValorSQL(
            QStringLiteral(
                "select coalesce(sum(i.nfiqtde * coalesce(i.nfiuvemult, 1) - coalesce(dev.q, "
                "0)), 0) from nf n join opnf o on o.opnfcod = n.nfopnfcod and o.opnfnat = 'E' and "
                "o.opnftopnfcod in ('AR', 'CO', 'SR') join nfi i on i.nfinfcod = n.nfcod left join "
                "lateral (select sum(ri.nfiqtde * coalesce(ri.nfiuvemult, 1)) as q from nf r join "
                "opnf ro on ro.opnfcod = r.nfopnfcod and ro.opnfnat = 'S' join nfi ri on "
                "ri.nfinfcod = r.nfcod where r.nfdevolnfcod = n.nfcod and r.nfsta <> 'EX' and "
                "ri.nfiprocod = i.nfiprocod and ri.nfiuvecod = i.nfiuvecod) dev on true where "
                "n.nfparcod = :0 and n.nfempparcod = :1 and i.nfiprocod = :2 and n.nfsta <> 'EX' "
                "and coalesce(dev.q, 0) < i.nfiqtde * coalesce(i.nfiuvemult, 1)"),
            VarArrayOf({fornecedor_, Sessao.CodigoEmpresa, codigo.toInt()}))
            .AsFloat();
    EditQtdeDispDevol->SetText(FormatFloat(QStringLiteral("#,##0.00"), devol));
    EditQtdeEntr->setFocus();
}

// Checks the edits and writes the product to the list. The limits are read from the edits as
// MostraDados showed them, without asking the database again. All checks come before Edit or
// Append, so a refusal leaves the table as it was.
void TFormDevFornCarInserir::IncluiPro()
{
    Validar::EditPreenchidoMaiorQueZero(EditProCod, QStringLiteral("Informe o produto."));
    Validar::EditPreenchidoMaiorQueZero(EditQtdeEntr,
                                        QStringLiteral("A quantidade deve ser maior que zero."));
    const double qtde = ExtraiValor(EditQtdeEntr->Text());
    // A quantity equal to the limit passes: with 10 available, 10 is accepted and 10,5 is refused.
    // The next check treats its limit the same way.
    if (qtde > ExtraiValor(EditQtdeDisp->Text()))
        throw TExcecaoEdit(
            QStringLiteral("A quantidade informada é maior que a quantidade disponível."), true,
            EditQtdeEntr);
    if (qtde > ExtraiValor(EditQtdeDispDevol->Text()))
        throw TExcecaoEdit(QStringLiteral("A quantidade informada é maior que a quantidade "
                                          "disponível para Devolução ."),
                           true, EditQtdeEntr);
    const int procod = EditProCod->Text().toInt();
    // Entering product 7 with 3 and later with 5 leaves one row with 5, not 8: the new quantity
    // replaces the old one.
    if (QueryProd->Locate(QStringLiteral("nfiprocod"), procod))
        QueryProd->Edit();
    else
        QueryProd->Append();
    QueryProd->FieldByName(QStringLiteral("nfiprocod")).SetAsInteger(procod);
    QueryProd->FieldByName(QStringLiteral("proref")).SetAsString(EditRef->Text());
    QueryProd->FieldByName(QStringLiteral("prodes")).SetAsString(EditProDes->Text());
    QueryProd->FieldByName(QStringLiteral("nfiuvedes")).SetAsString(EditEmbalagem->Text());
    QueryProd->FieldByName(QStringLiteral("qtde_disp_devol"))
        .SetAsFloat(ExtraiValor(EditQtdeDispDevol->Text()));
    QueryProd->FieldByName(QStringLiteral("qtde_disp"))
        .SetAsFloat(ExtraiValor(EditQtdeDisp->Text()));
    QueryProd->FieldByName(QStringLiteral("fpecodproforn")).SetAsString(EditCodForn->Text());
    QueryProd->FieldByName(QStringLiteral("nfiqtde")).SetAsFloat(qtde);
    QueryProd->Post();
    // The edits are emptied before the focus moves because OnEnter of the code edit remembers its
    // text. In the other order it would remember the code just added, and the same code typed
    // again would look unchanged and not be searched.
    LimpaEdits();
    EditProCod->setFocus();
}

// After a yes, empties the whole list by closing and reopening the memory table; the edits are not
// touched.
void TFormDevFornCarInserir::bbLimparClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza limpar a tabelas?"), MENS_CONFIRMACAO) != mrYes)
        return;
    QueryProd->Close();
    QueryProd->Open();
}
