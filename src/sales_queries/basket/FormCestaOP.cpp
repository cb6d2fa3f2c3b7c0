/*
 * Enters, changes, cancels, prints and lists basket production orders. Typing a basket changes
 * only cached rows in QueryOPI; GravaOrdem later writes the header, the baskets, their stored
 * items, the reservation and the observation in one transaction. Scrolling cascades from an order
 * to its baskets and from a basket to its items, with a second chain of queries for the list page.
 * ComposicaoAnterior holds what the order had when the change began and AlocacoesCesta what was
 * entered since, so both are reset when an edit starts, is saved or is cancelled.
 */
#include "sales_queries/basket/FormCestaOP.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/UtilSistema.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/ParecerDesconto.h"
#include "sales/ReservaEstoque.h"
#include "sales/TravaEstoque.h"
#include "sales_queries/basket/OrdemProducaoCesta.h"
#include "shell/Login.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSet>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// A QPointer becomes null by itself when the form is destroyed, so code that uses this global can
// test it instead of holding a dangling address.
QPointer<TFormCestaOP> FormCestaOP;

const QString TFormCestaOP::Titulo = QStringLiteral("PRODUÇÃO DE CESTAS BÁSICAS [V13.10.3.1]");

namespace {

// Used twice for the same refusal: by tbAlterarClick before the edit opens, and by GravaOrdem when
// the status read under the row lock is no longer "AA".
const QString MensagemOrdemIndisponivelOP =
    QStringLiteral("Esta Ordem de Produção já não está mais diponivel para alteração.");
// Key under which the caption of bbPro is kept between uses of the screen: the destructor writes
// it and the constructor reads it back.
const QString RegistroModoCestaOP = QStringLiteral("pv_bbpro_Caption");

// A read-only edit gets its name through CriaEditDescricao, so only the plain one is named here. A
// width of 0 sets no limit, which lets the description edits stretch with their layout.
TEdit *EditCestaOP(QWidget *pai, const char *nome, int largura, bool somenteLeitura)
{
    TEdit *e = somenteLeitura ? CriaEditDescricao(pai, QString::fromLatin1(nome)) : new TEdit(pai);
    if (!somenteLeitura)
        e->SetName(QString::fromLatin1(nome));
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

// The grids are read-only because baskets are changed through the entry panel, where the quantity
// is checked. The titles go through fromUtf8 since they are plain char literals with accents.
TDBGrid *GradeCestaOP(QWidget *pai, const char *nome, TDataSource *fonte,
                      std::initializer_list<std::tuple<const char *, const char *, int>> colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    for (const auto &[campo, titulo, largura] : colunas)
        AdicionaColuna(g, campo, QString::fromUtf8(titulo))->SetWidth(largura);
    return g;
}

TQuery *ConsultaCestaOP(QObject *dono, const char *nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    return q;
}

TDataSource *FonteCestaOP(QObject *dono, const char *nome, TDataSet *dataSet)
{
    auto *d = new TDataSource(dono);
    d->setObjectName(QString::fromLatin1(nome));
    d->SetDataSet(dataSet);
    return d;
}

// Shows a quantity without decimals, so 12.4 appears as 12. Only the text is rounded; calculations
// use the stored figures.
QString NumeroCestaOP(double valor)
{
    return FormatFloat(QStringLiteral("#0"), valor);
}

} // namespace

// The order of construction matters: queries and data sources come first because edits and grids
// are bound to them as they are created, then the widgets, then the handlers that use those
// widgets, and finally the saved settings.
TFormCestaOP::TFormCestaOP(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCestaOP"));
    SetCaption(QStringLiteral("Produção de Cestas Básicas"));
    SetKeyPreview(true);
    resize(1000, 680);

    // The order.
    QueryOP = ConsultaCestaOP(this, "QueryOP",
                              QStringLiteral("select * from op where opcod=:0 and opempparcod=:1"));
    // Changes to the order stay in memory until GravaOrdem calls ApplyUpdates. USOP gets no
    // statements here, unlike USOPI below; QueryOPBeforePost calls MontaSQLGravacao on each save.
    QueryOP->SetCachedUpdates(true);
    USOP = new TUpdateSQL(this);
    USOP->setObjectName(QStringLiteral("USOP"));
    QueryOP->SetUpdateObject(USOP);
    DsOP = CriaFonteCadastro(this, QStringLiteral("DsOP"), QueryOP);

    // Its baskets.
    QueryOPI = ConsultaCestaOP(this, "QueryOPI",
                               QStringLiteral("select * from opi where opiopcod=:0 order by "
                                              "opiprocod"));
    // The descriptions are calculated fields rather than joined columns, so the select returns
    // only columns of opi, the one table that USOPI writes.
    QueryOPI->SetCachedUpdates(true);
    QueryOPI->AddCalcField(QStringLiteral("prodes"), ftString, 120)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QueryOPI->AddCalcField(QStringLiteral("embdes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    // Both fields are assigned in every case, so a new row without a code, or a code that finds no
    // product, shows blanks. Each calculation with a code runs a query of its own.
    QueryOPI->OnCalcFields = {this, [this](TDataSet &d) {
                                  const int cesta =
                                      d.FieldByName(QStringLiteral("opiprocod")).AsInteger();
                                  QString prodes, embdes;
                                  if (cesta > 0) {
                                      TQuery q(&dbvux());
                                      q.SQL().SetText(QStringLiteral(
                                          "select prodes,uvedes from pro join uve on uveprocod = "
                                          "procod and uvetipo = 'P' where procod = :0"));
                                      q.Params()[0].SetAsInteger(cesta);
                                      q.Open();
                                      if (!q.IsEmpty()) {
                                          prodes = q.Fields(0).AsString();
                                          embdes = q.Fields(1).AsString();
                                      }
                                  }
                                  d.FieldByName(QStringLiteral("prodes")).SetAsString(prodes);
                                  d.FieldByName(QStringLiteral("embdes")).SetAsString(embdes);
                              }};
    USOPI = new TUpdateSQL(this);
    USOPI->setObjectName(QStringLiteral("USOPI"));
    USOPI->InsertSQL().SetText(
        QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values "
                       "(:opiopcod, :opiprocod, :opiqtde, :opiqtdeate)"));
    // The :OLD_ parameters carry the values the row had when it was read, so the where clause
    // still finds the stored row when a key column has been changed.
    USOPI->ModifySQL().SetText(QStringLiteral(
        "update opi set opiopcod = :opiopcod, opiprocod = :opiprocod, opiqtde = :opiqtde, "
        "opiqtdeate = :opiqtdeate where opiopcod = :OLD_opiopcod and opiprocod = "
        ":OLD_opiprocod"));
    USOPI->DeleteSQL().SetText(QStringLiteral(
        "delete from opi where opiopcod = :OLD_opiopcod and opiprocod = :OLD_opiprocod"));
    QueryOPI->SetUpdateObject(USOPI);
    DsOPI = FonteCestaOP(this, "DsOPI", QueryOPI);

    // The stored items of the current basket.
    QueryOPIMP = ConsultaCestaOP(
        this, "QueryOPIMP",
        QStringLiteral("select opimp.*,prodes from opimp join pro on procod = opimpprocod where "
                       "opimpopiopcod = :0 and opimpopiprocod = :1 order by opimpprocod"));
    DsOPIMP = FonteCestaOP(this, "DsOPIMP", QueryOPIMP);

    // The composition of the basket being entered.
    QueryCBI = ConsultaCestaOP(
        this, "QueryCBI",
        QStringLiteral("select cbi.*,prodes,cast(0 as double precision) as qtdedisp,cast(0 as "
                       "double precision) as qtdefin from cbi join pro on procod = cbiitemprocod "
                       "where cbicbprocod = :0 order by cbiitemprocod"));
    // The two figures are worked out on screen (CalculaComposicao), never written.
    QueryCBI->SetCachedUpdates(true);
    DsCBI = FonteCestaOP(this, "DsCBI", QueryCBI);

    // The list page.
    QueryOPAux = ConsultaCestaOP(this, "QueryOPAux", QString());
    // QueryOPAux starts without a statement; bbSelecionarClick writes it from the filters each
    // time before opening.
    DsOPAux = FonteCestaOP(this, "DsOPAux", QueryOPAux);
    // The join repeats a basket once per stored item and the group by folds it back into one row.
    // Items with opimpvlven 10, 5 and 2 give a single row with valor 17; quantities take no part.
    // A basket without stored items is not listed, as the join is an inner one.
    QueryOPIAux = ConsultaCestaOP(
        this, "QueryOPIAux",
        QStringLiteral("select opi.*,prodes,sum(opimpvlven) as valor from opi join pro on "
                       "procod = opiprocod and opiopcod =:0 join opimp on opiprocod = "
                       "opimpopiprocod and opimpopiopcod = opiopcod group by opiopcod,opiprocod,"
                       "opiqtde,opiqtdeate,prodes order by opiprocod"));
    DsOPIAux = FonteCestaOP(this, "DsOPIAux", QueryOPIAux);
    QueryOPIMPAux = ConsultaCestaOP(
        this, "QueryOPIMPAux",
        QStringLiteral("select opimp.*,prodes from opimp join pro on procod = opimpprocod where "
                       "opimpopiopcod = :0 and opimpopiprocod =:1 order by opimpprocod"));
    DsOPIMPAux = FonteCestaOP(this, "DsOPIMPAux", QueryOPIMPAux);

    // Toolbar and title.
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1);
    tbNovo = edicao.Novo;
    tbAlterar = edicao.Alterar;
    tbGravar = edicao.Gravar;
    tbExcluir = edicao.Excluir;
    tbBuscar = edicao.Buscar;
    tbImprSep = AdicionaBotao(ToolBar1, QStringLiteral("tbImprSep"), QStringLiteral("Impr.&Sep"),
                              QStringLiteral("Imprimir mapa de separação"), 5);
    tbImprProd = AdicionaBotao(ToolBar1, QStringLiteral("tbImprProd"), QStringLiteral("Impr.&Prod"),
                               QStringLiteral("Imprimir mapa de produção"), 5);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    PanelTitulo = CriaPainelTitulo(this, Titulo);
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(PanelTitulo);

    auto *v = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    tsOrdem = new TTabSheet(PageControl1);
    tsOrdem->SetName(QStringLiteral("tsOrdem"));
    tsOrdem->SetCaption(QStringLiteral("Ordem de Produção"));
    tsRelacao = new TTabSheet(PageControl1);
    tsRelacao->SetName(QStringLiteral("tsRelacao"));
    tsRelacao->SetCaption(QStringLiteral("Relação"));
    v->addWidget(PageControl1, 1);

    // The order's header.
    auto *vo = new QVBoxLayout(tsOrdem);
    PanelCodigo = CriaPainelCodigo(tsOrdem);
    vo->addWidget(PanelCodigo);
    auto *cab = new QHBoxLayout;
    cab->addWidget(new TLabel(QStringLiteral("Data de Lanc."), tsOrdem));
    DBEditDtLanc = DBEditOrdemCesta(tsOrdem, DsOP, "DBEditDtLanc", "opcadhorario", 150);
    cab->addWidget(DBEditDtLanc);
    cab->addWidget(new TLabel(QStringLiteral("Proposta"), tsOrdem));
    DBEditProposta = DBEditOrdemCesta(tsOrdem, DsOP, "DBEditProposta", "opcbpropcod", 80);
    cab->addWidget(DBEditProposta);
    cab->addWidget(new TLabel(QStringLiteral("Funcinário"), tsOrdem));
    DBEditFunc = DBEditOrdemCesta(tsOrdem, DsOP, "DBEditFunc", "opcadusuparcod", 70);
    cab->addWidget(DBEditFunc);
    EditFuncDes = EditCestaOP(tsOrdem, "EditFuncDes", 0, true);
    cab->addWidget(EditFuncDes, 1);
    vo->addLayout(cab);

    PageControl2 = new TPageControl(tsOrdem);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    tsInsercao = new TTabSheet(PageControl2);
    tsInsercao->SetName(QStringLiteral("tsInsercao"));
    tsInsercao->SetCaption(QStringLiteral("Inserção de Cesta"));
    tsCesta = new TTabSheet(PageControl2);
    tsCesta->SetName(QStringLiteral("tsCesta"));
    tsCesta->SetCaption(QStringLiteral("Cesta Básica"));
    vo->addWidget(PageControl2, 1);

    // The entry panel, the composition and the observation.
    auto *vi = new QVBoxLayout(tsInsercao);
    GroupBoxEntrada = new TGroupBox(tsInsercao);
    GroupBoxEntrada->SetName(QStringLiteral("GroupBoxEntrada"));
    GroupBoxEntrada->SetCaption(QStringLiteral("Cesta Básica"));
    auto *ge = new QGridLayout(GroupBoxEntrada);
    ge->addWidget(new TLabel(QStringLiteral("Produto"), GroupBoxEntrada), 0, 0);
    auto *hp = new QHBoxLayout;
    EditProCod = EditCestaOP(GroupBoxEntrada, "EditProCod", 90, false);
    bbPro = new TSpeedButton(GroupBoxEntrada);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetCaption(QStringLiteral("Pro."));
    bbPro->setMaximumWidth(40);
    bbModo = new TSpeedButton(GroupBoxEntrada);
    bbModo->SetName(QStringLiteral("bbModo"));
    bbModo->SetCaption(QStringLiteral(">"));
    bbModo->setMaximumWidth(20);
    EditProDes = EditCestaOP(GroupBoxEntrada, "EditProDes", 0, true);
    hp->addWidget(EditProCod);
    hp->addWidget(bbPro);
    hp->addWidget(bbModo);
    hp->addWidget(EditProDes, 1);
    ge->addLayout(hp, 1, 0);
    // Column 0 is taken by the product, so the five figures fill columns 1 to 5 and the quantity
    // lands in column 6. The tuples hold the addresses of the member pointers, which is how the
    // loop can assign them.
    int coluna = 1;
    for (auto [edit, nome, rotulo, largura] :
         std::initializer_list<std::tuple<TEdit **, const char *, const char *, int>>{
             {&EditEstoque, "EditEstoque", "Estoque", 70},
             {&EditReservada, "EditReservada", "Reservada", 70},
             {&EditBloqueada, "EditBloqueada", "Bloqueada", 70},
             {&EditDisponivel, "EditDisponivel", "Disponível", 70},
             {&EditEmbalagem, "EditEmbalagem", "Embalagem", 120}}) {
        ge->addWidget(new TLabel(QString::fromUtf8(rotulo), GroupBoxEntrada), 0, coluna);
        *edit = EditCestaOP(GroupBoxEntrada, nome, largura, true);
        ge->addWidget(*edit, 1, coluna++);
    }
    ge->addWidget(new TLabel(QStringLiteral("Quantidade"), GroupBoxEntrada), 0, coluna);
    EditQtde = EditCestaOP(GroupBoxEntrada, "EditQtde", 90, false);
    ge->addWidget(EditQtde, 1, coluna);
    ge->setColumnStretch(0, 1);
    vi->addWidget(GroupBoxEntrada);
    auto *rotuloCBI = new TLabel(QStringLiteral("Matéria Prima deste Produto"), tsInsercao);
    vi->addWidget(rotuloCBI);
    DBGridCBI = GradeCestaOP(tsInsercao, "DBGridCBI", DsCBI,
                             {{"cbiitemprocod", "Código", 70},
                              {"prodes", "Descrição", 330},
                              {"cbiqtde", "Qtde Eq.", 80},
                              {"qtdedisp", "Qtde Disp.", 90},
                              {"qtdefin", "Qtde. Final", 90}});
    vi->addWidget(DBGridCBI, 1);
    vi->addWidget(new TLabel(QStringLiteral("Observação"), tsInsercao));
    MemoObs = new TMemo(tsInsercao);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->setMaximumHeight(80);
    vi->addWidget(MemoObs);

    auto *vc = new QVBoxLayout(tsCesta);
    vc->addWidget(new TLabel(QStringLiteral("Cesta Basica"), tsCesta));
    DBGridOPI = GradeCestaOP(tsCesta, "DBGridOPI", DsOPI,
                             {{"opiprocod", "Código", 70},
                              {"prodes", "Descrição", 300},
                              {"embdes", "Embalagem", 120},
                              {"opiqtde", "Qtde", 70},
                              {"opiqtdeate", "Qtde Ate", 70}});
    vc->addWidget(DBGridOPI, 1);
    vc->addWidget(new TLabel(QStringLiteral("Itens da Cesta"), tsCesta));
    DBGridOPIMP = GradeCestaOP(tsCesta, "DBGridOPIMP", DsOPIMP,
                               {{"opimpprocod", "Código", 70},
                                {"prodes", "Descrição", 300},
                                {"opimpqtde", "Qtde", 70},
                                {"opimpvlven", "Vl. Venda", 90}});
    vc->addWidget(DBGridOPIMP, 1);

    // The list page.
    auto *vr = new QVBoxLayout(tsRelacao);
    auto *filtros = new TGroupBox(tsRelacao);
    filtros->SetName(QStringLiteral("GroupBoxFiltros"));
    filtros->SetCaption(QStringLiteral("Filtros"));
    auto *gf = new QGridLayout(filtros);
    gf->addWidget(new TLabel(QStringLiteral("De"), filtros), 0, 0);
    DateDe = new TDateTimePicker(filtros);
    DateDe->SetName(QStringLiteral("DateDe"));
    gf->addWidget(DateDe, 0, 1);
    gf->addWidget(new TLabel(QStringLiteral("Até"), filtros), 0, 2);
    DateAte = new TDateTimePicker(filtros);
    DateAte->SetName(QStringLiteral("DateAte"));
    gf->addWidget(DateAte, 0, 3);
    cbQualquerData = new TCheckBox(filtros);
    cbQualquerData->SetName(QStringLiteral("cbQualquerData"));
    cbQualquerData->SetCaption(QStringLiteral("Qualquer Data"));
    gf->addWidget(cbQualquerData, 0, 4);
    gf->addWidget(new TLabel(QStringLiteral("Status"), filtros), 1, 0);
    cbStatus = new TComboBox(filtros);
    cbStatus->SetName(QStringLiteral("cbStatus"));
    // Entry 0 means no status filter. The text of the other entries is sent to the statement as
    // the value of opsta, so these strings must stay equal to the stored codes.
    for (const char *s : {"Todos", "AA", "PD", "EX"})
        cbStatus->Items().Add(QString::fromLatin1(s));
    cbStatus->SetItemIndex(0);
    gf->addWidget(cbStatus, 1, 1);
    gf->addWidget(new TLabel(QStringLiteral("Código"), filtros), 1, 2);
    EditRelCodigo = EditCestaOP(filtros, "EditRelCodigo", 90, false);
    gf->addWidget(EditRelCodigo, 1, 3);
    gf->addWidget(new TLabel(QStringLiteral("Proposta"), filtros), 1, 4);
    EditRelProposta = EditCestaOP(filtros, "EditRelProposta", 90, false);
    gf->addWidget(EditRelProposta, 1, 5);
    gf->addWidget(new TLabel(QStringLiteral("Ordenar por"), filtros), 2, 0);
    cbOrdenar = new TComboBox(filtros);
    cbOrdenar->SetName(QStringLiteral("cbOrdenar"));
    // The position of each entry selects the order by clause with the same index in
    // bbSelecionarClick, so the two lists must be changed together.
    for (const char *s : {"Dt.Lanc", "Cód.", "Proposta.", "Sta"})
        cbOrdenar->Items().Add(QString::fromUtf8(s));
    cbOrdenar->SetItemIndex(0);
    gf->addWidget(cbOrdenar, 2, 1);
    cbCrescente = new TCheckBox(filtros);
    cbCrescente->SetName(QStringLiteral("cbCrescente"));
    cbCrescente->SetCaption(QStringLiteral("Crescente"));
    gf->addWidget(cbCrescente, 2, 2);
    bbSelecionar = new TBitBtn(filtros);
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetCaption(QStringLiteral("&Selecionar"));
    gf->addWidget(bbSelecionar, 2, 5);
    gf->setColumnStretch(6, 1);
    vr->addWidget(filtros);
    vr->addWidget(new TLabel(QStringLiteral("Ordens de Produção"), tsRelacao));
    DBGridOPAux = GradeCestaOP(tsRelacao, "DBGridOPAux", DsOPAux,
                               {{"opcod", "Código", 70},
                                {"opcadhorario", "Dt Lanc.", 140},
                                {"opsta", "Sta", 40},
                                {"opcbpropcod", "Proposta", 70},
                                {"opcadusuparcod", "Funcionário", 80},
                                {"pardes", "Nome", 250}});
    vr->addWidget(DBGridOPAux, 1);
    auto *hr = new QHBoxLayout;
    auto *vr1 = new QVBoxLayout;
    vr1->addWidget(new TLabel(QStringLiteral("Cesta Básica"), tsRelacao));
    DBGridOPIAux = GradeCestaOP(tsRelacao, "DBGridOPIAux", DsOPIAux,
                                {{"opiprocod", "Código", 70},
                                 {"prodes", "Descrição", 250},
                                 {"opiqtde", "Qtde", 60},
                                 {"opiqtdeate", "Qtde. At.", 60},
                                 {"valor", "Valor", 80}});
    vr1->addWidget(DBGridOPIAux);
    auto *vr2 = new QVBoxLayout;
    vr2->addWidget(new TLabel(QStringLiteral("Ítens da Cesta"), tsRelacao));
    DBGridOPIMPAux = GradeCestaOP(tsRelacao, "DBGridOPIMPAux", DsOPIMPAux,
                                  {{"opimpprocod", "Código", 70},
                                   {"prodes", "Descrição", 250},
                                   {"opimpqtde", "Qtde", 60},
                                   {"opimpvlven", "Vl Ven", 80}});
    vr2->addWidget(DBGridOPIMPAux);
    hr->addLayout(vr1, 1);
    hr->addLayout(vr2, 1);
    vr->addLayout(hr, 1);

    // Lookups and handlers.
    auto sql = [this](QObject *s, int tipo, QString &texto) { MontarSQLPesquisa(s, tipo, texto); };
    // The handlers below find this lookup again with findChild on EditProCod instead of keeping a
    // pointer in the form.
    TCriadorLookup::Create(EditProCod, {EditProDes}, bbPro, sql);
    EditProCod->OnExit = {this, &TFormCestaOP::EditProCodExit};
    // A space opens the product search, and clearing the key keeps it out of the text. Only the
    // "Pro." mode passes keys through the numeric filter; in the other two modes they go through
    // as typed.
    EditProCod->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                  if (key == QChar(u' ')) {
                                      key = QChar();
                                      bbPro->Click();
                                      return;
                                  }
                                  if (bbPro->Caption() == QLatin1String("Pro."))
                                      FiltraTeclaNumerica(key);
                              }};
    // VerificaCestaLancada has to run before MostraEstoqueCesta: its question may end in a cleared
    // entry, and MostraEstoqueCesta then finds code 0 and loads nothing.
    bbPro->OnClick = {this, [this](QObject *) {
                          if (!Editando())
                              return;
                          auto *lookup = EditProCod->findChild<TCriadorLookup *>();
                          if (lookup && lookup->Executar(bbPro)) {
                              VerificaCestaLancada();
                              MostraEstoqueCesta();
                          }
                      }};
    bbModo->OnClick = {this, &TFormCestaOP::bbModoClick};
    // Enter checks the quantity and, if it passes, puts the basket in the order; the key is
    // cleared so nothing else acts on it. The decimal comma is refused unless the company works
    // with fractional quantities.
    EditQtde->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                if (key == QChar(u'\r')) {
                                    key = QChar();
                                    if (Editando() && ValidaQuantidadeCesta())
                                        LancaCestaOrdem();
                                    return;
                                }
                                FiltraTeclaNumerica(key);
                                if (!qtdeFracionada_ && key == QChar(u','))
                                    key = QChar();
                            }};
    // Key up is used because the typed character is in the text by then, so the figures follow
    // what the field shows.
    EditQtde->OnKeyUp = {this, [this](QObject *, int &, TShiftState) { CalculaComposicao(); }};
    MemoObs->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaMaiuscula(key); }};
    // Either grid loads the basket that is current in QueryOPI, so a double click on an item
    // brings back its whole basket and not the item.
    for (TDBGrid *g : {DBGridOPI, DBGridOPIMP})
        g->OnDblClick = {this, [this](QObject *) {
                             if (!Editando() || !QueryOPI->Active() || QueryOPI->IsEmpty())
                                 return;
                             PageControl2->SetActivePage(tsInsercao);
                             CarregaRegistroGridPrimeiroEdit(DsOPI, {EditProCod}, false,
                                                             {QStringLiteral("opiprocod")});
                         }};

    tbNovo->OnClick = {this, &TFormCestaOP::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormCestaOP::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormCestaOP::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormCestaOP::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormCestaOP::tbBuscarClick};
    tbImprSep->OnClick = {this, &TFormCestaOP::tbImprSepClick};
    tbImprProd->OnClick = {this, &TFormCestaOP::tbImprProdClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    bbSelecionar->OnClick = {this, &TFormCestaOP::bbSelecionarClick};

    QueryOP->AfterScroll = {this, [this](TDataSet &) { QueryOPAfterScroll(); }};
    QueryOP->OnNewRecord = {this, [this](TDataSet &) { QueryOPNewRecord(); }};
    QueryOP->BeforePost = {this, [this](TDataSet &) { QueryOPBeforePost(); }};
    // The pending baskets are dropped together with the header, since they are cached in another
    // query. QueryOPAfterScroll is then called by hand to reread the baskets and the observation
    // for whatever order is current after the cancel.
    QueryOP->AfterCancel = {this, [this](TDataSet &) {
                                if (QueryOPI->UpdatesPending())
                                    QueryOPI->CancelUpdates();
                                ComposicaoAnterior.clear();
                                AlocacoesCesta.clear();
                                LimpaEntradaCesta();
                                QueryOPAfterScroll();
                                AtualizaEstado();
                            }};
    // On an order not yet saved this is the provisional 0; tbGravarClick replaces it once the
    // order has its real code.
    QueryOPI->OnNewRecord = {this, [this](TDataSet &d) {
                                 d.FieldByName(QStringLiteral("opiopcod"))
                                     .SetValue(
                                         QueryOP->FieldByName(QStringLiteral("opcod")).Value());
                             }};
    QueryOPI->AfterScroll = {this, [this](TDataSet &) { QueryOPIAfterScroll(); }};
    QueryOPAux->AfterScroll = {this, [this](TDataSet &) { QueryOPAuxAfterScroll(); }};
    QueryOPIAux->AfterScroll = {this, [this](TDataSet &) { QueryOPIAuxAfterScroll(); }};
    DsOP->OnStateChange = {this, [this](QObject *) { AtualizaEstado(); }};

    LePrivilegiosTela(PodeIncluir, PodeAlterar, PodeExcluir);
    // A stored caption is accepted only when it is one of the three known modes. Anything else,
    // such as nothing stored yet, leaves the "Pro." set above.
    const QString modo = LeRegistro(RegistroModoCestaOP);
    if (modo == QLatin1String("Pro.") || modo == QLatin1String("Ref.") ||
        modo == QLatin1String("C.B."))
        bbPro->SetCaption(modo);
    // Only the value "S" for the session's company allows fractions; any other answer leaves whole
    // quantities.
    qtdeFracionada_ = RetornaValorSQL(QStringLiteral("select conf_usa_qtde_frac from conf where "
                                                     "confempparcod = :0"),
                                      Sessao.CodigoEmpresa)
                          .AsString() == QLatin1String("S");
    // The period starts with both ends on the current day, so the first selection lists that day's
    // orders unless the filters are changed.
    const QDate hoje = DataHoraServidor().date();
    DateDe->SetDate(hoje);
    DateAte->SetDate(hoje);
    PageControl1->SetActivePage(tsOrdem);
    PageControl2->SetActivePage(tsInsercao);
}

