/*
 * Selects a company's receivable documents by a set of filters, lists them with their count and
 * total, and starts entry, settlement and renegotiation from that list. The select button, F2,
 * Enter in the quick search, a change of status or date, a new month and a finished settlement
 * lead to IniciaSelecao, which does nothing while selecao_ is set. MontaSelecao leaves text and
 * parameters in QueryCR, the worker runs a bound copy of them on conexaoSelecao_, and Conclui
 * brings the rows back to the GUI thread, where ConcluiSelecao opens QueryCR on them. That gate
 * also keeps two runs off the one connection. Closing or destroying the screen cancels the worker
 * and waits for it first.
 */
#include "finance/receivables/FormCReceb.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FramePainelMeses.h"
#include "core/controls/FrameValorMinMax.h"
#include "core/controls/PainelResizer.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/FrameEditBusca.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/FormBaixaCReceb.h"
#include "finance/receivables/FormCPRRec.h"
#include "finance/receivables/FormCRecebCad.h"
#include "finance/receivables/FormRenDocCReceb.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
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
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so the global does not keep a
// dangling address.
QPointer<TFormCReceb> FormCReceb;

namespace {

// These two texts serve as items of cbStatus, as keys of CondicaoStatusNavegador and as the values
// HabilitaControles compares with statusSelecao_. Sharing the constants keeps the three in step; a
// differing text would fall through to "no condition".
const QString StatusAntecipadosNavegador = QStringLiteral("Antecipados");
const QString StatusRecebidosNavegador = QStringLiteral("Recebidos");

// The list: one row per document (every join below finds at most one row), the tick column
// empty. ":empresa" the company; the filters follow.
const QString SQLSelecaoNavegador = QStringLiteral(
    "select cast('' as varchar(1)) as chk, doc.docempparcod, doc.doccod, doc.doctipo, "
    "doc.docsta, doc.docnum, tc.tctdoc, doc.doctccod, doc.docdvenc, doc.docv, par.pardes, "
    "doc.docdpag from doc join par on par.parcod = doc.docdevparcod join tc on tc.tccod = "
    "doc.doctccod left join mun on mun.muncod = par.parmuncod left join cli on cli.cliparcod = "
    "doc.docdevparcod left join loc on loc.loccod = cli.cliloccod left join rota on "
    "rota.rotacod = loc.locrotacod left join forn on forn.forparcod = doc.docdevparcod where "
    "doc.doctipo in ('CRC','CRO','CRV') and doc.docempparcod = :empresa");

// The status box's conditions (its items' texts are the program's own).
QString CondicaoStatusNavegador(const QString &status)
{
    if (status == QStringLiteral("Em aberto"))
        return QStringLiteral(" and doc.docsta in ('LA')");
    // The cast drops the time of day, so a document due on the 10th still counts as "A vencer"
    // throughout the 10th and becomes "Vencidos" on the 11th. The two conditions split the 'LA'
    // documents without overlap; one with a null due date satisfies neither and shows up under "Em
    // aberto".
    if (status == QStringLiteral("Vencidos"))
        return QStringLiteral(" and doc.docsta = 'LA' and cast(doc.docdvenc as date) < "
                              "current_date");
    if (status == QStringLiteral("A vencer"))
        return QStringLiteral(" and doc.docsta = 'LA' and cast(doc.docdvenc as date) >= "
                              "current_date");
    if (status == StatusAntecipadosNavegador)
        return QStringLiteral(" and doc.docsta = 'AN'");
    if (status == StatusRecebidosNavegador)
        return QStringLiteral(" and doc.docsta = 'BA'");
    return QString();
}

TBitBtn *NovoBotaoNavegador(QWidget *pai, const char *nome, const QString &caption)
{
    auto *b = new TBitBtn(caption, pai);
    b->SetName(QString::fromLatin1(nome));
    return b;
}

} // namespace

// ---------------------------------------------------------------- worker

TThreadSelecionar::TThreadSelecionar(TFormCReceb *form, std::shared_ptr<TDatabase> conexao,
                                     const TBoundStatement &instrucao)
    : Form(form), conexao_(std::move(conexao)), instrucao_(instrucao)
{
    // The thread object lives in the GUI thread that created it, while finished is emitted from
    // the worker, so Qt queues the call and Conclui runs on the GUI thread. The connection has to
    // exist before start(), or a very short run could end unnoticed and the object would not be
    // freed.
    connect(this, &QThread::finished, this, &TThreadSelecionar::Conclui);
    start();
}

TThreadSelecionar::~TThreadSelecionar()
{
    // Destroying a QThread that is still running aborts the program, and run() uses the members,
    // so the thread has to end before they go.
    CancelarEEsperar();
}

