/*
 * Common machinery of the screens that edit a payable or receivable title together with its
 * instalments and its split over cost centres. A configuration supplies the texts, statements and
 * switches that differ between screens, and hook methods add each screen's own fields and
 * controls. MontaTitulo builds queries, controls and events in that order; afterwards scrolling
 * the title reloads both detail sets. Edits stay in the cached datasets until tbGravarClick checks
 * them and writes all three sets in one transaction. The end of the code registers the printed
 * report, which tbImprimirClick feeds with fresh queries.
 */
#include "finance/receivables/FormTitulo.h"

#include "finance/receivables/FormCRecebBusca.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/ModeloBase.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DivisaoParcelas.h"
#include "finance/receivables/FormBaiRC.h"
#include "finance/receivables/FormDivParc.h"
#include "finance/receivables/ParcelasTitulo.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "shell/MenuDispatcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QVBoxLayout>

#include <memory>

namespace {

// The documents of the title, joined through its instalments' links (:0 title, :1 company).
const QString DocumentosDoTitulo =
    QStringLiteral("from cde join doc on cdecprpgcprcod=:0 and cdecprpgcprempparcod=:1 and "
                   "doccod=cdedoccod and docempparcod=cdecprpgcprempparcod ");

// The stored instalment columns, as the update object writes them.
const QStringList ColunasParcela = {QStringLiteral("cprpgcprempparcod"),
                                    QStringLiteral("cprpgcprcod"),
                                    QStringLiteral("cprpgcod"),
                                    QStringLiteral("cprpgdvenc"),
                                    QStringLiteral("cprpgv"),
                                    QStringLiteral("cprpgmultav"),
                                    QStringLiteral("cprpgmultaperc"),
                                    QStringLiteral("cprpgmoradiav"),
                                    QStringLiteral("cprpgmoradiaperc"),
                                    QStringLiteral("cprpgdescv"),
                                    QStringLiteral("cprpgdescperc"),
                                    QStringLiteral("cprpgtccod"),
                                    QStringLiteral("cprpgsta"),
                                    QStringLiteral("cprpgfunparcod"),
                                    QStringLiteral("cprpgdvenco"),
                                    QStringLiteral("cprpg_d_lanc"),
                                    QStringLiteral("cprpg_d_competencia"),
                                    QStringLiteral("cprpgparc")};

// The mask follows the VCL form of three parts: the pattern, then 1 to keep the slashes in the
// text, then the character shown for a blank. Code that reads these boxes therefore gets the date
// with its separators.
TMaskEdit *NovaData(QWidget *pai, const char *nome)
{
    auto *e = new TMaskEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    e->setMaximumWidth(100);
    return e;
}

} // namespace

// Keeps the configuration and builds nothing. Queries and controls do not exist until MontaTitulo
// has run, so none of the other methods may be used before it.
TFormTitulo::TFormTitulo(const TConfiguracaoTitulo &configuracao, QWidget *parent)
    : TFormBase(parent), config_(configuracao)
{
}

TFormTitulo::~TFormTitulo() = default;

// ---------------------------------------------------------------- building

void TFormTitulo::MontaTitulo()
{
    // The steps below depend on one another: the queries and data sources come first because the
    // controls bind to them, the controls come before TParcelasTitulo because it receives them,
    // and the events are connected last, when everything they touch exists.
    setObjectName(config_.Nome);
    SetCaption(config_.Caption);
    SetKeyPreview(true);
    resize(config_.Tamanho);

    QueryCPR = NovaQueryCadastro(this, QStringLiteral("QueryCPR"), config_.SQLTitulo);
    NovoCampo(QueryCPR, "cprcod", ftInteger, 0, QStringLiteral("Cod.Lan"))
        .SetRequired(true)
        .SetDisplayFormat(QStringLiteral("#0000"));
    NovoCampo(QueryCPR, "cprempparcod", ftInteger, 0, QStringLiteral("Empresa"))
        .SetRequired(true)
        .SetDisplayFormat(QStringLiteral("#0000"));
    NovoCampo(QueryCPR, "cprtipo", ftString, 3, QStringLiteral("Tipo")).SetRequired(true);
    NovoCampo(QueryCPR, "cprmodg", ftString, 2, QStringLiteral("Mod.Gerador")).SetRequired(true);
    NovoCampo(QueryCPR, "cprparcod", ftInteger, 0, QStringLiteral("Cod.Parceiro"))
        .SetRequired(true);
    NovoCampo(QueryCPR, "cprdocnum", ftInteger, 0, QStringLiteral("Documento")).SetRequired(true);
    NovoCampo(QueryCPR, "cprdocserie", ftString, 10, Txt("Série")).SetRequired(true);
    NovoCampo(QueryCPR, "cprprev", ftString, 1, Txt("Previsão"));
    NovoCampo(QueryCPR, "cprdemi", ftDateTime, 0, Txt("Dt.Emissão")).SetRequired(true);
    NovoCampo(QueryCPR, "cprdlan", ftDateTime, 0, QStringLiteral("Dt.Lanc")).SetRequired(true);
    NovoCampo(QueryCPR, "cprvt", ftFloat, 0, QStringLiteral("Valor"))
        .SetRequired(true)
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("#0.00"));
    NovoCampo(QueryCPR, "cprvtpg", ftFloat, 0, QStringLiteral("Vl.Pago"));
    NovoCampo(QueryCPR, "cprfunparcod", ftInteger, 0, Txt("Funcionário"));
    NovoCampo(QueryCPR, "cprnat", ftString, 1, QStringLiteral("Natureza"));
    NovoCampo(QueryCPR, "cprdevparcod", ftInteger, 0, QStringLiteral("Devedor")).SetRequired(true);
    NovoCampo(QueryCPR, "cprobs", ftString, 250, QStringLiteral("Obs"));
    NovoCampo(QueryCPR, "cprrcaparcod", ftInteger, 0, QStringLiteral("Vendedor"));
    NovoCampo(QueryCPR, "cpr_cart_codigo", ftInteger, 0, QStringLiteral("Carteira"))
        .SetRequired(true);
    NovoCampo(QueryCPR, "cpr_conta_id", ftInteger, 0, QStringLiteral("Conta")).SetRequired(true);
    NovoCampo(QueryCPR, "cpr_notafiscal", ftString, 20,
              QStringLiteral("Nota Fiscal (Complementar)"))
        .SetRequired(true);
    // Whether the cost centre must be filled is decided by the screen's configuration, unlike the
    // fixed requirement on the fields around it.
    NovoCampo(QueryCPR, "cpr_cc_id", ftInteger, 0, QStringLiteral("Centro de Custo"))
        .SetRequired(config_.CentroCustoObrigatorio);
    NovoCampo(QueryCPR, "cprnfcod", ftInteger, 0, QStringLiteral("Nota"));
    // The screen's own title columns are declared here, before ConcluiQueryCadastro completes the
    // query and returns its data source.
    CamposTitulo();
    QueryCPR->AddCalcField(QStringLiteral("ParDes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Parceiro"));
    QueryCPR->OnCalcFields =
        DescricaoPorCodigo(QStringLiteral("cprparcod"), QStringLiteral("ParDes"),
                           QStringLiteral("select pardes from par where parcod=:0"));
    DsCPR = ConcluiQueryCadastro(this, QueryCPR, UsCPR, QStringLiteral("UsCPR"),
                                 QStringLiteral("DsCPR"));

    // The coalesce matters: in SQL a null status compared with "not in" gives null, and the row
    // would vanish from the grid. Treating null as an empty text keeps instalments without a
    // status and hides just those marked D or X.
    QueryCPRPg = NovaQueryCadastro(
        this, QStringLiteral("QueryCPRPg"),
        QStringLiteral("select * from cprpg where cprpgcprcod = :0 and cprpgcprempparcod = :1 and "
                       "coalesce(cprpgsta, '') not in ('D','X') order by cprpgcod"));
    NovoCampo(QueryCPRPg, "cprpgcprempparcod", ftInteger, 0, QStringLiteral("Empresa"));
    NovoCampo(QueryCPRPg, "cprpgcprcod", ftInteger, 0, QStringLiteral("Conta"));
    NovoCampo(QueryCPRPg, "cprpgcod", ftInteger, 0, QStringLiteral("Parcela"));
    NovoCampo(QueryCPRPg, "cprpgdvenc", ftDate, 0, QStringLiteral("Data Venc."));
    NovoCampo(QueryCPRPg, "cprpgv", ftFloat, 0, QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("#0.00"));
    NovoCampo(QueryCPRPg, "cprpgmultav", ftFloat, 0, QStringLiteral("Vl. Multa"));
    NovoCampo(QueryCPRPg, "cprpgmultaperc", ftFloat, 0, QStringLiteral("% Multa"));
    NovoCampo(QueryCPRPg, "cprpgmoradiav", ftFloat, 0, QStringLiteral("Vl. Mora"));
    NovoCampo(QueryCPRPg, "cprpgmoradiaperc", ftFloat, 0, QStringLiteral("% Mora"));
    NovoCampo(QueryCPRPg, "cprpgdescv", ftFloat, 0, QStringLiteral("Vl. Desc."));
    NovoCampo(QueryCPRPg, "cprpgdescperc", ftFloat, 0, QStringLiteral("% Desc."));
    NovoCampo(QueryCPRPg, "cprpgtccod", ftInteger, 0, Txt("ID.Cobrança")).SetRequired(true);
    NovoCampo(QueryCPRPg, "cprpgsta", ftString, 1, QStringLiteral("Status"));
    NovoCampo(QueryCPRPg, "cprpgsit", ftString, 2, Txt("Situação"));
    NovoCampo(QueryCPRPg, "cprpgfunparcod", ftInteger, 0, Txt("Funcionário"));
    NovoCampo(QueryCPRPg, "cprpgdvenco", ftDate, 0, QStringLiteral("Vencimento Original"));
    NovoCampo(QueryCPRPg, "cprpg_d_lanc", ftDate, 0, Txt("Data de Lançamento"));
    NovoCampo(QueryCPRPg, "cprpg_d_competencia", ftDate, 0, Txt("Competência"));
    NovoCampo(QueryCPRPg, "cprpgparc", ftString, 250, QStringLiteral("Parcela"));
    QueryCPRPg->AddCalcField(QStringLiteral("TCDes"), ftString, 40)
        .SetDisplayLabel(Txt("Cobrança"));
    QueryCPRPg->OnCalcFields =
        DescricaoPorCodigo(QStringLiteral("cprpgtccod"), QStringLiteral("TCDes"),
                           QStringLiteral("select tcdes from tc where tccod=:0"));
    DsCPRPg = ConcluiQueryCadastro(this, QueryCPRPg, UsCPRPg, QStringLiteral("UsCPRPg"),
                                   QStringLiteral("DsCPRPg"));
    // The written columns are listed explicitly because the query selects everything. cprpgsit is
    // declared on the query but is not in ColunasParcela, so it is read and not written back
    // through these statements; a new stored column has to be added to that list.
    DefineGravacao(UsCPRPg, QStringLiteral("cprpg"), ColunasParcela,
                   {QStringLiteral("cprpgcprempparcod"), QStringLiteral("cprpgcprcod"),
                    QStringLiteral("cprpgcod")});

    // The same column list builds this select and the insert and update statements below, so a
    // column added to the configuration is read and written together. It must contain the rc_
    // fields declared next, rc_id above all, since that is the key of the update and delete.
    QueryRateio = NovaQueryCadastro(
        this, QStringLiteral("QueryRateio"),
        QStringLiteral("select ") + config_.ColunasRateio.join(QStringLiteral(", ")) +
            QStringLiteral(" from rateio_conta where rc_cprcod = :0 and rc_cprempparcod = :1 "
                           "order by rc_id"));
    NovoCampo(QueryRateio, "rc_id", ftInteger, 0, QStringLiteral("ID"));
    NovoCampo(QueryRateio, "rc_cprcod", ftInteger, 0, QStringLiteral("CPR"));
    NovoCampo(QueryRateio, "rc_cprempparcod", ftInteger, 0, QStringLiteral("CPR"));
    NovoCampo(QueryRateio, "rc_conta_id", ftInteger, 0, QStringLiteral("Conta"));
    NovoCampo(QueryRateio, "rc_cc_id", ftInteger, 0, QStringLiteral("Centro Custo"));
    NovoCampo(QueryRateio, "rc_perc", ftFloat, 0, QStringLiteral("Percentual"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    CamposRateio();
    DsRateio = ConcluiQueryCadastro(this, QueryRateio, USRateio, QStringLiteral("USRateio"),
                                    QStringLiteral("DsRateio"));
    DefineGravacao(USRateio, QStringLiteral("rateio_conta"), config_.ColunasRateio,
                   {QStringLiteral("rc_id")});
    // The totals follow every post and delete, except while the save keys the rows.
    QueryRateio->AfterPost = {this, [this](TDataSet &) {
                                  if (!RenumerandoDataSet)
                                      AtualizaTotaisRateio();
                              }};
    QueryRateio->AfterDelete = {this, [this](TDataSet &) { AtualizaTotaisRateio(); }};

    TConfiguracaoCadastro c;
    c.Fonte = DsCPR;
    c.Titulo = config_.Titulo;
    c.Botoes = bcEdicao | bcAjuda | bcSair;
    c.ContextoAjuda = config_.Ajuda;
    c.AjudaNoBotao = config_.AjudaNoBotao;
    c.PainelCodigo = pcBarra;
    c.TeclasProprias = false;
    c.LigaCodigo = false;
    new TControladorCadastro(this, c);
    tbBuscar->setObjectName(QStringLiteral("ToolButton3"));
    tbBaixar = AdicionaBotao(ToolBar1, QStringLiteral("tbBaixar"), QStringLiteral("Baixar"),
                             QStringLiteral("Baixar"), 11);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 8);

    // Needs DsCPR and DsCPRPg, which the edits and the grid are bound to, and creates the labels
    // that AtualizaTotaisRateio later fills.
    MontaTela();

    // Hands the entry row's controls to TParcelasTitulo, which from then on reads, checks and
    // records instalments through them. The form's own LancaParcela, ValidaParcela and
    // GravaParcela just forward to that object.
    TEntradaParcela entrada;
    entrada.Numero = EditParcela;
    entrada.Valor = Edit2;
    entrada.TipoCobranca = EditTCCod;
    entrada.DescricaoTipo = EditTCDes;
    entrada.Vencimento = MEditVenc;
    entrada.Competencia = MkEditComp;
    Parcelas = new TParcelasTitulo(this, DsCPR, DsCPRPg, entrada);
    Parcelas->SetVerificaPrazoCliente(config_.VerificaPrazoCliente);
    // Whenever the helper counts the instalments, the number is shown in "Qt.Parcelas", the same
    // box the user types in to have the total divided.
    Parcelas->AoContar = [this](int n) { MostraQuantidade(n); };

    LigaControles();
    LigaEventos();
    // Called by hand once, so that the controls start in the enabled, read-only and coloured state
    // that suits a dataset not being edited, without waiting for the first state change.
    DsCPRStateChange(DsCPR);
}

