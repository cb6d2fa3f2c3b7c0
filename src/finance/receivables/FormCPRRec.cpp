#include "finance/receivables/FormCPRRec.h"

#include "finance/receivables/FormCRecebBusca.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/ModeloBase.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/DivisaoParcelas.h"
#include "finance/receivables/FormBaiRC.h"
#include "finance/receivables/FormDivParc.h"
#include "finance/receivables/FormRenDocCReceb.h"
#include "finance/receivables/ParcelasTitulo.h"
#include "finance/receivables/ServicoEfetivacao.h"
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
#include <QVBoxLayout>

#include <memory>

QPointer<TFormCPRRec> FormCPRRec;

namespace {

const int AjudaCPRRec = 98;
const QString ProjetoContaReceber = QStringLiteral("ContaReceber.RAV");

// The documents of the title, joined through its instalments' links (:0 title, :1 company).
const QString DocumentosDoTitulo =
    QStringLiteral("from cde join doc on cdecprpgcprcod=:0 and cdecprpgcprempparcod=:1 and "
                   "doccod=cdedoccod and docempparcod=cdecprpgcprempparcod ");

bool ExisteDocumentoTitulo(const TDataSet &titulo, const QString &condicao)
{
    return ExisteRegistroSQL(
        QStringLiteral("select cdecprpgcprcod ") + DocumentosDoTitulo + condicao +
            QStringLiteral(" limit 1"),
        VarArrayOf({titulo.FieldByName(QStringLiteral("cprcod")).Value(),
                    titulo.FieldByName(QStringLiteral("cprempparcod")).Value()}));
}

QLabel *RotuloCPR(QWidget *pai, const QString &texto)
{
    return new TLabel(texto, pai);
}

} // namespace

