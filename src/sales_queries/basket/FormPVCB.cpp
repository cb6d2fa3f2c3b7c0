/*
 * Runs the entry screen for basket sales orders, with the header in pv and the basket lines in
 * pvicb. Both datasets cache their updates: the screen only collects what was typed, and
 * tbGravarClick hands it to TServicoGravacaoPVCB as a plain structure. Opening an order goes
 * through AbrePedido to QueryPVAfterScroll, which loads memos, lines and totals, and moving among
 * the lines loads the composition of the basket under the cursor. Altering an existing order first
 * marks it as in use in the database, and cancelling or closing takes the mark off.
 * DsPVStateChange works out from the dataset's state which controls are enabled, so it is called
 * again after each step that may change that state.
 */
#include "sales_queries/basket/FormPVCB.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/FormExc.h"
#include "sales/ServicoGravacaoPV.h"
#include "sales_queries/basket/FormPVCBBusca.h"
#include "sales_queries/basket/ImpressaoPedidoCesta.h"
#include "sales_queries/basket/ServicoGravacaoPVCB.h"
#include "shell/MenuDispatcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <utility>

// Points to the screen constructed last. The constructor sets it and the destructor clears it, and
// a QPointer also turns null by itself when its object is destroyed.
QPointer<TFormPVCB> FormPVCB;

const QString TFormPVCB::Titulo = QStringLiteral("PEDIDO DE VENDA CESTA BÁSICA [v16.10.25.01]");

namespace {

// Operation code that a new order starts with. The field default, the description lookup and
// CarregaOpnf all use this constant, so the three stay in agreement.
constexpr int OperacaoNovoPedido = 213;

// Rounds to cents, halves going away from zero: 12.346 becomes 1234.6, then 1235, then 12.35,
// while -0.125 gives -0.13.
double Arredonda2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

TDBEdit *EditCampo(QWidget *pai, TDataSource *fonte, const QString &nome, const QString &campo,
                   int largura = 0)
{
    auto *e = new TDBEdit(pai);
    e->SetName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    // A width of 0 means no limit. It is a maximum rather than a fixed size, so the layout may
    // still make the edit narrower.
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

TSpeedButton *BotaoLista(QWidget *pai, const QString &nome)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(nome);
    b->SetCaption(QStringLiteral("..."));
    b->setMaximumWidth(28);
    return b;
}

// Puts the label in column 0 and the code, button and description in one box across columns 1 to
// 3, leaving columns 4 and 5 of the same row free for the fields on the right. The label is
// created on the parent of the code edit, so that edit must already have one.
void LinhaCodigo(QGridLayout *g, int linha, const QString &rotulo, QWidget *codigo, QWidget *botao,
                 QWidget *descricao, QWidget *extra = nullptr)
{
    auto *pai = codigo->parentWidget();
    g->addWidget(new TLabel(rotulo, pai), linha, 0);
    auto *h = new QHBoxLayout;
    h->addWidget(codigo);
    h->addWidget(botao);
    h->addWidget(descricao, 1);
    if (extra)
        h->addWidget(extra);
    g->addLayout(h, linha, 1, 1, 3);
}

TTabSheet *Pagina(TPageControl *paginas, const QString &nome, const QString &titulo)
{
    auto *p = new TTabSheet(paginas);
    p->SetName(nome);
    p->SetCaption(titulo);
    return p;
}

// Only the named fields visible, in the grid with those titles.
void MostraCampos(TDataSet &d, const QList<QPair<const char *, const char *>> &campos)
{
    // Everything is hidden first, so a column added to the query later stays out of the grid until
    // it is listed by name.
    for (int i = 0; i < d.FieldCount(); ++i)
        d.Fields(i).SetVisible(false);
    // Names missing from the result are skipped without an error. Titles are read as UTF-8 because
    // they carry accents; field names are plain ASCII.
    for (const auto &[nome, titulo] : campos)
        if (TField *f = d.FindField(QString::fromLatin1(nome))) {
            f->SetVisible(true);
            f->SetDisplayLabel(QString::fromUtf8(titulo));
        }
}

} // namespace

// One shared list, built on first use and returned by reference. It mixes columns of pvicb with
// the four calculated fields prodes, vlunit, vldesc and percdesc, so it fits only a dataset that
// has those added.
const QList<QPair<const char *, const char *>> &TFormPVCB::ColunasLinhasCesta()
{
    static const QList<QPair<const char *, const char *>> colunas{
        {"pviprocod", "Código"},  {"prodes", "Produto"},    {"pviuvedes", "Embalagem"},
        {"pviuveun", "Un"},       {"pviqtde", "Qtde"},      {"pviqtdeate", "Qtde.Atend"},
        {"pvivltab", "Vl .Tab."}, {"percdesc", "%Desc"},    {"vldesc", "Vl.Desc"},
        {"vlunit", "Vl.Unit"},    {"pvivlven", "Vl.Venda"}, {"pvivltotal", "Vl.Total"}};
    return colunas;
}

TFormPVCB::TFormPVCB(QWidget *parent)
    : TFormPedidoVenda(parent, QStringLiteral("FormPVCB"),
                       QStringLiteral("Pedido de Venda Cesta Básica"))
{
    resize(1010, 690);
    // The datasets come before the widgets because CriaTela binds edits and grids to DsPV, DsCBI
    // and DsOpiMP while creating them.
    CriaDados();
    CriaTela();

    // The company's configuration and the screen's rights (the classic item opens it without a
    // form key: it reads its own).
    const auto conf = AbreConsultaSQL(QStringLiteral("select conf_usa_cortes, conf_altera_pp, "
                                                     "conf_usa_qtde_frac from conf where "
                                                     "confempparcod=:0"),
                                      Sessao.CodigoEmpresa);
    // Without a conf row for the company the three flags keep their initial values. With one, only
    // the letter S turns a flag on; null or another letter turns it off.
    if (!conf->Eof()) {
        UsaCortes = conf->Fields(0).AsString() == QLatin1String("S");
        AlteraPlano = conf->Fields(1).AsString() == QLatin1String("S");
        UsaQtdeFrac = conf->Fields(2).AsString() == QLatin1String("S");
    }
    // These three rights are what DsPVStateChange later passes on when it updates the toolbar.
    LePrivilegiosTela(QStringLiteral("formpvcb"), PodeIncluir, PodeAlterar, PodeExcluir);
    LigaLookupsCabecalho();
    FormPVCB = this;
}

TFormPVCB::~TFormPVCB()
{
    // Cleared only if it still points here: a second screen may have been constructed meanwhile
    // and must not lose its pointer.
    if (FormPVCB == this)
        FormPVCB = nullptr;
}

