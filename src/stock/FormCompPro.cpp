/*
 * Drives the screen that browses and edits one product's composition: its batch yield, its raw
 * materials and its cost items, all held in the datasets of TDMComposicaoPro. A product picked
 * from a listing goes through CarregaProduto, which fills the header boxes, opens the datasets and
 * leaves the form in browse mode. Starting a new composition or altering one first puts the yield
 * record in insert or edit state and then switches modo_, from which DefineModo derives what is
 * enabled. While editing, Enter in the last box of a panel registers its row, and leaving a code
 * box offers to alter or delete a row already there. Saving reloads the product, and cancelling
 * reloads it or empties the screen.
 */
#include "stock/FormCompPro.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "stock/ControlesEstoque.h"
#include "stock/DMComposicaoPro.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// QPointer turns null by itself when the form is destroyed, so code that tests it never sees a
// dangling pointer.
QPointer<TFormCompPro> FormCompPro;

namespace {

// Adds a caption to the grid at the given cell. The constructor puts captions on even rows and the
// matching box on the odd row below, so a caption at (2, 3) belongs to the box at (3, 3).
TLabel *RotuloComposicao(QWidget *pai, QGridLayout *grade, int linha, int coluna,
                         const QString &texto)
{
    auto *l = new TLabel(texto, pai);
    grade->addWidget(l, linha, coluna);
    return l;
}

} // namespace

