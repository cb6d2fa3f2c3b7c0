/*
 * Prices a product's packagings from a given base through one parameterized select. The inner
 * select computes the rounded price per packaging and looks up the title and factor of each price
 * column; the outer one multiplies them. The opening routine puts that statement in the caller's
 * query, binds the values, formats the price fields and copies the column titles from the first
 * row to the caller's grid.
 */
#include "products/SimulacaoPreco.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"

namespace {

constexpr int Colunas = 8;

// The first principal plan of price column `n` (by code): `expressao` of it.
QString PlanoColuna(int n, const QString &expressao)
{
    // The limit keeps this scalar subselect to one row. The second arg scans the text already
    // holding `expressao`, so an expression with a percent placeholder of its own would be
    // altered.
    return QStringLiteral("(select %1 from plpg where plpgtipo = 'P' and plpgcol = %2 "
                          "order by plpgcod limit 1)")
        .arg(expressao)
        .arg(n);
}

} // namespace

void MontaSQLSimulacao(TSQLParametrizado &sql, double base, int livro, int produto, bool completo)
{
    sql.Limpa();
    sql.Add(QStringLiteral("select lpcod, lpdes, procod, prodes, uvecod, uvedes, uvemult,"));
    if (completo)
        sql.Add(QStringLiteral(
            " preco, preco / nullif(uvedivunit, 0) as precounit, uvedivunit, estcustocompra,"
            " round(cast(case when estcustocompra > 0 then (preco - estcustocompra) / "
            "estcustocompra * 100 else 0.0 end as numeric), 2) as markup,"));
    // Computed in the outer select because a select list cannot use its own aliases. The factor
    // multiplies the price already rounded to four decimals, and the product is not rounded again.
    QStringList colunas;
    for (int n = 1; n <= Colunas; ++n)
        colunas << QStringLiteral(" coldes%1, preco * percfincol%1 as preco%1").arg(n);
    sql.Add(colunas.join(QStringLiteral(",\n")));
    sql.Add(QStringLiteral("from (select lpcod, lpdes, procod, prodes, uvecod, uvedes, uvemult, "
                           "uvedivunit, estcustocompra,"));
    // With base 10, uvemult 12 and uvepercdifpreco -5: 10 × 12 × 0.95 = 114.0000. A null
    // percentage counts as 0.
    sql.Add(QStringLiteral(" round(cast(") +
            sql.Parametro(QStringLiteral("sim_base"), Variant(base)) +
            QStringLiteral(" as numeric) * cast(uvemult as numeric) * (1 + cast(coalesce("
                           "uvepercdifpreco, 0) as numeric) / 100), 4) as preco,"));
    const QString termo = QStringLiteral("cast(plpgpzmedio as varchar(10))");
    QStringList planos;
    for (int n = 1; n <= Colunas; ++n) {
        // lpad cuts a text longer than the requested length: a fixed 2 would turn 120 into 12,
        // hence the greatest.
        planos << QStringLiteral(" ") +
                      PlanoColuna(n, QStringLiteral("cast('C' || cast(plpgcol as varchar(2)) || "
                                                    "' - ' || lpad(%1, greatest(2, length(%1)), "
                                                    "'0') as varchar(10))")
                                         .arg(termo)) +
                      QStringLiteral(" as coldes%1").arg(n);
        // A null plpgpercfin also fails the comparison and gives 1; a missing plan still gives
        // null.
        planos << QStringLiteral(" ") +
                      PlanoColuna(n, QStringLiteral("cast(case when plpgpercfin > 0 then "
                                                    "plpgpercfin else 1 end as numeric)")) +
                      QStringLiteral(" as percfincol%1").arg(n);
    }
    sql.Add(planos.join(QStringLiteral(",\n")));
    sql.Add(QStringLiteral("from pro join uve on uveprocod = procod and uvedispven = 'S'\n"
                           "join lp on lpcod = ") +
            sql.Parametro(QStringLiteral("sim_livro"), Variant(livro)) +
            QStringLiteral("\njoin est on estprocod = procod and lpempparcod = estempparcod\n"
                           "where procod = ") +
            sql.Parametro(QStringLiteral("sim_produto"), Variant(produto)) +
            QStringLiteral(") simulado\norder by procod, uvemult"));
}

void AbreQuerySimulacao(TQuery &query, TDBGrid &grid, int primeiraColuna, double base, int livro,
                        int produto, bool completo)
{
    query.DisableControls();
    // Declared right after the disabling, so the controls come back on every exit, also when
    // opening the query throws.
    struct TReabilita
    {
        TQuery &q;
        ~TReabilita() { q.EnableControls(); }
    } reabilita{query};
    query.Close();
    TSQLParametrizado sql;
    MontaSQLSimulacao(sql, base, livro, produto, completo);
    query.SQL().SetText(sql.Texto());
    sql.AtribuiParametros(query);
    AbreTabela(query);
    for (int i = 0; i < query.FieldCount(); ++i) {
        TField &f = query.Fields(i);
        // The prefix covers preco, precounit and preco1 to preco8. The format affects the display;
        // the values keep their decimals.
        if (f.FieldName().startsWith(QLatin1String("preco")) ||
            f.FieldName() == QLatin1String("markup"))
            f.SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
    query.First();
    for (int n = 1; n <= Colunas; ++n) {
        const int indice = primeiraColuna + n - 1;
        // A grid with fewer price columns gets the titles that fit.
        if (indice >= grid.Columns().Count())
            break;
        const TField &titulo = query.FieldByName(QStringLiteral("coldes%1").arg(n));
        grid.Columns()[indice]->Title().SetCaption(
            query.IsEmpty() || titulo.IsNull() ? QString() : titulo.AsString());
    }
}
