/*
 * Keeps the datasets of the financial registers, titles, instalments, cash movements and
 * apportionments in one shared object, reached through ObtemDMFin. The constructor works in stages
 * that depend on each other: queries with their fields, update SQL derived from those fields, the
 * common register behaviour, and last the rules of single registers wrapped around it. Posts go to
 * each query's cache until the updates are applied; for cash registers that happens here, in
 * QueryCxAfterPost, together with the first closing. Handlers reach the open screen through its
 * data source to refresh descriptions and buttons, and do nothing to it when none is open.
 */
#include "registrations/DMFin.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "registrations/FormTDVNF.h"
#include "registrations/FormTabelaSimples.h"
#include "registrations/FormTmex.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"

#include <QCoreApplication>
#include <QWidget>

// Filled by the constructor and cleared by QPointer when the object is destroyed, so no stale
// address stays behind and ObtemDMFin can tell when a new instance is needed.
QPointer<TDMFin> DMFin;

namespace {

// The two formats differ in the grouping: 1234.5 is shown with a thousands separator and two
// decimals, but edited without the separator, so the user does not have to type around it.
const QString FormatoDinheiro = QStringLiteral("#,##0.00");
const QString EdicaoDinheiro = QStringLiteral("#0.00");

// One field: name, kind and size, then its label (empty keeps the name) and display format.
TField &Campo(TQuery *query, const char *nome, TFieldType tipo, int tamanho = 0,
              const QString &rotulo = QString(), const QString &formato = QString())
{
    // Latin-1 is enough for nome because the column names are plain ASCII; the accented labels
    // arrive ready as QString.
    TField &campo = NovoCampo(query, nome, tipo, tamanho,
                              rotulo.isEmpty() ? QString::fromLatin1(nome) : rotulo);
    if (!formato.isEmpty())
        campo.SetDisplayFormat(formato);
    return campo;
}

TField &Obrigatorio(TQuery *query, const char *nome, TFieldType tipo, int tamanho,
                    const QString &rotulo, const QString &formato = QString())
{
    // tamanho has no default here, so a field without a text size passes 0, as conta_gc_id does.
    return Campo(query, nome, tipo, tamanho, rotulo, formato).SetRequired(true);
}

TField &Dinheiro(TQuery *query, const char *nome, const QString &rotulo)
{
    // The formats only shape the text. The field is a plain ftFloat, so a value with more than two
    // decimals keeps them in the dataset although two are shown.
    return Campo(query, nome, ftFloat, 0, rotulo, FormatoDinheiro).SetEditFormat(EdicaoDinheiro);
}

void Define(TDataSet &d, const char *nome, const Variant &valor)
{
    // nome must be a field declared on the dataset in the constructor. Calculated fields are
    // filled through here too, as QueryCPRPgCalcFields does with TCDes.
    d.FieldByName(QString::fromLatin1(nome)).SetValue(valor);
}

// Runs the handler that was there, then the one added.
TDataSetNotifyEvent Encadeia(QObject *dono, TDataSetNotifyEvent antes,
                             std::function<void(TDataSet &)> depois)
{
    // antes is captured by value on purpose. The result is usually assigned back to the very event
    // antes came from, so a reference would end up pointing at the new handler, which would then
    // call itself without end. An exception in antes also keeps depois from running.
    return {dono, [antes, depois](TDataSet &d) {
                antes(d);
                depois(d);
            }};
}

} // namespace