// Creates the datasets with their SQL and handlers but opens none of them. Parameters are filled
// by position later, so changing the order of the placeholders in a query means changing the code
// that sets them.
void TFormPVCB::CriaDados()
{
    QueryPV = new TQuery(&dbvux(), this);
    QueryPV->setObjectName(QStringLiteral("QueryPV"));
    QueryPV->SQL().SetText(QStringLiteral("select *\nfrom pv\nwhere pvcod=:0  and pvempparcod=:1"));
    // Posted changes stay in memory. The service writes the order from the structure built by
    // DadosGravacao, after which the cached rows are cancelled and the order is read again.
    QueryPV->SetCachedUpdates(true);
    QueryPV->AfterOpen = {this, [this](TDataSet &d) {
                              if (TField *f = d.FindField(QStringLiteral("pvtccod")))
                                  f->SetDisplayLabel(QStringLiteral("Cobrança"));
                          }};
    DsPV = new TDataSource(this);
    DsPV->setObjectName(QStringLiteral("DsPV"));
    DsPV->SetDataSet(QueryPV);

    QueryPVICB = new TQuery(&dbvux(), this);
    QueryPVICB->setObjectName(QStringLiteral("QueryPVICB"));
    // The left joins keep a line in the list even when the product has no est row for the company
    // or no app row; appsigla is then null. That column is needed on saving, where it becomes
    // Aplicacao of the line.
    QueryPVICB->SQL().SetText(
        QStringLiteral("select pvicb.*,appsigla\nfrom pvicb\nleft join est on estprocod = "
                       "pviprocod\nand estempparcod  = pvipvempparcod\nleft join app on estappcod "
                       "= appcod\nwhere pvipvcod = :0\nand pvipvempparcod = :1"));
    QueryPVICB->SetCachedUpdates(true);
    // These four are not in the select. QueryPVICBCalcFields fills them from the stored columns of
    // the same line, so they are never written back.
    QueryPVICB->AddCalcField(QStringLiteral("prodes"), ftString, 120);
    QueryPVICB->AddCalcField(QStringLiteral("vlunit"), ftFloat);
    QueryPVICB->AddCalcField(QStringLiteral("vldesc"), ftFloat);
    QueryPVICB->AddCalcField(QStringLiteral("percdesc"), ftFloat);
    QueryPVICB->OnCalcFields = {this, [this](TDataSet &) { QueryPVICBCalcFields(); }};
    QueryPVICB->OnNewRecord = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("pvipvempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
        }};
    // Runs on each opening, since visibility, titles and formats belong to the fields of the
    // opened result. The six money and percentage columns show two decimals and a thousands
    // separator.
    QueryPVICB->AfterOpen = {
        this, [](TDataSet &d) {
            MostraCampos(d, ColunasLinhasCesta());
            for (const char *c :
                 {"pvivltab", "percdesc", "vldesc", "vlunit", "pvivlven", "pvivltotal"})
                d.FieldByName(QString::fromLatin1(c)).SetDisplayFormat(QStringLiteral("#,##0.00"));
        }};
    // Ties the composition to the line under the cursor. Loops that step through QueryPVICB move
    // that cursor too, which is why they return to a bookmark when done.
    QueryPVICB->AfterScroll = {this, [this](TDataSet &) { QueryPVICBAfterScroll(); }};
    DsPVICB = new TDataSource(this);
    DsPVICB->setObjectName(QStringLiteral("DsPVICB"));
    DsPVICB->SetDataSet(QueryPVICB);

    QueryCBI = new TQuery(&dbvux(), this);
    QueryCBI->setObjectName(QStringLiteral("QueryCBI"));
    // Composition of the basket as registered, shown when the order has no production order.
    // QueryPVICBAfterScroll fills its seven parameters, in the order this SQL expects.
    QueryCBI->SQL().SetText(TServicoGravacaoPVCB::SqlComposicaoCesta());
    QueryCBI->AfterOpen = {this, [](TDataSet &d) {
                               MostraCampos(d, {{"cbiitemprocod", "Código"},
                                                {"prodes", "Produto"},
                                                {"uvedes", "Embalagem"},
                                                {"uveun", "Un"},
                                                {"cbiqtde", "Qtde"},
                                                {"fprvltab", "Vl.Tab."},
                                                {"fprpercdesc", "%Desc"},
                                                {"fprvlven", "Vl.Venda"}});
                           }};
    DsCBI = new TDataSource(this);
    DsCBI->setObjectName(QStringLiteral("DsCBI"));
    DsCBI->SetDataSet(QueryCBI);

    QueryOpiMP = new TQuery(&dbvux(), this);
    QueryOpiMP->setObjectName(QStringLiteral("QueryOpiMP"));
    // The other source of the composition: the materials of the production order the sale came
    // from. Its columns have different names from those of QueryCBI but are shown under the same
    // titles.
    QueryOpiMP->SQL().SetText(TServicoGravacaoPVCB::SqlMateriasPrimasOP());
    QueryOpiMP->AfterOpen = {this, [](TDataSet &d) {
                                 MostraCampos(d, {{"procod", "Código"},
                                                  {"prodes", "Produto"},
                                                  {"uvedes", "Embalagem"},
                                                  {"uveun", "Un"},
                                                  {"opimpqtde", "Qtde"},
                                                  {"opimpvl", "Vl.Tab."},
                                                  {"opimppercdesc", "%Desc"},
                                                  {"opimpvlven", "Vl.Venda"}});
                             }};
    DsOpiMP = new TDataSource(this);
    DsOpiMP->setObjectName(QStringLiteral("DsOpiMP"));
    DsOpiMP->SetDataSet(QueryOpiMP);

    // Queries for printing, kept apart from QueryPV so that printing does not move or reopen the
    // order on the screen. Each step of QAuxPV calls QAuxPVAfterScroll.
    QAuxPV = new TQuery(&dbvux(), this);
    QAuxPV->setObjectName(QStringLiteral("QAuxPV"));
    QAuxPV->SQL().SetText(SQLImpressaoPedidoCesta());
    QAuxPV->AfterScroll = {this, [this](TDataSet &) { QAuxPVAfterScroll(); }};
    QAuxPVI = new TQuery(&dbvux(), this);
    QAuxPVI->setObjectName(QStringLiteral("QAuxPVI"));
    QAuxPVI->SQL().SetText(SQLImpressaoItensPedidoCesta());
}