TFormCompPro::TFormCompPro(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCompPro"));
    SetCaption(QStringLiteral("Composição de Produto"));
    // The form sees keys before the focused box does. Esc in FormKeyDown and the Enter exception
    // in FormKeyPress depend on it.
    SetKeyPreview(true);
    resize(900, 680);

    // Must exist before any widget is built: the yield box and both grids are bound to its data
    // sources below, and DefineModo asks it for the current product.
    DMComposicaoPro = new TDMComposicaoPro(this);

    ToolBar1 = CriaBarraBotoes(this);
    tbNovo = AdicionaBotao(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"),
                           QStringLiteral("Nova composição"), 0);
    tbAlterar = AdicionaBotao(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("Alterar"),
                              QStringLiteral("Altera a composição"), 1);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava a composição"), 2);
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Busca uma composição"), 4);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("Imprimir"),
                               QStringLiteral("Imprime a composição"), 8);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("COMPOSIÇÃO DE PRODUTO[v24.12.19.01]"));
    AdicionaBarraTopo(PanelTitulo);

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);

    GroupBoxProduto = new TGroupBox(QStringLiteral("Produto"), c);
    GroupBoxProduto->setObjectName(QStringLiteral("GroupBoxProduto"));
    auto *gp = new QGridLayout(GroupBoxProduto);
    RotuloComposicao(GroupBoxProduto, gp, 0, 0, QStringLiteral("Código"));
    EditProCod = EditEstoque(GroupBoxProduto, QStringLiteral("EditProCod"), 80, true);
    gp->addWidget(EditProCod, 1, 0);
    RotuloComposicao(GroupBoxProduto, gp, 0, 1, QStringLiteral("Descrição"));
    EditProDes = EditEstoque(GroupBoxProduto, QStringLiteral("EditProDes"), 0, true);
    gp->addWidget(EditProDes, 1, 1);
    RotuloComposicao(GroupBoxProduto, gp, 0, 2, QStringLiteral("Embalagem"));
    EditProEmb = EditEstoque(GroupBoxProduto, QStringLiteral("EditProEmb"), 140, true);
    gp->addWidget(EditProEmb, 1, 2);
    RotuloComposicao(GroupBoxProduto, gp, 0, 3, QStringLiteral("Referência"));
    EditProRef = EditEstoque(GroupBoxProduto, QStringLiteral("EditProRef"), 120, true);
    gp->addWidget(EditProRef, 1, 3);
    RotuloComposicao(GroupBoxProduto, gp, 0, 4, QStringLiteral("Tipo"));
    // More than a display box: its text is read back as the product type that restricts which raw
    // materials the lookup and IncluiMateriaPrima accept.
    EditProTipo = EditEstoque(GroupBoxProduto, QStringLiteral("EditProTipo"), 40, true);
    gp->addWidget(EditProTipo, 1, 4);
    RotuloComposicao(GroupBoxProduto, gp, 0, 5, QStringLiteral("Quantidade"));
    // The one entry box bound directly to a dataset field. What is typed goes into the QProAcab
    // record, which is why that record must be in insert or edit state before the box stops being
    // read-only. The panel boxes below are unbound and reach the datasets only on Enter.
    DBEditQtde = new TDBEdit(GroupBoxProduto);
    DBEditQtde->SetName(QStringLiteral("DBEditQtde"));
    DBEditQtde->SetDataSource(DMComposicaoPro->DsProAcab);
    DBEditQtde->SetDataField(QStringLiteral("proacabqtde"));
    DBEditQtde->setMaximumWidth(90);
    gp->addWidget(DBEditQtde, 1, 5);
    gp->setColumnStretch(1, 1);
    v->addWidget(GroupBoxProduto);

    GroupBoxMP = new TGroupBox(QStringLiteral("Matérias - Primas"), c);
    GroupBoxMP->setObjectName(QStringLiteral("GroupBoxMP"));
    auto *vmp = new QVBoxLayout(GroupBoxMP);
    PanelMP = new TPanel(GroupBoxMP);
    PanelMP->SetName(QStringLiteral("PanelMP"));
    auto *gmp = new QGridLayout(PanelMP);
    RotuloComposicao(PanelMP, gmp, 0, 0, QStringLiteral("Materia-Prima"));
    EditMP = EditEstoque(PanelMP, QStringLiteral("EditMP"), 80, false);
    gmp->addWidget(EditMP, 1, 0);
    bbMP = BotaoEstoque(PanelMP, QStringLiteral("bbMP"));
    gmp->addWidget(bbMP, 1, 1);
    EditMPDes = EditEstoque(PanelMP, QStringLiteral("EditMPDes"), 0, true);
    gmp->addWidget(EditMPDes, 1, 2);
    RotuloComposicao(PanelMP, gmp, 0, 3, QStringLiteral("Qtde."));
    EditMPQtde = EditEstoque(PanelMP, QStringLiteral("EditMPQtde"), 90, false);
    gmp->addWidget(EditMPQtde, 1, 3);
    RotuloComposicao(PanelMP, gmp, 2, 0, QStringLiteral("Embalagem"));
    EditMPEmb = EditEstoque(PanelMP, QStringLiteral("EditMPEmb"), 140, true);
    gmp->addWidget(EditMPEmb, 3, 0, 1, 2);
    RotuloComposicao(PanelMP, gmp, 2, 2, QStringLiteral("Referência"));
    EditMPRef = EditEstoque(PanelMP, QStringLiteral("EditMPRef"), 140, true);
    gmp->addWidget(EditMPRef, 3, 2);
    RotuloComposicao(PanelMP, gmp, 2, 3, QStringLiteral("Peso"));
    EditMPPeso = EditEstoque(PanelMP, QStringLiteral("EditMPPeso"), 90, true);
    gmp->addWidget(EditMPPeso, 3, 3);
    RotuloComposicao(PanelMP, gmp, 2, 4, QStringLiteral("Custo Contabil"));
    EditMPCusto = EditEstoque(PanelMP, QStringLiteral("EditMPCusto"), 90, true);
    gmp->addWidget(EditMPCusto, 3, 4);
    gmp->setColumnStretch(2, 1);
    vmp->addWidget(PanelMP);
    DBGridMP = new TDBGrid(GroupBoxMP);
    DBGridMP->SetName(QStringLiteral("DBGridMP"));
    DBGridMP->SetDataSource(DMComposicaoPro->DsProMP);
    AdicionaColuna(DBGridMP, "prompmpcod", QStringLiteral("Código"))->SetWidth(60);
    AdicionaColuna(DBGridMP, "prodes")->SetWidth(260);
    AdicionaColuna(DBGridMP, "uvedes")->SetWidth(110);
    AdicionaColuna(DBGridMP, "uvepesobruto")->SetWidth(70);
    AdicionaColuna(DBGridMP, "proref")->SetWidth(90);
    AdicionaColuna(DBGridMP, "custo", QStringLiteral("Custo Cont."))->SetWidth(80);
    AdicionaColuna(DBGridMP, "prompmpqtde", QStringLiteral("Qtde"))->SetWidth(90);
    AdicionaColuna(DBGridMP, "custototal", QStringLiteral("Custo Total"))->SetWidth(90);
    vmp->addWidget(DBGridMP, 1);
    auto *rodapeMP = new QHBoxLayout;
    LabelTotalMP = new TLabel(QStringLiteral("R$ 0,00"), GroupBoxMP);
    LabelTotalMP->SetName(QStringLiteral("LabelTotalMP"));
    LabelItens = new TLabel(QStringLiteral("Itens: 0"), GroupBoxMP);
    LabelItens->SetName(QStringLiteral("LabelItens"));
    LabelPeso = new TLabel(QStringLiteral("Peso: 0,000"), GroupBoxMP);
    LabelPeso->SetName(QStringLiteral("LabelPeso"));
    rodapeMP->addWidget(LabelItens);
    rodapeMP->addWidget(LabelPeso);
    rodapeMP->addStretch(1);
    rodapeMP->addWidget(LabelTotalMP);
    vmp->addLayout(rodapeMP);
    // Spare height is shared 3 to 2 between raw materials and cost items; the product group has no
    // stretch and keeps its natural height.
    v->addWidget(GroupBoxMP, 3);

    GroupBoxICP = new TGroupBox(QStringLiteral("Ítens de Custo"), c);
    GroupBoxICP->setObjectName(QStringLiteral("GroupBoxICP"));
    auto *vicp = new QVBoxLayout(GroupBoxICP);
    PanelICP = new TPanel(GroupBoxICP);
    PanelICP->SetName(QStringLiteral("PanelICP"));
    auto *gicp = new QGridLayout(PanelICP);
    RotuloComposicao(PanelICP, gicp, 0, 0, QStringLiteral("Itens de Custo"));
    EditICP = EditEstoque(PanelICP, QStringLiteral("EditICP"), 80, false);
    gicp->addWidget(EditICP, 1, 0);
    bbICP = BotaoEstoque(PanelICP, QStringLiteral("bbICP"));
    gicp->addWidget(bbICP, 1, 1);
    EditICPDes = EditEstoque(PanelICP, QStringLiteral("EditICPDes"), 0, true);
    gicp->addWidget(EditICPDes, 1, 2);
    RotuloComposicao(PanelICP, gicp, 0, 3, QStringLiteral("Valor"));
    EditICPValor = EditEstoque(PanelICP, QStringLiteral("EditICPValor"), 90, false);
    gicp->addWidget(EditICPValor, 1, 3);
    gicp->setColumnStretch(2, 1);
    vicp->addWidget(PanelICP);
    DBGridICP = new TDBGrid(GroupBoxICP);
    DBGridICP->SetName(QStringLiteral("DBGridICP"));
    DBGridICP->SetDataSource(DMComposicaoPro->DsProICP);
    AdicionaColuna(DBGridICP, "proicpicpcod", QStringLiteral("Ítem"))->SetWidth(60);
    AdicionaColuna(DBGridICP, "icpdes", QStringLiteral("Descrição"))->SetWidth(300);
    AdicionaColuna(DBGridICP, "proicpv")->SetWidth(90);
    vicp->addWidget(DBGridICP, 1);
    LabelCustoTotal = new TLabel(QStringLiteral("Custo total da produção: 0,00"), GroupBoxICP);
    LabelCustoTotal->SetName(QStringLiteral("LabelCustoTotal"));
    vicp->addWidget(LabelCustoTotal);
    v->addWidget(GroupBoxICP, 2);

    // The exit handlers run the lookups themselves, so leaving a code box first refreshes its
    // description and then checks whether the code is already in the composition.
    EditMP->OnExit = {this, &TFormCompPro::EditMPExit};
    EditICP->OnExit = {this, &TFormCompPro::EditICPExit};
    // The type is read from EditProTipo when the query is requested, not when the lookup is
    // created, so the restriction follows whichever product is loaded at that moment.
    lookupMP_ =
        TCriadorLookup::Create(EditMP, {EditMPDes, EditMPRef, EditMPEmb, EditMPPeso, EditMPCusto},
                               bbMP, [this](QObject *, int tipo, QString &sql) {
                                   sql =
                                       TDMComposicaoPro::SQLMateriaPrima(tipo, EditProTipo->Text());
                               });
    // Kind 1 fetches the description for an exact code; any other kind lists items by description.
    // Nothing is captured because cost items do not depend on the product.
    lookupICP_ =
        TCriadorLookup::Create(EditICP, {EditICPDes}, bbICP, [](QObject *, int tipo, QString &sql) {
            sql = tipo == 1 ? QStringLiteral("select icpdes from icp where icpcod=:0")
                            : QStringLiteral("select icpcod,icpdes from icp where icpdes like :0 "
                                             "order by icpdes");
        });

    tbNovo->OnClick = {this, &TFormCompPro::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormCompPro::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormCompPro::tbGravarClick};
    tbBuscar->OnClick = {this, &TFormCompPro::tbBuscarClick};
    tbImprimir->OnClick = {this, &TFormCompPro::tbImprimirClick};
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(54); };
    tbSair->OnClick = {this, &TFormCompPro::tbSairClick};
    EditMPQtde->OnKeyPress = {this, &TFormCompPro::EditMPQtdeKeyPress};
    EditICPValor->OnKeyPress = {this, &TFormCompPro::EditICPValorKeyPress};
    DBGridMP->OnDblClick = {this, &TFormCompPro::DBGridMPDblClick};
    DBGridICP->OnDblClick = {this, &TFormCompPro::DBGridICPDblClick};
    // The cast is valid because this handler is attached only to DBEditQtde, which is a TDBEdit.
    DBEditQtde->OnKeyPress = [](QObject *s, QChar &key) {
        FiltraTeclaDecimal(key, static_cast<TDBEdit *>(s)->Text(), false, false);
    };
    OnCloseQuery = {this, &TFormCompPro::FormCloseQuery};
    // Comes last because it touches buttons, panels and grids that must all have been created.
    DefineModo(mcConsulta);
}

