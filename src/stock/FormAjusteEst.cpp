/*
 * Runs the stock adjustment screen: a header with reason and kind, and item lines typed in a panel
 * above the grid. A typed product goes through PesquisaProdutoAjuste, which settles product and
 * packaging, then the check for an existing line, then CarregaEstoqueAjuste, which reads the stock
 * and shows the forecast. Confirming the quantity passes the line to the item dataset, and Gravar
 * has the data module write the adjustment. The button caption of bbPro holds the search mode,
 * codigoEntrada_ the last code dealt with, and atual_ and utilizado_ the stock figures the
 * forecast is recalculated from.
 */
#include "stock/FormAjusteEst.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/printing/RelatorioJasper.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "stock/ControlesEstoque.h"
#include "stock/DMAjusteEst.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so it can be tested before use.
QPointer<TFormAjusteEst> FormAjusteEst;

namespace {

// The joins of a product's packagings available for sale with its stock row in the company
// (:0) available for sale.
const QString JuncoesAjuste = QStringLiteral(
    " from pro join uve on uveprocod = procod and uvedispven = 'S' join est on estprocod = procod "
    "and estempparcod = :0 and estdispven = 'S' ");

// The caption goes into row `linha` and the edit into the row below, so each box takes two grid
// rows. With an empty caption the upper cell stays free and the edit keeps its place.
TEdit *CaixaAjuste(QWidget *pai, QGridLayout *grade, int linha, int coluna, const QString &rotulo,
                   const QString &nome, int largura, bool somenteLeitura)
{
    if (!rotulo.isEmpty())
        grade->addWidget(new TLabel(rotulo, pai), linha, coluna);
    TEdit *e = EditEstoque(pai, nome, largura, somenteLeitura);
    grade->addWidget(e, linha + 1, coluna);
    return e;
}

} // namespace