// Connects the two common lookups and then the buttons, edits and dataset events. Both lookups
// take their statements from EventoLookup; the company's is tied to QueryCPR because its code is a
// title column, while the collection type sits in a plain edit of the instalment row.
void TFormTitulo::LigaEventos()
{
    TCriadorLookup::CreateComDataSet(DBEditEmpCod, {EditEmpDes}, bbEmp, QueryCPR, EventoLookup());
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, EventoLookup());

    tbNovo->OnClick = {this, &TFormTitulo::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormTitulo::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormTitulo::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormTitulo::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormTitulo::ToolButton3Click};
    tbBaixar->OnClick = {this, &TFormTitulo::tbBaixarClick};
    tbImprimir->OnClick = {this, &TFormTitulo::tbImprimirClick};
    // The issue date, launch date, document number, series and complementary invoice share one
    // exit handler. Leaving any of the five on a new title therefore checks the issue date again.
    for (TDBEdit *e : {DBEdit6, DBEdit7, DBEdit4, DBEdit9, DBEdit5})
        e->OnExit = {this, &TFormTitulo::DBEdit6Exit};
    DBEdit8->OnExit = {this, &TFormTitulo::DBEdit8Exit};
    DBEdit8->OnKeyPress = {this, [this](QObject *, QChar &key) {
                               FiltraTeclaDecimal(key, DBEdit8->Text(), false, false);
                           }};
    // Remembers the quantity found on entry. EditQtdeParExit compares with it to ignore a mere
    // pass through the box, and EditQtdeParKeyDown does so too when the configuration asks for a
    // changed quantity.
    EditQtdePar->OnEnter = {this, [this](QObject *) { quantidadeEntrada_ = EditQtdePar->Text(); }};
    EditQtdePar->OnKeyDown = {this, &TFormTitulo::EditQtdeParKeyDown};
    EditQtdePar->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    EditQtdePar->OnExit = {this, &TFormTitulo::EditQtdeParExit};
    EditParcela->OnEnter = {this, [this](QObject *s) { RegistraCodigoEntrada(s, {}); }};
    EditParcela->OnExit = {this, &TFormTitulo::EditParcelaExit};
    EditParcela->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    Edit2->OnKeyPress = {this, [this](QObject *, QChar &key) {
                             FiltraTeclaDecimal(key, Edit2->Text(), false, false);
                         }};
    // The competence date is the last box of the entry row, so Enter here records the instalment.
    // The key is zeroed to mark it as used, and FormKeyPress also steps aside for this box so that
    // Enter is not treated a second time.
    MkEditComp->OnKeyDown = {this, [this](QObject *, int &key, TShiftState) {
                                 if (key == VK_RETURN) {
                                     key = 0;
                                     LancaParcela();
                                 }
                             }};
    DBGridCP->OnDblClick = {this, &TFormTitulo::DBGridCPDblClick};
    Panel1->OnExit = {this, &TFormTitulo::Panel1Exit};

    DsCPR->OnStateChange = {this, &TFormTitulo::DsCPRStateChange};
    QueryCPR->AfterScroll = {this, &TFormTitulo::QueryCPRAfterScroll};
    QueryCPR->OnNewRecord = {this, &TFormTitulo::QueryCPRNewRecord};
    QueryCPR->BeforePost = {this, &TFormTitulo::QueryCPRBeforePost};
    // Keeps the partner the title had before editing. QueryCPRBeforePost compares it with the
    // final one to decide whether the debtor must follow.
    QueryCPR->BeforeEdit = {this, [this](TDataSet &d) {
                                parceiroInicial_ =
                                    d.FieldByName(QStringLiteral("cprparcod")).Value();
                            }};
    // Cancelling the title does not by itself undo the instalments and splits, which live in other
    // datasets. Running the scroll handler afterwards closes and reopens them, so unsaved detail
    // rows are dropped and the totals and descriptions match the stored title again.
    QueryCPR->AfterCancel = {this, [this](TDataSet &d) {
                                 Cadastro()->AposCancelar(d);
                                 QueryCPRAfterScroll(d);
                             }};
}