TFormCompPro::~TFormCompPro() = default;

// The mode is applied again after the base class and IniciaFormulario have run, so the enabled
// state set by DefineModo has the final word.
void TFormCompPro::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    DefineModo(modo_);
}

// The only place that changes modo_, so the mode and the enabled controls cannot drift apart. In
// browse mode with no product, New, Search and Exit are enabled while Alter and Print are not;
// while editing, only Save is enabled among these buttons. It does not touch dataset states:
// callers put the yield record in insert or edit state themselves.
void TFormCompPro::DefineModo(TModoComposicao modo)
{
    modo_ = modo;
    const bool edicao = modo != mcConsulta;
    tbNovo->SetEnabled(!edicao);
    tbBuscar->SetEnabled(!edicao);
    tbSair->SetEnabled(!edicao);
    tbAlterar->SetEnabled(!edicao && DMComposicaoPro->Produto() > 0);
    tbImprimir->SetEnabled(!edicao && DMComposicaoPro->Produto() > 0);
    tbGravar->SetEnabled(edicao);
    for (QWidget *w : std::initializer_list<QWidget *>{PanelMP, PanelICP})
        w->setEnabled(edicao);
    DBEditQtde->SetReadOnly(!edicao);
    // The grids stay read-only in every mode. Rows change only through the panels and the question
    // asked by the exit handlers, which also keep the totals current.
    DBGridMP->SetReadOnly(true);
    DBGridICP->SetReadOnly(true);
}