// Child widgets are destroyed after this body runs, so bbPro can still be read here.
TFormCestaOP::~TFormCestaOP()
{
    GravaRegistro(RegistroModoCestaOP, bbPro->Caption());
}

void TFormCestaOP::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsOP);
    PageControl1->SetActivePage(tsOrdem);
    PageControl2->SetActivePage(tsInsercao);
    AtualizaEstado();
}

void TFormCestaOP::FormClose(QObject *sender, TCloseAction &action)
{
    // QueryOP is dealt with while QueryOPI is still open, because a cancel of the order runs the
    // AfterCancel handler, which works on QueryOPI.
    FechaFormularioDataSet(this, QueryOP);
    QueryOPI->Close();
    TFormBase::FormClose(sender, action);
}

// Two controls bypass the base handler: EditQtde, whose own handler treats Enter, and MemoObs,
// where Enter has to stay a line break.
void TFormCestaOP::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the quantity enters the basket instead of moving on.
    if (ActiveControl() == EditQtde || ActiveControl() == MemoObs)
        return;
    TFormBase::FormKeyPress(sender, key);
}

// The base handler is passed as a callback, so TrataTeclasCadastro decides whether it runs. The
// state is refreshed only outside an edit, where a key may have moved to another order or page.
void TFormCestaOP::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(DsOP, key, 0, PageControl1, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
    if (!Editando())
        AtualizaEstado();
}