TDMFin::TDMFin(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMFin"));
    // The constructor publishes the object itself, so ObtemDMFin does not store the result of new.
    // A second instance would take this pointer over from the first.
    DMFin = this;

    // The pattern for the queries below: CriaQuery, then the fields, then CriaUpdate, then
    // CriaFonte. CriaUpdate reads the field list as it stands at that moment, so a field added
    // after it would be shown but not written. No query is opened here; the key goes into :0 when
    // a screen opens one.
    QueryConta = CriaQuery(QStringLiteral("QueryConta"),
                           QStringLiteral("select * from conta where conta_id = :0"));
    // The format only pads the number on display: account 7 shows as 0007 and the stored value
    // stays 7.
    Campo(QueryConta, "conta_id", ftInteger, 0, QStringLiteral("ID"), QStringLiteral("0000"));
    Obrigatorio(QueryConta, "conta_descricao", ftString, 60, QStringLiteral("Descrição"));
    Obrigatorio(QueryConta, "conta_codigo", ftString, 10, QStringLiteral("Código"));
    Obrigatorio(QueryConta, "conta_gc_id", ftInteger, 0, QStringLiteral("Grupo de Contas"));
    // The table refuses an account without a purpose: asked here by the screen's caption.
    Obrigatorio(QueryConta, "conta_tipo", ftString, 1, QStringLiteral("Finalidade"));
    Campo(QueryConta, "conta_conta_contabil", ftString, 20, QStringLiteral("Conta Contábil"));
    Dinheiro(QueryConta, "conta_orcado_mes", QStringLiteral("Valor Orçado Mês"));
    Obrigatorio(QueryConta, "conta_tipo_conta", ftString, 1, QStringLiteral("Tipo Conta"));
    Campo(QueryConta, "conta_status", ftString, 1, QStringLiteral("Status"));
    // The same six columns are listed again in QueryContaNewRecord, which starts them at S. A flag
    // added here but not there would start without a value.
    for (const char *tela :
         {"conta_showtela_opnf", "conta_showtela_cpr", "conta_showtela_cxmv",
          "conta_showtela_estorno", "conta_showtela_antecipacao", "conta_showtela_renegociacao"})
        Campo(QueryConta, tela, ftString, 1);
    Campo(QueryConta, "conta_contabalgerenccod", ftInteger);
    Campo(QueryConta, "contaapresentafluxocaixa", ftString, 1);
    Campo(QueryConta, "contaclassif", ftString, 30);
    Campo(QueryConta, "contanatureza", ftString, 10);
    Campo(QueryConta, "contamostradre", ftString, 1);
    USConta =
        CriaUpdate(QStringLiteral("USConta"), QueryConta, QStringLiteral("conta"), {"conta_id"});
    DsConta = CriaFonte(QStringLiteral("DsConta"), QueryConta);

    QueryGrupo_Conta = CriaQuery(QStringLiteral("QueryGrupo_Conta"),
                                 QStringLiteral("select * from grupo_conta where gc_id = :0"));
    Campo(QueryGrupo_Conta, "gc_id", ftInteger, 0, QStringLiteral("ID"), QStringLiteral("0000"));
    Obrigatorio(QueryGrupo_Conta, "gc_descricao", ftString, 60, QStringLiteral("Descrição"));
    Obrigatorio(QueryGrupo_Conta, "gc_codigo", ftString, 10, QStringLiteral("Código"));
    USGrupo_Conta = CriaUpdate(QStringLiteral("USGrupo_Conta"), QueryGrupo_Conta,
                               QStringLiteral("grupo_conta"), {"gc_id"});
    DsGrupo_Conta = CriaFonte(QStringLiteral("DsGrupo_Conta"), QueryGrupo_Conta);

    QueryCentro_Custo = CriaQuery(QStringLiteral("QueryCentro_Custo"),
                                  QStringLiteral("select * from centro_custo where cc_id = :0"));
    Campo(QueryCentro_Custo, "cc_id", ftInteger, 0, QStringLiteral("ID"));
    Campo(QueryCentro_Custo, "cc_descricao", ftString, 60, QStringLiteral("Descrição"));
    Campo(QueryCentro_Custo, "cc_pai_id", ftInteger);
    Campo(QueryCentro_Custo, "cc_codigo", ftString, 20, QStringLiteral("Código"));
    Campo(QueryCentro_Custo, "cc_nivel", ftInteger);
    UsCentro_Custo = CriaUpdate(QStringLiteral("UsCentro_Custo"), QueryCentro_Custo,
                                QStringLiteral("centro_custo"), {"cc_id"});
    DsCentro_Custo = CriaFonte(QStringLiteral("DsCentro_Custo"), QueryCentro_Custo);

    QueryTB =
        CriaQuery(QStringLiteral("QueryTB"), QStringLiteral("select * from tb where tbcod = :0"));
    Campo(QueryTB, "tbcod", ftInteger, 0, QStringLiteral("Código"), QStringLiteral("0000"));
    Obrigatorio(QueryTB, "tbdes", ftString, 40, QStringLiteral("Descrição"));
    UsTB = CriaUpdate(QStringLiteral("UsTB"), QueryTB, QStringLiteral("tb"), {"tbcod"});
    DsTB = CriaFonte(QStringLiteral("DsTB"), QueryTB);

    QueryTBon = CriaQuery(QStringLiteral("QueryTBon"),
                          QStringLiteral("select * from tbon where tboncod = :0"));
    Campo(QueryTBon, "tboncod", ftInteger, 0, QStringLiteral("Código"), QStringLiteral("0000"));
    Obrigatorio(QueryTBon, "tbondes", ftString, 40, QStringLiteral("Descrição"));
    Campo(QueryTBon, "tbonpp", ftString, 1);
    Campo(QueryTBon, "tbon_conta_id", ftInteger, 0, QStringLiteral("Conta"));
    UsTBon = CriaUpdate(QStringLiteral("UsTBon"), QueryTBon, QStringLiteral("tbon"), {"tboncod"});
    DsTBon = CriaFonte(QStringLiteral("DsTBon"), QueryTBon);

    QueryTC =
        CriaQuery(QStringLiteral("QueryTC"), QStringLiteral("select * from tc where tccod = :0"));
    Campo(QueryTC, "tccod", ftInteger, 0, QStringLiteral("Código"), QStringLiteral("0000"));
    Obrigatorio(QueryTC, "tcdes", ftString, 40, QStringLiteral("Descrição"));
    Obrigatorio(QueryTC, "tctdoc", ftString, 4, QStringLiteral("Tipo"));
    Obrigatorio(QueryTC, "tcbaidoc", ftString, 1, QStringLiteral("Baixa.Doc"));
    Obrigatorio(QueryTC, "tclancx", ftString, 1, QStringLiteral("Lan.Caixa"));
    Campo(QueryTC, "tcban", ftInteger, 0, QStringLiteral("Banco"));
    Obrigatorio(QueryTC, "tccancdoc", ftString, 1, QStringLiteral("Canc.Doc"));
    Campo(QueryTC, "tcstaac", ftString, 1, QStringLiteral("Aguad.Comp"));
    Obrigatorio(QueryTC, "tccom", ftString, 1, QStringLiteral("Comerc"));
    Campo(QueryTC, "tcdispcompra", ftString, 1);
    Campo(QueryTC, "tctransf", ftString, 1);
    USTC = CriaUpdate(QStringLiteral("USTC"), QueryTC, QStringLiteral("tc"), {"tccod"});
    DsTC = CriaFonte(QStringLiteral("DsTC"), QueryTC);

    QueryTCxMv = CriaQuery(QStringLiteral("QueryTCxMv"),
                           QStringLiteral("select * from tcxmv where tcxmvcod = :0"));
    Campo(QueryTCxMv, "tcxmvcod", ftInteger, 0, QStringLiteral("Código"), QStringLiteral("00"));
    Obrigatorio(QueryTCxMv, "tcxmvdes", ftString, 60, QStringLiteral("Descrição"));
    Obrigatorio(QueryTCxMv, "tcxmvsigla", ftString, 5, QStringLiteral("Sigla"));
    UsTCxMv =
        CriaUpdate(QStringLiteral("UsTCxMv"), QueryTCxMv, QStringLiteral("tcxmv"), {"tcxmvcod"});
    DsTCxMv = CriaFonte(QStringLiteral("DsTCxMv"), QueryTCxMv);

    QueryTDvCh = CriaQuery(QStringLiteral("QueryTDvCh"),
                           QStringLiteral("select * from tdvch where tdvchcod = :0"));
    Campo(QueryTDvCh, "tdvchcod", ftInteger, 0, QStringLiteral("Código"), QStringLiteral("00000"));
    Obrigatorio(QueryTDvCh, "tdvchdes", ftString, 40, QStringLiteral("Descrição"));
    Campo(QueryTDvCh, "tdvchsigla", ftString, 2);
    Campo(QueryTDvCh, "tdvchalinea", ftInteger);
    Campo(QueryTDvCh, "tdvchmotivo", ftString, 60);
    UsTDvCh =
        CriaUpdate(QStringLiteral("UsTDvCh"), QueryTDvCh, QStringLiteral("tdvch"), {"tdvchcod"});
    DsTDvCh = CriaFonte(QStringLiteral("DsTDvCh"), QueryTDvCh);

    QueryCart = CriaQuery(QStringLiteral("QueryCart"),
                          QStringLiteral("select * from carteiras where cart_codigo = :0"));
    Campo(QueryCart, "cart_codigo", ftInteger, 0, QStringLiteral("Código"));
    Campo(QueryCart, "cart_descricao", ftString, 60, QStringLiteral("Descrição"));
    USCart = CriaUpdate(QStringLiteral("USCart"), QueryCart, QStringLiteral("carteiras"),
                        {"cart_codigo"});
    DSCart = CriaFonte(QStringLiteral("DSCart"), QueryCart);

    QueryTDVNF = CriaQuery(QStringLiteral("QueryTDVNF"),
                           QStringLiteral("select * from tdvnf where tdvnf_id = :0"));
    Campo(QueryTDVNF, "tdvnf_id", ftInteger, 0, QStringLiteral("ID"));
    Campo(QueryTDVNF, "tdvnf_descricao", ftString, 254, QStringLiteral("Descrição"));
    Campo(QueryTDVNF, "tdvnf_penalidade", ftFloat, 0, QStringLiteral("% Penalidade"));
    Campo(QueryTDVNF, "tdvnf_trataavaria", ftString, 1, QStringLiteral("Trata avarias"));
    UsTDVNF =
        CriaUpdate(QStringLiteral("UsTDVNF"), QueryTDVNF, QStringLiteral("tdvnf"), {"tdvnf_id"});
    DsTDVNF = CriaFonte(QStringLiteral("DsTDVNF"), QueryTDVNF);

    QTmex =
        CriaQuery(QStringLiteral("QTmex"), QStringLiteral("select * from tme where tmecod = :0"));
    Campo(QTmex, "tmecod", ftInteger, 0, QStringLiteral("Código"));
    Obrigatorio(QTmex, "tmedes", ftString, 40, QStringLiteral("Descrição"));
    Obrigatorio(QTmex, "tmettme", ftString, 1, QStringLiteral("Utilidade"));
    UsTmex = CriaUpdate(QStringLiteral("UsTmex"), QTmex, QStringLiteral("tme"), {"tmecod"});
    DSTmex = CriaFonte(QStringLiteral("DSTmex"), QTmex);

    // The parameters take the code first and the company second, while the key list given to
    // CriaUpdate below names the company first. Only the parameter order matters to whoever opens
    // the query; the order of the keys merely changes the order of the conditions in the where
    // clause. QueryCPR and QueryCxMv follow the same order.
    QueryCx = CriaQuery(QStringLiteral("QueryCx"),
                        QStringLiteral("select * from cx where cxcod = :0 and cxempparcod = :1"));
    Campo(QueryCx, "cxcod", ftInteger, 0, QStringLiteral("Código"), QStringLiteral("00000"));
    Campo(QueryCx, "cxempparcod", ftInteger, 0, QStringLiteral("Empresa"));
    Campo(QueryCx, "cxbancod", ftInteger, 0, QStringLiteral("Banco"), QStringLiteral("00"));
    Obrigatorio(QueryCx, "cxdes", ftString, 40, QStringLiteral("Descrição"));
    Campo(QueryCx, "cxag", ftString, 10, QStringLiteral("Agência"));
    Campo(QueryCx, "cxcc", ftString, 10, QStringLiteral("C.Corr"));
    Campo(QueryCx, "cxsigla", ftString, 2, QStringLiteral("Sigla"));
    Campo(QueryCx, "cxcheque", ftInteger, 0, QStringLiteral("N.Cheque"));
    Campo(QueryCx, "cxdvag", ftInteger);
    Campo(QueryCx, "cxdvcc", ftInteger);
    Campo(QueryCx, "cxtipo", ftString, 20);
    Campo(QueryCx, "cxsta", ftString, 1);
    UsCx =
        CriaUpdate(QStringLiteral("UsCx"), QueryCx, QStringLiteral("cx"), {"cxempparcod", "cxcod"});
    DsCx = CriaFonte(QStringLiteral("DsCx"), QueryCx);

    QueryCPR =
        CriaQuery(QStringLiteral("QueryCPR"),
                  QStringLiteral("select * from cpr where cprcod = :0 and cprempparcod = :1"));
    Campo(QueryCPR, "cprcod", ftInteger, 0, QStringLiteral("Cod.Lan"));
    Campo(QueryCPR, "cprempparcod", ftInteger, 0, QStringLiteral("Empresa"));
    Campo(QueryCPR, "cprtipo", ftString, 3, QStringLiteral("Tipo"));
    Campo(QueryCPR, "cprmodg", ftString, 2, QStringLiteral("Mod.Gerador"));
    Campo(QueryCPR, "cprparcod", ftInteger, 0, QStringLiteral("Cod.Parceiro"));
    // Calculated, because cpr holds only the partner's code. CriaUpdate skips it, so the generated
    // SQL does not name a column the table lacks.
    QueryCPR->AddCalcField(QStringLiteral("ParDes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Parceiro"));
    Campo(QueryCPR, "cprdocnum", ftInteger, 0, QStringLiteral("Documento"));
    Campo(QueryCPR, "cprdocserie", ftString, 10, QStringLiteral("Série"));
    Campo(QueryCPR, "cprprev", ftString, 1, QStringLiteral("Previsão"));
    Campo(QueryCPR, "cprdemi", ftDateTime, 0, QStringLiteral("Dt.Emissão"));
    Campo(QueryCPR, "cprdlan", ftDateTime, 0, QStringLiteral("Dt.Lanc"));
    Dinheiro(QueryCPR, "cprvt", QStringLiteral("Valor"));
    Dinheiro(QueryCPR, "cprvtpg", QStringLiteral("Vl.Pago"));
    Campo(QueryCPR, "cprfunparcod", ftInteger, 0, QStringLiteral("Funcionário"));
    Campo(QueryCPR, "cprnat", ftString, 1, QStringLiteral("Natureza"));
    Campo(QueryCPR, "cprdevparcod", ftInteger, 0, QStringLiteral("Devedor"));
    Campo(QueryCPR, "cprobs", ftString, 250, QStringLiteral("Obs"));
    Campo(QueryCPR, "cprrcaparcod", ftInteger, 0, QStringLiteral("Vendedor"));
    Campo(QueryCPR, "cpr_cart_codigo", ftInteger, 0, QStringLiteral("Carteira"));
    Campo(QueryCPR, "cpr_conta_id", ftInteger, 0, QStringLiteral("Conta"));
    Campo(QueryCPR, "cpr_notafiscal", ftString, 20, QStringLiteral("Nota Fiscal (Complementar)"));
    UsCPR = CriaUpdate(QStringLiteral("UsCPR"), QueryCPR, QStringLiteral("cpr"),
                       {"cprempparcod", "cprcod"});
    DsCPR = CriaFonte(QStringLiteral("DsCPR"), QueryCPR);

    // The coalesce keeps instalments whose status is null: in SQL, null <> 'D' is not true, so a
    // bare comparison would drop them along with the rows marked D. Unlike QueryCPR, this query
    // takes a single parameter, the title's code.
    QueryCPRPg = CriaQuery(QStringLiteral("QueryCPRPg"),
                           QStringLiteral("select * from cprpg where cprpgcprcod = :0 and "
                                          "coalesce(cprpgsta, '') <> 'D' order by cprpgcod"));
    Campo(QueryCPRPg, "cprpgcprempparcod", ftInteger);
    Campo(QueryCPRPg, "cprpgcprcod", ftInteger);
    Campo(QueryCPRPg, "cprpgcod", ftInteger, 0, QStringLiteral("Parcela"));
    Campo(QueryCPRPg, "cprpgdvenc", ftDate, 0, QStringLiteral("Data Venc."));
    Dinheiro(QueryCPRPg, "cprpgv", QStringLiteral("Valor"));
    Dinheiro(QueryCPRPg, "cprpgmultav", QStringLiteral("Vl. Multa"));
    Campo(QueryCPRPg, "cprpgmultaperc", ftFloat, 0, QStringLiteral("% Multa"));
    Dinheiro(QueryCPRPg, "cprpgmoradiav", QStringLiteral("Vl. Mora"));
    Campo(QueryCPRPg, "cprpgmoradiaperc", ftFloat, 0, QStringLiteral("% Mora"));
    Dinheiro(QueryCPRPg, "cprpgdescv", QStringLiteral("Vl. Desc."));
    Campo(QueryCPRPg, "cprpgdescperc", ftFloat, 0, QStringLiteral("% Desc."));
    Obrigatorio(QueryCPRPg, "cprpgtccod", ftInteger, 0, QStringLiteral("Tipo de Cobrança"));
    QueryCPRPg->AddCalcField(QStringLiteral("TCDes"), ftString, 40);
    Campo(QueryCPRPg, "cprpgsta", ftString, 1);
    Campo(QueryCPRPg, "cprpgsit", ftString, 2);
    Campo(QueryCPRPg, "cprpgfunparcod", ftInteger);
    Campo(QueryCPRPg, "cprpg_d_lanc", ftDate, 0, QStringLiteral("Data de Lançamento"));
    Campo(QueryCPRPg, "cprpg_d_competencia", ftDate, 0, QStringLiteral("Competência"));
    Campo(QueryCPRPg, "cprpgdvenco", ftDate, 0, QStringLiteral("Vencimento Original"));
    // An instalment is located by company, title and instalment number together. cprpgsit is read
    // and can be shown, but being in the last list it is left out of the insert and the update, so
    // a change made to it in this dataset does not reach the table.
    UsCPRPg = CriaUpdate(QStringLiteral("UsCPRPg"), QueryCPRPg, QStringLiteral("cprpg"),
                         {"cprpgcprempparcod", "cprpgcprcod", "cprpgcod"}, {"cprpgsit"});
    DsCPRPg = CriaFonte(QStringLiteral("DsCPRPg"), QueryCPRPg);
    // These events are assigned outright, not chained: LigaEventosTabelaSimples is not called for
    // this query, so there is no earlier handler to preserve.
    QueryCPRPg->OnNewRecord = {this, &TDMFin::QueryCPRPgNewRecord};
    QueryCPRPg->BeforePost = {this, &TDMFin::QueryCPRPgBeforePost};
    QueryCPRPg->OnCalcFields = {this, &TDMFin::QueryCPRPgCalcFields};

    QueryCxMv = CriaQuery(QStringLiteral("QueryCxMv"),
                          QStringLiteral("select * from cxmv where cxmvcod = :0 and "
                                         "cxmvempparcod = :1"));
    Campo(QueryCxMv, "cxmvcod", ftInteger);
    Campo(QueryCxMv, "cxmvempparcod", ftInteger);
    Obrigatorio(QueryCxMv, "cxmvtcxmvcod", ftInteger, 0,
                QStringLiteral("Tipo de Movimentação do Caixa"), QStringLiteral("00"));
    Campo(QueryCxMv, "cxmvnumdoc", ftString, 18, QStringLiteral("Doc."));
    Campo(QueryCxMv, "cxmvsta", ftString, 1);
    Campo(QueryCxMv, "cxmvtipo", ftString, 1, QStringLiteral("Tipo"));
    Obrigatorio(QueryCxMv, "cxmvcxcod", ftInteger, 0, QStringLiteral("Caixa"),
                QStringLiteral("00000"));
    Obrigatorio(QueryCxMv, "cxmvdlanc", ftDateTime, 0, QStringLiteral("Data de Lançamento"));
    Dinheiro(QueryCxMv, "cxmvv", QStringLiteral("Valor")).SetRequired(true);
    Campo(QueryCxMv, "cxmvfunparcod", ftInteger);
    Campo(QueryCxMv, "cxmvobs", ftMemo);
    Campo(QueryCxMv, "cxmvdsis", ftDateTime);
    Campo(QueryCxMv, "cxmv_conta_id", ftInteger, 0, QStringLiteral("Conta"));
    Campo(QueryCxMv, "cxmv_d_conc", ftDate, 0, QStringLiteral("Data de Conciliação"));
    // cxmvobs is left out of the generated insert and update, so text typed into this field is not
    // written by UsCxMv.
    UsCxMv = CriaUpdate(QStringLiteral("UsCxMv"), QueryCxMv, QStringLiteral("cxmv"),
                        {"cxmvempparcod", "cxmvcod"}, {"cxmvobs"});
    DsCxMv = CriaFonte(QStringLiteral("DsCxMv"), QueryCxMv);

    QueryRateio = CriaQuery(QStringLiteral("QueryRateio"),
                            QStringLiteral("select rc_id, rc_cprcod, rc_cprempparcod, rc_conta_id, "
                                           "rc_cc_id, rc_perc from rateio_conta where rc_cprcod "
                                           "= :0 and rc_cprempparcod = :1 order by rc_id"));
    Campo(QueryRateio, "rc_id", ftInteger);
    Campo(QueryRateio, "rc_cprcod", ftInteger);
    Campo(QueryRateio, "rc_cprempparcod", ftInteger);
    Campo(QueryRateio, "rc_conta_id", ftInteger, 0, QStringLiteral("Conta"));
    Campo(QueryRateio, "rc_cc_id", ftInteger, 0, QStringLiteral("Centro Custo"));
    Campo(QueryRateio, "rc_perc", ftFloat, 0, QStringLiteral("Percentual"));
    // Neither of these two is a column of the select above. Being calculated, they stay out of the
    // generated SQL, which writes just the rc_ columns and locates the row by rc_id alone.
    QueryRateio->AddCalcField(QStringLiteral("cc_descricao"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Centro Custo"));
    QueryRateio->AddCalcField(QStringLiteral("valor"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor"))
        .SetDisplayFormat(FormatoDinheiro);
    USRateio = CriaUpdate(QStringLiteral("USRateio"), QueryRateio, QStringLiteral("rateio_conta"),
                          {"rc_id"});
    DSRateio = CriaFonte(QStringLiteral("DSRateio"), QueryRateio);

    // A list, not a single row: it takes no parameter and returns the whole table by description.
    // It gets no update SQL, so this module has no statement for writing to contabalgerenc.
    QueryContaBalGerenc = CriaQuery(QStringLiteral("QueryContaBalGerenc"),
                                    QStringLiteral("select * from contabalgerenc order by "
                                                   "contabalgerencdescricao"));
    Campo(QueryContaBalGerenc, "contabalgerenccod", ftInteger, 0, QStringLiteral("Código"));
    Campo(QueryContaBalGerenc, "contabalgerencdescricao", ftString, 60,
          QStringLiteral("Descrição"));
    DsContaBalGerenc = CriaFonte(QStringLiteral("DsContaBalGerenc"), QueryContaBalGerenc);

    // The register behaviour, bound to the open screen that edits each dataset.
    const auto liga = [this](TQuery *query, TDataSource *fonte, const char *tabela,
                             const char *chave, const char *sequencia, const char *descricao) {
        TTabelaSimples t;
        t.Tabela = QString::fromLatin1(tabela);
        t.Chave = QString::fromLatin1(chave);
        t.Sequencia = QString::fromLatin1(sequencia);
        t.PrimeiroCampo = QString::fromLatin1(descricao);
        // The screen is passed as a function and looked up when an event runs, because screens
        // open and close while this object lives on; a pointer taken now would be null or go
        // stale. fonte is captured by value since the lambda outlives this call.
        LigaEventosTabelaSimples(this, query, fonte, t,
                                 [fonte]() { return TelaAbertaSobre(fonte); });
    };
    // The sequence names are spelled out because they do not follow from the table names:
    // centro_custo uses seq_cc and carteiras uses seq_carteira. These calls must stay ahead of the
    // chaining further down, which copies whatever handlers they have left on the events.
    liga(QueryConta, DsConta, "conta", "conta_id", "seq_conta", "conta_descricao");
    liga(QueryGrupo_Conta, DsGrupo_Conta, "grupo_conta", "gc_id", "seq_grupo_conta",
         "gc_descricao");
    liga(QueryCentro_Custo, DsCentro_Custo, "centro_custo", "cc_id", "seq_cc", "cc_descricao");
    liga(QueryTB, DsTB, "tb", "tbcod", "seq_tb", "tbdes");
    liga(QueryTBon, DsTBon, "tbon", "tboncod", "seq_tbon", "tbondes");
    liga(QueryTC, DsTC, "tc", "tccod", "seq_tc", "tcdes");
    liga(QueryTCxMv, DsTCxMv, "tcxmv", "tcxmvcod", "seq_tcxmv", "tcxmvdes");
    liga(QueryTDvCh, DsTDvCh, "tdvch", "tdvchcod", "seq_tdvch", "tdvchdes");
    liga(QueryCart, DSCart, "carteiras", "cart_codigo", "seq_carteira", "cart_descricao");

    // Set up apart from the others because a cx row is identified by company and code together.
    // Chave names the code alone, and ChavesGravacao carries both columns, the same pair UsCx uses
    // to locate the row.
    TTabelaSimples caixa;
    caixa.Tabela = QStringLiteral("cx");
    caixa.Chave = QStringLiteral("cxcod");
    caixa.Sequencia = QStringLiteral("seq_cx");
    caixa.PrimeiroCampo = QStringLiteral("cxdes");
    caixa.ChavesGravacao = {QStringLiteral("cxempparcod"), QStringLiteral("cxcod")};
    LigaEventosTabelaSimples(this, QueryCx, DsCx, caixa,
                             [this]() { return TelaAbertaSobre(DsCx); });

    // Here the screen comes from the form's own global pointer instead of a search by data source.
    // It too is read at the moment of the event, not now. The tme register below works the same
    // way.
    TTabelaSimples devolucao;
    devolucao.Tabela = QStringLiteral("tdvnf");
    devolucao.Chave = QStringLiteral("tdvnf_id");
    devolucao.Sequencia = QStringLiteral("seq_tdvnf");
    devolucao.PrimeiroCampo = QStringLiteral("tdvnf_descricao");
    LigaEventosTabelaSimples(this, QueryTDVNF, DsTDVNF, devolucao,
                             []() -> TFormTabelaSimples * { return FormTDVNF.data(); });

    TTabelaSimples exclusao;
    exclusao.Tabela = QStringLiteral("tme");
    exclusao.Chave = QStringLiteral("tmecod");
    exclusao.Sequencia = QStringLiteral("seq_tme");
    exclusao.PrimeiroCampo = QStringLiteral("tmedes");
    LigaEventosTabelaSimples(this, QTmex, DSTmex, exclusao,
                             []() -> TFormTabelaSimples * { return FormTmex.data(); });

    // The rules of single registers, around the register behaviour.
    const auto ao = [this](TDataSetNotifyEvent &evento, void (TDMFin::*metodo)(TDataSet &)) {
        // evento is a reference to the dataset's event, so this line replaces the handler in
        // place. The register behaviour runs first and the method after it, which lets the
        // method's values override defaults set by the common handler.
        evento = Encadeia(this, evento, [this, metodo](TDataSet &d) { (this->*metodo)(d); });
    };
    const auto aoEstado = [this](TDataSource *fonte, void (TDMFin::*metodo)(QObject *)) {
        // base is a copy of the handler in place before the assignment, for the same reason as in
        // Encadeia. The method runs second, so its button states are the last ones applied.
        const auto base = fonte->OnStateChange;
        fonte->OnStateChange = {this, [this, base, metodo](QObject *sender) {
                                    base(sender);
                                    (this->*metodo)(sender);
                                }};
    };
    ao(QueryConta->OnNewRecord, &TDMFin::QueryContaNewRecord);
    ao(QueryConta->AfterScroll, &TDMFin::QueryContaAfterScroll);
    aoEstado(DsConta, &TDMFin::DsContaStateChange);
    // Assigned, not chained: this check takes the place of any handler the register behaviour may
    // have put on the event.
    QueryGrupo_Conta->BeforeDelete = {this, &TDMFin::QueryGrupo_ContaBeforeDelete};
    ao(QueryTBon->OnNewRecord, &TDMFin::QueryTBonNewRecord);
    ao(QueryTBon->AfterScroll, &TDMFin::QueryTBonAfterScroll);
    aoEstado(DsTBon, &TDMFin::DsTBonStateChange);
    ao(QueryTC->OnNewRecord, &TDMFin::QueryTCNewRecord);
    ao(QueryCx->OnNewRecord, &TDMFin::QueryCxNewRecord);
    // The bank data are checked ahead of the required fields.
    const TDataSetNotifyEvent antesCaixa = QueryCx->BeforePost;
    // The order is the reverse of the one ao gives. When QueryCxBeforePost aborts, antesCaixa is
    // not reached, so the user gets the message about the bank data and no second one about
    // required fields.
    QueryCx->BeforePost = {this, [this, antesCaixa](TDataSet &d) {
                               QueryCxBeforePost(d);
                               antesCaixa(d);
                           }};
    // Also replaces instead of chaining. The write has to happen inside QueryCxAfterPost, because
    // the row and its first closing share one transaction; a common handler that applied the row
    // earlier would leave nothing pending there.
    QueryCx->AfterPost = {this, &TDMFin::QueryCxAfterPost};
    ao(QueryCx->AfterScroll, &TDMFin::QueryCxAfterScroll);
    aoEstado(DsCx, &TDMFin::DsCxStateChange);
}

TDMFin::~TDMFin() = default;

TQuery *TDMFin::CriaQuery(const QString &nome, const QString &sql)
{
    // The query is a child of this object, which therefore deletes it; the same holds for the
    // update objects and data sources made below.
    auto *query = new TQuery(&dbvux(), this);
    query->setObjectName(nome);
    query->SQL().SetText(sql);
    // With cached updates a post changes only memory. The SQL built by CriaUpdate runs when the
    // updates are applied, which is what lets QueryCxAfterPost choose the transaction.
    query->SetCachedUpdates(true);
    return query;
}

TUpdateSQL *TDMFin::CriaUpdate(const QString &nome, TQuery *query, const QString &tabela,
                               const QStringList &chaves, const QStringList &semGravar)
{
    QStringList colunas;
    QStringList parametros;
    QStringList atribuicoes;
    // Builds the three statements from the declared fields, in their order. For QueryCart the
    // column list becomes "cart_codigo, cart_descricao", the values ":cart_codigo,
    // :cart_descricao", and the update sets "cart_codigo = :cart_codigo, cart_descricao =
    // :cart_descricao". Each parameter carries its field's name, which is how the update object
    // matches them.
    for (int i = 0; i < query->FieldCount(); ++i) {
        const TField &campo = query->Fields(i);
        if (campo.Calculated() || semGravar.contains(campo.FieldName()))
            continue;
        colunas << campo.FieldName();
        parametros << u':' + campo.FieldName();
        atribuicoes << campo.FieldName() + QStringLiteral(" = :") + campo.FieldName();
    }
    QStringList localiza;
    // :OLD_ stands for the value as it was read, so a row is still found when its key column was
    // edited. For cx this gives "cxempparcod = :OLD_cxempparcod and cxcod = :OLD_cxcod". chaves
    // needs at least one name: the word where is added in any case, and without a condition the
    // statement would be invalid.
    for (const QString &chave : chaves)
        localiza << chave + QStringLiteral(" = :OLD_") + chave;
    const QString onde = QStringLiteral(" where ") + localiza.join(QStringLiteral(" and "));

    auto *us = new TUpdateSQL(this);
    us->setObjectName(nome);
    us->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                            colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                            parametros.join(QStringLiteral(", ")) + u')');
    us->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                            atribuicoes.join(QStringLiteral(", ")) + onde);
    us->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + onde);
    // Without this link the query would not use the three statements when its cached changes are
    // applied.
    query->SetUpdateObject(us);
    return us;
}

TDataSource *TDMFin::CriaFonte(const QString &nome, TQuery *query)
{
    return CriaFonteCadastro(this, nome, query);
}

void TDMFin::HabilitaBotoesTela(TDataSource *fonte, const QStringList &botoes) const
{
    TFormTabelaSimples *tela = TelaAbertaSobre(fonte);
    if (!tela)
        return;
    const bool editando = EditandoOuInserindo(fonte->DataSet());
    // Buttons are found by object name, at any depth inside the screen. A name that is not there
    // is skipped without notice, so renaming a button in a screen means changing the list in the
    // matching StateChange handler too.
    for (const QString &nome : botoes)
        if (auto *botao = tela->findChild<QWidget *>(nome))
            botao->setEnabled(editando);
}

void TDMFin::MostraDescricaoTela(TDataSource *fonte, const QString &edit, const QString &sql,
                                 const QStringList &chaves) const
{
    // Both the screen and the control are optional: with no screen open, or one lacking that
    // control, the method ends before running the SQL.
    TFormTabelaSimples *tela = TelaAbertaSobre(fonte);
    auto *controle = tela ? tela->findChild<QWidget *>(edit) : nullptr;
    if (!controle)
        return;
    QList<Variant> valores;
    for (const QString &chave : chaves)
        valores << fonte->DataSet()->FieldByName(chave).Value();
    // The order of chaves must match the parameters: the first name fills :0, the second :1. A
    // single key goes as a plain value, several as an array; cash register 7 of company 1 is
    // passed as the array 7, 1.
    CarregaControlesSQL(sql, valores.size() == 1 ? valores.first() : VarArrayOf(valores),
                        {controle});
}

void TDMFin::QueryContaNewRecord(TDataSet &dataSet)
{
    // Runs after the common handler for new rows. The purpose and the account type are required
    // but get no default here, so the user has to choose them.
    Define(dataSet, "conta_status", Variant(QStringLiteral("A")));
    for (const char *flag : {"conta_showtela_opnf", "conta_showtela_cpr", "conta_showtela_cxmv",
                             "conta_showtela_estorno", "conta_showtela_antecipacao",
                             "conta_showtela_renegociacao", "contaapresentafluxocaixa"})
        Define(dataSet, flag, Variant(QStringLiteral("S")));
}

void TDMFin::QueryContaAfterScroll(TDataSet &)
{
    // The description is read through the saved conta row, not from the dataset. A group picked
    // but not yet written is therefore not what this query returns.
    MostraDescricaoTela(DsConta, QStringLiteral("EditGrupo_ContaDes"),
                        QStringLiteral("select (select gc_descricao from grupo_conta where gc_id "
                                       "= conta_gc_id) from conta where conta_id=:0"),
                        {QStringLiteral("conta_id")});
}

void TDMFin::DsContaStateChange(QObject *)
{
    HabilitaBotoesTela(DsConta,
                       {QStringLiteral("bbGrupo_Conta"), QStringLiteral("bbContaBalGerenc")});
}

void TDMFin::QueryGrupo_ContaBeforeDelete(TDataSet &dataSet)
{
    // One linked account is enough to refuse, hence limit 1; what the select returns does not
    // matter, only that a row exists.
    if (!ExisteRegistroSQL(QStringLiteral("select conta from conta where conta_gc_id =:0 limit 1"),
                           dataSet.FieldByName(QStringLiteral("gc_id")).Value()))
        return;
    MostraMensagem(QStringLiteral("Exclusão rejeitada: este grupo possui contas vinculadas!"),
                   MENS_INFORMACAO);
    // Needed to stop the deletion: returning after the message would let it go on.
    Abort();
}

void TDMFin::QueryTBonNewRecord(TDataSet &dataSet)
{
    Define(dataSet, "tbonpp", Variant(QStringLiteral("N")));
}

void TDMFin::QueryTBonAfterScroll(TDataSet &)
{
    MostraDescricaoTela(DsTBon, QStringLiteral("EditContaDes"),
                        QStringLiteral("Select (select conta_descricao from conta where "
                                       "conta_id=tbon_conta_id) as contades From tbon where "
                                       "tboncod = :0"),
                        {QStringLiteral("tboncod")});
}

void TDMFin::DsTBonStateChange(QObject *)
{
    HabilitaBotoesTela(DsTBon, {QStringLiteral("bbConta")});
}

void TDMFin::QueryTCNewRecord(TDataSet &dataSet)
{
    // Four of these are required fields, so a new row already carries an answer for them; tcstaac
    // is optional and starts at N as well. tcdispcompra and tctransf get no value here.
    for (const char *flag : {"tcbaidoc", "tclancx", "tccancdoc", "tccom", "tcstaac"})
        Define(dataSet, flag, Variant(QStringLiteral("N")));
}

void TDMFin::QueryCxNewRecord(TDataSet &dataSet)
{
    // The company is half of the key: UsCx locates the row by it and QueryCx reads by it, so it is
    // filled from the session and not left to the user.
    Define(dataSet, "cxempparcod", Variant(Sessao.CodigoEmpresa));
}

void TDMFin::QueryCxBeforePost(TDataSet &dataSet)
{
    QString falta;
    // False means that the register need not be a bank account: one with bank, branch and account
    // all blank passes. As soon as one of them is filled, the other two are asked for.
    if (!DadoBancarioFaltante(dataSet, false, falta))
        return;
    MostraMensagem(falta, MENS_ADVERTENCIA);
    Abort();
}

void TDMFin::QueryCxAfterPost(TDataSet &dataSet)
{
    // With nothing pending there is no write and no transaction, but the screen is still refreshed
    // at the end.
    if (dataSet.UpdatesPending()) {
        const Variant caixa = dataSet.FieldByName(QStringLiteral("cxcod")).Value();
        const int empresa = dataSet.FieldByName(QStringLiteral("cxempparcod")).AsInteger();
        // A new register and its first closing are written together or not at all.
        TTransactionScope transacao(*QueryCx->Database(), TTransactionScope::tmNew);
        // This must be asked before ApplyUpdates. Afterwards the new row would be found in cx,
        // novo would be false and the register would be left without its first closing. For an
        // edited register the row is already there, so only the row itself is written.
        const bool novo =
            !ExisteRegistroSQL(QStringLiteral("select cxcod from cx where cxcod = :0"), caixa);
        QueryCx->ApplyUpdates();
        if (novo)
            GravaPrimeiroFechamentoCaixa(empresa, caixa.AsInteger());
        transacao.Commit();
        // The cache is cleared only once the database has committed. If a step above throws, this
        // line is not reached and the change is still pending in the dataset.
        QueryCx->CommitUpdates();
    }
    // Posting does not move to another row, so the event is fired by hand to bring the bank's
    // description up to date. It has to come after the commit, since QueryCxAfterScroll reads the
    // bank through the saved cx row.
    if (dataSet.AfterScroll)
        dataSet.AfterScroll(dataSet);
}

void TDMFin::QueryCxAfterScroll(TDataSet &)
{
    MostraDescricaoTela(DsCx, QStringLiteral("EditBanDes"),
                        QStringLiteral("select (select bandes from ban where bancod = cxbancod) "
                                       "from cx where cxcod=:0 and cxempparcod=:1"),
                        {QStringLiteral("cxcod"), QStringLiteral("cxempparcod")});
}

void TDMFin::DsCxStateChange(QObject *)
{
    HabilitaBotoesTela(DsCx, {QStringLiteral("bbBan")});
}

void TDMFin::QueryCPRPgNewRecord(TDataSet &dataSet)
{
    // An instalment can be started with no title loaded. In that case the company and the launch
    // date stay null instead of being read from an empty dataset.
    const bool titulo = QueryCPR->Active() && !QueryCPR->IsEmpty();
    Define(dataSet, "cprpgcprempparcod",
           titulo ? QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value()
                  : Variant::Null());
    // The title's code starts at 0 even when a title is loaded; only the company and the launch
    // date are copied from it.
    Define(dataSet, "cprpgcprcod", Variant(0));
    Define(dataSet, "cprpgmoradiav", Variant(0));
    Define(dataSet, "cprpgdescv", Variant(0));
    Define(dataSet, "cprpgsta", Variant(QStringLiteral("E")));
    Define(dataSet, "cprpg_d_lanc",
           titulo ? QueryCPR->FieldByName(QStringLiteral("cprdlan")).Value() : Variant::Null());
}

void TDMFin::QueryCPRPgBeforePost(TDataSet &dataSet)
{
    // Stamped on every post, inserts and edits alike, so the row keeps the user who saved it last,
    // not the one who created it.
    Define(dataSet, "cprpgfunparcod", Variant(Sessao.CodigoUsuario));
}

void TDMFin::QueryCPRPgCalcFields(TDataSet &dataSet)
{
    // A null type skips the query and leaves the description null. Otherwise one select runs each
    // time the calculated fields are worked out, so a list of 12 instalments costs at least 12
    // lookups.
    const TField &tipo = dataSet.FieldByName(QStringLiteral("cprpgtccod"));
    Define(dataSet, "TCDes",
           tipo.IsNull() ? Variant::Null()
                         : RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                                           tipo.Value()));
}

