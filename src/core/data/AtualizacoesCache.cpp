/*
 * Checks required fields and sends a dataset's cached updates to the database. A pending edit is
 * posted before anything is applied, and the cache is cleared only once the work is committed, so
 * a failure leaves the changes there to be applied again. The detail routine leaves the commit to
 * the owner of an open transaction, while AplicaAtualizacoesTransacao insists on a transaction of
 * its own.
 */
#include "core/data/AtualizacoesCache.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h"

#include <QPointer>

namespace {

TDataSet &DataSetDa(TDataSource &fonte)
{
    if (!fonte.DataSet())
        throw Exception(QStringLiteral("Fonte de dados sem tabela."));
    return *fonte.DataSet();
}

bool Faltando(const TField &campo)
{
    switch (campo.DataType()) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftBlob:
        return campo.AsString().isEmpty();
    default:
        return campo.IsNull();
    }
}

// The database a dataset writes to: its own when it is a query, else the shared connection.
TDatabase &BancoDe(TDataSet &dataSet)
{
    if (auto *query = qobject_cast<TQuery *>(&dataSet); query && query->Database())
        return *query->Database();
    return dbvux();
}

// A pending edit is posted when it changed something and cancelled otherwise.
void PostaPendente(TDataSet &dataSet)
{
    if (dataSet.State() == dsEdit || dataSet.State() == dsInsert)
        dataSet.CheckBrowseMode();
}

} // namespace

void VerificaCamposObrigatorios(TDataSource &fonte)
{
    TDataSet &dataSet = DataSetDa(fonte);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField &campo = dataSet.Fields(i);
        if (!campo.Required() || !Faltando(campo))
            continue;
        throw TExcecaoDataSet(QStringLiteral("É obrigatório o preenchimento do campo \"") +
                                  campo.DisplayLabel() + QStringLiteral("\""),
                              true, &campo);
    }
}

void AplicaAtualizacoesDetalhe(TDataSet &detalhe, TField &campoLigacao, TField &campoChaveMestre)
{
    PostaPendente(detalhe);
    if (!detalhe.UpdatesPending())
        return;
    detalhe.DisableControls();
    try {
        detalhe.First();
        while (!detalhe.Eof()) {
            // With master key 57, rows linked to 0 or -1 are rewritten to 57 and a row linked to
            // 12 keeps its link.
            if (campoLigacao.AsFloat() <= 0) {
                detalhe.Edit();
                campoLigacao.SetValue(campoChaveMestre.Value());
                detalhe.Post();
            }
            detalhe.Next();
        }
    } catch (...) {
        detalhe.EnableControls();
        throw;
    }
    detalhe.EnableControls();

    try {
        detalhe.ApplyUpdates();
    } catch (const EAbort &) {
        // Leaving here skips the clearing below, so the aborted changes are not dropped from the
        // cache.
        return;
    }
    // The action may run after this call, when the dataset is already destroyed; the QPointer is
    // then null and the action does nothing.
    QPointer<TDataSet> guardado(&detalhe);
    TControleTransacao::AposConfirmar([guardado] {
        if (guardado)
            guardado->CommitUpdates();
    });
}

void AplicaAtualizacoesTransacao(TDataSource &fonte)
{
    TDataSet &dataSet = DataSetDa(fonte);
    TDatabase &banco = BancoDe(dataSet);
    // Posted before the transaction opens, so an error from the post leaves nothing to roll back.
    PostaPendente(dataSet);
    // Refuses an open transaction: never ours to end.
    TTransactionScope transacao(banco, TTransactionScope::tmNew);
    dataSet.ApplyUpdates();
    transacao.Commit();
    // Comes after Commit: clearing earlier would lose the changes if the commit failed.
    dataSet.CommitUpdates();
}

void AplicaAtualizacoesPendentes(TDataSource &fonte, bool disparaAfterScroll)
{
    TDataSet &dataSet = DataSetDa(fonte);
    if (dataSet.UpdatesPending())
        AplicaAtualizacoesTransacao(fonte);
    // Runs even when no update was pending.
    if (disparaAfterScroll && dataSet.AfterScroll)
        dataSet.AfterScroll(dataSet);
}