bool TFormCestaOP::Editando() const
{
    return QueryOP->Active() && QueryOP->EmEdicao();
}

// A new order has code 0 until QueryOPBeforePost draws one, so it does not count as an order here.
// That keeps deletion, printing and the reading of the observation away from a record the table
// does not hold.
bool TFormCestaOP::TemOrdem() const
{
    return QueryOP->Active() && !QueryOP->IsEmpty() && CodigoOrdem() > 0;
}

// Gives 0 when the query is closed, so callers can use the result as a parameter without testing
// the query first.
int TFormCestaOP::CodigoOrdem() const
{
    return QueryOP->Active() ? QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger() : 0;
}

// Loads one order of the session's company by code. Pending basket changes are discarded first, so
// they cannot be carried into the next order. Code 0 serves to open the query without an order, as
// tbNovoClick does. When nothing is found, QueryOPAfterScroll is called directly; otherwise the
// previous order's baskets and observation could stay on screen.
void TFormCestaOP::AbrirOrdem(int codigo)
{
    if (QueryOPI->Active() && QueryOPI->UpdatesPending())
        QueryOPI->CancelUpdates();
    QueryOP->Close();
    QueryOP->Params()[0].SetAsInteger(codigo);
    QueryOP->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    QueryOP->Open();
    if (QueryOP->IsEmpty())
        QueryOPAfterScroll();
    AtualizaEstado();
}

