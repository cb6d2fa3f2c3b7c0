/*
 * Drives the settlement of a loading: the user picks a loading, marks its documents, and then
 * either settles them at once, when they have no accounts, or works on their instalments. The
 * loading's code goes from the first page into EditCarCod, SelecionarDocumentos lists its
 * documents, and the marks in QueryNF decide what CarregarParcelas puts in QueryCPRPG. Documents
 * typed in QueryDoc stay in memory until EfetivarParcelas hands both datasets to
 * EfetivarParcelasCarregamento. The marked totals and the return credit are shared by the status
 * bars, the checks and the default of a new document, so they are refreshed after each change.
 * Refusals travel as exceptions up to the button and page handlers, which show them.
 */
#include "transport/effectivation/FormEf.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioJasper.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/NumeroCheque.h"
#include "shell/FormMensSenha.h"
#include "shell/ModeloPrivAcaoUsuario.h"
#include "transport/effectivation/EfetivacaoParcelas.h"
#include "transport/effectivation/SelecaoEfetivacao.h"
#include "transport/effectivation/ServicoEfetivacaoSemContas.h"
#include "transport/loadings/GradesCarregamento.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A guarded pointer: it turns null by itself when the form is destroyed, so it can be tested
// before use.
QPointer<TFormEf> FormEf;

namespace {

// The formats differ in how many integer digits they force: 5 shows one integer digit in the value
// and difference formats, but two ("05") in the total and quantity formats. The difference format
// has a second duty, since DocumentoNovo reads that panel's text back as a number.
const QString EfFormatoValor = QStringLiteral("#,##0.00");
const QString EfFormatoTotal = QStringLiteral("##,#00.00");
const QString EfFormatoQtde = QStringLiteral("##,#00");
const QString EfFormatoDiferenca = QStringLiteral("##,#0.00");

// The lookup queries come in pairs: the "Codigo" one answers a typed code with its description,
// the "Lista" one feeds the search list and takes a `like` pattern. The lookup callbacks choose
// the first for `tipo` 1 and the second for other values.
const QString EfSqlEmpresaCodigo = QStringLiteral(
    "select parfan from emp join par on empparcod=parcod where parsit='A' and parcod = :0");
const QString EfSqlEmpresaLista =
    QStringLiteral("select parcod,parfan from emp join par on empparcod=parcod where parsit='A' "
                   "and parfan like :0 order by parfan");
const QString EfSqlClienteCodigo = QStringLiteral(
    "select pardes from cli join par on cliparcod=parcod and parsit='A' where parcod=:0");
const QString EfSqlClienteLista = QStringLiteral(
    "select parcod as codigo,pardes as razao, parfan as fantasia from cli join par on "
    "cliparcod=parcod and parsit='A' where pardes like :0 order by pardes");
const QString EfSqlMotoristaCodigo = QStringLiteral(
    "select parfan from mot join par on motparcod=parcod where parsit='A' and parcod = :0");
const QString EfSqlMotoristaLista =
    QStringLiteral("select parcod,parfan from mot join par on motparcod=parcod where parsit='A' "
                   "and parfan like :0 order by parfan");
const QString EfSqlCaixaCodigo =
    QStringLiteral("select cxdes as Descricao from cx where cxcod = :0");
const QString EfSqlCaixaLista = QStringLiteral(
    "select cxcod as Codigo, cxdes as Descricao from cx where cxdes like :0 order by cxdes");

// The documents typed on the unfolding page: every written column of `doc` and the
// display-only descriptions; opened empty.
const QString EfSqlDocumentos = QStringLiteral(
    "select docempparcod, doccod, doctipo, docsta, docdvenc, docv, doclanccredcli, "
    "docbaicredcli, docdesc, doctccod, ''::varchar(60) as cobranca, ''::varchar(2) as tctdoc, "
    "docnum, docbancod, ''::varchar(60) as banco, docag, doccc, docdlan, docdpag, docdbai, "
    "docdevparcod, docdsta, docjuros, docdvenco, docfunparcod, docrcaparcod, docnn, docdescb, "
    "docjurosb, doc_d_competencia, doc_cart_codigo, doc_conta_id, ''::varchar(60) as conta, "
    "doc_notafiscal, doc_arq_remessa, docdemi, doc_cc_id, ''::varchar(60) as centro_custo, "
    "doc_cx_ef, docbolimpresso, docefetcxcod, docefetusuparcod, docefetdt, docdonocxcod, "
    "docdonousuparcod, docdonodt, doccarcod, docparc, doctroco, docavalistaparcod from doc "
    "where doccod = 0");

// With `descricao` the edit only displays what a lookup found: it is read-only, skipped by Tab and
// painted in the button colour.
TEdit *EfEdit(QWidget *pai, const QString &nome, bool descricao = false)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    if (descricao) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(clBtnFace);
    }
    return e;
}

TSpeedButton *EfBotao(QWidget *pai, const QString &nome,
                      const QString &texto = QStringLiteral("..."))
{
    auto *b = new TSpeedButton(pai);
    b->SetName(nome);
    b->SetCaption(texto);
    return b;
}

// Callers use the item index as the filter value, so the order of `itens` is part of the contract
// with the queries and reports. The first item starts selected, before any OnChange is attached,
// so building the form runs no selection.
TComboBox *EfCombo(QWidget *pai, const QString &nome, std::initializer_list<const char *> itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(nome);
    for (const char *item : itens)
        c->Items().Add(QString::fromUtf8(item));
    c->SetItemIndex(0);
    return c;
}

// A null label makes a narrow panel meant for a value, a text makes a wide caption panel. Panels
// are later written by index, so in a bar that starts with a caption the values sit at 1, 3, 5 and
// so on; StatusBar5 starts with an empty panel and has them at 2 and 4.
TStatusBar *EfBarra(QWidget *pai, const QString &nome, std::initializer_list<const char *> rotulos)
{
    auto *b = new TStatusBar(pai);
    b->SetName(nome);
    for (const char *rotulo : rotulos) {
        b->Panels().Add().SetWidth(rotulo ? 170 : 90);
        if (rotulo)
            b->Panels()[b->Panels().Count() - 1].SetText(QString::fromUtf8(rotulo));
    }
    return b;
}

void EfNumerico(TEdit *e)
{
    e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
}

// Blank or non-numeric text gives 0, which the tests in this form take as nothing informed.
int EfInteiro(TEdit *e)
{
    return e->Text().trimmed().toInt();
}

QString EfTipoDocumento(TDataSet &d)
{
    return d.FieldByName(QStringLiteral("tctdoc")).AsString().trimmed();
}

} // namespace