TFormCPRRec::TFormCPRRec(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCPRRec"));
    SetCaption(QStringLiteral("Contas a Receber"));
    SetKeyPreview(true);
    resize(900, 640);

    QueryCPR = NovaQueryCadastro(
        this, QStringLiteral("QueryCPR"),
        QStringLiteral("select * from cpr where cprcod = :0 and cprempparcod = :1"));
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
    NovoCampo(QueryCPR, "cpr_cc_id", ftInteger, 0, QStringLiteral("Centro de Custo"));
    NovoCampo(QueryCPR, "cprnfcod", ftInteger, 0, QStringLiteral("Nota"));
    DsCPR = ConcluiQueryCadastro(this, QueryCPR, UsCPR, QStringLiteral("UsCPR"),
                                 QStringLiteral("DsCPR"));

    QueryCPRPg = NovaQueryCadastro(
        this, QStringLiteral("QueryCPRPg"),
        QStringLiteral("select * from cprpg where cprpgcprcod = :0 and cprpgcprempparcod = :1 and "
                       "coalesce(cprpgsta, '') not in ('D','X') order by cprpgcod"));
    NovoCampo(QueryCPRPg, "cprpgcprempparcod", ftInteger, 0, QStringLiteral("Empresa"));
    NovoCampo(QueryCPRPg, "cprpgcprcod", ftInteger, 0, QStringLiteral("Conta"));
    NovoCampo(QueryCPRPg, "cprpgcod", ftInteger, 0, QStringLiteral("Parc"));
    NovoCampo(QueryCPRPg, "cprpgdvenc", ftDate, 0, QStringLiteral("Dt.Venc"));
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
    NovoCampo(QueryCPRPg, "cprpgfunparcod", ftInteger, 0, Txt("Funcionário"));
    NovoCampo(QueryCPRPg, "cprpgdvenco", ftDate, 0, QStringLiteral("Vencimento Original"));
    NovoCampo(QueryCPRPg, "cprpg_d_lanc", ftDate, 0, Txt("Data de Lançamento"));
    NovoCampo(QueryCPRPg, "cprpg_d_competencia", ftDate, 0, Txt("Dt.Competência"));
    NovoCampo(QueryCPRPg, "cprpgparc", ftString, 250, QStringLiteral("Parcela"));
    QueryCPRPg->AddCalcField(QStringLiteral("TCDes"), ftString, 40)
        .SetDisplayLabel(Txt("Cobrança"));
    DsCPRPg = ConcluiQueryCadastro(this, QueryCPRPg, UsCPRPg, QStringLiteral("UsCPRPg"),
                                   QStringLiteral("DsCPRPg"));
    {
        const QStringList colunas = {QStringLiteral("cprpgcprempparcod"),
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
        QStringList parametros;
        QStringList atribuicoes;
        for (const QString &c : colunas) {
            parametros << QLatin1Char(':') + c;
            atribuicoes << c + QStringLiteral(" = :") + c;
        }
        const QString chave = QStringLiteral(
            " where cprpgcprempparcod = :OLD_cprpgcprempparcod and cprpgcprcod = :OLD_cprpgcprcod "
            "and cprpgcod = :OLD_cprpgcod");
        UsCPRPg->InsertSQL().SetText(QStringLiteral("insert into cprpg (") +
                                     colunas.join(QStringLiteral(", ")) +
                                     QStringLiteral(") values (") +
                                     parametros.join(QStringLiteral(", ")) + QLatin1Char(')'));
        UsCPRPg->ModifySQL().SetText(QStringLiteral("update cprpg set ") +
                                     atribuicoes.join(QStringLiteral(", ")) + chave);
        UsCPRPg->DeleteSQL().SetText(QStringLiteral("delete from cprpg") + chave);
    }
    QueryCPRPg->OnCalcFields = {
        this, [](TDataSet &d) {
            const TField &tc = d.FieldByName(QStringLiteral("cprpgtccod"));
            d.FieldByName(QStringLiteral("TCDes"))
                .SetAsString(
                    tc.IsNull()
                        ? QString()
                        : VarToStr(RetornaValorSQL(
                              QStringLiteral("select tcdes from tc where tccod=:0"), tc.Value())));
        }};

    QueryRateio = NovaQueryCadastro(
        this, QStringLiteral("QueryRateio"),
        QStringLiteral("select rc_id, rc_cprcod, rc_cprempparcod, rc_conta_id, rc_cc_id, rc_perc "
                       "from rateio_conta where rc_cprcod = :0 and rc_cprempparcod = :1 order by "
                       "rc_id"));
    NovoCampo(QueryRateio, "rc_id", ftInteger, 0, QStringLiteral("ID"));
    NovoCampo(QueryRateio, "rc_cprcod", ftInteger, 0, QStringLiteral("CPR"));
    NovoCampo(QueryRateio, "rc_cprempparcod", ftInteger, 0, QStringLiteral("Empresa"));
    NovoCampo(QueryRateio, "rc_conta_id", ftInteger, 0, QStringLiteral("Conta"));
    NovoCampo(QueryRateio, "rc_cc_id", ftInteger, 0, QStringLiteral("Centro Custo"));
    NovoCampo(QueryRateio, "rc_perc", ftFloat, 0, QStringLiteral("Percentual"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryRateio->AddCalcField(QStringLiteral("cc_descricao"), ftString, 100)
        .SetDisplayLabel(QStringLiteral("Centro Custo"));
    QueryRateio->AddCalcField(QStringLiteral("valor"), ftFloat, 0)
        .SetDisplayLabel(QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    DsRateio = ConcluiQueryCadastro(this, QueryRateio, USRateio, QStringLiteral("USRateio"),
                                    QStringLiteral("DsRateio"));
    USRateio->InsertSQL().SetText(QStringLiteral(
        "insert into rateio_conta (rc_id, rc_cprcod, rc_cprempparcod, rc_conta_id, rc_cc_id, "
        "rc_perc) values (:rc_id, :rc_cprcod, :rc_cprempparcod, :rc_conta_id, :rc_cc_id, "
        ":rc_perc)"));
    USRateio->ModifySQL().SetText(QStringLiteral(
        "update rateio_conta set rc_id = :rc_id, rc_cprcod = :rc_cprcod, rc_cprempparcod = "
        ":rc_cprempparcod, rc_conta_id = :rc_conta_id, rc_cc_id = :rc_cc_id, rc_perc = :rc_perc "
        "where rc_id = :OLD_rc_id"));
    USRateio->DeleteSQL().SetText(
        QStringLiteral("delete from rateio_conta where rc_id = :OLD_rc_id"));
    // The split is edited in its grid.
    DsRateio->SetAutoEdit(true);

    TConfiguracaoCadastro c;
    c.Fonte = DsCPR;
    c.Titulo = QStringLiteral("CONTAS A RECEBER [V22.05.06.01]");
    c.Botoes = bcEdicao | bcAjuda | bcSair;
    c.ContextoAjuda = AjudaCPRRec;
    c.PainelCodigo = pcBarra;
    c.TeclasProprias = false;
    c.LigaCodigo = false;
    new TControladorCadastro(this, c);
    tbNovo->SetHint(QStringLiteral("Insere novo registro"));
    tbGravar->SetHint(Txt("Grava as alterações"));
    tbAjuda->SetHint(Txt("Conteúdo de Ajudas"));
    tbSair->SetHint(QStringLiteral("Retorna"));
    tbBuscar->setObjectName(QStringLiteral("ToolButton3"));
    tbBaixar = AdicionaBotao(ToolBar1, QStringLiteral("tbBaixar"), QStringLiteral("Baixar"),
                             QStringLiteral("Baixar"), 11);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 8);

    MontaTela();

    TEntradaParcela entrada;
    entrada.Numero = EditParcela;
    entrada.Valor = Edit2;
    entrada.TipoCobranca = EditTCCod;
    entrada.DescricaoTipo = EditTCDes;
    entrada.Vencimento = MEditVenc;
    entrada.Competencia = MkEditComp;
    Parcelas = new TParcelasTitulo(this, DsCPR, DsCPRPg, entrada);
    Parcelas->AoContar = [this](int n) { MostraQuantidade(n); };
    Rateio = new TRateioTitulo(this, DsCPR, DsRateio, DBGrid1, LblRateio, LblValor,
                               Sessao.NivelMaximoCentroCusto);

    const auto lookup = [this](QObject *s, int t, QString &sql) { RetornaSQLLookup(s, t, sql); };
    TCriadorLookup::CreateComDataSet(DBEditEmpCod, {EditEmpDes}, bbEmp, QueryCPR, lookup);
    TCriadorLookup::CreateComDataSet(DBEditParCod, {EditParDes}, bbPar, QueryCPR, lookup);
    TCriadorLookup::CreateComDataSet(DBEditContaCod, {EditContaDes}, bbConta, QueryCPR, lookup);
    TCriadorLookup::CreateComDataSet(DBEditCCCod, {EditCCDes}, bbCC, QueryCPR, lookup);
    TCriadorLookup::CreateComDataSet(DBEditCPRRcaCod, {EditCPRRCADes}, bbCPRRCA, QueryCPR, lookup);
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, lookup);

    tbNovo->OnClick = {this, &TFormCPRRec::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormCPRRec::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormCPRRec::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormCPRRec::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormCPRRec::ToolButton3Click};
    tbBaixar->OnClick = {this, &TFormCPRRec::tbBaixarClick};
    tbImprimir->OnClick = {this, &TFormCPRRec::tbImprimirClick};
    for (TDBEdit *e : {DBEdit6, DBEdit7, DBEdit4, DBEdit9, DBEdit5})
        e->OnExit = {this, &TFormCPRRec::DBEdit6Exit};
    DBEdit8->OnExit = {this, &TFormCPRRec::DBEdit8Exit};
    DBEdit8->OnKeyPress = {this, [this](QObject *, QChar &key) {
                               FiltraTeclaDecimal(key, DBEdit8->Text(), false, false);
                           }};
    EditQtdePar->OnKeyDown = {this, &TFormCPRRec::EditQtdeParKeyDown};
    EditQtdePar->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    EditQtdePar->OnExit = {this, &TFormCPRRec::EditQtdeParExit};
    EditParcela->OnEnter = {this, [this](QObject *s) { RegistraCodigoEntrada(s, {}); }};
    EditParcela->OnExit = {this, &TFormCPRRec::EditParcelaExit};
    EditParcela->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    Edit2->OnKeyPress = {this, [this](QObject *, QChar &key) {
                             FiltraTeclaDecimal(key, Edit2->Text(), false, false);
                         }};
    Edit2->OnExit = {this, [this](QObject *) {
                         if (Edit2->Text().trimmed().isEmpty())
                             Edit2->SetText(FormatFloat(QStringLiteral("#0.00"), 0));
                     }};
    MkEditComp->OnKeyDown = {this, [this](QObject *, int &key, TShiftState) {
                                 if (key == VK_RETURN) {
                                     key = 0;
                                     LancaParcela();
                                 }
                             }};
    DBGridCP->OnDblClick = {this, &TFormCPRRec::DBGridCPDblClick};
    DBGrid1->OnKeyPress = {this, [this](QObject *, QChar &key) {
                               Rateio->TeclaGrade(key);
                               if (!key.isNull())
                                   AvancaColunaGrid(DBGrid1, key);
                           }};

    DsCPR->OnStateChange = {this, &TFormCPRRec::DsCPRStateChange};
    QueryCPR->AfterScroll = {this, &TFormCPRRec::QueryCPRAfterScroll};
    QueryCPR->OnNewRecord = {this, &TFormCPRRec::QueryCPRNewRecord};
    QueryCPR->BeforePost = {this, &TFormCPRRec::QueryCPRBeforePost};
    QueryCPR->BeforeEdit = {this, [this](TDataSet &d) {
                                parceiroInicial_ =
                                    d.FieldByName(QStringLiteral("cprparcod")).Value();
                            }};
    QueryCPR->AfterCancel = {this, [this](TDataSet &d) {
                                 Cadastro()->AposCancelar(d);
                                 QueryCPRAfterScroll(d);
                             }};
    DsCPRStateChange(DsCPR);
}

TFormCPRRec::~TFormCPRRec() = default;

void TFormCPRRec::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabCadastro = PageControl1->AddPage(QStringLiteral("Cadastro"));
    TabResumo = PageControl1->AddPage(Txt("Resumo de Títulos"));
    v->addWidget(PageControl1);
    auto *resumo = new QVBoxLayout(TabResumo);
    resumo->addWidget(RotuloCPR(TabResumo, MensagemTelaIndisponivel));
    resumo->addStretch();

    QWidget *p = TabCadastro;
    auto *cad = new QVBoxLayout(p);
    auto *g = new QGridLayout;
    const auto codigo = [this, p](const char *nome, const char *campo, int largura = 70) {
        return NovoDBEdit(p, nome, DsCPR, campo, 0, largura, false);
    };
    DBEditEmpCod = codigo("DBEditEmpCod", "cprempparcod");
    EditEmpDes = NovaDescricao(p, "EditEmpDes");
    bbEmp = NovoBotaoLista(p, "bbEmp", QStringLiteral("Listagem de Empresas"));
    DBEditParCod = codigo("DBEditParCod", "cprparcod");
    EditParDes = NovaDescricao(p, "EditParDes");
    EditParFan = NovaDescricao(p, "EditParFan");
    bbPar = NovoBotaoLista(p, "bbPar", QStringLiteral("Listagem de Parceiros"));
    DBEditContaCod = codigo("DBEditContaCod", "cpr_conta_id");
    EditContaDes = NovaDescricao(p, "EditContaDes");
    bbConta = NovoBotaoLista(p, "bbConta", QStringLiteral("Listagem de Contas"));
    EditCartDes = NovaDescricao(p, "EditCartDes");
    DBEditCCCod = codigo("DBEditCCCod", "cpr_cc_id");
    EditCCDes = NovaDescricao(p, "EditCCDes");
    bbCC = NovoBotaoLista(p, "bbCC", QStringLiteral("Listagem de Centros de Custo"));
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
    DBEdit11 = NovoDBEdit(p, "DBEdit11", DsCPR, "cprobs", 250);
    EditQtdePar = new TEdit(p);
    EditQtdePar->SetName(QStringLiteral("EditQtdePar"));
    EditQtdePar->SetMaxLength(3);
    EditQtdePar->setMaximumWidth(50);

    int linha = 0;
    const auto linhaLookup = [&](const QString &rotulo, QWidget *cod, QList<QWidget *> resto) {
        g->addWidget(RotuloCPR(p, rotulo), linha, 0);
        resto.prepend(cod);
        g->addLayout(LinhaControles(resto), linha, 1, 1, 5);
        ++linha;
    };
    linhaLookup(QStringLiteral("Empresa"), DBEditEmpCod, {bbEmp, EditEmpDes});
    linhaLookup(QStringLiteral("Cod.Parceiro"), DBEditParCod, {bbPar, EditParDes, EditParFan});
    linhaLookup(QStringLiteral("Conta"), DBEditContaCod, {bbConta, EditContaDes});
    linhaLookup(QStringLiteral("Centro de Custo"), DBEditCCCod, {bbCC, EditCCDes});
    g->addWidget(RotuloCPR(p, QStringLiteral("Carteira")), linha, 0);
    g->addWidget(EditCartDes, linha, 1, 1, 5);
    ++linha;
    g->addLayout(LinhaControles({RotuloCPR(p, QStringLiteral("Tipo")), DBEdit10,
                                 RotuloCPR(p, Txt("Dt.Emissão")), DBEdit6,
                                 RotuloCPR(p, QStringLiteral("Dt.Lanc")), DBEdit7,
                                 RotuloCPR(p, QStringLiteral("Valor")), DBEdit8}),
                 linha++, 0, 1, 6);
    g->addLayout(
        LinhaControles({RotuloCPR(p, QStringLiteral("Documento")), DBEdit4,
                        RotuloCPR(p, Txt("Série")), DBEdit9,
                        RotuloCPR(p, QStringLiteral("Nota Fiscal (Complementar)")), DBEdit5,
                        RotuloCPR(p, QStringLiteral("Qt.Parcelas")), EditQtdePar}),
        linha++, 0, 1, 6);
    g->addWidget(RotuloCPR(p, QStringLiteral("Obs")), linha, 0);
    g->addWidget(DBEdit11, linha++, 1, 1, 5);
    cad->addLayout(g);

    PanelRCA = new TPanel(p);
    PanelRCA->SetName(QStringLiteral("PanelRCA"));
    DBEditCPRRcaCod = NovoDBEdit(PanelRCA, "DBEditCPRRcaCod", DsCPR, "cprrcaparcod", 0, 70, false);
    EditCPRRCADes = NovaDescricao(PanelRCA, "EditCPRRCADes");
    bbCPRRCA = NovoBotaoLista(PanelRCA, "bbCPRRCA",
                              QStringLiteral("Listagem de Representantes Comerciais de Venda"));
    PanelRCA->setLayout(LinhaControles(
        {RotuloCPR(PanelRCA, QStringLiteral("R.C.A.")), DBEditCPRRcaCod, bbCPRRCA, EditCPRRCADes}));
    cad->addWidget(PanelRCA);

    PageControl2 = new TPageControl(p);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    TabParcelas = PageControl2->AddPage(QStringLiteral("Parcelas"));
    TabRateio = PageControl2->AddPage(QStringLiteral("Rateio"));
    cad->addWidget(PageControl2, 1);

    auto *vp = new QVBoxLayout(TabParcelas);
    Panel1 = new TPanel(TabParcelas);
    Panel1->SetName(QStringLiteral("Panel1"));
    EditParcela = new TEdit(Panel1);
    EditParcela->SetName(QStringLiteral("EditParcela"));
    EditParcela->SetMaxLength(2);
    EditParcela->setMaximumWidth(40);
    Edit2 = new TEdit(Panel1);
    Edit2->SetName(QStringLiteral("Edit2"));
    Edit2->setMaximumWidth(100);
    EditTCCod = new TEdit(Panel1);
    EditTCCod->SetName(QStringLiteral("EditTCCod"));
    EditTCCod->SetMaxLength(3);
    EditTCCod->setMaximumWidth(50);
    EditTCDes = NovaDescricao(Panel1, "EditTCDes");
    bbTC = NovoBotaoLista(Panel1, "bbTC", Txt("Listagem de Tipos de Cobrança"));
    MEditVenc = new TMaskEdit(Panel1);
    MEditVenc->SetName(QStringLiteral("MEditVenc"));
    MEditVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    MEditVenc->setMaximumWidth(100);
    MkEditComp = new TMaskEdit(Panel1);
    MkEditComp->SetName(QStringLiteral("MkEditComp"));
    MkEditComp->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    MkEditComp->setMaximumWidth(100);
    Panel1->setLayout(
        LinhaControles({RotuloCPR(Panel1, QStringLiteral("Parcela")), EditParcela,
                        RotuloCPR(Panel1, QStringLiteral("Valor")), Edit2,
                        RotuloCPR(Panel1, Txt("Tipo de Cobrança")), EditTCCod, bbTC, EditTCDes,
                        RotuloCPR(Panel1, QStringLiteral("Dt.Vencimento")), MEditVenc,
                        RotuloCPR(Panel1, Txt("Dt.Competência")), MkEditComp}));
    vp->addWidget(Panel1);
    DBGridCP = new TDBGrid(TabParcelas);
    DBGridCP->SetName(QStringLiteral("DBGridCP"));
    DBGridCP->SetDataSource(DsCPRPg);
    DBGridCP->SetReadOnly(true);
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
    DBGrid1 = new TDBGrid(TabRateio);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsRateio);
    AdicionaColuna(DBGrid1, "rc_cc_id", QStringLiteral("Centro Custo"));
    TColumn *descricao = AdicionaColuna(DBGrid1, "cc_descricao", QStringLiteral("Centro Custo"));
    descricao->SetReadOnly(true);
    descricao->SetColor(clInfoBk);
    AdicionaColuna(DBGrid1, "rc_perc", QStringLiteral("Percentual"));
    AdicionaColuna(DBGrid1, "valor", QStringLiteral("Valor"));
    vr->addWidget(DBGrid1, 1);
    LblRateio = new TLabel(QStringLiteral("Total: 0,00"), TabRateio);
    LblRateio->setObjectName(QStringLiteral("LblRateio"));
    LblValor = new TLabel(QStringLiteral("Total: 0,00"), TabRateio);
    LblValor->setObjectName(QStringLiteral("LblValor"));
    auto *totais = new QHBoxLayout;
    totais->addStretch();
    totais->addWidget(LblRateio);
    totais->addSpacing(40);
    totais->addWidget(LblValor);
    vr->addLayout(totais);
    Cadastro()->DefinePaginas(PageControl1);
}