// Answers only for the product code and its button; for another control the text is left as it
// came. The join on cbi restricts both statements to products that have a composition.
void TFormCestaOP::MontarSQLPesquisa(QObject *controle, int tipo, QString &sql) const
{
    if (controle != EditProCod && controle != bbPro)
        return;
    // The company is the session's own code, never typed text.
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    // Kind 1 looks up one description by exact code, the other kind lists by description. In the
    // list, distinct is needed because the join on cbi gives a row per item: a basket of three
    // items would otherwise appear three times.
    sql = tipo == 1
              ? QStringLiteral("select prodes as Descrição from pro join est on estprocod = "
                               "procod join uve on uveprocod = estprocod and uvedispven = 'S' "
                               "and uvetipo = 'P' and estempparcod = ") +
                    empresa +
                    QStringLiteral(" join cbi on procod = cbicbprocod where procod = :0 order "
                                   "by Descrição")
              : QStringLiteral("select distinct procod as Código,prodes as Descrição,uvedes as "
                               "Embalagem,estqtde as Qtde,estqtderes as Qtde_res,estqtdebloq as "
                               "Qtde_bloq, estqtdediverg as Qtde_diverg,") +
                    ExprQtdeDisponivel() +
                    QStringLiteral(" as Estoque from pro join est on estprocod = procod join "
                                   "uve on uveprocod = estprocod and uvedispven = 'S' and "
                                   "uvetipo = 'P' and estempparcod = ") +
                    empresa +
                    QStringLiteral(" join cbi on procod = cbicbprocod where prodes like :0 "
                                   "order by Descrição");
}

void TFormCestaOP::AtualizaEstado()
{
    // The shared routine runs first and the lines below adjust its result, so the later SetEnabled
    // calls on the toolbar must stay after it.
    AtualizaBotoesToolbarPermissoes(DsOP, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = Editando();
    MemoObs->SetReadOnly(!editando);
    const QList<QWidget *> entrada{EditProCod,    EditProDes,     EditEstoque,   EditReservada,
                                   EditBloqueada, EditDisponivel, EditEmbalagem, EditQtde};
    // Outside an edit the whole entry panel is disabled and grey. During one, the colours tell the
    // fields apart: the description and stock edits are enabled but get the information colour,
    // since they were created read-only.
    if (!editando) {
        HabilitaControlesCor(entrada, false, clBtnFace);
    } else {
        HabilitaControlesCor({EditProCod}, true, clWindow);
        HabilitaControlesCor(
            {EditProDes, EditEstoque, EditReservada, EditBloqueada, EditDisponivel, EditEmbalagem},
            true, clInfoBk);
        HabilitaControlesCor({EditQtde}, true, clWhite);
    }
    bbPro->SetEnabled(editando);
    bbModo->SetEnabled(editando);
    // The order's status is not tested here. The button stays available on a produced or excluded
    // order, and tbExcluirClick then explains why it refuses.
    tbExcluir->SetEnabled(!editando && TemOrdem() && PodeExcluir);
    // Printing stays enabled in every state, because ImprimeMapa answers with a message when there
    // is no order or an edit is open.
    tbImprSep->SetEnabled(true);
    tbImprProd->SetEnabled(true);
}

void TFormCestaOP::CarregaObservacaoOrdem()
{
    // Keeps the text as it was read, so GravaObservacaoOrdem can tell whether the user changed it.
    // Without a saved order both the copy and the memo become empty.
    obsCarregada_ =
        TemOrdem()
            ? RetornaValorSQL(QStringLiteral("select opobs from op where opcod "
                                             "= :0 and opempparcod = :1"),
                              VarArrayOf({Variant(CodigoOrdem()), Variant(Sessao.CodigoEmpresa)}))
                  .AsString()
            : QString();
    MemoObs->SetText(obsCarregada_);
}

// Writes the memo with an update of its own, and only when it differs from the loaded text. It
// needs the op row to exist, so for a new order it must run after ApplyUpdates and inside the same
// transaction. A new order with an empty memo causes no update.
void TFormCestaOP::GravaObservacaoOrdem()
{
    if (MemoObs->Text() == obsCarregada_)
        return;
    ExecutaSQL(QStringLiteral("update op set opobs = :0 where opcod = :1 and opempparcod = :2"),
               VarArrayOf({Variant(MemoObs->Text()), Variant(CodigoOrdem()),
                           Variant(Sessao.CodigoEmpresa)}));
}

// Brings everything that depends on the current order up to date: code panel, observation,
// employee name, baskets and, through them, the items. It is also called by hand where the query
// is empty or has just been cancelled, so it must cope with having no row.
void TFormCestaOP::QueryOPAfterScroll()
{
    MostraCodigoPainel(this, QueryOP);
    CarregaObservacaoOrdem();
    const bool temLinha = QueryOP->Active() && !QueryOP->IsEmpty();
    const int codigo = temLinha ? CodigoOrdem() : 0;
    const Variant funcionario =
        temLinha ? QueryOP->FieldByName(QStringLiteral("opcadusuparcod")).Value() : Variant();
    // A null or empty employee gives a blank name without running the query.
    EditFuncDes->SetText(
        funcionario.IsNull() || funcionario.IsEmpty()
            ? QString()
            : RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                              funcionario)
                  .AsString());
    QueryOPI->Close();
    QueryOPI->Params()[0].SetAsInteger(codigo);
    QueryOPI->Open();
    // Called explicitly so that an order without baskets also clears the items of the one shown
    // before.
    QueryOPIAfterScroll();
}

