/*
 * Builds and runs the screen that counts the items of a received invoice. The search yields an
 * invoice code, the code yields an entry, and opening that entry in QEntrCega sets off a scroll
 * hook that refreshes the header, the item filter and the enabled controls. Counting needs the
 * dataset in edit: leaving the code field looks the product up and asks about an item already
 * counted, and Enter in the counted quantity writes it. TEntradaCega holds the queries and the
 * rules that accept or refuse an item, while the form keeps the text being entered and refreshes
 * itself after each step.
 */
#include "transport/blind_check/FormEntrCega.h"

#include "core/controls/EncadeiaEventos.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "receiving/ServicoEntradaCega.h"
#include "registrations/MontagemTela.h"
#include "transport/blind_check/EntradaCega.h"
#include "transport/blind_check/ProdutoCega.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormEntrCega> FormEntrCega;

namespace {

// Reads a typed quantity with comma or dot as decimal mark: "2,5" becomes "2.5" and gives 2.5.
// Text that does not parse, an empty field included, counts as 0, so callers cannot tell a blank
// from a typed zero.
double Numero(const TEdit *e)
{
    bool ok = false;
    const double v = e->Text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

TFormEntrCega::TFormEntrCega(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormEntrCega"));
    SetCaption(QStringLiteral("Entrada Cega"));
    SetKeyPreview(true);
    resize(820, 540);
    // This call creates dm_, which the item grid and the hooks further down dereference, so it has
    // to stay ahead of them.
    TDataSource *fonte = ObtemDataSource();

    TConfiguracaoCadastro c;
    c.Titulo = Banner;
    // No insert or delete button is requested: an entry is reached through the invoice search and
    // then altered.
    c.Botoes = bcAlterar | bcGravar | bcBuscar | bcSair;
    c.PainelCodigo = pcBarra;
    c.CampoChave = QStringLiteral("entrcegacodigo");
    MontaCadastro(*this, c);
    tbAprovar = AdicionaBotao(ToolBar1, QStringLiteral("tbAprovar"), QStringLiteral("&Aprovar"),
                              QStringLiteral("Aprovar"), 8);
    tbImprimir =
        AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir Espelho"),
                      QStringLiteral("Imprimir Espelho"), 8);

    auto *layout = new QVBoxLayout(Cliente());
    auto *gbNota = new TGroupBox(QStringLiteral("Nota Fiscal"), Cliente());
    {
        auto *g = new QGridLayout(gbNota);
        EditNfNum = NovaDescricao(gbNota, "EditNfNum");
        EditNfSerie = NovaDescricao(gbNota, "EditNfSerie");
        EditNfCliente = NovaDescricao(gbNota, "EditNfCliente");
        EditNfClienteNome = NovaDescricao(gbNota, "EditNfClienteNome");
        EditNfData = NovaDescricao(gbNota, "EditNfData");
        EditNfValor = NovaDescricao(gbNota, "EditNfValor");
        // Given no place in the grid layout below: it only receives the code picked in the
        // listing, which PesquisarNota and tbBuscarClick read back.
        EditNfCod = new TEdit(gbNota);
        EditNfCod->SetName(QStringLiteral("EditNfCod"));
        EditNfCod->SetVisible(false);
        const std::pair<const char *, QWidget *> campos[] = {
            {"Número", EditNfNum},   {"Série", EditNfSerie}, {"Cliente", EditNfCliente},
            {"", EditNfClienteNome}, {"Data", EditNfData},   {"Valor", EditNfValor}};
        int col = 0;
        for (const auto &[rotulo, w] : campos) {
            g->addWidget(new TLabel(QString::fromUtf8(rotulo), gbNota), 0, col);
            // The column advances here, after the label has used the same value, so each label
            // stays above its own field.
            g->addWidget(w, 1, col++);
        }
        // Counting from 0, column 3 is the customer's name (number 0, series 1, customer 2), the
        // longest text of the row, so it takes the spare width.
        g->setColumnStretch(3, 1);
    }
    layout->addWidget(gbNota);

    // The helper also supplies LabelProduto and Editcodpro, which the row below places and the
    // handlers use, so it must run before both.
    Panel1 = CriaPainelProdutoCega(Cliente(), LabelProduto, Editcodpro);
    {
        auto *h = new QHBoxLayout(Panel1);
        EditProDes = NovaDescricao(Panel1, "EditProDes");
        EditUveDes = NovaDescricao(Panel1, "EditUveDes");
        EditUveDes->setFixedWidth(120);
        LabelDevol = new TLabel(QStringLiteral("Qtde. Devol."), Panel1);
        EditQtdeDevol = new TEdit(Panel1);
        EditQtdeDevol->SetName(QStringLiteral("EditQtdeDevol"));
        EditQtdeDevol->setFixedWidth(70);
        LabelConfer = new TLabel(QStringLiteral("Qtde. Confer."), Panel1);
        EditQtdeConfer = new TEdit(Panel1);
        EditQtdeConfer->SetName(QStringLiteral("EditQtdeConfer"));
        EditQtdeConfer->setFixedWidth(70);
        // These two are left out of the row but carry the packaging code and the barcode of the
        // product found; LancarItem and the existing item check read them back from here.
        EditUvecod = EditOcultoCega(Panel1, "EditUvecod");
        EditCodBar = EditOcultoCega(Panel1, "EditCodBar");
        for (QWidget *w : QList<QWidget *>{LabelProduto, Editcodpro, EditProDes, EditUveDes,
                                           LabelDevol, EditQtdeDevol, LabelConfer, EditQtdeConfer})
            h->addWidget(w);
    }
    layout->addWidget(Panel1);

    auto *gbProdutos = new TGroupBox(QStringLiteral("Produtos"), Cliente());
    {
        auto *v = new QVBoxLayout(gbProdutos);
        DBGrid1 = GradeColunas(gbProdutos, "DBGrid1", dm_->DsEntrCegaI,
                               {{"uvecodbar", "Cód. Barras", 120},
                                {"entrcegaiprocod", "Produto", 70},
                                {"prodes", ".", 260},
                                {"uvedes", "Embalagem", 110},
                                {"entrcegaiqtdenf", "Qtde. Nota", 80},
                                {"entrcegaiqtdedevol", "Qtde. Dev.", 80},
                                {"entrcegaiqtdeconfer", "Qtde. Conf.", 80}});
        // Nothing is typed in the grid: counts change through the entry row or the double click.
        DBGrid1->SetReadOnly(true);
        // The index counts from 0 in the column list above, so inserting or moving a column before
        // this one means changing the number too.
        DBGrid1->Columns()[4]->SetColor(clMoneyGreen); // "Qtde. Nota"
        v->addWidget(DBGrid1);
    }
    layout->addWidget(gbProdutos, 1);

    // The handlers below copy this list, because the local one is gone when the constructor
    // returns while they run for as long as the form lives.
    const QList<QWidget *> descricoes{EditProDes, EditUvecod, EditUveDes, EditCodBar};
    Editcodpro->OnEnter = {this,
                           [descricoes](QObject *s) { RegistraCodigoEntrada(s, descricoes); }};
    Editcodpro->OnChange = {this,
                            [descricoes](QObject *s) { LimpaDescricoesCodigo(s, descricoes); }};
    Editcodpro->OnExit = {this, &TFormEntrCega::EditcodproExit};
    // Setting the key to null swallows it, so a space never becomes part of a code typed here.
    Editcodpro->OnKeyPress = {this, [](QObject *, QChar &k) {
                                  if (k == QLatin1Char(' '))
                                      k = QChar();
                              }};
    EditQtdeConfer->OnKeyPress = {this, &TFormEntrCega::EditQtdeConferKeyPress};
    // The handler is shared, but it acts only when the sender is EditQtdeConfer; Enter in the
    // given back quantity is left to the form's own key handling.
    EditQtdeDevol->OnKeyPress = {this, &TFormEntrCega::EditQtdeConferKeyPress};
    DBGrid1->OnDblClick = {this, &TFormEntrCega::DBGrid1DblClick};
    tbBuscar->OnClick = {this, &TFormEntrCega::tbBuscarClick};
    tbAlterar->OnClick = {this, &TFormEntrCega::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormEntrCega::tbGravarClick};
    tbAprovar->OnClick = {this, &TFormEntrCega::tbAprovarClick};
    tbImprimir->OnClick = {this, &TFormEntrCega::tbImprimirClick};

    // tbBuscarClick refreshes nothing itself, so what the screen shows after a search depends on
    // this hook. The header comes from the entry the cursor is now on.
    EncadeiaAposRolar(this, dm_->QEntrCega, [this](TDataSet &) {
        MostrarNota();
        TEntradaCega::AplicarFiltro(*dm_);
        AtualizaEstado();
    });
    EncadeiaMudancaEstado(this, fonte, [this] { AtualizaEstado(); });
    // The hooks answer later events only, so the starting state is set by hand.
    AtualizaEstado();
}

TFormEntrCega::~TFormEntrCega() = default;

// The data module is created on the first call and the same one is returned afterwards; the
// constructor relies on this to have dm_ ready.
TDataSource *TFormEntrCega::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMEntrCega(this);
    return dm_->DsEntrCega;
}

