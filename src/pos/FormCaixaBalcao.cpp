/*
 * Builds and runs the counter cashier's window, where pending orders are listed, billed or given
 * back to the seller. The constructor creates the datasets and then the controls bound to them,
 * FormCreate reads privileges and company settings, and FormShow loads the lists.
 * SelecionarPedidos fills orders and items together, and each move in the order list refilters the
 * items and reloads the note beside them. A double click bills the current order through
 * TServicoFaturamentoBalcao, reloads the list and moves to the Desdobramento page. Most handlers
 * work on the order under the cursor, so its values must be taken before a reload.
 */
#include "pos/FormCaixaBalcao.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "invoicing/billing/ServicoFaturamentoPedidos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "pos/CamposCaixaBalcao.h"
#include "pos/ListaPedidosBalcao.h"
#include "pos/SQLCaixaBalcao.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The form's global pointer; FormDestroy clears it.
QPointer<TFormCaixaBalcao> FormCaixaBalcao;

namespace {

// The order list, in the order of its statement.
const TCampoListaBalcao CamposPedidoBalcao[] = {
    {"pvcod", ftInteger, 0, false},
    {"pvempparcod", ftInteger, 0, false},
    {"pvcliparcod", ftInteger, 0, false},
    {"cliente", ftString, 120, false},
    {"fantasia", ftString, 120, false},
    {"rca", ftString, 120, false},
    {"pvvltotal", ftFloat, 0, true},
    {"pvvltotalate", ftFloat, 0, true},
    {"pvvltotalatecar", ftFloat, 0, true},
    {"subtotal", ftFloat, 0, true},
    {"pvvlfrete", ftFloat, 0, true},
    {"pvvldesc", ftFloat, 0, true},
    {"pvsta", ftString, 2, false},
    {"pvcadhorario", ftDateTime, 0, false},
    {"localidade", ftString, 60, false},
    {"cidade", ftString, 60, false},
    {"uf", ftString, 2, false},
    {"cob", ftString, 4, false},
    {"tccod", ftInteger, 0, false},
    {"tcdes", ftString, 40, false},
    {"plpgcod", ftInteger, 0, false},
    {"plpg", ftString, 254, false},
    {"pvcarcod", ftInteger, 0, false},
    {"opnfcod", ftInteger, 0, false},
    {"opnfdes", ftString, 40, false},
    {"opnfesp", ftString, 4, false},
    {"opnfsta", ftString, 2, false},
    {"pvcanal", ftString, 2, false},
    {"parcnpjcpf", ftString, 18, false},
    {"pvcadusuparcod", ftInteger, 0, false},
    {"funcionario", ftString, 120, false},
    {"pvbloq", ftString, 1, false},
    {"pvrcaparcod", ftInteger, 0, false},
    {"pvplpgcod", ftInteger, 0, false},
    {"pvtccod", ftInteger, 0, false},
    {"tempromocao", ftString, 1, false},
    {"clipz", ftInteger, 0, false},
    {"tc_usa_cod_operacao", ftString, 1, false},
};

// The items of the listed orders.
const TCampoListaBalcao CamposItemBalcao[] = {
    {"pvipvcod", ftInteger, 0, false},    {"pvipvempparcod", ftInteger, 0, false},
    {"pviseq", ftInteger, 0, false},      {"pviprocod", ftInteger, 0, false},
    {"prodes", ftString, 120, false},     {"proref", ftString, 30, false},
    {"pviuvecod", ftInteger, 0, false},   {"pviuvedes", ftString, 60, false},
    {"pviuveun", ftString, 10, false},    {"uvecodbar", ftString, 30, false},
    {"pviqtde", ftFloat, 0, false},       {"pviqtdeate", ftFloat, 0, false},
    {"pviqtdeatecar", ftFloat, 0, false}, {"pvivltab", ftFloat, 0, true},
    {"pvivlven", ftFloat, 0, true},       {"pvivltotal", ftFloat, 0, true},
    {"pvivlfrete", ftFloat, 0, true},     {"pvivlst", ftFloat, 0, false},
    {"pvivlipi", ftFloat, 0, false},      {"alterado", ftString, 1, false},
};

// Every name here must be declared in CamposPedidoBalcao. This is the order on screen and is
// independent of the statement's, so columns can be moved without touching the SQL.
const TColunaListaBalcao ColunasPedidoBalcao[] = {
    {"pvempparcod", "Empresa", 50},
    {"pvcliparcod", "Cód.Cli", 55},
    {"cliente", "Cliente", 180},
    {"pvcadhorario", "Dt.Lan", 110},
    {"pvcod", "Número", 60},
    {"subtotal", "Sub Total", 75},
    {"pvvlfrete", "Vl. Frete", 65},
    {"pvvltotal", "Total", 75},
    {"pvvltotalate", "Vl.Atendido", 75},
    {"tccod", "Cód.Cob", 55},
    {"cob", "Cob", 35},
    {"tcdes", "Cobrança", 100},
    {"plpgcod", "Cód.Pl.Pg.", 60},
    {"plpg", "Pl.Pg.", 100},
    {"pvcarcod", "Carreg", 50},
    {"pvsta", "Sta", 30},
    {"opnfcod", "Cod. Operação", 75},
    {"opnfdes", "Operação", 120},
    {"fantasia", "Fantasia", 120},
    {"rca", "Vendedor", 120},
    {"localidade", "Localidade", 100},
    {"cidade", "Cidade", 100},
    {"uf", "UF", 30},
    {"pvcadusuparcod", "Cód.Usu.", 55},
    {"funcionario", ".", 120},
};

// Fields such as pvipvcod and pvivlst are declared for the items but not shown. pvipvcod must stay
// in the dataset all the same, as the filter by order depends on it.
const TColunaListaBalcao ColunasItemBalcao[] = {
    {"proref", "Ref.", 70},
    {"pviprocod", "Produto", 55},
    {"prodes", ".", 220},
    {"pviuvedes", "Embalagem", 90},
    {"pviuveun", "UN", 30},
    {"uvecodbar", "Cod. Barras", 100},
    {"pviqtde", "Qtde Pedido", 70},
    {"pviqtdeate", "Qtde At.", 60},
    {"pviqtdeatecar", "Qtde At Car.", 70},
    {"pvivltab", "Valor Tabela", 75},
    {"pvivlven", "Valor Venda", 75},
    {"pvivlfrete", "Valor Frete", 70},
    {"pvivltotal", "Valor Total", 75},
};

// What the screen itself writes into the lists' rows (the lookups' descriptions, an operation's
// data, the repricing): every other field is read-only. The grid's columns decide what is typed.
const char *const EscritosPeloCaixa[] = {
    "cliente",  "cob",      "tcdes",     "plpg",         "opnfdes",
    "opnfesp",  "opnfsta",  "pvvltotal", "pvvltotalate", "pvvltotalatecar",
    "pvvldesc", "pvivltab", "pvivlven",  "pvivltotal",   "pvivlst",
    "pvivlipi", "alterado"};

// Handed to DeclaraCamposBalcao to tell which fields may be written. The comparison is exact,
// letter case included, so code that starts writing another field has to add its name to
// EscritosPeloCaixa in the same spelling.
bool EscritoPeloCaixa(const char *nome)
{
    for (const char *escrito : EscritosPeloCaixa)
        if (qstrcmp(escrito, nome) == 0)
            return true;
    return false;
}

// The caption is read as UTF-8 because it can carry accents, as in "Em Promoção". The colours
// passed in have to agree with CorPedido, or the legend would explain the list wrongly.
TLabel *LegendaBalcao(QWidget *pai, const char *nome, const char *texto, TColor cor)
{
    auto *l = new TLabel(QString::fromUtf8(texto), pai);
    l->SetName(QString::fromLatin1(nome));
    l->Font().SetStyle(TFontStyles(fsBold));
    l->Font().SetColor(cor);
    return l;
}

} // namespace