// Reads the items from opimp, which is filled only when the order is saved. A basket just entered
// therefore shows no items in this grid until then. With no current basket, code 0 is used to
// leave the grid empty.
void TFormCestaOP::QueryOPIAfterScroll()
{
    const int cesta = QueryOPI->Active() && !QueryOPI->IsEmpty()
                          ? QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger()
                          : 0;
    QueryOPIMP->Close();
    QueryOPIMP->Params()[0].SetAsInteger(CodigoOrdem());
    QueryOPIMP->Params()[1].SetAsInteger(cesta);
    QueryOPIMP->Open();
}

void TFormCestaOP::QueryOPNewRecord()
{
    auto campo = [this](const char *nome) -> TField & {
        return QueryOP->FieldByName(QString::fromLatin1(nome));
    };
    // A provisional code: the real one is drawn from the sequence when the order is posted, so an
    // abandoned entry uses up no number.
    campo("opcod").SetAsInteger(0);
    campo("opempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    campo("opsta").SetAsString(QStringLiteral("AA"));
    campo("opcadhorario").SetAsDateTime(DataHoraServidor());
    campo("opcadusuparcod").SetValue(RetornaFuncionarioUsuario());
    // Panel 2 carries the count of baskets written by LancaCestaOrdem, which would otherwise still
    // show the previous order's figure.
    if (StatusBar1->Panels().Count() > 2)
        StatusBar1->Panels()[2].SetText(QString());
    FocaCampoCodigo(nullptr);
}

// Last step before the header enters the cache. It refuses an order without baskets, draws the
// code of a new one and stamps who changed an existing one. EAbort stops the Post without a second
// message, as tbGravarClick catches it and simply returns.
void TFormCestaOP::QueryOPBeforePost()
{
    auto campo = [this](const char *nome) -> TField & {
        return QueryOP->FieldByName(QString::fromLatin1(nome));
    };
    if (!QueryOPI->Active() || QueryOPI->IsEmpty()) {
        MostraMensagem(QStringLiteral("Uma Ordem de Produção deve ter ao menos um Item lançado."),
                       MENS_INFORMACAO);
        throw EAbort();
    }
    // If a first attempt draws 501 and the save fails, the second finds 501, which is above 0, and
    // draws nothing. Reuse is harmless to others, since a sequence does not hand out the same
    // value again after a rollback.
    if (QueryOP->State() == dsInsert) {
        // A save retried after a failure keeps the code it drew.
        if (campo("opcod").AsInteger() <= 0)
            campo("opcod").SetValue(
                RetornaValorSQL(QStringLiteral("Select nextval('op_opcod_seq')")));
        campo("opacao").SetAsString(QStringLiteral("INSERT-Tela Ordem de Produção Cesta Básica"));
    } else {
        campo("opalthorario").SetAsDateTime(DataHoraServidor());
        campo("opaltusuparcod").SetValue(RetornaFuncionarioUsuario());
        campo("opacao").SetAsString(QStringLiteral("UPDATE-Tela Ordem de Produção Cesta Básica"));
    }
    // Called after the code and the audit fields are set, with opcod and opempparcod named as the
    // key of the row.
    MontaSQLGravacao(
        DsOP, QStringLiteral("op"),
        VarArrayOf({Variant(QStringLiteral("opcod")), Variant(QStringLiteral("opempparcod"))}));
}

// Recomputes two figures per item: qtdedisp, the availability less what other baskets entered in
// this edit take, and qtdefin, the need of the typed quantity. With 100 available and another
// basket entered as 10 units of 3 each, qtdedisp is 100 - 30 = 70. Typing 20 for a basket that
// uses 4 each gives qtdefin 80, which ValidaQuantidadeCesta refuses.
void TFormCestaOP::CalculaComposicao()
{
    if (!QueryCBI->Active())
        return;
    const int cesta = EditProCod->Text().trimmed().toInt();
    const double qtde = QuantidadeDigitada();
    QueryCBI->DisableControls();
    for (QueryCBI->First(); !QueryCBI->Eof(); QueryCBI->Next()) {
        const int item = QueryCBI->FieldByName(QStringLiteral("cbiitemprocod")).AsInteger();
        const double qtdeItem = QueryCBI->FieldByName(QStringLiteral("cbiqtde")).AsFloat();
        // An item that is absent from the map, because it has no stock row for the company, counts
        // as 0 available. The basket being typed is left out of the deduction below, since its new
        // quantity replaces the earlier one.
        double disponivel = disponivelItens_.value(item, 0);
        // What the other baskets entered on screen since the last save or cancel take.
        for (const TAlocacaoCesta &a : AlocacoesCesta)
            if (a.Item == item && a.Cesta != cesta)
                disponivel -= a.QtdeCesta * a.QtdeItem;
        QueryCBI->Edit();
        QueryCBI->FieldByName(QStringLiteral("qtdedisp")).SetAsFloat(disponivel);
        QueryCBI->FieldByName(QStringLiteral("qtdefin")).SetAsFloat(qtde * qtdeItem);
        QueryCBI->Post();
    }
    QueryCBI->First();
    QueryCBI->EnableControls();
}

double TFormCestaOP::QuantidadeDigitada() const
{
    const double q = StrToFloatDef(EditQtde->Text().trimmed(), 0);
    return qtdeFracionada_ ? RoundTo(q, -2) : std::round(q);
}

// Empties the entry panel together with the composition and availability loaded for it, so figures
// of one basket cannot be used for the next. AlocacoesCesta is kept, because it belongs to the
// whole edit.
void TFormCestaOP::LimpaEntradaCesta()
{
    for (TEdit *e : {EditProCod, EditProDes, EditEstoque, EditReservada, EditBloqueada,
                     EditDisponivel, EditEmbalagem, EditQtde})
        e->SetText(QString());
    QueryCBI->Close();
    disponivelItens_.clear();
}

void TFormCestaOP::bbModoClick(QObject *)
{
    // The caption is itself the state of the mode: it goes from "Pro." to "Ref.", then "C.B." and
    // back. The key filter of EditProCod and the saved setting both read it.
    const QString atual = bbPro->Caption();
    bbPro->SetCaption(atual == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : atual == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                       : QStringLiteral("Pro."));
}

// Reacts to a code typed by hand. An exit while the lookup list is open is ignored, because the
// focus has only gone to that list.
void TFormCestaOP::EditProCodExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando() || ListagemAberta)
        return;
    auto *lookup = EditProCod->findChild<TCriadorLookup *>();
    if (!lookup)
        return;
    // An emptied code also drops the description, the stock figures and the composition, which
    // would otherwise describe a basket no longer named.
    if (EditProCod->Text().trimmed().isEmpty()) {
        LimpaEntradaCesta();
        return;
    }
    // Leaving the field with the same code neither asks again about a basket already entered nor
    // reads the stock again.
    if (!lookup->CodigoAlterado()) {
        MemorizaDescricoes({EditProDes}, u'p');
        return;
    }
    if (lookup->Executar(EditProCod)) {
        VerificaCestaLancada();
        MostraEstoqueCesta();
    }
}

// Takes the stored composition, one entry per basket and item, before the user changes anything.
// AtualizaReservasOrdem compares it with the order being saved to find removed baskets, and
// recounts its items even when they are gone. It reads the tables and not QueryOPI, so cached
// changes do not show in it.
void TFormCestaOP::MemorizaComposicaoAnterior()
{
    ComposicaoAnterior.clear();
    if (!QueryOPI->Active() || CodigoOrdem() <= 0)
        return;
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral("select opimpopiprocod, opimpprocod, opiqtde, opimpqtde from "
                                   "opimp join opi on opiopcod = opimpopiopcod and opiprocod = "
                                   "opimpopiprocod where opimpopiopcod = :0 order by "
                                   "opimpopiprocod, opimpprocod"));
    q.Params()[0].SetAsInteger(CodigoOrdem());
    q.Open();
    for (; !q.Eof(); q.Next())
        ComposicaoAnterior.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsInteger(),
                                      q.Fields(2).AsFloat(), q.Fields(3).AsFloat()});
}