void TFormEntrCega::FormKeyPress(QObject *sender, QChar &key)
{
    // The key is left as it is, so EditQtdeConferKeyPress still receives the Enter.
    if (ActiveControl() == EditQtdeConfer)
        return;
    TFormCRUDDataSet::FormKeyPress(sender, key);
}

bool TFormEntrCega::Editando() const
{
    return dm_->QEntrCega->EmEdicao();
}

// Gives the invoice code of the open entry, or 0 when the query is closed or has no row, so the
// field is never read without a record. Callers take 0 or less as "nothing loaded".
int TFormEntrCega::Nota() const
{
    const TQuery *q = dm_->QEntrCega;
    return q->Active() && !q->IsEmpty()
               ? q->FieldByName(QStringLiteral("entrceganfcod")).AsInteger()
               : 0;
}

// Sets the controls for one of two exclusive modes. In edit the entry row is open; out of it the
// row is greyed, and approving and printing are offered if an invoice is loaded.
void TFormEntrCega::AtualizaEstado()
{
    const bool editando = Editando();
    for (QWidget *w : QList<QWidget *>{LabelProduto, LabelDevol, LabelConfer, Editcodpro,
                                       EditQtdeDevol, EditQtdeConfer})
        w->setEnabled(editando);
    for (TEdit *e : {Editcodpro, EditQtdeDevol, EditQtdeConfer})
        e->SetColor(editando ? clWindow : clBtnFace);
    for (TEdit *e : {EditProDes, EditUveDes})
        e->SetColor(editando ? clInfoBk : clBtnFace);
    // tbAprovarClick and tbImprimirClick test the same two conditions again; a change here has to
    // be made there as well.
    const bool consultando = !editando && Nota() > 0;
    tbAprovar->SetEnabled(consultando);
    tbImprimir->SetEnabled(consultando);
}

