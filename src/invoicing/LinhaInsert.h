#pragma once

#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

// One row of an insert built column by column, its values bound as positional parameters in
// the order they were given.
struct TLinhaInsert
{
    QStringList Colunas;
    QList<Variant> Valores;
    void Add(const QString &coluna, const Variant &valor)
    {
        Colunas << coluna;
        Valores << valor;
    }
    QString SQL(const QString &tabela) const
    {
        QStringList p;
        for (int i = 0; i < Colunas.size(); ++i)
            p << QStringLiteral(":%1").arg(i);
        return QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(tabela, Colunas.join(QLatin1String(", ")), p.join(QLatin1String(", ")));
    }
    Variant Parametros() const { return VarArrayOf(Valores); }
};