// Builds the whole screen in code. The order matters in places: pages exist before their contents,
// and the key and click handlers are attached last, once the controls they refer to have been
// created.
void TFormPVCB::CriaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, true, true, true, true, false);
    tbNovo = edicao.Novo;
    tbAlterar = edicao.Alterar;
    tbGravar = edicao.Gravar;
    tbExcluir = edicao.Excluir;
    tbImportarOP =
        AdicionaBotao(ToolBar1, QStringLiteral("tbImportarOP"), QStringLiteral("Importar Proposta"),
                      QStringLiteral("Novo pedido de uma ordem de produção de proposta"), 0);
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Buscar pedido"), 4);
    tbImprimir =
        AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Impr.&Pedido"),
                      QStringLiteral("Imprimir pedido"), 5);
    tbMapear = AdicionaBotao(ToolBar1, QStringLiteral("tbMapear"), QStringLiteral("Impr.&Mapa"),
                             QStringLiteral("Imprimir mapa de separação"), 5);
    tbReservar = AdicionaBotao(ToolBar1, QStringLiteral("tbReservar"), QStringLiteral("Reservar"),
                               QStringLiteral("Enviar ao servidor de pedidos"), 1);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    Panel2 = CriaPainelTitulo(this, Titulo, QStringLiteral("Panel2"));
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(Panel2);

    auto *v = new QVBoxLayout(Cliente());
    PanelCodigo = CriaPainelCodigo(Cliente());
    v->addWidget(PanelCodigo);
    CriaPaginasPedido(Cliente());
    tsPedido = PaginaPedido("tsPedido", "Pedido");
    tsItens = PaginaPedido("tsItens", "Itens do Pedido");
    tsCesta = PaginaPedido("tsCesta", "Itens da Cesta Básica");
    tsDebCred = PaginaPedido("tsDebCred", "Débito/Crédito do Vendedor");
    tsExtrato = PaginaPedido("tsExtrato", "Extrato Financeiro do Cliente");
    tsHistorico = PaginaPedido("tsHistorico", "Histórico de Compras do Cliente");
    tsMensagem = PaginaPedido("tsMensagem", "Mensagem de Gravação");
    v->addWidget(PageControl1, 1);

    // "Pedido": the header.
    auto *vp = new QVBoxLayout(tsPedido);
    auto *grupo = new TGroupBox(tsPedido);
    grupo->SetName(QStringLiteral("GroupBoxPedido"));
    grupo->SetCaption(QStringLiteral("Dados do Pedido"));
    auto *g = new QGridLayout(grupo);
    // Created ahead of the rows because it is handed to the client's row as the extra button at
    // its end. The plus sign replaces the dots that BotaoLista sets.
    sbCli = BotaoLista(grupo, QStringLiteral("sbCli"));
    sbCli->SetCaption(QStringLiteral("+"));
    sbCli->SetHint(QStringLiteral("Cadastro de clientes"));
    // Makes one code row: the bound edit, its list button and the description. The edit, button
    // and description parameters are references to members, so the call itself fills DBEdit1,
    // bbRCA, EditRCADes and the like.
    auto codigo = [&](int linha, const char *rotulo, TDBEdit *&edit, const char *nomeEdit,
                      const char *campo, TSpeedButton *&botao, const char *nomeBotao,
                      TEdit *&descricao, const char *nomeDescricao, QWidget *extra = nullptr) {
        edit =
            EditCampo(grupo, DsPV, QString::fromLatin1(nomeEdit), QString::fromLatin1(campo), 90);
        botao = BotaoLista(grupo, QString::fromLatin1(nomeBotao));
        descricao = CriaEditDescricao(grupo, QString::fromLatin1(nomeDescricao));
        LinhaCodigo(g, linha, QString::fromUtf8(rotulo), edit, botao, descricao, extra);
    };
    codigo(0, "R.C.A.", DBEdit1, "DBEdit1", "pvrcaparcod", bbRCA, "bbRCA", EditRCADes,
           "EditRCADes");
    codigo(1, "Cliente", DBEdit4, "DBEdit4", "pvcliparcod", bbCli, "bbCli", EditCliDes,
           "EditCliDes", sbCli);
    codigo(2, "Plano Pgto", DBEdit7, "DBEdit7", "pvplpgcod", bbPP, "bbPP", EditCPDes, "EditCPDes");
    codigo(3, "Cobrança", DBEdit6, "DBEdit6", "pvtccod", bbTC, "bbTC", EditTCDes, "EditTCDes");
    codigo(4, "Operação", DBEdit8, "DBEdit8", "pvopnfcod", bbOPNF, "bbOPNF", EditOPNFDes,
           "EditOPNFDes");
    g->addWidget(new TLabel(QStringLiteral("Programado P/"), grupo), 0, 4);
    DBEditProgramado =
        EditCampo(grupo, DsPV, QStringLiteral("DBEditProgramado"), QStringLiteral("pvdtprog"), 140);
    g->addWidget(DBEditProgramado, 0, 5);
    g->addWidget(new TLabel(QStringLiteral("Ped.Cliente"), grupo), 1, 4);
    DBEditPedCli =
        EditCampo(grupo, DsPV, QStringLiteral("DBEditPedCli"), QStringLiteral("pvpedcli"), 140);
    DBEditPedCli->SetMaxLength(15);
    g->addWidget(DBEditPedCli, 1, 5);
    g->addWidget(new TLabel(QStringLiteral("Frete"), grupo), 2, 4);
    DBEditFrete =
        EditCampo(grupo, DsPV, QStringLiteral("DBEditFrete"), QStringLiteral("pvvlfrete"), 140);
    g->addWidget(DBEditFrete, 2, 5);
    g->addWidget(new TLabel(QStringLiteral("Seguro"), grupo), 3, 4);
    DBEditSeguro =
        EditCampo(grupo, DsPV, QStringLiteral("DBEditSeguro"), QStringLiteral("pvvlseguro"), 140);
    g->addWidget(DBEditSeguro, 3, 5);
    g->addWidget(new TLabel(QStringLiteral("Índice"), grupo), 4, 4);
    DBEditIndice =
        EditCampo(grupo, DsPV, QStringLiteral("DBEditIndice"), QStringLiteral("pvindice"), 140);
    g->addWidget(DBEditIndice, 4, 5);
    g->addWidget(new TLabel(QStringLiteral("Ordem Produção"), grupo), 5, 4);
    EditOPCod =
        EditCampo(grupo, DsPV, QStringLiteral("EditOPCod"), QStringLiteral("pvcbopcod"), 140);
    // Shown but not typed: the production order decides which composition QueryPVICBAfterScroll
    // loads, so it is not changed by hand here.
    EditOPCod->SetReadOnly(true);
    EditOPCod->SetColor(clInfoBk);
    g->addWidget(EditOPCod, 5, 5);
    g->addWidget(new TLabel(QStringLiteral("Proposta"), grupo), 6, 4);
    // Not bound to a field of pv, unlike its neighbours, so its text changes only when code sets
    // it.
    EditCBPropCod = CriaEditDescricao(grupo, QStringLiteral("EditCBPropCod"));
    EditCBPropCod->setMaximumWidth(140);
    g->addWidget(EditCBPropCod, 6, 5);
    g->addWidget(new TLabel(QStringLiteral("Status"), grupo), 7, 4);
    // Shows the raw status code. DBRadioGroup1 below is bound to the same field and shows it as a
    // choice.
    DBEdit21 = EditCampo(grupo, DsPV, QStringLiteral("DBEdit21"), QStringLiteral("pvsta"), 140);
    g->addWidget(DBEdit21, 7, 5);
    g->addWidget(new TLabel(QStringLiteral("Data do Pedido"), grupo), 8, 4);
    DBEdit3 =
        EditCampo(grupo, DsPV, QStringLiteral("DBEdit3"), QStringLiteral("pvcadhorario"), 140);
    g->addWidget(DBEdit3, 8, 5);
    for (TDBEdit *e : {DBEdit21, DBEdit3}) {
        e->SetReadOnly(true);
        e->SetColor(clInfoBk);
        e->SetTabStop(false);
    }

    DBRadioGroup1 = new TDBRadioGroup(grupo);
    DBRadioGroup1->SetName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->SetCaption(QStringLiteral("Tipo Pedido"));
    // Each pair holds the caption shown and the code stored in pvsta; the two lists match by
    // position, so they are filled together. A status such as FT, which tbExcluirClick tests for,
    // has no entry here and is readable only in DBEdit21.
    for (const auto &[item, valor] : {std::pair{"Orçamento", "AP"}, std::pair{"Venda", "AA"},
                                      std::pair{"Separando", "MP"}, std::pair{"No caixa", "MT"}}) {
        DBRadioGroup1->Items().Add(QString::fromUtf8(item));
        DBRadioGroup1->Values().Add(QString::fromLatin1(valor));
    }
    DBRadioGroup1->SetColumns(4);
    DBRadioGroup1->SetDataSource(DsPV);
    DBRadioGroup1->SetDataField(QStringLiteral("pvsta"));
    g->addWidget(DBRadioGroup1, 5, 0, 1, 4);
    DBRadioGroup2 = new TDBRadioGroup(grupo);
    DBRadioGroup2->SetName(QStringLiteral("DBRadioGroup2"));
    DBRadioGroup2->SetCaption(QStringLiteral("Tipo de Frete"));
    for (const auto &[item, valor] : {std::pair{"Emitente", "0"}, std::pair{"Destinatário", "1"},
                                      std::pair{"Terceiros", "2"}, std::pair{"Sem Frete", "9"}}) {
        DBRadioGroup2->Items().Add(QString::fromUtf8(item));
        DBRadioGroup2->Values().Add(QString::fromLatin1(valor));
    }
    DBRadioGroup2->SetColumns(4);
    DBRadioGroup2->SetDataSource(DsPV);
    DBRadioGroup2->SetDataField(QStringLiteral("pvtipofrete"));
    g->addWidget(DBRadioGroup2, 6, 0, 1, 4);
    DBCheckBox74 = new TDBCheckBox(grupo);
    DBCheckBox74->SetName(QStringLiteral("DBCheckBox74"));
    DBCheckBox74->SetCaption(QStringLiteral("Bloqueado"));
    DBCheckBox74->SetValueChecked(QStringLiteral("S"));
    DBCheckBox74->SetValueUnchecked(QStringLiteral("N"));
    DBCheckBox74->SetDataSource(DsPV);
    DBCheckBox74->SetDataField(QStringLiteral("pvbloq"));
    g->addWidget(DBCheckBox74, 7, 0, 1, 4);
    g->setColumnStretch(1, 1);
    vp->addWidget(grupo);

    // The client's data, the price book and the seller's flexible balance (read only).
    auto *grupoCli = new TGroupBox(tsPedido);
    grupoCli->SetName(QStringLiteral("GroupBox2"));
    grupoCli->SetCaption(QStringLiteral("Dados do Cliente"));
    auto *gc = new QGridLayout(grupoCli);
    int coluna = 0, linhaCli = 0;
    // Places label and edit pairs, four to a row. The column advances by 2, and on reaching 8 it
    // returns to 0 on the next row. The eight calls below fill rows 0 and 1 and leave linhaCli at
    // 2, the row Editlpdes then spans; a ninth call would land on that same row.
    auto dado = [&](const char *rotulo, TEdit *&edit, const char *nome) {
        gc->addWidget(new TLabel(QString::fromUtf8(rotulo), grupoCli), linhaCli, coluna);
        edit = CriaEditDescricao(grupoCli, QString::fromLatin1(nome));
        gc->addWidget(edit, linhaCli, coluna + 1);
        coluna += 2;
        if (coluna >= 8) {
            coluna = 0;
            ++linhaCli;
        }
    };
    dado("Cliente", EditClides2, "EditClides2");
    dado("C.N.P.J./C.P.F.", EditCNPJCPFDes, "EditCNPJCPFDes");
    dado("Nome Fantasia", EditFantDes, "EditFantDes");
    dado("Livro", Editlpcod, "Editlpcod");
    dado("Limite", EditLimDes, "EditLimDes");
    dado("Limite Disponível", EditLimDispDes, "EditLimDispDes");
    dado("Saldo", EditFlexSaldo, "EditFlexSaldo");
    dado("Disponível", EditFlexDisponivel, "EditFlexDisponivel");
    Editlpdes = CriaEditDescricao(grupoCli, QStringLiteral("Editlpdes"));
    gc->addWidget(Editlpdes, linhaCli, 0, 1, 8);
    vp->addWidget(grupoCli);

    PanelObs = new TPanel(tsPedido);
    PanelObs->SetName(QStringLiteral("PanelObs"));
    auto *vo = new QVBoxLayout(PanelObs);
    PageControlObs = new TPageControl(PanelObs);
    PageControlObs->SetName(QStringLiteral("PageControlObs"));
    tsObsPed =
        Pagina(PageControlObs, QStringLiteral("tsObsPed"), QStringLiteral("Observação do Pedido"));
    tsObsMapa = Pagina(PageControlObs, QStringLiteral("tsObsMapa"),
                       QStringLiteral("Observação do Mapeamento"));
    tsObsNF = Pagina(PageControlObs, QStringLiteral("tsObsNF"),
                     QStringLiteral("Observação da Nota Fiscal"));
    // The tuples carry the addresses of the memo members, so the loop can create each memo and
    // store it in its member.
    for (auto [pagina, memo, nome] : {std::tuple{tsObsPed, &MemoObsPed, "MemoObsPed"},
                                      std::tuple{tsObsMapa, &MemoObsMap, "MemoObsMap"},
                                      std::tuple{tsObsNF, &MemoObsNF, "MemoObsNF"}}) {
        auto *l = new QVBoxLayout(pagina);
        *memo = new TMemo(pagina);
        (*memo)->SetName(QString::fromLatin1(nome));
        l->addWidget(*memo);
    }
    vo->addWidget(PageControlObs);
    vp->addWidget(PanelObs, 1);

    // "Itens do Pedido": the entry, the basket line and the order's totals.
    CriaEntradaItens();

    // "Itens da Cesta Básica": the composition of the line.
    auto *vc = new QVBoxLayout(tsCesta);
    DBGrid6 = new TDBGrid(tsCesta);
    DBGrid6->SetName(QStringLiteral("DBGrid6"));
    DBGrid6->SetDataSource(DsCBI);
    DBGrid6->SetReadOnly(true);
    vc->addWidget(DBGrid6);
    DBGrid5 = new TDBGrid(tsCesta);
    DBGrid5->SetName(QStringLiteral("DBGrid5"));
    DBGrid5->SetDataSource(DsOpiMP);
    DBGrid5->SetReadOnly(true);
    // Hidden until a line with a production order comes up. QueryPVICBAfterScroll shows one of the
    // two grids and hides the other.
    DBGrid5->SetVisible(false);
    vc->addWidget(DBGrid5);
    // The composition's columns; the description kept narrow so the numbers show.
    for (auto [grade, codigo, qtde, desconto, valor] :
         {std::tuple{DBGrid6, "cbiitemprocod", "cbiqtde", "fprpercdesc", "fprvlven"},
          std::tuple{DBGrid5, "procod", "opimpqtde", "opimppercdesc", "opimpvlven"}}) {
        // Both grids get the same seven titles in the same order; only the field names differ
        // between the registered basket and the production order.
        const std::pair<const char *, const char *> colunas[] = {
            {codigo, "Cód.Pro"}, {"prodes", "Produto"}, {"uvedes", "Embalagem"}, {"uveun", "Un"},
            {qtde, "Qtde"},      {desconto, "%Desc"},   {valor, "Valor"}};
        for (const auto &[campo, titulo] : colunas) {
            TColumn *c = grade->Columns().Add();
            c->SetFieldName(QString::fromLatin1(campo));
            c->Title().SetCaption(QString::fromUtf8(titulo));
            // The text is compared with strcmp because == on two const char pointers would compare
            // addresses, not contents.
            c->SetWidth(std::strcmp(campo, "prodes") == 0 ? 320 : 90);
        }
    }
    auto *hc = new QHBoxLayout;
    hc->addWidget(new TLabel(QStringLiteral("Nº Itens"), tsCesta));
    EditNumItens = CriaEditDescricao(tsCesta, QStringLiteral("EditNumItens"));
    EditNumItens->setMaximumWidth(80);
    hc->addWidget(EditNumItens);
    hc->addWidget(new TLabel(QStringLiteral("Total Cesta"), tsCesta));
    EditTotalCesta = CriaEditDescricao(tsCesta, QStringLiteral("EditTotalCesta"));
    EditTotalCesta->setMaximumWidth(120);
    hc->addWidget(EditTotalCesta);
    hc->addStretch(1);
    vc->addLayout(hc);

    // "Mensagem de Gravação".
    auto *vm = new QVBoxLayout(tsMensagem);
    MemoRetorno = new TMemo(tsMensagem);
    MemoRetorno->SetName(QStringLiteral("MemoRetorno"));
    MemoRetorno->SetReadOnly(true);
    vm->addWidget(MemoRetorno);
    for (auto [memo, nome] : {std::pair{&Memo1, "Memo1"}, std::pair{&Memo2, "Memo2"}}) {
        *memo = new TMemo(tsMensagem);
        (*memo)->SetName(QString::fromLatin1(nome));
        (*memo)->SetReadOnly(true);
        (*memo)->SetVisible(false);
        vm->addWidget(*memo);
    }

    CriaPaginasInformacao();

    // Keys: the memos type in capitals, the value edits take a number with one decimal comma.
    for (TMemo *m : {MemoObsPed, MemoObsMap, MemoObsNF})
        m->OnKeyPress = {this, [](QObject *, QChar &k) { FiltraTeclaMaiuscula(k); }};
    // The list copies the pointers as they are at this moment, so this loop has to come after the
    // four edits have been created. Enter is left out of the filter because FormKeyPress uses it
    // to move on.
    for (TCustomEdit *e :
         std::initializer_list<TCustomEdit *>{EditVlDesc, DBEditFrete, DBEditSeguro, EditTotal})
        e->OnKeyPress = {this, [e](QObject *, QChar &k) {
                             if (k != QChar(u'\r'))
                                 FiltraTeclaDecimal(k, e->Text(), false, false);
                         }};
    sbCli->OnClick = {this, &TFormPVCB::sbCliClick};
    PageControl1->OnChange = {this, &TFormPVCB::PageControl1Change};
    LigaEventosPedido();
    tbImportarOP->OnClick = {this, &TFormPVCB::tbImportarOPClick};
    tbImprimir->OnClick = {this, &TFormPVCB::tbImprimirClick};
    tbMapear->OnClick = {this, &TFormPVCB::tbMapearClick};
    tbReservar->OnClick = {this, &TFormPVCB::tbReservarClick};
    // Open auxiliary windows (messages, waits) stay in front of the screen.
    for (TNotifyEvent *evento : {&OnActivate, &OnResize})
        *evento = {this, [this](QObject *) { TrazFormsAuxiliaresFrente(this); }};
}