bool TFormCPRRec::Editando() const
{
    return QueryCPR->EmEdicao();
}

void TFormCPRRec::MostraQuantidade(int quantidade)
{
    EditQtdePar->SetText(QString::number(quantidade));
}

QString TFormCPRRec::DescricaoTipo(const QString &tipo)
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

// ---------------------------------------------------------------- lookups

void TFormCPRRec::SQLEmpresa(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql =
            QStringLiteral("select pardes from emp join par on empparcod=:0 and empparcod=parcod");
    else if (tipo == 2)
        sql = Txt("select empparcod,pardes as Razão,parcnpjcpf as CNPJ from emp join par on "
                  "empparcod=parcod and pardes like :0 order by pardes");
}

void TFormCPRRec::SQLParceiro(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select pardes from par where parcod=:0 ");
    else if (tipo == 2)
        sql = Txt("select parcod,pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF from "
                  "par where pardes like :0 order by pardes");
}

void TFormCPRRec::SQLConta(QObject *, int tipo, QString &sql)
{
    const QString descricao = QStringLiteral(
        "Cast((conta_descricao||' ('||gc_descricao||')'||' - '||case when conta_tipo in "
        "('R','E') then 'Credito' else 'Debito' end) as Varchar(254))as conta_descricao");
    const QString condicoes = QStringLiteral(
        " and conta_showtela_cpr = 'S' and (conta_status<>'I') and (conta_tipo in ('R','E'))");
    if (tipo == 1)
        sql = QStringLiteral("select ") + descricao +
              QStringLiteral(" from conta join grupo_conta on conta_gc_id=gc_id where "
                             "conta_id=:0") +
              condicoes;
    else if (tipo == 2)
        sql = QStringLiteral("select conta_id,") + descricao +
              QStringLiteral(",conta_codigo,gc_descricao,gc_codigo from conta join grupo_conta "
                             "on conta_gc_id=gc_id where conta_descricao like :0") +
              condicoes + QStringLiteral(" order by conta_descricao");
}