// Keeps one entry per basket and item. Entering the same basket again overwrites the figures: 10
// units followed by 12 leave 12, not 22, to be deducted for other baskets.
void TFormCestaOP::RegistraAlocacao(int cesta, int item, double qtdeCesta, double qtdeItem)
{
    for (TAlocacaoCesta &a : AlocacoesCesta)
        if (a.Cesta == cesta && a.Item == item) {
            a.QtdeCesta = qtdeCesta;
            a.QtdeItem = qtdeItem;
            return;
        }
    AlocacoesCesta.push_back({cesta, item, qtdeCesta, qtdeItem});
}

// The entries of a removed basket stay with zeros. Zero times zero deducts nothing in
// CalculaComposicao, and entering the basket again fills the same entries.
void TFormCestaOP::ZeraAlocacoesCesta(int cesta)
{
    for (TAlocacaoCesta &a : AlocacoesCesta)
        if (a.Cesta == cesta) {
            a.QtdeCesta = 0;
            a.QtdeItem = 0;
        }
}

void TFormCestaOP::MostraEstoqueCesta()
{
    const int cesta = EditProCod->Text().trimmed().toInt();
    // Also covers the entry that VerificaCestaLancada has just cleared, since an empty text
    // converts to 0.
    if (cesta <= 0)
        return;
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral("Select estqtde,estqtderes,estqtdebloq,") +
                    ExprQtdeDisponivel() +
                    QStringLiteral(" from est where estprocod = :0 and estempparcod =:1"));
    q.Params()[0].SetAsInteger(cesta);
    q.Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    q.Open();
    // Without a stock row for this company the four figures are left blank, which is not the same
    // as a stock of zero.
    const bool tem = !q.IsEmpty();
    EditEstoque->SetText(tem ? NumeroCestaOP(q.Fields(0).AsFloat()) : QString());
    EditReservada->SetText(tem ? NumeroCestaOP(q.Fields(1).AsFloat()) : QString());
    EditBloqueada->SetText(tem ? NumeroCestaOP(q.Fields(2).AsFloat()) : QString());
    EditDisponivel->SetText(tem ? NumeroCestaOP(q.Fields(3).AsFloat()) : QString());
    EditEmbalagem->SetText(
        RetornaValorSQL(QStringLiteral("select uvedes from uve where uveprocod = :0 and uvetipo = "
                                       "'P'"),
                        cesta)
            .AsString());
    // The availability of the items, read once for the composition.
    disponivelItens_.clear();
    // Kept in a map so that CalculaComposicao, which runs on every key in the quantity, does not
    // query the stock each time. The map must be filled before that method is called at the end.
    TQuery d(&dbvux());
    d.SQL().SetText(QStringLiteral("select cbiitemprocod, ") + ExprQtdeDisponivel() +
                    QStringLiteral(" from cbi join est on estprocod = cbiitemprocod where "
                                   "cbicbprocod = :0 and estempparcod = :1"));
    d.Params()[0].SetAsInteger(cesta);
    d.Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    d.Open();
    for (; !d.Eof(); d.Next())
        disponivelItens_.insert(d.Fields(0).AsInteger(), d.Fields(1).AsFloat());
    QueryCBI->Close();
    QueryCBI->Params()[0].SetAsInteger(cesta);
    QueryCBI->Open();
    QueryCBI->FieldByName(QStringLiteral("qtdedisp")).SetDisplayFormat(QStringLiteral("#,##0.##"));
    QueryCBI->FieldByName(QStringLiteral("qtdefin")).SetDisplayFormat(QStringLiteral("#,##0.##"));
    CalculaComposicao();
}

// Keeps a basket from being entered twice in one order. Locate leaves the cursor on the existing
// row, and both answers below act on that row.
void TFormCestaOP::VerificaCestaLancada()
{
    const int cesta = EditProCod->Text().trimmed().toInt();
    if (cesta <= 0 || !QueryOPI->Active() ||
        !QueryOPI->Locate(QStringLiteral("opiprocod"), Variant(cesta)))
        return;
    const QString resposta = PerguntaRegistroExistente();
    PageControl2->SetActivePage(tsInsercao);
    if (resposta == QLatin1String("mrAlterar")) {
        // To change it, the entry is kept and the stored quantity is put in the field.
        // LancaCestaOrdem later finds the same row and overwrites it.
        const double qtde = QueryOPI->FieldByName(QStringLiteral("opiqtde")).AsFloat();
        EditQtde->SetText(qtdeFracionada_ ? FormatFloat(QStringLiteral("0.##"), qtde)
                                          : NumeroCestaOP(qtde));
        if (EditQtde->CanFocus())
            EditQtde->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The allocations are released along with the row, so the items are available again to the
        // other baskets of this edit. The deletion itself is cached and reaches the table only on
        // saving.
        ZeraAlocacoesCesta(cesta);
        QueryOPI->Delete();
    }
    // Reached after a removal and after an answer that was neither change nor remove; the latter
    // leaves the basket in the order untouched.
    LimpaEntradaCesta();
}

// Decides whether the typed basket may enter the order: a product, a quantity above zero, and
// enough of every item in the composition. Each refusal shows its message and tries to put the
// focus on the field to correct.
bool TFormCestaOP::ValidaQuantidadeCesta()
{
    if (EditProCod->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o produto."), MENS_ADVERTENCIA);
        if (EditProCod->CanFocus())
            EditProCod->SetFocus();
        return false;
    }
    // An empty quantity is turned into 0 and falls into the next test, so it gets the same message
    // as a typed zero.
    if (EditQtde->Text().trimmed().isEmpty()) {
        EditQtde->SetText(QStringLiteral("0"));
        EditQtde->SelectAll();
    }
    if (!(QuantidadeDigitada() > 0)) {
        MostraMensagem(QStringLiteral("A quantidade deve ser maior que zero!"), MENS_INFORMACAO);
        if (EditQtde->CanFocus())
            EditQtde->SetFocus();
        return false;
    }
    // With no composition loaded there is nothing to compare, and the quantity is accepted as it
    // is.
    if (!QueryCBI->Active())
        return true;
    // The figures are worked out again because Enter is handled on key press, before the key up
    // that normally refreshes them.
    CalculaComposicao();
    for (QueryCBI->First(); !QueryCBI->Eof(); QueryCBI->Next()) {
        const double final = QueryCBI->FieldByName(QStringLiteral("qtdefin")).AsFloat();
        const double disponivel = QueryCBI->FieldByName(QStringLiteral("qtdedisp")).AsFloat();
        // The small margin absorbs floating point error: 3 times 0.1 gives slightly more than 0.3
        // and would otherwise be refused with exactly 0.3 available. The first item that is short
        // ends the check and stays current in the grid.
        if (final > disponivel + 1e-9) {
            MostraMensagem(
                QStringLiteral("Não existe Ítens de Cesta-Básica sufucientes para produzir essa "
                               "quantidade de Cesta-Básica\r\nÍtem da Cesta: ") +
                    QueryCBI->FieldByName(QStringLiteral("prodes")).AsString() +
                    QStringLiteral("\r\nQtde Disp: ") + FloatToStr(disponivel) +
                    QStringLiteral("\r\nQtde Final:") + FloatToStr(final),
                MENS_ADVERTENCIA);
            if (EditQtde->CanFocus())
                EditQtde->SetFocus();
            return false;
        }
    }
    QueryCBI->First();
    return true;
}

// Puts the checked entry in the cached baskets and records what it takes from each item. It relies
// on ValidaQuantidadeCesta having passed, since it tests neither the code nor the quantity again.
void TFormCestaOP::LancaCestaOrdem()
{
    if (!Editando())
        return;
    const int cesta = EditProCod->Text().trimmed().toInt();
    const double qtde = QuantidadeDigitada();
    // Edit on a basket already there and Append otherwise keep a single row per basket, which the
    // update and delete statements of USOPI need, as they identify a row by order and basket.
    if (QueryOPI->Locate(QStringLiteral("opiprocod"), Variant(cesta)))
        QueryOPI->Edit();
    else
        QueryOPI->Append();
    QueryOPI->FieldByName(QStringLiteral("opiopcod"))
        .SetValue(QueryOP->FieldByName(QStringLiteral("opcod")).Value());
    QueryOPI->FieldByName(QStringLiteral("opiprocod")).SetAsInteger(cesta);
    QueryOPI->FieldByName(QStringLiteral("opiqtde")).SetAsFloat(qtde);
    QueryOPI->Post();
    // The allocations are taken while the composition is still open. LimpaEntradaCesta, called
    // below, closes it and clears the quantity field.
    if (QueryCBI->Active())
        for (QueryCBI->First(); !QueryCBI->Eof(); QueryCBI->Next())
            RegistraAlocacao(cesta,
                             QueryCBI->FieldByName(QStringLiteral("cbiitemprocod")).AsInteger(),
                             qtde, QueryCBI->FieldByName(QStringLiteral("cbiqtde")).AsFloat());
    if (StatusBar1->Panels().Count() > 2)
        StatusBar1->Panels()[2].SetText(QStringLiteral("Qtde de Ítens: ") +
                                        QString::number(QueryOPI->RecordCount()));
    LimpaEntradaCesta();
    PageControl2->SetActivePage(tsCesta);
}