TFormCaixaBalcao::TFormCaixaBalcao(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCaixaBalcao"));
    SetCaption(QStringLiteral("Caixa Balcão"));
    // Lets the form receive keys before the focused control, which FormKeyDown needs for Esc and
    // F1.
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetWindowState(wsMaximized);
    resize(1200, 680);
    // The data comes first because the grids built in MontaTela are bound to DsPV and DsPvi as
    // they are created.
    CriaDados();
    MontaTela();
}

TFormCaixaBalcao::~TFormCaixaBalcao() = default;

void TFormCaixaBalcao::CriaDados()
{
    QueryPV = ListaBalcao(this, QStringLiteral("QueryPV"));
    DeclaraCamposBalcao(*QueryPV, CamposPedidoBalcao, EscritoPeloCaixa);
    QueryPV->FieldByName(QStringLiteral("pvcadhorario"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    QueryPV->FieldByName(QStringLiteral("pvcadusuparcod"))
        .SetDisplayLabel(QStringLiteral("Cód.Usu."));
    // Also runs when opening the list places it on its first row, so the items and the note follow
    // without a separate call.
    QueryPV->AfterScroll = {this, [this](TDataSet &d) { QueryPVAfterScroll(d); }};
    DsPV = new TDataSource(this);
    DsPV->setObjectName(QStringLiteral("DsPV"));
    DsPV->SetDataSet(QueryPV);

    QPvi = ListaBalcao(this, QStringLiteral("QPvi"));
    DeclaraCamposBalcao(*QPvi, CamposItemBalcao, EscritoPeloCaixa);
    // Read in order of the order's number: the filter by order searches instead of scanning.
    QPvi->SetFilterKeyField(QStringLiteral("pvipvcod"));
    // All listed orders' items are loaded at once, and the filter shows those of the current
    // order, which saves a query for the items at each move.
    QPvi->SetFiltered(true);
    DsPvi = new TDataSource(this);
    DsPvi->setObjectName(QStringLiteral("DsPvi"));
    DsPvi->SetDataSet(QPvi);
    // Typing in a control bound to the items must not put the row into edit mode.
    DsPvi->SetAutoEdit(false);
    CriaDadosDesdobramento();
}

void TFormCaixaBalcao::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava as alterações"), 2);
    tbGravar->SetEnabled(false);
    ToolButton4 =
        AdicionaBotao(ToolBar1, QStringLiteral("ToolButton4"), QStringLiteral("&Devolver"),
                      QStringLiteral("Devolver pedido para o balcão"), 10);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 9);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("CAIXA BALCÃO [v26.08.26.02]"));
    AdicionaBarraTopo(PanelTitulo);
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};
    ToolButton4->OnClick = {this, [this](QObject *s) { ToolButton4Click(s); }};
    tbSair->OnClick = {this, [this](QObject *s) { tbSairClick(s); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    const auto pagina = [this](const char *nome, const char *titulo) {
        TTabSheet *p = PageControl1->AddPage(QString::fromUtf8(titulo));
        p->SetName(QString::fromLatin1(nome));
        return p;
    };
    // The three pages must exist before the MontaPagina calls, since each of those uses its page
    // as the parent of the controls it creates.
    TabFaturamento = pagina("TabFaturamento", "Faturamento Pendente");
    TabDesdobramento = pagina("TabDesdobramento", "Desdobramento");
    TabDemonstrativo = pagina("TabDemonstrativo", "Demonstrativo de desdobramento");
    MontaPaginaFaturamento();
    MontaPaginaDesdobramento();
    MontaPaginaDemonstrativo();
    // Connected here so that every way of closing, the Sair button included, goes through
    // FormCloseQuery, which can refuse.
    OnCloseQuery = {this, [this](QObject *s, bool &fecha) { FormCloseQuery(s, fecha); }};
}

// The orders and the lower strip share the height 3 to 2, and within the strip the items and the
// note share the width 3 to 1. The legend sits inside the orders' group, below their grid.
void TFormCaixaBalcao::MontaPaginaFaturamento()
{
    auto *v = new QVBoxLayout(TabFaturamento);
    v->setContentsMargins(2, 2, 2, 2);

    GroupPedidos = new TGroupBox(QStringLiteral("Pedidos ainda não faturados"), TabFaturamento);
    GroupPedidos->setObjectName(QStringLiteral("GroupPedidos"));
    auto *vp = new QVBoxLayout(GroupPedidos);
    DBGridB = GradeBalcao(GroupPedidos, QStringLiteral("DBGridB"), DsPV, ColunasPedidoBalcao);
    DBGridB->SetColor(clInfoBk);
    DBGridB->SetReadOnly(false);
    DBGridB->OnDrawColumnCell = {
        this, [this](QObject *s, const QRect &r, int c, TColumn *col, TGridDrawState e) {
            DBGridBDrawColumnCell(s, r, c, col, e);
        }};
    DBGridB->OnDblClick = {this, [this](QObject *s) { DBGridBDblClick(s); }};
    DBGridB->OnColEnter = {this, [this](QObject *s) { DBGridBColEnter(s); }};
    DBGridB->OnColExit = {this, [this](QObject *s) { DBGridBColExit(s); }};
    DBGridB->OnKeyPress = {this, [this](QObject *s, QChar &k) { DBGridBKeyPress(s, k); }};
    vp->addWidget(DBGridB, 1);

    GroupLegenda = new TGroupBox(QStringLiteral("Legenda das Cores do Pedidos"), GroupPedidos);
    GroupLegenda->setObjectName(QStringLiteral("GroupLegenda"));
    auto *hl = new QHBoxLayout(GroupLegenda);
    LabelNF = LegendaBalcao(GroupLegenda, "LabelNF", "Pedido - NF", clGreen);
    LabelCF = LegendaBalcao(GroupLegenda, "LabelCF", "Pedido - CF", clBlue);
    LabelBloqueado = LegendaBalcao(GroupLegenda, "LabelBloqueado", "Bloqueado", clRed);
    LabelPromocao = LegendaBalcao(GroupLegenda, "LabelPromocao", "Em Promoção", clPurple);
    for (TLabel *l : {LabelNF, LabelCF, LabelBloqueado, LabelPromocao})
        hl->addWidget(l);
    hl->addStretch();
    vp->addWidget(GroupLegenda);
    v->addWidget(GroupPedidos, 3);

    auto *baixo = new QHBoxLayout;
    GroupItens = new TGroupBox(QStringLiteral("Itens"), TabFaturamento);
    GroupItens->setObjectName(QStringLiteral("GroupItens"));
    auto *vi = new QVBoxLayout(GroupItens);
    DBGridItens = GradeBalcao(GroupItens, QStringLiteral("DBGridItens"), DsPvi, ColunasItemBalcao);
    // The items are for viewing on this page; the order grid above is the one open to typing.
    DBGridItens->SetReadOnly(true);
    vi->addWidget(DBGridItens);
    baixo->addWidget(GroupItens, 3);

    GroupObservacao = new TGroupBox(QStringLiteral("Observação"), TabFaturamento);
    GroupObservacao->setObjectName(QStringLiteral("GroupObservacao"));
    auto *vo = new QVBoxLayout(GroupObservacao);
    MemoObs = new TMemo(GroupObservacao);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetReadOnly(true);
    MemoObs->Font().SetSize(12);
    vo->addWidget(MemoObs);
    baixo->addWidget(GroupObservacao, 1);
    v->addLayout(baixo, 2);
}

// Reads the row under the cursor, so the result changes with each scroll or reload. Keep a copy of
// a value that is still needed after SelecionarPedidos.
TField &TFormCaixaBalcao::Campo(const char *nome) const
{
    return QueryPV->FieldByName(QString::fromLatin1(nome));
}

// Reads the current row among the items that the filter lets through, that is, of the current
// order.
TField &TFormCaixaBalcao::Item(const char *nome) const
{
    return QPvi->FieldByName(QString::fromLatin1(nome));
}

// ---- Creation, showing, keys and closing ----

void TFormCaixaBalcao::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    AplicarPermissoesColunas();
    FNaoRecalcularPreco = ModeloPrivAcaoUsuario::NaoRecalcularPrecoTrocaPlano();
    // Reads one setting from the company's row; anything but "S", a NULL included, counts as off.
    // The column name is joined into the statement because a name cannot be a bound parameter, so
    // pass fixed names only, as below.
    const auto conf = [](const char *coluna) {
        return RetornaValorSQL(QStringLiteral("select ") + QString::fromLatin1(coluna) +
                                   QStringLiteral(" from conf where confempparcod = :0"),
                               Sessao.CodigoEmpresa)
                   .AsString() == QLatin1String("S");
    };
    FAlteraPlanoPromocao = conf("confalterarcobplpgpedidopromocaocxbalcao");
    FUsaDesdobramento = conf("confusadesdobramentocxbalcao");
    FVisualizaOutrasEmpresas = ModeloPrivAcaoUsuario::VisualizarVendaDeOutrasEmpresasCaixa();
    PreparaDesdobramento();
}