// Builds the toolbar, the cash register row and the pages, then applies the user's rights and the
// starting values. The rights are read after the pages exist; that works because the page
// callbacks read permiteAlterarCobranca_ when they run, not when they are created.
TFormEf::TFormEf(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormEf"));
    SetCaption(QStringLiteral("Efetivação de Carregamento"));
    SetKeyPreview(true);
    resize(1300, 680);

    auto *barra = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(barra, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    tbGravar = AdicionaBotao(barra, QStringLiteral("tbGravar"), QStringLiteral("&Efetivar"),
                             QStringLiteral("Efetivar"), 2);
    tbImprimir = AdicionaBotao(barra, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Demonstrativo da efetivação"), 8);
    tbSair = AdicionaBotoesSaida(barra).Sair;
    AdicionaBarraTopo(barra);
    AdicionaBarraTopo(
        CriaPainelTitulo(this, QStringLiteral("EFETIVAÇÃO DE CARREGAMENTO [v25.04.23.01]")));
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbImprimir->OnClick = {this, [this](QObject *s) { tbImprimirClick(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    // The cash register.
    auto *caixa = new QHBoxLayout;
    caixa->addWidget(new TLabel(QStringLiteral("Caixa"), Cliente()));
    EditCXCod = EfEdit(Cliente(), QStringLiteral("EditCXCod"));
    EfNumerico(EditCXCod);
    EditCXCod->setMaximumWidth(80);
    bbCx = EfBotao(Cliente(), QStringLiteral("bbCx"));
    EditCXDes = EfEdit(Cliente(), QStringLiteral("EditCXDes"), true);
    EditCXDes->setMinimumWidth(300);
    caixa->addWidget(EditCXCod);
    caixa->addWidget(bbCx);
    caixa->addWidget(EditCXDes);
    caixa->addStretch();
    v->addLayout(caixa);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    const auto pagina = [this](const QString &nome, const QString &titulo) {
        auto *p = new TTabSheet(PageControl1);
        p->SetName(nome);
        p->SetCaption(titulo);
        return p;
    };
    TbSCar = pagina(QStringLiteral("TbSCar"), QStringLiteral("Carregamentos não efetivados"));
    TbSEfetivacaoCar =
        pagina(QStringLiteral("TbSEfetivacaoCar"), QStringLiteral("Efetivação Carregamento"));
    TbSDesdobramento = pagina(QStringLiteral("TbSDesdobramento"), QStringLiteral("Desdobramento"));
    TbSConsulta = pagina(QStringLiteral("TbSConsulta"), QStringLiteral("Consulta"));
    MontaPaginaCarregamentos();
    MontaPaginaDocumentos();
    MontaPaginaDesdobramento();
    MontaPaginaConsulta();
    // Attached once the pages are built, so PageControl1Change cannot run before the queries and
    // grids it uses exist.
    PageControl1->OnChange = [this](QObject *s) { PageControl1Change(s); };

    // Rights, read once.
    permiteAlterarCobranca_ = ModeloPrivAcaoUsuario::PermitirAlterarCobrancaEfetivacao();
    const bool selecionaCaixa = ModeloPrivAcaoUsuario::PermitirSelecionarCaixaEfetivacao();
    TCriadorLookup::Create(EditCXCod, {EditCXDes}, bbCx, [](QObject *, int tipo, QString &sql) {
        sql = tipo == 1 ? EfSqlCaixaCodigo : EfSqlCaixaLista;
    });
    // Without the right the register cannot be typed or searched, so the one found for the user
    // below is what goes to the settlement. If none is found the edit stays empty, and settling
    // instalments is refused until a register is given.
    EditCXCod->SetReadOnly(!selecionaCaixa);
    bbCx->SetEnabled(selecionaCaixa);
    const TCaixaEfetivacao cx = CaixaDoUsuario(Sessao.CodigoUsuario);
    if (cx.Codigo > 0) {
        EditCXCod->SetText(QString::number(cx.Codigo));
        EditCXDes->SetText(cx.Descricao);
    }
    // The company filter starts at the session's company. It belongs to the first page, but
    // SelecionarDocumentos reads it too, so changing it also changes which documents are listed.
    EditFCarEmpCod->SetText(QString::number(Sessao.CodigoEmpresa));
    EditFCarEmpDes->SetText(RetornaValorSQL(EfSqlEmpresaCodigo, Sessao.CodigoEmpresa).AsString());
    const QDate hoje = QDate::currentDate();
    DTPDe->SetDate(hoje);
    DTPAte->SetDate(hoje);
    PageControl1->SetActivePage(TbSCar);
    // Closing asks for confirmation only when a loading is informed and the current loading row
    // still has an open value. With abertoCar_ at 150.00 the question is asked; at 0 the form
    // closes without it.
    OnCloseQuery = [this](QObject *, bool &podeFechar) {
        if (EfInteiro(EditCarCod) > 0 && abertoCar_ > 0 && !ConfirmaCarregamentoPendente())
            podeFechar = false;
    };
    AtualizarBotaoImprimir();
}

TFormEf::~TFormEf() = default;

void TFormEf::MontaPaginaCarregamentos()
{
    auto *v = new QVBoxLayout(TbSCar);
    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), TbSCar);
    auto *g = new QGridLayout(filtros);
    EditFCarEmpCod = EfEdit(filtros, QStringLiteral("EditFCarEmpCod"));
    bbFCarEmp = EfBotao(filtros, QStringLiteral("bbFCarEmp"));
    EditFCarEmpDes = EfEdit(filtros, QStringLiteral("EditFCarEmpDes"), true);
    EditFCarCliCod = EfEdit(filtros, QStringLiteral("EditFCarCliCod"));
    bbFCarCli = EfBotao(filtros, QStringLiteral("bbFCarCli"));
    EditFCarCliDes = EfEdit(filtros, QStringLiteral("EditFCarCliDes"), true);
    EdtNota = EfEdit(filtros, QStringLiteral("EdtNota"));
    EfNumerico(EdtNota);
    CBCarSituacao =
        EfCombo(filtros, QStringLiteral("CBCarSituacao"), {"Pendentes", "Efetivados", "Todos"});
    g->addWidget(new TLabel(QStringLiteral("Empresa"), filtros), 0, 0);
    g->addWidget(EditFCarEmpCod, 0, 1);
    g->addWidget(bbFCarEmp, 0, 2);
    g->addWidget(EditFCarEmpDes, 0, 3);
    g->addWidget(new TLabel(QStringLiteral("Nota Fiscal"), filtros), 0, 4);
    g->addWidget(EdtNota, 0, 5);
    g->addWidget(new TLabel(QStringLiteral("Cliente"), filtros), 1, 0);
    g->addWidget(EditFCarCliCod, 1, 1);
    g->addWidget(bbFCarCli, 1, 2);
    g->addWidget(EditFCarCliDes, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Situação"), filtros), 1, 4);
    g->addWidget(CBCarSituacao, 1, 5);
    g->setColumnStretch(3, 1);
    v->addWidget(filtros);
    TCriadorLookup::Create(EditFCarEmpCod, {EditFCarEmpDes}, bbFCarEmp,
                           [](QObject *, int tipo, QString &sql) {
                               sql = tipo == 1 ? EfSqlEmpresaCodigo : EfSqlEmpresaLista;
                           });
    TCriadorLookup::Create(EditFCarCliCod, {EditFCarCliDes}, bbFCarCli,
                           [](QObject *, int tipo, QString &sql) {
                               sql = tipo == 1 ? EfSqlClienteCodigo : EfSqlClienteLista;
                           });

    // SelecionarCarregamentos fills this query's parameters from the filters and opens it; the
    // data source does not enter edit by itself, so the grid serves for choosing a loading.
    QueryCar = CriaConsultaEdicao(this, QStringLiteral("QueryCar"), SqlCarregamentosEfetivacao());
    DsCar = new TDataSource(this);
    DsCar->SetDataSet(QueryCar);
    DsCar->SetAutoEdit(false);
    DBGridCar = CriaGradeColunas(TbSCar, QStringLiteral("DBGridCar"), DsCar,
                                 {{"carcod", "Carreg.", 60},
                                  {"carempparcod", "Empresa", 60},
                                  {"carcadhorario", "Data", 120},
                                  {"carsta", "Status", 50},
                                  {"parfan", "Motorista", 180},
                                  {"qttit", "Qtde Tit.", 70},
                                  {"qttitefet", "Qtde Efet.", 70},
                                  {"vl", "Valor", 90},
                                  {"vlaberto", "Valor Aberto", 90},
                                  {"vlefet", "Valor Efet.", 90},
                                  {"situacao", "Situação", 90},
                                  {"carobs", "Observação", 250}});
    v->addWidget(DBGridCar, 1);
    StatusBar5 = EfBarra(TbSCar, QStringLiteral("StatusBar5"),
                         {nullptr, "Qtde de Carregamentos:", nullptr, "Valor Total:", nullptr});
    v->addWidget(StatusBar5);
    DBGridCar->OnDblClick = [this](QObject *s) { DBGridCarDblClick(s); };
    DBGridCar->OnTitleClick = [](TColumn *c) { LocalizaPorColuna(c); };
    DBGridCar->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &r, int, TColumn *c, TGridDrawState estado) {
            DesenhaCelulaGrid(DBGridCar, CorCarregamento(), r, this, estado, c);
        }};
    // Moving to another loading refreshes the total, settled and open values, which the labels of
    // the documents page and the closing question both use.
    QueryCar->AfterScroll = [this](TDataSet &) { AtualizarTotaisCarregamento(); };
    CBCarSituacao->OnChange = [this](QObject *) { SelecionarCarregamentos(); };
}

void TFormEf::MontaPaginaDocumentos()
{
    auto *v = new QVBoxLayout(TbSEfetivacaoCar);
    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), TbSEfetivacaoCar);
    auto *g = new QGridLayout(filtros);
    EditCarCod = EfEdit(filtros, QStringLiteral("EditCarCod"));
    EfNumerico(EditCarCod);
    EditTCCod = EfEdit(filtros, QStringLiteral("EditTCCod"));
    bbTC = EfBotao(filtros, QStringLiteral("bbTC"));
    EditTCTDoc = EfEdit(filtros, QStringLiteral("EditTCTDoc"), true);
    EditTCTDoc->setMaximumWidth(40);
    EditTCDes = EfEdit(filtros, QStringLiteral("EditTCDes"), true);
    // The index goes to the query as the situation filter, and index 0 ("Pendentes") is also what
    // the settlement and unfolding checks are told about, so the first item must stay the pending
    // one.
    CBSituacao = EfCombo(filtros, QStringLiteral("CBSituacao"),
                         {"Pendentes", "Efetivadas", "Canceladas", "Todas"});
    cbTipo = EfCombo(filtros, QStringLiteral("cbTipo"), {"Todas", "Nota Fiscal", "Serviço", "CTe"});
    g->addWidget(new TLabel(QStringLiteral("Carregamento"), filtros), 0, 0);
    g->addWidget(EditCarCod, 0, 1);
    g->addWidget(new TLabel(QStringLiteral("Situação"), filtros), 0, 2);
    g->addWidget(CBSituacao, 0, 3);
    g->addWidget(new TLabel(QStringLiteral("Origem"), filtros), 0, 4);
    g->addWidget(cbTipo, 0, 5);
    g->addWidget(new TLabel(QStringLiteral("Cobrança"), filtros), 0, 6);
    g->addWidget(EditTCCod, 0, 7);
    g->addWidget(bbTC, 0, 8);
    g->addWidget(EditTCTDoc, 0, 9);
    g->addWidget(EditTCDes, 0, 10);
    g->setColumnStretch(10, 1);
    v->addWidget(filtros);
    // The right to change the collection type is looked up when the SQL is requested, because the
    // constructor reads it only after this page is built.
    TCriadorLookup::Create(EditTCCod, {EditTCTDoc, EditTCDes}, bbTC,
                           [this](QObject *, int tipo, QString &sql) {
                               sql = SqlTipoCobrancaEfetivacao(tipo, permiteAlterarCobranca_);
                           });
    // Set after the lookup is created, so this is the handler the button keeps. When the list
    // returns true the documents are selected again at once; otherwise they stay as they are.
    bbTC->OnClick = {this, [this](QObject *) {
                         if (MostraListagem(nullptr, {EditTCCod}, true, true, false,
                                            SqlTipoCobrancaEfetivacao(2, permiteAlterarCobranca_),
                                            {EditTCTDoc, EditTCDes}))
                             SelecionarDocumentos();
                     }};
    CBSituacao->OnChange = [this](QObject *) { SelecionarDocumentos(); };
    cbTipo->OnChange = [this](QObject *) { SelecionarDocumentos(); };

    LabelDica = new TLabel(QStringLiteral("Dica: Selecione a nota com duplo clique e clique no "
                                          "botão Efetivar para efetivação automática. Para "
                                          "desdobrar o título clique em desdobramento."),
                           TbSEfetivacaoCar);
    LabelDica->SetName(QStringLiteral("LabelDica"));
    LabelDica->Font().SetColor(clBlue);
    v->addWidget(LabelDica);

    QueryNF = CriaConsultaEdicao(this, QStringLiteral("QueryNF"), SqlDocumentosEfetivacao());
    DsNF = new TDataSource(this);
    DsNF->SetDataSet(QueryNF);
    DsNF->SetAutoEdit(false);
    DBGrid3 = CriaGradeColunas(TbSEfetivacaoCar, QStringLiteral("DBGrid3"), DsNF,
                               {{"chk", " ", 20},
                                {"tipo", "Origem", 45},
                                {"empparcod", "Empresa", 55},
                                {"numero", "Número", 70},
                                {"sta", "Status", 45},
                                {"dtemi", "Emissão", 110},
                                {"natureza", "Natureza", 70},
                                {"parcod", "Cliente", 60},
                                {"parfan", "Fantasia", 160},
                                {"plpgdes", "Plano Pagto.", 110},
                                {"tcdes", "Cobrança", 110},
                                {"qttit", "Qtde Tit.", 60},
                                {"qttitefet", "Qtde Efet.", 60},
                                {"vl", "Valor", 80},
                                {"vlefet", "Valor Efet.", 80},
                                {"vltotal", "Total", 80},
                                {"creddevol", "Créd. Devol.", 80},
                                {"situacao", "Situação", 80}});
    // The mark column is taken by position, so "chk" must remain the first column of the grid;
    // SelecionarDocumentos also resets the title of column 0.
    GradeNF = TGridCustomizado::Create(DBGrid3);
    GradeNF->DefinirColunaMarcacao(DBGrid3->Columns().Items(0));
    DBGrid3->OnDblClick = [this](QObject *s) { DBGrid3DblClick(s); };
    DBGrid3->OnTitleClick = [this](TColumn *c) { DBGrid3TitleClick(c); };
    DBGrid3->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &r, int, TColumn *c, TGridDrawState estado) {
            DesenhaCelulaGrid(DBGrid3, CorDocumento(), r, this, estado, c);
        }};
    v->addWidget(DBGrid3, 3);

    auto *rodape = new QHBoxLayout;
    // The legend repeats the colours that CorDocumento returns, so a change in one has to be made
    // in the other.
    const auto legenda = [&](const QString &nome, const QString &texto, TColor cor) {
        auto *l = new TLabel(texto, TbSEfetivacaoCar);
        l->SetName(nome);
        l->Font().SetColor(cor);
        rodape->addWidget(l);
    };
    legenda(QStringLiteral("LabelLegPendente"),
            QStringLiteral("Documento não efetivado total ou parcialmente."), clRed);
    legenda(QStringLiteral("LabelLegCancelada"), QStringLiteral("Notas canceladas"), clGray);
    legenda(QStringLiteral("LabelLegSemContas"), QStringLiteral("Notas Sem Contas"), clBlue);
    rodape->addStretch();
    // These labels show the values of the current loading row, written by
    // AtualizarTotaisCarregamento; they are not sums over the documents listed on this page.
    LabelTotal = new TLabel(QStringLiteral("Total: "), TbSEfetivacaoCar);
    LabelTotal->SetName(QStringLiteral("LabelTotal"));
    LabelTotalEfet = new TLabel(QStringLiteral("Total Efet: "), TbSEfetivacaoCar);
    LabelTotalEfet->SetName(QStringLiteral("LabelTotalEfet"));
    LabelTotalPend = new TLabel(QStringLiteral("Total Pendente: "), TbSEfetivacaoCar);
    LabelTotalPend->SetName(QStringLiteral("LabelTotalPend"));
    for (TLabel *l : {LabelTotal, LabelTotalEfet, LabelTotalPend})
        rodape->addWidget(l);
    v->addLayout(rodape);

    // The summaries.
    auto *resumos = new TPageControl(TbSEfetivacaoCar);
    resumos->SetName(QStringLiteral("PageControlResumo"));
    auto *cobranca = new TTabSheet(resumos);
    cobranca->SetName(QStringLiteral("TbSResumoCobranca"));
    cobranca->SetCaption(QStringLiteral("Resumo - Cobrança"));
    auto *operacao = new TTabSheet(resumos);
    operacao->SetName(QStringLiteral("TbSResumoOperacao"));
    operacao->SetCaption(QStringLiteral("Resumo - Operação"));
    // The data source is returned through the reference parameter, so each summary must be created
    // before the grid that takes its source.
    const auto resumo = [this](const QString &nome, const QString &sql, TDataSource *&fonte) {
        auto *q = CriaConsultaEdicao(this, nome, sql);
        fonte = new TDataSource(this);
        fonte->SetDataSet(q);
        fonte->SetAutoEdit(false);
        return q;
    };
    QueryNFResCobOrig =
        resumo(QStringLiteral("QueryNFResCobOrig"), SqlResumoCobrancaOriginal(), DsResCobOrig);
    QueryNFResCobEfet =
        resumo(QStringLiteral("QueryNFResCobEfet"), SqlResumoCobrancaDesdobrada(), DsResCobEfet);
    QueryNFResOp = resumo(QStringLiteral("QueryNFResOp"), SqlResumoOperacao(), DsResOp);
    auto *hc = new QHBoxLayout(cobranca);
    auto *original = new TGroupBox(QStringLiteral("Original"), cobranca);
    auto *vo = new QVBoxLayout(original);
    DBGridResCobOrig = CriaGradeColunas(original, QStringLiteral("DBGridResCobOrig"), DsResCobOrig,
                                        {{"tctdoc", "Tipo", 40},
                                         {"tcdes", "Cobrança", 140},
                                         {"qttit", "Qtde", 50},
                                         {"qttitefet", "Qtde Efet.", 60},
                                         {"vl", "Valor", 80},
                                         {"vlefet", "Valor Efet.", 80}});
    vo->addWidget(DBGridResCobOrig);
    auto *desdobrado = new TGroupBox(QStringLiteral("Desdobrado"), cobranca);
    auto *vd = new QVBoxLayout(desdobrado);
    DBGridResCobEfet =
        CriaGradeColunas(desdobrado, QStringLiteral("DBGridResCobEfet"), DsResCobEfet,
                         {{"doctccod", "Cód.", 40},
                          {"tcdes", "Cobrança", 140},
                          {"qtdoc", "Qtde", 50},
                          {"docv", "Valor", 80}});
    vd->addWidget(DBGridResCobEfet);
    hc->addWidget(original);
    hc->addWidget(desdobrado);
    auto *ho = new QVBoxLayout(operacao);
    DBGridResOp = CriaGradeColunas(operacao, QStringLiteral("DBGridResOp"), DsResOp,
                                   {{"natureza", "Natureza", 80},
                                    {"qttit", "Qtde", 50},
                                    {"qttitefet", "Qtde Efet.", 60},
                                    {"vl", "Valor", 80},
                                    {"vlefet", "Valor Efet.", 80}});
    ho->addWidget(DBGridResOp);
    v->addWidget(resumos, 2);
}

