/*
 * Builds and runs a sales order query screen: a filter tab, a result tab with an order grid and
 * its detail tabs, and a second result view grouped by product. The filter controls are read into
 * one value record, which feeds the SQL of both result views and the report parameters. Opening or
 * moving in the order query drives the rest through scroll events: items, history, removed items,
 * original packagings, notes and the linked sales force order. Widgets, queries and data sources
 * are shared members, so the constructor must create them in dependency order before wiring
 * events. The screen can also reuse the current order as a new one.
 */
#include "sales_queries/FormConsultaPV.h"

#include "core/controls/AreaRolavel.h"
#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/printing/RelatorioJasper.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/AjudaEmpresa.h"
#include "sales_queries/Pedido.h"
#include "sales_queries/UtilTelasConsulta.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormConsultaPV> FormConsultaPV;

namespace {

// Marker text in the R.C.A. code box when several sellers are chosen. ParametrosRelatorio compares
// the trimmed code with it and then sends the description box, so it has to stay equal, accent
// included, to what the multiple selection lookup writes.
const QString StatusVarios = QStringLiteral("VÁRIOS");

} // namespace

// The order of construction matters. Queries come first because the data sources wrap them, the
// data sources come before MontaResultado because the grids bind to them, and both page builders
// run before LigaLookups and the click handlers, which dereference the edits and buttons those
// builders create.
TFormConsultaPV::TFormConsultaPV(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FormConsultaPV"),
                    QStringLiteral("Consulta Pedido de Venda"), 1100, 680)
{

    // Has no SQL yet: Selecionar supplies the text and parameters for the current filters. The
    // same holds for QueryAgrupPro, while the detail queries below have fixed text and only change
    // parameters.
    QueryPV = ConsultaSomenteLeitura(this, "QueryPV");
    // Items of one order, with :0 the order code and :1 the company. The joins are inner, so an
    // item is listed only if its product has a brand, a packaging row for that product and code,
    // and a stock row in the order's company. An item failing one of these is absent from the
    // grid, not shown with blanks.
    QueryPVI = ConsultaSomenteLeitura(
        this, "QueryPVI",
        QStringLiteral("select pviprocod, prodes, pviuvedes, pviuveun, proref, pviqtde, "
                       "pviqtdeate, pviqtdeatecar, pviuvemult, pvivltab, pvivlven, pvivltotal, "
                       "uvecodbar from pro join marcas on promarcascod=marcascod join pvi on "
                       "pviprocod = procod join uve on pviprocod=uveprocod and pviuvecod = uvecod "
                       "join est on estprocod=procod and estempparcod = pvipvempparcod join pv on "
                       "pvipvcod = pvcod and pvipvempparcod = pvempparcod join par on "
                       "pvcliparcod = parcod where pvipvcod=:0  and pvipvempparcod=:1 order by "
                       "prodes"));
    // The order as sent by the sales force device, found by the device's number and the seller,
    // not by the order code of this system. Both parameters are needed, since the search is by the
    // pair. The long text columns are cast to varchar(254), so longer notes are cut there.
    QueryFVPed = ConsultaSomenteLeitura(
        this, "QueryFVPed",
        QStringLiteral("select ped_codigo, ped_numped, ped_rcacod, ped_dtlan, ped_importado, "
                       "ped_clicod, ped_filcod, ped_cobcod, ped_plpgcod, ped_tvcod, "
                       "cast(ped_numpedcli as varchar(254)) as ped_numpedcli, cast(ped_obs as "
                       "varchar(254)) as ped_obs, ped_vltotal, ped_staretorno, ped_obsretorno "
                       "from tovel.ped where ped_numped = :0 and ped_rcacod = :1"));
    // Items of the device order, keyed by ped_codigo and the seller of the row current in
    // QueryFVPed. The packaging join uses uvecod alone, whereas QueryPVI also matches the product,
    // so an item can meet several packaging rows; distinct folds the results that come out
    // identical.
    QueryFVPedi = ConsultaSomenteLeitura(
        this, "QueryFVPedi",
        QStringLiteral("select distinct pedi_codigo, pedi_ped_numped, pedi_ped_rcacod, "
                       "pedi_ped_clicod, pedi_procod, cast(pedi_embcod as integer) as "
                       "pedi_embcod, pedi_qt, pedi_vltotal, pedi_staretorno, "
                       "cast(pedi_obsretorno as varchar(254)) as pedi_obsretorno, "
                       "pedi_ped_codigo, prodes, uvedes from tovel.pedi join pro on pedi_procod "
                       "= procod join uve on pedi_embcod = uvecod where pedi_ped_codigo=:0 and "
                       "pedi_ped_rcacod=:1"));
    QueryAgrupPro = ConsultaSomenteLeitura(this, "QueryAgrupPro");
    // Status history in order of start and then end time. The left joins keep a history row even
    // when its employee, charge type or payment plan has no match; those columns are then null.
    QueryPVS = ConsultaSomenteLeitura(
        this, "QueryPVS",
        QStringLiteral("select pvspvcod, pvspvsta, pvsdhi, pvsdhf, pvsobs, pardes as "
                       "funcionario, tcdes, plpgdes from pvs left join par on parcod = pvsparcod "
                       "left join tc on tccod = pvspvtccod left join plpg on plpgcod = "
                       "pvspvppcod where pvspvcod=:0 and pvspvempparcod=:1 order by "
                       "pvsdhi,pvsdhf"));
    QueryPVIX = ConsultaSomenteLeitura(
        this, "QueryPVIX",
        QStringLiteral("select pvixprocod, prodes, pvixuvessegcod, uvedes, pvixqtde, pvixvv, "
                       "pardes as funcionario, pvixdatahora from pvix left join pro on procod = "
                       "pvixprocod left join uve_base on uvecod = pvixuvessegcod left join par on "
                       "parcod = pvixusuparcod where pvixpvcod=:0 and pvixempparcod=:1 order by "
                       "pvixdatahora"));
    // Items that still hold the packaging and quantities they were first entered with. The not
    // null test on pvi_orig_uvessegcod leaves out items without an original packaging, so an empty
    // grid here means no item of the order carries one.
    QueryPVIOrig = ConsultaSomenteLeitura(
        this, "QueryPVIOrig",
        QStringLiteral("select pviprocod, prodes, pvi_orig_uvessegcod, pvi_orig_uveun, "
                       "pvi_orig_uvemult, pvi_orig_qtde, pvi_orig_qtdeate, pvi_orig_qtdeatecar, "
                       "pvi_orig_vv, pvi_orig_vvate from pvi join pro on procod = pviprocod where "
                       "pvipvcod=:0 and pvipvempparcod=:1 and pvi_orig_uvessegcod is not null "
                       "order by pviseq"));
    // The data sources are what the grids bind to, so they must exist before MontaResultado runs.
    DsPV = FonteConsulta(this, QueryPV);
    DsPVI = FonteConsulta(this, QueryPVI);
    DsFVPed = FonteConsulta(this, QueryFVPed);
    DsFVPedi = FonteConsulta(this, QueryFVPedi);
    DsAgrupPro = FonteConsulta(this, QueryAgrupPro);
    DsPVS = FonteConsulta(this, QueryPVS);
    DsPVIX = FonteConsulta(this, QueryPVIX);
    DsPVIOrig = FonteConsulta(this, QueryPVIOrig);
    // Master and detail are chained by hand: a scroll in QueryPV reloads the order's details and
    // may open QueryFVPed, whose own scroll then loads QueryFVPedi. The handlers touch memos made
    // in MontaResultado, so neither query may be opened before that method has run.
    QueryPV->AfterScroll = [this](TDataSet &) { QueryPVAfterScroll(); };
    QueryFVPed->AfterScroll = [this](TDataSet &) { QueryFVPedAfterScroll(); };
    FechaAoSair({QueryPV, QueryPVI});

    BarraConsulta({{&tbSelecionar, "tbSelecionar", "&Selecionar"},
                   {&ToolButton3, "ToolButton3", "Salvar Como"},
                   {&tbSair, "tbSair", "&Sair"}});
    TituloConsulta(QStringLiteral("CONSULTA PEDIDO DE VENDA [v26.08.18.01]"));
    // Creates the outer page control and its two pages, which the two builder methods below take
    // as parents.
    CriaPaginasConsulta(Cliente(), Coluna(), "PageControl1", PageControl1, "TabSheetFiltros",
                        TabSheetFiltros, "TabSheetResultado", TabSheetResultado);
    MontaFiltros(TabSheetFiltros);
    MontaResultado(TabSheetResultado);
    LigaLookups();

    tbSelecionar->OnClick = [this](QObject *) { Selecionar(); };
    ToolButton3->OnClick = [this](QObject *) { SalvarComo(); };
    tbSair->OnClick = [this](QObject *) { Close(); };
    // The synthetic and analytic reports share one format selector, rgFormato, and the order
    // parameter layout (false). The grouped report has its own selector and passes true. The
    // selector is read at click time, so a later change of format takes effect without rewiring.
    bbImprimirSintetico->OnClick = [this](QObject *) {
        Imprimir(QStringLiteral("ov_consulta_pedido_sintetico"), false, rgFormato->ItemIndex());
    };
    bbImprimirAnalitico->OnClick = [this](QObject *) {
        Imprimir(QStringLiteral("ov_consulta_pedido_analitico"), false, rgFormato->ItemIndex());
    };
    bbImprimirAgrupPro->OnClick = [this](QObject *) {
        Imprimir(QStringLiteral("ov_lista_pv_agrup_produto"), true, rgFormatoAgrupPro->ItemIndex());
    };

    DefineAjudaEmpresa();
    // The operation types as registered.
    cbTOPNFCod->Items().Add(QStringLiteral("Todos"));
    // The query is held by a unique_ptr and is released when the constructor ends. Only the texts
    // are copied into the combo box, so types registered after the form is created do not appear
    // until a new form is made.
    const std::unique_ptr<TQuery> tipos =
        AbreConsultaSQL(QStringLiteral("select distinct topnfcod from topnf "));
    for (tipos->First(); !tipos->Eof(); tipos->Next())
        cbTOPNFCod->Items().Add(tipos->Fields(0).AsString());
    cbTOPNFCod->SetItemIndex(0);

    // Must follow LigaLookups, which assigns LookupRca; before that call there is no lookup object
    // to pass here.
    RestringeAoProprioVendedor(EditRcaCod, EditRcaDes, LookupRca);
    // The totals line needs more than the base form's 50 pixels.
    StatusBar1->Panels()[2].SetWidth(600);
    // Start on the filters, with the order view and the items tab in front inside the result page.
    PageControl1->SetActivePageIndex(0);
    PageControl3->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
}