void TThreadSelecionar::run()
{
    // An exception leaving run() would terminate the program. It is kept in erro_ instead and
    // thrown again on the GUI thread, by the function ConcluiSelecao hands to QueryCR.
    try {
        // Connects the first time, and again after a lost connection.
        conexao_->Open();
        bool executa = false;
        {
            // The check of cancelado_ and the creation of the canceller form one step under the
            // lock. A concurrent Cancelar therefore either has its flag seen here, and the
            // statement is skipped, or finds the canceller in place and uses it. The lock is
            // released before the statement runs, so cancelling does not have to wait for the
            // query.
            const std::lock_guard<std::mutex> trava(mutex_);
            if (!cancelado_) {
                cancelador_ = std::make_unique<TStatementCanceller>(*conexao_);
                executa = true;
            }
        }
        if (executa)
            resultado_ = instrucao_.Run(*conexao_);
    } catch (...) {
        erro_ = std::current_exception();
    }
    // The canceller was made from the connection, so it goes first, and under the lock, so that
    // Cancelar cannot be using it while it is destroyed. A Cancelar that comes later finds a null
    // pointer and just sets the flag.
    const std::lock_guard<std::mutex> trava(mutex_);
    cancelador_.reset();
    // The browser keeps the connection; a browser gone leaves it to be closed here.
    conexao_.reset();
}

void TThreadSelecionar::Cancelar()
{
    // The flag is set before the lock is taken, so run() can already see it while this call waits.
    // It also makes Conclui drop the result of a statement that finished in spite of the cancel.
    cancelado_ = true;
    const std::lock_guard<std::mutex> trava(mutex_);
    if (cancelador_)
        cancelador_->Cancel();
}

void TThreadSelecionar::CancelarEEsperar()
{
    // Sets the flag and makes the first attempt at once; the loop then waits in slices of 50 ms
    // and cancels again after each slice in which the thread did not end. The caller is blocked
    // meanwhile, and no result is delivered afterwards.
    Cancelar();
    // A cancel that came just before the statement reached the server is repeated until the
    // thread ends.
    while (isRunning() && !wait(50))
        Cancelar();
}

void TThreadSelecionar::Conclui()
{
    // Scheduled first so that the early return frees the object too. The deletion waits for the
    // event loop, so resultado_ and erro_ are still valid in the call below.
    deleteLater();
    if (cancelado_ || !Form)
        return;
    SafeCall(Form.data(), [this] { Form->ConcluiSelecao(std::move(resultado_), erro_); });
}

// ---------------------------------------------------------------- screen