void TFormCPRRec::SQLCentroCusto(QObject *, int tipo, QString &sql)
{
    const QString nivel = QString::number(Sessao.NivelMaximoCentroCusto);
    if (tipo == 1)
        sql = TRateioTitulo::SQLCentroCusto(Sessao.NivelMaximoCentroCusto);
    else if (tipo == 2)
        sql = QStringLiteral("select cc_id,cc_descricao,cc_codigo from centro_custo where "
                             "cc_descricao like :0 and cc_nivel = ") +
              nivel + QStringLiteral(" order by cc_descricao");
}

void TFormCPRRec::SQLRepresentante(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select pardes as Descricao from rca join par on rcaparcod =:0 and "
                             "rcaparcod=parcod");
    else if (tipo == 2)
        sql = Txt("select rcaparcod as Código, pardes as Descricao from rca join par on pardes "
                  "like :0 and rcaparcod=parcod order by Descricao");
}

void TFormCPRRec::SQLTipoCobranca(QObject *, int tipo, QString &sql)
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

void TFormCPRRec::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (sender == DBEditEmpCod || sender == bbEmp)
        SQLEmpresa(sender, tipo, sql);
    else if (sender == DBEditParCod || sender == bbPar)
        SQLParceiro(sender, tipo, sql);
    else if (sender == DBEditContaCod || sender == bbConta)
        SQLConta(sender, tipo, sql);
    else if (sender == DBEditCCCod || sender == bbCC)
        SQLCentroCusto(sender, tipo, sql);
    else if (sender == DBEditCPRRcaCod || sender == bbCPRRCA)
        SQLRepresentante(sender, tipo, sql);
    else if (sender == EditTCCod || sender == bbTC)
        SQLTipoCobranca(sender, tipo, sql);
}