TFormAjusteEst::TFormAjusteEst(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormAjusteEst"));
    SetCaption(QStringLiteral("Manutenção de Ajustes de Estoque"));
    SetKeyPreview(true);
    resize(1000, 640);

    TConfiguracaoCadastro c;
    c.Titulo = TDMAjusteEst::Banner;
    c.PainelCodigo = pcBarra;
    c.TituloListagem = QStringLiteral("Ajuste");
    MontaCadastro(*this, c);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprime o ajuste"), 8);
    tbNovo->OnClick = {this, &TFormAjusteEst::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormAjusteEst::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormAjusteEst::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormAjusteEst::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormAjusteEst::tbBuscarClick};
    tbListagem->OnClick = {this, &TFormAjusteEst::tbListagemClick};
    tbImprimir->OnClick = {this, &TFormAjusteEst::tbImprimirClick};

    // This call makes sure the data module exists; the code below uses dm_ directly for the item
    // grid, the panel and the callbacks, so it cannot move above this line.
    TDataSource *fonte = ObtemDataSource();
    QWidget *p = Cliente();
    auto *v = new QVBoxLayout(p);

    GroupAjuste = new TGroupBox(p);
    GroupAjuste->SetName(QStringLiteral("GroupAjuste"));
    GroupAjuste->SetCaption(QStringLiteral("Ajuste"));
    auto *ga = new QHBoxLayout(GroupAjuste);
    ga->addWidget(new TLabel(QStringLiteral("Motivo"), GroupAjuste));
    DBEdit3 = new TDBEdit(GroupAjuste);
    DBEdit3->SetName(QStringLiteral("DBEdit3"));
    DBEdit3->SetDataSource(fonte);
    DBEdit3->SetDataField(QStringLiteral("ajusteestmotivo"));
    DBEdit3->SetMaxLength(254);
    ga->addWidget(DBEdit3, 1);
    DBRadioGroup1 = new TDBRadioGroup(GroupAjuste);
    DBRadioGroup1->SetName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->SetCaption(QStringLiteral("Espécie"));
    // The same text serves as the caption and as the value stored in ajusteestesp, so changing a
    // caption here would change what is saved.
    for (const char *e : {"G", "GC", "C"}) {
        DBRadioGroup1->Items().Add(QString::fromLatin1(e));
        DBRadioGroup1->Values().Add(QString::fromLatin1(e));
    }
    DBRadioGroup1->SetColumns(3);
    DBRadioGroup1->SetDataSource(fonte);
    DBRadioGroup1->SetDataField(QStringLiteral("ajusteestesp"));
    ga->addWidget(DBRadioGroup1);
    v->addWidget(GroupAjuste);

    GroupItens = new TGroupBox(p);
    GroupItens->SetName(QStringLiteral("GroupItens"));
    GroupItens->SetCaption(QStringLiteral("Itens"));
    auto *gi = new QVBoxLayout(GroupItens);
    PanelProduto = new TPanel(GroupItens);
    PanelProduto->SetName(QStringLiteral("PanelProduto"));
    PanelProduto->SetCaption(QString());
    auto *gp = new QGridLayout(PanelProduto);
    gp->addWidget(new TLabel(QStringLiteral("Produto"), PanelProduto), 0, 0);
    auto *linhaProduto = new QHBoxLayout;
    EditProCod = new TEdit(PanelProduto);
    EditProCod->SetName(QStringLiteral("EditProCod"));
    EditProCod->setMinimumWidth(90);
    EditProCod->setMaximumWidth(110);
    linhaProduto->addWidget(EditProCod);
    bbPro = new TSpeedButton(PanelProduto);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetCaption(QStringLiteral("Pro."));
    linhaProduto->addWidget(bbPro);
    bbseta = new TSpeedButton(PanelProduto);
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetCaption(QStringLiteral(">"));
    linhaProduto->addWidget(bbseta);
    EditProDes = CriaEditDescricao(PanelProduto, QStringLiteral("EditProDes"));
    EditProDes->setMinimumWidth(240);
    linhaProduto->addWidget(EditProDes, 1);
    gp->addLayout(linhaProduto, 1, 0, 1, 4);
    // Never shown and not placed in the grid: it carries the packaging code that the searches and
    // lists fill in and that the item panel links to ajusteestiuvecod. The visible EditUVEDes only
    // shows the text of that packaging.
    EditUVECod = new TEdit(PanelProduto);
    EditUVECod->SetName(QStringLiteral("EditUVECod"));
    EditUVECod->SetVisible(false);
    EditUVEDes = CaixaAjuste(PanelProduto, gp, 0, 4, QStringLiteral("Embalagem"),
                             QStringLiteral("EditUVEDes"), 0, true);
    EditMult = CaixaAjuste(PanelProduto, gp, 0, 5, QStringLiteral("Mult."),
                           QStringLiteral("EditMult"), 60, true);
    EditUn = CaixaAjuste(PanelProduto, gp, 0, 6, QStringLiteral("Un"), QStringLiteral("EditUn"), 50,
                         true);
    gp->addWidget(new TLabel(QStringLiteral("Natureza"), PanelProduto), 0, 7);
    cbNatureza = new TComboBox(PanelProduto);
    cbNatureza->SetName(QStringLiteral("cbNatureza"));
    cbNatureza->SetStyle(csDropDownList);
    cbNatureza->Items().Add(QStringLiteral("E"));
    cbNatureza->Items().Add(QStringLiteral("S"));
    cbNatureza->SetItemIndex(0);
    gp->addWidget(cbNatureza, 1, 7);
    EditQtde = CaixaAjuste(PanelProduto, gp, 0, 8, QStringLiteral("Quantidade"),
                           QStringLiteral("EditQtde"), 90, false);
    GroupEstoque = new TGroupBox(PanelProduto);
    GroupEstoque->SetName(QStringLiteral("GroupEstoque"));
    GroupEstoque->SetCaption(QStringLiteral("Estoque"));
    auto *ge = new QGridLayout(GroupEstoque);
    EditAtual = CaixaAjuste(GroupEstoque, ge, 0, 0, QStringLiteral("Atual"),
                            QStringLiteral("EditAtual"), 80, true);
    EditUtilizado = CaixaAjuste(GroupEstoque, ge, 0, 1, QStringLiteral("Utilizado"),
                                QStringLiteral("EditUtilizado"), 80, true);
    EditDisponivel = CaixaAjuste(GroupEstoque, ge, 0, 2, QStringLiteral("Disponível"),
                                 QStringLiteral("EditDisponivel"), 80, true);
    EditPrevisto = CaixaAjuste(GroupEstoque, ge, 0, 3, QStringLiteral("Previsto"),
                               QStringLiteral("EditPrevisto"), 80, true);
    gp->addWidget(GroupEstoque, 0, 9, 2, 1);
    gp->setColumnStretch(4, 1);
    gi->addWidget(PanelProduto);

    DBGrid2 = new TDBGrid(GroupItens);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(dm_->DsAjusteItem);
    DBGrid2->SetReadOnly(true);
    for (const auto &[campo, largura] :
         std::initializer_list<std::pair<const char *, int>>{{"ajusteestiprocod", 60},
                                                             {"proref", 90},
                                                             {"uvecodbar", 110},
                                                             {"prodes", 240},
                                                             {"ajusteestiuvedes", 110},
                                                             {"ajusteestiuveun", 40},
                                                             {"ajusteestiuvemult", 50},
                                                             {"ajusteestinatureza", 60},
                                                             {"ajusteestiqtde", 70},
                                                             {"estoque", 80},
                                                             {"estoquedisp", 100}})
        AdicionaColuna(DBGrid2, campo)->SetWidth(largura);
    gi->addWidget(DBGrid2, 1);
    v->addWidget(GroupItens, 1);

    TDataSet *itens = dm_->QAjusteItem;
    // The panel links each item field to its editor. The packaging's description, multiplier and
    // unit are linked too, so a line keeps them as they were when it was typed.
    PainelItens = new TPainelGRID(DBGrid2);
    PainelItens->AdicionarCampo(itens->FieldByName(QStringLiteral("ajusteestiprocod")), EditProCod,
                                false, 0);
    PainelItens->AdicionarCampo(itens->FieldByName(QStringLiteral("ajusteestiuvecod")), EditUVECod,
                                false, 0);
    PainelItens->AdicionarCampo(itens->FieldByName(QStringLiteral("ajusteestiuvedes")), EditUVEDes,
                                false, 1);
    PainelItens->AdicionarCampo(itens->FieldByName(QStringLiteral("ajusteestiuvemult")), EditMult,
                                false, 1);
    PainelItens->AdicionarCampo(itens->FieldByName(QStringLiteral("ajusteestiuveun")), EditUn,
                                false, 1);
    PainelItens->AdicionarCampo(itens->FieldByName(QStringLiteral("ajusteestinatureza")),
                                cbNatureza, true, 1);
    PainelItens->AdicionarCampo(itens->FieldByName(QStringLiteral("ajusteestiqtde")), EditQtde,
                                false, 2);
    // Runs before a line is confirmed and refuses it by raising an exception.
    PainelItens->AntesConfirmar = [this] { PainelItensAntesConfirmar(); };
    // The product code resolves the search mode first, then asks about an existing line; Enter
    // in the quantity confirms the line (the panel's editors take these after it was built).
    EditProCod->OnEnter = {this, &TFormAjusteEst::EditProCodEnter};
    EditProCod->OnExit = {this, &TFormAjusteEst::EditProCodExit};

    bbPro->OnClick = {this, &TFormAjusteEst::bbProClick};
    bbseta->OnClick = {this, &TFormAjusteEst::bbsetaClick};
    EditQtde->OnKeyUp = {this, &TFormAjusteEst::EditQtdeKeyUp};
    cbNatureza->OnChange = {this, &TFormAjusteEst::cbNaturezaChange};
    // Enter is consumed by clearing the key before the line is confirmed, so that it is not
    // handled again as a character. Other keys pass the decimal filter, which gets the current
    // text along with the key.
    EditQtde->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                if (key == QChar(u'\r')) {
                                    key = QChar();
                                    PainelItens->Confirmar();
                                    return;
                                }
                                FiltraTeclaDecimal(key, EditQtde->Text(), false, false);
                            }};
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    // The focus is moved only when the edit is visible, since a new adjustment can be started
    // while the form is not on screen.
    dm_->AoNovoAjuste = [this] {
        if (DBEdit3->isVisible())
            DBEdit3->SetFocus();
    };
    // The state handler was attached only just now, so it is called once by hand to give the panel
    // and the buttons their state for browsing.
    EstadoCRUD1aoMudarDeEstado(tetConsulta);
}