void TFormPVCB::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsPV);
    PageControl1->SetActivePage(tsPedido);
    PageControlObs->SetActivePage(tsObsPed);
    // Showing the form does not change the dataset's state, so the buttons are set by hand for the
    // first time.
    DsPVStateChange(DsPV);
}

void TFormPVCB::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryPV);
    LimpaMarca();
    QueryPVICB->Close();
    TFormBase::FormClose(sender, action);
}

void TFormPVCB::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in a value edit moves on only when the header passes its check.
    const QWidget *ativo = ActiveControl();
    // Applies only while editing and only in the four value edits; elsewhere Enter takes the
    // normal path of the base form.
    if (key == QChar(u'\r') && Editando() &&
        (ativo == EditVlDesc || ativo == DBEditFrete || ativo == DBEditSeguro ||
         ativo == EditTotal) &&
        !CabecalhoValido()) {
        // An empty character consumes the key, and returning before the base class keeps the focus
        // in the edit.
        key = QChar();
        return;
    }
    TFormBase::FormKeyPress(sender, key);
}

void TFormPVCB::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // With nothing being edited there is nothing to cancel, so Escape only brings the buttons back
    // in line with the dataset.
    if (key == Qt::Key_Escape && !Editando()) {
        DsPVStateChange(DsPV);
    }
    // The base class handling is passed in as a function, which leaves it to TrataTeclasCadastro
    // whether and when to run it. It captures key by reference, so a change made to the key before
    // that is seen by the base class too.
    TrataTeclasCadastro(DsPV, key, 52, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

// Returns 0 when the dataset is closed or empty. An unsaved order gives 0 as well, since
// QueryPVNewRecord puts 0 in pvcod, so a result above 0 means an order that exists in the
// database.
int TFormPVCB::CodigoPedido() const
{
    return QueryPV->Active() && !QueryPV->IsEmpty()
               ? QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger()
               : 0;
}

// Trimmed so that comparisons with the two-letter codes still hold if the column comes padded with
// spaces. Empty text stands for no order.
QString TFormPVCB::StatusPedido() const
{
    return QueryPV->Active() && !QueryPV->IsEmpty()
               ? QueryPV->FieldByName(QStringLiteral("pvsta")).AsString().trimmed()
               : QString();
}

void TFormPVCB::AbrirPedido(int pvcod)
{
    AbrePedido(pvcod, Sessao.CodigoEmpresa);
}

void TFormPVCB::AbrePedido(int pvcod, int empresa)
{
    // Closed first because new parameter values take effect only when the query is opened again.
    QueryPV->Close();
    QueryPV->Params()[0].SetAsInteger(pvcod);
    QueryPV->Params()[1].SetAsInteger(empresa);
    QueryPV->Open(); // its AfterScroll loads the rest
    // An empty result has no row to scroll to, so the handler is called by hand; otherwise memos,
    // lines and totals of the previous order would stay on the screen.
    if (QueryPV->IsEmpty())
        QueryPVAfterScroll(*QueryPV);
    DsPVStateChange(DsPV);
}

void TFormPVCB::QueryPVAfterCancel(TDataSet &d)
{
    // During a save the Cancel in tbGravarClick only discards the cached header. Reloading here
    // would be wasted, as AbrirPedido reads the saved order straight afterwards.
    if (gravando_)
        return;
    LimpaMarca();
    // Cancel restores the bound fields but not the observation memos, which are plain controls,
    // nor the lines and totals. Loading everything again puts them back to the stored order.
    QueryPVAfterScroll(d);
    DsPVStateChange(DsPV);
}

// The single place where controls follow the dataset's state. It only sets properties from the
// current state, so calling it more than once does no harm.
void TFormPVCB::DsPVStateChange(QObject *)
{
    // The general rule for the toolbar comes first, so the specific settings below have the last
    // word on the buttons they touch.
    AtualizaBotoesToolbarPermissoes(DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = Editando();
    const bool inserindo = QueryPV->Active() && QueryPV->State() == dsInsert;
    // The payment plan needs both an order under edit and the company's permission in AlteraPlano;
    // the edit and its list button follow the same condition.
    DBEdit7->SetReadOnly(editando && !AlteraPlano);
    bbPP->SetEnabled(editando && AlteraPlano);
    for (TSpeedButton *b : {bbOPNF, bbTC, sbCli})
        b->SetEnabled(editando);
    for (TMemo *m : {MemoObsPed, MemoObsMap, MemoObsNF})
        m->SetReadOnly(!editando);
    tbImportarOP->SetEnabled(!editando);
    // Seller and client can be chosen only while inserting. An order being altered keeps the ones
    // it was saved with.
    for (QWidget *w : std::initializer_list<QWidget *>{DBEdit1, bbRCA, DBEdit4, bbCli})
        w->setEnabled(inserindo);
    EditVlDesc->SetEnabled(editando);
    // The total is worked out by RecalcularTotaisPedido and stays read only even while the order
    // is being edited.
    EditTotal->SetReadOnly(true);
    EditTotal->SetColor(clInfoBk);
    // Printing needs an order that is saved and not being changed. A new order is excluded on both
    // counts: it is under edit and its code is 0.
    const bool consultando = !editando && CodigoPedido() > 0;
    for (TToolButton *b : {tbImprimir, tbMapear})
        b->SetEnabled(consultando);
    tbReservar->SetEnabled(!enviando_); // in every state of the order
}

// Defaults of a new header. The 0 in pvcod marks it as not yet saved: CodigoPedido then returns 0,
// and the code shown afterwards is the one the save returns.
void TFormPVCB::QueryPVNewRecord(TDataSet &)
{
    auto campo = [this](const char *nome) -> TField & {
        return QueryPV->FieldByName(QString::fromLatin1(nome));
    };
    campo("pvsta").SetAsString(QStringLiteral("AA"));
    campo("pvcanal").SetAsString(QStringLiteral("BR"));
    campo("pvopnfcod").SetAsInteger(OperacaoNovoPedido);
    campo("pvempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    // The amounts start at zero. RecalcularTotaisPedido replaces the totals and the discount as
    // lines come in, while freight and insurance wait for what the user types.
    for (const char *c :
         {"pvvltotal", "pvvltotalate", "pvvltotalatecar", "pvvldesc", "pvvlfrete", "pvvlseguro"})
        campo(c).SetAsFloat(0);
    campo("pvcol").SetAsInteger(0);
    campo("pvdtprog").SetAsDateTime(DataHoraServidor());
    campo("pvbloq").SetAsString(QStringLiteral("N"));
    campo("pvtipofrete").SetAsString(QStringLiteral("C"));
    campo("pvcod").SetAsInteger(0);
    StatusBar1->Panels()[0].SetText(QString());
}

void TFormPVCB::tbNovoClick(QObject *)
{
    if (Editando())
        return;
    PageControl1->SetActivePage(tsPedido);
    // Drops line changes still cached from the order shown before, so they cannot mix with the new
    // one.
    if (QueryPVICB->Active() && QueryPVICB->UpdatesPending())
        QueryPVICB->CancelUpdates();
    // Insert needs an open dataset, and on a freshly opened screen none may have been opened yet.
    if (!QueryPV->Active())
        QueryPV->Open();
    QueryPV->Insert();
    // Called by hand so that the screen is emptied for the new record: with code 0 the memos, the
    // saved message and the lines of the previous order give way to blank ones.
    QueryPVAfterScroll(*QueryPV);
    EditSubTotal->SetText(QStringLiteral("0,00"));
    EditVlDesc->Clear();
    // The user logged in is proposed as the seller. This comes after the reload above, so the code
    // and the description set here are not overwritten by it.
    QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).SetAsInteger(Sessao.CodigoUsuario);
    EditRCADes->SetText(RetornaValorSQL(QStringLiteral("select pardes from par where parcod=:0"),
                                        Sessao.CodigoUsuario)
                            .AsString());
    EditOPNFDes->SetText(
        RetornaValorSQL(QStringLiteral("select opnfdes from opnf where opnfcod=:0"),
                        OperacaoNovoPedido)
            .AsString());
    MemorizaDescricoes(LookupOPNF->Descricoes(), u'r');
    CarregaOpnf(OperacaoNovoPedido, OperacaoAtual);
    // The restriction on products and the operation filter are prepared before the user reaches
    // the client, the first field left to fill in.
    DefinirRestricaoProdutosRCA();
    FiltroOperacaoCPF = FiltroOperacaoCPFPedidoCesta();
    LerSaldoFlexivel();
    DBEdit4->SetFocus();
    DsPVStateChange(DsPV);
}

void TFormPVCB::tbAlterarClick(QObject *)
{
    const int pvcod = CodigoPedido();
    if (pvcod <= 0 || Editando())
        return;
    // The reason is only noted inside the block and shown after it ends, so the row is not kept
    // locked while a message waits for the user.
    QString recusa;
    {
        // The status re-read, the in-use test and the mark under the order row's lock.
        TEscopoTransacao transacao(this);
        // The row stays locked until the transaction ends. Two stations asking at the same time
        // therefore pass one after the other, and the second already sees the mark of the first.
        const auto linha = AbreConsultaSQL(
            QStringLiteral("select pvsta, pvusuparcodalterando from pv where pvcod=:0 and "
                           "pvempparcod = :1 for update"),
            VarArrayOf({pvcod, Sessao.CodigoEmpresa}));
        const QString sta = linha->Fields(0).AsString().trimmed();
        // Zero or null means nobody is altering the order. With the mark of user 7, user 9 is
        // refused at once, while user 7 is refused only if PedidoEmEdicaoEmOutraEstacao finds the
        // order in use elsewhere; a mark of one's own left behind thus does not lock the order for
        // good.
        const int usuario = linha->Fields(1).AsInteger();
        // Only AP and AA orders may be altered. An order that has disappeared meanwhile is refused
        // with the same message.
        if (linha->Eof() || (sta != QLatin1String("AP") && sta != QLatin1String("AA")))
            recusa = QStringLiteral("Pedido não pode ser alterado!");
        else if (usuario > 0 &&
                 (usuario != Sessao.CodigoUsuario || PedidoEmEdicaoEmOutraEstacao(pvcod)))
            recusa =
                QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo "
                               "usuário :") +
                RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"), usuario)
                    .AsString() +
                QStringLiteral("!");
        if (recusa.isEmpty()) {
            // The mark is written in the same transaction that tested for it and confirmed at
            // once, before the user starts typing.
            MarcaRegistroEmEdicao(true, QStringLiteral("pedido"), pvcod, Sessao.CodigoUsuario);
            transacao.Confirmar();
        }
    }
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_INFORMACAO);
        return;
    }
    // The order is read again before editing starts, since the copy on the screen may be older
    // than the row just checked.
    AbrirPedido(pvcod);
    QueryPV->Edit();
}