// Brings the stored items and the stock reservation into line with the baskets just applied. It
// must run inside the transaction of GravaOrdem and after ApplyUpdates, because it reads the
// order's rows back from the tables.
void TFormCestaOP::AtualizaReservasOrdem()
{
    const int ordem = CodigoOrdem();
    // The baskets of the order without stored items take their composition (new baskets, and a
    // basket removed and entered again in the same change).
    QSet<int> cestas;
    for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next()) {
        const int cesta = QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger();
        cestas.insert(cesta);
        // A basket that has stored items keeps them, even if its composition in cbi has changed
        // since. The stored quantity is the one for a single basket, so changing only opiqtde
        // needs no new rows here.
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from opimp where opimpopiopcod = :0 and "
                                              "opimpopiprocod = :1"),
                               VarArrayOf({Variant(ordem), Variant(cesta)})))
            ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod,opimpopiprocod,"
                                      "opimpprocod,opimpqtde) select :0, :1, cbiitemprocod, "
                                      "cbiqtde from cbi where cbicbprocod = :1"),
                       VarArrayOf({Variant(ordem), Variant(cesta)}));
    }
    QueryOPI->First();
    // The items of the baskets no longer in the order go with them.
    std::vector<int> produtos;
    // Every former item joins the recount, because an item that left the order must also give up
    // its reservation. There is one entry per item, so the delete for a removed basket is repeated
    // for each; after the first it finds nothing.
    for (const TComposicaoAnterior &c : ComposicaoAnterior) {
        produtos.push_back(c.Item);
        if (!cestas.contains(c.Cesta))
            ExecutaSQL(QStringLiteral("delete from opimp where opimpopiopcod = :0 and "
                                      "opimpopiprocod = :1"),
                       VarArrayOf({Variant(ordem), Variant(c.Cesta)}));
    }
    // Read after the inserts and deletes, so it gives the order's final items. If basket 7 with
    // items 1 and 2 gives way to basket 8 with items 2 and 3, the list goes from 1, 2, 2, 3 to 1,
    // 2, 3.
    const std::vector<int> atuais = ItensOrdemCesta(ordem);
    produtos.insert(produtos.end(), atuais.begin(), atuais.end());
    // Sorting lets unique remove the repeats, which it does only between neighbours. It also makes
    // each save ask for the stock locks in ascending product order, so two saves do not wait for
    // each other in a circle.
    std::sort(produtos.begin(), produtos.end());
    produtos.erase(std::unique(produtos.begin(), produtos.end()), produtos.end());
    // The reservation is the recount of the open orders, under the items' stock locks.
    TravaEstoqueProdutos(Sessao.CodigoEmpresa, produtos);
    TrataReservaCesta(produtos);
}

// Writes the whole order or nothing: an exception leaves the scope before Commit. The caller
// clears the cached updates, and only after this method has returned.
void TFormCestaOP::GravaOrdem(bool nova)
{
    TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
    const int ordem = CodigoOrdem();
    // The status was checked when the edit began, but another user may have produced or excluded
    // the order meanwhile. "for update" holds the row until the transaction ends, so the answer
    // stays true while the rest is written. A new order has no row to lock yet.
    if (!nova) {
        const Variant status = RetornaValorSQL(
            QStringLiteral("select opsta from op where opcod = :0 and opempparcod = :1 for "
                           "update"),
            VarArrayOf({Variant(ordem), Variant(Sessao.CodigoEmpresa)}));
        if (status.AsString() != QLatin1String("AA"))
            throw Exception(MensagemOrdemIndisponivelOP);
    }
    // The header goes first because the baskets name its code; the stored items are then built
    // from the baskets.
    QueryOP->ApplyUpdates();
    QueryOPI->ApplyUpdates();
    AtualizaReservasOrdem();
    GravaObservacaoOrdem();
    transacao.Commit();
}

void TFormCestaOP::tbNovoClick(QObject *)
{
    if (Editando() || !PodeIncluir)
        return;
    // Insert needs an open query, and code 0 opens it without loading an order.
    if (!QueryOP->Active())
        AbrirOrdem(0);
    if (QueryOPI->UpdatesPending())
        QueryOPI->CancelUpdates();
    ComposicaoAnterior.clear();
    AlocacoesCesta.clear();
    QueryOP->Insert();
    // The new record has code 0, so this closes the baskets of the order shown before and leaves
    // an empty list to fill.
    QueryOPAfterScroll();
    PageControl1->SetActivePage(tsOrdem);
    PageControl2->SetActivePage(tsInsercao);
    AtualizaEstado();
    if (EditProCod->CanFocus())
        EditProCod->SetFocus();
}

void TFormCestaOP::tbAlterarClick(QObject *)
{
    if (!TemOrdem() || Editando())
        return;
    // The status is read again because the row on screen may be older than a change made
    // elsewhere. This spares the user an edit that GravaOrdem would refuse, but the binding check
    // is the one made there under the lock.
    const QString status =
        RetornaValorSQL(QStringLiteral("select opsta from op where opcod=:0"), CodigoOrdem())
            .AsString();
    if (status != QLatin1String("AA")) {
        MostraMensagem(MensagemOrdemIndisponivelOP, MENS_INFORMACAO);
        return;
    }
    // Taken before the edit opens, while the tables and the screen still describe the same order.
    MemorizaComposicaoAnterior();
    AlocacoesCesta.clear();
    QueryOP->Edit();
    PageControl1->SetActivePage(tsOrdem);
    AtualizaEstado();
}

// Saves in three stages: Post puts the header in the cache and gives a new order its code, the
// baskets receive that code, and GravaOrdem writes it all. On a failure the cached rows remain, so
// the user can correct and save again.
void TFormCestaOP::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    // Read before Post, which takes the query out of the insert state and would hide that the
    // order is new.
    const bool nova = QueryOP->State() == dsInsert;
    try {
        QueryOP->Post();
    } catch (const EAbort &) {
        return;
    }
    const int ordem = CodigoOrdem();
    // The baskets of a new order take its code.
    if (nova) {
        // The rows were entered with the order's provisional code 0 and have to name the real one
        // before they are applied.
        for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next()) {
            QueryOPI->Edit();
            QueryOPI->FieldByName(QStringLiteral("opiopcod")).SetAsInteger(ordem);
            QueryOPI->Post();
        }
        QueryOPI->First();
    }
    try {
        GravaOrdem(nova);
    } catch (const Exception &e) {
        // Nothing was written: the order goes back to edit with what was entered.
        VoltaEdicaoAposFalha(QueryOP);
        MostraMensagem(QStringLiteral("Problema na gravação!\r\n") + TextoExcecao(e),
                       MENS_ADVERTENCIA);
        AtualizaEstado();
        return;
    }
    // The pending changes are marked as done only after the transaction has committed. Doing it
    // earlier would lose them when the commit fails, and a second attempt would write nothing.
    QueryOP->CommitUpdates();
    QueryOPI->CommitUpdates();
    ComposicaoAnterior.clear();
    AlocacoesCesta.clear();
    // Reopening reads the order back from the tables, including the items created during the save.
    AbrirOrdem(ordem);
}

