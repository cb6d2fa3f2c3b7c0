/*
 * Queues one conditional update per marked visit, runs them as one batch inside a transaction, and
 * adds up the rows touched.
 */
#include "crm/visitas/ReagendamentoVisitas.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/rtl/Variant.h"

int TReagendamentoVisitas::Reagenda(const QList<int> &visitas) const
{
    TEscopoTransacao transacao(this);
    // Every visit's statement in one round trip; a visit no longer pending touches no row.
    TCommandBatch lote(dbvux());
    for (const int visita : visitas)
        lote.Add(QStringLiteral("update visitas set visitas_data_agendamento=:0 where "
                                "visitas_cod=:1 and visitas_data_realizacao is null"),
                 VarArrayOf({Data, visita}));
    lote.Execute();
    transacao.Confirmar();
    // Rows are counted, not statements: with three visits marked and one already performed, the
    // result is 2.
    int movidas = 0;
    for (int i = 0; i < lote.Count(); ++i)
        movidas += lote.RowsAffected(i);
    return movidas;
}