// Gathers header, memos and lines into a structure that no longer depends on the screen. Pending
// edits must reach the fields before this runs, which tbGravarClick sees to; QueryPV must be open.
TPedidoGravacaoPVCB TFormPVCB::DadosGravacao() const
{
    auto campo = [this](const char *nome) -> TField & {
        return QueryPV->FieldByName(QString::fromLatin1(nome));
    };
    TPedidoGravacaoPVCB p;
    p.Pedido = campo("pvcod").AsInteger();
    p.Empresa = Sessao.CodigoEmpresa;
    p.Inserindo = QueryPV->State() == dsInsert;
    p.Status = campo("pvsta").AsString().trimmed();
    p.Cliente = campo("pvcliparcod").AsInteger();
    p.Vendedor = campo("pvrcaparcod").AsInteger();
    p.Operacao = campo("pvopnfcod").AsInteger();
    p.Plano = campo("pvplpgcod").AsInteger();
    p.TipoCobranca = campo("pvtccod").AsInteger();
    p.OrdemProducao = campo("pvcbopcod").AsInteger();
    p.Livro = p.Cliente > 0 ? RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0, :1)"),
                                              VarArrayOf({p.Cliente, p.Empresa}))
                                  .AsInteger()
                            : 0; // read again: the client may have changed since it was shown
    p.ValorFrete = campo("pvvlfrete").AsFloat();
    p.ValorSeguro = campo("pvvlseguro").AsFloat();
    p.Indice = campo("pvindice").AsFloat();
    // Taken from the text of EditVlDesc and not from pvvldesc, which is an amount that
    // RecalcularTotaisPedido derives from the lines.
    p.PercDesconto = ExtraiValor(EditVlDesc->Text());
    // A null date travels as an invalid QDateTime, so that no date can be told from a real one.
    p.DataProgramada = campo("pvdtprog").IsNull() ? QDateTime() : campo("pvdtprog").AsDateTime();
    p.PedidoCliente = campo("pvpedcli").AsString();
    p.TipoFrete = campo("pvtipofrete").AsString();
    // Anything other than S, null included, is passed on as N.
    p.Bloqueado = campo("pvbloq").AsString() == QLatin1String("S") ? QStringLiteral("S")
                                                                   : QStringLiteral("N");
    p.Coluna = campo("pvcol").AsInteger();
    int k = 0;
    // Both the present text and the text as loaded go along, so a memo the user changed can be
    // told from one left alone. The position k must follow the same order as in
    // CarregarObservacoesPedido: order, map, invoice.
    for (TMemo *m : {MemoObsPed, MemoObsMap, MemoObsNF}) {
        p.Observacoes[k] = m->Text();
        p.ObservacoesCarregadas[k] = obsCarregadas_[k];
        ++k;
    }
    p.Usuario = Sessao.CodigoUsuario;
    if (QueryPVICB->Active()) {
        // The loop runs over the dataset the grid shows, so the user's line is remembered and
        // restored at the end.
        const TBookmark marca = QueryPVICB->GetBookmark();
        for (QueryPVICB->First(); !QueryPVICB->Eof(); QueryPVICB->Next()) {
            auto c = [this](const char *nome) -> TField & {
                return QueryPVICB->FieldByName(QString::fromLatin1(nome));
            };
            TLinhaPVCB l;
            l.Produto = c("pviprocod").AsInteger();
            l.Embalagem = c("pviuvecod").AsInteger();
            l.EmbalagemDes = c("pviuvedes").AsString();
            l.Unidade = c("pviuveun").AsString();
            l.Multiplicador = c("pviuvemult").AsFloat();
            l.Quantidade = c("pviqtde").AsFloat();
            l.ValorTabela = c("pvivltab").AsFloat();
            l.ValorVenda = c("pvivlven").AsFloat();
            l.ValorTotal = c("pvivltotal").AsFloat();
            l.CustoCompra = c("pvicustocompra").AsFloat();
            l.CustoReal = c("pvicustoreal").AsFloat();
            l.Promocao = c("pvipromcod").AsInteger();
            l.Aplicacao = c("appsigla").AsString();
            // Value keeps a null as null, where AsInteger would turn it into 0; a line that has no
            // registering user yet stays recognisable.
            l.CadUsuario = c("pvicadusuparcod").Value();
            l.CadHorario = c("pvicadhorario").Value();
            p.Linhas.push_back(l);
        }
        // The bookmark is tested first because it may not point to a row, for instance when the
        // order has no lines.
        if (QueryPVICB->BookmarkValid(marca))
            QueryPVICB->GotoBookmark(marca);
    }
    return p;
}

