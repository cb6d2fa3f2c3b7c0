#include "finance/cash/FormCPRPag.h"

#include "finance/cash/FormCPagBusca.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/ModeloBase.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DivisaoParcelas.h"
#include "finance/receivables/FormBaiRC.h"
#include "finance/receivables/FormCPRRec.h"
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
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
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

QPointer<TFormCPRPag> FormCPRPag;

std::function<void(int, const QString &, const QDate &)> AbreRenegociacaoPagarPreajustada;

namespace {

// A calculated field showing the description a statement (:0 the code) finds for a code column:
// empty while the code is empty.
TDataSetNotifyEvent DescricaoPorCodigo(QObject *dono, const QString &codigo,
                                       const QString &descricao, const QString &sql)
{
    return {dono, [codigo, descricao, sql](TDataSet &d) {
                const TField &c = d.FieldByName(codigo);
                d.FieldByName(descricao).SetAsString(
                    c.IsNull() ? QString() : VarToStr(RetornaValorSQL(sql, c.Value())));
            }};
}

const int AjudaCPRPag = 9;
const QString ProjetoContaPagar = QStringLiteral("ContaPagar.RAV");

// The documents of the title, joined through its instalments' links (:0 title, :1 company).
const QString DocumentosDoTitulo =
    QStringLiteral("from cde join doc on cdecprpgcprcod=:0 and cdecprpgcprempparcod=:1 and "
                   "doccod=cdedoccod and docempparcod=cdecprpgcprempparcod ");

// The parties a payable title may name: active, and a client, supplier, representative,
// employee or promoter.
const QString ParceirosPagar = QStringLiteral(
    " from par left join cli on cliparcod=parcod left join forn on forparcod=parcod left join rca "
    "on rcaparcod=parcod left join fun on funparcod=parcod left join prom on promparcod=parcod "
    "where parsit='A' and (coalesce(cliparcod,0)>0 or coalesce(forparcod,0)>0 or "
    "coalesce(rcaparcod,0)>0 or coalesce(funparcod,0)>0 or coalesce(promparcod,0)>0)");

const QString DescricaoConta = QStringLiteral(
    "Cast((conta_descricao||' ('||gc_descricao||')'||' - '||case when conta_tipo in ('R','E') "
    "then 'Credito' else 'Debito' end) as Varchar(254))");

// The accounts of payables: shown on the title screens, active, not of the credit kinds.
const QString ContasPagar = QStringLiteral(
    " from conta join grupo_conta on conta_gc_id=gc_id where conta_showtela_cpr = 'S' and "
    "coalesce(conta_status,'')<>'I' and coalesce(conta_tipo,'') not in ('R','E')");

QLabel *Rotulo(QWidget *pai, const QString &texto)
{
    return new TLabel(texto, pai);
}

} // namespace