TFormCReceb::TFormCReceb(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCReceb"));
    SetCaption(QStringLiteral("Contas a Receber"));
    resize(1100, 680);
    SetKeyPreview(true);

    // The query belongs to the program's connection, but the list's rows do not come through it:
    // the worker fetches them and ConcluiSelecao feeds them in with SetNextResult. The fields
    // declared below follow the names and order of the columns in SQLSelecaoNavegador, so a column
    // added there needs its field here.
    QueryCR = new TQuery(&dbvux(), this);
    QueryCR->setObjectName(QStringLiteral("QueryCR"));
    QueryCR->SQL().SetText(SQLSelecaoNavegador);
    const auto campo = [this](const char *nome, TFieldType tipo, int tamanho,
                              const QString &rotulo) -> TField & {
        return QueryCR->AddField(QString::fromLatin1(nome), tipo, tamanho).SetDisplayLabel(rotulo);
    };
    campo("chk", ftString, 1, QString());
    campo("docempparcod", ftInteger, 0, QStringLiteral("Empresa"));
    campo("doccod", ftInteger, 0, QStringLiteral("Código"));
    campo("doctipo", ftString, 3, QStringLiteral("Tipo"));
    campo("docsta", ftString, 2, QStringLiteral("Status"));
    campo("docnum", ftString, 18, QStringLiteral("Documento"));
    campo("tctdoc", ftString, 20, QStringLiteral("Tipo Cobrança"));
    campo("doctccod", ftInteger, 0, QStringLiteral("Código Cobrança"));
    campo("docdvenc", ftDateTime, 0, QStringLiteral("Dt. Venc"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    campo("docv", ftFloat, 0, QStringLiteral("Valor")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    campo("pardes", ftString, 120, QStringLiteral("Razão"));
    campo("docdpag", ftDateTime, 0, QStringLiteral("Dt. Pag."))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // The ticks live in the cache only: the list is never written.
    QueryCR->SetCachedUpdates(true);
    DsCR = new TDataSource(this);
    DsCR->setObjectName(QStringLiteral("DsCR"));
    DsCR->SetDataSet(QueryCR);

    MontaTela();
    CriaLookups();
}

TFormCReceb::~TFormCReceb()
{
    // Covers a form destroyed without passing through FormClose. After a close that already
    // waited, the thread has ended and this returns at once.
    if (selecao_)
        selecao_->CancelarEEsperar();
}

// Builds the controls from top to bottom: title, month panel with the buttons, period and status
// row, advanced search, grid, summary. The order in which widgets are added to the layout v is the
// order on the screen.
void TFormCReceb::MontaTela()
{
    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("CONTAS A RECEBER [V15.07.17.01]"));
    PanelTitulo->setMinimumHeight(26);
    AdicionaBarraTopo(PanelTitulo);

    auto *v = new QVBoxLayout(Cliente());
    auto *topo = new QHBoxLayout;
    FramePainelMeses1 = new TFramePainelMeses(Cliente());
    FramePainelMeses1->SetName(QStringLiteral("FramePainelMeses1"));
    FramePainelMeses1->setFixedSize(FramePainelMeses1->size());
    topo->addWidget(FramePainelMeses1);
    topo->addStretch(1);

    auto *periodo = new QGridLayout;
    TLayoutFiltros l(Cliente(), periodo);
    CBData =
        l.Combo(0, 0, "CBData", "Data", {QStringLiteral("Dt.Venc."), QStringLiteral("Dt.Lanc.")});
    CBData->SetItemIndex(0);
    DTP1Ab = l.Data(0, 2, "DTP1Ab", "De");
    DTP2Ab = l.Data(0, 4, "DTP2Ab", "Até");
    CBQData = l.Check(0, 6, "CBQData", "Qualquer Data");
    // CondicaoStatusNavegador and HabilitaControles go by these texts and not by the index. Items
    // may be reordered freely, but a renamed one has to be renamed there as well.
    cbStatus = l.Combo(1, 0, "cbStatus", "Status",
                       {QStringLiteral("Em aberto"), QStringLiteral("Vencidos"),
                        QStringLiteral("A vencer"), StatusAntecipadosNavegador,
                        StatusRecebidosNavegador, QStringLiteral("Todos")});
    cbStatus->SetItemIndex(0);
    FrameEditBusca1 = new TFrameEditBusca(Cliente());
    FrameEditBusca1->SetName(QStringLiteral("FrameEditBusca1"));
    FrameEditBusca1->setMinimumSize(367, 43);
    // The quick search spans columns 2 to 6 of the second row, beneath the date boxes, and the
    // empty column 7 takes the spare width so the filters stay together on the left.
    periodo->addWidget(FrameEditBusca1, 1, 2, 1, 5);
    periodo->setColumnStretch(7, 1);

    auto *botoes = new QGridLayout;
    bbNovo = NovoBotaoNavegador(Cliente(), "bbNovo", QStringLiteral("Novo (F1)"));
    bbSelecionar = NovoBotaoNavegador(Cliente(), "bbSelecionar", QStringLiteral("Selecionar (F2)"));
    bbRenegociar = NovoBotaoNavegador(Cliente(), "bbRenegociar", QStringLiteral("Renegociar (F3)"));
    bbBaixar = NovoBotaoNavegador(Cliente(), "bbBaixar", QStringLiteral("Baixar (F4)"));
    botoes->addWidget(bbNovo, 0, 0);
    botoes->addWidget(bbSelecionar, 0, 1);
    botoes->addWidget(bbRenegociar, 1, 0);
    botoes->addWidget(bbBaixar, 1, 1);
    topo->addLayout(botoes);
    v->addLayout(topo);
    v->addLayout(periodo);

    MontaBuscaAvancada();
    v->addWidget(GroupBoxBusca);

    DBGridDocAb = new TDBGrid(Cliente());
    DBGridDocAb->SetName(QStringLiteral("DBGridDocAb"));
    DBGridDocAb->SetDataSource(DsCR);
    DBGridDocAb->SetReadOnly(true);
    // Adds row selection to the grid's existing options instead of replacing them. The current row
    // matters: bbRenegociarClick works on it, while settlement works on the ticks.
    DBGridDocAb->SetOptions(DBGridDocAb->Options() | dgRowSelect);
    TColumn *tique = AdicionaColuna(DBGridDocAb, "chk", QString());
    tique->SetWidth(24);
    for (const char *c : {"docempparcod", "doccod", "doctipo", "docsta", "docnum", "tctdoc",
                          "doctccod", "docdvenc", "docv", "pardes", "docdpag"})
        AdicionaColuna(DBGridDocAb, c);
    GridDocAb = TGridCustomizado::Create(DBGridDocAb);
    // Makes the empty "chk" column the one that holds the ticks; RetornaCodigosMarcados later
    // reads the marked rows through this same GridDocAb.
    GridDocAb->DefinirColunaMarcacao(tique);
    v->addWidget(DBGridDocAb, 1);

    PanelSumarioAb = new TPanel(Cliente());
    PanelSumarioAb->SetName(QStringLiteral("PanelSumarioAb"));
    PanelSumarioAb->SetCaption(QStringLiteral("Qt.Títulos: 00              Total: 00,00"));
    PanelSumarioAb->setMinimumHeight(24);
    v->addWidget(PanelSumarioAb);

    // The handlers are assigned after the boxes received their first items, so building the screen
    // cannot start a selection. A change of status or of either date selects again at once;
    // CBData, CBQData and the advanced filters have no handler here and take effect with the next
    // selection.
    bbNovo->OnClick = [this](QObject *s) { bbNovoClick(s); };
    bbSelecionar->OnClick = [this](QObject *s) { bbSelecionarClick(s); };
    bbRenegociar->OnClick = [this](QObject *s) { bbRenegociarClick(s); };
    bbBaixar->OnClick = [this](QObject *s) { bbBaixarClick(s); };
    cbStatus->OnChange = [this](QObject *) { IniciaSelecao(); };
    DTP1Ab->OnChange = [this](QObject *) { IniciaSelecao(); };
    DTP2Ab->OnChange = [this](QObject *) { IniciaSelecao(); };
}

void TFormCReceb::MontaBuscaAvancada()
{
    GroupBoxBusca = new TGroupBox(QStringLiteral("Busca avançada ( Ctrl + F )"), Cliente());
    GroupBoxBusca->SetName(QStringLiteral("GroupBoxBusca"));
    auto *g = new QGridLayout(GroupBoxBusca);
    TLayoutFiltros l(GroupBoxBusca, g);
    EditNF = l.Edit(0, 0, "EditNF", "N.Fiscal");
    EditDoc = l.Edit(0, 2, "EditDoc", "Doc/Cheque");
    EditNN = l.Edit(0, 4, "EditNN", "N.Número");
    EditArqRemessa = l.Edit(0, 6, "EditArqRemessa", "Arq. remessa");
    EditObs = l.Edit(1, 0, "EditObs", "Obs");
    EditObsBoleto = l.Edit(1, 2, "EditObsBoleto", "Obs. Boleto");
    ComboBoxParceiro = l.Combo(
        1, 4, "ComboBoxParceiro", "Tipo de Parceiros",
        {QStringLiteral("Todos"), QStringLiteral("Clientes"), QStringLiteral("Fornecedores")});
    ComboBoxParceiro->SetItemIndex(0);
    // Left empty here: PreencheTiposCobranca fills it on Ctrl+F. Until then MontaSelecao finds no
    // index above 0 and leaves this filter out.
    ComboBoxTc = l.Combo(1, 6, "ComboBoxTc", "Tipo de Cobrança", {});
    // Each call lays out a code box, a description box and a search button, and stores them in the
    // members passed. CriaLookups uses these same three to attach the lookup, so it has to run
    // after this method.
    l.Codigo(2, 0, "Tipo Cobrança", "EditTC", EditTC, "EditTCDes", EditTCDes, "bbTC", bbTC);
    l.Codigo(2, 4, "Parceiro", "EditParCod", EditParCod, "EditParDes", EditParDes, "bbPar", bbPar);
    l.Codigo(3, 0, "Conta", "EditConta", EditConta, "EditContaDes", EditContaDes, "bbConta",
             bbConta);
    l.Codigo(3, 4, "Carteira", "editCart", editCart, "editCartDes", editCartDes, "bbCart", bbCart);
    l.Codigo(4, 0, "R.C.A.", "EditRca", EditRca, "EditRcaDes", EditRcaDes, "bbRca", bbRca);
    l.Codigo(4, 4, "Rota", "EditRota", EditRota, "EditRotaDes", EditRotaDes, "bbRota", bbRota);
    l.Codigo(5, 0, "Município", "EditMun", EditMun, "EditMunDes", EditMunDes, "bbMun", bbMun);
    l.Codigo(5, 4, "Grupo de Clientes", "EditGrupo", EditGrupo, "EditGrupoDes", EditGrupoDes,
             "bbGrupo", bbGrupo);
    l.Codigo(6, 0, "Localidade", "EditLoc", EditLoc, "EditLocDes", EditLocDes, "bbLoc", bbLoc);
    FrVlNotaFiscal = new TFrameValorMinMax(GroupBoxBusca);
    FrVlNotaFiscal->SetName(QStringLiteral("FrVlNotaFiscal"));
    g->addWidget(new TLabel(QStringLiteral("Valor"), GroupBoxBusca), 7, 0);
    g->addWidget(FrVlNotaFiscal, 7, 1, 1, 3);
    frDiasAtraso = new TFrameValorMinMax(GroupBoxBusca);
    frDiasAtraso->SetName(QStringLiteral("frDiasAtraso"));
    g->addWidget(new TLabel(QStringLiteral("Dias de Atraso"), GroupBoxBusca), 7, 4);
    g->addWidget(frDiasAtraso, 7, 5, 1, 3);

    // Key filters: the invoice number and the days late take digits, the value a decimal
    // number, the texts upper case without accents.
    TCompCtrl::Cria(EditNF)->AceitarNumeros();
    for (TEdit *e : {EditDoc, EditNN, EditArqRemessa, EditObs, EditObsBoleto})
        TCompCtrl::Cria(e)->AceitarMaiusculas();
    for (TEdit *e : {FrVlNotaFiscal->EditVlIni, FrVlNotaFiscal->EditVlFim})
        TCompCtrl::Cria(e)->AceitarDecimal();
    for (TEdit *e : {frDiasAtraso->EditVlIni, frDiasAtraso->EditVlFim})
        TCompCtrl::Cria(e)->AceitarNumeros();
}

void TFormCReceb::CriaLookups()
{
    // Makes the lookup callback for a plain table from its name, its key column and the
    // description columns. The creator object gets the form as its owner, so it lives as long as
    // the lookups that use the callback.
    const auto tabela = [this](const char *t, const char *codigo, const char *descricoes) {
        return TCriadorSQL::Create(QString::fromLatin1(t), QString::fromLatin1(codigo),
                                   QString::fromLatin1(descricoes), this)
            ->Callback();
    };
    // For tipo 1 the callback gives the statement that finds the description of one code, bound as
    // :0, and for tipo 2 the one for the listing. With another tipo sql stays as it came in.
    TCriadorLookup::Create(EditTC, {EditTCDes}, bbTC, [](QObject *, int tipo, QString &sql) {
        if (tipo == 1)
            sql = QStringLiteral("select tcdes from tc where tccod=:0");
        else if (tipo == 2)
            sql = SQLListagemTiposCobranca();
    });
    TCriadorLookup::Create(EditParCod, {EditParDes}, bbPar,
                           tabela("par", "parcod", "pardes as Razao,parfan as Fantasia"));
    // Credit accounts that are not inactive.
    TCriadorLookup::Create(
        EditConta, {EditContaDes}, bbConta, [](QObject *, int tipo, QString &sql) {
            SQLLookupConta(tipo,
                           QStringLiteral(" and conta_tipo in ('R','E') and coalesce(conta_status, "
                                          "'A') <> 'I'"),
                           sql);
        });
    TCriadorLookup::Create(editCart, {editCartDes}, bbCart,
                           tabela("carteiras", "cart_codigo", "cart_descricao as Descricao"));
    TCriadorLookup::Create(EditRca, {EditRcaDes}, bbRca, &TFormCPRRec::SQLRepresentante);
    TCriadorLookup::Create(EditRota, {EditRotaDes}, bbRota,
                           tabela("rota", "rotacod", "rotades as Descricao"));
    TCriadorLookup::Create(EditMun, {EditMunDes}, bbMun,
                           tabela("mun", "muncod", "mundes as Descricao,munufsigla as UF"));
    TCriadorLookup::Create(EditGrupo, {EditGrupoDes}, bbGrupo,
                           tabela("cliente_grupo", "cg_codigo", "cg_descricao as Descricao"));
    TCriadorLookup::Create(EditLoc, {EditLocDes}, bbLoc,
                           tabela("loc", "loccod", "locdes as Descricao"));
}

void TFormCReceb::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    FramePainelMeses1->aoMudarDePeriodo = [this](const QDate &inicio, const QDate &fim) {
        AoSelecionarMes(inicio, fim);
    };
    // The month comes from the server's date, so a workstation with a wrong clock still opens on
    // the right period. The two date boxes are then set from the panel's first and last day, so
    // that both show the same range.
    FramePainelMeses1->DefinirMes(DataHoraServidor().date());
    DTP1Ab->SetDate(FramePainelMeses1->DataInicial());
    DTP2Ab->SetDate(FramePainelMeses1->DataFinal());
    // FormKeyDown uses resizer_ on Ctrl+F without testing it, so it relies on FormCreate having
    // run.
    resizer_ = std::make_unique<TPainelResizer>(GroupBoxBusca, 260, 12);
}

void TFormCReceb::FormClose(QObject *sender, TCloseAction &action)
{
    // The worker holds its own reference to the connection and gives it up at the end of run().
    // Waiting here makes the form's reference the last one, so the reset below really closes the
    // connection.
    if (selecao_)
        selecao_->CancelarEEsperar();
    conexaoSelecao_.reset(); // closed with the screen (a cancelled worker has let it go)
    TFormBase::FormClose(sender, action);
}

// ---------------------------------------------------------------- selection

void TFormCReceb::AoSelecionarMes(const QDate &inicio, const QDate &fim)
{
    // Leaves before touching the date boxes, so they are not moved to a month that the running
    // selection does not cover.
    if (Selecionando())
        return;
    DTP1Ab->SetDate(inicio);
    DTP2Ab->SetDate(fim);
    IniciaSelecao();
}

void TFormCReceb::bbSelecionarClick(QObject *)
{
    IniciaSelecao();
}

void TFormCReceb::IniciaSelecao()
{
    if (Selecionando())
        return;
    // Disabled before the statement is built; the catch branch below and ConcluiSelecao are the
    // places that enable the controls again. A new way out of this method has to do the same, or
    // the screen stays locked.
    HabilitaControles(false);
    try {
        MontaSelecao();
    } catch (const Exception &e) {
        HabilitaControles(true);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // Stored once the statement was built without error. If MontaSelecao fails before closing
    // QueryCR, the old list stays open and the buttons still follow the status it was selected
    // with.
    statusSelecao_ = cbStatus->Text();
    // Created at the first selection and reused by the later ones, until FormClose lets it go.
    // Nothing connects here: run() opens it, so a slow connection does not freeze the screen.
    if (!conexaoSelecao_) {
        conexaoSelecao_ = std::make_shared<TDatabase>();
        conexaoSelecao_->SetSettings(dbvux().Settings());
        conexaoSelecao_->AfterConnect = AplicaEmpresaSessao;
    }
    // BoundStatement is taken on the GUI thread and the worker stores its own copy, so the worker
    // does not touch QueryCR while it runs.
    selecao_ = new TThreadSelecionar(this, conexaoSelecao_, QueryCR->BoundStatement());
}

// Collects the conditions in filtro, joins them to the fixed select and then binds the values.
// Parameters come last because they belong to the statement's text: they can be set once the
// complete SQL is in QueryCR.
void TFormCReceb::MontaSelecao()
{
    TFiltroSelecao filtro;
    if (!CBQData->Checked())
        filtro.Periodo(CBData->ItemIndex() == 1 ? QStringLiteral("doc.docdlan")
                                                : QStringLiteral("doc.docdvenc"),
                       DTP1Ab->Date(), DTP2Ab->Date());
    filtro.Contem(QStringLiteral("cast(doc.doc_notafiscal as varchar(254))"), EditNF->Text());
    filtro.Contem(QStringLiteral("doc.docnum"), EditDoc->Text());
    filtro.Contem(QStringLiteral("doc.docnn"), EditNN->Text());
    // Both sides are turned to upper case, so the search finds the text however it was stored or
    // typed.
    filtro.Contem(QStringLiteral("upper(doc.doc_arq_remessa)"), EditArqRemessa->Text().toUpper());
    filtro.ValorMinMax(QStringLiteral("cast(coalesce(doc.docv, 0) as numeric(14,4))"),
                       *FrVlNotaFiscal, false);
    // Days late are computed by the server: on the 20th, a document due on the 15th gives 5 and
    // one due on the 25th gives 0. A null due date also gives 0, since the comparison is not true.
    // The status plays no part, so a settled document is counted like an open one.
    filtro.ValorMinMax(QStringLiteral("case when current_date > cast(doc.docdvenc as date) then "
                                      "current_date - cast(doc.docdvenc as date) else 0 end"),
                       *frDiasAtraso, true);
    filtro.Contem(QStringLiteral("upper(doc.docobs)"), EditObs->Text().toUpper());
    filtro.Contem(QStringLiteral("upper(doc.docobsbol)"), EditObsBoleto->Text().toUpper());
    filtro.Codigo(QStringLiteral("doc.doctccod"), EditTC->Text());
    filtro.Codigo(QStringLiteral("doc.doc_conta_id"), EditConta->Text());
    filtro.Codigo(QStringLiteral("doc.docdevparcod"), EditParCod->Text());
    filtro.Codigo(QStringLiteral("doc.doc_cart_codigo"), editCart->Text());
    filtro.Codigo(QStringLiteral("doc.docrcaparcod"), EditRca->Text());
    // rota, mun and cli come in through left joins, so their columns are null when there is no
    // match. A condition on them drops such documents: filtering by route, for example, leaves out
    // parties without a client record, because the route is reached through the client's locality.
    filtro.Codigo(QStringLiteral("rota.rotacod"), EditRota->Text());
    filtro.Codigo(QStringLiteral("mun.muncod"), EditMun->Text());
    filtro.Codigo(QStringLiteral("cli.cli_cg_codigo"), EditGrupo->Text());
    filtro.Codigo(QStringLiteral("cli.cliloccod"), EditLoc->Text());
    if (ComboBoxTc->ItemIndex() > 0)
        filtro.Igual(QStringLiteral("tc.tctdoc"), ComboBoxTc->Text());
    QString sql = SQLSelecaoNavegador + CondicaoStatusNavegador(cbStatus->Text()) + filtro.SQL();
    if (ComboBoxParceiro->Text() == QStringLiteral("Fornecedores"))
        sql += QStringLiteral(" and forn.forparcod > 0");
    else if (ComboBoxParceiro->Text() == QStringLiteral("Clientes"))
        sql += QStringLiteral(" and cli.cliparcod > 0");
    // The columns offered to the quick search. The tick column is left out because it is a
    // constant of the select list and not a column of a table.
    QList<TField *> busca;
    for (const char *c : {"docempparcod", "doccod", "docnum", "tctdoc", "doctccod", "docdvenc",
                          "docv", "docsta", "pardes", "docdpag"})
        busca << &QueryCR->FieldByName(QString::fromLatin1(c));
    sql += FrameEditBusca1->MontarFiltro(busca);
    // The document code breaks ties, so documents with the same due date keep the same order from
    // one selection to the next.
    sql += QStringLiteral(" order by doc.docdvenc, doc.doccod");
    QueryCR->Close();
    QueryCR->SQL().SetText(sql);
    QueryCR->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    filtro.AplicaParametros(*QueryCR);
    FrameEditBusca1->AtribuirParametroBusca(QueryCR->Params());
}

void TFormCReceb::ConcluiSelecao(TPgResult resultado, std::exception_ptr erro)
{
    // Cleared first: the thread object is still waiting to be deleted, and until the pointer is
    // empty Selecionando() stays true and the buttons' handlers refuse to work.
    selecao_.clear();
    QueryCR->Close();
    // The shared pointer lets the function below be copied without copying the rows. The rows are
    // moved out when it is called, so it serves a single opening. A worker's failure is thrown
    // from inside that opening and so reaches AbreTabela like an ordinary query error.
    auto linhas = std::make_shared<TPgResult>(std::move(resultado));
    QueryCR->SetNextResult([linhas, erro]() -> TPgResult {
        if (erro)
            std::rethrow_exception(erro);
        return std::move(*linhas);
    });
    try {
        AbreTabela(*QueryCR);
    } catch (const Exception &e) {
        // AbreTabela's own text: the error and the statement.
        QueryCR->Close();
        // With the query closed the summary falls to zero, and HabilitaControles(true) gives back
        // the selection controls but keeps the buttons that need a list disabled.
        AtualizaSumario();
        HabilitaControles(true);
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    AtualizaSumario();
    HabilitaControles(true);
}

void TFormCReceb::HabilitaControles(bool habilitar)
{
    bbSelecionar->SetEnabled(habilitar);
    FrameEditBusca1->SetEnabled(habilitar);
    FramePainelMeses1->Habilitar(habilitar);
    DBGridDocAb->SetEnabled(habilitar);
    // The buttons that need a list require an open QueryCR and go by statusSelecao_, the status of
    // the rows shown, not by what the box says now. After "Antecipados" one can settle but not
    // renegotiate, after "Recebidos" neither, and after the others both.
    const bool lista = habilitar && QueryCR->Active();
    bbNovo->SetEnabled(lista);
    bbRenegociar->SetEnabled(lista && statusSelecao_ != StatusAntecipadosNavegador &&
                             statusSelecao_ != StatusRecebidosNavegador);
    bbBaixar->SetEnabled(lista && statusSelecao_ != StatusRecebidosNavegador);
}

void TFormCReceb::AtualizaSumario()
{
    int quantidade = 0;
    // Added up in whole cents so that binary fractions do not pile up. A value of 19.99 times 100
    // is 1998.9999... as a double and is rounded to 1999; three such documents give 5997, shown as
    // 59.97 in the local format.
    qint64 centavos = 0;
    if (QueryCR->Active()) {
        // The loop moves the query's own cursor, so the grid is detached meanwhile, or it would
        // scroll through the whole list. The bookmark puts the user back on the same row, with the
        // first row as the fallback.
        QueryCR->DisableControls();
        const TBookmark marca = QueryCR->Bookmark();
        for (QueryCR->First(); !QueryCR->Eof(); QueryCR->Next()) {
            ++quantidade;
            centavos += qRound64(QueryCR->FieldByName(QStringLiteral("docv")).AsFloat() * 100);
        }
        if (QueryCR->BookmarkValid(marca))
            QueryCR->GotoBookmark(marca);
        else
            QueryCR->First();
        QueryCR->EnableControls();
    }
    PanelSumarioAb->SetCaption(QStringLiteral("Qt.Títulos: ") + QString::number(quantidade) +
                               QStringLiteral("              Total: ") +
                               FormatFloat(QStringLiteral("#,##0.00"), double(centavos) / 100));
}

// ---------------------------------------------------------------- buttons

void TFormCReceb::bbNovoClick(QObject *)
{
    MostrarForm(FormCRecebCad);
}

QString TFormCReceb::RetornaCodigosMarcados()
{
    // With documents 101 and 205 ticked the result is "101,205", and without ticks it is empty,
    // which bbBaixarClick tests. The code alone is enough because the select restricts the list to
    // one company.
    QStringList codigos;
    PercorreMarcados(*GridDocAb, [&codigos](TDataSet &d) {
        codigos << d.FieldByName(QStringLiteral("doccod")).AsString();
    });
    return codigos.join(u',');
}

void TFormCReceb::bbBaixarClick(QObject *)
{
    // F4 and the button both arrive here, and baixa_ prevents a second settlement window while one
    // is open.
    if (baixa_ || Selecionando())
        return;
    const QString codigos = RetornaCodigosMarcados();
    if (codigos.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos um documentos."), MENS_ADVERTENCIA);
        return;
    }
    std::unique_ptr<TFormBaixaCReceb> janela(CreateForm<TFormBaixaCReceb>());
    baixa_ = janela.get();
    janela->CarregaDocumentos(codigos);
    janela->ShowModal();
    // Read before the window is destroyed. The reset also empties baixa_, which allows the next
    // settlement, and a new selection follows if something was settled. Otherwise the list stays
    // as it is, ticks included, which a new selection would discard.
    const bool baixou = janela->Baixou;
    janela.reset();
    if (baixou)
        IniciaSelecao();
}

void TFormCReceb::bbRenegociarClick(QObject *)
{
    if (Selecionando() || !QueryCR->Active() || QueryCR->IsEmpty())
        return;
    // The list has no column for the party's code, so it is looked up by document and company of
    // the current row. The ticks are not considered here.
    const int parceiro =
        RetornaValorSQL(QStringLiteral("select docdevparcod from doc where doccod = :0 and "
                                       "docempparcod = :1"),
                        VarArrayOf({QueryCR->FieldByName(QStringLiteral("doccod")).Value(),
                                    QueryCR->FieldByName(QStringLiteral("docempparcod")).Value()}))
            .AsInteger();
    AbreRenDocCRecebParceiro(parceiro);
}

void TFormCReceb::PreencheTiposCobranca()
{
    // Keeps the user's choice when Ctrl+F is pressed again. The items are added after the query
    // was read to its end, so a failure leaves the box empty and the next Ctrl+F tries again.
    if (ComboBoxTc->Items().Count() > 0)
        return;
    QStringList itens{QStringLiteral("Todos")};
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select distinct tctdoc from tc where coalesce(tctdoc, '') <> '' order by "
                       "tctdoc"));
    for (q->First(); !q->Eof(); q->Next())
        itens << q->FieldByName(QStringLiteral("tctdoc")).AsString();
    ComboBoxTc->Items().AddStrings(itens);
    ComboBoxTc->SetItemIndex(0);
}

// ---------------------------------------------------------------- keys

void TFormCReceb::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Setting key to 0 consumes the key even if the button is disabled, so it goes no further. The
    // test of Enabled makes the shortcut obey the rules HabilitaControles set for the button.
    const auto aciona = [&key](TBitBtn *botao) {
        key = 0;
        if (botao->Enabled())
            botao->Click();
    };
    if (key == VK_ESCAPE) {
        key = 0;
        Close();
        return;
    }
    if (key == 'F' && shift.testFlag(ssCtrl)) {
        key = 0;
        // The box is filled before the panel is toggled, so it is ready when the panel opens; on
        // later presses the call returns at once.
        PreencheTiposCobranca();
        resizer_->Alternar();
        return;
    }
    switch (key) {
    case VK_F1:
        aciona(bbNovo);
        return;
    case VK_F2:
        aciona(bbSelecionar);
        return;
    case VK_F3:
        aciona(bbRenegociar);
        return;
    case VK_F4:
        aciona(bbBaixar);
        return;
    default:
        break;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormCReceb::FormKeyPress(QObject *sender, QChar &key)
{
    // The quick search keeps what is typed as it is; Enter there selects.
    if (ActiveControl() == FrameEditBusca1->EditBusca) {
        // The typed text goes into TextoBusca before the selection starts, and the emptied key
        // stops Enter from being handled further. Other keys leave without reaching the base
        // class.
        if (key == QChar(u'\r')) {
            key = QChar();
            FrameEditBusca1->TextoBusca = FrameEditBusca1->EditBusca->Text();
            IniciaSelecao();
        }
        return;
    }
    TFormBase::FormKeyPress(sender, key);
}