TFormAjusteEst::~TFormAjusteEst() = default;

// Creates the data module on the first call and returns the same data source afterwards, so it can
// be called at any moment, the construction of the form included. The form is passed as the
// module's owner.
TDataSource *TFormAjusteEst::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMAjusteEst(this);
    return dm_->DsAjuste;
}

// Asks the header dataset and not the state of the screen, so Gravar goes on only when there is
// something to post.
bool TFormAjusteEst::EditandoAjuste() const
{
    return dm_->QAjuste->EmEdicao();
}

// The key is left as it is: with key preview on, the form gets it before the control, and
// EditQtde's own OnKeyPress still has to receive the Enter to confirm the line.
void TFormAjusteEst::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the quantity confirms the line (the item panel), not a move to the next control.
    if (ActiveControl() == EditQtde)
        return;
    TFormCRUDDataSet::FormKeyPress(sender, key);
}

// In browsing, the item panel and the product button are locked, while the grid stays usable as
// long as it has lines to scroll through. Printing needs a current record and no edit under way,
// so that the report shows what is stored.
void TFormAjusteEst::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    const bool editando = estado != tetConsulta;
    PanelProduto->SetEnabled(editando);
    bbPro->SetEnabled(editando);
    DBGrid2->SetEnabled(editando || !dm_->QAjusteItem->IsEmpty());
    // A saved adjustment is final.
    tbAlterar->SetEnabled(false);
    tbExcluir->SetEnabled(false);
    tbImprimir->SetEnabled(!editando && PossuiRegistro());
}