TFormCPRPag::TFormCPRPag(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCPRPag"));
    SetCaption(QStringLiteral("Contas a Pagar"));
    SetKeyPreview(true);
    resize(920, 660);
    Autorizacao = TAutorizacaoCPag::Le();
    nivelCentroCusto_ = Sessao.NivelMaximoCentroCusto;

    QueryCPR = NovaQueryCadastro(
        this, QStringLiteral("QueryCPR"),
        QStringLiteral("select cpr.*, cast(case when cprsta = 'A' then 'AUTORIZADO' else "
                       "'PENDENTE' end as varchar(15)) as status from cpr where cprcod=:0 and "
                       "cprempparcod=:1"));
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
    NovoCampo(QueryCPR, "cpr_cc_id", ftInteger, 0, QStringLiteral("Centro de Custo"))
        .SetRequired(true);
    NovoCampo(QueryCPR, "cprnfcod", ftInteger, 0, QStringLiteral("Nota"));
    NovoCampo(QueryCPR, "cprctecod", ftInteger, 0, QStringLiteral("CT-e"));
    NovoCampo(QueryCPR, "status", ftString, 15, QStringLiteral("Status"));
    NovoCampo(QueryCPR, "cprsta", ftString, 1, Txt("Situação"));
    NovoCampo(QueryCPR, "cprprovisionado", ftString, 1, QStringLiteral("Provisionado"));
    QueryCPR->AddCalcField(QStringLiteral("ParDes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Parceiro"));
    QueryCPR->OnCalcFields =
        DescricaoPorCodigo(this, QStringLiteral("cprparcod"), QStringLiteral("ParDes"),
                           QStringLiteral("select pardes from par where parcod=:0"));
    DsCPR = ConcluiQueryCadastro(this, QueryCPR, UsCPR, QStringLiteral("UsCPR"),
                                 QStringLiteral("DsCPR"));
    {
        // Every stored column of the screen; the computed status and the partner's name are not.
        const QStringList colunas = {
            QStringLiteral("cprcod"),         QStringLiteral("cprempparcod"),
            QStringLiteral("cprtipo"),        QStringLiteral("cprmodg"),
            QStringLiteral("cprparcod"),      QStringLiteral("cprdocnum"),
            QStringLiteral("cprdocserie"),    QStringLiteral("cprprev"),
            QStringLiteral("cprdemi"),        QStringLiteral("cprdlan"),
            QStringLiteral("cprvt"),          QStringLiteral("cprvtpg"),
            QStringLiteral("cprfunparcod"),   QStringLiteral("cprnat"),
            QStringLiteral("cprdevparcod"),   QStringLiteral("cprobs"),
            QStringLiteral("cprrcaparcod"),   QStringLiteral("cpr_cart_codigo"),
            QStringLiteral("cpr_conta_id"),   QStringLiteral("cpr_notafiscal"),
            QStringLiteral("cpr_cc_id"),      QStringLiteral("cprnfcod"),
            QStringLiteral("cprctecod"),      QStringLiteral("cprsta"),
            QStringLiteral("cprprovisionado")};
        QStringList parametros;
        QStringList atribuicoes;
        for (const QString &c : colunas) {
            parametros << QLatin1Char(':') + c;
            atribuicoes << c + QStringLiteral(" = :") + c;
        }
        const QString chave =
            QStringLiteral(" where cprcod = :OLD_cprcod and cprempparcod = :OLD_cprempparcod");
        UsCPR->InsertSQL().SetText(QStringLiteral("insert into cpr (") +
                                   colunas.join(QStringLiteral(", ")) +
                                   QStringLiteral(") values (") +
                                   parametros.join(QStringLiteral(", ")) + QLatin1Char(')'));
        UsCPR->ModifySQL().SetText(QStringLiteral("update cpr set ") +
                                   atribuicoes.join(QStringLiteral(", ")) + chave);
        UsCPR->DeleteSQL().SetText(QStringLiteral("delete from cpr") + chave);
    }

    QueryCPRPg = NovaQueryCadastro(
        this, QStringLiteral("QueryCPRPg"),
        QStringLiteral("select * from cprpg where cprpgcprcod=:0 and cprpgcprempparcod = :1 and "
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
    NovoCampo(QueryCPRPg, "cprpg_d_lanc", ftDate, 0, Txt("Data de Lançamento"));
    NovoCampo(QueryCPRPg, "cprpg_d_competencia", ftDate, 0, Txt("Competência"));
    NovoCampo(QueryCPRPg, "cprpgdvenco", ftDate, 0, QStringLiteral("Vencimento Original"));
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
                                     QStringLiteral("cprpg_d_lanc"),
                                     QStringLiteral("cprpg_d_competencia"),
                                     QStringLiteral("cprpgdvenco"),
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
    QueryCPRPg->OnCalcFields =
        DescricaoPorCodigo(this, QStringLiteral("cprpgtccod"), QStringLiteral("TCDes"),
                           QStringLiteral("select tcdes from tc where tccod=:0"));

    QueryRateio = NovaQueryCadastro(
        this, QStringLiteral("QueryRateio"),
        QStringLiteral("select rc_id, rc_cprcod, rc_cprempparcod, rc_conta_id, rc_cc_id, rc_perc, "
                       "rc_vl, rc_doccod, rc_obs from rateio_conta where rc_cprcod = :0 and "
                       "rc_cprempparcod=:1 order by rc_id"));
    NovoCampo(QueryRateio, "rc_id", ftInteger, 0, QStringLiteral("ID"));
    NovoCampo(QueryRateio, "rc_cprcod", ftInteger, 0, QStringLiteral("CPR"));
    NovoCampo(QueryRateio, "rc_cprempparcod", ftInteger, 0, QStringLiteral("CPR"));
    NovoCampo(QueryRateio, "rc_conta_id", ftInteger, 0, QStringLiteral("Conta"));
    NovoCampo(QueryRateio, "rc_cc_id", ftInteger, 0, QStringLiteral("Centro Custo"));
    NovoCampo(QueryRateio, "rc_perc", ftFloat, 0, QStringLiteral("Percentual"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    NovoCampo(QueryRateio, "rc_vl", ftFloat, 0, QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    NovoCampo(QueryRateio, "rc_doccod", ftInteger, 0, QStringLiteral("Documento"));
    NovoCampo(QueryRateio, "rc_obs", ftString, 254, Txt("Observação"));
    QueryRateio->AddCalcField(QStringLiteral("cc_descricao"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Centro Custo"));
    QueryRateio->OnCalcFields = DescricaoPorCodigo(
        this, QStringLiteral("rc_cc_id"), QStringLiteral("cc_descricao"),
        QStringLiteral("Select cc_descricao from centro_custo where cc_id = :0"));
    DsRateio = ConcluiQueryCadastro(this, QueryRateio, USRateio, QStringLiteral("USRateio"),
                                    QStringLiteral("DsRateio"));
    USRateio->InsertSQL().SetText(QStringLiteral(
        "insert into rateio_conta (rc_id, rc_cprcod, rc_cprempparcod, rc_conta_id, rc_cc_id, "
        "rc_perc, rc_vl, rc_doccod, rc_obs) values (:rc_id, :rc_cprcod, :rc_cprempparcod, "
        ":rc_conta_id, :rc_cc_id, :rc_perc, :rc_vl, :rc_doccod, :rc_obs)"));
    USRateio->ModifySQL().SetText(QStringLiteral(
        "update rateio_conta set rc_id = :rc_id, rc_cprcod = :rc_cprcod, rc_cprempparcod = "
        ":rc_cprempparcod, rc_conta_id = :rc_conta_id, rc_cc_id = :rc_cc_id, rc_perc = :rc_perc, "
        "rc_vl = :rc_vl, rc_doccod = :rc_doccod, rc_obs = :rc_obs where rc_id = :OLD_rc_id"));
    USRateio->DeleteSQL().SetText(
        QStringLiteral("delete from rateio_conta where rc_id = :OLD_rc_id"));
    QueryRateio->AfterPost = {this, [this](TDataSet &) {
                                  if (!RenumerandoDataSet)
                                      AtualizaTotaisRateio();
                              }};
    QueryRateio->AfterDelete = {this, [this](TDataSet &) { AtualizaTotaisRateio(); }};

    TConfiguracaoCadastro c;
    c.Fonte = DsCPR;
    c.Titulo = QStringLiteral("CONTAS A PAGAR [v23.02.24.01]");
    c.Botoes = bcEdicao | bcAjuda | bcSair;
    c.ContextoAjuda = AjudaCPRPag;
    c.AjudaNoBotao = false;
    c.PainelCodigo = pcBarra;
    c.TeclasProprias = false;
    c.LigaCodigo = false;
    new TControladorCadastro(this, c);
    tbBuscar->setObjectName(QStringLiteral("ToolButton3"));
    tbBaixar = AdicionaBotao(ToolBar1, QStringLiteral("tbBaixar"), QStringLiteral("Baixar"),
                             QStringLiteral("Baixar"), 11);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 8);
    tbAprovacaoContasAPagar = AdicionaBotao(ToolBar1, QStringLiteral("tbAprovacaoContasAPagar"),
                                            QStringLiteral("Aprovar Contas a Pag"),
                                            QStringLiteral("Aprovar Contas a Pagar"), 12);

    MontaTela();

    TEntradaParcela entrada;
    entrada.Numero = EditParcela;
    entrada.Valor = Edit2;
    entrada.TipoCobranca = EditTCCod;
    entrada.DescricaoTipo = EditTCDes;
    entrada.Vencimento = MEditVenc;
    entrada.Competencia = MkEditComp;
    Parcelas = new TParcelasTitulo(this, DsCPR, DsCPRPg, entrada);
    Parcelas->SetVerificaPrazoCliente(false);
    Parcelas->AoContar = [this](int n) { MostraQuantidade(n); };

    // The three header searches: their own handlers first, so the lookups leave them in force.
    buscaPar_ = {EditParCod,
                 bbPar,
                 bbSetaPar,
                 nullptr,
                 "cprparcod",
                 QStringLiteral("Codigo"),
                 QStringLiteral("CNPJ/CPF"),
                 QStringLiteral("select parcod from par where parcnpjcpf = :0"),
                 {}};
    buscaConta_ = {EditContaCod,
                   bbConta,
                   bbSetaConta,
                   nullptr,
                   "cpr_conta_id",
                   QStringLiteral("Sist."),
                   QStringLiteral("Cont."),
                   QStringLiteral("select conta_id from conta where conta_conta_contabil = :0"),
                   {}};
    buscaCC_ = {EditCCCod,
                bbCC,
                bbSetaCC,
                nullptr,
                "cpr_cc_id",
                QStringLiteral("Sist."),
                QStringLiteral("Cont."),
                QStringLiteral("select cc_id from centro_custo where trim(cc_codigo) = :0"),
                {}};
    bbPar->OnClick = {this, &TFormCPRPag::bbParClick};
    bbConta->OnClick = {this, &TFormCPRPag::bbContaClick};
    bbCC->OnClick = {this, &TFormCPRPag::bbCCClick};
    bbSetaPar->OnClick = {this, &TFormCPRPag::bbSetaParClick};
    bbSetaConta->OnClick = {this, &TFormCPRPag::bbSetaContaClick};
    bbSetaCC->OnClick = {this, &TFormCPRPag::bbSetaCCClick};
    for (TBuscaCabecalho *b : {&buscaPar_, &buscaConta_, &buscaCC_})
        LigaBusca(*b);

    const auto lookup = [this](QObject *s, int t, QString &sql) { RetornaSQLLookup(s, t, sql); };
    TCriadorLookup::CreateComDataSet(DBEditEmpCod, {EditEmpDes}, bbEmp, QueryCPR, lookup);
    buscaPar_.Lookup = TCriadorLookup::Create(EditParCod, {EditParDes, EditParFan}, bbPar, lookup);
    buscaConta_.Lookup =
        TCriadorLookup::Create(EditContaCod, {EditContaCodContab, EditContaDes}, bbConta, lookup);
    buscaCC_.Lookup = TCriadorLookup::Create(EditCCCod, {EditCCCodCont, EditCCDes}, bbCC, lookup);
    for (TBuscaCabecalho *b : {&buscaPar_, &buscaConta_, &buscaCC_})
        b->Lookup->SetFiltrarNumeros(false);
    TCriadorLookup::CreateComDataSet(DBEdit12, {EditCartDes}, bbCart, QueryCPR, lookup);
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, lookup);
    TCriadorLookup::Create(EditRatCCCod, {EditRatCCDes}, bbRatCC, lookup);

    tbNovo->OnClick = {this, &TFormCPRPag::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormCPRPag::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormCPRPag::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormCPRPag::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormCPRPag::ToolButton3Click};
    tbBaixar->OnClick = {this, &TFormCPRPag::tbBaixarClick};
    tbImprimir->OnClick = {this, &TFormCPRPag::tbImprimirClick};
    tbAprovacaoContasAPagar->OnClick = {this, &TFormCPRPag::tbAprovacaoContasAPagarClick};
    DBRGCprSta->OnClick = {this, &TFormCPRPag::DBRGCprStaClick};
    for (TDBEdit *e : {DBEdit6, DBEdit7, DBEdit4, DBEdit9, DBEdit5})
        e->OnExit = {this, &TFormCPRPag::DBEdit6Exit};
    DBEdit8->OnExit = {this, &TFormCPRPag::DBEdit8Exit};
    DBEdit8->OnKeyPress = {this, [this](QObject *, QChar &key) {
                               FiltraTeclaDecimal(key, DBEdit8->Text(), false, false);
                           }};
    EditQtdePar->OnEnter = {this, [this](QObject *) { quantidadeEntrada_ = EditQtdePar->Text(); }};
    EditQtdePar->OnKeyDown = {this, &TFormCPRPag::EditQtdeParKeyDown};
    EditQtdePar->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    EditQtdePar->OnExit = {this, &TFormCPRPag::EditQtdeParExit};
    EditParcela->OnEnter = {this, [this](QObject *s) { RegistraCodigoEntrada(s, {}); }};
    EditParcela->OnExit = {this, &TFormCPRPag::EditParcelaExit};
    EditParcela->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    Edit2->OnKeyPress = {this, [this](QObject *, QChar &key) {
                             FiltraTeclaDecimal(key, Edit2->Text(), false, false);
                         }};
    MkEditComp->OnKeyDown = {this, [this](QObject *, int &key, TShiftState) {
                                 if (key == VK_RETURN) {
                                     key = 0;
                                     LancaParcela();
                                 }
                             }};
    DBGridCP->OnDblClick = {this, &TFormCPRPag::DBGridCPDblClick};
    Panel1->OnExit = {this, &TFormCPRPag::Panel1Exit};
    Panel3->OnExit = {this, &TFormCPRPag::Panel1Exit};

    EditRatCCCod->OnEnter = {this,
                             [this](QObject *) { centroCustoEntrada_ = EditRatCCCod->Text(); }};
    EditRatCCCod->OnExit = {this, &TFormCPRPag::EditRatCCCodExit};
    EditRatVl->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                 FiltraTeclaDecimal(key, EditRatVl->Text(), false, false);
                             }};
    MemoRcObs->OnKeyDown = {this, [this](QObject *, int &key, TShiftState) {
                                if (key == VK_RETURN) {
                                    key = 0;
                                    LancaRateio();
                                }
                            }};
    DBGrid1->OnDblClick = {this, &TFormCPRPag::DBGrid1DblClick};
    DBGrid1->OnKeyPress = {
        this, [this](QObject *, QChar &key) {
            // Space in the cost-centre column: the listing of the panel's level for the row.
            if (key != u' ' || !Editando() || QueryRateio->IsEmpty() ||
                DBGrid1->SelectedIndex() != 0)
                return;
            key = QChar();
            QString sql;
            SQLCentroCusto(2, sql, nivelCentroCusto_);
            TEdit escolhido;
            if (MostraListagemSemDataSource({&escolhido}, true, true, false, sql, {}) &&
                !escolhido.Text().isEmpty()) {
                QueryRateio->Edit();
                QueryRateio->FieldByName(QStringLiteral("rc_cc_id"))
                    .SetAsInteger(ExtraiDigitos(escolhido.Text()).toInt());
                QueryRateio->Post();
            }
        }};

    DsCPR->OnStateChange = {this, &TFormCPRPag::DsCPRStateChange};
    QueryCPR->AfterScroll = {this, &TFormCPRPag::QueryCPRAfterScroll};
    QueryCPR->OnNewRecord = {this, &TFormCPRPag::QueryCPRNewRecord};
    QueryCPR->BeforePost = {this, &TFormCPRPag::QueryCPRBeforePost};
    QueryCPR->BeforeEdit = {this, [this](TDataSet &d) {
                                parceiroInicial_ =
                                    d.FieldByName(QStringLiteral("cprparcod")).Value();
                            }};
    QueryCPR->AfterCancel = {this, [this](TDataSet &d) {
                                 Cadastro()->AposCancelar(d);
                                 QueryCPRAfterScroll(d);
                             }};

    DBRGCprSta->setVisible(Autorizacao.SituacaoVisivel());
    DsCPRStateChange(DsCPR);
}

TFormCPRPag::~TFormCPRPag() = default;

void TFormCPRPag::MontaTela()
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
    const auto codigo = [p](const char *nome) {
        auto *e = new TEdit(p);
        e->SetName(QString::fromLatin1(nome));
        e->setMaximumWidth(110);
        return e;
    };
    const auto seta = [p](const char *nome) {
        auto *b = new TSpeedButton(p);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(QStringLiteral("▾"));
        b->SetHint(QStringLiteral("Modo de pesquisa"));
        b->setMaximumWidth(18);
        return b;
    };
    const auto botaoModo = [p](const char *nome, const QString &texto) {
        auto *b = new TSpeedButton(p);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(texto);
        b->setMinimumWidth(64);
        return b;
    };
    DBEditEmpCod = NovoDBEdit(p, "DBEditEmpCod", DsCPR, "cprempparcod", 0, 70, false);
    EditEmpDes = NovaDescricao(p, "EditEmpDes");
    bbEmp = NovoBotaoLista(p, "bbEmp", QStringLiteral("Listagem de Empresas"));
    EditParCod = codigo("EditParCod");
    EditParDes = NovaDescricao(p, "EditParDes");
    EditParFan = NovaDescricao(p, "EditParFan");
    bbPar = botaoModo("bbPar", QStringLiteral("Codigo"));
    bbSetaPar = seta("bbSetaPar");
    EditContaCod = codigo("EditContaCod");
    EditContaCodContab = NovaDescricao(p, "EditContaCodContab");
    EditContaCodContab->setVisible(false);
    EditContaDes = NovaDescricao(p, "EditContaDes");
    bbConta = botaoModo("bbConta", QStringLiteral("Sist."));
    bbSetaConta = seta("bbSetaConta");
    EditCCCod = codigo("EditCCCod");
    EditCCCodCont = NovaDescricao(p, "EditCCCodCont");
    EditCCCodCont->setVisible(false);
    EditCCDes = NovaDescricao(p, "EditCCDes");
    bbCC = botaoModo("bbCC", QStringLiteral("Sist."));
    bbSetaCC = seta("bbSetaCC");
    DBEdit12 = NovoDBEdit(p, "DBEdit12", DsCPR, "cpr_cart_codigo", 0, 50, false);
    DBEdit12->setVisible(false);
    bbCart = NovoBotaoLista(p, "bbCart", QStringLiteral("Listagem de Carteiras"));
    bbCart->setVisible(false);
    EditCartDes = NovaDescricao(p, "EditCartDes");
    EditCartDes->setVisible(false);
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
    DBMemoOBS = new TDBMemo(p);
    DBMemoOBS->setObjectName(QStringLiteral("DBMemoOBS"));
    DBMemoOBS->SetDataSource(DsCPR);
    DBMemoOBS->SetDataField(QStringLiteral("cprobs"));
    DBMemoOBS->setMaximumHeight(46);
    TCompCtrl::Cria(DBMemoOBS);
    cbProvisionado =
        NovoDBCheck(p, "cbProvisionado", DsCPR, "cprprovisionado", Txt("Lançamento provisionado"));
    DBRGCprSta = NovoDBRadio(p, "DBRGCprSta", Txt("Situação"), DsCPR, "cprsta",
                             {QStringLiteral("Pendente"), QStringLiteral("Aprovado")},
                             {QStringLiteral("P"), QStringLiteral("A")}, 2);
    EditQtdePar = new TEdit(p);
    EditQtdePar->SetName(QStringLiteral("EditQtdePar"));
    EditQtdePar->SetMaxLength(3);
    EditQtdePar->setMaximumWidth(50);
    TCompCtrl::Cria(EditQtdePar);

    int linha = 0;
    const auto linhaLookup = [&](const QString &rotulo, QList<QWidget *> controles) {
        g->addWidget(Rotulo(p, rotulo), linha, 0);
        g->addLayout(LinhaControles(controles), linha, 1, 1, 5);
        ++linha;
    };
    linhaLookup(QStringLiteral("Empresa"), {DBEditEmpCod, bbEmp, EditEmpDes});
    linhaLookup(QStringLiteral("Cod.Parceiro"),
                {EditParCod, bbPar, bbSetaPar, EditParDes, EditParFan});
    linhaLookup(QStringLiteral("Conta"),
                {EditContaCod, bbConta, bbSetaConta, EditContaCodContab, EditContaDes});
    linhaLookup(QStringLiteral("Centro de Custo"), {EditCCCod, bbCC, bbSetaCC, EditCCCodCont,
                                                    EditCCDes, DBEdit12, bbCart, EditCartDes});
    g->addLayout(
        LinhaControles({Rotulo(p, QStringLiteral("Tipo")), DBEdit10, Rotulo(p, Txt("Dt.Emissão")),
                        DBEdit6, Rotulo(p, QStringLiteral("Dt.Lanc")), DBEdit7,
                        Rotulo(p, QStringLiteral("Valor")), DBEdit8}),
        linha++, 0, 1, 6);
    g->addLayout(
        LinhaControles({Rotulo(p, QStringLiteral("Documento")), DBEdit4, Rotulo(p, Txt("Série")),
                        DBEdit9, Rotulo(p, QStringLiteral("Nota Fiscal (Complementar)")), DBEdit5,
                        Rotulo(p, QStringLiteral("Qt.Parcelas")), EditQtdePar}),
        linha++, 0, 1, 6);
    g->addWidget(Rotulo(p, QStringLiteral("Obs")), linha, 0);
    g->addWidget(DBMemoOBS, linha++, 1, 1, 5);
    auto *situacao = new QHBoxLayout;
    situacao->addWidget(cbProvisionado);
    situacao->addWidget(DBRGCprSta);
    situacao->addStretch();
    g->addLayout(situacao, linha++, 0, 1, 6);
    cad->addLayout(g);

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
    Panel3 = new TPanel(TabRateio);
    Panel3->SetName(QStringLiteral("Panel3"));
    EditRatCCCod = new TEdit(Panel3);
    EditRatCCCod->SetName(QStringLiteral("EditRatCCCod"));
    EditRatCCCod->SetMaxLength(3);
    EditRatCCCod->setMaximumWidth(50);
    EditRatCCDes = NovaDescricao(Panel3, "EditRatCCDes");
    bbRatCC = NovoBotaoLista(Panel3, "bbRatCC", QStringLiteral("Listagem de Centros de Custo"));
    EditRatVl = new TEdit(Panel3);
    EditRatVl->SetName(QStringLiteral("EditRatVl"));
    EditRatVl->setMaximumWidth(100);
    MemoRcObs = new TMemo(Panel3);
    MemoRcObs->setObjectName(QStringLiteral("MemoRcObs"));
    MemoRcObs->setMaximumHeight(40);
    Panel3->setLayout(
        LinhaControles({Rotulo(Panel3, QStringLiteral("Centro de Custo")), EditRatCCCod, bbRatCC,
                        EditRatCCDes, Rotulo(Panel3, QStringLiteral("Valor")), EditRatVl,
                        Rotulo(Panel3, Txt("Observação")), MemoRcObs}));
    vr->addWidget(Panel3);
    DBGrid1 = new TDBGrid(TabRateio);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsRateio);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions(DBGrid1->Options() | dgRowSelect);
    AdicionaColuna(DBGrid1, "rc_cc_id", QStringLiteral("Centro Custo"));
    AdicionaColuna(DBGrid1, "cc_descricao", QStringLiteral("Centro Custo"));
    AdicionaColuna(DBGrid1, "rc_vl", QStringLiteral("Valor"));
    AdicionaColuna(DBGrid1, "rc_obs", Txt("Observação"));
    vr->addWidget(DBGrid1, 1);
    LblRateio = new TLabel(QStringLiteral("0,00"), TabRateio);
    LblRateio->setObjectName(QStringLiteral("LblRateio"));
    LblValor = new TLabel(QStringLiteral("0,00"), TabRateio);
    LblValor->setObjectName(QStringLiteral("LblValor"));
    auto *totais = new QHBoxLayout;
    totais->addStretch();
    totais->addWidget(Rotulo(TabRateio, QStringLiteral("Total:")));
    totais->addWidget(LblRateio);
    totais->addSpacing(40);
    totais->addWidget(LblValor);
    vr->addLayout(totais);
    Cadastro()->DefinePaginas(PageControl1);
}

bool TFormCPRPag::Editando() const
{
    return QueryCPR->EmEdicao();
}

void TFormCPRPag::MostraQuantidade(int quantidade)
{
    EditQtdePar->SetText(QString::number(quantidade));
}

QString TFormCPRPag::DescricaoTipo(const QString &tipo)
{
    return TFormCPRRec::DescricaoTipo(tipo);
}

bool TFormCPRPag::PodeAbrirAprovacao()
{
    return UsuarioSuporte() ||
           ExisteRegistroSQL(QStringLiteral("select privmenuform from priv where privmenuform = "
                                            "'formcpagaprov' and privusulogin =:0 "),
                             Variant(Sessao.Login));
}

// ---------------------------------------------------------------- lookups

void TFormCPRPag::SQLParceiro(int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select pardes,parfan,parcnpjcpf,parsit") + ParceirosPagar +
              QStringLiteral(" and parcod=:0");
    else if (tipo == 2)
        sql = QStringLiteral("select parcod,pardes,parfan,parcnpjcpf,parsit") + ParceirosPagar +
              QStringLiteral(" and pardes like :0 order by pardes");
}

void TFormCPRPag::SQLConta(int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select coalesce(conta_conta_contabil,'-'),") + DescricaoConta +
              QStringLiteral(" as conta_descricao") + ContasPagar +
              QStringLiteral(" and conta_id=:0");
    else if (tipo == 2)
        sql = QStringLiteral("select conta_id,coalesce(conta_conta_contabil,'-') as "
                             "conta_contabil,") +
              DescricaoConta +
              QStringLiteral(" as conta_descricao,conta_codigo,gc_descricao,gc_codigo") +
              ContasPagar + QStringLiteral(" and conta_descricao like :0 order by conta_descricao");
}

void TFormCPRPag::SQLCentroCusto(int tipo, QString &sql, int nivel)
{
    const QString n = QString::number(nivel);
    if (tipo == 1)
        sql = QStringLiteral("select cc_codigo,cc_descricao from centro_custo where cc_id=:0 and "
                             "cc_nivel = ") +
              n;
    else if (tipo == 2)
        sql = Txt("select cc_id as Código,cc_codigo,cc_descricao from centro_custo where "
                  "cc_descricao like :0 and cc_nivel = ") +
              n + QStringLiteral(" order by cc_descricao");
}

void TFormCPRPag::SQLCarteira(int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select cart_descricao from carteiras where cart_codigo=:0");
    else if (tipo == 2)
        sql = QStringLiteral("select cart_codigo,cart_descricao from carteiras where "
                             "cart_descricao like :0 order by cart_descricao");
}

void TFormCPRPag::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (sender == DBEditEmpCod || sender == bbEmp)
        TFormCPRRec::SQLEmpresa(sender, tipo, sql);
    else if (sender == EditParCod || sender == bbPar)
        SQLParceiro(tipo, sql);
    else if (sender == EditContaCod || sender == bbConta)
        SQLConta(tipo, sql);
    else if (sender == EditCCCod || sender == bbCC || sender == EditRatCCCod || sender == bbRatCC)
        SQLCentroCusto(tipo, sql, nivelCentroCusto_);
    else if (sender == DBEdit12 || sender == bbCart)
        SQLCarteira(tipo, sql);
    else if (sender == EditTCCod || sender == bbTC)
        TFormCPRRec::SQLTipoCobranca(sender, tipo, sql);
}