// Clears the global pointer only when it refers to this instance, so destroying one form does not
// drop the reference to another. Doing it here makes the global null before the base class
// destructors run, whereas QPointer alone would clear it only once QObject itself is being
// destroyed.
TFormConsultaPV::~TFormConsultaPV()
{
    if (FormConsultaPV == this)
        FormConsultaPV = nullptr;
}

// Lays the filters out row by row in one grid inside a scrolling area. Creation order is also
// screen order, and the object names given here are the ones other code would find the widgets by.
void TFormConsultaPV::MontaFiltros(QWidget *pagina)
{
    QWidget *p = ConteudoRolavel(pagina);
    auto *g = new QGridLayout(p);
    TLinhasFiltro l(p, g);
    // A reference, not a copy: the rows placed by hand and those added by the helper l advance the
    // same counter. A row built by hand must increase it exactly once, normally in its last
    // addWidget, or the next row lands on top of it or leaves a gap.
    int &linha = l.Linha;
    auto rotulo = [&](const QString &texto, int li, int c) { l.Rotulo(texto, li, c); };

    // Filtros passes the chosen index on, not the text: 0 is the launch date, 1 the billing date
    // and 2 the blank entry. Reordering these items would change what a selection means.
    ComboData = LinhaDatas(
        l, {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Faturamento"), QString()}, 2);

    // Codes of the order.
    Editpvcod = EditConsulta(p, "Editpvcod");
    EditpvCodRem = EditConsulta(p, "EditpvCodRem");
    Editpvpedcli = EditConsulta(p, "Editpvpedcli");
    cbBloq = CheckConsulta(p, "cbBloq", QStringLiteral("Bloqueados"));
    rotulo(QStringLiteral("Cod. Pedido"), linha, 0);
    g->addWidget(Editpvcod, linha, 1);
    rotulo(QStringLiteral("Cod. Força de Vendas"), linha, 2);
    g->addWidget(EditpvCodRem, linha, 3);
    // The increment sits on the last widget of the row: the order code, the sales force code and
    // this check box use the same row number, and the customer's order number starts the next one.
    g->addWidget(cbBloq, linha++, 4);
    rotulo(QStringLiteral("Pedido do Cliente"), linha, 0);
    g->addWidget(Editpvpedcli, linha, 1);
    EditCarCod = EditConsulta(p, "EditCarCod");
    rotulo(QStringLiteral("Carregamento"), linha, 2);
    g->addWidget(EditCarCod, linha++, 3);

    const TFaixaValor valor =
        l.Faixa(QStringLiteral("Valor do Pedido"), "ComboFlagV", "Edit1", "LabelE", "Edit3", 2);
    // The range row returns its four widgets together; they are copied to the members so that
    // Filtros can read the condition index and both amounts.
    ComboFlagV = valor.Condicao;
    Edit1 = valor.De;
    LabelE = valor.E;
    Edit3 = valor.Ate;

    // Lookups: code, button, description.
    auto lookup = [&](const QString &titulo, TEdit *&codigo, const char *nomeCodigo,
                      TEdit *&descricao, const char *nomeDescricao) {
        // Returns the code edit and fills the description edit through the pointer. The references
        // in the parameter list let one call set both members, which must be set before
        // LigaLookups uses them.
        codigo = l.Lookup(titulo, nomeCodigo, &descricao, nomeDescricao, 2);
    };
    lookup(QStringLiteral("Cliente"), Editcli, "Editcli", EditCliDes, "EditCliDes");
    EditApelido = EditConsulta(p, "EditApelido");
    rotulo(QStringLiteral("Apelido"), linha, 0);
    g->addWidget(EditApelido, linha++, 1, 1, 3);
    lookup(QStringLiteral("R.C.A."), EditRcaCod, "EditRcaCod", EditRcaDes, "EditRcaDes");
    // Does not filter orders, and Filtros does not copy it. It only chooses which sellers the
    // description search offers: ticked looks for parsit 'A', unticked for 'I'. The search by code
    // for both R.C.A. fields ignores it.
    cbSit = CheckConsulta(p, "cbSit", QStringLiteral("Ativo"), true);
    // The lookup call has already moved to the next row, so linha - 1 puts the check box back
    // beside the R.C.A. fields.
    g->addWidget(cbSit, linha - 1, 5);
    lookup(QStringLiteral("R.C.A. Alt."), EditRcaAltCod, "EditRcaAltCod", EditRcaAltDes,
           "EditRcaAltDes");
    lookup(QStringLiteral("Operação"), EditOpnfCod, "EditOpnfCod", EditOpnfDes, "EditOpnfDes");
    cbTOPNFCod = l.Combo(QStringLiteral("Tipo Opnf"), "cbTOPNFCod", {});
    lookup(QStringLiteral("Grupo Cliente"), EditGrupoCliCod, "EditGrupoCliCod", EditGrupoCliDes,
           "EditGrupoCliDes");
    lookup(QStringLiteral("Área Venda"), EditAVCod, "EditAVCod", EditAVDes, "EditAVDes");
    lookup(QStringLiteral("Rota"), EditRotaCod, "EditRotaCod", EditRotaDes, "EditRotaDes");
    lookup(QStringLiteral("Localidade"), EditLoccod, "EditLoccod", EditLocDes, "EditLocDes");
    lookup(QStringLiteral("Promotor"), EditPromCod, "EditPromCod", EditPromDes, "EditPromDes");
    lookup(QStringLiteral("Supervisor"), EditSup, "EditSup", EditSupDes, "EditSupDes");
    lookup(QStringLiteral("Departamento"), EditDepp, "EditDepp", EditDeppDes, "EditDeppDes");
    lookup(QStringLiteral("Categoria"), EditCat, "EditCat", EditCatDes, "EditCatDes");
    lookup(QStringLiteral("Produto"), EditProCod, "EditProCod", EditProDes, "EditProDes");
    lookup(QStringLiteral("Embalagem"), EditUveCod, "EditUveCod", EditUveDes, "EditUveDes");

    // Person.
    cbPfPj = ComboConsulta(p, "cbPfPj",
                           {QStringLiteral("Todos"), QStringLiteral("Pessoa Física"),
                            QStringLiteral("Pessoa Juridica")});
    Label20 = new TLabel(QString(), p);
    Label20->SetName(QStringLiteral("Label20"));
    MaskCnpjCpf = new TMaskEdit(p);
    MaskCnpjCpf->SetName(QStringLiteral("MaskCnpjCpf"));
    MaskCnpjCpf->setEnabled(false);
    rotulo(QStringLiteral("Tipo Pessoa"), linha, 0);
    g->addWidget(cbPfPj, linha, 1);
    g->addWidget(Label20, linha, 2);
    g->addWidget(MaskCnpjCpf, linha++, 3);
    cbPfPj->OnChange = [this](QObject *) { cbPfPjChange(); };

    // Operation and order statuses.
    ComboSta = ComboStatusOperacao(p);
    rotulo(QStringLiteral("Operações"), linha, 0);
    g->addWidget(ComboSta, linha++, 1);
    gbSta = new TGroupBox(QStringLiteral("Status"), p);
    gbSta->SetName(QStringLiteral("gbSta"));
    auto *gs = new QGridLayout(gbSta);
    // The boxes start ticked, in agreement with cbMarcarTodos, so a selection made straight after
    // opening includes the deleted status EX as well. A new status needs a box here and an entry
    // in the list inside Filtros.
    chkPVAP = CheckConsulta(gbSta, "chkPVAP", QStringLiteral("AP - Orçamento"), true);
    chkPVAB =
        CheckConsulta(gbSta, "chkPVAB", QStringLiteral("AB - Aceito Bloqueado - Reserva"), true);
    chkPVAA =
        CheckConsulta(gbSta, "chkPVAA", QStringLiteral("AA - Aceito Aprovado - Reserva"), true);
    chkPVMP = CheckConsulta(gbSta, "chkPVMP", QStringLiteral("MP - Mapeado - Reserva"), true);
    chkPVMT = CheckConsulta(gbSta, "chkPVMT", QStringLiteral("MT - Montado - Reserva"), true);
    chkPVFT = CheckConsulta(gbSta, "chkPVFT", QStringLiteral("FT - Faturado"), true);
    chkPVEX = CheckConsulta(gbSta, "chkPVEX", QStringLiteral("EX - Excluído"), true);
    int i = 0;
    // Fills two columns from left to right. For example, chkPVAA is number 2 and goes to row 1,
    // column 0, while chkPVEX is number 6 and stands alone in row 3, column 0.
    for (TCheckBox *c : {chkPVAP, chkPVAB, chkPVAA, chkPVMP, chkPVMT, chkPVFT, chkPVEX}) {
        gs->addWidget(c, i / 2, i % 2);
        ++i;
    }
    g->addWidget(gbSta, linha, 0, 1, 4);
    // Its parent is the page, not gbSta, so the search for child check boxes does not return this
    // one to itself.
    cbMarcarTodos = CheckConsulta(p, "cbMarcarTodos", QStringLiteral("Marcar todos"), true);
    g->addWidget(cbMarcarTodos, linha++, 4);
    cbMarcarTodos->OnClick = [this](QObject *) { cbMarcarTodosClick(); };

    cbCortes = l.Combo(
        QStringLiteral("Cortes"), "cbCortes",
        {QStringLiteral("Todos"), QStringLiteral("Com Cortes"), QStringLiteral("Sem Cortes")});
    // The item order is a contract with ParametrosRelatorio, which maps indices 0 to 3 to "0",
    // "TL", "BL" and "FV".
    cbCanalAtendimento =
        l.Combo(QStringLiteral("Canal de Atendimento"), "cbCanalAtendimento",
                {QStringLiteral("Todos"), QStringLiteral("Telemarketing"), QStringLiteral("Balcão"),
                 QStringLiteral("Força de Vendas (Palm)")});
    const TLinhasFiltro::TOrdem ordem =
        l.Ordem({QStringLiteral("Dt. Lançamento"), QStringLiteral("Cliente")}, 2);
    ComboBox1 = ordem.Lista;
    cbCrescente = ordem.Crescente;
    // The first unused row takes the spare height, so the filter rows stay together at the top
    // instead of spreading out.
    g->setRowStretch(linha, 1);
    g->setColumnStretch(3, 1);

    TCompCtrl::Cria(Editpvcod)->AceitarNumeros();
    TCompCtrl::Cria(EditpvCodRem)->AceitarNumeros();
    TCompCtrl::Cria(Edit1)->AceitarDecimal();
    TCompCtrl::Cria(Edit3)->AceitarDecimal();
    TCompCtrl::Cria(EditApelido)->AceitarMaiusculas();
}

// Builds both result views. The order page stacks the order grid, a legend with the report
// controls and the detail tabs, whose grids follow the current order. The product page has a
// separate grid that does not follow it. This method only binds widgets to data sources; no data
// is read here.
void TFormConsultaPV::MontaResultado(QWidget *pagina)
{
    auto *v = new QVBoxLayout(pagina);
    PageControl3 = new TPageControl(pagina);
    PageControl3->SetName(QStringLiteral("PageControl3"));
    v->addWidget(PageControl3);
    TabSheetPedido = PageControl3->AddPage(QStringLiteral("Pedido"));
    TabSheetPedido->SetName(QStringLiteral("TabSheetPedido"));
    TabSheetAgrupado = PageControl3->AddPage(QStringLiteral("Agrupado por Produto"));
    TabSheetAgrupado->SetName(QStringLiteral("TabSheetAgrupado"));

    auto *vp = new QVBoxLayout(TabSheetPedido);
    // Each pair is a field name and a column title. The names have to match the columns of the SQL
    // that Selecionar loads into QueryPV, so renaming a column there means changing it here too.
    DBGrid2 = GradeConsulta(TabSheetPedido, "DBGrid2", DsPV,
                            {{"pvcod", "Pedido"},
                             {"pvcliparcod", "Cliente"},
                             {"cli_pardes", "Razão Social"},
                             {"cli_parfan", "Fantasia"},
                             {"pvnomecliente", "Apelido"},
                             {"pvcadhorario", "Dt. Lançamento"},
                             {"pvsta", "Sta"},
                             {"nfnum", "NFe"},
                             {"pvvltotal", "Vl. Total"},
                             {"pvvltotalate", "Vl. Atendido"},
                             {"pvvltotalatecar", "Vl. Carregado"},
                             {"pvtccod", "TC"},
                             {"tcdes", "Tipo Cobrança"},
                             {"pvnumped", "Num. Pedido"},
                             {"pvcarcod", "Carregamento"},
                             {"veicod", "Veículo"},
                             {"veides", "Desc. Veículo"},
                             {"carmotparcod", "Motorista"},
                             {"mot_pardes", "Nome Motorista"},
                             {"pvopnfcod", "Operação"},
                             {"plpgcod", "Plano"},
                             {"plpgdes", "Desc. Plano"},
                             {"loccod", "Localidade"},
                             {"locdes", "Desc. Localidade"},
                             {"pvcanal", "Canal"},
                             {"pvrcaparcod", "R.C.A."},
                             {"rca_parfan", "Nome R.C.A."},
                             {"pvcbopcod", "Ordem Produção"},
                             {"pvcadusuparcod", "Funcionário"},
                             {"usuarioex", "Funcionário Exclusão"},
                             {"pvalthorario", "Data Exclusão"},
                             {"pvacao", "Motivo Exclusão"}});
    TGridCustomizado::Create(DBGrid2);
    // The colour is worked out when the grid asks for it, from the fields QueryPV holds at that
    // moment, so nothing has to be stored per row.
    PintaGrade(DBGrid2, [this] { return CorPedido(*QueryPV); });
    vp->addWidget(DBGrid2, 3);
    auto *legenda = new QHBoxLayout;
    auto *observacao = new TLabel(QStringLiteral("Com Observação"), TabSheetPedido);
    observacao->SetName(QStringLiteral("LabelComObservacao"));
    // The two legend colours repeat the literals used by CorPedido, green for an order with a note
    // and red for a blocked or pending one. Changing a colour there without changing it here would
    // make the legend disagree with the rows.
    observacao->Font().SetColor(RGB(0, 128, 0));
    auto *bloqueados = new TLabel(QStringLiteral("Bloqueados/Pendentes"), TabSheetPedido);
    bloqueados->SetName(QStringLiteral("LabelBloqueados"));
    bloqueados->Font().SetColor(RGB(255, 0, 0));
    legenda->addWidget(observacao);
    legenda->addWidget(bloqueados);
    legenda->addStretch(1);
    rgFormato = FormatoRelatorioConsulta(TabSheetPedido, "rgFormato");
    bbImprimirSintetico = new TBitBtn(QStringLiteral(" &Imprimir Sintético"), TabSheetPedido);
    bbImprimirSintetico->SetName(QStringLiteral("bbImprimirSintetico"));
    bbImprimirAnalitico = new TBitBtn(QStringLiteral(" Imprimir &Analítico"), TabSheetPedido);
    bbImprimirAnalitico->SetName(QStringLiteral("bbImprimirAnalitico"));
    legenda->addWidget(rgFormato);
    legenda->addWidget(bbImprimirSintetico);
    legenda->addWidget(bbImprimirAnalitico);
    vp->addLayout(legenda);

    PageControl2 = new TPageControl(TabSheetPedido);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    vp->addWidget(PageControl2, 2);
    TabSheetItens = PageControl2->AddPage(QStringLiteral("Itens"));
    TabSheetItens->SetName(QStringLiteral("TabSheetItens"));
    auto *vi = new QVBoxLayout(TabSheetItens);
    DBGrid1 = GradeConsulta(TabSheetItens, "DBGrid1", DsPVI,
                            {{"pviprocod", "Código"},
                             {"prodes", "Descrição"},
                             {"pviuvedes", "Embalagem"},
                             {"pviuveun", "Un"},
                             {"proref", "Referência"},
                             {"pviqtde", "Qtde"},
                             {"pviqtdeate", "Qtde At."},
                             {"pviqtdeatecar", "Qtde Car."},
                             {"pviuvemult", "Mult."},
                             {"pvivltab", "Vl. Tabela"},
                             {"pvivlven", "Vl. Venda"},
                             {"pvivltotal", "Vl. Total"},
                             {"uvecodbar", "Cód. Barras"}});
    TGridCustomizado::Create(DBGrid1);
    PintaGrade(DBGrid1, [this] {
        return CorItem(QueryPVI->FieldByName(QStringLiteral("pviqtde")).AsFloat(),
                       QueryPVI->FieldByName(QStringLiteral("pviqtdeate")).AsFloat());
    });
    vi->addWidget(DBGrid1);
    // Adds a tab with a read-only memo filling it and returns the memo, so that QueryPVAfterScroll
    // can load the text of the current order into it.
    auto memo = [this](const QString &titulo, const char *nome) {
        TTabSheet *aba = PageControl2->AddPage(titulo);
        auto *m = new TMemo(aba);
        m->SetName(QLatin1String(nome));
        m->SetReadOnly(true);
        (new QVBoxLayout(aba))->addWidget(m);
        return m;
    };
    MemoObsNF = memo(QStringLiteral("Observação da Nota Fiscal"), "MemoObsNF");
    MemoObsPed = memo(QStringLiteral("Observação do Pedido"), "MemoObsPed");
    MemoObsMapa = memo(QStringLiteral("Obeservação do Mapeamento"), "MemoObsMapa");
    // Adds a detail tab holding one grid bound to the given source. The column lists that follow
    // can leave out fields of the query; pvspvcod, for instance, is selected for the history but
    // not shown.
    auto aba = [this](const QString &titulo, const char *nome, TDataSource *fonte,
                      const QList<TColunaConsulta> &colunas) {
        TTabSheet *pagina = PageControl2->AddPage(titulo);
        TDBGrid *g = GradeConsulta(pagina, nome, fonte, colunas);
        (new QVBoxLayout(pagina))->addWidget(g);
        return g;
    };
    DBGridPVS = aba(QStringLiteral("Histórico "), "DBGridPVS", DsPVS,
                    {{"pvspvsta", "Sta"},
                     {"pvsdhi", "Início"},
                     {"pvsdhf", "Fim"},
                     {"pvsobs", "Observação"},
                     {"funcionario", "Funcionário"},
                     {"tcdes", "Tipo Cobrança"},
                     {"plpgdes", "Plano"}});
    DBGridPVIX = aba(QStringLiteral("Itens Excluidos"), "DBGridPVIX", DsPVIX,
                     {{"pvixprocod", "Código"},
                      {"prodes", "Descrição"},
                      {"uvedes", "Embalagem"},
                      {"pvixqtde", "Qtde"},
                      {"pvixvv", "Vl. Unit."},
                      {"funcionario", "Funcionário"},
                      {"pvixdatahora", "Data/Hora"}});
    DBGridPVIOrig = aba(QStringLiteral("Emb. Orig."), "DBGridPVIOrig", DsPVIOrig,
                        {{"pviprocod", "Código"},
                         {"prodes", "Descrição"},
                         {"pvi_orig_uveun", "Un"},
                         {"pvi_orig_qtde", "Qtde"},
                         {"pvi_orig_qtdeate", "Qtde At."},
                         {"pvi_orig_qtdeatecar", "Qtde Car."},
                         {"pvi_orig_vv", "Vl. Venda"},
                         {"pvi_orig_vvate", "Vl. Atendido"}});
    // The device order sits above its items, and the memo below them shows the return text of the
    // device order that is current in the upper grid.
    TTabSheet *fv = PageControl2->AddPage(QStringLiteral("Informações Força de venda"));
    auto *vf = new QVBoxLayout(fv);
    DBGridFVPed = GradeConsulta(fv, "DBGridFVPed", DsFVPed,
                                {{"ped_codigo", "Código"},
                                 {"ped_numped", "Pedido"},
                                 {"ped_rcacod", "R.C.A."},
                                 {"ped_dtlan", "Data"},
                                 {"ped_clicod", "Cliente"},
                                 {"ped_vltotal", "Vl. Total"},
                                 {"ped_staretorno", "Sta Retorno"}});
    DBGridFVPedi = GradeConsulta(fv, "DBGridFVPedi", DsFVPedi,
                                 {{"pedi_procod", "Produto"},
                                  {"prodes", "Descrição"},
                                  {"pedi_embcod", "Emb."},
                                  {"uvedes", "Embalagem"},
                                  {"pedi_qt", "Qtde"},
                                  {"pedi_vltotal", "Vl. Total"},
                                  {"pedi_staretorno", "Sta Retorno"},
                                  {"pedi_obsretorno", "Retorno"}});
    vf->addWidget(DBGridFVPed);
    vf->addWidget(DBGridFVPedi);
    vf->addWidget(
        new TLabel(QStringLiteral("Retorno ( o que o sistema retorna para o palm )"), fv));
    MemoRetornoFV = new TMemo(fv);
    MemoRetornoFV->SetName(QStringLiteral("MemoRetornoFV"));
    MemoRetornoFV->SetReadOnly(true);
    vf->addWidget(MemoRetornoFV);

    auto *va = new QVBoxLayout(TabSheetAgrupado);
    DBGrid6 = GradeConsulta(TabSheetAgrupado, "DBGrid6", DsAgrupPro,
                            {{"pviprocod", "Código"},
                             {"prodes", "Descrição"},
                             {"pviuvedes", "Embalagem"},
                             {"uvecodbar", "Cód. Barras"},
                             {"pviuveun", "Un"},
                             {"proref", "Referência"},
                             {"qtde", "Qtde"},
                             {"qtdeate", "Qtde At."},
                             {"qtdecar", "Qtde Car."},
                             {"corte", "Corte"},
                             {"vl", "Valor"},
                             {"vunit", "Vl. Unit."},
                             {"qtde_pv", "Pedidos"}});
    TGridCustomizado::Create(DBGrid6);
    // Uses the same shortage rule as the items tab, but on the summed quantities: a product is red
    // when the total served is below the total ordered.
    PintaGrade(DBGrid6, [this] {
        return CorItem(QueryAgrupPro->FieldByName(QStringLiteral("qtde")).AsFloat(),
                       QueryAgrupPro->FieldByName(QStringLiteral("qtdeate")).AsFloat());
    });
    va->addWidget(DBGrid6);
    auto *ha = new QHBoxLayout;
    rgFormatoAgrupPro = FormatoRelatorioConsulta(TabSheetAgrupado, "rgFormatoAgrupPro");
    bbImprimirAgrupPro = new TBitBtn(QStringLiteral(" &Imprimir"), TabSheetAgrupado);
    bbImprimirAgrupPro->SetName(QStringLiteral("bbImprimirAgrupPro"));
    ha->addWidget(rgFormatoAgrupPro);
    ha->addWidget(bbImprimirAgrupPro);
    ha->addStretch(1);
    va->addLayout(ha);
}

// Connects every lookup field to its button, its description edit and the SQL behind it. Simple
// tables go through porTabela, and searches needing joins or the state of another control go
// through proprio.
void TFormConsultaPV::LigaLookups()
{
    auto botao = [this](TEdit *codigo) { return BotaoLookup(this, codigo); };
    // Builds the lookup SQL from a table, its key column and a description expression. The creator
    // object gets the form as owner and only its callback is handed out.
    auto porTabela = [this](const char *tabela, const char *codigo, const char *descricao) {
        return TCriadorSQL::Create(QString::fromLatin1(tabela), QString::fromLatin1(codigo),
                                   QString::fromUtf8(descricao), this)
            ->Callback();
    };
    // One handler serves several fields and tells them apart by the sender edit. The SQL is
    // composed when the lookup runs, so it sees the current state of cbSit and of the product
    // code. A sender not listed here leaves sql as it came in, so a new field needs its own
    // branch.
    const TSQLLookupEvent proprio = [this](QObject *sender, int tipo, QString &sql) {
        // Type 1 resolves a typed code to its description, and any other type searches by
        // description. In the texts written here both forms take the searched value as :0,
        // compared with = for a code and with like for a description.
        const bool codigo = tipo == 1;
        if (sender == Editcli)
            sql = SQLLookupClientePV(codigo);
        else if (sender == EditRcaCod || sender == EditRcaAltCod)
            sql = codigo ? SQLLookupRcaPV(true)
                         : QStringLiteral("select rcaparcod,pardes as rca from par join rca on "
                                          "rcaparcod = parcod and pardes like :0 where parsit = "
                                          "'%1' order by RCA")
                               .arg(QLatin1String(cbSit->Checked() ? "A" : "I"));
        else if (sender == EditProCod)
            sql = SQLLookupProdutoPV(codigo);
        else if (sender == EditPromCod)
            sql = codigo ? QStringLiteral("select pardes from prom join par on promparcod=parcod "
                                          "where parcod = :0")
                         : QStringLiteral("select parcod, pardes from prom join par on "
                                          "promparcod=parcod where pardes like :0 order by pardes "
                                          "limit 100");
        else if (sender == EditUveCod)
            // A typed product narrows the packagings (a text that is no number to product 0).
            sql = SQLLookupEmbalagemPV(codigo, !Trim(EditProCod->Text()).isEmpty(),
                                       Trim(EditProCod->Text()).toInt());
        else if (sender == EditSup)
            sql = codigo ? QStringLiteral("select pardes from supervisor join par on parcod = "
                                          "sup_parcod where parcod =:0")
                         : QStringLiteral("select parcod, pardes from supervisor join par on "
                                          "parcod = sup_parcod where cast(pardes as varchar(254)) "
                                          "like :0 order by pardes");
        else if (sender == EditDepp)
            sql = codigo ? QStringLiteral("select deppdes from depp where deppcod=:0 order by "
                                          "deppdes")
                         : QStringLiteral("select deppcod as Codigo,deppdes as Descrição from "
                                          "depp where deppdes like :0 order by deppdes");
        else if (sender == EditCat)
            sql = codigo ? QStringLiteral("select catdes from cat where catcod = :0 order by "
                                          "catdes")
                         : QStringLiteral("select catcod as Codigo, catdes from cat where catdes "
                                          "like :0 order by catdes");
    };
    TCriadorLookup::Create(Editcli, {EditCliDes}, botao(Editcli), proprio);
    LookupRca = TCriadorLookup::Create(EditRcaCod, {EditRcaDes}, botao(EditRcaCod), proprio);
    // Lets the user pick several sellers. The code alone cannot express that choice, which is why
    // Filtros also copies the description box into RcaLista. The alternative seller field keeps
    // single selection.
    LookupRca->SetSelecaoMultipla(true);
    TCriadorLookup::Create(EditRcaAltCod, {EditRcaAltDes}, botao(EditRcaAltCod), proprio);
    TCriadorLookup::Create(EditProCod, {EditProDes}, botao(EditProCod), proprio);
    TCriadorLookup::Create(EditPromCod, {EditPromDes}, botao(EditPromCod), proprio);
    TCriadorLookup::Create(EditUveCod, {EditUveDes}, botao(EditUveCod), proprio);
    TCriadorLookup::Create(EditSup, {EditSupDes}, botao(EditSup), proprio);
    TCriadorLookup::Create(EditDepp, {EditDeppDes}, botao(EditDepp), proprio);
    TCriadorLookup::Create(EditCat, {EditCatDes}, botao(EditCat), proprio);
    TCriadorLookup::Create(EditGrupoCliCod, {EditGrupoCliDes}, botao(EditGrupoCliCod),
                           porTabela("cliente_grupo", "cg_codigo", " cg_descricao as descricao"));
    TCriadorLookup::Create(EditAVCod, {EditAVDes}, botao(EditAVCod),
                           porTabela("area_venda", "av_codigo", " av_descricao as descricao"));
    // The description joins the operation's name and status, so operations with the same name can
    // be told apart in the list: a name VENDA with status S is shown as "VENDA - S". The cast
    // keeps the result a plain varchar.
    TCriadorLookup::Create(
        EditOpnfCod, {EditOpnfDes}, botao(EditOpnfCod),
        porTabela("opnf", "opnfcod",
                  "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as "
                  "Descrição"));
    TCriadorLookup::Create(EditRotaCod, {EditRotaDes}, botao(EditRotaCod),
                           porTabela("rota", "rotacod", " rotades as descricao"));
    TCriadorLookup::Create(EditLoccod, {EditLocDes}, botao(EditLoccod),
                           porTabela("loc", "loccod", " locdes as descricao"));
    // The carrier listing fills the code only.
    TCriadorLookup::Create(
        EditCarCod, {}, botao(EditCarCod), [](QObject *, int tipo, QString &sql) {
            // Type 2 is the search list: carcod is cast to text so that like can match part of a
            // number, and grouping by the four selected columns folds repeated rows. Other types
            // only check that the typed code exists, returning the code itself because there is no
            // description edit to fill.
            if (tipo == 2)
                sql = QStringLiteral(
                    "select carcod as Carregamento, carempparcod as Empresa        , carnum as "
                    "Numero, pardes as Motorista from car left join par on carparcod=parcod "
                    "where cast(carcod as varchar(254)) like :0  group by "
                    "carcod,carempparcod,carnum,pardes order by carcod,pardes ");
            else
                sql = QStringLiteral("select carcod from car where carcod = :0");
        });
}

// Reads the controls again through Filtros, so the result reflects the boxes as they are ticked
// now, not as they were at the last selection.
QString TFormConsultaPV::StatusMarcados() const
{
    return ListaStatusPV(Filtros().StatusPedido);
}

// Takes a snapshot of the filter controls. Texts are copied as typed and combo boxes mostly as
// indices, with no validation here, so the meaning of a blank or a zero is decided by the code
// that uses the record. Selecionar and the reports both start from this method.
TFiltrosConsultaPV TFormConsultaPV::Filtros() const
{
    TFiltrosConsultaPV f;
    f.QualquerData = CheckQData->Checked();
    f.ItemData = ComboData->ItemIndex();
    f.DataInicial = Dti->Date();
    f.DataFinal = Dtf->Date();
    f.Pedido = Editpvcod->Text();
    f.CodigoForcaVendas = EditpvCodRem->Text();
    f.Bloqueados = cbBloq->Checked();
    f.Carregamento = EditCarCod->Text();
    f.ItemValor = ComboFlagV->ItemIndex();
    f.Valor1 = Edit1->Text();
    f.Valor2 = Edit3->Text();
    f.Cliente = Editcli->Text();
    f.Apelido = EditApelido->Text();
    f.Rca = EditRcaCod->Text();
    // Goes along with Rca because, with several sellers chosen, the code box only holds the marker
    // and the description box holds the choice.
    f.RcaLista = EditRcaDes->Text();
    f.RcaAlt = EditRcaAltCod->Text();
    f.Opnf = EditOpnfCod->Text();
    f.TipoOpnf =
        cbTOPNFCod->ItemIndex() > 0 ? cbTOPNFCod->Items()[cbTOPNFCod->ItemIndex()] : QString();
    f.GrupoCliente = EditGrupoCliCod->Text();
    f.AreaVenda = EditAVCod->Text();
    f.Rota = EditRotaCod->Text();
    f.Localidade = EditLoccod->Text();
    f.Promotor = EditPromCod->Text();
    f.Supervisor = EditSup->Text();
    f.Departamento = EditDepp->Text();
    f.Categoria = EditCat->Text();
    // The mask text includes its dots, slash and hyphen, so only the digits are kept;
    // 123.456.789-09 becomes 12345678909, and a mask with nothing typed becomes an empty string.
    f.CnpjCpf = SomenteNumeros(MaskCnpjCpf->Text());
    f.TipoPessoa = cbPfPj->ItemIndex();
    f.StatusOperacao = ComboSta->ItemIndex();
    // Pairs each box with the status code it stands for. Ticked codes are added in this order, so
    // with only the AB and FT boxes ticked the list is AB, FT; with none ticked it is empty.
    const QList<QPair<TCheckBox *, const char *>> status{
        {chkPVAP, "AP"}, {chkPVAB, "AB"}, {chkPVAA, "AA"}, {chkPVMP, "MP"},
        {chkPVMT, "MT"}, {chkPVFT, "FT"}, {chkPVEX, "EX"}};
    for (const auto &s : status)
        if (s.first->Checked())
            f.StatusPedido.append(QLatin1String(s.second));
    f.Produto = EditProCod->Text();
    f.Embalagem = EditUveCod->Text();
    f.Cortes = cbCortes->ItemIndex();
    f.Canal = cbCanalAtendimento->ItemIndex();
    f.Ordem = ComboBox1->ItemIndex();
    f.Crescente = cbCrescente->Checked();
    return f;
}

// Runs the selection for both result views. The two SQL texts are built from the same snapshot and
// the same company before any query is opened, so the order grid, the totals and the product view
// answer the same filters.
void TFormConsultaPV::Selecionar()
{
    const TFiltrosConsultaPV filtros = Filtros();
    TSQLParametrizado pedidos;
    MontaSQLConsultaPV(filtros, Sessao.CodigoEmpresa, pedidos);
    TSQLParametrizado agrupado;
    MontaSQLAgrupProConsultaPV(filtros, Sessao.CodigoEmpresa, agrupado);
    sqlPV_ = pedidos;

    AbreSelecao(*QueryPV, pedidos);
    // The totals statement is derived from the order SQL and runs with the same parameters, so the
    // sums cover the orders listed in the grid without scrolling through it.
    const std::unique_ptr<TQuery> totais = TotaisSelecao(SQLTotaisConsultaPV(pedidos), pedidos);
    // The fields are read by position: 0 is the total value, 1 the total served and 2 the number
    // of orders. The count comes first on screen though it is the last column, so changing the
    // column order of the totals SQL would mix up the figures.
    StatusBar1->Panels()[2].SetText(
        QStringLiteral("Numero de Pedidos: ") + totais->Fields(2).AsString() +
        QStringLiteral("    Valor Total: ") + FormataValor(totais->Fields(0).AsFloat()) +
        QStringLiteral("   Valor Total Atendido: ") + FormataValor(totais->Fields(1).AsFloat()));
    AbreSelecao(*QueryAgrupPro, agrupado);
    // Done last, so an exception raised in the steps above leaves the user on the filter tab.
    PageControl1->SetActivePage(TabSheetResultado);
}

// Reopens the four detail queries for the current order. They can share one loop because each has
// the order code as :0 and the company as :1. Both are required, as order codes are looked up
// within a company. A query added to the list must follow the same parameter order.
void TFormConsultaPV::AbreDetalhes()
{
    const Variant chave =
        VarArrayOf({QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(),
                    QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger()});
    for (TQuery *q : {QueryPVI, QueryPVS, QueryPVIX, QueryPVIOrig})
        AbreDetalhe(*q, {chave[0], chave[1]});
}

// Brings the detail tabs in line with the order that has just become current. It runs on every
// move in the grid, so anything added here is executed once for each row the user passes.
void TFormConsultaPV::QueryPVAfterScroll()
{
    if (QueryPV->IsEmpty())
        return;
    AbreDetalhes();
    // The device data is dropped first because not every order came from a device. Without this,
    // an order with a blank pvfvcodrem would go on showing the device order of the row visited
    // before it.
    QueryFVPed->Close();
    QueryFVPedi->Close();
    // Must come before QueryFVPed is opened: opening it can run QueryFVPedAfterScroll, which fills
    // this memo, and a later clear would wipe the text just loaded.
    MemoRetornoFV->Clear();
    const QString remoto = Trim(QueryPV->FieldByName(QStringLiteral("pvfvcodrem")).AsString());
    if (!remoto.isEmpty()) {
        // A device number that is no whole number finds no row.
        bool ok = false;
        // Text such as " 451 " has been trimmed and gives 451. "12A", or a number too large for an
        // int, sets ok to false and the parameter becomes null, which no row equals in SQL.
        const int numero = remoto.toInt(&ok);
        QueryFVPed->Params()[0].SetValue(ok ? Variant(numero) : Variant::Null());
        QueryFVPed->Params()[1].SetValue(
            QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).AsInteger());
        AbreTabela(*QueryFVPed);
    }
    MemoObsNF->Clear();
    MemoObsPed->Clear();
    MemoObsMapa->Clear();
    MemoObsNF->SetText(QueryPV->FieldByName(QStringLiteral("pvobsnf")).AsString());
    MemoObsPed->SetText(QueryPV->FieldByName(QStringLiteral("pvobsped")).AsString());
    MemoObsMapa->SetText(QueryPV->FieldByName(QStringLiteral("pvobsmapa")).AsString());
}

// Second step of the chain: loads the items and the return text of the current device order.
// Closing the item query first means that an empty device order leaves no items on display.
void TFormConsultaPV::QueryFVPedAfterScroll()
{
    QueryFVPedi->Close();
    if (QueryFVPed->IsEmpty())
        return;
    QueryFVPedi->Params()[0].SetValue(
        QueryFVPed->FieldByName(QStringLiteral("ped_codigo")).AsInteger());
    QueryFVPedi->Params()[1].SetValue(
        QueryFVPed->FieldByName(QStringLiteral("ped_rcacod")).AsInteger());
    AbreTabela(*QueryFVPedi);
    MemoRetornoFV->SetText(QueryFVPed->FieldByName(QStringLiteral("ped_obsretorno")).AsString());
}

// Offers to reuse the current order as a new one. It does nothing when no selection has been made,
// when the result is empty or when the order code is not positive, so the question is asked only
// about a real row.
void TFormConsultaPV::SalvarComo()
{
    if (!QueryPV->Active() || QueryPV->IsEmpty())
        return;
    const int pvcod = QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    if (pvcod <= 0)
        return;
    const QString pergunta =
        QStringLiteral("Deseja reaproveitar o pedido: ") + QString::number(pvcod) +
        QStringLiteral("\r\ndo cliente: ") +
        QueryPV->FieldByName(QStringLiteral("cliparcod")).AsString() + QStringLiteral(" -  ") +
        QueryPV->FieldByName(QStringLiteral("cli_pardes")).AsString() + QLatin1Char('?');
    // The work is passed as a callback along with the question. The order code is captured by
    // value, so the order that gets reused is the one named in the question.
    ReaproveitaAtual(pergunta, [this, pvcod] {
        const TPedido pedido(pvcod,
                             QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
        // The check belongs before Reaproveitar: the exception leaves the callback, so an order
        // that may not be reused is never copied and no success message appears.
        if (!pedido.PodeReaproveitar())
            throw Exception(QStringLiteral("Esse pedido não pode ser reaproveitado"));
        QString mensagem;
        pedido.Reaproveitar(mensagem);
        MostraMensagem(mensagem, MENS_INFORMACAO);
    });
}

// Builds the parameters from the filter controls as they are at print time, so changes made after
// the last selection reach the report even if the grid has not been refreshed. The order reports
// and the grouped report use different sequences and one different value format, so the two
// branches must not be merged.
QStringList TFormConsultaPV::ParametrosRelatorio(bool agrupado) const
{
    const TFiltrosConsultaPV f = Filtros();
    // With several sellers chosen, the code box holds the marker instead of a code, so the list in
    // the description box is sent. Otherwise the code goes as typed.
    const QString rca =
        Trim(EditRcaCod->Text()) == StatusVarios ? EditRcaDes->Text() : EditRcaCod->Text();
    static const char *const canais[] = {"0", "TL", "BL", "FV"};
    const int canal = qBound(0, f.Canal, 3);
    const QString tipoPessoa = f.TipoPessoa == 1   ? QStringLiteral("F")
                               : f.TipoPessoa == 2 ? QStringLiteral("J")
                                                   : "0";
    // An empty document goes as "0"; otherwise the digits get the prefix, so 12345678909 is sent
    // as "CPF:12345678909".
    const QString documento =
        f.CnpjCpf.isEmpty() ? QStringLiteral("0") : QStringLiteral("CPF:") + f.CnpjCpf;
    QList<QPair<QString, QString>> p{
        {"P_DTQD", f.QualquerData ? "S" : "N"},
        {"P_DTDE", f.DataInicial.toString(QStringLiteral("yyyy-MM-dd"))},
        {"P_DTATE", f.DataFinal.toString(QStringLiteral("yyyy-MM-dd"))},
        {"P_EMP", QString::number(Sessao.CodigoEmpresa)},
        {"P_PVCOD", f.Pedido},
        {"P_TC", "0"},
        {"P_CLI", f.Cliente},
        {"P_GRUPOCLI", f.GrupoCliente},
        {"P_RCA", rca},
        {"P_PRO", f.Produto},
        {"P_AV", f.AreaVenda},
        {"P_TOPNF", cbTOPNFCod->Text()},
        {"P_PEDCLI", Editpvpedcli->Text()}};
    // A block shared by both layouts but placed differently: the order reports follow it with the
    // person type and document, while the grouped report puts those two ahead of it.
    const QList<QPair<QString, QString>> fim{{"P_CARR", f.Carregamento},
                                             {"P_PVSTA", ListaStatusPV(f.StatusPedido)},
                                             {"P_LOC", f.Localidade},
                                             {"P_ROTA", f.Rota},
                                             {"P_CLASSIF", QString::number(f.Ordem)},
                                             {"P_CORTE", QString::number(f.Cortes)},
                                             {"P_SUP", f.Supervisor},
                                             {"P_DEPP", f.Departamento},
                                             {"P_CAT", f.Categoria}};
    // The order reports receive 27 parameters, with the channel as a code such as "TL". The
    // grouped report receives 26: it has no P_PROM, and the channel goes as its index, so
    // Telemarketing is "1".
    if (!agrupado) {
        p += {{"P_PROM", f.Promotor},
              {"P_OPNFCOD", f.Opnf},
              {"P_CANAL", QLatin1String(canais[canal])}};
        p += fim;
        p += {{"P_TIPOPESSOA", tipoPessoa}, {"P_CNPJCPF", documento}};
    } else {
        p += {{"P_OPNFCOD", f.Opnf},
              {"P_CANAL", QString::number(canal)},
              {"P_TIPOPESSOA", tipoPessoa},
              {"P_CNPJCPF", documento}};
        p += fim;
    }
    return ParametrosRelatorioConsulta(p);
}

// The format index is limited to 0 to 2 before the cast, so a selector with nothing chosen (-1)
// prints in format 0 and no value outside that range reaches the enumeration.
void TFormConsultaPV::Imprimir(const QString &nome, bool agrupado, int formato)
{
    ImprimeRelatorioConsulta(nome, ParametrosRelatorio(agrupado),
                             TFormatoRelatorio(qBound(0, formato, 2)));
}

// Colour of an order row. The first rule that matches wins, so the order of the tests is part of
// the behaviour: an AP order that also has a note is green, not red.
TColor TFormConsultaPV::CorPedido(const TDataSet &pedido)
{
    // A grid can be painted before the first selection or with an empty result, when there is no
    // record to read fields from.
    if (!pedido.Active() || pedido.IsEmpty())
        return clBlack;
    // One filled note out of the three is enough. The texts are not trimmed, so a note made only
    // of spaces also counts.
    for (const char *campo : {"pvobsnf", "pvobsped", "pvobsmapa"})
        if (!pedido.FieldByName(QLatin1String(campo)).AsString().isEmpty())
            return RGB(0, 128, 0);
    if (pedido.FieldByName(QStringLiteral("pvsta")).AsString() == QLatin1String("AP") ||
        pedido.FieldByName(QStringLiteral("pvbloq")).AsString() == QLatin1String("S"))
        return RGB(255, 0, 0);
    return clBlack;
}

// Red when less was served than ordered: 10 ordered and 8 served is red, while 10 and 10 or 10 and
// 12 are black. Shared by the items grid and the product grid.
TColor TFormConsultaPV::CorItem(double qtde, double qtdeate)
{
    return qtdeate < qtde ? RGB(255, 0, 0) : clBlack;
}

void TFormConsultaPV::cbPfPjChange()
{
    const int item = cbPfPj->ItemIndex();
    MaskCnpjCpf->setEnabled(item > 0);
    MaskCnpjCpf->SetText(QString());
    if (item == 1) {
        Label20->SetCaption(QStringLiteral("CPF"));
        // The second mask section, 1, keeps the punctuation in the text, which is why Filtros
        // reduces it to digits; the third sets the character shown for a blank position.
        MaskCnpjCpf->SetEditMask(QStringLiteral("999.999.999-99;1;_"));
    } else if (item == 2) {
        Label20->SetCaption(QStringLiteral("CNPJ"));
        MaskCnpjCpf->SetEditMask(QStringLiteral("99.999.999/9999-99;1;_"));
    } else {
        MaskCnpjCpf->SetEditMask(QString());
    }
}

void TFormConsultaPV::cbMarcarTodosClick()
{
    for (TCheckBox *c : gbSta->findChildren<TCheckBox *>())
        c->SetChecked(cbMarcarTodos->Checked());
}

// The base form prepares itself first; then the form is initialised, the period is set to today
// and the items tab is brought to the front. This happens at each showing, so a period typed
// earlier is replaced when the form is shown again.
void TFormConsultaPV::FormShow(QObject *sender)
{
    TFormConsulta::FormShow(sender);
    IniciaFormulario(this);
    PeriodoDeHoje();
    PageControl2->SetActivePage(TabSheetItens);
}

// Offers the key to the shared handler along with a fallback that calls the base form. The
// fallback holds key by reference so that changes to it reach the caller, which means it may only
// be called while this method is still running.
void TFormConsultaPV::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(DsPV, key, 54, PageControl1, this, [this, sender, &key, shift] {
        TFormConsulta::FormKeyDown(sender, key, shift);
    });
}