void TFormAjusteEst::tbNovoClick(QObject *)
{
    Controle()->Incluir();
}

// Does nothing, like tbExcluirClick: a saved adjustment is neither changed nor deleted, and a
// click has no effect even if the button were enabled elsewhere.
void TFormAjusteEst::tbAlterarClick(QObject *) {}

void TFormAjusteEst::tbExcluirClick(QObject *) {}

// False when no adjustment is being edited, true after a save; a refusal leaves as an exception,
// which tbGravarClick turns into a message. The product code is checked here as well because
// saving can start while the focus is still in EditProCod, before its exit handler has searched
// the code. An empty description is the sign that the code was not resolved.
bool TFormAjusteEst::Gravar()
{
    if (!EditandoAjuste())
        return false;
    // A code typed and not yet resolved is refused before anything is written.
    if (ActiveControl() == EditProCod && !EditProCod->Text().trimmed().isEmpty() &&
        EditProDes->Text().isEmpty())
        throw TExcecaoEdit(QStringLiteral("Código \"Produto\" inexistente!"), true, EditProCod);
    try {
        dm_->Gravar(this);
    } catch (...) {
        // Nothing was written: the adjustment goes back to edit with what was typed.
        VoltaEdicaoAposFalha(dm_->QAjuste);
        // Raised again after the dataset is back in edit, so that the caller still learns the
        // reason and does not take the save as done.
        throw;
    }
    // Called before the change of state, because the state handler looks at whether the item
    // dataset has lines and whether a record is current.
    dm_->QAjuste->AfterScroll(*dm_->QAjuste);
    MudarEstado(tetConsulta);
    return true;
}