void TFormCPRPag::LigaBusca(TBuscaCabecalho &b)
{
    TBuscaCabecalho *busca = &b;
    b.Edit->OnExit = {this, [this, busca](QObject *) {
                          if (!Editando() || busca->Edit->ReadOnly())
                              return;
                          ExecutaBusca(*busca, false);
                      }};
    b.Edit->OnKeyPress = {this, [this, busca](QObject *, QChar &key) {
                              if (key != u' ')
                                  return;
                              key = QChar();
                              if (!Editando() || busca->Edit->ReadOnly())
                                  return;
                              busca->Botao->SetCaption(busca->ModoCodigo);
                              busca->Botao->SetFocus();
                              const QString antes = busca->Edit->Text();
                              ExecutaBusca(*busca, true);
                              if (busca->Edit->Text() == antes)
                                  busca->Edit->SetFocus();
                          }};
}

void TFormCPRPag::ExecutaBusca(TBuscaCabecalho &b, bool listagem)
{
    const QString texto = b.Edit->Text().trimmed();
    // Leaving an emptied edit, or one whose code was not changed, changes nothing.
    if (!listagem && (texto.isEmpty() || texto == b.Resolvido))
        return;
    try {
        if (!texto.isEmpty() && texto != b.Resolvido && b.Botao->Caption() == b.ModoAlternativo) {
            const QString chave =
                b.Edit == EditParCod ? ExtraiDigitos(texto) : texto; // a CNPJ typed with marks
            b.Edit->SetText(VarToStr(RetornaValorSQL(b.SQLAlternativo, Variant(chave))));
        }
        bool achou = false;
        if (listagem || !b.Edit->Text().trimmed().isEmpty())
            achou = b.Lookup->Executar(listagem ? static_cast<QObject *>(b.Botao)
                                                : static_cast<QObject *>(b.Edit));
        const QString codigo = ExtraiDigitos(b.Edit->Text());
        if (achou && !codigo.isEmpty()) {
            if (Editando())
                QueryCPR->FieldByName(QString::fromLatin1(b.Campo)).SetAsInteger(codigo.toInt());
            b.Resolvido = b.Edit->Text().trimmed();
        } else if (!listagem || texto.isEmpty()) {
            b.Edit->Clear();
            for (QWidget *w : b.Lookup->Descricoes())
                static_cast<TEdit *>(w)->Clear();
            b.Resolvido.clear();
        }
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        b.Edit->Clear();
        b.Resolvido.clear();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormCPRPag::AlternaModo(TBuscaCabecalho &b)
{
    b.Botao->SetCaption(b.Botao->Caption() == b.ModoCodigo ? b.ModoAlternativo : b.ModoCodigo);
}

void TFormCPRPag::bbParClick(QObject *sender)
{
    ExecutaBusca(buscaPar_, sender == bbPar);
}

void TFormCPRPag::bbContaClick(QObject *sender)
{
    ExecutaBusca(buscaConta_, sender == bbConta);
}

void TFormCPRPag::bbCCClick(QObject *sender)
{
    ExecutaBusca(buscaCC_, sender == bbCC);
}

void TFormCPRPag::bbSetaParClick(QObject *)
{
    AlternaModo(buscaPar_);
}

void TFormCPRPag::bbSetaContaClick(QObject *)
{
    AlternaModo(buscaConta_);
}

void TFormCPRPag::bbSetaCCClick(QObject *)
{
    AlternaModo(buscaCC_);
}

// ---------------------------------------------------------------- title

void TFormCPRPag::AbreTitulo(int codigo, int empresa)
{
    QueryCPR->Close();
    QueryCPR->Params()[0].SetValue(Variant(codigo));
    QueryCPR->Params()[1].SetValue(Variant(empresa));
    QueryCPR->Open();
}

void TFormCPRPag::AbreDetalhes()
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

void TFormCPRPag::QueryCPRAfterScroll(TDataSet &dataSet)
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
    const QList<QWidget *> controles = {EditEmpDes,  EditParCod,   EditParDes,
                                        EditParFan,  EditContaCod, EditContaDes,
                                        EditCartDes, EditCCCod,    EditCCDes};
    if (!linha || conta.IsNull() || conta.AsInteger() == 0) {
        for (QWidget *w : controles)
            static_cast<TEdit *>(w)->Clear();
    } else {
        CarregaControlesSQL(
            QStringLiteral(
                "select e.pardes, cprparcod, p.pardes, p.parfan, cpr_conta_id, "
                "conta_descricao||' ('||gc_descricao||')', cart_descricao, cpr_cc_id, "
                "cc_descricao from cpr left join par e on e.parcod=cprempparcod left join par p "
                "on p.parcod=cprparcod left join conta on conta_id=cpr_conta_id left join "
                "grupo_conta on gc_id=conta_gc_id left join carteiras on "
                "cart_codigo=cpr_cart_codigo left join centro_custo on cc_id=cpr_cc_id where "
                "cprcod=:0 and cprempparcod=:1"),
            VarArrayOf({conta, empresa}), controles);
    }
    for (TBuscaCabecalho *b : {&buscaPar_, &buscaConta_, &buscaCC_})
        b->Resolvido = b->Edit->Text().trimmed();
    AbreDetalhes();
    EditQtdePar->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select count(*) from cprpg where "
                                                "cprpgcprempparcod=:0 and cprpgcprcod=:1"),
                                 VarArrayOf({empresa.IsNull() ? Variant(0) : empresa,
                                             conta.IsNull() ? Variant(0) : conta}))));
    AtualizaTotaisRateio();
    situacaoLembrada_ = linha ? SituacaoCPRParaTexto(TextoParaSituacaoCPR(
                                    dataSet.FieldByName(QStringLiteral("cprsta")).AsString()))
                              : QStringLiteral("A");
}

