#pragma once

// A statement of the program's — its text with named parameters and the values a screen put in
// a TSQLParametrizado — as bare libpq takes it: $n placeholders and every value as text (dates
// and times in ISO form, a null value as NULL). A name with no value is sent as an empty text,
// so the placeholders keep their places.

#include "PipelineNua.h"
#include "core/data/FiltrosConsulta.h"
#include "platform/db/SqlParams.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QString>

inline QByteArray ValorNua(const Variant &valor)
{
    switch (valor.Type()) {
    case VarType::Null:
        return QByteArray();
    case VarType::Date:
        return valor.AsDate().toString(Qt::ISODate).toLatin1();
    case VarType::DateTime:
        return valor.AsDateTime().toString(Qt::ISODate).toLatin1();
    default:
        return valor.AsString().toUtf8();
    }
}

inline TInstrucaoNua InstrucaoNua(const QString &texto, const TSQLParametrizado &sql)
{
    const TParsedSql parsed = ParseSqlParams(texto);
    TInstrucaoNua nua{parsed.Text, {}};
    for (const QString &nome : parsed.Names) {
        Variant valor;
        for (const auto &[n, v] : sql.Parametros)
            if (n.compare(nome, Qt::CaseInsensitive) == 0)
                valor = v;
        nua.second << (valor.Type() == VarType::Empty ? QByteArray("") : ValorNua(valor));
    }
    return nua;
}

inline TInstrucaoNua InstrucaoNua(const TSQLParametrizado &sql)
{
    return InstrucaoNua(sql.Texto(), sql);
}