void TFormEf::MontaPaginaDesdobramento()
{
    auto *v = new QVBoxLayout(TbSDesdobramento);
    v->setContentsMargins(2, 2, 2, 2);
    // Created without SQL: the statement depends on the kind of the marked documents and is set by
    // CarregarParcelas at each load.
    QueryCPRPG = CriaConsultaEdicao(this, QStringLiteral("QueryCPRPG"));
    DSCPRPG = new TDataSource(this);
    DSCPRPG->SetDataSet(QueryCPRPG);
    QueryDoc = new TQuery(&dbvux(), this);
    QueryDoc->setObjectName(QStringLiteral("QueryDoc"));
    QueryDoc->SQL().SetText(EfSqlDocumentos);
    // With cached updates a Post only stores the typed document in memory. Nothing reaches `doc`
    // through this grid's editing, and closing the query drops what was typed.
    QueryDoc->SetCachedUpdates(true);
    DsDoc = new TDataSource(this);
    DsDoc->SetDataSet(QueryDoc);

    v->addWidget(new TLabel(QStringLiteral("Títulos a efetivar"), TbSDesdobramento));
    DBGridCPRPG = CriaGradeColunas(TbSDesdobramento, QStringLiteral("DBGridCPRPG"), DSCPRPG,
                                   {{"check", " ", 20},
                                    {"cprpgdvenc", "D.Venc", 80},
                                    {"cprdocnum", "Nota Fiscal", 70},
                                    {"parcela", "Parcela", 80},
                                    {"carcod", "Carreg", 55},
                                    {"devdes", "Devedor", 150},
                                    {"devfan", "Fantasia", 110},
                                    {"cprpgtccod", "Cob.", 40},
                                    {"tcdes", "Tipo de Cobrança", 120},
                                    {"cprpgdpag", "Dt. Pag.", 110},
                                    {"cprpgv", "Valor", 75},
                                    {"cprpgdescv", "Desconto", 65},
                                    {"cprpgbancod", "Banco", 45},
                                    {"bandes", "Nome do Banco", 100},
                                    {"cprpgag", "Agência", 55},
                                    {"cprpgcc", "Conta Corr.", 70},
                                    {"cprpgnumdoc", "Núm. Doc", 80},
                                    {"cpr_conta_id", "Conta", 50},
                                    {"contades", "Descrição da Conta", 120},
                                    {"cpr_cc_id", "C.Custo", 50},
                                    {"ccdes", "Centro de Custo", 120},
                                    {"cprpgnn", "Nosso Num.", 80}});
    v->addWidget(DBGridCPRPG, 3);
    StatusBarParcelas =
        EfBarra(TbSDesdobramento, QStringLiteral("StatusBarParcelas"),
                {"Qtde de documentos:", nullptr, "Total Parcelas a Efetivar:", nullptr,
                 "Vl Total Devolução:", nullptr});
    v->addWidget(StatusBarParcelas);

    auto *titulo = new QHBoxLayout;
    titulo->addWidget(new TLabel(QStringLiteral("Documentos"), TbSDesdobramento));
    bbImprExtPro =
        EfBotao(TbSDesdobramento, QStringLiteral("bbImprExtPro"), QStringLiteral("&Inserir"));
    titulo->addWidget(bbImprExtPro);
    titulo->addStretch();
    v->addLayout(titulo);
    DBGridDoc = CriaGradeColunas(TbSDesdobramento, QStringLiteral("DBGridDoc"), DsDoc,
                                 {{"docdvenc", "D.Venc", 80},
                                  {"doctccod", "Cob.", 40},
                                  {"cobranca", "Tipo de Cobrança", 120},
                                  {"docv", "Valor", 75},
                                  {"doclanccredcli", "Lanç.Créd", 70},
                                  {"docbaicredcli", "Baixa.Créd", 70},
                                  {"doctroco", "Troco", 60},
                                  {"docparc", "Parc.", 40},
                                  {"docnum", "Núm. Doc", 100},
                                  {"docbancod", "Banco", 45},
                                  {"banco", "Nome do Banco", 100},
                                  {"docag", "Agência", 55},
                                  {"doccc", "Conta Corr.", 70},
                                  {"doc_conta_id", "Conta", 50},
                                  {"conta", "Descrição da Conta", 120},
                                  {"doc_cc_id", "C.Custo", 50},
                                  {"centro_custo", "Centro de Custo", 120},
                                  {"docnn", "Nosso Num.", 80}});
    v->addWidget(DBGridDoc, 2);
    StatusBarDocumentos = EfBarra(TbSDesdobramento, QStringLiteral("StatusBarDocumentos"),
                                  {"Qtde de documentos:", nullptr, "Total Parcelas:", nullptr,
                                   "Crédito Cliente:", nullptr, "Devolução Lançada:", nullptr});
    v->addWidget(StatusBarDocumentos);
    StatusBarDiferencas =
        EfBarra(TbSDesdobramento, QStringLiteral("StatusBarDiferencas"),
                {"Diferença de Qtde:", nullptr, "Diferença das Parcelas:", nullptr,
                 "Diferença Devolução:", nullptr});
    v->addWidget(StatusBarDiferencas);

    // The instalments: never inserted or deleted; only the typed columns are editable.
    DBGridCPRPG->SetReadOnly(false);
    for (int i = 0; i < DBGridCPRPG->Columns().Count(); ++i) {
        TColumn *c = DBGridCPRPG->Columns()[i];
        // "check" is deliberately absent: a mark has to go through MarcaParcela or
        // MarcaTodasParcelas, which receive marcadas_ along with the row. A mark typed straight
        // into the cell would leave the count and total behind.
        static const QStringList editaveis = {
            QStringLiteral("cprpgdvenc"),  QStringLiteral("cprpgtccod"),
            QStringLiteral("cprpgdpag"),   QStringLiteral("cprpgbancod"),
            QStringLiteral("cprpgag"),     QStringLiteral("cprpgcc"),
            QStringLiteral("cprpgnumdoc"), QStringLiteral("cpr_conta_id"),
            QStringLiteral("cpr_cc_id"),   QStringLiteral("cprpgnn")};
        c->SetReadOnly(!editaveis.contains(c->FieldName()));
    }
    QueryCPRPG->BeforePost = [](TDataSet &d) { CompletaNumerosParcela(d); };
    DBGridCPRPG->OnDblClick = [this](QObject *s) { DBGridCPRPGDblClick(s); };
    DBGridCPRPG->OnTitleClick = [this](TColumn *c) { DBGridCPRPGTitleClick(c); };
    DBGridCPRPG->OnKeyPress = [this](QObject *s, QChar &k) { DBGridCPRPGKeyPress(s, k); };
    // Insert on the instalments grid adds a document, not an instalment. The key is cleared so
    // that the grid does not handle it as well, and it does nothing special while the settle
    // button is disabled.
    DBGridCPRPG->OnKeyDown = [this](QObject *, int &tecla, TShiftState) {
        if (tecla == VK_INSERT && tbGravar->Enabled()) {
            tecla = 0;
            InserirDocumento();
        }
    };
    // Tracks the columns that hold a code: entering a column registers its value, leaving it looks
    // the code up, and key presses may open the list of codes.
    codigosParcelas_ = std::make_unique<TColunasCodigoDesdobramento>(
        DBGridCPRPG, QStringList{QStringLiteral("cprpgtccod"), QStringLiteral("cprpgbancod"),
                                 QStringLiteral("cpr_conta_id"), QStringLiteral("cpr_cc_id")});
    DBGridCPRPG->OnColEnter = [this](QObject *) { codigosParcelas_->Registra(); };
    DBGridCPRPG->OnColExit = [this](QObject *s) { DBGridCPRPGColExit(s); };

    DBGridDoc->SetReadOnly(false);
    // The descriptions follow from the codes beside them, so they are not typed; otherwise a text
    // could disagree with its code.
    for (const char *somenteLeitura : {"cobranca", "banco", "conta", "centro_custo"})
        for (int i = 0; i < DBGridDoc->Columns().Count(); ++i)
            if (DBGridDoc->Columns()[i]->FieldName() == QLatin1String(somenteLeitura))
                DBGridDoc->Columns()[i]->SetReadOnly(true);
    bbImprExtPro->OnClick = {this, [this](QObject *) { InserirDocumento(); }};
    // One insertion runs through these events in order: BeforeInsert asks the confirmations and
    // counts the existing documents, OnNewRecord fills the row using that count, AfterInsert posts
    // it, BeforePost checks it and AfterPost refreshes the totals. An EAbort in the first one
    // stops the insertion before a row exists.
    QueryDoc->BeforeInsert = [this](TDataSet &) { ConfirmaAntesDeInserir(); };
    QueryDoc->OnNewRecord = [this](TDataSet &d) { DocumentoNovo(d); };
    // A new document, however it was inserted, is posted at once (its checks run) and put back
    // in edit; a refusal was shown and leaves it in insertion.
    QueryDoc->AfterInsert = [](TDataSet &d) {
        // Only the silent EAbort ends here; another exception goes on to whoever asked for the
        // insertion.
        try {
            d.Post();
            d.Edit();
        } catch (const EAbort &) {
        }
    };
    QueryDoc->BeforePost = [this](TDataSet &d) { DocumentoAntesDeGravar(d); };
    QueryDoc->AfterPost = [this](TDataSet &) { AtualizarTotaisDocumentos(); };
    QueryDoc->AfterDelete = [this](TDataSet &) { AtualizarTotaisDocumentos(); };
    // CarregarParcelas closes and reopens this query for each selection, so the validators and
    // formats are attached at every opening instead of once.
    QueryDoc->AfterOpen = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("docdvenc")).OnValidate = [](TField &f) {
            ValidaVencimentoDocumento(f);
        };
        for (const char *valor : {"docv", "doclanccredcli", "docbaicredcli", "doctroco"})
            d.FieldByName(QString::fromLatin1(valor)).SetDisplayFormat(EfFormatoValor);
        TField &numero = d.FieldByName(QStringLiteral("docnum"));
        numero.SetEditLimit(34);
        numero.OnValidate = [](TField &f) { UltimoDocumentoDigitado = f.Text(); };
    };
    // Cancelling an edit raises neither AfterPost nor AfterDelete, yet it changes the totals; the
    // return to browse covers that case.
    DsDoc->OnStateChange = [this](QObject *) {
        if (QueryDoc->State() == dsBrowse)
            AtualizarTotaisDocumentos();
    };
    codigosDocumentos_ = std::make_unique<TColunasCodigoDesdobramento>(
        DBGridDoc, QStringList{QStringLiteral("doctccod"), QStringLiteral("docbancod"),
                               QStringLiteral("doc_conta_id"), QStringLiteral("doc_cc_id")});
    DBGridDoc->OnColEnter = [this](QObject *) { codigosDocumentos_->Registra(); };
    DBGridDoc->OnColExit = [this](QObject *s) { DBGridDocColExit(s); };
    DBGridDoc->OnKeyPress = [this](QObject *s, QChar &k) { DBGridDocKeyPress(s, k); };
    // While the documents are typed only the marked instalments are shown.
    DBGridDoc->OnEnter = [this](QObject *) {
        if (!QueryCPRPG->Active())
            return;
        // With the filter on, the grid stands on a marked instalment whenever there is one, and
        // that current row is what DocumentoNovo copies from.
        QueryCPRPG->SetFilter(QStringLiteral(" check = 'X' "));
        QueryCPRPG->SetFiltered(true);
    };
    DBGridDoc->OnExit = [this](QObject *) {
        // Leaving the documents shows the unmarked instalments again, so that they can be marked.
        if (QueryCPRPG->Active())
            QueryCPRPG->SetFiltered(false);
    };
}