// The catch clauses are tried in order, so the specific ones must stay above Exception. An EAbort
// ends the save silently, without a message.
void TFormAjusteEst::tbGravarClick(QObject *)
{
    try {
        Gravar();
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        // The exception may name no field, hence the null test. When the field belongs to the
        // items, the focus goes to the quantity so that the line can be corrected.
        if (e.Campo() && e.Campo()->DataSet() == dm_->QAjusteItem)
            EditQtde->SetFocus();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

// With its second argument true, current_setting gives null for a setting that does not exist
// instead of an error. The nullif turns an empty setting into null too, because casting an empty
// text to integer would fail. The comparison with null then matches no row, so without a company
// the search finds nothing.
void TFormAjusteEst::tbBuscarClick(QObject *)
{
    // The session's company, as every connection carries it.
    PesquisaRegistroBase(
        QStringLiteral("select ajusteestcod,ajusteestempparcod,ajusteestmotivo,"
                       "to_char(ajusteestcadhorario,'dd/mm/yyyy') as data from ajusteest where "
                       "ajusteestempparcod = cast(nullif(current_setting('orvalek.empresa', true), "
                       "'') as integer) and ajusteestmotivo like :0 order by ajusteestmotivo"),
        dm_->DsAjuste, &dm_->QAjuste->FieldByName(QStringLiteral("ajusteestmotivo")), true);
}

void TFormAjusteEst::tbListagemClick(QObject *)
{
    VisualizaListagem(dm_->DsAjuste, QStringLiteral("Ajuste"),
                      QStringLiteral("select ajusteestcod,ajusteestempparcod,ajusteestmotivo from "
                                     "ajusteest order by ajusteestmotivo"));
}

// Only the adjustment's code goes to the report, so what is printed is read from the database. The
// state handler enables this button only with a current record.
void TFormAjusteEst::tbImprimirClick(QObject *)
{
    TRelatorioVisualizador relatorio(QStringLiteral("ov_ajuste_estoque"));
    relatorio.AdicionarParametroInteiro(
        QStringLiteral("P_AJUSTECOD"),
        dm_->QAjuste->FieldByName(QStringLiteral("ajusteestcod")).AsInteger());
    relatorio.Gerar(frVisualizar);
}

// Type 2 returns one row per packaging, so a product with two packagings appears twice. Its first
// two columns are the product and packaging codes, in the order of the edits EditProCod and
// EditUVECod that the callers pass to the list; the two orders have to stay the same.
void TFormAjusteEst::SQLLookupAjuste(QObject *, int tipo, QString &sql) const
{
    if (tipo == 1)
        sql = QStringLiteral("select prodes from pro      join uve on uveprocod = procod where "
                             "procod = :0;");
    else if (tipo == 2)
        sql = QStringLiteral("select procod as \"Código\",uvecod as \"Emb.Cod.\",prodes as "
                             "\"Descrição\",uvedes as \"Embalagem\",proref as \"Referência\","
                             "uvecodbar as \"Cód.Barras\" from pro join uve on uveprocod = procod "
                             "where prodes like :0 order by prodes");
}

// Remembers the text on entry so that the exit can tell whether it changed.
void TFormAjusteEst::EditProCodEnter(QObject *sender)
{
    codigoEntrada_ = EditProCod->Text();
    DestacaControle(sender);
}

// Leaving the field with the text it had on entry does nothing, so passing through it neither
// searches again nor replaces the packaging already chosen. The colour is restored before that
// test, because it has to happen on every exit.
void TFormAjusteEst::EditProCodExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando() || EditProCod->Text() == codigoEntrada_)
        return;
    // The packaging belongs to the previous product. If it stayed, the last test of
    // PesquisaProdutoAjuste could accept it for the new one.
    EditUVECod->Clear();
    if (EditProCod->Text().trimmed().isEmpty()) {
        // Without a product there is nothing to search; the texts that describe it are emptied,
        // while nature and quantity keep what was typed.
        for (TEdit *e : {EditProDes, EditUVEDes, EditMult, EditUn, EditAtual, EditUtilizado,
                         EditDisponivel, EditPrevisto})
            e->Clear();
        return;
    }
    if (!PesquisaProdutoAjuste())
        return;
    // The question about an existing line comes before the stock is loaded, so that
    // CarregaEstoqueAjuste reads the product, packaging and quantity as they stand after the
    // answer.
    PainelItens->TratarItemExistente();
    CarregaEstoqueAjuste();
}