TDMFin *ObtemDMFin()
{
    // The application object becomes the owner and deletes the module when it ends, so it must
    // exist before the first call. Callers do not delete the result. The constructor fills DMFin,
    // which is why the return below finds it set.
    if (!DMFin)
        new TDMFin(QCoreApplication::instance());
    return DMFin;
}

void GravaPrimeiroFechamentoCaixa(int empresa, int caixa)
{
    // The date comes from the server, so a workstation with a wrong clock does not shift the
    // closing.
    const QDate hoje = DataHoraServidor().date();
    // The closing is launched today but closes the day before: a register created on the 10th gets
    // cxfdlanc on the 10th and cxfdfech on the 9th. QueryCxAfterPost calls this inside its
    // transaction, after the cx row has been applied.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdlanc, cxfdfech, "
                              "cxffunparcod)values (:0, :1, :2, :3, :4)"),
               VarArrayOf({Variant(empresa), Variant(caixa), Variant(hoje),
                           Variant(hoje.addDays(-1)), Variant(Sessao.CodigoUsuario)}));
}

// Returns the first field that still has to be filled, in the order bank, branch, account, with
// its message, or null when nothing is missing. mensagem is written only when a field is returned.
// The pointer belongs to the dataset, so it must not be deleted or kept after the dataset is gone.
TField *DadoBancarioFaltante(TDataSet &caixa, bool contaBancaria, QString &mensagem)
{
    TField &banco = caixa.FieldByName(QStringLiteral("cxbancod"));
    TField &agencia = caixa.FieldByName(QStringLiteral("cxag"));
    TField &conta = caixa.FieldByName(QStringLiteral("cxcc"));
    const auto vazio = [](const TField &campo) { return campo.AsString().trimmed().isEmpty(); };
    // Zero or less counts as no bank. With bank 0, branch "1234" and a blank account the answer is
    // the bank; with all three blank it is the bank only if contaBancaria is true, otherwise null.
    if (banco.AsInteger() <= 0) {
        if (contaBancaria || !vazio(agencia) || !vazio(conta)) {
            mensagem = QStringLiteral("Informe o banco.");
            return &banco;
        }
        return nullptr;
    }
    // From here on a bank is given, so the other two become mandatory whatever contaBancaria says.
    // Bank 5 with a branch of spaces returns the branch, because vazio trims before testing.
    if (vazio(agencia)) {
        mensagem = QStringLiteral("Informe a agência.");
        return &agencia;
    }
    if (vazio(conta)) {
        mensagem = QStringLiteral("Informe a conta corrente.");
        return &conta;
    }
    return nullptr;
}
