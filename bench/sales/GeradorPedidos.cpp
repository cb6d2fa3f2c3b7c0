/*
 * Fills a generated database with clients and two kinds of orders through set-based SQL, so the
 * rows are computed by the server and not sent one by one. Both order generators work alike: a
 * temporary table fixes each order's number k, code and client, the headers go in with zero
 * totals, the lines are derived from k and the line number, and the totals are summed back. That
 * all happens in one transaction, with statistics refreshed after it. Products and clients must
 * exist before orders are added.
 */
#include "GeradorPedidos.h"

#include "GeradorProdutos.h"

#include <QByteArray>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>

namespace {

QByteArray N(int v)
{
    return QByteArray::number(v);
}

// Reads the first cell of a query as an int. The query must return a row, as the aggregates used
// here do even over no rows. The error text is copied before PQclear, which frees the result that
// owns it.
int Inteiro(PGconn *conn, const QByteArray &sql)
{
    PGresult *r = PQexec(conn, sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro + " in: " + sql.toStdString());
    }
    const int v = std::atoi(PQgetvalue(r, 0, 0));
    PQclear(r);
    return v;
}

} // namespace

// Parties go in before the clients that carry their codes. Rows already present are kept as they
// are, so a repeated call only adds the missing ones.
void GeraClientesCarteira(PGconn *conn, const TTamanhoCarteira &tamanho)
{
    ExecutaBench(conn, "insert into par (parcod, pardes, parmuncod) select 20000 + g, 'CLIENTE ' "
                       "|| g, 3550308 from generate_series(1, " +
                           N(tamanho.Clientes) + ") g on conflict do nothing");
    ExecutaBench(conn, "insert into cli (cliparcod, clilpcod, clircaparcod, clilim) select 20000 "
                       "+ g, 1, 10, 1e9 from generate_series(1, " +
                           N(tamanho.Clientes) + ") g on conflict do nothing");
}

int AcrescentaPedidosAbertos(PGconn *conn, const TTamanhoCarteira &tamanho, int pedidos)
{
    if (pedidos <= 0)
        return 0;
    // The k-th order of the book (k counted over every order added so far) is repeatable: its
    // client, its line count, its products (distinct: the step is prime to the product count)
    // and its quantities come from k and the seed alone.
    const int inicio = Inteiro(conn, "select count(*) from pv where pvcliparcod > 20000");
    // The count above takes in orders of any status for clients over 20000, so billed history
    // added earlier for them also shifts k.
    const QByteArray s = N(tamanho.Semente);
    const QByteArray p = N(tamanho.Produtos);
    ExecutaBench(conn, "begin");
    // The code is drawn once here so that header and lines share it. With seed 42 and 500 clients,
    // k = 0 gives client 20001 + 42 = 20043 and 20 + 42 % 31 = 31 lines.
    ExecutaBench(conn, "create temporary table carteira_nova on commit drop as select g as k, "
                       "nextval('pv_pvcod_seq')::integer as pvcod, 20001 + (g * 7 + " +
                           s + ") % " + N(tamanho.Clientes) + " as cliente, 20 + (g * 13 + " + s +
                           ") % 31 as linhas from generate_series(" + N(inicio) + ", " +
                           N(inicio + pedidos - 1) + ") g");
    ExecutaBench(conn, "insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                       "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvcadusuparcod, "
                       "pvcadhorario, pvvltotal, pvvltotalate, pvvltotalatecar, pvvldesc, "
                       "pvvlfrete, pvvlseguro, pvbloq, pvdtprog) select 1, pvcod, pvcod, 'AA', "
                       "'APROVADO', 'TL', cliente, 10, 1, 1, 1, 30, now(), 0, 0, 0, 0, 0, 0, "
                       "'N', now() from carteira_nova");
    ExecutaBench(conn, "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                       "pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, "
                       "pvivltotal, pvicanal) select 1, c.pvcod, l, pro, pro, 1, q, q, q, 10, 10, "
                       "10 * q, 'TL' from carteira_nova c cross join lateral generate_series(1, "
                       "c.linhas) l cross join lateral (select 1 + (c.k * 7919 + l * 1409 + " +
                           s + ") % " + p + " as pro, 1 + (c.k + l + " + s + ") % 10 as q) x");
    ExecutaBench(conn, "update pv set pvvltotal = t.total, pvvltotalate = t.total, "
                       "pvvltotalatecar = t.total from (select pvipvcod, sum(pvivltotal) as "
                       "total from pvi join carteira_nova c on c.pvcod = pvipvcod group by "
                       "pvipvcod) t where pvcod = t.pvipvcod");
    // Read before the commit, which drops the temporary table.
    const int linhas = Inteiro(conn, "select coalesce(sum(linhas), 0) from carteira_nova");
    ExecutaBench(conn, "select f_tratar_reserva(1)");
    ExecutaBench(conn, "commit");
    ExecutaBench(conn, "analyze pv");
    ExecutaBench(conn, "analyze pvi");
    return linhas;
}

