/*
 * Builds the text of one SQL query that returns a cash-flow grid, with a row per kind of amount
 * and a column per day of a month or month of a year. Common table expressions gather the
 * movements, net them by column and run the balances; nine selects joined by union all then turn
 * the columns sideways into vl_01, vl_02 and so on. Parameter :0 is a date inside the period and
 * :1 the company. Nothing is executed here.
 */
#include "finance/documents/FluxoCaixa.h"

#include <QStringList>

int ColunasFluxo(TPeriodoFluxo periodo)
{
    // The daily grid has 31 columns even in a shorter month. In a month of 30 days, column 31 has
    // no movement: its sums are NULL and its accumulated balance repeats that of column 30.
    return periodo == TPeriodoFluxo::Diario ? 31 : 12;
}

QString CampoColunaFluxo(int coluna)
{
    // Pads to two digits: column 3 gives vl_03 and column 12 gives vl_12. The query's aliases are
    // built here too, so a reader that uses this function finds the same names.
    return QStringLiteral("vl_%1").arg(coluna, 2, 10, QLatin1Char('0'));
}

namespace {

// The value columns of one kind of row: `expressao` filtered to each column.
QString Colunas(int n, const QString &agregado, const QString &filtro = QString())
{
    // Column 3 of the inflow total becomes cast(sum(vl) filter (where col = 3 and tipo =
    // 'ENTRADA') as numeric(15,2)) as vl_03. A column with no matching row comes out NULL, not 0.
    QStringList colunas;
    for (int c = 1; c <= n; ++c)
        colunas << QStringLiteral("cast(%1 filter (where col = %2%3) as numeric(15,2)) as %4")
                       .arg(agregado)
                       .arg(c)
                       .arg(filtro.isEmpty() ? QString() : QStringLiteral(" and ") + filtro,
                            CampoColunaFluxo(c));
    return colunas.join(QStringLiteral(", "));
}

QString Linha(int ordem, const QString &tipo, const QString &descricao)
{
    // `tipo` and `descricao` are SQL expressions, either a quoted literal or a column name. The
    // casts give the joined selects the same types, and the text ends in a comma, so Colunas must
    // follow.
    return QStringLiteral("select %1 as ordem, cast(%2 as varchar(30)) as tipo, "
                          "cast(%3 as varchar(100)) as descricao, ")
        .arg(ordem)
        .arg(tipo, descricao);
}

} // namespace