// While editing, Esc means cancelling and is consumed here, whatever the answer to the question;
// in browse mode it goes on to the base form.
void TFormCompPro::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE && modo_ != mcConsulta) {
        key = 0;
        Desiste();
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormCompPro::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in "Qtde." and "Valor" stores the panel's row (their own handlers).
    if (key.unicode() == VK_RETURN &&
        (ActiveControl() == EditMPQtde || ActiveControl() == EditICPValor))
        return;
    TFormBase::FormKeyPress(sender, key);
}

// Closing in browse mode needs no question. While editing, answering anything but Yes keeps the
// form open with the edit intact.
void TFormCompPro::FormCloseQuery(QObject *, bool &canClose)
{
    if (modo_ == mcConsulta)
        return;
    canClose = Desiste();
}

// Returns false, with nothing changed, unless the user confirms. FormCloseQuery uses the result to
// allow the close; FormKeyDown ignores it.
bool TFormCompPro::Desiste()
{
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    DMComposicaoPro->Cancela();
    // The code is read after Cancela, so the reload depends on the data module still knowing its
    // product at that point.
    const int produto = DMComposicaoPro->Produto();
    // Reloads only if the product still exists and the database has at least one raw material,
    // cost item or yield row for it. For example, cancelling a new composition of product 120,
    // which has no stored rows, fails all three tests and empties the screen, whereas cancelling
    // an alteration of a stored one shows it again.
    if (produto > 0 &&
        ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = :0"), produto) &&
        (ExisteRegistroSQL(QStringLiteral("select 1 from promp where prompprocod = :0"), produto) ||
         ExisteRegistroSQL(QStringLiteral("select 1 from proicp where proicpprocod = :0"),
                           produto) ||
         ExisteRegistroSQL(QStringLiteral("select 1 from proacabado where proacabprocod = :0"),
                           produto)))
        CarregaProduto(produto);
    else {
        // The datasets are closed before the totals and the mode are refreshed, since both are
        // worked out from the data module.
        DMComposicaoPro->Fecha();
        for (TEdit *e : {EditProCod, EditProDes, EditProEmb, EditProRef, EditProTipo})
            e->Clear();
        AtualizaTotais();
        DefineModo(mcConsulta);
    }
    return true;
}