void TFormEntrCega::MostrarNota()
{
    // Clearing comes before the early returns, so nothing of the previous invoice stays when none
    // is loaded or the query finds no row.
    for (TEdit *e :
         {EditNfNum, EditNfSerie, EditNfCliente, EditNfClienteNome, EditNfData, EditNfValor})
        e->Clear();
    const int nota = Nota();
    if (nota <= 0)
        return;
    auto q = AbreConsultaSQL(TEntradaCega::SqlNota(), nota);
    if (q->Eof())
        return;
    // The fields are read by position: number, series, customer, customer name, date and value.
    // The column order of SqlNota must follow this.
    EditNfNum->SetText(q->Fields(0).AsString());
    EditNfSerie->SetText(q->Fields(1).AsString());
    EditNfCliente->SetText(q->Fields(2).AsString());
    EditNfClienteNome->SetText(q->Fields(3).AsString());
    EditNfData->SetText(q->Fields(4).AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    EditNfValor->SetText(FormatFloat(QStringLiteral("#,##0.00"), q->Fields(5).AsFloat()));
}

bool TFormEntrCega::PesquisarNota()
{
    // Emptied first, so that a code left by an earlier search is not taken for a new choice.
    EditNfCod->Clear();
    // Only the search text is bound; the company is the session's number.
    const QString sql = TEntradaCega::SqlPesquisarNota().replace(
        QStringLiteral(":1"), QString::number(Sessao.CodigoEmpresa));
    if (!MostraListagem(nullptr, {EditNfCod}, true, true, false, sql, {}))
        return false;
    // An accepted listing still counts as no choice unless it left a positive code.
    return EditNfCod->Text().toInt() > 0;
}

void TFormEntrCega::tbBuscarClick(QObject *)
{
    if (!PesquisarNota())
        return;
    TQuery *q = dm_->QEntrCega;
    q->Close();
    // The query is keyed by the entry, not the invoice, so the chosen code is translated first.
    // The parameter is changed with the query closed and takes effect on the Open that follows.
    q->Params()[0].SetAsInteger(TEntradaCega::EntradaDaNota(EditNfCod->Text().toInt()));
    q->Open();
}

void TFormEntrCega::tbAlterarClick(QObject *)
{
    if (Nota() <= 0)
        return;
    dm_->QEntrCega->Edit();
    AtualizaEstado();
}

// Empties the entry row for the next reading. ultimoLido_ goes with it, since LocalizaProdutoCega
// works on it together with these fields.
void TFormEntrCega::LimparEntrada()
{
    for (TEdit *e : {Editcodpro, EditUvecod, EditCodBar, EditQtdeDevol, EditQtdeConfer, EditProDes,
                     EditUveDes})
        e->Clear();
    ultimoLido_.clear();
}

// Hands the shared lookup the fields to work on and three queries: the description by product and
// packaging, the search within the invoice, and the packagings of the product. The first has an
// empty Variant because its text refers to no company or invoice. A true result lets
// EditcodproExit go on to the existing item check.
bool TFormEntrCega::LocalizarProduto()
{
    return LocalizaProdutoCega(
        {Editcodpro, EditProDes, EditUvecod, EditUveDes, EditCodBar, &ultimoLido_},
        {QStringLiteral("select prodes, uvedes, uvecodbar from pro join uve_base on uveprocod = "
                        "procod where procod = :0 and uvecod = :1"),
         Variant(), TEntradaCega::SqlLocalizarProduto(),
         VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(Nota())}),
         TEntradaCega::SqlEmbalagensProduto(), Sessao.CodigoEmpresa, Nota(),
         QStringLiteral("Produto não presente nessa Nota Fiscal.")});
}

