#pragma once

// Fixtures that keep a register closed and still need a movement in its closed days write the
// movement as it was written in real life, before the closing: the register's closing rows are
// set aside while `escreve` runs and put back afterwards (the movements' guard refuses any
// write into a closed day).
#include "core/data/ConsultaSQL.h"

#include <functional>

inline void EscreveAntesDoFechamento(int caixa, const std::function<void()> &escreve)
{
    const QString colunas =
        QStringLiteral("cxfcxempparcod, cxfcxcod, cxfdfech, cxfdlanc, cxfsaldo, cxffunparcod");
    ExecutaSQL(QStringLiteral("create temp table if not exists cxf_reservado as select ") +
               colunas + QStringLiteral(" from cxf with no data"));
    ExecutaSQL(QStringLiteral("delete from cxf_reservado"));
    ExecutaSQL(QStringLiteral("insert into cxf_reservado select ") + colunas +
                   QStringLiteral(" from cxf where cxfcxcod = :0"),
               Variant(caixa));
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = :0"), Variant(caixa));
    const auto devolve = [&colunas] {
        ExecutaSQL(QStringLiteral("insert into cxf (") + colunas + QStringLiteral(") select ") +
                   colunas + QStringLiteral(" from cxf_reservado"));
    };
    try {
        escreve();
    } catch (...) {
        devolve();
        throw;
    }
    devolve();
}