// Creation order is part of the behaviour here, because the controls are visited by Enter in the
// order they are made. The layout is filled separately, which lets a control sit on one row and
// still come later in the sequence. MontaCodigos, MontaComplementos and MontaRateio insert the
// parts that belong to the concrete screen.
void TFormTitulo::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabCadastro = PageControl1->AddPage(QStringLiteral("Cadastro"));
    TabResumo = PageControl1->AddPage(Txt("Resumo de Títulos"));
    v->addWidget(PageControl1);
    auto *resumo = new QVBoxLayout(TabResumo);
    resumo->addWidget(Rotulo(TabResumo, MensagemTelaIndisponivel));
    resumo->addStretch();

    QWidget *p = TabCadastro;
    auto *cad = new QVBoxLayout(p);
    auto *g = new QGridLayout;
    DBEditEmpCod = NovoDBEdit(p, "DBEditEmpCod", DsCPR, "cprempparcod", 0, 70, false);
    EditEmpDes = NovaDescricao(p, "EditEmpDes");
    bbEmp = NovoBotaoLista(p, "bbEmp", QStringLiteral("Listagem de Empresas"));
    int linha = 0;
    AdicionaLinha(g, linha, QStringLiteral("Empresa"), {DBEditEmpCod, bbEmp, EditEmpDes});
    EditParDes = NovaDescricao(p, "EditParDes");
    EditParFan = NovaDescricao(p, "EditParFan");
    EditContaDes = NovaDescricao(p, "EditContaDes");
    EditCCDes = NovaDescricao(p, "EditCCDes");
    EditCartDes = NovaDescricao(p, "EditCartDes");
    MontaCodigos(p, g, linha);
    DBEdit10 = NovoDBEdit(p, "DBEdit10", DsCPR, "cprtipo", 3, 50);
    DBEdit10->SetReadOnly(true);
    DBEdit6 = NovoDBEdit(p, "DBEdit6", DsCPR, "cprdemi", 0, 130);
    DBEdit7 = NovoDBEdit(p, "DBEdit7", DsCPR, "cprdlan", 0, 130);
    DBEdit7->SetReadOnly(true);
    DBEdit8 = NovoDBEdit(p, "DBEdit8", DsCPR, "cprvt", 0, 110);
    DBEdit4 = NovoDBEdit(p, "DBEdit4", DsCPR, "cprdocnum", 0, 90);
    DBEdit9 = NovoDBEdit(p, "DBEdit9", DsCPR, "cprdocserie", 10, 60);
    DBEdit5 = NovoDBEdit(p, "DBEdit5", DsCPR, "cpr_notafiscal", 20, 120);
    DBEdit5->SetHint(QStringLiteral("Aceita Texto"));
    // The rows of the dates and of the document come before the screen's complements on the
    // page; "Qt.Parcelas" comes after them in the Enter order.
    const int linhaDatas = linha++;
    // Both row numbers are reserved now and filled after MontaComplementos has created its
    // controls. If linha is 4 at this point, the dates get row 4, the document row 5, and the
    // complements start at 6.
    const int linhaDocumento = linha++;
    MontaComplementos(p, g, linha);
    EditQtdePar = NovoEdit(p, "EditQtdePar", 3, 50);
    TCompCtrl::Cria(EditQtdePar);
    const auto rotulo = [this, p](const QString &texto) { return RotuloCabecalho(p, texto); };
    g->addLayout(
        LinhaControles({rotulo(QStringLiteral("Tipo")), DBEdit10, rotulo(Txt("Dt.Emissão")),
                        DBEdit6, rotulo(QStringLiteral("Dt.Lanc")), DBEdit7,
                        rotulo(QStringLiteral("Valor")), DBEdit8}),
        linhaDatas, 0, 1, 6);
    g->addLayout(LinhaControles({rotulo(QStringLiteral("Documento")), DBEdit4, rotulo(Txt("Série")),
                                 DBEdit9, rotulo(QStringLiteral("Nota Fiscal (Complementar)")),
                                 DBEdit5, rotulo(QStringLiteral("Qt.Parcelas")), EditQtdePar}),
                 linhaDocumento, 0, 1, 6);
    cad->addLayout(g);

    PageControl2 = new TPageControl(p);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    TabParcelas = PageControl2->AddPage(QStringLiteral("Parcelas"));
    TabRateio = PageControl2->AddPage(QStringLiteral("Rateio"));
    cad->addWidget(PageControl2, 1);

    auto *vp = new QVBoxLayout(TabParcelas);
    Panel1 = new TPanel(TabParcelas);
    Panel1->SetName(QStringLiteral("Panel1"));
    EditParcela = NovoEdit(Panel1, "EditParcela", 2, 40);
    Edit2 = NovoEdit(Panel1, "Edit2", 0, 100);
    EditTCCod = NovoEdit(Panel1, "EditTCCod", 3, 50);
    EditTCDes = NovaDescricao(Panel1, "EditTCDes");
    bbTC = NovoBotaoLista(Panel1, "bbTC", Txt("Listagem de Tipos de Cobrança"));
    MEditVenc = NovaData(Panel1, "MEditVenc");
    MkEditComp = NovaData(Panel1, "MkEditComp");
    Panel1->setLayout(LinhaControles(
        {Rotulo(Panel1, QStringLiteral("Parcela")), EditParcela,
         Rotulo(Panel1, QStringLiteral("Valor")), Edit2, Rotulo(Panel1, Txt("Tipo de Cobrança")),
         EditTCCod, bbTC, EditTCDes, Rotulo(Panel1, QStringLiteral("Dt.Vencimento")), MEditVenc,
         Rotulo(Panel1, Txt("Dt.Competência")), MkEditComp}));
    vp->addWidget(Panel1);
    DBGridCP = new TDBGrid(TabParcelas);
    DBGridCP->SetName(QStringLiteral("DBGridCP"));
    DBGridCP->SetDataSource(DsCPRPg);
    DBGridCP->SetReadOnly(true);
    // Whole rows are selected and the grid is read-only: an instalment is changed by
    // double-clicking it, which brings its number into the entry row.
    DBGridCP->SetOptions(DBGridCP->Options() | dgRowSelect);
    AdicionaColuna(DBGridCP, "cprpgsta", QStringLiteral("Status"));
    AdicionaColuna(DBGridCP, "cprpgcod", QStringLiteral("Parc"));
    AdicionaColuna(DBGridCP, "cprpgv", QStringLiteral("Valor"));
    AdicionaColuna(DBGridCP, "cprpgtccod", Txt("ID.Cobrança"));
    AdicionaColuna(DBGridCP, "TCDes", Txt("Cobrança"));
    AdicionaColuna(DBGridCP, "cprpgdvenc", QStringLiteral("Dt.Venc"));
    AdicionaColuna(DBGridCP, "cprpg_d_competencia", Txt("Dt.Competência"));
    vp->addWidget(DBGridCP, 1);

    auto *vr = new QVBoxLayout(TabRateio);
    MontaRateio(TabRateio, vr);
    // The starting caption has the word "Total:" either inside the value labels or in a label of
    // its own. TotalPercentualRateio removes the word before reading the number, so both layouts
    // give the same result.
    const QString zero =
        config_.RotuloTotalRateio ? QStringLiteral("0,00") : QStringLiteral("Total: 0,00");
    LblRateio = new TLabel(zero, TabRateio);
    LblRateio->setObjectName(QStringLiteral("LblRateio"));
    LblValor = new TLabel(zero, TabRateio);
    LblValor->setObjectName(QStringLiteral("LblValor"));
    auto *totais = new QHBoxLayout;
    totais->addStretch();
    if (config_.RotuloTotalRateio)
        totais->addWidget(Rotulo(TabRateio, QStringLiteral("Total:")));
    totais->addWidget(LblRateio);
    totais->addSpacing(40);
    totais->addWidget(LblValor);
    vr->addLayout(totais);
    Cadastro()->DefinePaginas(PageControl1);
}

// Puts a caption in column 0 and the controls, side by side, across the next five columns, then
// advances linha for the caller. The caption takes its parent from the first control, so the list
// must not be empty.
void TFormTitulo::AdicionaLinha(QGridLayout *grade, int &linha, const QString &rotulo,
                                const QList<QWidget *> &controles)
{
    grade->addWidget(RotuloCabecalho(controles.first()->parentWidget(), rotulo), linha, 0);
    grade->addLayout(LinhaControles(controles), linha, 1, 1, 5);
    ++linha;
}

QLabel *TFormTitulo::Rotulo(QWidget *pai, const QString &texto)
{
    return new TLabel(texto, pai);
}

// Lets the configuration rename a header caption: the default text is the key, and when there is
// no entry for it the default itself is shown. Changing a default text in MontaTela therefore also
// means changing the key in any configuration that renames it.
QLabel *TFormTitulo::RotuloCabecalho(QWidget *pai, const QString &texto)
{
    return Rotulo(pai, config_.Rotulos.value(texto, texto));
}