// Looks for the product among the items shown, by product and packaging together, since one
// product may come in several packagings. When found, the user chooses to alter the count, to
// clear it or to give up; when not, the quantities are simply typed.
void TFormEntrCega::VerificarItemExistente()
{
    TQuery *i = dm_->QEntrCegaI;
    if (!i->Locate(
            QStringLiteral("entrcegaiprocod;entrcegaiuvecod"),
            VarArrayOf({Variant(Editcodpro->Text().toInt()), Variant(EditUvecod->Text().toInt())})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // The "0.##" format drops trailing zeros, so 3 shows as 3 and 2.50 with one decimal;
        // Numero reads the result back with either decimal mark.
        EditQtdeDevol->SetText(
            FormatFloat(QStringLiteral("0.##"),
                        i->FieldByName(QStringLiteral("entrcegaiqtdedevol")).AsFloat()));
        EditQtdeConfer->SetText(
            FormatFloat(QStringLiteral("0.##"),
                        i->FieldByName(QStringLiteral("entrcegaiqtdeconfer")).AsFloat()));
        EditQtdeConfer->SetFocus();
        return;
    }
    // LimparContagem receives no key: the item is the one on which Locate left the cursor.
    if (resposta == QLatin1String("mrExcluir"))
        TEntradaCega::LimparContagem(*dm_);
    // Reached after a deletion and after any answer other than altering, so the entry row is
    // emptied in both cases.
    LimparEntrada();
}

// Passes the item to TEntradaCega, which answers with a refusal or with nothing when it was
// accepted. A refusal is shown and leaves the typed fields as they are; success empties them.
bool TFormEntrCega::LancarItem(int produto, int embalagem, double devolvida, double conferida)
{
    const TItemLido lido{EditCodBar->Text(), EditProDes->Text(), EditUveDes->Text()};
    const auto recusa =
        TEntradaCega::LancarItem(*dm_, produto, embalagem, devolvida, conferida, lido);
    if (recusa) {
        if (recusa->Bipe)
            Beep();
        MostraMensagem(recusa->Texto, MENS_ADVERTENCIA);
        return false;
    }
    LimparEntrada();
    return true;
}

// Runs each time the code field loses focus, and does nothing out of edit. An invoice is required
// before the lookup, which searches among its items.
void TFormEntrCega::EditcodproExit(QObject *)
{
    if (!Editando())
        return;
    if (Nota() <= 0) {
        MostraMensagem(QStringLiteral("Selecione a Nota de Entrada"), MENS_ADVERTENCIA);
        return;
    }
    if (LocalizarProduto())
        VerificarItemExistente();
}

void TFormEntrCega::EditQtdeConferKeyPress(QObject *sender, QChar &key)
{
    if (key != QLatin1Char('\r') || sender != EditQtdeConfer)
        return;
    key = QChar();
    // Texts that are not numbers turn into 0, so a product that was not found reaches LancarItem
    // as product 0 and packaging 0.
    LancarItem(Editcodpro->Text().toInt(), EditUvecod->Text().toInt(), Numero(EditQtdeDevol),
               Numero(EditQtdeConfer));
    Editcodpro->SetFocus();
}

void TFormEntrCega::DBGrid1DblClick(QObject *)
{
    if (!Editando() || dm_->QEntrCegaI->IsEmpty())
        return;
    // 6 is the answer that goes ahead; any other leaves the item as it is.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir este registro"),
                       MENS_CONFIRMACAO) != 6)
        return;
    TEntradaCega::LimparContagem(*dm_);
}