void TFormEf::MontaPaginaConsulta()
{
    auto *v = new QVBoxLayout(TbSConsulta);
    auto *filtros = new TGroupBox(QStringLiteral("Demonstrativo de Efetivação"), TbSConsulta);
    auto *g = new QGridLayout(filtros);
    DTPDe = new TDateTimePicker(filtros);
    DTPDe->SetName(QStringLiteral("DTPDe"));
    DTPAte = new TDateTimePicker(filtros);
    DTPAte->SetName(QStringLiteral("DTPAte"));
    EditMotCod = EfEdit(filtros, QStringLiteral("EditMotCod"));
    bbMot = EfBotao(filtros, QStringLiteral("bbMot"));
    EditMotDes = EfEdit(filtros, QStringLiteral("EditMotDes"), true);
    EditFiltroCarCod = EfEdit(filtros, QStringLiteral("EditFiltroCarCod"));
    EfNumerico(EditFiltroCarCod);
    // The report receives the index plus one: "Carregamento" goes as 1, "Motorista" as 2 and
    // "Geral" as 3, so the order of the items matters. The situation combo below works the same
    // way.
    cbGrupo = EfCombo(filtros, QStringLiteral("cbGrupo"), {"Carregamento", "Motorista", "Geral"});
    CbFiltroSit = EfCombo(filtros, QStringLiteral("CbFiltroSit"),
                          {"Todas", "Somente Efetivadas", "Somente Não Efetivadas"});
    bbSelAb = EfBotao(filtros, QStringLiteral("bbSelAb"), QStringLiteral("&Imprimir"));
    // The last widget placed on a grid row advances `linha`, so a new filter must keep that
    // increment at the end of its row.
    int linha = 0;
    g->addWidget(new TLabel(QStringLiteral("Período"), filtros), linha, 0);
    g->addWidget(DTPDe, linha, 1);
    g->addWidget(new TLabel(QStringLiteral("a"), filtros), linha, 2);
    g->addWidget(DTPAte, linha++, 3);
    g->addWidget(new TLabel(QStringLiteral("Motorista"), filtros), linha, 0);
    g->addWidget(EditMotCod, linha, 1);
    g->addWidget(bbMot, linha, 2);
    g->addWidget(EditMotDes, linha++, 3);
    g->addWidget(new TLabel(QStringLiteral("Carregamento"), filtros), linha, 0);
    g->addWidget(EditFiltroCarCod, linha++, 1);
    g->addWidget(new TLabel(QStringLiteral("Agrupar por"), filtros), linha, 0);
    g->addWidget(cbGrupo, linha++, 1);
    g->addWidget(new TLabel(QStringLiteral("Situação"), filtros), linha, 0);
    g->addWidget(CbFiltroSit, linha++, 1);
    g->addWidget(bbSelAb, linha++, 1);
    g->setColumnStretch(3, 1);
    v->addWidget(filtros);
    v->addStretch();
    TCriadorLookup::Create(EditMotCod, {EditMotDes}, bbMot, [](QObject *, int tipo, QString &sql) {
        sql = tipo == 1 ? EfSqlMotoristaCodigo : EfSqlMotoristaLista;
    });
    bbSelAb->OnClick = {this, [this](QObject *s) { bbSelAbClick(s); }};
}