void TFormCaixaBalcao::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Taken from the server, so a wrong clock at the workstation does not enter the date.
    DataEfetivacao = DataHoraServidor();
    IniciaFormulario(this);
    ZeraTotaisDesdobramento();
    // The pages are chosen before the lists are loaded, because SelecionarPedidos gives the grid
    // the focus only when its own page is active.
    PageControl1->SetActivePage(TabFaturamento);
    PageControl2->SetActivePage(TabNotasComContas);
    SelecionarPedidos();
    PeriodoDesdobramento();
}

void TFormCaixaBalcao::FormKeyDown(QObject *, int &key, TShiftState)
{
    // Copied before key is zeroed: the zero keeps Esc and F1 from being processed any further,
    // while TrataTeclasFormulario still needs to know which key was pressed.
    const int tecla = key;
    if (tecla == VK_ESCAPE || tecla == VK_F1)
        key = 0;
    // Esc gives up a document being typed, or closes.
    TrataTeclasFormulario(DsDoc, tecla, 0, nullptr, this);
}

void TFormCaixaBalcao::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    FormCaixaBalcao = nullptr;
}

// Reloads whatever the active page shows. Every case other than the orders page and the notes
// without accounts falls to the parcels, the Demonstrativo page included. Other methods call this
// to refresh too, so they must set the active page beforehand.
void TFormCaixaBalcao::tbSelecionarClick(QObject *)
{
    if (PageControl1->ActivePage() == TabFaturamento)
        SelecionarPedidos();
    else if (PageControl1->ActivePage() == TabDesdobramento &&
             PageControl2->ActivePage() == TabNotasSemContas)
        SelecionarNotasSemContas();
    else
        SelecionarParcelas();
}

