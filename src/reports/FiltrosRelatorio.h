#pragma once

#include "core/printing/ListagemRelatorio.h"
#include "platform/rtl/Exceptions.h"

// Conditions the listings of this folder share.

// Date group k ("P_DTQD<k>", "P_DTDE<k>", "P_DTATE<k>") on `coluna`; none for "Qualquer data".
inline void PeriodoRelatorio(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &k,
                             const QString &coluna)
{
    if (p.Sim(QStringLiteral("P_DTQD") + k))
        return;
    c.Periodo(coluna, p.Data(QStringLiteral("P_DTDE") + k), p.Data(QStringLiteral("P_DTATE") + k));
}

// A statement grouped over another: `externa` holds "%1" where the inner statement goes, with
// its conditions; the inner values keep their markers.
inline TConsultaRelatorio Agrega(const TConsultaRelatorio &interna, const QString &externa)
{
    TConsultaRelatorio c(externa.arg(interna.Sql(QString())));
    for (const Variant &v : interna.Valores())
        c.Valor(v);
    return c;
}

// A choice by index among `n` items counted from 1; anything else refuses the report.
inline int Escolha1(const TParametrosRelatorio &p, const QString &nome, int n)
{
    const int i = p.Indice(nome, 1);
    if (i < 1 || i > n)
        throw Exception(QStringLiteral("Parâmetro inválido no relatório ") + p.Relatorio() +
                        QStringLiteral(": ") + nome + QLatin1Char('=') + p.Bruto(nome) +
                        QLatin1Char('.'));
    return i;
}