void TFormCPRPag::QueryCPRNewRecord(TDataSet &d)
{
    const QDateTime agora = DataHoraServidor();
    d.FieldByName(QStringLiteral("cprcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("cprempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    d.FieldByName(QStringLiteral("cprtipo")).SetAsString(QStringLiteral("CPO"));
    d.FieldByName(QStringLiteral("cprmodg")).SetAsString(QStringLiteral("MA"));
    d.FieldByName(QStringLiteral("cprprev")).SetAsString(QStringLiteral("N"));
    d.FieldByName(QStringLiteral("cprdemi")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("cprdlan")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("cprfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
    d.FieldByName(QStringLiteral("cprnat")).SetAsString(QStringLiteral("A"));
    d.FieldByName(QStringLiteral("cprdevparcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("cprprovisionado")).SetAsString(QStringLiteral("N"));
    d.FieldByName(QStringLiteral("cpr_cart_codigo"))
        .SetValue(RetornaValorSQL(
            QStringLiteral("select cart_codigo from carteiras order by cart_codigo limit 1 ")));
    d.FieldByName(QStringLiteral("cprsta"))
        .SetAsString(SituacaoCPRParaTexto(Autorizacao.SituacaoNovoTitulo()));
}

void TFormCPRPag::DsCPRStateChange(QObject *)
{
    const bool editando = Editando();
    const bool inserindo = QueryCPR->State() == dsInsert;
    Cadastro()->AtualizaToolbar();
    tbBaixar->SetEnabled(true);
    tbBuscar->SetEnabled(true);
    DsRateio->SetAutoEdit(editando);
    EditQtdePar->SetReadOnly(!editando);
    for (TSpeedButton *b : {bbConta, bbCC, bbCart, bbTC, bbRatCC})
        b->SetEnabled(editando);
    for (TEdit *e :
         {EditParcela, Edit2, EditTCCod, EditTCDes, EditRatCCCod, EditRatCCDes, EditRatVl})
        e->SetEnabled(editando);
    for (TMaskEdit *e : {MEditVenc, MkEditComp})
        e->SetEnabled(editando);
    MemoRcObs->setEnabled(editando);
    for (QWidget *w : {static_cast<QWidget *>(EditParcela), static_cast<QWidget *>(Edit2),
                       static_cast<QWidget *>(EditTCCod), static_cast<QWidget *>(MEditVenc),
                       static_cast<QWidget *>(MkEditComp), static_cast<QWidget *>(EditRatCCCod),
                       static_cast<QWidget *>(EditRatVl)})
        static_cast<TCustomEdit *>(w)->SetColor(editando ? clWindow : clBtnFace);
    for (QWidget *painel : {static_cast<QWidget *>(Panel1), static_cast<QWidget *>(Panel3)})
        for (QObject *o : painel->children())
            if (auto *l = qobject_cast<TLabel *>(o))
                l->setEnabled(editando);
    // A title a goods-receipt invoice or a CT-e generated keeps its defining values unless it
    // is being inserted.
    const bool linha = QueryCPR->Active() && !QueryCPR->IsEmpty();
    const bool gerado =
        linha && (QueryCPR->FieldByName(QStringLiteral("cprnfcod")).AsInteger() > 0 ||
                  QueryCPR->FieldByName(QStringLiteral("cprctecod")).AsInteger() > 0);
    const bool definicao = inserindo || (editando && !gerado);
    DBEditEmpCod->SetReadOnly(!definicao);
    for (TDBEdit *e : {DBEdit8, DBEdit4})
        e->SetReadOnly(!definicao);
    for (TEdit *e : {EditParCod, EditContaCod, EditCCCod})
        e->SetReadOnly(!definicao);
    for (TSpeedButton *b : {bbEmp, bbPar, bbSetaPar, bbSetaConta, bbSetaCC})
        b->SetEnabled(definicao);
    bbConta->SetEnabled(definicao);
    bbCC->SetEnabled(definicao);
    DBRGCprSta->SetReadOnly(!Autorizacao.SituacaoEditavel());
    tbAprovacaoContasAPagar->SetVisible(!editando && PodeAbrirAprovacao());
}

void TFormCPRPag::tbNovoClick(QObject *)
{
    if (!Autorizacao.PodeLancar()) {
        MostraMensagem(TAutorizacaoCPag::TextoSemAutorizacao(), MENS_ADVERTENCIA);
        return;
    }
    if (!QueryCPR->Active()) {
        QueryCPR->Params()[0].SetValue(Variant(0));
        QueryCPR->Params()[1].SetValue(Variant(0));
        QueryCPR->Open();
    }
    QueryCPR->Insert();
    CodigoLookupAtual.clear();
    FocaCampoCodigo(QueryCPR->FindField(QStringLiteral("cprempparcod")));
}

void TFormCPRPag::DBRGCprStaClick(QObject *)
{
    if (!Autorizacao.SituacaoEditavel() || !QueryCPR->Active())
        return;
    // The group showing the stored value (a row shown or inserted) is no choice of the user.
    if (DBRGCprSta->Value() == QueryCPR->FieldByName(QStringLiteral("cprsta")).AsString())
        return;
    const TSituacaoCPR escolhida = TextoParaSituacaoCPR(DBRGCprSta->Value());
    if (Autorizacao.AceitaSituacao(TextoParaSituacaoCPR(situacaoLembrada_), escolhida))
        return;
    MostraMensagem(TAutorizacaoCPag::TextoSituacaoRecusada(), MENS_ADVERTENCIA);
    DBRGCprSta->SetValue(situacaoLembrada_);
    if (Editando())
        QueryCPR->FieldByName(QStringLiteral("cprsta")).SetAsString(situacaoLembrada_);
}

void TFormCPRPag::DBEdit6Exit(QObject *)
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

void TFormCPRPag::DBEdit8Exit(QObject *)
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

bool TFormCPRPag::ExisteDocumento(const QString &condicao) const
{
    return ExisteRegistroSQL(
        QStringLiteral("select cdecprpgcprcod ") + DocumentosDoTitulo + condicao +
            QStringLiteral(" limit 1"),
        VarArrayOf({QueryCPR->FieldByName(QStringLiteral("cprcod")).Value(),
                    QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value()}));
}

void TFormCPRPag::tbAlterarClick(QObject *)
{
    if (!QueryCPR->Active() || QueryCPR->IsEmpty())
        return;
    if (ExisteDocumento(QStringLiteral("where docsta not in ('EX','BA')"))) {
        if (MostraMensagem(Txt("Esta conta não pode ser alterada na rotina de Lançamento.\r\n"
                               "Deseja abrir a rotina Renegociação de Contas a Pagar para "
                               "realizar a alteração?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        const int parceiro = QueryCPR->FieldByName(QStringLiteral("cprparcod")).AsInteger();
        const QString documento = QueryCPR->FieldByName(QStringLiteral("cprdocnum")).AsString();
        const QDate lancamento =
            QueryCPR->FieldByName(QStringLiteral("cprdlan")).AsDateTime().date();
        if (AbreRenegociacaoPagarPreajustada)
            AbreRenegociacaoPagarPreajustada(parceiro, documento, lancamento);
        else
            AbrirTelaPorMenuForm(QStringLiteral("formrendocpag"));
        return;
    }
    if (ExisteDocumento(QStringLiteral("where docsta in ('BA')"))) {
        MostraMensagem(Txt("Documento já baixado!"), MENS_ADVERTENCIA);
        return;
    }
    QueryCPR->Edit();
}

void TFormCPRPag::tbExcluirClick(QObject *)
{
    if (!QueryCPR->Active() || QueryCPR->IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Deseja realmente excluir esta conta?"), MENS_CONFIRMACAO) !=
        mrYes)
        return;
    const int conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).AsInteger();
    const int empresa = QueryCPR->FieldByName(QStringLiteral("cprempparcod")).AsInteger();
    try {
        ExcluiTituloPagar(conta, empresa);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        const QString texto = TextoExcecao(e);
        MostraMensagem(texto, texto.startsWith(QStringLiteral("Esse Conta a pagar possui"))
                                  ? MENS_INFORMACAO
                                  : MENS_ADVERTENCIA);
        return;
    }
    QueryCPRPg->Close();
    QueryCPR->Close();
    AbreTitulo(conta, empresa);
}

void TFormCPRPag::tbBaixarClick(QObject *)
{
    if (!QueryCPR->Active() || QueryCPR->IsEmpty())
        return;
    if (ExisteDocumento(QStringLiteral("where docsta in ('LA','AN')"))) {
        if (MostraMensagem(QStringLiteral("Deseja abrir a rotina Baixa de Contas a Pagar para "
                                          "realizar a operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            AbreBaixaTitulosPreajustada(
                QStringLiteral("PAGAR"),
                QueryCPR->FieldByName(QStringLiteral("cprparcod")).AsInteger(),
                QueryCPR->FieldByName(QStringLiteral("cprdocnum")).AsString(),
                QueryCPR->FieldByName(QStringLiteral("cprdlan")).AsDateTime().date());
        return;
    }
    if (ExisteDocumento(QStringLiteral("where docsta in ('BA')")))
        MostraMensagem(Txt("Documento já baixado!"), MENS_ADVERTENCIA);
}

void TFormCPRPag::ToolButton3Click(QObject *)
{
    std::unique_ptr<TFormCPagBusca> busca(CreateForm<TFormCPagBusca>());
    busca->QueryCPR = QueryCPR;
    busca->ShowModal();
}

void TFormCPRPag::tbAprovacaoContasAPagarClick(QObject *)
{
    AbrirTelaPorMenuForm(QStringLiteral("formcpagaprov"));
}

void TFormCPRPag::tbImprimirClick(QObject *)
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
                "select cpr.*, case when cprsta = 'P' then 'PENDENTE' else 'AUTORIZADO' end as "
                "status, (select pardes from par where parcod=cprparcod) as pardes, (select "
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
            QStringLiteral("select rc_cc_id, cc_descricao, rc_perc, rc_vl, rc_obs from "
                           "rateio_conta left join centro_custo on cc_id=rc_cc_id where "
                           "rc_cprcod=:0 and rc_cprempparcod=:1 order by rc_id"),
            chave);
        titulo->FieldByName(QStringLiteral("cprvt")).SetDisplayFormat(QStringLiteral("#,##0.00"));
        parcelas->FieldByName(QStringLiteral("cprpgv"))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
        TDMImpressao impressao;
        impressao.ExecutarProjetoRave(ProjetoContaPagar, {QStringLiteral("Data")},
                                      {DataExtensoEmpresaRave()},
                                      {{QStringLiteral("RvQPagCPR"), titulo.get()},
                                       {QStringLiteral("RvQPagCPRPG"), parcelas.get()},
                                       {QStringLiteral("RvQPagRateio"), rateio.get()}});
    } catch (...) {
        tbImprimir->SetEnabled(true);
        throw;
    }
    tbImprimir->SetEnabled(true);
}

// ---------------------------------------------------------------- instalments

bool TFormCPRPag::DividirParcelas(int quantidade, int tipoCobranca, const QDate &primeiroVencimento,
                                  int intervalo, bool mesmoDia)
{
    TDivisaoParcelas divisao;
    divisao.Quantidade = quantidade;
    divisao.Total = QueryCPR->FieldByName(QStringLiteral("cprvt")).AsFloat();
    divisao.Competencia = QueryCPR->FieldByName(QStringLiteral("cprdemi")).AsDateTime().date();
    divisao.Parceiro = 0; // payables check no client's term
    divisao.TipoCobranca = tipoCobranca;
    divisao.PrimeiroVencimento = primeiroVencimento;
    divisao.Intervalo = intervalo;
    divisao.MesmoDia = mesmoDia;
    return ::DividirParcelas(*DsCPRPg, divisao);
}

void TFormCPRPag::EditQtdeParKeyDown(QObject *, int &key, TShiftState)
{
    if (key != VK_RETURN || QueryCPR->State() != dsInsert)
        return;
    key = 0;
    if (EditQtdePar->Text() == quantidadeEntrada_)
        return;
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
                            lido.Intervalo, lido.MesmoDia))
            MostraQuantidade(QueryCPRPg->RecordCount());
        quantidadeEntrada_ = EditQtdePar->Text();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormCPRPag::EditQtdeParExit(QObject *)
{
    if (QueryCPR->State() != dsInsert || EditQtdePar->Text() == quantidadeEntrada_)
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

void TFormCPRPag::EditParcelaExit(QObject *)
{
    if (RemoveZerosEsquerda(EditParcela->Text()) == CodigoLookupAtual)
        return;
    Parcelas->SaiNumero();
}

void TFormCPRPag::DBGridCPDblClick(QObject *)
{
    if (!Editando() || QueryCPRPg->IsEmpty())
        return;
    CodigoLookupAtual.clear();
    CarregaRegistroGridEdits(DsCPRPg, {EditParcela}, true, {QStringLiteral("cprpgcod")});
}

void TFormCPRPag::LancaParcela()
{
    Parcelas->LancaParcela();
}

void TFormCPRPag::LimpaPaineis()
{
    Parcelas->LimpaEntrada();
    for (TEdit *e : {EditRatCCCod, EditRatCCDes, EditRatVl})
        e->Clear();
    MemoRcObs->Clear();
    centroCustoEntrada_.clear();
}

void TFormCPRPag::Panel1Exit(QObject *)
{
    LimpaPaineis();
}

// ---------------------------------------------------------------- split

void TFormCPRPag::PosicionaRateio(const QString &codigo, bool &achou)
{
    achou = false;
    TQuery &r = *QueryRateio;
    if (!r.Active() || codigo.isEmpty())
        return;
    for (r.First(); !r.Eof(); r.Next())
        if (r.FieldByName(QStringLiteral("rc_cc_id")).AsString() == codigo) {
            achou = true;
            return;
        }
}

void TFormCPRPag::LancaRateio()
{
    if (!Editando())
        return;
    try {
        Validar::EditPreenchido(EditRatCCCod, QStringLiteral("Informe o Centro de Custo."));
        Validar::EditPreenchido(EditRatVl, QStringLiteral("Informe o valor."));
    } catch (const TExcecaoEdit &e) {
        MostraExcecaoEdit(e);
        return;
    }
    try {
        const QString codigo = ExtraiDigitos(EditRatCCCod->Text());
        bool achou = false;
        PosicionaRateio(codigo, achou);
        TQuery &r = *QueryRateio;
        if (achou) {
            r.Edit();
        } else {
            r.Append();
            r.FieldByName(QStringLiteral("rc_cprcod"))
                .SetValue(QueryCPR->FieldByName(QStringLiteral("cprcod")).Value());
            r.FieldByName(QStringLiteral("rc_cprempparcod"))
                .SetValue(QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value());
            r.FieldByName(QStringLiteral("rc_conta_id"))
                .SetValue(QueryCPR->FieldByName(QStringLiteral("cpr_conta_id")).Value());
            r.FieldByName(QStringLiteral("rc_id")).SetAsInteger(0);
        }
        r.FieldByName(QStringLiteral("rc_cc_id")).SetAsInteger(codigo.toInt());
        r.FieldByName(QStringLiteral("rc_vl")).SetAsFloat(ExtraiValor(EditRatVl->Text()));
        r.FieldByName(QStringLiteral("rc_obs")).SetAsString(MemoRcObs->Text());
        r.Post();
        LimpaPaineis();
        EditRatCCCod->SetFocus();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        if (QueryRateio->EmEdicao())
            QueryRateio->Cancel();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormCPRPag::EditRatCCCodExit(QObject *)
{
    const QString codigo = ExtraiDigitos(EditRatCCCod->Text());
    if (!Editando() || codigo.isEmpty() || codigo == ExtraiDigitos(centroCustoEntrada_))
        return;
    bool achou = false;
    PosicionaRateio(codigo, achou);
    if (!achou)
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QStringLiteral("mrAlterar")) {
        TQuery &r = *QueryRateio;
        EditRatCCDes->SetText(r.FieldByName(QStringLiteral("cc_descricao")).AsString());
        EditRatVl->SetText(
            FormatFloat(QStringLiteral("#0.00"), r.FieldByName(QStringLiteral("rc_vl")).AsFloat()));
        MemoRcObs->SetText(r.FieldByName(QStringLiteral("rc_obs")).AsString());
        centroCustoEntrada_ = EditRatCCCod->Text();
    } else if (resposta == QStringLiteral("mrExcluir")) {
        QueryRateio->Delete();
        LimpaPaineis();
    } else {
        LimpaPaineis();
    }
}

void TFormCPRPag::DBGrid1DblClick(QObject *)
{
    if (!Editando() || QueryRateio->IsEmpty())
        return;
    centroCustoEntrada_.clear();
    EditRatCCCod->SetText(QueryRateio->FieldByName(QStringLiteral("rc_cc_id")).AsString());
    EditRatCCCodExit(EditRatCCCod);
}

void TFormCPRPag::AtualizaTotaisRateio()
{
    double percentual = 0;
    double valor = 0;
    TQuery &r = *QueryRateio;
    if (r.Active() && !r.IsEmpty()) {
        const TBookmark marca = r.Bookmark();
        for (r.First(); !r.Eof(); r.Next()) {
            percentual += r.FieldByName(QStringLiteral("rc_perc")).AsFloat();
            valor += r.FieldByName(QStringLiteral("rc_vl")).AsFloat();
        }
        if (r.BookmarkValid(marca))
            r.GotoBookmark(marca);
    }
    LblRateio->SetCaption(FormataValor(percentual));
    LblValor->SetCaption(FormataValor(valor));
}

double TFormCPRPag::TotalPercentualRateio() const
{
    return ExtraiValor(LblRateio->Caption());
}

// ---------------------------------------------------------------- save

bool TFormCPRPag::VerificaDuplicidade()
{
    const QString texto = TextoContaDuplicada(*QueryCPR);
    return texto.isEmpty() ||
           MostraMensagem(texto + QStringLiteral("Gostaria de lançar mesmo assim?"),
                          MENS_CONFIRMACAO) == mrYes;
}

void TFormCPRPag::QueryCPRBeforePost(TDataSet &d)
{
    TField &notaFiscal = d.FieldByName(QStringLiteral("cpr_notafiscal"));
    if (notaFiscal.AsString().trimmed().isEmpty())
        notaFiscal.SetAsString(d.FieldByName(QStringLiteral("cprdocnum")).AsString());
    if (QueryRateio->EmEdicao())
        QueryRateio->Post();
    Validar::DataSetComRegistros(*QueryCPRPg,
                                 QStringLiteral("Uma conta deve ter ao menos uma parcela."));
    VerificaTotalParcelas(*QueryCPRPg, d.FieldByName(QStringLiteral("cprvt")));
    VerificaOrdemParcelas(*QueryCPRPg);
    // The split's values are checked against the total when its first row has a value.
    {
        TQuery &r = *QueryRateio;
        r.First();
        if (!r.IsEmpty() && r.FieldByName(QStringLiteral("rc_vl")).AsFloat() > 0) {
            qint64 centavos = 0;
            for (; !r.Eof(); r.Next())
                centavos += qRound64(r.FieldByName(QStringLiteral("rc_vl")).AsFloat() * 100);
            if (centavos != qRound64(d.FieldByName(QStringLiteral("cprvt")).AsFloat() * 100))
                throw Exception(Txt("Valor total do rateio não confere com o valor total das "
                                    "parcelas."));
        }
    }
    AtualizaTotaisRateio();
    const double percentual = TotalPercentualRateio();
    if (percentual > 0 && qRound64(percentual * 100) != 10000)
        throw Exception(QStringLiteral("O Rateio não está totalizando 100%"));
    // A new title also when a refused save brought it back to edit before it reached the table.
    const bool inserindo = d.State() == dsInsert || d.UpdateStatus() == usInserted;
    if (inserindo && !VerificaDuplicidade())
        Abort();
    VerificaCamposObrigatorios(*DsCPR);
    TField &parceiro = d.FieldByName(QStringLiteral("cprparcod"));
    if (inserindo || !SameFieldValue(parceiro.Value(), parceiroInicial_))
        d.FieldByName(QStringLiteral("cprdevparcod")).SetValue(parceiro.Value());
    if (inserindo && d.FieldByName(QStringLiteral("cprcod")).AsInteger() == 0)
        d.FieldByName(QStringLiteral("cprcod"))
            .SetValue(
                ProximoValorSequencia(QStringLiteral("seq_cpr") +
                                      d.FieldByName(QStringLiteral("cprempparcod")).AsString()));
    // The computed status follows the stored one, as the title query would read it back.
    d.FieldByName(QStringLiteral("status"))
        .SetAsString(d.FieldByName(QStringLiteral("cprsta")).AsString() == QStringLiteral("A")
                         ? QStringLiteral("AUTORIZADO")
                         : QStringLiteral("PENDENTE"));
}

void TFormCPRPag::PreparaParcelas(TSituacaoCPR situacao)
{
    TQuery &p = *QueryCPRPg;
    const Variant conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).Value();
    const QString quantidade = QString::number(p.RecordCount());
    for (p.First(); !p.Eof(); p.Next()) {
        if (p.FieldByName(QStringLiteral("cprpgcprcod")).AsInteger() != 0)
            continue;
        p.Edit();
        p.FieldByName(QStringLiteral("cprpgparc"))
            .SetAsString(p.FieldByName(QStringLiteral("cprpgcod")).AsString() +
                         QStringLiteral(" / ") + quantidade);
        p.FieldByName(QStringLiteral("cprpgcprcod")).SetValue(conta);
        if (situacao == sitPendente)
            p.FieldByName(QStringLiteral("cprpgsta")).SetAsString(QStringLiteral("P"));
        p.Post();
    }
    p.ApplyUpdates();
}

void TFormCPRPag::PreparaRateios()
{
    TQuery &r = *QueryRateio;
    const Variant conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).Value();
    const Variant empresa = QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value();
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

void TFormCPRPag::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    try {
        const auto lookup = [this](QObject *s, int t, QString &sql) {
            RetornaSQLLookup(s, t, sql);
        };
        ValidaCodigoExistente(ActiveControl(), lookup);
        RegistraDigitado(QueryCPR);
        QueryCPR->Post();
        const TSituacaoCPR situacao =
            TextoParaSituacaoCPR(QueryCPR->FieldByName(QStringLiteral("cprsta")).AsString());
        const int conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).AsInteger();
        const int empresa = QueryCPR->FieldByName(QStringLiteral("cprempparcod")).AsInteger();
        TControleTransacao::Iniciar(this);
        try {
            QueryCPR->ApplyUpdates();
            if (QueryCPRPg->UpdatesPending())
                PreparaParcelas(situacao);
            if (QueryRateio->UpdatesPending())
                PreparaRateios();
            if (!Autorizacao.UsaAutorizacao || situacao == sitAprovado)
                GeraDocumentosTituloPagar(conta, empresa);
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
        MostraExcecaoDataSet(e, PageControl1);
    } catch (const Exception &e) {
        VoltaEdicaoAposFalha(QueryCPR, nullptr);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

// ---------------------------------------------------------------- keys and closing

void TFormCPRPag::FormKeyDown(QObject *sender, int &key, TShiftState shift)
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
        TrataTeclasFormulario(DsCPR, key, AjudaCPRPag, PageControl1, this);
        key = 0;
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormCPRPag::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the competence date records the instalment, in the split observation the row.
    if (ActiveControl() == MkEditComp || ActiveControl() == MemoRcObs)
        return;
    TFormBase::FormKeyPress(sender, key);
}

void TFormCPRPag::FormClose(QObject *sender, TCloseAction &action)
{
    TFormBase::FormClose(sender, action);
    QueryCPRPg->Close();
    QueryRateio->Close();
}

// ---------------------------------------------------------------- printout

void RegistrarProjetoContaPagar()
{
    TDMImpressao::RegistrarProjetoRave(ProjetoContaPagar, [](TReportCanvas &canvas,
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
            p.DataSet(QStringLiteral("RvQPagCPRPG")),
            {QStringLiteral("cprpgcod"), QStringLiteral("cprpgdvenc"), QStringLiteral("cprpgv"),
             QStringLiteral("cprpgtccod"), QStringLiteral("tcdes"), QStringLiteral("cprpgsta")});
        TDataSet *titulo = p.DataSet(QStringLiteral("RvQPagCPR"));
        relatorio.PageHeader = [&p, titulo](TReportCanvas &c, double &y) {
            const auto campo = [titulo](const char *nome) {
                return titulo ? titulo->FieldByName(QString::fromLatin1(nome)).AsString()
                              : QString();
            };
            CabecalhoEmpresaRave(c, p, y, QStringLiteral("CONTA A PAGAR"));
            y += 0.7;
            c.SetFont(QStringLiteral("Arial"), 9);
            c.PrintLeft(1, y,
                        Txt("Título: ") + campo("cprcod") + QStringLiteral("   Documento: ") +
                            campo("cprdocnum") + Txt("   Série: ") + campo("cprdocserie") +
                            QStringLiteral("   Tipo: ") + campo("cprtipo") +
                            QStringLiteral("   Status: ") + campo("status"));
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
        TDataSet *rateio = p.DataSet(QStringLiteral("RvQPagRateio"));
        const int linhasRateio = rateio ? rateio->RecordCount() : 0;
        relatorio.SummaryHeight = 1.2 + 0.45 * linhasRateio;
        relatorio.Summary = [rateio](TReportCanvas &c, double &y) {
            y += 0.2;
            c.Line(1, y, 20, y);
            y += 0.2;
            c.SetFont(QStringLiteral("Arial"), 9, true);
            c.PrintLeft(1, y, QStringLiteral("Rateio por Centro de Custo"));
            y += 0.5;
            c.SetFont(QStringLiteral("Arial"), 8);
            if (!rateio)
                return;
            for (rateio->First(); !rateio->Eof(); rateio->Next()) {
                c.PrintLeft(1, y,
                            rateio->FieldByName(QStringLiteral("rc_cc_id")).AsString() +
                                QStringLiteral(" - ") +
                                rateio->FieldByName(QStringLiteral("cc_descricao")).AsString());
                c.PrintRight(
                    13, y,
                    FormataValor(rateio->FieldByName(QStringLiteral("rc_perc")).AsFloat()) +
                        QStringLiteral(" %"));
                c.PrintRight(16, y,
                             FormataValor(rateio->FieldByName(QStringLiteral("rc_vl")).AsFloat()));
                c.PrintLeft(16.5, y, rateio->FieldByName(QStringLiteral("rc_obs")).AsString());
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