// ---------------------------------------------------------------- title

void TFormCPRRec::AbreTitulo(int codigo, int empresa)
{
    QueryCPR->Close();
    QueryCPR->Params()[0].SetValue(Variant(codigo));
    QueryCPR->Params()[1].SetValue(Variant(empresa));
    QueryCPR->Open();
}

void TFormCPRRec::AbreDetalhes()
{
    const bool linha = QueryCPR->Active() && !QueryCPR->IsEmpty();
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

void TFormCPRRec::QueryCPRAfterScroll(TDataSet &dataSet)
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
    const QList<QWidget *> descricoes = {EditEmpDes,  EditParDes, EditParFan,   EditContaDes,
                                         EditCartDes, EditCCDes,  EditCPRRCADes};
    if (!linha || conta.IsNull() || conta.AsInteger() == 0) {
        for (QWidget *w : descricoes)
            static_cast<TEdit *>(w)->Clear();
    } else {
        CarregaControlesSQL(
            QStringLiteral(
                "select (select pardes from par where parcod=cprempparcod), (select pardes from "
                "par where parcod=cprparcod), (select parfan from par where parcod=cprparcod), "
                "(select conta_descricao||' ('||gc_descricao||')' from conta join grupo_conta on "
                "conta_gc_id=gc_id where conta_id=cpr_conta_id), (select cart_descricao from "
                "carteiras where cart_codigo=cpr_cart_codigo), (select cc_descricao from "
                "centro_custo where cc_id=cpr_cc_id), (select pardes from par where "
                "parcod=cprrcaparcod) from cpr where cprcod=:0 and cprempparcod=:1"),
            VarArrayOf({conta, empresa}), descricoes);
    }
    AbreDetalhes();
    EditQtdePar->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select count(*) from cprpg where "
                                                "cprpgcprempparcod=:0 and cprpgcprcod=:1"),
                                 VarArrayOf({empresa.IsNull() ? Variant(0) : empresa,
                                             conta.IsNull() ? Variant(0) : conta}))));
    AtualizaTotaisRateio();
}