// Finds the product by what bbPro's caption says: "Ref." by reference, "C.B." by bar code,
// anything else by product code. True only when both a product and a packaging are settled; the
// callers load stock only then.
bool TFormAjusteEst::PesquisaProdutoAjuste()
{
    const QString modo = bbPro->Caption();
    const QString texto = EditProCod->Text().trimmed();
    QString condicao;
    if (modo == QLatin1String("Ref."))
        condicao = QStringLiteral("proref = Cast(:1 as VarChar(254)) ");
    else if (modo == QLatin1String("C.B."))
        condicao = QStringLiteral("uvecodbar  = Cast(:1 as VarChar(254)) ");
    else {
        // A text that is not a whole number cannot be a product code, so the database is not
        // asked. The description is emptied, which also makes Gravar refuse the code while the
        // focus is still in the field.
        bool ok = false;
        texto.toInt(&ok);
        if (!ok) {
            EditProDes->Clear();
            return false;
        }
        condicao = QStringLiteral("procod=:1 ");
    }
    // Parameter :0 is the company, used inside the joins, and :1 the typed text. The joins give
    // one row per packaging available for sale, so the number of rows tells whether the user has
    // to choose: product 100 with packagings 1 and 2 gives two rows, with packaging 1 alone just
    // one.
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select procod, uvecod, prodes, uvedes") + JuncoesAjuste +
            QStringLiteral("where ") + condicao + QStringLiteral("order by prodes, uvecod"),
        VarArrayOf({Sessao.CodigoEmpresa, Variant(texto)}));
    if (q->IsEmpty()) {
        // Not found: the product list; a choice fills code and packaging.
        QString lista;
        SQLLookupAjuste(EditProCod, 2, lista);
        // The text that was not found is removed before the list opens, so giving up the list does
        // not leave it behind as if it were a valid code.
        EditProCod->Clear();
        if (!MostraListagem(nullptr, {EditProCod, EditUVECod}, true, true, false, lista,
                            {EditProDes}))
            return false;
    } else if (q->RecordCount() == 1 || modo == QLatin1String("C.B.")) {
        // A single row needs no choice. In bar code mode the first row is taken even if there are
        // more, since the bar code is stored on the packaging and already points to it.
        EditProCod->SetText(q->Fields(0).AsString());
        EditUVECod->SetText(q->Fields(1).AsString());
        EditProDes->SetText(q->Fields(2).AsString() + QLatin1Char(' ') + q->Fields(3).AsString());
    } else {
        // Several packagings: the user chooses one.
        const QString produto = QString::number(q->Fields(0).AsInteger());
        // A reference is replaced by the product code here, because the rest of the screen reads
        // this edit as a number.
        EditProCod->SetText(produto);
        // The product code is joined into the text as a number read with AsInteger, because :0 is
        // already used for the filter on the packaging code.
        if (!MostraListagem(nullptr, {EditProCod, EditUVECod}, false, true, false,
                            QStringLiteral("select procod as \"Código\", uvecod as \"Emb.Cod.\", "
                                           "prodes as \"Descrição\", uvedes as \"Embalagem\" "
                                           "from pro join uve on uveprocod = procod and "
                                           "uvedispven = 'S' where procod = ") +
                                produto +
                                QStringLiteral(" and cast(uvecod as text) like :0 "
                                               "order by prodes "),
                            {EditProDes}))
            return false;
    }
    // The edit may now hold the product code in place of the typed reference or bar code.
    // Remembering it keeps a following exit from searching that code again in the wrong mode.
    codigoEntrada_ = EditProCod->Text();
    return !EditUVECod->Text().trimmed().isEmpty();
}

// Reads the packaging and the stock row of the product in the session's company, then shows the
// forecast. The two figures are kept in stock units, not in packages, so that
// PrevisaoEstoqueAjuste can recalculate on each change without asking the database.
void TFormAjusteEst::CarregaEstoqueAjuste()
{
    const Variant produto(EditProCod->Text().trimmed().toInt());
    const Variant embalagem(EditUVECod->Text().trimmed().toInt());
    const Variant uve = RetornaValorSQL(QStringLiteral("select uvedes,uvemult,uveun from uve where "
                                                       "uveprocod = :0       and uvecod = :1 "),
                                        VarArrayOf({produto, embalagem}));
    if (uve.IsArray()) {
        EditUVEDes->SetText(uve[0].AsString());
        // Written without thousands separators, because PrevisaoEstoqueAjuste reads the multiplier
        // back from this edit with StrToFloatDef.
        EditMult->SetText(FloatToStr(uve[1].AsFloat()));
        EditUn->SetText(uve[2].AsString());
    }
    const Variant est = RetornaValorSQL(QStringLiteral("select estqtde,(estqtderes + estqtdebloq + "
                                                       "estqtdepend) from est where estprocod =:0 "
                                                       "      and estempparcod =:1"),
                                        VarArrayOf({produto, Sessao.CodigoEmpresa}));
    // A product without a stock row in the company counts as zero, so figures of the product shown
    // before do not remain.
    atual_ = est.IsArray() ? est[0].AsFloat() : 0;
    utilizado_ = est.IsArray() ? est[1].AsFloat() : 0;
    PrevisaoEstoqueAjuste();
}

