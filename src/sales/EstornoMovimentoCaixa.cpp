/*
 * Reverses cash movements by marking them with status "X" and adding to their history, without
 * deleting a row. EstornarMovimento treats one movement: it locks the row, checks it, closes the
 * open history row, changes the movement and adds the closing "X" row. Estornar wraps it for the
 * screen: it looks for the other half of a transfer, locks both and reverses both inside one outer
 * scope. A refusal is an exception, which leaves before Confirmar is reached.
 */
#include "sales/EstornoMovimentoCaixa.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/validation/ValidacaoCaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Locks the movements of the list in code order (one statement), so that two stations reversing
// the two halves of a transfer wait for each other instead of deadlocking.
void TravaMovimentos(int empresa, int primeiro, int segundo)
{
    // Movement 20 paired with 15 locks 15 and then 20, the same order as when the reversal starts
    // from 15. The rows read are not used, since the statement runs for its locks alone.
    AbreConsultaSQL(QStringLiteral("select cxmvcod from cxmv where cxmvempparcod = :0 and "
                                   "cxmvcod in (:1, :2) order by cxmvcod for update"),
                    VarArrayOf({Variant(empresa), Variant(primeiro), Variant(segundo)}));
}

} // namespace

void EstornarMovimento(int empresa, int movimento, const QString &observacao, const Variant &motivo)
{
    TEscopoTransacao escopo;
    // The row is locked as it is read, so the status and day checked below cannot be changed by
    // another session before the updates.
    auto mv = AbreConsultaSQL(
        QStringLiteral("select cxmvcxcod, cxmvsta, coalesce(cxmv_d_conc, cast(cxmvdlanc as date)) "
                       "as dia from cxmv where cxmvempparcod = :0 and cxmvcod = :1 for update"),
        VarArrayOf({Variant(empresa), Variant(movimento)}));
    if (mv->IsEmpty())
        throw Exception(QStringLiteral("Movimento de caixa não encontrado."));
    // The status is kept before the update to "X", because the history row to close is found by
    // this old status.
    const QString status = mv->FieldByName(QStringLiteral("cxmvsta")).AsString();
    if (status == QLatin1String("X"))
        throw Exception(QStringLiteral("Exclusão Rejeitada. Movimento já estornado."));
    if (CaixaFechadoNaData(empresa, mv->FieldByName(QStringLiteral("cxmvcxcod")).AsInteger(),
                           mv->FieldByName(QStringLiteral("dia")).AsDate()))
        throw Exception(QStringLiteral("Exclusão Rejeitada. Caixa fechado."));
    // An open history row is one with a null cxmvsdhf; rows of the same status that were closed
    // earlier keep their end time.
    ExecutaSQL(QStringLiteral("update cxmvs set cxmvsdhf = now() where cxmvscxmvempparcod = :0 "
                              "and cxmvscxmvsta = :1 and cxmvscxmvcod = :2 and cxmvsdhf is null"),
               VarArrayOf({Variant(empresa), Variant(status), Variant(movimento)}));
    ExecutaSQL(QStringLiteral("update cxmv set cxmvtmecod = :0, cxmvsta = 'X' where cxmvcod = :1 "
                              "and cxmvempparcod = :2"),
               VarArrayOf({motivo, Variant(movimento), Variant(empresa)}));
    // The "X" row is born closed, with start and end both now(), as no later status follows a
    // reversal here.
    ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod, cxmvscxmvcod, cxmvscxmvsta, "
                              "cxmvsdhi, cxmvsdhf, cxmvsobs, cxmvsparcod) values (:0, :1, 'X', "
                              "now(), now(), :2, :3)"),
               VarArrayOf({Variant(empresa), Variant(movimento), Variant(observacao),
                           Variant(Sessao.CodigoUsuario)}));
    escopo.Confirmar();
}

int TServicoEstornoLancamentoMovCaixa::Estornar(int empresa, int movimento,
                                                const QString &observacao, const Variant &motivo)
{
    TEscopoTransacao escopo;
    auto tipo = AbreConsultaSQL(
        QStringLiteral("select tcxmvsigla, cxmvdoccod from tcxmv join cxmv on cxmvtcxmvcod = "
                       "tcxmvcod where cxmvempparcod = :0 and cxmvcod = :1"),
        VarArrayOf({Variant(empresa), Variant(movimento)}));
    // The short code is trimmed before the comparison, so padding does not hide a transfer. A
    // missing movement gives 0 as well, and is then refused by EstornarMovimento below.
    const int par =
        !tipo->IsEmpty() && tipo->FieldByName(QStringLiteral("tcxmvsigla")).AsString().trimmed() ==
                                QLatin1String("TR")
            ? tipo->FieldByName(QStringLiteral("cxmvdoccod")).AsInteger()
            : 0;
    // This must come before the first reversal, which locks the given movement alone and would
    // lose the code order.
    if (par > 0)
        TravaMovimentos(empresa, movimento, par);
    EstornarMovimento(empresa, movimento, observacao, motivo);
    if (par > 0)
        EstornarMovimento(empresa, par,
                          observacao +
                              QStringLiteral(" Estornado automaticamente pelo estorno do "
                                             "movimento: ") +
                              QString::number(movimento),
                          motivo);
    escopo.Confirmar();
    return par;
}