void TFormCPRRec::QueryCPRNewRecord(TDataSet &d)
{
    const QDateTime agora = DataHoraServidor();
    d.FieldByName(QStringLiteral("cprcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("cprempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    d.FieldByName(QStringLiteral("cprtipo")).SetAsString(QStringLiteral("CRO"));
    d.FieldByName(QStringLiteral("cprmodg")).SetAsString(QStringLiteral("MA"));
    d.FieldByName(QStringLiteral("cprprev")).SetAsString(QStringLiteral("N"));
    d.FieldByName(QStringLiteral("cprdemi")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("cprdlan")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("cprfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
    d.FieldByName(QStringLiteral("cprnat")).SetAsString(QStringLiteral("A"));
    d.FieldByName(QStringLiteral("cprdevparcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("cpr_cart_codigo"))
        .SetValue(RetornaValorSQL(
            QStringLiteral("select cart_codigo from carteiras order by cart_codigo limit 1 ")));
}

void TFormCPRRec::DsCPRStateChange(QObject *)
{
    const bool editando = Editando();
    const bool inserindo = QueryCPR->State() == dsInsert;
    Cadastro()->AtualizaToolbar();
    tbBaixar->SetEnabled(true);
    tbBuscar->SetEnabled(true);
    DsRateio->SetAutoEdit(editando);
    DBGrid1->SetReadOnly(!editando);
    EditQtdePar->SetReadOnly(!editando);
    DBEditCPRRcaCod->SetReadOnly(!inserindo);
    bbCPRRCA->SetEnabled(inserindo);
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
    // A title an invoice generated keeps its defining values unless it is being inserted.
    const bool daNota = QueryCPR->Active() && !QueryCPR->IsEmpty() &&
                        QueryCPR->FieldByName(QStringLiteral("cprnfcod")).AsInteger() > 0;
    const bool definicao = inserindo || (editando && !daNota);
    for (TDBEdit *e : {DBEdit8, DBEdit4, DBEditEmpCod, DBEditParCod})
        e->SetReadOnly(!definicao);
    bbEmp->SetEnabled(definicao);
    bbPar->SetEnabled(definicao);
}

void TFormCPRRec::tbNovoClick(QObject *)
{
    if (!QueryCPR->Active()) {
        QueryCPR->Params()[0].SetValue(Variant(0));
        QueryCPR->Params()[1].SetValue(Variant(0));
        QueryCPR->Open();
    }
    QueryCPR->Insert();
    CodigoLookupAtual.clear();
    FocaCampoCodigo(QueryCPR->FindField(QStringLiteral("cprempparcod")));
}

void TFormCPRRec::DBEdit6Exit(QObject *)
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

void TFormCPRRec::DBEdit8Exit(QObject *)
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

void TFormCPRRec::tbAlterarClick(QObject *)
{
    if (!QueryCPR->Active() || QueryCPR->IsEmpty())
        return;
    if (!ExisteDocumentoTitulo(*QueryCPR, QStringLiteral("where docsta not in ('EX')")))
        return;
    if (MostraMensagem(Txt("Esta conta não pode ser alterada na rotina de Lançamento.\r\nDeseja "
                           "abrir a rotina Renegociação de Contas a Receber para realizar a "
                           "alteração?"),
                       MENS_CONFIRMACAO) == mrYes)
        AbreRenDocCRecebPreajustada(
            QueryCPR->FieldByName(QStringLiteral("cprparcod")).AsInteger(),
            QueryCPR->FieldByName(QStringLiteral("cprdocnum")).AsString(),
            QueryCPR->FieldByName(QStringLiteral("cprdlan")).AsDateTime().date());
}

void TFormCPRRec::tbExcluirClick(QObject *)
{
    if (!QueryCPR->Active() || QueryCPR->IsEmpty())
        return;
    if (ExisteDocumentoTitulo(*QueryCPR, QStringLiteral("where docsta='BA'"))) {
        MostraMensagem(Txt("Exclusão cancelada!\r\nEsta conta possui parcelas que já foram "
                           "baixadas; primeiro, deve-se estornar a baixa destas parcelas !"),
                       MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente excluir esta conta?"), MENS_CONFIRMACAO) !=
        mrYes)
        return;
    const Variant conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).Value();
    const Variant empresa = QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value();
    try {
        ExcluiTitulo(conta, empresa);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
    QueryCPRPg->Close();
    QueryCPR->Close();
    AbreTitulo(conta.AsInteger(), empresa.AsInteger());
}

void TFormCPRRec::ExcluiTitulo(const Variant &conta, const Variant &empresa)
{
    ExcluiTituloDigitado(conta.AsInteger(), empresa.AsInteger(), {QStringLiteral("BA")},
                         Txt("Exclusão cancelada!\r\nEsta conta possui parcelas que já foram "
                             "baixadas; primeiro, deve-se estornar a baixa destas parcelas !"),
                         QStringLiteral(" * Documento excluído pela tela Manutenção de contas"));
}

void TFormCPRRec::tbBaixarClick(QObject *)
{
    if (!QueryCPR->Active() || QueryCPR->IsEmpty())
        return;
    if (ExisteDocumentoTitulo(*QueryCPR, QStringLiteral("where docsta in ('LA','AN')"))) {
        if (MostraMensagem(QStringLiteral("Deseja abrir a rotina Baixa de Contas a Receber para "
                                          "realizar a operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            AbreBaixaTitulosPreajustada(
                QStringLiteral("RECEBER"),
                QueryCPR->FieldByName(QStringLiteral("cprparcod")).AsInteger(),
                QueryCPR->FieldByName(QStringLiteral("cprdocnum")).AsString(),
                QueryCPR->FieldByName(QStringLiteral("cprdemi")).AsDateTime().date(), true);
        return;
    }
    if (ExisteDocumentoTitulo(*QueryCPR, QStringLiteral("where docsta in ('BA')")))
        MostraMensagem(Txt("Documento já baixado anteriormente."), MENS_ADVERTENCIA);
    else
        MostraMensagem(Txt("O documento selecionado não esta efetivado, portanto não pode ser "
                           "baixado."),
                       MENS_ADVERTENCIA);
}

void TFormCPRRec::ToolButton3Click(QObject *)
{
    std::unique_ptr<TFormCRecebBusca> busca(CreateForm<TFormCRecebBusca>());
    busca->QueryCPR = QueryCPR;
    busca->ShowModal();
}

void TFormCPRRec::tbImprimirClick(QObject *)
{
    if (!QueryCPR->Active() || QueryCPR->IsEmpty() ||
        QueryCPR->FieldByName(QStringLiteral("cprcod")).AsInteger() == 0) {
        MostraMensagem(Txt("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
        return;
    }
    tbImprimir->SetEnabled(false);
    try {
        const Variant chave =
            VarArrayOf({QueryCPR->FieldByName(QStringLiteral("cprcod")).Value(),
                        QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value()});
        const std::unique_ptr<TQuery> titulo = AbreConsultaSQL(
            QStringLiteral(
                "select cpr.*, (select pardes from par where parcod=cprparcod) as pardes, (select "
                "conta_descricao from conta where conta_id=cpr_conta_id) as conta_descricao, "
                "(select cc_descricao from centro_custo where cc_id=cpr_cc_id) as cc_descricao "
                "from cpr where cprcod=:0 and cprempparcod=:1"),
            chave);
        const std::unique_ptr<TQuery> parcelas = AbreConsultaSQL(
            QStringLiteral("select cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, tcdes, cprpgsta from "
                           "cprpg left join tc on tccod=cprpgtccod where cprpgcprcod=:0 and "
                           "cprpgcprempparcod=:1 and coalesce(cprpgsta,'') not in ('D','X') "
                           "order by cprpgcod"),
            chave);
        const std::unique_ptr<TQuery> rateio = AbreConsultaSQL(
            QStringLiteral("select rc_cc_id, cc_descricao, rc_perc from rateio_conta left join "
                           "centro_custo on cc_id=rc_cc_id where rc_cprcod=:0 and "
                           "rc_cprempparcod=:1 order by rc_id"),
            chave);
        titulo->FieldByName(QStringLiteral("cprvt")).SetDisplayFormat(QStringLiteral("#,##0.00"));
        parcelas->FieldByName(QStringLiteral("cprpgv"))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
        TDMImpressao impressao;
        impressao.ExecutarProjetoRave(ProjetoContaReceber, {QStringLiteral("Data")},
                                      {DataExtensoEmpresaRave()},
                                      {{QStringLiteral("RvQRecCPR"), titulo.get()},
                                       {QStringLiteral("RvQRecCPRPG"), parcelas.get()},
                                       {QStringLiteral("RvQRecRateio"), rateio.get()}});
    } catch (...) {
        tbImprimir->SetEnabled(true);
        throw;
    }
    tbImprimir->SetEnabled(true);
}

// ---------------------------------------------------------------- instalments

bool TFormCPRRec::DividirParcelas(int quantidade, int tipoCobranca, const QDate &primeiroVencimento,
                                  int intervalo, bool mesmoDia)
{
    TDivisaoParcelas divisao;
    divisao.Quantidade = quantidade;
    divisao.Total = QueryCPR->FieldByName(QStringLiteral("cprvt")).AsFloat();
    divisao.Competencia = QueryCPR->FieldByName(QStringLiteral("cprdemi")).AsDateTime().date();
    divisao.Parceiro = QueryCPR->FieldByName(QStringLiteral("cprparcod")).AsInteger();
    divisao.TipoCobranca = tipoCobranca;
    divisao.PrimeiroVencimento = primeiroVencimento;
    divisao.Intervalo = intervalo;
    divisao.MesmoDia = mesmoDia;
    return ::DividirParcelas(*DsCPRPg, divisao);
}

void TFormCPRRec::EditQtdeParKeyDown(QObject *, int &key, TShiftState)
{
    if (key != VK_RETURN || QueryCPR->State() != dsInsert)
        return;
    key = 0;
    RegistraDigitado(QueryCPR);
    TField &total = QueryCPR->FieldByName(QStringLiteral("cprvt"));
    if (total.IsNull() || total.AsFloat() <= 0) {
        total.SetAsFloat(0);
        EditQtdePar->Clear();
        MostraMensagem(QStringLiteral("Valor deve ser maior que zero."), MENS_ADVERTENCIA);
        DBEdit8->SetFocus();
        return;
    }
    std::unique_ptr<TFormDivParc> dialogo(CreateForm<TFormDivParc>());
    dialogo->ShowModal();
    TDivisaoParcelas lido;
    lido.LeDialogo(*dialogo);
    dialogo.reset();
    bool ok = false;
    const int quantidade = EditQtdePar->Text().trimmed().toInt(&ok);
    try {
        if (DividirParcelas(ok ? quantidade : 0, lido.TipoCobranca, lido.PrimeiroVencimento,
                            lido.Intervalo, lido.MesmoDia)) {
            MostraQuantidade(QueryCPRPg->RecordCount());
        } else {
            EditQtdePar->Clear();
            EditQtdePar->SetFocus();
        }
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormCPRRec::EditQtdeParExit(QObject *)
{
    if (QueryCPR->State() != dsInsert || EditQtdePar->Text().trimmed().isEmpty())
        return;
    RegistraDigitado(QueryCPR);
    TField &total = QueryCPR->FieldByName(QStringLiteral("cprvt"));
    if (total.IsNull() || total.AsFloat() <= 0) {
        total.SetAsFloat(0);
        EditQtdePar->Clear();
        MostraMensagem(QStringLiteral("Valor deve ser maior que zero"), MENS_ADVERTENCIA);
        DBEdit8->SetFocus();
    }
}

void TFormCPRRec::EditParcelaExit(QObject *)
{
    if (RemoveZerosEsquerda(EditParcela->Text()) == CodigoLookupAtual)
        return;
    Parcelas->SaiNumero();
}

void TFormCPRRec::DBGridCPDblClick(QObject *)
{
    if (!Editando() || QueryCPRPg->IsEmpty())
        return;
    CodigoLookupAtual.clear();
    CarregaRegistroGridEdits(DsCPRPg, {EditParcela}, true, {QStringLiteral("cprpgcod")});
}

void TFormCPRRec::LancaParcela()
{
    Parcelas->LancaParcela();
}

bool TFormCPRRec::ValidaParcela()
{
    return Parcelas->ValidaParcela();
}

void TFormCPRRec::GravaParcela()
{
    Parcelas->GravaParcela();
}

void TFormCPRRec::AtualizaTotaisRateio()
{
    Rateio->AtualizaTotais();
}

// ---------------------------------------------------------------- save

bool TFormCPRRec::VerificaDuplicidade()
{
    const QString texto = TextoContaDuplicada(*QueryCPR);
    return texto.isEmpty() ||
           MostraMensagem(texto + QStringLiteral("Gostaria de lançar mesmo assim?"),
                          MENS_CONFIRMACAO) == mrYes;
}

void TFormCPRRec::QueryCPRBeforePost(TDataSet &d)
{
    TField &notaFiscal = d.FieldByName(QStringLiteral("cpr_notafiscal"));
    if (notaFiscal.AsString().trimmed().isEmpty())
        notaFiscal.SetAsString(d.FieldByName(QStringLiteral("cprdocnum")).AsString());
    Rateio->PostaPendente();
    Validar::DataSetComRegistros(*QueryCPRPg,
                                 QStringLiteral("Uma conta deve ter ao menos uma parcela."));
    VerificaTotalParcelas(*QueryCPRPg, d.FieldByName(QStringLiteral("cprvt")));
    VerificaOrdemParcelas(*QueryCPRPg);
    const double percentual = Rateio->TotalPercentual();
    if (percentual > 0 && qRound64(percentual * 100) != 10000)
        throw Exception(QStringLiteral("O Rateio não está totalizando 100%"));
    // A new title also when a refused save brought it back to edit before it reached the table.
    const bool inserindo = d.State() == dsInsert || d.UpdateStatus() == usInserted;
    if (inserindo && !VerificaDuplicidade())
        Abort();
    MontaSQLGravacao(
        DsCPR, QStringLiteral("cpr"),
        VarArrayOf({Variant(QStringLiteral("cprcod")), Variant(QStringLiteral("cprempparcod"))}));
    TField &parceiro = d.FieldByName(QStringLiteral("cprparcod"));
    if (inserindo || !SameFieldValue(parceiro.Value(), parceiroInicial_))
        d.FieldByName(QStringLiteral("cprdevparcod")).SetValue(parceiro.Value());
    if (inserindo && d.FieldByName(QStringLiteral("cprcod")).AsInteger() == 0)
        d.FieldByName(QStringLiteral("cprcod"))
            .SetValue(
                ProximoValorSequencia(QStringLiteral("seq_cpr") +
                                      d.FieldByName(QStringLiteral("cprempparcod")).AsString()));
}

void TFormCPRRec::PreparaParcelas()
{
    TQuery &p = *QueryCPRPg;
    const Variant conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).Value();
    for (p.First(); !p.Eof(); p.Next()) {
        if (p.FieldByName(QStringLiteral("cprpgcprcod")).AsInteger() != 0)
            continue;
        p.Edit();
        p.FieldByName(QStringLiteral("cprpgparc"))
            .SetAsString(p.FieldByName(QStringLiteral("cprpgcod")).AsString());
        p.FieldByName(QStringLiteral("cprpgcprcod")).SetValue(conta);
        p.Post();
    }
    p.ApplyUpdates();
}

void TFormCPRRec::GeraDocumentoParcela()
{
    TDataSet &t = *QueryCPR;
    TQuery &p = *QueryCPRPg;
    const auto cpr = [&t](const char *nome) {
        return t.FieldByName(QString::fromLatin1(nome)).Value();
    };
    const auto parcela = [&p](const char *nome) {
        return p.FieldByName(QString::fromLatin1(nome)).Value();
    };
    const Variant numero =
        cpr("cprdocnum").IsNull() ? Variant::Null() : Variant(cpr("cprdocnum").AsString());
    TDocumentoParcela doc;
    doc.Empresa = cpr("cprempparcod").AsInteger();
    doc.Conta = cpr("cprcod").AsInteger();
    doc.Parcela = parcela("cprpgcod").AsInteger();
    doc.Documento = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
    doc.DataHistorico = cpr("cprdlan");
    doc.Colunas = {{QStringLiteral("doctipo"), cpr("cprtipo")},
                   {QStringLiteral("docsta"), Variant("LA")},
                   {QStringLiteral("docdsta"), cpr("cprdlan")},
                   {QStringLiteral("docfunparcod"), Variant(Sessao.CodigoUsuario)},
                   {QStringLiteral("docdlan"), cpr("cprdlan")},
                   {QStringLiteral("docdvenc"), parcela("cprpgdvenc")},
                   {QStringLiteral("docv"), parcela("cprpgv")},
                   {QStringLiteral("doctccod"), parcela("cprpgtccod")},
                   {QStringLiteral("docdesc"), parcela("cprpgdescv")},
                   {QStringLiteral("docjuros"), parcela("cprpgmoradiav")},
                   {QStringLiteral("docdevparcod"), cpr("cprparcod")},
                   {QStringLiteral("docobs"), cpr("cprobs")},
                   {QStringLiteral("docdvenco"), parcela("cprpgdvenco")},
                   {QStringLiteral("doc_d_competencia"), parcela("cprpg_d_competencia")},
                   {QStringLiteral("doc_cart_codigo"), cpr("cpr_cart_codigo")},
                   {QStringLiteral("doc_notafiscal"), numero},
                   {QStringLiteral("docnum"), numero},
                   {QStringLiteral("doc_conta_id"), cpr("cpr_conta_id")},
                   {QStringLiteral("docdemi"), cpr("cprdemi")},
                   {QStringLiteral("doc_cc_id"), cpr("cpr_cc_id")},
                   {QStringLiteral("docrcaparcod"), cpr("cprrcaparcod")},
                   {QStringLiteral("docparc"), parcela("cprpgparc")}};
    InsereDocumentoParcela(doc);
}

void TFormCPRRec::PreparaRateios()
{
    Rateio->PreparaRateios();
    if (QueryRateio->UpdatesPending())
        QueryRateio->ApplyUpdates();
}

void TFormCPRRec::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja continuar?"), MENS_CONFIRMACAO) !=
        mrYes)
        return;
    try {
        const auto lookup = [this](QObject *s, int t, QString &sql) {
            RetornaSQLLookup(s, t, sql);
        };
        ValidaCodigoExistente(ActiveControl(), lookup);
        const bool inserindo =
            QueryCPR->State() == dsInsert || QueryCPR->UpdateStatus() == usInserted;
        RegistraDigitado(QueryCPR);
        QueryCPR->Post();
        TControleTransacao::Iniciar(this);
        try {
            QueryCPR->ApplyUpdates();
            if (QueryCPRPg->UpdatesPending()) {
                PreparaParcelas();
                if (inserindo)
                    for (QueryCPRPg->First(); !QueryCPRPg->Eof(); QueryCPRPg->Next())
                        GeraDocumentoParcela();
            }
            PreparaRateios();
            TControleTransacao::Confirmar(this);
        } catch (...) {
            TControleTransacao::Cancelar(this);
            throw;
        }
        QueryCPR->CommitUpdates();
        QueryCPRPg->CommitUpdates();
        QueryRateio->CommitUpdates();
        QueryCPRAfterScroll(*QueryCPR);
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e);
    } catch (const Exception &e) {
        VoltaEdicaoAposFalha(QueryCPR, nullptr);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

// ---------------------------------------------------------------- keys and closing

void TFormCPRRec::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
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
    if (key == VK_F1) {
        TrataTeclasFormulario(DsCPR, key, AjudaCPRRec, PageControl1, this);
        key = 0;
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormCPRRec::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the competence date records the instalment; in the split grid it moves along.
    if (ActiveControl() == MkEditComp || ActiveControl() == DBGrid1)
        return;
    TFormBase::FormKeyPress(sender, key);
}

void TFormCPRRec::FormClose(QObject *sender, TCloseAction &action)
{
    QueryCPRPg->Close();
    QueryRateio->Close();
    TFormBase::FormClose(sender, action);
}

// ---------------------------------------------------------------- printout

void RegistrarProjetoContaReceber()
{
    TDMImpressao::RegistrarProjetoRave(ProjetoContaReceber, [](TReportCanvas &canvas,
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
        relatorio.NextRow = LinhasDataSetRave(
            p.DataSet(QStringLiteral("RvQRecCPRPG")),
            {QStringLiteral("cprpgcod"), QStringLiteral("cprpgdvenc"), QStringLiteral("cprpgv"),
             QStringLiteral("cprpgtccod"), QStringLiteral("tcdes"), QStringLiteral("cprpgsta")});
        TDataSet *titulo = p.DataSet(QStringLiteral("RvQRecCPR"));
        relatorio.PageHeader = [&p, titulo](TReportCanvas &c, double &y) {
            const auto campo = [titulo](const char *nome) {
                return titulo ? titulo->FieldByName(QString::fromLatin1(nome)).AsString()
                              : QString();
            };
            CabecalhoEmpresaRave(c, p, y, QStringLiteral("CONTA A RECEBER"));
            y += 0.7;
            c.SetFont(QStringLiteral("Arial"), 9);
            c.PrintLeft(1, y,
                        Txt("Título: ") + campo("cprcod") + QStringLiteral("   Documento: ") +
                            campo("cprdocnum") + Txt("   Série: ") + campo("cprdocserie") +
                            QStringLiteral("   Tipo: ") + campo("cprtipo"));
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
        TDataSet *rateio = p.DataSet(QStringLiteral("RvQRecRateio"));
        const int linhasRateio = rateio ? rateio->RecordCount() : 0;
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
            const double total =
                titulo ? titulo->FieldByName(QStringLiteral("cprvt")).AsFloat() : 0;
            for (rateio->First(); !rateio->Eof(); rateio->Next()) {
                const double perc = rateio->FieldByName(QStringLiteral("rc_perc")).AsFloat();
                c.PrintLeft(1, y,
                            rateio->FieldByName(QStringLiteral("rc_cc_id")).AsString() +
                                QStringLiteral(" - ") +
                                rateio->FieldByName(QStringLiteral("cc_descricao")).AsString());
                c.PrintRight(13, y, FormataValor(perc) + QStringLiteral(" %"));
                c.PrintRight(16, y, FormataValor(perc / 100 * total));
                y += 0.45;
            }
        };
        relatorio.FooterHeight = 0.6;
        relatorio.PageFooter = [](TReportCanvas &c, double y) {
            c.SetFont(QStringLiteral("Arial"), 7);
            c.PrintPageNumber(20, y + 0.1);
        };
        relatorio.Execute();
    });
}