QString SQLFluxoCaixa(TPeriodoFluxo periodo)
{
    const int n = ColunasFluxo(periodo);
    const bool diario = periodo == TPeriodoFluxo::Diario;
    // Both forms return one row with the first and last day, ini and fim, and both days belong to
    // the period. For the year, any date gives 1 January and, by adding a year and taking off a
    // day, 31 December.
    const QString periodoSQL =
        diario ? QStringLiteral("select f.fdtprimeirodiames as ini, f.fdtultimodiames as fim "
                                "from f_data(cast(:0 as date)) f")
               : QStringLiteral("select cast(date_trunc('year', cast(:0 as date)) as date) as ini, "
                                "cast(date_trunc('year', cast(:0 as date)) + interval '1 year' - "
                                "interval '1 day' as date) as fim");
    // The part of the date that becomes the column number, so it has to agree with `n`: day gives
    // 1 to 31 and month 1 to 12.
    const QString coluna = diario ? QStringLiteral("day") : QStringLiteral("month");
    QStringList linhas;
    // The opening balance is the accumulated one less the column's own net. From 100, with nets of
    // 50, none and -30, the accumulated values are 150, 150 and 120 and the openings 100, 150 and
    // 150; coalesce covers the column without a net. corrida has one row per column, so max only
    // picks that value. Rows 2 and 4 vanish without movements, while the totals always give one
    // row. Overdue inflows stay out of the net and accumulate apart.
    linhas << Linha(1, QStringLiteral("'SALDO_INICIAL'"), QStringLiteral("'SALDO INICIAL'")) +
                  Colunas(n, QStringLiteral("max(acumulado - coalesce(liquido, 0))")) +
                  QStringLiteral(" from corrida")
           << Linha(2, QStringLiteral("tipo"), QStringLiteral("descricao")) +
                  Colunas(n, QStringLiteral("sum(vl)")) +
                  QStringLiteral(" from mov where tipo = 'ENTRADA' group by tipo, descricao")
           << Linha(3, QStringLiteral("'TOTAL_ENTRADA'"), QStringLiteral("'TOTAL DAS ENTRADAS'")) +
                  Colunas(n, QStringLiteral("sum(vl)"), QStringLiteral("tipo = 'ENTRADA'")) +
                  QStringLiteral(" from mov")
           << Linha(4, QStringLiteral("tipo"), QStringLiteral("descricao")) +
                  Colunas(n, QStringLiteral("sum(vl)")) +
                  QStringLiteral(" from mov where tipo = 'SAIDA' group by tipo, descricao")
           << Linha(5, QStringLiteral("'TOTAL_SAIDA'"), QStringLiteral("'TOTAL DAS SAIDAS'")) +
                  Colunas(n, QStringLiteral("sum(vl)"), QStringLiteral("tipo = 'SAIDA'")) +
                  QStringLiteral(" from mov")
           << Linha(6, QStringLiteral("'SALDO_OPERACIONAL'"),
                    QStringLiteral("'SALDO OPERACIONAL (E-S)'")) +
                  Colunas(n, QStringLiteral("max(liquido)")) + QStringLiteral(" from corrida")
           << Linha(7, QStringLiteral("'SALDO_ACUMULADO'"),
                    QStringLiteral("'SALDO ACUMULADO (SALDO+E-S)'")) +
                  Colunas(n, QStringLiteral("max(acumulado)")) + QStringLiteral(" from corrida")
           << Linha(8, QStringLiteral("'TOTAL_INADIMPLENTE'"), QStringLiteral("'INADIMPLENTES'")) +
                  Colunas(n, QStringLiteral("max(inadimplente)")) + QStringLiteral(" from corrida")
           << Linha(9, QStringLiteral("'ACUMULADO_INADIMPLENTE'"),
                    QStringLiteral("'ACUMULADO INADIMPLENTE'")) +
                  Colunas(n, QStringLiteral("max(inadimplente_acumulado)")) +
                  QStringLiteral(" from corrida");
    // mov: the period's amounts of the company by column; liquido: each column's net (NULL
    // without inflows or outflows) and overdue inflows; corrida: the running sums from the
    // opening balance (a column without movement adds 0).
    return QStringLiteral(
               "with periodo as (%1), "
               "mov as (select cast(extract(%2 from v.dt) as integer) as col, v.tipo, "
               "v.descricao, v.vl from sd.vw_fluxo_caixa v, periodo p where v.empresa = :1 and "
               "v.dt between p.ini and p.fim), "
               "saldo as (select coalesce(sum(s.fretsaldovlsaldo), 0) as vl from "
               "f_retornar_saldo_anterior((select ini from periodo)) s join cx c on c.cxcod = "
               "s.fretsaldocxcod where c.cxempparcod = :1), "
               "liquido as (select c.col, sum(case m.tipo when 'ENTRADA' then m.vl else -m.vl "
               "end) filter (where m.tipo in ('ENTRADA', 'SAIDA')) as liquido, sum(m.vl) filter "
               "(where m.tipo = 'ENTRADA_INADIMPLENTE') as inadimplente from "
               "generate_series(1, %3) c(col) left join mov m on m.col = c.col group by c.col), "
               "corrida as (select l.col, l.liquido, l.inadimplente, s.vl + "
               "sum(coalesce(l.liquido, "
               "0)) over w as acumulado, sum(coalesce(l.inadimplente, 0)) over w as "
               "inadimplente_acumulado from liquido l cross join saldo s window w as (order by "
               "l.col)) ")
               .arg(periodoSQL, coluna)
               .arg(n) +
           linhas.join(QStringLiteral(" union all ")) +
           QStringLiteral(" order by ordem, tipo, descricao desc");
}
