/*
 * Runs one insert-or-update statement per client as a single batch inside one transaction,
 * confirmed only once the whole batch has run.
 */
#include "crm/visitas/AgendamentoVisitas.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/rtl/Variant.h"

QString TAgendamentoVisitas::Instrucao()
{
    // The conflict target names the key together with the "not yet performed" condition, so
    // performed visits never collide and a new row is inserted beside them. A rescheduled row
    // keeps its first visitas_funparcod, because the update part leaves that column out.
    return QStringLiteral(
        "insert into visitas (visitas_cliparcod,visitas_data_agendamento,"
        "visitas_cod_vendedor,visitas_obs,visitas_tipo,visitas_nat,"
        "visitas_funparcod) values (:0,:1,:2,:3,'N',:4,:5) "
        "on conflict (visitas_cliparcod) where visitas_data_realizacao is null "
        "do update set visitas_data_agendamento=excluded.visitas_data_agendamento,"
        "visitas_cod_vendedor=excluded.visitas_cod_vendedor,"
        "visitas_obs=excluded.visitas_obs,visitas_tipo='N',"
        "visitas_nat=excluded.visitas_nat");
}

void TAgendamentoVisitas::Agenda(const QList<int> &clientes) const
{
    const QString sql = Instrucao();
    TEscopoTransacao transacao(this);
    // Every client's statement in one round trip; the first refusal stops them all.
    TCommandBatch lote(dbvux());
    for (const int cliente : clientes)
        lote.Add(sql, VarArrayOf({cliente, Data, Vendedor, Observacao, Natureza, Usuario}));
    lote.Execute();
    transacao.Confirmar();
}