// Takes the server's time once per showing; the marking routines receive this same value for each
// instalment marked afterwards. The totals are then shown from zero, which may happen before
// CarregarParcelas has opened QueryDoc.
void TFormEf::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    dataHora_ = DataHoraServidor();
    IniciaFormulario(this);
    marcadas_ = {};
    MostraTotaisParcelas();
}

// The up and down arrows skip the base handler and are left to the focused control, such as a grid
// moving its row. F1 is answered here with the page control as context and cleared, so it is not
// handled twice.
void TFormEf::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_UP || key == VK_DOWN)
        return;
    if (key == VK_F1) {
        key = 0;
        TrataTeclasFormulario(nullptr, VK_F1, 54, PageControl1, this);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormEf::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryCPRPG);
    FechaFormularioDataSet(this, QueryDoc);
    TFormBase::FormClose(sender, action);
}

// ---- Page 0 ----

void TFormEf::SelecionarCarregamentos()
{
    TFiltroCarregamentosEfetivacao f;
    f.Empresa = EfInteiro(EditFCarEmpCod);
    f.Nota = EfInteiro(EdtNota);
    f.Cliente = EfInteiro(EditFCarCliCod);
    // An index of -1, when no item is selected, becomes 0 and so means pending.
    f.Situacao = qBound(0, CBCarSituacao->ItemIndex(), 2);
    QueryCar->Close();
    QueryCar->Params().SetValues(ParametrosCarregamentosEfetivacao(f));
    AbreTabela(*QueryCar);
    for (const char *valor : {"vl", "vlaberto", "vlefet"})
        QueryCar->FieldByName(QString::fromLatin1(valor))
            .SetDisplayFormat(EfFormatoValor)
            .SetEditFormat(EfFormatoValor); // the coloured cells are drawn by the edit format
    // Counted and summed row by row without moving the cursor.
    double total = 0;
    for (int k = 0; k < QueryCar->DisplayRowCount(); ++k) {
        TDataSetRowScope linha(*QueryCar, k);
        if (linha.Valid())
            total += QueryCar->FieldByName(QStringLiteral("vl")).AsFloat();
    }
    StatusBar5->Panels()[2].SetText(FormatFloat(EfFormatoTotal, QueryCar->RecordCount()));
    StatusBar5->Panels()[4].SetText(FormatFloat(EfFormatoTotal, total));
    // Called directly so that an empty result also resets the stored values and labels to zero.
    AtualizarTotaisCarregamento();
}

// Copies the values of the current loading row into the form's fields and labels; a closed or
// empty query gives zeros. The open value kept here is the one that decides whether closing the
// form asks for confirmation.
void TFormEf::AtualizarTotaisCarregamento()
{
    const bool linha = QueryCar->Active() && !QueryCar->IsEmpty();
    const auto valor = [&](const char *campo) {
        return linha ? QueryCar->FieldByName(QString::fromLatin1(campo)).AsFloat() : 0.0;
    };
    totalCar_ = valor("vl");
    abertoCar_ = valor("vlaberto");
    efetCar_ = valor("vlefet");
    LabelTotal->SetCaption(QStringLiteral("Total: ") + FormatFloat(EfFormatoValor, totalCar_));
    LabelTotalEfet->SetCaption(QStringLiteral("Total Efet: ") +
                               FormatFloat(EfFormatoValor, efetCar_));
    LabelTotalPend->SetCaption(QStringLiteral("Total Pendente: ") +
                               FormatFloat(EfFormatoValor, abertoCar_));
}

TColor TFormEf::CorCarregamento() const
{
    // Read while a cell is being painted, so it depends on the query standing on the row being
    // drawn.
    return QueryCar->FieldByName(QStringLiteral("situacao")).AsString() == QLatin1String("PENDENTE")
               ? clRed
               : clWindowText;
}

// The first matching rule wins: cancelled, then without accounts, then pending. A pending document
// without accounts is therefore blue, not red, and a cancelled one is gray whatever its accounts.
TColor TFormEf::CorDocumento() const
{
    const QString situacao = QueryNF->FieldByName(QStringLiteral("situacao")).AsString();
    if (situacao == QLatin1String("CANCELADO"))
        return clGray;
    if (QueryNF->FieldByName(QStringLiteral("temconta")).AsString() == QLatin1String("N"))
        return clBlue;
    if (situacao == QLatin1String("PENDENTE"))
        return clRed;
    return clWindowText;
}

void TFormEf::DBGridCarDblClick(QObject *)
{
    if (!QueryCar->Active() || QueryCar->IsEmpty())
        return;
    // The code is set before the page changes and the documents are selected, because
    // SelecionarDocumentos takes the loading from this edit.
    EditCarCod->SetText(QueryCar->FieldByName(QStringLiteral("carcod")).AsString());
    PageControl1->SetActivePage(TbSEfetivacaoCar);
    SelecionarDocumentos();
    // Runs after the page change, since the print button depends on the active page as well as on
    // the loading.
    AtualizarBotaoImprimir();
}

// ---- Page 1 ----

void TFormEf::SelecionarDocumentos()
{
    // A missing loading is reported here and ends the method normally, without an exception, so
    // the caller carries on and QueryNF keeps its previous rows.
    if (EfInteiro(EditCarCod) <= 0) {
        MostraMensagem(QStringLiteral("Informe o carregamento."), MENS_ADVERTENCIA);
        EditCarCod->SetFocus();
        return;
    }
    TFiltroDocumentosEfetivacao f;
    f.Carregamento = EfInteiro(EditCarCod);
    f.Empresa = EfInteiro(EditFCarEmpCod);
    f.Situacao = qBound(0, CBSituacao->ItemIndex(), 3);
    f.Origem = qBound(0, cbTipo->ItemIndex(), 3);
    f.TipoCobranca = EfInteiro(EditTCCod);
    QueryNF->Close();
    QueryNF->Params().SetValues(ParametrosDocumentosEfetivacao(f));
    AbreTabela(*QueryNF);
    // The rows are there to be marked; the other columns are kept from being edited.
    SomenteCampoEditavel(*QueryNF, QStringLiteral("chk"));
    for (const char *valor : {"vl", "vlefet", "vltotal", "creddevol"})
        QueryNF->FieldByName(QString::fromLatin1(valor))
            .SetDisplayFormat(EfFormatoValor)
            .SetEditFormat(EfFormatoValor);
    // The reopened list starts a new marking, so the title of the mark column loses its "X".
    DBGrid3->Columns().Items(0)->Title().SetCaption(QString());
    for (TQuery *q : {QueryNFResCobOrig, QueryNFResCobEfet, QueryNFResOp}) {
        q->Close();
        q->Params().SetValues(ParametrosResumosEfetivacao(f.Carregamento));
        AbreTabela(*q);
        // The summaries do not share the same columns: the unfolded one has "docv", the others
        // "vl" and "vlefet". FindField returns null for a missing column, where FieldByName would
        // raise an error.
        for (const char *valor : {"vl", "vlefet", "docv"})
            if (TField *campo = q->FindField(QString::fromLatin1(valor)))
                campo->SetDisplayFormat(EfFormatoValor);
    }
    AtualizarTotaisCarregamento();
}

void TFormEf::DBGrid3DblClick(QObject *)
{
    if (QueryNF->Active() && !QueryNF->IsEmpty())
        GradeNF->InverterMarcacao();
}