void TFormPVCB::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    try {
        // A line still being edited is posted first, so that DadosGravacao reads its final values.
        if (QueryPVICB->Active() && QueryPVICB->EmEdicao())
            QueryPVICB->Post();
        // Brings text still sitting in a bound edit into its field. Clicking a toolbar button may
        // not take the focus away from the edit, so the last value typed could otherwise be
        // missed.
        if (QueryPV->Modified())
            QueryPV->UpdateRecord();
        TServicoGravacaoPVCB servico(DadosGravacao());
        // The checks come before any writing. A refusal arrives as an exception, skips the rest
        // and leaves the order under edit for the user to correct.
        servico.Verificar();
        PageControl1->SetActivePage(tsPedido);
        const int pvcod = servico.Gravar(this);
        // Saved: the cached rows give way to the order as written.
        gravando_ = true;
        // gravando_ is on only around this call, so that QueryPVAfterCancel does not treat it as
        // the user giving up.
        QueryPV->Cancel();
        gravando_ = false;
        if (QueryPVICB->Active() && QueryPVICB->UpdatesPending())
            QueryPVICB->CancelUpdates();
        // Reopened by the code the save returned, which for a new order is the first time the
        // screen learns its number.
        AbrirPedido(pvcod);
    } catch (const TRecusaGravacaoPV &e) {
        // Each handler switches the flag off, because an exception inside Cancel would skip the
        // line that does so and later cancellations by the user would then be ignored.
        gravando_ = false;
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    } catch (const EAbort &) {
        // An abort ends the save without a message. It is caught ahead of Exception so that it
        // does not reach the failure report below.
        gravando_ = false;
    } catch (const Exception &e) {
        gravando_ = false;
        MostraFalhaGravacao(e, PageControl1);
    }
}

