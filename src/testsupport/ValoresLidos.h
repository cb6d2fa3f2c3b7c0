#pragma once

// What a test reads back of the database on dbvux(): the first value of a statement's first row
// as text (NULL and no row read as ""), as a whole number and as a number; and a date as the
// screens show it.
#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Variant.h"

#include <QDate>
#include <QString>

namespace teste {

inline QString Texto(const QString &sql, const Variant &params = Variant())
{
    return VarToStr(RetornaValorSQL(sql, params));
}

inline int Inteiro(const QString &sql, const Variant &params = Variant())
{
    return RetornaValorSQL(sql, params).AsInteger();
}

inline double Numero(const QString &sql, const Variant &params = Variant())
{
    return RetornaValorSQL(sql, params).AsFloat();
}

// "dd/MM/yyyy".
inline QString DataBR(const QDate &data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace teste
