#include "crm/visitas/ReagendamentoVisitas.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/rtl/Variant.h"

int TReagendamentoVisitas::Reagenda(const QList<int> &visitas) const
{
    TEscopoTransacao transacao(this);
    int movidas = 0;
    for (const int visita : visitas)
        movidas += RetornaLinhaSQL(QStringLiteral("update visitas set visitas_data_agendamento=:0 "
                                                  "where visitas_cod=:1 and "
                                                  "visitas_data_realizacao is null returning 1"),
                                   VarArrayOf({Data, visita}))
                       ? 1
                       : 0;
    transacao.Confirmar();
    return movidas;
}
