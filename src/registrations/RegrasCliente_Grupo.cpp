/*
 * Declares the fields of the client group dataset and refuses to delete a group still in use.
 */
#include "registrations/RegrasCliente_Grupo.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

void DeclaraCamposCliente_Grupo(TQuery &query)
{
    // The format changes only what is shown: code 7 appears as 0007 and stays the integer 7.
    query.AddField(QStringLiteral("cg_codigo"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("0000"));
    query.AddField(QStringLiteral("cg_descricao"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    query.AddField(QStringLiteral("cg_sigla"), ftString, 10)
        .SetDisplayLabel(QStringLiteral("Sigla"))
        .SetRequired(true);
}

void VerificaExclusaoCliente_Grupo(TDataSet &dataSet)
{
    // One matching client is enough to refuse, hence "limit 1"; the exception stops the delete.
    if (ExisteRegistroSQL(
            QStringLiteral("select cli_cg_codigo from cli where cli_cg_codigo= :0 limit 1"),
            dataSet.FieldByName(QStringLiteral("cg_codigo")).Value()))
        throw Exception(QStringLiteral(
            "Exclusão Rejeitada. Grupo de Cliente está sendo utilizado em Cliente!"));
}