// Excludes an order by setting its status to "EX"; its rows remain and can still be listed. Only
// an open order is accepted, and this is checked before the question and again under the row lock.
void TFormCestaOP::tbExcluirClick(QObject *)
{
    if (!TemOrdem() || Editando())
        return;
    const int ordem = CodigoOrdem();
    // Gives the reason for refusing, or an empty text when the status is "AA". Both checks share
    // it, so they cannot come to different rules.
    auto recusa = [](const QString &status) -> QString {
        if (status == QLatin1String("PD"))
            return QStringLiteral("Esta Ordem de Produção não pode mais ser excluída pois já foi "
                                  "produzida.");
        if (status != QLatin1String("AA"))
            return QStringLiteral("Esta Ordem de Produção não pode mais ser excluída pois já "
                                  "está excluída.");
        return QString();
    };
    const QString motivo = recusa(
        RetornaValorSQL(QStringLiteral("select opsta from op where opcod = :0"), ordem).AsString());
    if (!motivo.isEmpty()) {
        MostraMensagem(motivo, MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir essa Ordem de Produção?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        // The order's row locked and still open, then its items' stock rows; the recount
        // releases what it held.
        TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
        // The user may have taken a while to answer the question, so the status is read again with
        // the row locked. A reason found now leaves through the exception, before anything is
        // changed.
        const QString agora =
            recusa(RetornaValorSQL(QStringLiteral("select opsta from op where opcod = :0 and "
                                                  "opempparcod = :1 for update"),
                                   VarArrayOf({Variant(ordem), Variant(Sessao.CodigoEmpresa)}))
                       .AsString());
        if (!agora.isEmpty())
            throw Exception(agora);
        // The status changes before the recount because the reservation counts open orders only;
        // in the other order, this one would still be included.
        ExecutaSQL(QStringLiteral("update op set opsta='EX' where opcod=:0 and opempparcod=:1"),
                   VarArrayOf({Variant(ordem), Variant(Sessao.CodigoEmpresa)}));
        const std::vector<int> produtos = ItensOrdemCesta(ordem);
        TravaEstoqueProdutos(Sessao.CodigoEmpresa, produtos);
        TrataReservaCesta(produtos);
        transacao.Commit();
    } catch (const Exception &e) {
        MostraMensagem(QStringLiteral("Problema na exclusão!\r\n") + TextoExcecao(e),
                       MENS_ADVERTENCIA);
        return;
    }
    ComposicaoAnterior.clear();
    AlocacoesCesta.clear();
    MostraMensagem(QStringLiteral("Ordem de produção excluída com sucesso!"), MENS_ADVERTENCIA);
    AbrirOrdem(ordem);
}

void TFormCestaOP::tbBuscarClick(QObject *)
{
    if (Editando())
        return;
    // The open orders of the company made from a proposal, newest first. The company is the
    // session's own code.
    PesquisaRegistroCores(
        QStringLiteral("select opcod,opempparcod,cbpropcod as Proposta,pardes as usuario,"
                       "opcadhorario as DtLanc,opsta as status from op join par on "
                       "opcadusuparcod = parcod join cbprop on cbpropcod = opcbpropcod where "
                       "cast(opcod as varchar(254)) like :0 and opempparcod = ") +
            QString::number(Sessao.CodigoEmpresa) +
            QStringLiteral(" and opsta = 'AA' order by opcod desc"),
        DsOP, QStringLiteral("status"), false, true, &QueryOP->FieldByName(QStringLiteral("opcod")),
        {clRed}, {QStringLiteral("AA")});
    // When the search leaves the query empty, the details are refreshed by hand so that nothing of
    // the former order remains.
    if (QueryOP->Active() && QueryOP->IsEmpty())
        QueryOPAfterScroll();
    AtualizaEstado();
}

// Opens a report for the saved order. The report receives only the order's code, so it cannot show
// changes still in the cache, and printing is refused during an edit.
void TFormCestaOP::ImprimeMapa(const QString &relatorio, const QString &msgEdicao,
                               const QString &msgSemOrdem)
{
    if (Editando()) {
        MostraMensagem(msgEdicao, MENS_INFORMACAO);
        return;
    }
    if (!TemOrdem()) {
        MostraMensagem(msgSemOrdem, MENS_INFORMACAO);
        return;
    }
    QString endereco;
    try {
        // A database function builds the report's address from the company, the report's name and
        // the parameter text; for order 501 that text is "P_OPCOD=501". If the call fails its
        // message is shown and no reader is opened.
        endereco =
            RetornaValorSQL(
                QStringLiteral("select f_retornar_url_jasperreader(:0,:1,:2)"),
                VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(relatorio),
                            Variant(QStringLiteral("P_OPCOD=") + QString::number(CodigoOrdem()))}))
                .AsString();
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    AbreLeitorRelatorio(endereco);
}

void TFormCestaOP::tbImprSepClick(QObject *)
{
    ImprimeMapa(QStringLiteral("kq_cb_mapa_separacao"),
                QStringLiteral("É necessário gravar os dados antes de imprimir o mapa de "
                               "separação."),
                QStringLiteral("Busque uma ordem produção."));
}

void TFormCestaOP::tbImprProdClick(QObject *)
{
    ImprimeMapa(QStringLiteral("kq_cb_mapa_producao"),
                QStringLiteral("É necessário gravar os dados antes de imprimir o mapa de "
                               "produção."),
                QStringLiteral("Busque uma ordem de produção."));
}

// Builds the list page's statement from the filters. Each condition is added together with its
// value, so the parameters set at the end are exactly those named in the text.
void TFormCestaOP::bbSelecionarClick(QObject *)
{
    QStringList l;
    QList<QPair<QString, Variant>> valores;
    l << QStringLiteral("select op.* ,pardes from op join par on parcod = opcadusuparcod where "
                        "opempparcod = :empresa");
    valores << qMakePair(QStringLiteral("empresa"), Variant(Sessao.CodigoEmpresa));
    // The cast to date makes both days count in full: an order entered at 14:30 on the last day is
    // still within the period.
    if (!cbQualquerData->Checked()) {
        l << QStringLiteral("and (cast(opcadhorario as date) between :de and :ate)");
        valores << qMakePair(QStringLiteral("de"), Variant(DateDe->Date()))
                << qMakePair(QStringLiteral("ate"), Variant(DateAte->Date()));
    }
    if (cbStatus->ItemIndex() > 0) {
        l << QStringLiteral("and opsta = :sta");
        valores << qMakePair(QStringLiteral("sta"), Variant(cbStatus->Text()));
    }
    for (const auto &[edit, coluna] : {std::pair<TEdit *, const char *>{EditRelCodigo, "opcod"},
                                       {EditRelProposta, "opcbpropcod"}}) {
        // An empty field is no filter. Text that is not a whole number ends the method here,
        // before the open queries are touched, so the list already shown stays.
        const QString texto = edit->Text().trimmed();
        if (texto.isEmpty())
            continue;
        bool ok = false;
        const int codigo = texto.toInt(&ok);
        if (!ok) {
            MostraMensagem(QStringLiteral("Código inválido: ") + texto, MENS_ADVERTENCIA);
            if (edit->CanFocus())
                edit->SetFocus();
            return;
        }
        // The column name can be joined to the text because it comes from the fixed pairs above,
        // while the typed code travels as a parameter of the same name.
        const QString nome = QString::fromLatin1(coluna);
        l << QStringLiteral("and ") + nome + QStringLiteral(" = :") + nome;
        valores << qMakePair(nome, Variant(codigo));
    }
    static const char *const ordens[] = {"order by opcadhorario ", "order by opcod ",
                                         "order by opcbpropcod ", "order by opsta "};
    // With nothing selected the index is -1, and clamp turns it into 0, the entry date, which
    // keeps the array access within its four entries. Each entry ends in a space so that "desc"
    // can follow.
    const int ordem = std::clamp(cbOrdenar->ItemIndex(), 0, 3);
    l << QString::fromLatin1(ordens[ordem]) +
             (cbCrescente->Checked() ? QString() : QStringLiteral("desc"));
    // The detail queries are closed before the master, so they do not go on showing baskets of a
    // list that is being replaced.
    QueryOPIMPAux->Close();
    QueryOPIAux->Close();
    QueryOPAux->Close();
    QueryOPAux->SQL().SetText(l.join(u'\n'));
    for (const auto &[nome, valor] : valores)
        QueryOPAux->ParamByName(nome).SetValue(valor);
    QueryOPAux->Open();
    // An empty list is passed on by hand, which reopens the two detail queries with code 0 and
    // leaves their grids without rows.
    if (QueryOPAux->IsEmpty())
        QueryOPAuxAfterScroll();
}

// Same cascade as on the order page, with its own queries, so browsing the list does not disturb
// the order open on the other page.
void TFormCestaOP::QueryOPAuxAfterScroll()
{
    QueryOPIAux->Close();
    QueryOPIAux->Params()[0].SetAsInteger(
        QueryOPAux->Active() && !QueryOPAux->IsEmpty()
            ? QueryOPAux->FieldByName(QStringLiteral("opcod")).AsInteger()
            : 0);
    QueryOPIAux->Open();
    if (QueryOPIAux->IsEmpty())
        QueryOPIAuxAfterScroll();
}

void TFormCestaOP::QueryOPIAuxAfterScroll()
{
    // Both parameters come from the basket row itself, so the items shown belong to the pair of
    // order and basket under the cursor, or to 0 and 0 when there is none.
    const bool tem = QueryOPIAux->Active() && !QueryOPIAux->IsEmpty();
    QueryOPIMPAux->Close();
    QueryOPIMPAux->Params()[0].SetAsInteger(
        tem ? QueryOPIAux->FieldByName(QStringLiteral("opiopcod")).AsInteger() : 0);
    QueryOPIMPAux->Params()[1].SetAsInteger(
        tem ? QueryOPIAux->FieldByName(QStringLiteral("opiprocod")).AsInteger() : 0);
    QueryOPIMPAux->Open();
}