void TFormEntrCega::tbGravarClick(QObject *)
{
    // A code still in the field is dropped, not recorded: items are written one by one through
    // LancarItem, before saving.
    Editcodpro->Clear();
    // The save goes in as a callback, and the controls are refreshed only when the helper reports
    // success.
    if (GravaConferenciaCega([this] { TEntradaCega::Gravar(*dm_); }))
        AtualizaEstado();
}

void TFormEntrCega::tbAprovarClick(QObject *)
{
    if (Editando() || Nota() <= 0)
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja aprovar essa Entrada Cega ?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    // The key is read while the query is still open. If the approval throws, the closing and the
    // success message below are skipped.
    TEntradaCega::Aprovar(dm_->QEntrCega->FieldByName(QStringLiteral("entrcegacodigo")).AsInteger(),
                          Banner);
    // With the query closed Nota() gives 0, so the next two calls blank the header and disable
    // both approving and printing.
    dm_->QEntrCega->Close();
    dm_->QEntrCegaI->Close();
    MostrarNota();
    AtualizaEstado();
    MostraMensagem(QStringLiteral("Entrada Cega aprovada com sucesso"), MENS_INFORMACAO);
}

TRelatorioVisualizador TFormEntrCega::Espelho() const
{
    TRelatorioVisualizador r(QStringLiteral("ov_ficha_entrada_cega"));
    // The report is keyed by the invoice code from Nota(), not by the entry key used in the
    // approval.
    r.AdicionarParametro(QStringLiteral("P_ENTRCOD"), QString::number(Nota()));
    return r;
}

void TFormEntrCega::tbImprimirClick(QObject *)
{
    if (Editando() || Nota() <= 0)
        return;
    Espelho().Gerar(frVisualizar);
}