void TFormPVCB::tbExcluirClick(QObject *)
{
    const int pvcod = CodigoPedido();
    if (pvcod <= 0 || Editando())
        return;
    // The status is read from the database and not from the screen, as the order may have been
    // invoiced since it was opened.
    if (RetornaValorSQL(QStringLiteral("select pvsta from pv where pvcod=:0 and pvempparcod=:1"),
                        VarArrayOf({pvcod, Sessao.CodigoEmpresa}))
            .AsString()
            .trimmed() == QLatin1String("FT")) {
        MostraMensagem(QStringLiteral("Não é permitido excluir pedido já faturado."),
                       MENS_ADVERTENCIA);
        return;
    }
    if (!ExcluiPedido(QStringLiteral("formpv")))
        return;
    // Reads the order again to show what the deletion left: the row with its new state, or an
    // empty screen if it is gone.
    AbrirPedido(pvcod);
    // Comes after the reopening, whose call to DsPVStateChange could have enabled the button
    // again.
    tbExcluir->SetEnabled(false);
}

void TFormPVCB::tbBuscarClick(QObject *)
{
    if (Editando())
        return;
    auto *busca = CreateForm<TFormPVCBBusca>();
    busca->QueryPV = QueryPV; // choosing reopens it on the order
    busca->ShowModal();
    busca->Release();
    // The search may have reopened QueryPV on another order or left it as it was; either way the
    // buttons are worked out again.
    DsPVStateChange(DsPV);
}

// Loads everything that hangs on the header. It also serves an empty result and a new order: the
// code is then 0, the queries find nothing, and each part of the screen is cleared by the same
// path.
void TFormPVCB::QueryPVAfterScroll(TDataSet &)
{
    const int pvcod = CodigoPedido();
    CarregarObservacoesPedido();
    MostraCodigoPainel(this, QueryPV);
    CarregarCabecalhoPedido();
    MemoRetorno->Clear();
    MemoRetorno->SetText(
        RetornaValorSQL(QStringLiteral("select pvfvresposta from pv where pvcod=:0 and "
                                       "pvempparcod=:1"),
                        VarArrayOf({pvcod, Sessao.CodigoEmpresa}))
            .AsString());
    // The lines are always fetched anew for the current header; closing first lets the new
    // parameters take effect.
    QueryPVICB->Close();
    QueryPVICB->Params()[0].SetAsInteger(pvcod);
    QueryPVICB->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    QueryPVICB->Open();
    // With no line there is no scroll event, so the composition of the previous order has to be
    // cleared by calling the handler directly.
    if (QueryPVICB->IsEmpty())
        QueryPVICBAfterScroll();
    RecalcularTotaisPedido();
    // Set after RecalcularTotaisPedido, which also fills this edit, so the sum stored in the
    // database is what remains shown after loading. Later recalculations use the lines held in
    // memory.
    EditSubTotal->SetText(
        FormataValor(RetornaValorSQL(QStringLiteral("select sum(pvivltotal) from pvicb where "
                                                    "pvipvempparcod =:0 and pvipvcod =:1"),
                                     VarArrayOf({Sessao.CodigoEmpresa, pvcod}))
                         .AsFloat()));
}

void TFormPVCB::CarregarObservacoesPedido()
{
    int k = 0;
    bool algum = false;
    const QString titulos[3] = {QStringLiteral("Observação do Pedido"),
                                QStringLiteral("Observação do Mapeamento"),
                                QStringLiteral("Observação da Nota Fiscal")};
    // Works as three parallel rows of memo, page and column. Each text goes to its memo and is
    // also kept in obsCarregadas_, against which DadosGravacao lets a change be noticed.
    for (auto [memo, pagina, coluna] : {std::tuple{MemoObsPed, tsObsPed, "pvobsped"},
                                        std::tuple{MemoObsMap, tsObsMapa, "pvobsmapa"},
                                        std::tuple{MemoObsNF, tsObsNF, "pvobsnf"}}) {
        const QString texto = QueryPV->Active() && !QueryPV->IsEmpty()
                                  ? QueryPV->FieldByName(QString::fromLatin1(coluna)).AsString()
                                  : QString();
        memo->SetText(texto);
        obsCarregadas_[k] = texto;
        // The caption is rebuilt from the base title each time; adding to the present caption
        // would pile up the suffix from order to order.
        pagina->SetCaption(titulos[k] +
                           (texto.isEmpty() ? QString() : QStringLiteral(" - NOVA OBSERVAÇÃO")));
        algum = algum || !texto.isEmpty();
        ++k;
    }
    // One filled memo is enough to turn the panel yellow, so a note on a page not in front is
    // still noticed.
    PanelObs->SetColor(algum ? clYellow : clBtnFace);
}

