#pragma once

#include "core/printing/ListagemRelatorio.h"

// Conditions the listings of this folder share.

// Date group k ("P_DTQD<k>", "P_DTDE<k>", "P_DTATE<k>") on `coluna`; none for "Qualquer data".
inline void PeriodoRelatorio(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &k,
                             const QString &coluna)
{
    if (p.Sim(QStringLiteral("P_DTQD") + k))
        return;
    c.Periodo(coluna, p.Data(QStringLiteral("P_DTDE") + k), p.Data(QStringLiteral("P_DTATE") + k));
}