// Returns true only if a product was chosen. The listing writes the code into a temporary edit
// that lives until the return. The && skips the load when the listing is cancelled, and the comma
// expression loads the product and then yields true.
bool TFormCompPro::EscolheProduto(bool comComposicao)
{
    TEdit codigo(this);
    return MostraListagemSemDataSource({&codigo}, true, true, false,
                                       TDMComposicaoPro::SQLProdutosComposicao(comComposicao),
                                       {}) &&
           (CarregaProduto(codigo.Text().toInt()), true);
}

// Always ends in browse mode, so a caller that wants to edit must switch mode afterwards. The left
// join keeps products that have no unit of type 'P', whose packaging is then blank.
void TFormCompPro::CarregaProduto(int produto)
{
    const Variant v = RetornaValorSQL(
        QStringLiteral("select p.procod, p.prodes, u.uvedes, p.proref, p.protipo from pro p left "
                       "join uve u on u.uveprocod = p.procod and u.uvetipo = 'P' where p.procod "
                       "= :0"),
        produto);
    // The boxes must stay in the column order of the select: v[0] is the code, v[2] the packaging,
    // v[4] the type. When the query gives no array, every box is emptied so that no data of the
    // previous product remains.
    const QList<TEdit *> caixas = {EditProCod, EditProDes, EditProEmb, EditProRef, EditProTipo};
    for (int i = 0; i < caixas.size(); ++i)
        caixas[i]->SetText(v.IsArray() ? v[i].AsString() : QString());
    // Opened before the totals and the mode are refreshed, because AtualizaTotais and DefineModo
    // both read the data module.
    DMComposicaoPro->Abre(produto);
    LimpaPainelMP();
    LimpaPainelICP();
    AtualizaTotais();
    DefineModo(mcConsulta);
}

