#include "finance/receivables/DMCxmv.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "finance/receivables/ColunasTabela.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

TDMCxmv::TDMCxmv(QObject *parent) : TDataModuleBase(parent)
{
    Q().setObjectName(QStringLiteral("Q"));
    Q().SQL().SetText(
        QStringLiteral("select * from cxmv where cxmvcod = :0 and cxmvempparcod = :1"));
    DeclaraColunasTabela(Q(), US(), QStringLiteral("cxmv"),
                         {
                             {"cxmvcod", ftInteger, 0},
                             {"cxmvnumdoc", ftString, 18},
                             {"cxmvempparcod", ftInteger, 0},
                             {"cxmvtcxmvcod", ftInteger, 0},
                             {"cxmvsta", ftString, 1},
                             {"cxmvtipo", ftString, 1},
                             {"cxmvcxcod", ftInteger, 0},
                             {"cxmvdlanc", ftDateTime, 0},
                             {"cxmvdsis", ftDateTime, 0},
                             {"cxmv_d_conc", ftDate, 0},
                             {"cxmvv", ftFloat, 0},
                             {"cxmvfunparcod", ftInteger, 0},
                             {"cxmvobs", ftMemo, 0},
                             {"cxmvtmecod", ftInteger, 0},
                             {"cxmv_aceite", ftString, 1},
                             {"cxmv_cheq_id_transf", ftInteger, 0},
                             {"cxmvdoccod", ftInteger, 0},
                             {"cxmv_conta_id", ftInteger, 0},
                             {"cxmv_cc_id", ftInteger, 0},
                             {"cxmvtccod", ftInteger, 0},
                             {"cxmv_legado", ftString, 1},
                             {"cxmvcarcod", ftInteger, 0},
                             {"cxmvparcod", ftInteger, 0},
                             {"cxmvcheckdt", ftDateTime, 0},
                             {"cxmvcheckusuparcod", ftInteger, 0},
                             {"cxmvcxmvofxcod", ftInteger, 0},
                         },
                         {QStringLiteral("cxmvempparcod"), QStringLiteral("cxmvcod")},
                         {QStringLiteral("cxmvobs")});
    DataModuleCreate();
    SetNomeRegistro(QStringLiteral("o Movimento de Caixa "));

    const TDataSetNotifyEvent novoBase = Q().OnNewRecord;
    Q().OnNewRecord = [novoBase](TDataSet &d) {
        if (novoBase)
            novoBase(d);
        // The exclusion reason is an optional reference: none is NULL, as its key requires.
        d.FieldByName(QStringLiteral("cxmvtmecod")).Clear();
    };
    const TDataSetNotifyEvent antesBase = Q().BeforePost;
    Q().BeforePost = [this, antesBase](TDataSet &d) {
        if (antesBase)
            antesBase(d);
        QBeforePostCxmv(d);
    };
    const TDataSetNotifyEvent aposBase = Q().AfterPost;
    Q().AfterPost = [this, aposBase](TDataSet &d) {
        QAfterPostCxmv(d);
        if (aposBase)
            aposBase(d);
    };
}

TDMCxmv::~TDMCxmv()
{
    Q().OnNewRecord = nullptr;
    Q().BeforePost = nullptr;
    Q().AfterPost = nullptr;
}

void TDMCxmv::QBeforePostCxmv(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("cxmvfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
}

void TDMCxmv::QAfterPostCxmv(TDataSet &)
{
    GravaObservacao();
    GravaHistoricoStatus();
}

void TDMCxmv::GravaObservacao()
{
    ExecutaSQL(QStringLiteral("update cxmv  set cxmvobs = :0 where cxmvempparcod =:1 and "
                              "cxmvcod =:2"),
               VarArrayOf({Q().FieldByName(QStringLiteral("cxmvobs")).Value(),
                           Q().FieldByName(QStringLiteral("cxmvempparcod")).Value(),
                           Q().FieldByName(QStringLiteral("cxmvcod")).Value()}));
}

void TDMCxmv::GravaHistoricoStatus()
{
    const Variant empresa = Q().FieldByName(QStringLiteral("cxmvempparcod")).Value();
    const Variant codigo = Q().FieldByName(QStringLiteral("cxmvcod")).Value();
    const Variant agora(DataHoraServidor());
    ExecutaSQL(QStringLiteral("update cxmvs set cxmvsdhf = :0 where cxmvscxmvempparcod = :1 and "
                              "cxmvscxmvcod =:2 and cxmvsdhf is null"),
               VarArrayOf({agora, empresa, codigo}));
    ExecutaSQL(QStringLiteral("insert into cxmvs "
                              "(cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,cxmvsobs,"
                              "cxmvsparcod) values (:0,:1,:2,:3,:4,:5)"),
               VarArrayOf({empresa, codigo, Q().FieldByName(QStringLiteral("cxmvsta")).Value(),
                           agora, Q().FieldByName(QStringLiteral("cxmvobs")).Value(),
                           Variant(Sessao.CodigoUsuario)}));
}
