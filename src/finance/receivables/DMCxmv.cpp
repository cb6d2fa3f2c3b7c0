/*
 * Saves cash movements and keeps a status history beside them. Handlers wrapped around the base's
 * post events stamp the user, write the observation with a statement of its own and add a history
 * row at each post. Lanca builds a whole movement from a structure and goes through that same
 * path, with one more observation update once the row exists. The two functions at the end only
 * build SQL expressions over doc columns for other queries to embed.
 */
#include "finance/receivables/DMCxmv.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "finance/receivables/ColunasTabela.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

#include <cmath>

TDMCxmv::TDMCxmv(QObject *parent) : TDataModuleBase(parent)
{
    Q().setObjectName(QStringLiteral("Q"));
    Q().SQL().SetText(
        QStringLiteral("select * from cxmv where cxmvcod = :0 and cxmvempparcod = :1"));
    // cxmvobs is read with the row but listed apart at the end; GravaObservacao is what writes it.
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

    // The exclusion reason and the partner: none is NULL, as their keys require.
    SetReferenciasOpcionais({QStringLiteral("cxmvtmecod"), QStringLiteral("cxmvparcod")});
    const TDataSetNotifyEvent antesBase = Q().BeforePost;
    Q().BeforePost = [this, antesBase](TDataSet &d) {
        if (antesBase)
            antesBase(d);
        QBeforePostCxmv(d);
    };
    // Unlike BeforePost, the module's own step runs before the base's here, so the observation and
    // history are written before the base's handler is called.
    const TDataSetNotifyEvent aposBase = Q().AfterPost;
    Q().AfterPost = [this, aposBase](TDataSet &d) {
        QAfterPostCxmv(d);
        if (aposBase)
            aposBase(d);
    };
}

TDMCxmv::~TDMCxmv()
{
    // Both handlers capture this object and the query outlives it, so they are removed before the
    // base is destroyed.
    Q().BeforePost = nullptr;
    Q().AfterPost = nullptr;
}

void TDMCxmv::QBeforePostCxmv(TDataSet &dataSet)
{
    // Noted before the post because afterwards the dataset is back in browse state and no longer
    // shows that the row was new.
    inserindo_ = dataSet.State() == dsInsert;
    dataSet.FieldByName(QStringLiteral("cxmvfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
}

void TDMCxmv::QAfterPostCxmv(TDataSet &)
{
    // A movement being inserted is not in the table yet: its observation is written after the
    // save (Lanca), and it has no history row to close.
    if (!inserindo_)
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

// An open history row is one whose cxmvsdhf is null. The update closes it and the insert opens the
// next; both see the table as it was at the start, so the new row is not closed at once. For a new
// movement the update finds nothing and the insert still runs. Every post adds a row, even when
// the status did not change. A text given through SetObservacaoHistorico replaces the movement's
// observation in the history.
void TDMCxmv::GravaHistoricoStatus()
{
    // One statement, so the closed row's end and the new row's start are one server moment.
    ExecutaSQL(QStringLiteral("with fechada as (update cxmvs set cxmvsdhf = now() where "
                              "cxmvscxmvempparcod = :0 and cxmvscxmvcod = :1 and cxmvsdhf is "
                              "null) insert into cxmvs (cxmvscxmvempparcod, cxmvscxmvcod, "
                              "cxmvscxmvsta, cxmvsdhi, cxmvsobs, cxmvsparcod) values (:0, :1, :2, "
                              "now(), :3, :4)"),
               VarArrayOf({Q().FieldByName(QStringLiteral("cxmvempparcod")).Value(),
                           Q().FieldByName(QStringLiteral("cxmvcod")).Value(),
                           Q().FieldByName(QStringLiteral("cxmvsta")).Value(),
                           observacaoHistorico_.isEmpty()
                               ? Q().FieldByName(QStringLiteral("cxmvobs")).Value()
                               : Variant(observacaoHistorico_),
                           Variant(Sessao.CodigoUsuario)}));
}

// Works on a temporary module that dies at the end of the call, so the caller keeps only the
// returned code. A missing movement type is refused before anything is opened.
int TDMCxmv::Lanca(const TNovoMovimento &movimento, QObject *dono)
{
    if (movimento.TipoMovimento <= 0)
        throw Exception(QStringLiteral("Informe o tipo de movimentação de caixa."));
    TDMCxmv mv(dono);
    // Set before the save, because the history row is written during the post.
    mv.SetObservacaoHistorico(movimento.ObservacaoHistorico);
    // Opens on code 0, under which the new row is started; the real code is read back after the
    // save.
    mv.Abrir(VarArrayOf({Variant(0), Variant(movimento.Empresa)}));
    mv.Incluir();
    TQuery &m = mv.Q();
    const auto define = [&m](const char *nome, const Variant &valor) {
        m.FieldByName(QString::fromLatin1(nome)).SetValue(valor);
    };
    define("cxmvempparcod", Variant(movimento.Empresa));
    define("cxmvtcxmvcod", Variant(movimento.TipoMovimento));
    define("cxmvnumdoc", Variant(movimento.NumeroDocumento));
    define("cxmvtipo", Variant(movimento.Tipo));
    define("cxmvcxcod", Variant(movimento.Caixa));
    define("cxmvdlanc", Variant(movimento.DataLancamento));
    define("cxmvfunparcod", Variant(Sessao.CodigoUsuario));
    // Keeps four decimals, halves rounded away from zero: 10.123456 becomes 101234.56, rounds to
    // 101235 and is stored as 10.1235.
    define("cxmvv", Variant(std::round(movimento.Valor * 10000.0) / 10000.0));
    define("cxmvdsis", Variant(movimento.DataLancamento));
    define("cxmvsta", Variant(movimento.Status));
    define("cxmv_conta_id", Variant(movimento.Conta));
    define("cxmv_cc_id", movimento.CentroCusto);
    define("cxmvdoccod", movimento.Documento);
    define("cxmv_d_conc", Variant(movimento.DataConciliacao));
    define("cxmvtccod", movimento.TipoCobranca);
    define("cxmvobs", Variant(movimento.Observacao));
    mv.Gravar(false);
    // The post's own observation update ran before the new row was in the table.
    if (!movimento.Observacao.isEmpty())
        mv.GravaObservacao();
    return m.FieldByName(QStringLiteral("cxmvcod")).AsInteger();
}

// Amount less discount plus interest, a null counting as 0: 100 with discount 10 and interest 5
// gives 95. With tabela "d" every column is written as d.docv and so on; with an empty one the
// columns stand bare. The outer parentheses let the text be used inside a larger expression.
QString SQLValorPag(const QString &tabela)
{
    const QString t = tabela.isEmpty() ? QString() : tabela + u'.';
    return QStringLiteral("(coalesce(%1docv, 0) - coalesce(%1docdescb, 0) + coalesce(%1docjurosb, "
                          "0))")
        .arg(t);
}

// An unpaid document counts from its due date to today and never below 0, while a paid one counts
// to its payment and can be negative. Due on the 10th, it gives 5 if paid on the 15th and -2 if
// paid on the 8th; unpaid, it gives 0 on the 8th and 5 on the 15th. Without a due date the result
// is 0. The casts drop the time, so the difference is in whole days.
QString SQLDiasAtraso(const QString &tabela)
{
    const QString t = tabela.isEmpty() ? QString() : tabela + u'.';
    return QStringLiteral("(case when %1docdvenc is null then 0 when %1docdpag is null then "
                          "greatest(current_date - cast(%1docdvenc as date), 0) else "
                          "cast(%1docdpag as date) - cast(%1docdvenc as date) end)")
        .arg(t);
}