// EscolheProduto loads the product and leaves browse mode set, so the Append and the change to
// mcNovo have to follow it; done earlier, they would be undone by the load.
void TFormCompPro::tbNovoClick(QObject *)
{
    if (!EscolheProduto(false))
        return;
    DMComposicaoPro->QProAcab->Append();
    DefineModo(mcNovo);
    EditMP->SetFocus();
}

void TFormCompPro::tbBuscarClick(QObject *)
{
    EscolheProduto(true);
}

void TFormCompPro::tbAlterarClick(QObject *)
{
    const int produto = DMComposicaoPro->Produto();
    if (produto <= 0)
        return;
    // Checked before the dataset is touched, so a refusal leaves the form in browse mode with
    // nothing to cancel.
    if (TDMComposicaoPro::TemOrdemAberta(produto)) {
        MostraMensagem(QStringLiteral("Essa composição não pode ser alterada pois existe estoque "
                                      "da mesma a ser produzido."),
                       MENS_ADVERTENCIA);
        return;
    }
    TQuery *acab = DMComposicaoPro->QProAcab;
    // A composition may have raw materials or cost items but no yield row yet; in that case one is
    // started instead of edited.
    if (acab->RecordCount() > 0)
        acab->Edit();
    else
        acab->Append();
    DefineModo(mcAlteracao);
    EditMP->SetFocus();
}

// On failure the form stays in edit mode with what was typed, so the user can correct it and save
// again. EAbort ends the attempt silently, while any other exception shows its message. On success
// the product is read again, which also returns to browse mode.
void TFormCompPro::tbGravarClick(QObject *)
{
    if (modo_ == mcConsulta)
        return;
    try {
        DMComposicaoPro->Gravar();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    CarregaProduto(DMComposicaoPro->Produto());
}

// The same two values that tbImprimirClick passes to the report, as text such as "P_PRO=120". That
// handler builds its own parameters, so a change to one must be repeated in the other.
QStringList TFormCompPro::ParametrosRelatorio() const
{
    return {QStringLiteral("P_EMP=") + QString::number(Sessao.CodigoEmpresa),
            QStringLiteral("P_PRO=") + QString::number(DMComposicaoPro->Produto())};
}

void TFormCompPro::tbImprimirClick(QObject *)
{
    if (DMComposicaoPro->Produto() <= 0)
        return;
    TRelatorioVisualizador relatorio(QStringLiteral("ov_composicao_pro"));
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_EMP"), Sessao.CodigoEmpresa);
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_PRO"), DMComposicaoPro->Produto());
    relatorio.Gerar(frVisualizar);
}

void TFormCompPro::tbSairClick(QObject *)
{
    Close();
}

// Gives 0 when the box has no digits or the number does not fit an int; callers treat 0 as no
// code.
int TFormCompPro::CodigoMP() const
{
    return ExtraiDigitos(EditMP->Text()).toInt();
}

void TFormCompPro::LimpaPainelMP()
{
    for (TEdit *e : {EditMP, EditMPDes, EditMPQtde, EditMPEmb, EditMPRef, EditMPPeso, EditMPCusto})
        e->Clear();
}

void TFormCompPro::LimpaPainelICP()
{
    for (TEdit *e : {EditICP, EditICPDes, EditICPValor})
        e->Clear();
}

// The lookup runs only if the code changed. If the code is already in the composition, the user
// chooses: altering brings the quantity back to the box, to be stored again on Enter; excluding
// deletes the row at once from the dataset; any other answer leaves both row and panel as they
// are.
void TFormCompPro::EditMPExit(QObject *)
{
    if (lookupMP_->CodigoAlterado())
        lookupMP_->Executar(EditMP);
    const int codigo = CodigoMP();
    if (codigo <= 0 || modo_ == mcConsulta)
        return;
    TQuery *mp = DMComposicaoPro->QProMP;
    // Besides testing for the row, Locate makes it the current one, and the quantity read and the
    // Delete below act on that current row.
    if (!mp->Locate(QStringLiteral("prompmpcod"), codigo))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        EditMPQtde->SetText(FloatToStr(mp->FieldByName(QStringLiteral("prompmpqtde")).AsFloat()));
        EditMPQtde->SetFocus();
    } else if (resposta == QLatin1String("mrExcluir")) {
        mp->Delete();
        LimpaPainelMP();
        AtualizaTotais();
        EditMP->SetFocus();
    }
}