// Wraps RetornaSQLLookup in a callable that holds this form's pointer, so the form must outlive
// whoever keeps it. tbGravarClick uses the same callable to check a code still being typed.
std::function<void(QObject *, int, QString &)> TFormTitulo::EventoLookup()
{
    return [this](QObject *s, int t, QString &sql) { RetornaSQLLookup(s, t, sql); };
}

// Builds a calculated-field handler that looks up a description by code. A null code gives an
// empty text without a query; otherwise the statement runs at each calculation, so it should stay
// a cheap search by key. The names and the statement are captured by value because the handler
// outlives this call.
TDataSetNotifyEvent TFormTitulo::DescricaoPorCodigo(const QString &codigo, const QString &descricao,
                                                    const QString &sql)
{
    return {this, [codigo, descricao, sql](TDataSet &d) {
                const TField &c = d.FieldByName(codigo);
                d.FieldByName(descricao).SetAsString(
                    c.IsNull() ? QString() : VarToStr(RetornaValorSQL(sql, c.Value())));
            }};
}

// Generates the three write statements from one column list. For the key rc_id the condition
// becomes "where rc_id = :OLD_rc_id": the OLD_ parameter carries the value the row had when read,
// so the right row is found even if the key column was edited. Keys with several columns are
// joined by "and".
void TFormTitulo::DefineGravacao(TUpdateSQL *update, const QString &tabela,
                                 const QStringList &colunas, const QStringList &chave)
{
    QStringList parametros;
    QStringList atribuicoes;
    // Each column gives one parameter and one assignment, for example ":cprpgv" and "cprpgv =
    // :cprpgv". Key columns are included too, since an insert needs them.
    for (const QString &c : colunas) {
        parametros << QLatin1Char(':') + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    QStringList localiza;
    for (const QString &c : chave)
        localiza << c + QStringLiteral(" = :OLD_") + c;
    const QString onde = QStringLiteral(" where ") + localiza.join(QStringLiteral(" and "));
    update->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                                colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                                parametros.join(QStringLiteral(", ")) + QLatin1Char(')'));
    update->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                                atribuicoes.join(QStringLiteral(", ")) + onde);
    update->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + onde);
}

// A maximum of 0 means that no length limit is set, as for the instalment value; the other callers
// pass the number of characters.
TEdit *TFormTitulo::NovoEdit(QWidget *pai, const char *nome, int maximo, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    if (maximo > 0)
        e->SetMaxLength(maximo);
    e->setMaximumWidth(largura);
    return e;
}

bool TFormTitulo::Editando() const
{
    return QueryCPR->EmEdicao();
}

bool TFormTitulo::TemTitulo() const
{
    return QueryCPR->Active() && !QueryCPR->IsEmpty();
}

void TFormTitulo::MostraQuantidade(int quantidade)
{
    EditQtdePar->SetText(QString::number(quantidade));
}

// The type is trimmed before the search, so a padded code still matches. A code outside the six,
// or an empty one, gives an empty text, which leaves DBEdit10 without a hint.
QString TFormTitulo::DescricaoTipo(const QString &tipo)
{
    static const QHash<QString, QString> textos = {
        {QStringLiteral("CPF"), QStringLiteral("Contas A Pagar de Fornecedor")},
        {QStringLiteral("CPC"), QStringLiteral("Contas A Pagar de Cliente")},
        {QStringLiteral("CPO"), QStringLiteral("Contas A Pagar Outras")},
        {QStringLiteral("CRF"), QStringLiteral("Contas A Receber de Fornecedor")},
        {QStringLiteral("CRC"), QStringLiteral("Contas A Receber de Cliente")},
        {QStringLiteral("CRO"), QStringLiteral("Contas A Receber Outras")}};
    return textos.value(tipo.trimmed());
}

// Asks whether a document linked to the current title meets a condition. The condition is appended
// as it stands after the join, so it must bring its own "where", as in "where docsta='BA'". Title
// and company come from the current row, hence callers check TemTitulo first; one row is enough
// for the answer, so the search stops there.
bool TFormTitulo::ExisteDocumento(const QString &condicao) const
{
    return ExisteRegistroSQL(
        QStringLiteral("select cdecprpgcprcod ") + DocumentosDoTitulo + condicao +
            QStringLiteral(" limit 1"),
        VarArrayOf({QueryCPR->FieldByName(QStringLiteral("cprcod")).Value(),
                    QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value()}));
}

// ---------------------------------------------------------------- lookups

void TFormTitulo::SQLEmpresa(QObject *, int tipo, QString &sql)
{
    // Kind 1 finds one company's name by its exact code; kind 2 lists companies whose name matches
    // the pattern. Any other kind leaves sql as the caller passed it.
    if (tipo == 1)
        sql =
            QStringLiteral("select pardes from emp join par on empparcod=:0 and empparcod=parcod");
    else if (tipo == 2)
        sql = Txt("select empparcod,pardes as Razão,parcnpjcpf as CNPJ from emp join par on "
                  "empparcod=parcod and pardes like :0 order by pardes");
}

// Kind 1 returns the description for a code, kind 2 the listing. In the listing the flags tcbaidoc
// and tclancx are turned into readable words, with "-" for anything but S, null included, and both
// branches are cast to the same width so the columns have one type.
void TFormTitulo::SQLTipoCobranca(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select tcdes from tc where tccod=:0");
    else if (tipo == 2)
        sql = QStringLiteral(
            "select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' as char(20)) "
            "else cast('-' as char(20)) end) as tcbaidoc,(case when tclancx='S' then cast('LANC "
            "NO CAIXA' as char(20)) else cast('-' as char(20)) end) as tclancx from tc where "
            "tcdes like :0 order by tcdes");
}

// Chooses the statement by the control that asked, whether the code box or its list button. The
// company and the collection type are common to the screens; any other sender goes to the screen's
// own SQLLookup, so a new common lookup needs its branch before the final else.
void TFormTitulo::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (sender == DBEditEmpCod || sender == bbEmp)
        SQLEmpresa(sender, tipo, sql);
    else if (sender == EditTCCod || sender == bbTC)
        SQLTipoCobranca(sender, tipo, sql);
    else
        SQLLookup(sender, tipo, sql);
}

// ---------------------------------------------------------------- title

void TFormTitulo::AbreTitulo(int codigo, int empresa)
{
    // The parameters are read on opening, so the query is closed before they change. Their order
    // is title, then company, in SQLTitulo as in the two detail queries. A pair that matches
    // nothing leaves the query open and empty.
    QueryCPR->Close();
    QueryCPR->Params()[0].SetValue(Variant(codigo));
    QueryCPR->Params()[1].SetValue(Variant(empresa));
    QueryCPR->Open();
}

// Reloads instalments and splits for the title on screen. Without a title, or with null keys, both
// parameters become 0. A new title also has code 0 until it is posted, so its details start from
// that key as well. Closing the queries discards detail changes not yet applied, so this must not
// run in the middle of an edit whose rows are still wanted.
void TFormTitulo::AbreDetalhes()
{
    const bool linha = TemTitulo();
    const Variant conta =
        linha ? QueryCPR->FieldByName(QStringLiteral("cprcod")).Value() : Variant(0);
    const Variant empresa =
        linha ? QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value() : Variant(0);
    for (TQuery *q : {QueryCPRPg, QueryRateio}) {
        q->Close();
        q->Params()[0].SetValue(conta.IsNull() ? Variant(0) : conta);
        q->Params()[1].SetValue(empresa.IsNull() ? Variant(0) : empresa);
        q->Open();
    }
}

// Brings everything around the title into step with the current row: hint, code panel,
// descriptions, details, quantity and split totals. It also runs after a cancel and after a
// successful save, so it has to cope with a closed or empty query. The totals come after
// AbreDetalhes because they are computed from the rows that call loads, and AposMostrarTitulo
// comes last, when the common part is in place.
void TFormTitulo::QueryCPRAfterScroll(TDataSet &dataSet)
{
    const bool linha = dataSet.Active() && !dataSet.IsEmpty();
    DBEdit10->SetHint(DescricaoTipo(
        linha ? dataSet.FieldByName(QStringLiteral("cprtipo")).AsString() : QString()));
    if (linha)
        MostraCodigoPainel(this, dataSet.FieldByName(QStringLiteral("cprcod")));
    const Variant conta =
        linha ? dataSet.FieldByName(QStringLiteral("cprcod")).Value() : Variant(0);
    const Variant empresa =
        linha ? dataSet.FieldByName(QStringLiteral("cprempparcod")).Value() : Variant(0);
    // A row being inserted has code 0 and nothing stored to describe, so the description boxes are
    // just emptied. The cast requires every widget put in Descricoes to be a TEdit.
    if (!linha || conta.IsNull() || conta.AsInteger() == 0) {
        for (QWidget *w : Descricoes)
            static_cast<TEdit *>(w)->Clear();
    } else {
        CarregaControlesSQL(config_.SQLDescricoes, VarArrayOf({conta, empresa}), Descricoes);
    }
    AbreDetalhes();
    EditQtdePar->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select count(*) from cprpg where "
                                                "cprpgcprempparcod=:0 and cprpgcprcod=:1"),
                                 VarArrayOf({empresa.IsNull() ? Variant(0) : empresa,
                                             conta.IsNull() ? Variant(0) : conta}))));
    AtualizaTotaisRateio();
    AposMostrarTitulo(dataSet, linha);
}