void TFormCaixaBalcao::tbSairClick(QObject *)
{
    Close();
}

// ---- The order list ----

void TFormCaixaBalcao::SelecionarPedidos()
{
    // The company's confusafvnocaixabalcao setting decides which sales channels are listed. They
    // go to both statements as a single parameter.
    const QString canais = ListaCanaisCaixaBalcao(CanaisCaixaBalcao(
        RetornaValorSQL(QStringLiteral("select confusafvnocaixabalcao from conf where "
                                       "confempparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString()));
    // With the privilege to see other companies the statements take the channels alone; without it
    // the user's company follows as :1. The same flag goes to both SQL builders, so the number of
    // parameters matches the text.
    const Variant parametros = FVisualizaOutrasEmpresas
                                   ? Variant(canais)
                                   : VarArrayOf({Variant(canais), Variant(Sessao.CodigoEmpresa)});
    // The items first: the list's first row filters them.
    QPvi->Close();
    QPvi->SQL().SetText(SQLItensCaixaBalcao(FVisualizaOutrasEmpresas));
    QPvi->Params().SetValues(parametros);
    // Shows no items until an order is current. Without it, the filter of the order viewed before
    // would still be in force while the new items are opened.
    QPvi->SetFilter(QStringLiteral("pvipvcod = 0"));
    AbreTabela(*QPvi);
    QueryPV->Close();
    QueryPV->SQL().SetText(SQLPedidosCaixaBalcao(FVisualizaOutrasEmpresas));
    QueryPV->Params().SetValues(parametros);
    // Opening the list puts it on its first order, and QueryPVAfterScroll then replaces the filter
    // set above. This is why the items have to be open already.
    AbreTabela(*QueryPV);
    // QueryPVAfterScroll returns before touching the note when there is no order, so the text of
    // the last one would otherwise stay on screen.
    if (QueryPV->IsEmpty())
        MemoObs->Clear();
    // The list is also reloaded while another page is in front, after a billing for instance, and
    // the focus must not go to a control that cannot take it.
    if (PageControl1->ActivePage() == TabFaturamento && DBGridB->CanFocus())
        DBGridB->SetFocus();
}

// For order 125 the filter becomes "pvipvcod = 125". It is set before the test for an order, so an
// empty list, whose number reads as 0, leaves the item grid empty too.
void TFormCaixaBalcao::QueryPVAfterScroll(TDataSet &)
{
    const int pedido = Campo("pvcod").AsInteger();
    QPvi->SetFilter(QStringLiteral("pvipvcod = ") + QString::number(pedido));
    if (pedido <= 0)
        return;
    // The list does not carry the notes, so they are read on each move, by order number and
    // company together.
    const Variant obs = RetornaValorSQL(
        QStringLiteral("select pvobsped, pvobsmapa, pvobsnf, pvobscx from pv where pvcod = :0 "
                       "and pvempparcod = :1"),
        VarArrayOf({Variant(pedido), Campo("pvempparcod").Value()}));
    // Index 3 is the fourth column selected, pvobscx; the other three notes are not displayed.
    MemoObs->SetText(RemoveAcentos(obs[3].AsString(), false, false));
}

// The order of the tests is the priority: an order that is both blocked and in promotion is red.
// The operation's kind gives the colour only when neither applies.
TColor TFormCaixaBalcao::CorPedido() const
{
    if (Campo("pvbloq").AsString() == QLatin1String("S"))
        return clRed;
    if (Campo("tempromocao").AsString() == QLatin1String("S"))
        return clPurple;
    return CorEspecieOperacao(Campo("opnfesp").AsString());
}

void TFormCaixaBalcao::DBGridBDrawColumnCell(QObject *, const QRect &rect, int, TColumn *column,
                                             TGridDrawState state)
{
    // The colour depends on the row and not on the column, so the whole line of an order is drawn
    // alike.
    DesenhaCelulaGrid(DBGridB, CorPedido(), rect, this, state, column);
}

// ---- Billing ----

void TFormCaixaBalcao::DBGridBDblClick(QObject *)
{
    try {
        if (Campo("pvbloq").AsString() == QLatin1String("S"))
            throw Exception(QStringLiteral("Pedido pendente de autorização de desconto!"));
        if (!QueryPV->Active() || Campo("pvcod").IsNull())
            throw Exception(QStringLiteral("Selecione um pedido."));
        // Completes an edit still open in the grid, so that the values read from here on, and the
        // changes gathered by AlteracoesPedido, include what was typed last.
        QueryPV->CheckBrowseMode();
        const int pedido = Campo("pvcod").AsInteger();
        if (MostraMensagem(QStringLiteral("Tem certeza que deseja FATURAR pedido ") +
                               QString::number(pedido) + QStringLiteral(" do cliente ") +
                               Campo("cliente").AsString() + QLatin1Char('?'),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        // What may ask the cashier comes first: nothing waits on him under a lock.
        const int cobranca = Campo("tccod").AsInteger();
        // Checked with the payment type now in the row, which the cashier may have changed, before
        // anything is written for the order.
        if (TServicoFaturamentoBalcao::ClienteComParcelaEmAtraso(
                cobranca, Campo("pvcliparcod").AsInteger(), Campo("pvempparcod").AsInteger()))
            throw Exception(QStringLiteral("Faturamento do Pedido bloqueado automaticamente devido "
                                           "parcela em atraso. Verifique a movimentação do "
                                           "cliente."));
        TAlteracoesPedidoBalcao alteracoes = AlteracoesPedido();
        if (TServicoFaturamentoBalcao::ExigeNumeroAutorizacao(cobranca)) {
            const QString numero = SolicitarNumeroAutorizacao();
            // A number of blanks only gets past the question's own loop and is caught here. Abort
            // leaves the method without a message, as its handler below is empty, and the order
            // remains unbilled.
            if (numero.trimmed().isEmpty())
                Abort();
            alteracoes.NumeroAutorizacao = numero;
        }
        const TResultadoFaturamentoBalcao r = RealizarFaturamento(alteracoes);
        // The service can report a failure by returning no invoice number instead of raising; its
        // text then reaches the user through the common handler.
        if (r.Nota <= 0)
            throw Exception(QStringLiteral("Erro no faturamento: ") + r.Mensagem);
        const QString especie = TServicoFaturamentoBalcao::EspecieNota(r.Nota);
        // The customer is copied before SelecionarPedidos, because the reload moves the cursor and
        // Campo would then read another order.
        ClienteEfetivacao.Codigo = Campo("pvcliparcod").AsInteger();
        ClienteEfetivacao.Nome = Campo("cliente").AsString();
        ClienteEfetivacao.Fantasia = Campo("fantasia").AsString();
        MostraClienteEfetivacao();
        SelecionarPedidos();
        // With the Desdobramento setting on, the invoice is not sent for issue at this point; the
        // cashier goes on to the next page first.
        if (!FUsaDesdobramento)
            EncaminharEmissao(especie, r.Nota);
        // The page is changed before the refresh, because tbSelecionarClick decides what to load
        // from the active one.
        PageControl1->SetActivePage(TabDesdobramento);
        tbSelecionarClick(this);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraExcecao(this, e);
    }
}

// Asks until something has been typed; cancelling does not leave the loop. A text of spaces does
// leave it and is returned as typed, so the caller has to trim it before trusting that there is a
// number.
QString TFormCaixaBalcao::SolicitarNumeroAutorizacao()
{
    // What the order keeps of it (pvnumautorizacao).
    constexpr int TamanhoAutorizacao = 60;
    QString resposta;
    while (resposta.isEmpty()) {
        try {
            QString valor = resposta;
            // Cancel gives the default back, which is empty: the question comes again.
            if (InputQuery(QStringLiteral("Aplicação"),
                           QStringLiteral("Informe o número de autorização."), valor))
                resposta = valor;
            // Sixty characters pass and sixty-one are refused. The answer is cleared before the
            // exception, since the loop ends as soon as it is not empty and would otherwise return
            // the refused text.
            if (resposta.size() > TamanhoAutorizacao) {
                resposta.clear();
                throw Exception(QStringLiteral("Número de autorização inválido."));
            }
        } catch (const Exception &) {
            MostraMensagem(QStringLiteral("Número de autorização inválido."), MENS_INFORMACAO);
        }
    }
    return resposta;
}

TResultadoFaturamentoBalcao
TFormCaixaBalcao::RealizarFaturamento(const TAlteracoesPedidoBalcao &alteracoes)
{
    // The wait cursor lasts until the method returns, also when Faturar raises. Questions to the
    // cashier belong before this call.
    THourglass ampulheta;
    return TServicoFaturamentoBalcao::Faturar(alteracoes);
}

// Chooses the output by the invoice's kind: NF and CF start the sender program, and G opens the
// print manager with the draft report for this invoice. Any other kind does nothing.
void TFormCaixaBalcao::EncaminharEmissao(const QString &especie, int nota)
{
    if (especie == QLatin1String("NF"))
        abrirNFE();
    else if (especie == QLatin1String("CF"))
        abrirECF();
    else if (especie == QLatin1String("G"))
        AbreGerenciadorImpressao(QStringLiteral("RASCUNHO_NF"),
                                 QStringLiteral("P_NFCOD=") + QString::number(nota) +
                                     QStringLiteral("&P_CARCOD=0&P_PVCOD=0&P_STA=0"));
}

// One sender program issues both NF-e and NFC-e: either kind starts it when it is not running.
void TFormCaixaBalcao::abrirNFE()
{
    TServicoFaturamentoPedidos::IniciaEnviadorNFe();
}

void TFormCaixaBalcao::abrirECF()
{
    TServicoFaturamentoPedidos::IniciaEnviadorNFe();
}

// ---- Back to the seller ----

void TFormCaixaBalcao::ToolButton4Click(QObject *)
{
    if (!QueryPV->Active() || QueryPV->IsEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o pedido!"), MENS_INFORMACAO);
        return;
    }
    const QString recusa = QStringLiteral("Não é possível devolver pedido já faturado!");
    // A quick answer from the list as it was loaded. It may be out of date, so the service checks
    // again when the order is given back.
    if (Campo("pvsta").AsString() == QLatin1String("FT")) {
        MostraMensagem(recusa, MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja devolver o pedido do cliente \"") +
                           Campo("cliente").AsString() + QStringLiteral("\" para o vendedor?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        // The status shown in the list goes along for comparison with the order's present one.
        // False means that it changed in the meantime, which is not an error: the user gets the
        // same refusal as above.
        if (!TServicoFaturamentoBalcao::DevolverAoVendedor(
                Campo("pvempparcod").AsInteger(), Campo("pvcod").AsInteger(),
                Campo("pvsta").AsString(), Sessao.CodigoUsuario)) {
            // Billed or given back at another workstation since the list was read.
            MostraMensagem(recusa, MENS_INFORMACAO);
            // Reloads so that the stale row that led to the refusal does not stay in the list.
            tbSelecionarClick(this);
            return;
        }
    } catch (const Exception &e) {
        MostraExcecao(this, e);
        return;
    }
    MostraMensagem(QStringLiteral("Pedido devolvido com sucesso."), MENS_INFORMACAO);
    // The order given back no longer waits for the cashier, so the list is read again.
    tbSelecionarClick(this);
}