namespace {

// Builds a PostgreSQL array literal, such as {7,8,9}; an empty vector gives {}.
QByteArray ListaInteiros(const std::vector<int> &valores)
{
    QByteArray lista = "{";
    for (size_t k = 0; k < valores.size(); ++k)
        lista += (k ? "," : "") + N(valores[k]);
    return lista + "}";
}

} // namespace

int AcrescentaPedidosFaturados(PGconn *conn, const std::vector<int> &produtos,
                               const std::vector<int> &clientes, int linhas)
{
    constexpr int LinhasPedido = 40;
    // Integer division drops the remainder: 100 lines make 2 orders and 80 lines. Under 40 lines,
    // under 40 products or no clients, nothing is written.
    const int pedidos = linhas / LinhasPedido;
    if (pedidos <= 0 || produtos.size() < size_t(LinhasPedido) || clientes.empty())
        return 0;
    const QByteArray listaProdutos = "'" + ListaInteiros(produtos) + "'::integer[]";
    const QByteArray listaClientes = "'" + ListaInteiros(clientes) + "'::integer[]";
    const QByteArray p = N(int(produtos.size()));
    ExecutaBench(conn, "begin");
    // Here k restarts at 0 on each call, so a second call repeats the same pattern under new
    // codes. The 1 + is there because SQL arrays count from 1.
    ExecutaBench(conn, "create temporary table historico_novo on commit drop as select g as k, "
                       "nextval('pv_pvcod_seq')::integer as pvcod, (" +
                           listaClientes + ")[1 + g % " + N(int(clientes.size())) +
                           "] as cliente from generate_series(0, " + N(pedidos - 1) + ") g");
    ExecutaBench(conn, "insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                       "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvcadusuparcod, "
                       "pvcadhorario, pvvltotal, pvvltotalate, pvvltotalatecar, pvvldesc, "
                       "pvvlfrete, pvvlseguro, pvbloq, pvdtprog) select 1, pvcod, pvcod, 'AA', "
                       "'APROVADO', 'TL', cliente, 10, 1, 1, 1, 30, localtimestamp - (60 + k % "
                       "366) * interval '1 day', 0, 0, 0, 0, 0, 0, 'N', localtimestamp from "
                       "historico_novo");
    // Takes 40 consecutive positions of the product list, wrapping at its end: with 50 products, k
    // = 1 uses positions 9 to 48. They are distinct products only if the list has no duplicates.
    ExecutaBench(conn, "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                       "pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, "
                       "pvivltotal, pvicanal) select 1, h.pvcod, l, x.pro, x.pro, 1, x.q, x.q, "
                       "x.q, 10, 10, 10 * x.q, 'TL' from historico_novo h cross join lateral "
                       "generate_series(1, " +
                           N(LinhasPedido) + ") l cross join lateral (select (" + listaProdutos +
                           ")[1 + (h.k * 7 + l) % " + p + "] as pro, 1 + (h.k + l) % 10 as q) x");
    ExecutaBench(conn, "update pv set pvvltotal = t.total, pvvltotalate = t.total, "
                       "pvvltotalatecar = t.total from (select pvipvcod, sum(pvivltotal) as "
                       "total from pvi join historico_novo h on h.pvcod = pvipvcod group by "
                       "pvipvcod) t where pvcod = t.pvipvcod");
    ExecutaBench(conn, "update pv set pvsta = 'FT' where pvcod in (select pvcod from "
                       "historico_novo)");
    ExecutaBench(conn, "commit");
    // VACUUM cannot run inside a transaction block, so it has to follow the commit.
    ExecutaBench(conn, "vacuum analyze pv");
    ExecutaBench(conn, "vacuum analyze pvi");
    return pedidos * LinhasPedido;
}