void TFormPVCB::QueryPVICBCalcFields()
{
    auto c = [this](const char *nome) -> TField & {
        return QueryPVICB->FieldByName(QString::fromLatin1(nome));
    };
    // The name is looked up in pro for each line calculated, so this query runs as often as lines
    // are recalculated.
    c("prodes").SetAsString(
        RetornaValorSQL(QStringLiteral("select prodes from pro where procod=:0 "),
                        c("pviprocod").AsInteger())
            .AsString());
    const double mult = c("pviuvemult").AsFloat();
    const double venda = c("pvivlven").AsFloat();
    // Price of one unit inside the package: a package of 12 sold at 30.00 gives 2.50. A multiplier
    // of zero or null leaves the package price as it is and avoids the division.
    c("vlunit").SetAsFloat(mult > 0 ? venda / mult : venda);
    // Table price less sale price, negative when sold above the table. With 33.00 and 30.00 it is
    // 3.00, and the percentage below, taken over the sale price, is 10. Without a sale price the
    // percentage is left null, since there is nothing to divide by.
    c("vldesc").SetAsFloat(c("pvivltab").AsFloat() - venda);
    if (venda > 0)
        c("percdesc").SetAsFloat(c("vldesc").AsFloat() / venda * 100);
    else
        c("percdesc").Clear();
}

void TFormPVCB::QueryPVICBAfterScroll()
{
    // Both are closed first, so only the composition that applies to this line can be open
    // afterwards.
    QueryCBI->Close();
    QueryOpiMP->Close();
    const int ordem = CodigoPedido() >= 0 && QueryPV->Active() && !QueryPV->IsEmpty()
                          ? QueryPV->FieldByName(QStringLiteral("pvcbopcod")).AsInteger()
                          : 0;
    // A production order on the header selects its materials; otherwise the registered basket is
    // shown. The two conditions are opposites, so exactly one grid is visible.
    DBGrid5->SetVisible(ordem > 0);
    DBGrid6->SetVisible(ordem <= 0);
    // Zeroed before the early return below, so an order without lines does not keep the figures of
    // the previous one.
    EditNumItens->SetText(QStringLiteral("0"));
    EditTotalCesta->SetText(FormataValor(0));
    // "Nº Itens" and "Total Cesta" of the composition shown.
    auto somaComposicao = [this](TQuery &q, const char *valor, const char *qtde) {
        // Adds price times quantity over the composition: 2 at 10.50 and 3 at 4.00 give 33.00. The
        // cursor ends at the last row, so it is sent back to the first for the grid.
        double total = 0;
        for (q.First(); !q.Eof(); q.Next())
            total += q.FieldByName(QString::fromLatin1(valor)).AsFloat() *
                     q.FieldByName(QString::fromLatin1(qtde)).AsFloat();
        q.First();
        EditNumItens->SetText(QString::number(q.RecordCount()));
        EditTotalCesta->SetText(FormataValor(total));
    };
    if (!QueryPVICB->Active() || QueryPVICB->IsEmpty())
        return;
    const int produto = QueryPVICB->FieldByName(QStringLiteral("pviprocod")).AsInteger();
    if (ordem > 0) {
        QueryOpiMP->Params()[0].SetAsInteger(produto);
        QueryOpiMP->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
        QueryOpiMP->Params()[2].SetAsInteger(ordem);
        QueryOpiMP->Open();
        somaComposicao(*QueryOpiMP, "opimpvlven", "opimpqtde");
        return;
    }
    // The save structure is borrowed here only to carry the header values that the query needs.
    // The client's price book is looked up again for the present client and is 0 when no client
    // has been chosen.
    const TPedidoGravacaoPVCB p = [this] {
        TPedidoGravacaoPVCB d;
        auto campo = [this](const char *nome) {
            return QueryPV->FieldByName(QString::fromLatin1(nome)).AsInteger();
        };
        d.Cliente = campo("pvcliparcod");
        d.Vendedor = campo("pvrcaparcod");
        d.Plano = campo("pvplpgcod");
        d.TipoCobranca = campo("pvtccod");
        d.Livro = d.Cliente > 0
                      ? RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0, :1)"),
                                        VarArrayOf({d.Cliente, Sessao.CodigoEmpresa}))
                            .AsInteger()
                      : 0;
        return d;
    }();
    // Without a book the parameter goes as null and not as code 0, so the query can tell that
    // there is none.
    QueryCBI->Params()[0].SetValue(p.Livro > 0 ? Variant(p.Livro) : Variant::Null());
    // Filled by position; the sequence has to match the placeholders in SqlComposicaoCesta.
    QueryCBI->Params()[1].SetAsInteger(p.Vendedor);
    QueryCBI->Params()[2].SetAsInteger(p.Cliente);
    QueryCBI->Params()[3].SetAsInteger(p.Plano);
    QueryCBI->Params()[4].SetAsInteger(p.TipoCobranca);
    QueryCBI->Params()[5].SetAsInteger(Sessao.CodigoEmpresa);
    QueryCBI->Params()[6].SetAsInteger(produto);
    QueryCBI->Open();
    somaComposicao(*QueryCBI, "fprvlven", "cbiqtde");
}

// Adds up the lines twice: antes from the stored line totals, depois from quantity times the
// present sale price. A line stored at 100.00 with 10 units now at 9.50 gives 95.00 and a discount
// of 5.00; with freight 8.00 and insurance 2.00, EditTotal shows 105.00.
void TFormPVCB::RecalcularTotaisPedido()
{
    double antes = 0, depois = 0, atendido = 0;
    if (QueryPVICB->Active()) {
        const TBookmark marca = QueryPVICB->GetBookmark();
        for (QueryPVICB->First(); !QueryPVICB->Eof(); QueryPVICB->Next()) {
            antes += QueryPVICB->FieldByName(QStringLiteral("pvivltotal")).AsFloat();
            // Each line is rounded before it is added, so the total matches the sum of rounded
            // lines: three lines of 1.004 give 3.00, while rounding only the sum would give 3.01.
            depois += Arredonda2(QueryPVICB->FieldByName(QStringLiteral("pviqtde")).AsFloat() *
                                 QueryPVICB->FieldByName(QStringLiteral("pvivlven")).AsFloat());
            atendido += Arredonda2(QueryPVICB->FieldByName(QStringLiteral("pviqtdeate")).AsFloat() *
                                   QueryPVICB->FieldByName(QStringLiteral("pvivlven")).AsFloat());
        }
        if (QueryPVICB->BookmarkValid(marca))
            QueryPVICB->GotoBookmark(marca);
    }
    // Freight and insurance count only in the total shown. pvvltotal receives the lines alone.
    double extras = 0;
    if (QueryPV->Active() && !QueryPV->IsEmpty())
        extras = QueryPV->FieldByName(QStringLiteral("pvvlfrete")).AsFloat() +
                 QueryPV->FieldByName(QStringLiteral("pvvlseguro")).AsFloat();
    EditSubTotal->SetText(FormataValor(antes));
    EditTotal->SetText(FormataValor(depois + extras));
    // The fields may be written only while the header is being edited or inserted. When an order
    // is merely viewed, just the edits on the screen are filled.
    if (Editando()) {
        // The discount is what the order's discount took from the lines, kept in step with
        // them; with no line there is none.
        QueryPV->FieldByName(QStringLiteral("pvvldesc")).SetAsFloat(Arredonda2(antes - depois));
        QueryPV->FieldByName(QStringLiteral("pvvltotal")).SetAsFloat(depois);
        QueryPV->FieldByName(QStringLiteral("pvvltotalate")).SetAsFloat(atendido);
        QueryPV->FieldByName(QStringLiteral("pvvltotalatecar")).SetAsFloat(atendido);
        if (!TemLinhaCesta())
            EditVlDesc->Clear();
        MostraSaldoFlexivel();
    }
    // A closed line query counts as zero items.
    StatusBar1->Panels()[0].SetText(
        QStringLiteral("Qtde de Ítens: ") +
        QString::number(QueryPVICB->Active() ? QueryPVICB->RecordCount() : 0));
}

void TFormPVCB::LimpaMarca()
{
    const int pvcod = CodigoPedido();
    // A new order has code 0 and carries no mark, so there is nothing to remove. The code comes
    // from QueryPV, which must therefore still be open on the order when this is called.
    if (pvcod > 0)
        MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), pvcod, Sessao.CodigoUsuario);
}