void TFormEf::DBGrid3TitleClick(TColumn *coluna)
{
    GradeNF->GridTitleClick(coluna);
}

bool TFormEf::PossuiContas()
{
    // The `::` is needed: inside the class the plain name means this method, not the function that
    // takes the list of marked documents.
    return ::PossuiContas(DocumentosMarcados(*QueryNF));
}

int TFormEf::TipoEfetivacaoSelecionada()
{
    // The kind comes from the documents marked now, so CarregarParcelas and EfetivarParcelas ask
    // again instead of keeping an earlier answer.
    return ::TipoEfetivacaoSelecionada(DocumentosMarcados(*QueryNF));
}

void TFormEf::AtualizarBotaoImprimir()
{
    // Printing needs both the documents page and a loading, because the report is limited to the
    // code in EditCarCod. The handlers that change either one call this at their end.
    tbImprimir->SetEnabled(PageControl1->ActivePage() == TbSEfetivacaoCar &&
                           EfInteiro(EditCarCod) > 0);
}

// Settles or forwards the marked documents. Those with accounts go to the unfolding page with
// their instalments loaded and marked, for the user to confirm there with a second press of the
// button; those without accounts are settled here after a question.
void TFormEf::EfetivarDocumentos()
{
    // A mark still in edit is posted first, so that the list of marked documents is built from
    // stored rows.
    if (QueryNF->State() == dsEdit)
        QueryNF->Post();
    const QList<TDocumentoMarcado> marcados =
        QueryNF->Active() ? DocumentosMarcados(*QueryNF) : QList<TDocumentoMarcado>{};
    // A refusal leaves as an exception and is shown by tbGravarClick. The second argument tells
    // whether the list is filtered by pending documents.
    ValidarEfetivacaoDocumentos(marcados, CBSituacao->ItemIndex() == 0);
    if (::PossuiContas(marcados)) {
        PageControl1->SetActivePage(TbSDesdobramento);
        CarregarParcelas();
        // Acts as a click on the mark column's title, which marks all when the title is blank.
        // CarregarParcelas has just blanked it, so this marks the instalments instead of unmarking
        // them; the order of the two calls matters.
        if (QueryCPRPG->Active() && !QueryCPRPG->IsEmpty())
            DBGridCPRPGTitleClick(DBGridCPRPG->Columns().Items(0));
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja efetivar as notas sem conta "
                                      "selecionadas?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // The service works straight on QueryNF and its marks, so the query must stay open until it
    // returns. The documents are then selected again to show their new situation.
    TServicoEfetivacaoSemContas servico(::TipoEfetivacaoSelecionada(marcados));
    servico.Efetivar(*QueryNF);
    PageControl1->SetActivePage(TbSEfetivacaoCar);
    SelecionarDocumentos();
}

void TFormEf::tbSelecionarClick(QObject *)
{
    try {
        if (PageControl1->ActivePage() == TbSCar)
            SelecionarCarregamentos();
        else if (PageControl1->ActivePage() == TbSEfetivacaoCar)
            SelecionarDocumentos();
        else if (PageControl1->ActivePage() == TbSDesdobramento) {
            CarregarParcelas();
            // With no instalment loaded there is nothing to work on here, so the user goes back to
            // a refreshed list of loadings.
            if (!QueryCPRPG->Active() || QueryCPRPG->IsEmpty()) {
                PageControl1->SetActivePage(TbSCar);
                SelecionarCarregamentos();
            }
        }
    } catch (const TExcecaoEdit &e) {
        // The handlers are tried in order, so the specific exception comes before the general one.
        // This one may name the control at fault, which gets the focus; the null test covers an
        // exception raised without a control.
        if (TControl *c = e.Controle())
            c->SetFocus();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
    // Outside the try, so the button is brought up to date after a refusal as well.
    AtualizarBotaoImprimir();
}

// The button's meaning depends on the page: on the documents page it settles or forwards the
// marked documents, on the unfolding page it settles the instalments, and on the others it does
// nothing.
void TFormEf::tbGravarClick(QObject *)
{
    try {
        if (PageControl1->ActivePage() == TbSEfetivacaoCar)
            EfetivarDocumentos();
        else if (PageControl1->ActivePage() == TbSDesdobramento)
            EfetivarParcelas();
    } catch (const TRecusaEfetivacao &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        // When the refusal is about the situation filter, the user is taken to that combo to
        // correct it.
        if (e.FiltroSituacao()) {
            PageControl1->SetActivePage(TbSEfetivacaoCar);
            CBSituacao->SetFocus();
        }
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
    AtualizarBotaoImprimir();
}

// Runs the work of the page being entered. Going to the unfolding page by its tab has to pass the
// same kind of check as going there by the button, and a refusal sends the user back to the
// documents.
void TFormEf::PageControl1Change(QObject *)
{
    try {
        if (PageControl1->ActivePage() == TbSCar)
            SelecionarCarregamentos();
        else if (PageControl1->ActivePage() == TbSDesdobramento) {
            if (QueryNF->State() == dsEdit)
                QueryNF->Post();
            // A query that was never opened counts as no document marked, and the check decides
            // what to say about it.
            ValidarDesdobramentoDocumentos(QueryNF->Active() ? DocumentosMarcados(*QueryNF)
                                                             : QList<TDocumentoMarcado>{},
                                           CBSituacao->ItemIndex() == 0);
            CarregarParcelas();
        }
    } catch (const TRecusaEfetivacao &e) {
        // The page goes back before the message appears, so the unfolding page is not left active
        // with nothing validated behind it.
        PageControl1->SetActivePage(TbSEfetivacaoCar);
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        if (e.FiltroSituacao())
            CBSituacao->SetFocus();
    } catch (const EAbort &) {
        // A silent abort shows no message, but the page still has to go back.
        PageControl1->SetActivePage(TbSEfetivacaoCar);
    } catch (const Exception &e) {
        PageControl1->SetActivePage(TbSEfetivacaoCar);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
    AtualizarBotaoImprimir();
}

TRelatorioVisualizador TFormEf::RelatorioDemonstrativo() const
{
    TRelatorioVisualizador r(QStringLiteral("ov_demonstrativo_efetivacao"));
    r.AdicionarParametro(QStringLiteral("P_CAR"), EditCarCod->Text().trimmed());
    return r;
}

void TFormEf::tbImprimirClick(QObject *)
{
    RelatorioDemonstrativo().Gerar(frVisualizar);
}

void TFormEf::bbSelAbClick(QObject *)
{
    // Dates go as yyyy-MM-dd, whatever format the pickers show, and the combos go as 1-based
    // numbers. A driver or loading left blank is sent as an empty value.
    QString parametros =
        MontaParametroURL(QStringLiteral("P_DTDE"),
                          DTPDe->Date().toString(QStringLiteral("yyyy-MM-dd"))) +
        MontaParametroURL(QStringLiteral("P_DTATE"),
                          DTPAte->Date().toString(QStringLiteral("yyyy-MM-dd"))) +
        MontaParametroURL(QStringLiteral("P_MOT"), EditMotCod->Text().trimmed()) +
        MontaParametroURL(QStringLiteral("P_CAR"), EditFiltroCarCod->Text().trimmed()) +
        MontaParametroURL(QStringLiteral("P_GRUPO"), QString::number(cbGrupo->ItemIndex() + 1)) +
        MontaParametroURL(QStringLiteral("P_SITUACAO"),
                          QString::number(CbFiltroSit->ItemIndex() + 1));
    AbreGerenciadorImpressao(QStringLiteral("EFETIVACAO"), parametros);
}

// ---- Page 2 ----

double TFormEf::DiferencaDevolucao() const
{
    // What is left of the return credit: with 300.00 on the marked documents and 120.00 already
    // launched in typed ones the result is 180.00. EfetivarParcelas passes it on as the amount the
    // marked instalments must cover.
    return devolucaoTotal_ - TotaisDocumentos(*QueryDoc).DevolucaoLancada;
}

// Starts the refresh chain: this method writes the instalments' bar, then the documents' bar,
// which in turn writes the differences. Calling it after a change in the marks is enough to bring
// the bars into agreement.
void TFormEf::MostraTotaisParcelas()
{
    StatusBarParcelas->Panels()[1].SetText(FormatFloat(EfFormatoQtde, marcadas_.Quantidade));
    StatusBarParcelas->Panels()[3].SetText(FormatFloat(EfFormatoTotal, marcadas_.Total));
    StatusBarParcelas->Panels()[5].SetText(FormatFloat(EfFormatoValor, devolucaoTotal_));
    AtualizarTotaisDocumentos();
}

void TFormEf::AtualizarTotaisDocumentos()
{
    const TTotaisDocumentos t = TotaisDocumentos(*QueryDoc);
    StatusBarDocumentos->Panels()[1].SetText(FormatFloat(EfFormatoQtde, t.Quantidade));
    StatusBarDocumentos->Panels()[3].SetText(FormatFloat(EfFormatoTotal, t.Total));
    StatusBarDocumentos->Panels()[5].SetText(
        FormatFloat(EfFormatoValor, CreditoDisponivelCliente()));
    StatusBarDocumentos->Panels()[7].SetText(FormatFloat(EfFormatoValor, t.DevolucaoLancada));
    AtualizarDiferencas();
}

// Marked instalments less typed documents: 3 instalments of 900.00 in all against 2 documents of
// 600.00 give a difference of 1 and 300.00. A negative result means more was typed than marked.
void TFormEf::AtualizarDiferencas()
{
    const TTotaisDocumentos t = TotaisDocumentos(*QueryDoc);
    StatusBarDiferencas->Panels()[1].SetText(
        FormatFloat(EfFormatoQtde, marcadas_.Quantidade - t.Quantidade));
    // This text is more than display: DocumentoNovo reads it back as the value of the next
    // document, so the panel index and a readable number format must be kept.
    StatusBarDiferencas->Panels()[3].SetText(
        FormatFloat(EfFormatoDiferenca, marcadas_.Total - t.Total));
    StatusBarDiferencas->Panels()[5].SetText(
        FormatFloat(EfFormatoDiferenca, devolucaoTotal_ - t.DevolucaoLancada));
}

double TFormEf::CreditoDisponivelCliente()
{
    // The `::` reaches the function that works on a dataset; the bare name would resolve to this
    // method.
    return ::CreditoDisponivelCliente(*QueryDoc);
}

// Rebuilds the unfolding page from the marks in QueryNF: it gathers the documents' codes, their
// company and their return credit, loads the instalments and empties the typed documents. It
// reports its own errors, so callers must look at whether QueryCPRPG is open and has rows.
void TFormEf::CarregarParcelas()
{
    // A confirmation given for instalments already processed holds for one load only; the new
    // selection asks again.
    retornoConfirmado_ = false;
    QList<int> codigos;
    int empresa = 0;
    devolucaoTotal_ = 0;
    if (QueryNF->Active()) {
        if (QueryNF->State() == dsEdit)
            QueryNF->Post();
        // Rows are read through a scope, so the documents grid keeps its position while its marks
        // are gathered.
        for (int k = 0; k < QueryNF->DisplayRowCount(); ++k) {
            TDataSetRowScope linha(*QueryNF, k);
            if (!linha.Valid() ||
                QueryNF->FieldByName(QStringLiteral("chk")).AsString().trimmed() !=
                    QLatin1String("X"))
                continue;
            const int codigo = QueryNF->FieldByName(QStringLiteral("codigo")).AsInteger();
            // The company is taken from the first marked document, before its code is added, and
            // is used for the whole query of instalments.
            if (codigos.isEmpty())
                empresa = QueryNF->FieldByName(QStringLiteral("empparcod")).AsInteger();
            // A code is kept once: marked rows with codes 15, 15 and 18 leave two codes, and
            // documentosMarcados_ becomes 2.
            if (!codigos.contains(codigo))
                codigos.append(codigo);
            devolucaoTotal_ += QueryNF->FieldByName(QStringLiteral("creddevol")).AsFloat();
        }
    }
    // ConfirmaAntesDeInserir asks for a password when this is above 1.
    documentosMarcados_ = int(codigos.size());
    // With nothing marked the method stops before closing the queries, so both grids keep what
    // they showed.
    if (codigos.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos um item para efetivação"),
                       MENS_ADVERTENCIA);
        return;
    }
    try {
        // The title, the counters and the rows are reset together, because the title's "X" and
        // marcadas_ describe marks that the reload throws away.
        DBGridCPRPG->Columns().Items(0)->Title().SetCaption(QString());
        marcadas_ = {};
        QueryCPRPG->Close();
        // The filter of marked rows may still be on from the documents grid, and it would hide the
        // freshly loaded instalments.
        QueryCPRPG->SetFiltered(false);
        // The statement changes with the kind of document and is set before the values, since the
        // parameters come from its text.
        QueryCPRPG->SQL().SetText(SqlParcelasDesdobramento(TipoEfetivacaoSelecionada()));
        QueryCPRPG->Params().SetValues(
            ParametrosParcelasDesdobramento(empresa, codigos, EfInteiro(EditCarCod)));
        AbreTabela(*QueryCPRPG);
        QueryCPRPG->FieldByName(QStringLiteral("cprpgv")).SetDisplayFormat(EfFormatoValor);
        // Reopening discards the documents typed for the previous selection, which exist only in
        // the query's cache.
        QueryDoc->Close();
        QueryDoc->Open();
        MostraTotaisParcelas();
        if (DBGridCPRPG->isVisible())
            DBGridCPRPG->setFocus();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // Shown and not passed on: after a failure the query may be closed, which is why the
        // callers test it.
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormEf::DBGridCPRPGDblClick(QObject *)
{
    if (!QueryCPRPG->Active() || QueryCPRPG->IsEmpty())
        return;
    // The new mark is the opposite of the current one, and marcadas_ goes along so that the count
    // and total follow the change without adding up the grid again.
    MarcaParcela(*QueryCPRPG, !ParcelaMarcada(*QueryCPRPG), dataHora_, marcadas_);
    MostraTotaisParcelas();
}

void TFormEf::DBGridCPRPGTitleClick(TColumn *coluna)
{
    if (!coluna || !QueryCPRPG->Active() || QueryCPRPG->IsEmpty())
        return;
    if (coluna->Index() == 0) {
        // The title's caption holds the state of the mark-all switch: blank means this click marks
        // and then shows "X", while "X" means it unmarks and goes blank. It is changed only after
        // the marking has ended without an error.
        const bool marca = coluna->Title().Caption() != QLatin1String("X");
        {
            // The wait window lasts as long as this inner block and is gone before the totals are
            // shown, also when the marking fails.
            TAguardeEscopo aguarde; // "Processando Dados"
            MarcaTodasParcelas(*QueryCPRPG, marca, dataHora_, marcadas_);
        }
        coluna->Title().SetCaption(marca ? QStringLiteral("X") : QString());
        MostraTotaisParcelas();
        return;
    }
    LocalizaPorColuna(coluna, QStringLiteral("Busca de Parcelas"),
                      QStringLiteral("Parcela não encontrada."));
}

void TFormEf::DBGridCPRPGKeyPress(QObject *, QChar &key)
{
    // The code columns look at the key first and may use it to open their list; only a key they
    // leave is treated below.
    if (codigosParcelas_->Lista(key))
        return;
    // The mark column is read-only, so the space bar does what a double click does. Clearing the
    // key keeps the space from being typed into the cell.
    if (key == QLatin1Char(' ')) {
        key = QChar();
        DBGridCPRPGDblClick(DBGridCPRPG);
    } else if (key == QLatin1Char('\r')) {
        AvancaColunaGrid(DBGridCPRPG, key);
        key = QChar();
    }
}

void TFormEf::DBGridCPRPGColExit(QObject *)
{
    codigosParcelas_->Busca();
}

QString TFormEf::RetornaSQLGrid(const QString &coluna, int tipo) const
{
    return SQLColunaCodigoDesdobramento(coluna, tipo);
}

void TFormEf::InserirDocumento()
{
    // There is nothing to unfold until CarregarParcelas has opened the query.
    if (!QueryDoc->Active())
        return;
    try {
        // An EAbort here means the user declined one of the confirmations, so no row was added. A
        // document refused while being posted is different: AfterInsert absorbs it, and the code
        // below still refreshes the totals and puts the focus on the grid.
        QueryDoc->Append(); // AfterInsert posts it
    } catch (const EAbort &) {
        return;
    }
    AtualizarTotaisDocumentos();
    if (DBGridDoc->isVisible() && DBGridDoc->isEnabled())
        DBGridDoc->setFocus();
}

// Decides whether a document may be added. Working on several marked documents needs a password at
// each insertion, while an instalment already processed needs it once per load. With two documents
// marked and a processed instalment, three accepted insertions ask the first question three times
// and the second once.
void TFormEf::ConfirmaAntesDeInserir()
{
    // Counted now because the new row is not there yet; DocumentoNovo numbers the document from
    // this figure.
    documentosAntes_ = TotaisDocumentos(*QueryDoc).Quantidade;
    if (documentosMarcados_ > 1 &&
        ConfirmaAcaoComSenha(QStringLiteral("Você selecionou mais de um Item para desdobrar ao "
                                            "mesmo tempo.\r\nTem certeza que deseja realmente "
                                            "desdobrar esses títulos?")) != mrYes)
        throw EAbort();
    if (!QueryCPRPG->Active() || QueryCPRPG->IsEmpty() || retornoConfirmado_)
        return;
    // The current instalment counts as processed when `cde` links it to a document. A lookup that
    // yields 0 means no link, and the insertion goes on without the second question.
    const bool processado =
        RetornaValorSQL(
            QStringLiteral(" select coalesce(cdecprpgcod,0)  from cde  where "
                           "cdecprpgcprempparcod = :0  and cdecprpgcprcod = :1  and "
                           "cdecprpgcod = :2 "),
            VarArrayOf({QueryCPRPG->FieldByName(QStringLiteral("cprpgcprempparcod")).Value(),
                        QueryCPRPG->FieldByName(QStringLiteral("cprpgcprcod")).Value(),
                        QueryCPRPG->FieldByName(QStringLiteral("cprpgcod")).Value()}))
            .AsInteger() > 0;
    if (!processado)
        return;
    if (ConfirmaAcaoComSenha(QStringLiteral("Você selecionou um título que já foi processado via "
                                            "retorno.\r\nTem certeza que deseja realmente "
                                            "desdobrar esses títulos?")) != mrYes)
        throw EAbort();
    // Reached only after the user agreed; a refusal leaves the flag off, so the next attempt asks
    // again.
    retornoConfirmado_ = true;
}

void TFormEf::DocumentoNovo(TDataSet &d)
{
    TDataSet &p = *QueryCPRPG;
    // A suitable current instalment is demanded before any field is written, because nearly
    // everything below is copied from it.
    ExigeParcelaPadrao(p);
    const auto copia = [&](const char *destino, const char *origem) {
        CopiaCampoDaParcela(d, p, destino, origem);
    };
    DocumentoDaParcela(d, p, Sessao.CodigoUsuario);
    copia("docempparcod", "cprpgcprempparcod");
    // Read once, so the two dates written from it are identical even if the clock moves between
    // the assignments.
    const QDateTime agora = DataHoraServidor();
    d.FieldByName(QStringLiteral("docdsta")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("docdlan")).SetAsDateTime(agora);
    copia("docdemi", "cprdemi");
    copia("conta", "contades");
    copia("centro_custo", "ccdes");
    // The bank is optional: without a code above 0 neither the code nor the name is copied from
    // the instalment.
    if (p.FieldByName(QStringLiteral("cprpgbancod")).AsInteger() > 0) {
        copia("docbancod", "cprpgbancod");
        copia("banco", "bandes");
    }
    // Numbers the document: with 2 already typed it is "3"; as the first one for a single marked
    // instalment it takes that instalment's own number; as the first one for several instalments
    // it is "1".
    const int existentes = documentosAntes_;
    QString parcela;
    if (existentes > 0)
        parcela = QString::number(existentes + 1);
    else if (marcadas_.Quantidade == 1)
        parcela = p.FieldByName(QStringLiteral("cprpgparc")).AsString();
    else
        parcela = QStringLiteral("1");
    d.FieldByName(QStringLiteral("docparc")).SetAsString(parcela);
    // These start empty on purpose of the copy: the instalment's cprpgnn is not carried over to
    // the new document.
    d.FieldByName(QStringLiteral("docnn")).SetAsString(QString());
    d.FieldByName(QStringLiteral("doc_arq_remessa")).SetAsString(QString());
    copia("doctccod", "cprpgtccod");
    copia("cobranca", "tcdes");
    copia("tctdoc", "tctdoc");
    copia("doctipo", "cprtipo");
    copia("docnum", "cprdocnum");
    copia("docbolimpresso", "cprpgbolimpresso");
    // The value starts as what is still uncovered, read from the differences bar: 900.00 marked
    // and 600.00 typed suggest 300.00. The bar must be up to date before an insertion, which the
    // refresh after each post and deletion provides.
    d.FieldByName(QStringLiteral("docv"))
        .SetAsFloat(ExtraiValor(StatusBarDiferencas->Panels()[3].Text()));
}

void TFormEf::DocumentoAntesDeGravar(TDataSet &d)
{
    const QString recusa = RecusaDocumento(d, true);
    // An empty text means the document is accepted. Otherwise the reason is shown here and EAbort
    // stops the Post, so the handlers above stay silent and the message is not repeated.
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_ADVERTENCIA);
        throw EAbort();
    }
    // The kind drives the return and credit rules: read again when the type may have changed.
    d.FieldByName(QStringLiteral("tctdoc"))
        .SetAsString(TipoDocumentoCobranca(d.FieldByName(QStringLiteral("doctccod")).AsInteger()));
}

// Compares the return launched in the typed documents, the edited one included, with the credit of
// the marked documents. Within the credit it refreshes the difference; beyond it the user is told
// and the edited field is emptied.
void TFormEf::VerificaDevolucao(TField &editado)
{
    const double lancada = TotaisDocumentos(*QueryDoc).DevolucaoLancada;
    // Half a cent of tolerance absorbs the rounding of added doubles: against a credit of 100.00,
    // a sum of 100.004 passes and 100.01 is refused.
    if (lancada <= devolucaoTotal_ + 0.005) {
        StatusBarDiferencas->Panels()[5].SetText(
            FormatFloat(EfFormatoDiferenca, devolucaoTotal_ - lancada));
        return;
    }
    MostraMensagem(QStringLiteral("Saldo para devolução insuficiente.\r\nSaldo disponível: ") +
                       FormatFloat(EfFormatoValor, devolucaoTotal_) + QStringLiteral("\r\n") +
                       QStringLiteral("Valor Lançado   : ") + FormatFloat(EfFormatoValor, lancada),
                   MENS_ADVERTENCIA);
    // Only the field just left is emptied; the rest of the document stays as typed.
    editado.Clear();
}

void TFormEf::VerificaCredito(TField &editado)
{
    // Customer credit and a return cannot be mixed: one return document among those typed is
    // enough to refuse the credit, even when it is not the row being edited.
    if (TotaisDocumentos(*QueryDoc).TemDevolucao) {
        editado.Clear();
        MostraMensagem(QStringLiteral("Não possível utilizar crédiito de cliente em cobranças de "
                                      "devolução."),
                       MENS_ADVERTENCIA);
        return;
    }
    // On a refusal the credit panel keeps the figure it already showed.
    if (!ValidaCreditoCliente(*QueryDoc, editado))
        return;
    StatusBarDocumentos->Panels()[5].SetText(
        FormatFloat(EfFormatoValor, CreditoDisponivelCliente()));
}

// Runs the check that belongs to the column being left, and only for a value changed during an
// edit or insertion. Codes are looked up before anything that depends on them, and the checks may
// lower or empty what was typed.
void TFormEf::DBGridDocColExit(QObject *)
{
    TDataSet &d = *QueryDoc;
    if (d.State() != dsEdit && d.State() != dsInsert)
        return;
    TField *campo = DBGridDoc->SelectedField();
    // An unchanged column is skipped, so just moving across the grid repeats no question or
    // lookup.
    if (!campo || !codigosDocumentos_->Alterada())
        return;
    const QString coluna = campo->FieldName();
    if (coluna == QLatin1String("docdvenc")) {
        ConfirmaVencimentoDocumento(*campo);
    } else if (coluna == QLatin1String("doctccod")) {
        codigosDocumentos_->Busca();
        // The kind is refreshed before the totals are taken, because the return launched is summed
        // by kind and must already see this document under its new one.
        d.FieldByName(QStringLiteral("tctdoc"))
            .SetAsString(TipoDocumentoCobranca(campo->AsInteger()));
        if (EfTipoDocumento(d) == QLatin1String("DC")) {
            // The other documents' return launched: this one may take only what remains.
            double outros = TotaisDocumentos(d).DevolucaoLancada -
                            d.FieldByName(QStringLiteral("docv")).AsFloat();
            // Example: credit 300.00, this document 150.00 and the others 200.00. The launched sum
            // is 350.00, less this document leaves 200.00 for the others, so 100.00 remains and
            // the value drops from 150.00 to 100.00. When the others have used up the credit, the
            // value becomes 0.
            const double resta = devolucaoTotal_ - outros;
            if (d.FieldByName(QStringLiteral("docv")).AsFloat() > resta)
                d.FieldByName(QStringLiteral("docv")).SetAsFloat(qMax(0.0, resta));
        }
        // Also called when the new type is not a return: a document that stopped being one gives
        // its amount back, and the difference has to show it.
        VerificaDevolucao(*campo);
    } else if (coluna == QLatin1String("docv")) {
        StatusBarDocumentos->Panels()[5].SetText(
            FormatFloat(EfFormatoValor, CreditoDisponivelCliente()));
        // A new value changes both the available credit and, for a return document, the sum
        // launched, so both are worked out again.
        VerificaDevolucao(*campo);
    } else if (coluna == QLatin1String("doclanccredcli") ||
               coluna == QLatin1String("docbaicredcli")) {
        VerificaCredito(*campo);
    } else if (coluna == QLatin1String("docnum")) {
        ValidaNumeroCheque(*campo, d.FieldByName(QStringLiteral("doctccod")).Value(),
                           d.FieldByName(QStringLiteral("docbancod")),
                           d.FieldByName(QStringLiteral("docag")),
                           d.FieldByName(QStringLiteral("doccc")));
    } else {
        codigosDocumentos_->Busca();
    }
    // The value as it stands after the checks becomes the new reference; leaving the column again
    // without typing will not run them a second time.
    codigosDocumentos_->Registra();
}

void TFormEf::DBGridDocKeyPress(QObject *, QChar &key)
{
    // As in the instalments grid, the code list has the first say on the key. The space bar is not
    // intercepted here, since documents have no mark and it is an ordinary character.
    if (codigosDocumentos_->Lista(key))
        return;
    if (key == QLatin1Char('\r')) {
        AvancaColunaGrid(DBGridDoc, key);
        key = QChar();
    }
}

// Confirms, stores what is still being edited, hands the work to EfetivarParcelasCarregamento and
// then reloads the pages. Errors are not shown here: they go on to tbGravarClick, and the typed
// documents remain because the reload is not reached.
void TFormEf::EfetivarParcelas()
{
    if (MostraMensagem(QStringLiteral("Deseja efetivar estas parcelas?"), MENS_CONFIRMACAO) !=
        mrYes)
        return;
    if (!QueryCPRPG->Active())
        throw Exception(QStringLiteral("Selecione pelo menos uma parcela."));
    // Pending edits are posted first so that the settlement reads the values on screen. Posting
    // the document runs its checks, and a refusal there aborts before anything is settled.
    if (QueryCPRPG->State() == dsEdit)
        QueryCPRPG->Post();
    if (QueryDoc->State() == dsEdit || QueryDoc->State() == dsInsert)
        QueryDoc->Post();
    try {
        EfetivarParcelasCarregamento(TipoEfetivacaoSelecionada(), EfInteiro(EditCXCod),
                                     EfInteiro(EditCarCod), *QueryCPRPG, *QueryDoc,
                                     DiferencaDevolucao());
    } catch (const Exception &e) {
        // The register is recognised by the text of the message, so this literal must match the
        // one thrown by EfetivarParcelasCarregamento; if they differ, the focus no longer moves to
        // the edit.
        if (e.Message() == QLatin1String("Selecione o Caixa.") && EditCXCod->isVisible())
            EditCXCod->SetFocus();
        throw;
    }
    marcadas_ = {};
    // The documents on the previous page still hold their marks, so this loads whatever
    // instalments they have left and clears the documents just used.
    CarregarParcelas();
    // When nothing is left the loadings are selected again as well, which renews their totals; in
    // both cases the user ends on the documents page with a fresh list.
    if (!QueryCPRPG->Active() || QueryCPRPG->IsEmpty()) {
        PageControl1->SetActivePage(TbSCar);
        SelecionarCarregamentos();
    }
    PageControl1->SetActivePage(TbSEfetivacaoCar);
    SelecionarDocumentos();
}