void TFormCompPro::EditMPQtdeKeyPress(QObject *, QChar &key)
{
    if (key.unicode() == VK_RETURN) {
        // The key is cleared so that Enter is not processed further after the row has been stored.
        key = QChar();
        IncluiMateriaPrima();
        return;
    }
    FiltraTeclaDecimal(key, EditMPQtde->Text(), false, false);
}

// Nothing reaches the dataset until the code, the quantity and the fresh query have all passed,
// and each refusal puts the focus on the box to correct. Only a blank quantity is refused here; a
// typed "0" goes on to RegistraMateriaPrima.
void TFormCompPro::IncluiMateriaPrima()
{
    if (ExtraiDigitos(EditMP->Text()).isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a Matéria Prima."), MENS_ADVERTENCIA);
        EditMP->SetFocus();
        return;
    }
    if (EditMPQtde->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a Quantidade."), MENS_ADVERTENCIA);
        EditMPQtde->SetFocus();
        return;
    }
    // The raw material as the lookup admits it now (a real cost above 0; an application for a
    // product of type "PR"): one it does not admit is not a raw material of this composition.
    const int codigo = CodigoMP();
    const Variant v =
        RetornaValorSQL(TDMComposicaoPro::SQLMateriaPrima(1, EditProTipo->Text()), codigo);
    if (!v.IsArray() || v[0].AsString().isEmpty()) { // no row: every column empty
        MostraMensagem(QStringLiteral("Informe a Matéria Prima."), MENS_ADVERTENCIA);
        EditMP->SetFocus();
        return;
    }
    try {
        // The stored texts, weight and cost come from the query just run, not from the boxes. Note
        // that v[2] is passed before v[1], so a change in the column order of SQLMateriaPrima must
        // be followed here.
        DMComposicaoPro->RegistraMateriaPrima(codigo, ExtraiValor(EditMPQtde->Text()),
                                              v[0].AsString(), v[2].AsString(), v[1].AsString(),
                                              v[3].AsFloat(), v[4].AsFloat());
    } catch (const Exception &e) {
        // Drops a row left half filled by the exception, so QProMP is not stuck in insert or edit
        // state. The panel keeps its text for another try.
        DMComposicaoPro->QProMP->Cancel();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    LimpaPainelMP();
    AtualizaTotais();
    EditMP->SetFocus();
}

// Follows the same path as EditMPExit, over the cost items: refresh the description, look for the
// code in the dataset, then alter or delete the row found.
void TFormCompPro::EditICPExit(QObject *)
{
    if (lookupICP_->CodigoAlterado())
        lookupICP_->Executar(EditICP);
    const int codigo = ExtraiDigitos(EditICP->Text()).toInt();
    if (codigo <= 0 || modo_ == mcConsulta)
        return;
    TQuery *icp = DMComposicaoPro->QProICP;
    if (!icp->Locate(QStringLiteral("proicpicpcod"), codigo))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // Shown with thousands grouping and two decimals, so 1234.5 gets a group separator and a
        // final zero; ExtraiValor turns that text back into a number on Enter.
        EditICPValor->SetText(FormatFloat(QStringLiteral("#,##0.00"),
                                          icp->FieldByName(QStringLiteral("proicpv")).AsFloat()));
        EditICPValor->SetFocus();
    } else if (resposta == QLatin1String("mrExcluir")) {
        icp->Delete();
        LimpaPainelICP();
        AtualizaTotais();
        EditICP->SetFocus();
    }
}

