/*
 * Moves approved orders into separation, prints their map and can send them back. Two tabs hold
 * the same grid over two queries, one for orders not yet mapped and one for mapped ones, and the
 * active tab decides which query, grid and action each button uses. Every action collects the
 * orders marked in the check column, hands them to TServicoSeparacaoPedido or to the printing, and
 * then reloads both lists through tbSelecionarClick. The service may refuse some orders, and those
 * are reported to the user.
 */
#include "transport/loadings/FormMapPed.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "transport/loadings/FormInfoPedidoCorte.h"
#include "transport/loadings/GradesCarregamento.h"
#include "transport/loadings/ServicoSeparacaoPedido.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormMapPed> FormMapPed;

namespace {

// Both tabs share this layout. The check column has to stay first, because the constructor and the
// title click find the marking column by its index 0.
TDBGrid *Grade(QWidget *pai, const QString &nome, TDataSource *fonte)
{
    return CriaGradeColunas(pai, nome, fonte,
                            {{"check", " ", 20},
                             {"pvdtlan", "Data", 110},
                             {"pvcod", "Pedido", 60},
                             {"pvvltotalate", "Valor", 80},
                             {"plpgdes", "Plano Pagto.", 110},
                             {"clicod", "Cód.Cli.", 55},
                             {"clides", "Cliente", 190},
                             {"locdes", "Localidade", 110},
                             {"rotades", "Rota", 90},
                             {"vencod", "Cód.Ven.", 55},
                             {"vendes", "Vendedor", 140}});
}

} // namespace

TFormMapPed::TFormMapPed(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormMapPed"));
    SetCaption(QStringLiteral("Separação por Pedido"));
    resize(1000, 600);

    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("Selecio&nar"), QStringLiteral("Selecionar"), 7);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Impr.Mapa"),
                               QStringLiteral("Imprimir o mapa de separação"), 8);
    tbDevolver = AdicionaBotao(ToolBar1, QStringLiteral("tbDevolver"), QStringLiteral("Devolver"),
                               QStringLiteral("Devolver os pedidos ao status anterior"), 10);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("SEPARAÇÃO POR PEDIDO [v21.07.12.01]"));
    AdicionaBarraTopo(PanelTitulo);
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};
    tbImprimir->OnClick = {this, [this](QObject *s) { tbImprimirClick(s); }};
    tbDevolver->OnClick = {this, [this](QObject *s) { tbDevolverClick(s); }};
    tbSair->OnClick = {this, [this](QObject *s) { tbSairClick(s); }};

    // Only the queries and their sources are created here; the SQL is set by Lista on each load,
    // as it differs between the two lists.
    QueryPV = CriaConsultaEdicao(this, QStringLiteral("QueryPV"));
    QueryPVCons = CriaConsultaEdicao(this, QStringLiteral("QueryPVCons"));
    DsPV = new TDataSource(this);
    DsPV->SetDataSet(QueryPV);
    DsPVCons = new TDataSource(this);
    DsPVCons->SetDataSet(QueryPVCons);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);

    TabNaoMapeados = new TTabSheet(PageControl1);
    TabNaoMapeados->SetName(QStringLiteral("TabNaoMapeados"));
    TabNaoMapeados->SetCaption(QStringLiteral("Pedidos não Mapeados"));
    auto *l1 = new QVBoxLayout(TabNaoMapeados);
    DBGridMapPed = Grade(TabNaoMapeados, QStringLiteral("DBGridMapPed"), DsPV);
    l1->addWidget(DBGridMapPed);

    TabMapeados = new TTabSheet(PageControl1);
    TabMapeados->SetName(QStringLiteral("TabMapeados"));
    TabMapeados->SetCaption(QStringLiteral("Pedidos Mapeados"));
    auto *l2 = new QVBoxLayout(TabMapeados);
    auto *data = new QHBoxLayout;
    auto *rotulo = new TLabel(QStringLiteral("Data"), TabMapeados);
    rotulo->SetName(QStringLiteral("LabelData"));
    DateTimePicker1 = new TDateTimePicker(TabMapeados);
    DateTimePicker1->SetName(QStringLiteral("DateTimePicker1"));
    auto *ate = new TLabel(QStringLiteral("a"), TabMapeados);
    ate->SetName(QStringLiteral("LabelAte"));
    DateTimePicker2 = new TDateTimePicker(TabMapeados);
    DateTimePicker2->SetName(QStringLiteral("DateTimePicker2"));
    CheckQualquerData = new TCheckBox(TabMapeados);
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetCaption(QStringLiteral("Qualquer Data"));
    data->addWidget(rotulo);
    data->addWidget(DateTimePicker1);
    data->addWidget(ate);
    data->addWidget(DateTimePicker2);
    data->addWidget(CheckQualquerData);
    data->addStretch();
    l2->addLayout(data);
    DBGridMapPedCons = Grade(TabMapeados, QStringLiteral("DBGridMapPedCons"), DsPVCons);
    l2->addWidget(DBGridMapPedCons);
    // tbDevolver depends on the tab as well as on the rows, so the buttons are worked out again on
    // each change of page.
    PageControl1->OnChange = [this](QObject *) { HabilitaBotoes(); };

    GradePV = TGridCustomizado::Create(DBGridMapPed);
    GradePVCons = TGridCustomizado::Create(DBGridMapPedCons);
    // One pair of handlers serves both grids. They find the right one through GradeAtiva, so they
    // rely on the clicked grid being on the active page.
    for (TDBGrid *g : {DBGridMapPed, DBGridMapPedCons}) {
        g->OnDblClick = [this](QObject *s) { DBGridMapPedDblClick(s); };
        g->OnTitleClick = [this](TColumn *c) { DBGridMapPedTitleClick(c); };
    }
    for (TGridCustomizado *g : {GradePV, GradePVCons}) {
        g->DefinirColunaMarcacao(g->Grid()->Columns().Items(0));
        g->DefinirBusca(QStringLiteral("Busca de Documentos"),
                        QStringLiteral("Documento não encontrado."));
    }
    // Both queries are still closed at this point, so printing and returning start disabled until
    // a list is loaded.
    HabilitaBotoes();
}