// Fills the defaults of a new title. The code is 0 on purpose: that value marks a title without a
// number, and QueryCPRBeforePost replaces it from the sequence.
void TFormTitulo::QueryCPRNewRecord(TDataSet &d)
{
    // The server's clock is read once and used for both dates, so issue and launch start equal and
    // the check in DBEdit6Exit does not depend on the workstation's clock.
    const QDateTime agora = DataHoraServidor();
    d.FieldByName(QStringLiteral("cprcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("cprempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    d.FieldByName(QStringLiteral("cprtipo")).SetAsString(config_.TipoNovo);
    d.FieldByName(QStringLiteral("cprmodg")).SetAsString(QStringLiteral("MA"));
    d.FieldByName(QStringLiteral("cprprev")).SetAsString(QStringLiteral("N"));
    d.FieldByName(QStringLiteral("cprdemi")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("cprdlan")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("cprfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
    d.FieldByName(QStringLiteral("cprnat")).SetAsString(QStringLiteral("A"));
    d.FieldByName(QStringLiteral("cprdevparcod")).SetAsInteger(0);
    // The wallet with the lowest code is proposed, so that this required field starts filled.
    d.FieldByName(QStringLiteral("cpr_cart_codigo"))
        .SetValue(RetornaValorSQL(
            QStringLiteral("select cart_codigo from carteiras order by cart_codigo limit 1 ")));
    // Runs after the common defaults, so a screen can replace any of them.
    NovoTitulo(d);
}

// Sets what may be used in the present state. Three levels are told apart: editing at all,
// inserting, and "definicao", which covers the values that define the title (amount, document
// number, company and partner).
void TFormTitulo::DsCPRStateChange(QObject *)
{
    const bool editando = Editando();
    const bool inserindo = QueryCPR->State() == dsInsert;
    Cadastro()->AtualizaToolbar();
    // Set after AtualizaToolbar, so these two buttons stay available whatever the toolbar update
    // decided. Both handlers do their own checks.
    tbBaixar->SetEnabled(true);
    tbBuscar->SetEnabled(true);
    DsRateio->SetAutoEdit(editando);
    EditQtdePar->SetReadOnly(!editando);
    for (TSpeedButton *b : {bbConta, bbCC, bbTC})
        b->SetEnabled(editando);
    for (TEdit *e : {EditParcela, Edit2, EditTCCod, EditTCDes})
        e->SetEnabled(editando);
    for (TMaskEdit *e : {MEditVenc, MkEditComp})
        e->SetEnabled(editando);
    for (QWidget *w : {static_cast<QWidget *>(EditParcela), static_cast<QWidget *>(Edit2),
                       static_cast<QWidget *>(EditTCCod), static_cast<QWidget *>(MEditVenc),
                       static_cast<QWidget *>(MkEditComp)})
        static_cast<TCustomEdit *>(w)->SetColor(editando ? clWindow : clBtnFace);
    EditTCDes->SetColor(editando ? clInfoBk : clBtnFace);
    for (QObject *o : Panel1->children())
        if (auto *l = qobject_cast<TLabel *>(o))
            l->setEnabled(editando);
    // A title another routine generated (an invoice …) keeps its defining values unless it is
    // being inserted.
    bool gerado = false;
    // One generator field above zero is enough to mark the title as generated; the guard avoids
    // reading fields of a closed or empty query.
    if (TemTitulo())
        for (const QString &campo : config_.CamposGeradores)
            gerado = gerado || QueryCPR->FieldByName(campo).AsInteger() > 0;
    // Editing a title whose generator fields are all 0 gives true, editing one with a generator
    // code of 57 gives false, and inserting gives true in both cases. Browsing gives false, which
    // locks the defining controls.
    const bool definicao = inserindo || (editando && !gerado);
    for (TDBEdit *e : {DBEdit8, DBEdit4, DBEditEmpCod})
        e->SetReadOnly(!definicao);
    bbEmp->SetEnabled(definicao);
    bbPar->SetEnabled(definicao);
    AtualizaControles(editando, inserindo, definicao);
}

// Inserting needs an open dataset. When no title has been searched yet, the query is opened with
// keys 0 and 0 so that there is one to insert into.
void TFormTitulo::tbNovoClick(QObject *)
{
    if (!PodeIncluir())
        return;
    if (!QueryCPR->Active()) {
        QueryCPR->Params()[0].SetValue(Variant(0));
        QueryCPR->Params()[1].SetValue(Variant(0));
        QueryCPR->Open();
    }
    QueryCPR->Insert();
    // Forgets the code remembered from the previous lookup before the focus moves, so it is not
    // compared with what is typed for the new title.
    CodigoLookupAtual.clear();
    FocaCampoCodigo(QueryCPR->FindField(QStringLiteral("cprempparcod")));
}

// Checks the issue date on new titles. What is still in the edits is first pushed into the
// dataset, otherwise the old field value would be compared. The limit is the launch date in the
// record, which NewRecord took from the server; on failure the focus goes to the issue date,
// whichever of the five boxes was left.
void TFormTitulo::DBEdit6Exit(QObject *)
{
    if (QueryCPR->State() != dsInsert)
        return;
    RegistraDigitado(QueryCPR);
    const TField &emissao = QueryCPR->FieldByName(QStringLiteral("cprdemi"));
    if (!emissao.IsNull() &&
        emissao.AsDateTime() > QueryCPR->FieldByName(QStringLiteral("cprdlan")).AsDateTime()) {
        MostraMensagem(Txt("A data de emissão não pode ser posterior à data atual."),
                       MENS_ADVERTENCIA);
        DBEdit6->SetFocus();
    }
}

// A null, zero or negative amount is turned into 0 and the focus returns to the box. The typed
// text is registered first because the test reads the field, not the edit.
void TFormTitulo::DBEdit8Exit(QObject *)
{
    if (!Editando())
        return;
    RegistraDigitado(QueryCPR);
    TField &total = QueryCPR->FieldByName(QStringLiteral("cprvt"));
    if (total.IsNull() || total.AsFloat() <= 0) {
        total.SetAsFloat(0);
        MostraMensagem(QStringLiteral("Valor deve ser maior que zero."), MENS_ADVERTENCIA);
        DBEdit8->SetFocus();
    }
}

// A title with documents matching the renegotiation condition is not edited here: after a
// confirmation the user is taken to the renegotiation screen instead. An empty condition in the
// configuration switches this off and leads straight to AlteraTitulo.
void TFormTitulo::tbAlterarClick(QObject *)
{
    if (!TemTitulo())
        return;
    if (config_.DocumentosRenegociacao.isEmpty() ||
        !ExisteDocumento(config_.DocumentosRenegociacao)) {
        AlteraTitulo();
        return;
    }
    if (MostraMensagem(config_.PerguntaRenegociacao, MENS_CONFIRMACAO) != mrYes)
        return;
    // The configured opener is a pointer to a callable, so both the pointer and the callable it
    // points to are tested before use. If either is empty, the renegotiation form is opened by its
    // form key, without the partner, document and date.
    if (config_.AbreRenegociacao && *config_.AbreRenegociacao)
        (*config_.AbreRenegociacao)(
            QueryCPR->FieldByName(QStringLiteral("cprparcod")).AsInteger(),
            QueryCPR->FieldByName(QStringLiteral("cprdocnum")).AsString(),
            QueryCPR->FieldByName(QStringLiteral("cprdlan")).AsDateTime().date());
    else
        AbrirTelaPorMenuForm(config_.FormRenegociacao);
}

// Deletes the title after a question. Depending on the configuration, a title with a settled
// document (status BA) is refused before the question; ExcluiTitulo can still refuse by raising an
// exception.
void TFormTitulo::tbExcluirClick(QObject *)
{
    if (!TemTitulo())
        return;
    if (config_.RecusaAntesDaPergunta && ExisteDocumento(QStringLiteral("where docsta='BA'"))) {
        MostraMensagem(config_.RecusaExclusao, config_.FlagRecusaExclusao);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente excluir esta conta?"), MENS_CONFIRMACAO) !=
        mrYes)
        return;
    // The keys are copied before the deletion because they are needed to reopen the query after it
    // has been closed.
    const int conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).AsInteger();
    const int empresa = QueryCPR->FieldByName(QStringLiteral("cprempparcod")).AsInteger();
    try {
        ExcluiTitulo(conta, empresa);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        const QString texto = TextoExcecao(e);
        // The refusal is recognised by its text, which gets the icon chosen in the configuration;
        // other errors get the warning icon. ExcluiTitulo must therefore raise exactly the text in
        // RecusaExclusao for this to work.
        MostraMensagem(texto, texto == config_.RecusaExclusao ? config_.FlagRecusaExclusao
                                                              : MENS_ADVERTENCIA);
        return;
    }
    // Also reached after a silent abort. Reopening by the same keys shows what the database now
    // holds for them instead of the rows cached before the deletion.
    QueryCPRPg->Close();
    QueryCPR->Close();
    AbreTitulo(conta, empresa);
}

// Opens the settlement screen already adjusted to this title's partner, document and date.
// Documents in status LA or AN are looked for first, so a title with some documents settled and
// others not can still be continued; the "already settled" message appears only when no LA or AN
// document is left and a BA one exists. With neither, the configured text is shown if there is
// one.
void TFormTitulo::tbBaixarClick(QObject *)
{
    if (!TemTitulo())
        return;
    if (ExisteDocumento(QStringLiteral("where docsta in ('LA','AN')"))) {
        if (MostraMensagem(config_.PerguntaBaixa, MENS_CONFIRMACAO) == mrYes)
            AbreBaixaTitulosPreajustada(
                config_.TipoBaixa, QueryCPR->FieldByName(QStringLiteral("cprparcod")).AsInteger(),
                QueryCPR->FieldByName(QStringLiteral("cprdocnum")).AsString(),
                QueryCPR->FieldByName(config_.CampoDataBaixa).AsDateTime().date(),
                config_.BaixaQualquerData);
        return;
    }
    if (ExisteDocumento(QStringLiteral("where docsta in ('BA')")))
        MostraMensagem(config_.TextoJaBaixado, MENS_ADVERTENCIA);
    else if (!config_.TextoNaoEfetivado.isEmpty())
        MostraMensagem(config_.TextoNaoEfetivado, MENS_ADVERTENCIA);
}

void TFormTitulo::ToolButton3Click(QObject *)
{
    BuscaTitulo();
}

// The search dialog receives this screen's own QueryCPR, so a title it opens there is the one
// shown here, through the scroll event. CriaBusca hands over ownership, and the dialog is
// destroyed when this method ends.
void TFormTitulo::BuscaTitulo()
{
    std::unique_ptr<TFormBuscaTitulo> busca(CriaBusca());
    busca->QueryCPR = QueryCPR;
    busca->ShowModal();
}

// Prints from new queries by title and company, not from the datasets on screen, so the paper
// shows stored data and edits not yet saved do not appear. A title with code 0 has not been stored
// and is refused.
void TFormTitulo::tbImprimirClick(QObject *)
{
    if (!TemTitulo() || QueryCPR->FieldByName(QStringLiteral("cprcod")).AsInteger() == 0) {
        MostraMensagem(Txt("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
        return;
    }
    // Keeps the button from being clicked again while the report runs. Both ways out enable it
    // again, and the exception is passed on after that.
    tbImprimir->SetEnabled(false);
    try {
        const Variant chave =
            VarArrayOf({QueryCPR->FieldByName(QStringLiteral("cprcod")).Value(),
                        QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value()});
        const std::unique_ptr<TQuery> titulo = AbreConsultaSQL(
            QStringLiteral("select cpr.*, ") + config_.ColunasImpressaoTitulo +
                QStringLiteral("(select pardes from par where parcod=cprparcod) as pardes, "
                               "(select conta_descricao from conta where conta_id=cpr_conta_id) "
                               "as conta_descricao, (select cc_descricao from centro_custo "
                               "where cc_id=cpr_cc_id) as cc_descricao from cpr where cprcod=:0 "
                               "and cprempparcod=:1"),
            chave);
        const std::unique_ptr<TQuery> parcelas = AbreConsultaSQL(
            QStringLiteral("select cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, tcdes, cprpgsta from "
                           "cprpg left join tc on tccod=cprpgtccod where cprpgcprcod=:0 and "
                           "cprpgcprempparcod=:1 and coalesce(cprpgsta,'') not in ('D','X') "
                           "order by cprpgcod"),
            chave);
        const std::unique_ptr<TQuery> rateio = AbreConsultaSQL(
            QStringLiteral("select rc_cc_id, cc_descricao, rc_perc") +
                config_.ColunasImpressaoRateio +
                QStringLiteral(" from rateio_conta left join centro_custo on cc_id=rc_cc_id "
                               "where rc_cprcod=:0 and rc_cprempparcod=:1 order by rc_id"),
            chave);
        titulo->FieldByName(QStringLiteral("cprvt")).SetDisplayFormat(QStringLiteral("#,##0.00"));
        parcelas->FieldByName(QStringLiteral("cprpgv"))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
        const QString &prefixo = config_.PrefixoImpressao;
        TDMImpressao impressao;
        // The dataset names are the prefix plus CPR, CPRPG and Rateio. RegistrarProjetoTitulo
        // looks them up by the same names, so the prefix must equal the one the project was
        // registered with. The queries stay owned here and live until the report has finished.
        impressao.ExecutarProjetoRave(config_.Projeto, {QStringLiteral("Data")},
                                      {DataExtensoEmpresaRave()},
                                      {{prefixo + QStringLiteral("CPR"), titulo.get()},
                                       {prefixo + QStringLiteral("CPRPG"), parcelas.get()},
                                       {prefixo + QStringLiteral("Rateio"), rateio.get()}});
    } catch (...) {
        tbImprimir->SetEnabled(true);
        throw;
    }
    tbImprimir->SetEnabled(true);
}

// ---------------------------------------------------------------- instalments

bool TFormTitulo::DividirParcelas(int quantidade, int tipoCobranca, const QDate &primeiroVencimento,
                                  int intervalo, bool mesmoDia)
{
    // Collects the title's data and the dialog's choices for the free function that creates the
    // instalments. The issue date becomes the competence, and the total comes from the field, so
    // pending text must already have been registered; TotalParaParcelas does that for the Enter
    // key path.
    TDivisaoParcelas divisao;
    divisao.Quantidade = quantidade;
    divisao.Total = QueryCPR->FieldByName(QStringLiteral("cprvt")).AsFloat();
    divisao.Competencia = QueryCPR->FieldByName(QStringLiteral("cprdemi")).AsDateTime().date();
    // Without the client term check no partner is asked about.
    divisao.Parceiro = Parcelas->VerificaPrazoCliente()
                           ? QueryCPR->FieldByName(QStringLiteral("cprparcod")).AsInteger()
                           : 0;
    divisao.TipoCobranca = tipoCobranca;
    divisao.PrimeiroVencimento = primeiroVencimento;
    divisao.Intervalo = intervalo;
    divisao.MesmoDia = mesmoDia;
    // The leading :: selects the free function of the same name; without it the lookup would stop
    // at this method, whose parameters do not fit.
    return ::DividirParcelas(*DsCPRPg, divisao);
}

// Enter in "Qt.Parcelas" on a new title divides the total. The key is consumed, the total is
// checked, a dialog asks for collection type, first due date and interval, and the instalments are
// created. In other states the key is left alone.
void TFormTitulo::EditQtdeParKeyDown(QObject *, int &key, TShiftState)
{
    if (key != VK_RETURN || QueryCPR->State() != dsInsert)
        return;
    key = 0;
    // With this switch, Enter on an untouched quantity does nothing more, so instalments already
    // adjusted by hand are not generated again by accident.
    if (config_.GeraSoComQuantidadeAlterada && EditQtdePar->Text() == quantidadeEntrada_)
        return;
    if (!TotalParaParcelas(QStringLiteral("Valor deve ser maior que zero.")))
        return;
    std::unique_ptr<TFormDivParc> dialogo(CreateForm<TFormDivParc>());
    dialogo->ShowModal();
    TDivisaoParcelas lido;
    // The choices are copied out of the dialog before it is destroyed on the next line, so nothing
    // below depends on its controls.
    lido.LeDialogo(*dialogo);
    dialogo.reset();
    bool ok = false;
    const int quantidade = EditQtdePar->Text().trimmed().toInt(&ok);
    try {
        // Text that is not a whole number becomes quantity 0, and the division decides what to do
        // with it. On success the box shows the number of rows now in the dataset; on a false
        // result it is emptied and focused for another try.
        if (DividirParcelas(ok ? quantidade : 0, lido.TipoCobranca, lido.PrimeiroVencimento,
                            lido.Intervalo, lido.MesmoDia)) {
            MostraQuantidade(QueryCPRPg->RecordCount());
        } else {
            EditQtdePar->Clear();
            EditQtdePar->SetFocus();
        }
        // The box's present text becomes the new reference, so leaving it right after the division
        // does not count as a change in EditQtdeParExit.
        quantidadeEntrada_ = EditQtdePar->Text();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

// Leaving the box does not create instalments; it just insists on a valid total when the quantity
// changed on a new title. Entering with 1 and leaving with 3 triggers the check, leaving with 1
// does not.
void TFormTitulo::EditQtdeParExit(QObject *)
{
    if (QueryCPR->State() != dsInsert || EditQtdePar->Text() == quantidadeEntrada_)
        return;
    TotalParaParcelas(QStringLiteral("Valor deve ser maior que zero"));
}

// Tells whether there is a total to divide. A null, zero or negative one is set to 0, the quantity
// is emptied, and the focus goes to the amount. The field is tested after the typed text is
// registered, so an amount typed just before counts.
bool TFormTitulo::TotalParaParcelas(const QString &mensagem)
{
    RegistraDigitado(QueryCPR);
    TField &total = QueryCPR->FieldByName(QStringLiteral("cprvt"));
    if (!total.IsNull() && total.AsFloat() > 0)
        return true;
    total.SetAsFloat(0);
    EditQtdePar->Clear();
    MostraMensagem(mensagem, MENS_ADVERTENCIA);
    DBEdit8->SetFocus();
    return false;
}

// Leading zeros are ignored in the comparison, so "02" equals a remembered "2" and nothing is
// reloaded over what the user has in the other boxes. A different number goes to SaiNumero.
void TFormTitulo::EditParcelaExit(QObject *)
{
    if (RemoveZerosEsquerda(EditParcela->Text()) == CodigoLookupAtual)
        return;
    Parcelas->SaiNumero();
}

// Loads the chosen row's number into the entry row. Outside an edit the entry boxes are disabled,
// and on an empty grid there is no row to take, so both cases return.
void TFormTitulo::DBGridCPDblClick(QObject *)
{
    if (!Editando() || QueryCPRPg->IsEmpty())
        return;
    CodigoLookupAtual.clear();
    CarregaRegistroGridEdits(DsCPRPg, {EditParcela}, true, {QStringLiteral("cprpgcod")});
}

// When the focus leaves the whole entry panel, the row being typed is cleared. An instalment
// counts only once it has been recorded, by Enter in the competence date.
void TFormTitulo::Panel1Exit(QObject *)
{
    LimpaPaineis();
}

void TFormTitulo::LimpaPaineis()
{
    Parcelas->LimpaEntrada();
}

void TFormTitulo::LancaParcela()
{
    Parcelas->LancaParcela();
}

bool TFormTitulo::ValidaParcela()
{
    return Parcelas->ValidaParcela();
}

void TFormTitulo::GravaParcela()
{
    Parcelas->GravaParcela();
}

// Recomputes the totals and reads the percentage back from the label, so the check on saving uses
// the very figure the user sees. From "Total: 100,00" the word is removed, the rest is trimmed,
// and the value is 100. The caption must keep this form, since changing its text changes what the
// save accepts.
double TFormTitulo::TotalPercentualRateio()
{
    AtualizaTotaisRateio();
    QString texto = LblRateio->Caption();
    texto.remove(QStringLiteral("Total:"));
    return ExtraiValor(texto.trimmed());
}

// ---------------------------------------------------------------- save

bool TFormTitulo::VerificaDuplicidade()
{
    // An empty text from TextoContaDuplicada means no duplicate, and the question is then skipped
    // by the short-circuit. Otherwise the duplicate is described and the user's yes is what makes
    // the result true.
    const QString texto = TextoContaDuplicada(*QueryCPR);
    return texto.isEmpty() ||
           MostraMensagem(texto + QStringLiteral("Gostaria de lançar mesmo assim?"),
                          MENS_CONFIRMACAO) == mrYes;
}

// The gate every save passes. It completes defaults, checks instalments, split, duplicates and the
// screen's own rules, and then numbers the title. Any exception stops the post, so nothing reaches
// the database. Checks come before numbering so that a title refused by them does not use up a
// sequence number.
void TFormTitulo::QueryCPRBeforePost(TDataSet &d)
{
    TField &notaFiscal = d.FieldByName(QStringLiteral("cpr_notafiscal"));
    if (notaFiscal.AsString().trimmed().isEmpty())
        notaFiscal.SetAsString(d.FieldByName(QStringLiteral("cprdocnum")).AsString());
    // A split row still being typed is posted first; otherwise its percentage would be missing
    // from the total checked below and from the rows written later.
    if (QueryRateio->EmEdicao())
        QueryRateio->Post();
    Validar::DataSetComRegistros(*QueryCPRPg,
                                 QStringLiteral("Uma conta deve ter ao menos uma parcela."));
    VerificaTotalParcelas(*QueryCPRPg, d.FieldByName(QStringLiteral("cprvt")));
    VerificaOrdemParcelas(*QueryCPRPg);
    ConfereRateio(d);
    const double percentual = TotalPercentualRateio();
    // A total of 0 is accepted, which lets a title go without a split. Otherwise the percentage is
    // compared in whole hundredths to avoid floating-point noise: 100.00 gives 10000 and passes,
    // 99.99 gives 9999 and is refused.
    if (percentual > 0 && qRound64(percentual * 100) != 10000)
        throw Exception(QStringLiteral("O Rateio não está totalizando 100%"));
    // A new title also when a refused save brought it back to edit before it reached the table.
    const bool inserindo = d.State() == dsInsert || d.UpdateStatus() == usInserted;
    // The configuration chooses between refusing a duplicate outright, with its description as the
    // error, and asking the user. Existing titles skip both.
    if (inserindo && !config_.PerguntaDuplicidade) {
        const QString texto = TextoContaDuplicada(d);
        if (!texto.isEmpty())
            throw Exception(texto);
    } else if (inserindo && !VerificaDuplicidade()) {
        // Raises the silent exception: the user has already answered the question, and
        // tbGravarClick swallows EAbort without another message, leaving the title in edit.
        Abort();
    }
    VerificaCamposTitulo(d);
    TField &parceiro = d.FieldByName(QStringLiteral("cprparcod"));
    // The debtor is set to the partner on a new title or when the partner changed during the edit.
    // If the partner stayed the same, a debtor that differs from it is kept.
    if (inserindo || !SameFieldValue(parceiro.Value(), parceiroInicial_))
        d.FieldByName(QStringLiteral("cprdevparcod")).SetValue(parceiro.Value());
    // Each company has its own sequence, named by its code: company 3 draws from seq_cpr3. The
    // test for 0 keeps the number already drawn when a failed save is tried again.
    if (inserindo && d.FieldByName(QStringLiteral("cprcod")).AsInteger() == 0)
        d.FieldByName(QStringLiteral("cprcod"))
            .SetValue(
                ProximoValorSequencia(QStringLiteral("seq_cpr") +
                                      d.FieldByName(QStringLiteral("cprempparcod")).AsString()));
    CompletaTitulo(d);
}

// Gives new instalments the title's number and label and sends all pending instalment changes to
// the database. It runs inside the save's transaction, after the title has been posted and so has
// its final code.
void TFormTitulo::PreparaParcelas()
{
    TQuery &p = *QueryCPRPg;
    const Variant conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).Value();
    const QString quantidade = QString::number(p.RecordCount());
    for (p.First(); !p.Eof(); p.Next()) {
        // A row with a title code was loaded from the database or has already been prepared, so
        // its key and label stay as they are. Its edits are still written by ApplyUpdates at the
        // end.
        if (p.FieldByName(QStringLiteral("cprpgcprcod")).AsInteger() != 0)
            continue;
        p.Edit();
        const QString numero = p.FieldByName(QStringLiteral("cprpgcod")).AsString();
        // With three instalments, the second is labelled "2 / 3" or just "2", depending on the
        // configuration.
        p.FieldByName(QStringLiteral("cprpgparc"))
            .SetAsString(config_.RotuloParcelaComQuantidade
                             ? numero + QStringLiteral(" / ") + quantidade
                             : numero);
        p.FieldByName(QStringLiteral("cprpgcprcod")).SetValue(conta);
        CompletaParcela(p);
        p.Post();
    }
    p.ApplyUpdates();
}

// Completes the keys of the split rows and writes them. Nothing is done without pending changes.
// The title's code is filled just where it is still 0, the company is set on every row, and rows
// without an id draw one from seq_rateio_conta, which the update and delete statements need as
// key.
void TFormTitulo::PreparaRateios()
{
    TQuery &r = *QueryRateio;
    if (!r.UpdatesPending())
        return;
    const Variant conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).Value();
    const Variant empresa = QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value();
    // The previous value is saved and put back on both ways out, so a caller that had already
    // suspended the totals finds them still suspended, and an error does not leave them switched
    // off.
    const bool suspenso = RenumerandoDataSet;
    RenumerandoDataSet = true; // the totals are not recomputed row by row
    try {
        for (r.First(); !r.Eof(); r.Next()) {
            r.Edit();
            if (r.FieldByName(QStringLiteral("rc_cprcod")).AsInteger() == 0)
                r.FieldByName(QStringLiteral("rc_cprcod")).SetValue(conta);
            r.FieldByName(QStringLiteral("rc_cprempparcod")).SetValue(empresa);
            if (r.FieldByName(QStringLiteral("rc_id")).AsInteger() == 0)
                r.FieldByName(QStringLiteral("rc_id"))
                    .SetValue(
                        RetornaValorSQL(QStringLiteral("select nextval('seq_rateio_conta');")));
            r.Post();
        }
    } catch (...) {
        RenumerandoDataSet = suspenso;
        throw;
    }
    RenumerandoDataSet = suspenso;
    r.ApplyUpdates();
}

// Saves title, instalments, split and documents as one unit. Checks and the in-memory post come
// first, then a transaction writes everything, and the cached changes are released only after it
// is confirmed. A failure before that point leaves them pending, so the user can correct and save
// again.
void TFormTitulo::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    if (config_.ConfirmaGravacao &&
        MostraMensagem(QStringLiteral("Tem certeza que deseja continuar?"), MENS_CONFIRMACAO) !=
            mrYes)
        return;
    std::unique_ptr<TAguardeEscopo> aguarde;
    if (config_.AguardeGravacao)
        aguarde = std::make_unique<TAguardeEscopo>();
    try {
        // The focused box may hold a code whose exit handler has not run, as when the save is
        // started without leaving the box. It is checked here with the same statements as the
        // lookups.
        ValidaCodigoExistente(ActiveControl(), EventoLookup());
        // Must be read before Post, which ends the insert state. The second test covers a new
        // title that an earlier failed save put back into edit.
        const bool inserindo =
            QueryCPR->State() == dsInsert || QueryCPR->UpdateStatus() == usInserted;
        RegistraDigitado(QueryCPR);
        // Runs QueryCPRBeforePost with its checks and the duplicate question while no transaction
        // is open, so the database is not held while the user reads a message.
        QueryCPR->Post();
        TControleTransacao::Iniciar(this);
        try {
            AntesDeGravar(inserindo);
            // The title goes first because the instalments and splits carry its code.
            QueryCPR->ApplyUpdates();
            // Taken before PreparaParcelas applies the changes; GeraDocumentos receives it to know
            // whether the instalments were touched.
            const bool parcelas = QueryCPRPg->UpdatesPending();
            if (parcelas)
                PreparaParcelas();
            PreparaRateios();
            GeraDocumentos(inserindo, parcelas);
            TControleTransacao::Confirmar(this);
        } catch (...) {
            // Undoes all the writes of this save, then passes the error to the outer handlers,
            // which choose how to show it.
            TControleTransacao::Cancelar(this);
            throw;
        }
        // Clears the pending marks once the data is really stored. Doing it before the
        // confirmation would lose the changes if the transaction failed.
        QueryCPR->CommitUpdates();
        QueryCPRPg->CommitUpdates();
        QueryRateio->CommitUpdates();
        // Reloads details, descriptions and totals from the database, so values set during the
        // save appear on screen.
        QueryCPRAfterScroll(*QueryCPR);
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        // The waiting window is removed before the message appears, here and in the next handler;
        // otherwise it would stay up behind the dialog until this method ended.
        aguarde.reset();
        MostraExcecaoDataSet(e, PageControl1);
    } catch (const Exception &e) {
        aguarde.reset();
        // The title had already been posted in memory, so it is returned to edit before the
        // message; the user keeps what was typed and can try again.
        VoltaEdicaoAposFalha(QueryCPR, nullptr);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

// ---------------------------------------------------------------- keys and closing

void TFormTitulo::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Escape undoes one level at a time: first a split row in edit, then the title, and only with
    // neither in edit does it close the form. Each cancel is confirmed, and answering no leaves
    // everything as it was. The key is consumed in all three cases.
    if (key == VK_ESCAPE) {
        key = 0;
        if (QueryRateio->EmEdicao()) {
            if (MostraMensagem(Txt("Deseja realmente cancelar a alteração no rateio?"),
                               MENS_CONFIRMACAO) == mrYes)
                QueryRateio->Cancel();
        } else if (Editando()) {
            if (MostraMensagem(Txt("Deseja realmente cancelar a alteração na conta?"),
                               MENS_CONFIRMACAO) == mrYes)
                QueryCPR->Cancel();
        } else {
            Close();
        }
        return;
    }
    // F1 goes to the help routine with this screen's context and is then zeroed, so the base form
    // does not handle it again.
    if (key == VK_F1) {
        TrataTeclasFormulario(DsCPR, key, config_.Ajuda, PageControl1, this);
        key = 0;
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormTitulo::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the competence date records the instalment; in the screen's own controls it is
    // theirs.
    if (ActiveControl() == MkEditComp || EnterProprio.contains(ActiveControl()))
        return;
    TFormBase::FormKeyPress(sender, key);
}

// After the base form's own closing, the detail queries are closed too, which drops their rows and
// any changes not applied.
void TFormTitulo::FormClose(QObject *sender, TCloseAction &action)
{
    TFormBase::FormClose(sender, action);
    QueryCPRPg->Close();
    QueryRateio->Close();
}

// ---------------------------------------------------------------- printout

void RegistrarProjetoTitulo(const QString &projeto, const QString &prefixo,
                            const QString &cabecalho)
{
    // Registers the drawing routine under the project name; it runs later, when tbImprimirClick
    // executes that project. Prefix and heading are captured by value because the caller's strings
    // may be gone by then.
    TDMImpressao::RegistrarProjetoRave(projeto, [prefixo, cabecalho](TReportCanvas &canvas,
                                                                     const TParametrosRave &p) {
        canvas.SetFont(QStringLiteral("Arial"), 8);
        TBandReport relatorio(canvas);
        relatorio.Top = 1;
        relatorio.Bottom = 28.7;
        relatorio.Columns = {{QStringLiteral("Parcela"), 1, 1.5, TTextAlign::Right},
                             {QStringLiteral("Vencimento"), 3, 2.5},
                             {QStringLiteral("Valor"), 5.8, 2.4, TTextAlign::Right},
                             {Txt("Cobrança"), 8.6, 1.2, TTextAlign::Right},
                             {Txt("Descrição"), 10, 6},
                             {QStringLiteral("Status"), 16.5, 1.5}};
        // The fields are listed in the order of the columns above, one for one, so a change in one
        // list has to be made in the other.
        relatorio.NextRow = LinhasDataSetRave(
            p.DataSet(prefixo + QStringLiteral("CPRPG")),
            {QStringLiteral("cprpgcod"), QStringLiteral("cprpgdvenc"), QStringLiteral("cprpgv"),
             QStringLiteral("cprpgtccod"), QStringLiteral("tcdes"), QStringLiteral("cprpgsta")});
        TDataSet *titulo = p.DataSet(prefixo + QStringLiteral("CPR"));
        // p is captured by reference, which holds because Execute, at the end of this routine,
        // runs the header while p still exists.
        relatorio.PageHeader = [&p, titulo, cabecalho](TReportCanvas &c, double &y) {
            // Reads a title field as text, or gives an empty text when the report came without a
            // title dataset, so the header can still be drawn.
            const auto campo = [titulo](const char *nome) {
                return titulo ? titulo->FieldByName(QString::fromLatin1(nome)).AsString()
                              : QString();
            };
            CabecalhoEmpresaRave(c, p, y, cabecalho);
            y += 0.7;
            c.SetFont(QStringLiteral("Arial"), 9);
            // The status is printed only if the title's query brings a "status" column, which a
            // screen can add through ColunasImpressaoTitulo.
            const QString situacao = titulo && titulo->FindField(QStringLiteral("status"))
                                         ? QStringLiteral("   Status: ") + campo("status")
                                         : QString();
            c.PrintLeft(1, y,
                        Txt("Título: ") + campo("cprcod") + QStringLiteral("   Documento: ") +
                            campo("cprdocnum") + Txt("   Série: ") + campo("cprdocserie") +
                            QStringLiteral("   Tipo: ") + campo("cprtipo") + situacao);
            y += 0.45;
            c.PrintLeft(1, y,
                        QStringLiteral("Parceiro: ") + campo("cprparcod") + QStringLiteral(" - ") +
                            campo("pardes"));
            y += 0.45;
            c.PrintLeft(1, y,
                        QStringLiteral("Conta: ") + campo("conta_descricao") +
                            QStringLiteral("   Centro de Custo: ") + campo("cc_descricao"));
            y += 0.45;
            c.PrintLeft(
                1, y,
                Txt("Emissão: ") +
                    (titulo ? titulo->FieldByName(QStringLiteral("cprdemi"))
                                  .AsDateTime()
                                  .toString(QStringLiteral("dd/MM/yyyy"))
                            : QString()) +
                    QStringLiteral("   Valor: ") +
                    (titulo ? FormataValor(titulo->FieldByName(QStringLiteral("cprvt")).AsFloat())
                            : QString()));
            y += 0.45;
            c.PrintLeft(1, y, QStringLiteral("Obs: ") + campo("cprobs"));
            y += 0.7;
            c.SetFont(QStringLiteral("Arial"), 8);
        };
        TDataSet *rateio = p.DataSet(prefixo + QStringLiteral("Rateio"));
        const int linhasRateio = rateio ? rateio->RecordCount() : 0;
        // Space for the summary must be known before it is drawn. The heading takes 0.2 + 0.2 +
        // 0.5 = 0.9 and each split 0.45, so three splits draw 2.25 within the 2.55 reserved.
        // Changing a step below means changing this sum.
        relatorio.SummaryHeight = 1.2 + 0.45 * linhasRateio;
        relatorio.Summary = [rateio, titulo](TReportCanvas &c, double &y) {
            y += 0.2;
            c.Line(1, y, 20, y);
            y += 0.2;
            c.SetFont(QStringLiteral("Arial"), 9, true);
            c.PrintLeft(1, y, QStringLiteral("Rateio por Centro de Custo"));
            y += 0.5;
            c.SetFont(QStringLiteral("Arial"), 8);
            if (!rateio)
                return;
            // A split typed by value carries it; a split by percentage takes its share of the
            // title's total.
            const TField *valor = rateio->FindField(QStringLiteral("rc_vl"));
            const TField *obs = rateio->FindField(QStringLiteral("rc_obs"));
            const double total =
                titulo ? titulo->FieldByName(QStringLiteral("cprvt")).AsFloat() : 0;
            for (rateio->First(); !rateio->Eof(); rateio->Next()) {
                const double perc = rateio->FieldByName(QStringLiteral("rc_perc")).AsFloat();
                c.PrintLeft(1, y,
                            rateio->FieldByName(QStringLiteral("rc_cc_id")).AsString() +
                                QStringLiteral(" - ") +
                                rateio->FieldByName(QStringLiteral("cc_descricao")).AsString());
                c.PrintRight(13, y, FormataValor(perc) + QStringLiteral(" %"));
                // A 25% share of a title of 200.00 prints 50.00; when the rc_vl column is present
                // its own value is printed instead.
                c.PrintRight(16, y, FormataValor(valor ? valor->AsFloat() : perc / 100 * total));
                if (obs)
                    c.PrintLeft(16.5, y, obs->AsString());
                y += 0.45;
            }
        };
        relatorio.FooterHeight = 0.6;
        relatorio.PageFooter = [](TReportCanvas &c, double y) {
            c.SetFont(QStringLiteral("Arial"), 7);
            c.PrintPageNumber(20, y + 0.1);
        };
        // Runs the report now, while the handlers' captured references and the local relatorio are
        // still alive.
        relatorio.Execute();
    });
}