void TFormCompPro::EditICPValorKeyPress(QObject *, QChar &key)
{
    if (key.unicode() == VK_RETURN) {
        key = QChar();
        IncluiItemCusto();
        return;
    }
    FiltraTeclaDecimal(key, EditICPValor->Text(), false, false);
}

// The description doubles as the existence test: a missing code gives an empty string without a
// query, and an unknown one gives an empty result, so both end in the same warning.
void TFormCompPro::IncluiItemCusto()
{
    const int codigo = ExtraiDigitos(EditICP->Text()).toInt();
    const QString descricao =
        codigo > 0
            ? RetornaValorSQL(QStringLiteral("select icpdes from icp where icpcod=:0"), codigo)
                  .AsString()
            : QString();
    if (descricao.isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a Ítem de Custo."), MENS_ADVERTENCIA);
        EditICP->SetFocus();
        return;
    }
    if (EditICPValor->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o Valor do Ítem de Custo para esse produto."),
                       MENS_ADVERTENCIA);
        EditICPValor->SetFocus();
        return;
    }
    DMComposicaoPro->RegistraItemCusto(codigo, descricao, ExtraiValor(EditICPValor->Text()));
    LimpaPainelICP();
    AtualizaTotais();
    EditICP->SetFocus();
}

// Puts the current row's code in the box and runs the exit handler directly, so a double click
// asks the same question as typing that code. Without rows there is no current code to read, hence
// the count test.
void TFormCompPro::DBGridMPDblClick(QObject *)
{
    if (modo_ == mcConsulta || DMComposicaoPro->QProMP->RecordCount() == 0)
        return;
    EditMP->SetText(DMComposicaoPro->QProMP->FieldByName(QStringLiteral("prompmpcod")).AsString());
    EditMPExit(EditMP);
}

// The cost item counterpart of DBGridMPDblClick, leading to the question in EditICPExit.
void TFormCompPro::DBGridICPDblClick(QObject *)
{
    if (modo_ == mcConsulta || DMComposicaoPro->QProICP->RecordCount() == 0)
        return;
    EditICP->SetText(
        DMComposicaoPro->QProICP->FieldByName(QStringLiteral("proicpicpcod")).AsString());
    EditICPExit(EditICP);
}

// Recomputes every label from the data module instead of adjusting the previous figures, so it
// must be called after each load, insertion, deletion or clearing of rows. Money is shown with two
// decimals and weight with three: a weight of 12.5 appears with two trailing zeros.
void TFormCompPro::AtualizaTotais()
{
    const TTotaisComposicao t = DMComposicaoPro->Totais();
    LabelTotalMP->SetCaption(QStringLiteral("R$ ") +
                             FormatFloat(QStringLiteral("#,##0.00"), t.CustoMateriaPrima));
    LabelItens->SetCaption(QStringLiteral("Itens: ") + QString::number(t.Itens));
    LabelPeso->SetCaption(QStringLiteral("Peso: ") +
                          FormatFloat(QStringLiteral("#,##0.000"), t.Peso));
    LabelCustoTotal->SetCaption(QStringLiteral("Custo total da produção: ") +
                                FormatFloat(QStringLiteral("#,##0.00"), t.CustoProducao));
}