// Turns the stored figures into packages and adds or takes off the typed quantity. With 100 in
// stock, 40 used and a multiplier of 12, the available stock is 60 / 12 = 5 packages; a quantity
// of 3 forecasts 8 for "E" and 2 for "S". The result is only shown: a negative forecast is
// displayed and refuses nothing here.
void TFormAjusteEst::PrevisaoEstoqueAjuste()
{
    double mult = StrToFloatDef(EditMult->Text(), 1);
    // An empty or unreadable multiplier already became 1; zero and negative ones do too, because
    // the figures are divided by it.
    if (mult <= 0)
        mult = 1;
    const double qtde = StrToFloatDef(EditQtde->Text(), 0);
    // Packages of the chosen packaging throughout.
    const double disponivel = (atual_ - utilizado_) / mult;
    const double previsto =
        cbNatureza->Text() == QLatin1String("E") ? disponivel + qtde : disponivel - qtde;
    // Rounding happens only in the display, while the calculation keeps the fractions: 100 / 12
    // shows as 8 and 40 / 12 as 3. Because of this the shown figures need not add up exactly.
    EditAtual->SetText(FormatFloat(QStringLiteral("#,##0"), atual_ / mult));
    EditUtilizado->SetText(FormatFloat(QStringLiteral("#,##0"), utilizado_ / mult));
    EditDisponivel->SetText(FormatFloat(QStringLiteral("#,##0"), disponivel));
    EditPrevisto->SetText(FormatFloat(QStringLiteral("#,##0"), previsto));
}

// Opens the product list whatever the search mode is. After a choice it takes the same steps as
// the exit of the code edit, and codigoEntrada_ is set so that leaving the edit with this code
// does not search a second time. When the list is closed without a choice, no stock is loaded.
void TFormAjusteEst::bbProClick(QObject *)
{
    QString lista;
    SQLLookupAjuste(EditProCod, 2, lista);
    if (!MostraListagem(nullptr, {EditProCod, EditUVECod}, true, true, false, lista, {EditProDes}))
        return;
    codigoEntrada_ = EditProCod->Text();
    PainelItens->TratarItemExistente();
    CarregaEstoqueAjuste();
}

// The caption is the search mode itself, not just a label: PesquisaProdutoAjuste compares its
// text, so the texts of ProximoModoProduto and the ones tested there must match. A code already
// typed is not searched again by the change.
void TFormAjusteEst::bbsetaClick(QObject *)
{
    bbPro->SetCaption(ProximoModoProduto(bbPro->Caption()));
}

// Done on key up, when the edit's text already contains the key; on key press the forecast would
// lag one character behind.
void TFormAjusteEst::EditQtdeKeyUp(QObject *, int &, TShiftState)
{
    PrevisaoEstoqueAjuste();
}

// Only the direction of the quantity changes, so the stored stock figures are used again without a
// query.
void TFormAjusteEst::cbNaturezaChange(QObject *)
{
    PrevisaoEstoqueAjuste();
}

void TFormAjusteEst::PainelItensAntesConfirmar()
{
    // One line per product: a second packaging of a product already typed is refused.
    TDataSet *itens = dm_->QAjusteItem;
    const int produto = EditProCod->Text().trimmed().toInt();
    const int embalagem = EditUVECod->Text().trimmed().toInt();
    // The order of the two tests matters: Locate moves the dataset to the line it finds, and the
    // packaging is then read from that line. With product 100 already typed in packaging 1,
    // packaging 2 is refused, while packaging 1 passes, so that an existing line can be confirmed
    // again.
    if (itens->Locate(QStringLiteral("ajusteestiprocod"), Variant(produto)) &&
        itens->FieldByName(QStringLiteral("ajusteestiuvecod")).AsInteger() != embalagem)
        throw TExcecaoEdit(QStringLiteral("O produto já foi informado com outra embalagem."), true,
                           EditProCod);
}