TFormMapPed::~TFormMapPed() = default;

void TFormMapPed::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    PageControl1->SetActivePage(TabNaoMapeados);
    // The period starts as today by the server's clock, not the station's. The dates must be set
    // before the load below, because Lista reads them from the pickers.
    const QDate hoje = DataHoraServidor().date();
    DateTimePicker1->SetDate(hoje);
    DateTimePicker2->SetDate(hoje);
    tbSelecionarClick(this);
}

// The active page is read on each call and no copy of it is kept, so the query, the grid and the
// buttons cannot disagree about the current list.
bool TFormMapPed::Mapeados() const
{
    return PageControl1->ActivePage() == TabMapeados;
}

TQuery *TFormMapPed::QueryAtiva() const
{
    return Mapeados() ? QueryPVCons : QueryPV;
}

TGridCustomizado *TFormMapPed::GradeAtiva() const
{
    return Mapeados() ? GradePVCons : GradePV;
}

// Reloads one of the lists. The flag goes both to the SQL and to its parameters, and the two must
// agree, since the values have to fit the statement chosen.
void TFormMapPed::Lista(TQuery &query, bool mapeados)
{
    query.Close();
    // For a company that does not separate by order the query stays closed: the grid is empty and
    // HabilitaBotoes turns the actions off.
    if (!TServicoSeparacaoPedido::SeparaPorPedido(Sessao.CodigoEmpresa))
        return;
    query.SQL().SetText(TServicoSeparacaoPedido::SqlListaPedidos(mapeados));
    query.Params().SetValues(TServicoSeparacaoPedido::ParametrosLista(
        mapeados, Sessao.CodigoEmpresa, DateTimePicker1->Date(), DateTimePicker2->Date(),
        CheckQualquerData->Checked()));
    AbreTabela(query);
    // Needs the open query, as do the display formats below, because they work on its fields. Only
    // the mark can be edited; the order data stays read-only.
    SomenteCampoEditavel(query, QStringLiteral("check"));
    query.FieldByName(QStringLiteral("pvvltotalate")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    query.FieldByName(QStringLiteral("pvdtlan"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
}

void TFormMapPed::HabilitaBotoes()
{
    // Active is tested first so that a closed query is not asked for its rows. Returning also
    // needs the mapped tab, because an order not yet mapped has no step to undo.
    const bool comLinhas = QueryAtiva()->Active() && !QueryAtiva()->IsEmpty();
    tbImprimir->setEnabled(comLinhas);
    tbDevolver->setEnabled(comLinhas && Mapeados());
}

// Also serves as the refresh after each action. Reloading replaces the rows and their marks, so
// the totals kept by both grids are reset along with them.
void TFormMapPed::tbSelecionarClick(QObject *)
{
    Lista(*QueryPV, false);
    Lista(*QueryPVCons, true);
    GradePV->ZerarTotais();
    GradePVCons->ZerarTotais();
    HabilitaBotoes();
}

// Gathers the pvcod of the marked rows of the active list: with 101 and 103 marked and 102 not, it
// returns 101, 103. It never returns an empty list but throws instead, so callers need a handler
// that shows the message. The walk leaves the cursor at the end of the query.
QList<int> TFormMapPed::ColetarPedidosMarcados()
{
    TQuery &q = *QueryAtiva();
    QList<int> pedidos;
    if (q.Active()) {
        // A mark just made may still be in the edit buffer; it is posted first so that it belongs
        // to the row before the cursor moves.
        if (q.State() == dsEdit)
            q.Post();
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(QStringLiteral("check")).AsString() == QStringLiteral("X"))
                pedidos << q.FieldByName(QStringLiteral("pvcod")).AsInteger();
    }
    if (pedidos.isEmpty())
        throw Exception(QStringLiteral("Selecione o(s) Pedido(s)."));
    return pedidos;
}

void TFormMapPed::tbImprimirClick(QObject *)
{
    // Only the answer 6 goes on; any other one leaves before the marks are read.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja emitir o mapa de separação do(s) "
                                      "pedido(s) selecionado(s)?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    // The collection sits inside the try so that an empty selection shows as a warning, just like
    // an error raised by the service.
    try {
        const QList<int> pedidos = ColetarPedidosMarcados();
        if (Mapeados())
            ReimprimirMapa(pedidos);
        else
            MapearPedidos(pedidos);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormMapPed::MapearPedidos(const QList<int> &pedidos)
{
    // Asked before Mapear, since that call changes the orders; a no leaves them, the lists and the
    // marks as they were.
    if (!TFormInfoPedidoCorte::ConfirmaCortes(pedidos))
        return;
    // Only orders still approved and free move; those another station took since the list was
    // built are named and the lists show them as they are now.
    const TResultadoSeparacao r = TServicoSeparacaoPedido::Mapear(Sessao.CodigoEmpresa, pedidos);
    // The lists are reloaded before the messages, so the user reads them over the current state.
    tbSelecionarClick(this);
    if (!r.Recusados.isEmpty())
        MostraMensagem(TServicoSeparacaoPedido::TextoIndisponiveis(r.Recusados, false),
                       MENS_ADVERTENCIA);
    // When every order was refused there is nothing to count or print.
    if (r.Movidos.isEmpty())
        return;
    MostraMensagem(QStringLiteral("Número de pedidos mapeados: ") +
                       QString::number(r.Movidos.size()),
                   MENS_INFORMACAO);
    // The map takes the orders that moved, not those marked: with 101, 102 and 103 marked and 102
    // refused, the message counts 2 and the map covers 101 and 103.
    AbreGerenciadorImpressao(QStringLiteral("MAPA_SEP_PED"),
                             QStringLiteral("P_PVCOD=") +
                                 TServicoSeparacaoPedido::ListaMapa(r.Movidos));
}

// Prints the map again for orders already mapped. It asks no question about cuts and makes no call
// that moves an order, so all the marked ones are counted and printed; the final reload replaces
// the marked rows.
void TFormMapPed::ReimprimirMapa(const QList<int> &pedidos)
{
    MostraMensagem(QStringLiteral("Número de pedidos impressos: ") +
                       QString::number(pedidos.size()),
                   MENS_INFORMACAO);
    AbreGerenciadorImpressao(QStringLiteral("MAPA_SEP_PED"),
                             QStringLiteral("P_PVCOD=") +
                                 TServicoSeparacaoPedido::ListaMapa(pedidos));
    tbSelecionarClick(this);
}

void TFormMapPed::tbDevolverClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja devolver os pedidos selecionados "
                                      "para o STATUS anterior?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    // Nothing marked, or a failure in the service, ends up here as a warning. The reload is
    // skipped in that case, so the marks remain for another try.
    try {
        DevolverPedidos();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormMapPed::DevolverPedidos()
{
    // The marks are collected while the arguments are evaluated, so an empty selection throws
    // before Devolver is called.
    const TResultadoSeparacao r =
        TServicoSeparacaoPedido::Devolver(Sessao.CodigoEmpresa, ColetarPedidosMarcados());
    // The returned orders show up in their new list through this reload, which is the only
    // feedback when none was refused.
    tbSelecionarClick(this);
    if (!r.Recusados.isEmpty())
        MostraMensagem(TServicoSeparacaoPedido::TextoIndisponiveis(r.Recusados, true),
                       MENS_ADVERTENCIA);
}

void TFormMapPed::tbSairClick(QObject *)
{
    Close();
}

void TFormMapPed::DBGridMapPedDblClick(QObject *)
{
    // A double click on an empty or closed list has no row to mark, so it is ignored.
    if (QueryAtiva()->Active() && !QueryAtiva()->IsEmpty())
        GradeAtiva()->InverterMarcacao();
}

// The title of the marking column acts on the marks, while any other title opens a search by that
// column.
void TFormMapPed::DBGridMapPedTitleClick(TColumn *coluna)
{
    if (!coluna || !QueryAtiva()->Active() || QueryAtiva()->IsEmpty())
        return;
    if (coluna == GradeAtiva()->Grid()->Columns().Items(0)) {
        // The wait notice lives as long as this object, so it covers both the marking and the
        // return to the first row, and goes away on leaving the block.
        TAguardeEscopo aguarde(2);
        GradeAtiva()->GridTitleClick(coluna);
        QueryAtiva()->First();
        return;
    }
    LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                      QStringLiteral("Documento não encontrado."));
}
