/*
 * Defines the zone register over TDMRegistroFrota, which does the creating, posting and deleting;
 * here only the definition and the two fields are given, and no extra check is added.
 */
#include "transport/fleet/DMZona.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

TDmZona::TDmZona(QObject *owner)
    : TDMRegistroFrota(
          {QStringLiteral("zona"),
           QStringLiteral("zonacod"),
           QStringLiteral("seq_zona"),
           QStringLiteral("select fornzonacod from forn where fornzonacod= :0 limit 1"),
           QStringLiteral("Exclusão Rejeitada. Zona está sendo utilizado em pelo "
                          "menos um fornecedor!"),
           {QStringLiteral("zonacod"), QStringLiteral("zonades")}},
          owner)
{
    QZona = Q;
    DsZona = Ds;
    Q->setObjectName(QStringLiteral("QZona"));
    Ds->setObjectName(QStringLiteral("DsZona"));
    Q->AddField(QStringLiteral("zonacod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    Q->AddField(QStringLiteral("zonades"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
}
