/*
 * Builds the benchmark databases over one libpq connection, with the rows produced inside the
 * server by generate_series and random() instead of being sent from here. CriaBancoBench gives an
 * empty schema and GeraProdutos fills it; GeraFornecedoresProdutos, GeraVendasAno and
 * PreparaVendas build on that, then PreparaFaturamento on PreparaVendas, and the service note
 * functions on PreparaFaturamento. The order matters because the layers share fixed codes, such as
 * party 20, plan 2 or layout 1, and not C++ state. Each layer runs in a transaction and then
 * analyzes, and any statement that fails throws out of ExecutaBench.
 */
#include "GeradorProdutos.h"
#include "../common/ConexaoNua.h"

#include "app/SchemaLoader.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>

// Both a command status and a rows status count as success, because selects such as setseed and
// setval pass through here too; their rows are dropped. A null result, which libpq gives when out
// of memory, reads as a fatal error and takes the throwing path.
void ExecutaBench(PGconn *conn, const QByteArray &sql)
{
    PGresult *r = PQexec(conn, sql.constData());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        // The message lives in the result's memory, so it is copied before PQclear frees it.
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro + " in: " + sql.toStdString());
    }
    PQclear(r);
}

namespace {

// The caller owns the connection returned and must close it with PQfinish. On failure the
// connection is closed here, since libpq hands back an object that needs freeing even when
// connecting failed.
PGconn *Conecta(const QByteArray &banco)
{
    PGconn *conn = ConectaNua(("dbname=" + banco).constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied first, because the text belongs to the connection that PQfinish frees.
        const std::string erro = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error(erro);
    }
    // Without a processor of its own libpq prints notices to stderr, for instance the one "drop
    // database if exists" raises when the database is absent, and they would mix with the
    // benchmark's output.
    PQsetNoticeProcessor(
        conn, [](void *, const char *) {}, nullptr);
    return conn;
}

} // namespace

// A variable set to an empty string counts as unset, so the default name is used in both cases.
QByteArray NomeBancoBench(const char *padrao)
{
    const char *db = std::getenv("ORVALEK_BENCH_DB");
    return db && *db ? QByteArray(db) : QByteArray(padrao);
}

// Works through two connections, since PostgreSQL refuses to drop the database a session is
// connected to: one to "postgres" for the drop and create, then one to the new database, which the
// caller must close. The name goes into the SQL unquoted, so it has to be a plain lower-case
// identifier: the server would fold "Bench" to "bench" on creation, while the connection string
// keeps the capital.
PGconn *CriaBancoBench(const QByteArray &banco)
{
    PGconn *admin = Conecta("postgres");
    try {
        // Drop and create are sent as separate calls with no "begin", because PostgreSQL allows
        // neither inside a transaction block. The drop fails, and throws, while another session is
        // still connected to the database.
        ExecutaBench(admin, "drop database if exists " + banco);
        // With template0 the encoding can be chosen freely; template1 would only allow its own,
        // and could also bring in objects added on that server.
        ExecutaBench(admin, "create database " + banco + " template template0 encoding 'UTF8'");
    } catch (...) {
        PQfinish(admin);
        throw;
    }
    PQfinish(admin);
    PGconn *conn = Conecta(banco);
    try {
        SchemaLoader::LoadAll(conn);
    } catch (const SchemaLoader::LoadError &e) {
        // The caller never receives conn on this path, so it is closed here. The error becomes one
        // line in the form file:line: message, for example "a.sql:12: text".
        PQfinish(conn);
        throw std::runtime_error(
            QStringLiteral("%1:%2: %3").arg(e.file).arg(e.line).arg(e.message).toStdString());
    }
    return conn;
}

// Writes explicit codes from 1, so the tables must be empty, and later steps rely on product codes
// running from 1 to Produtos without gaps. The default sizes give 50,000 products, 75,000
// packagings, 100,000 stock rows and 50,000 prices. Stock and prices draw from the same random()
// sequence, so a new random() call in one statement changes the values of those after it.
void GeraProdutos(PGconn *conn, const TTamanhoProdutos &t)
{
    const QByteArray n = QByteArray::number(t.Produtos);
    ExecutaBench(conn, "begin");
    // Must come before the first random() and on this same connection, as the seed belongs to the
    // session. QByteArray::number writes six significant digits, so seeds that differ only beyond
    // those give the same data.
    ExecutaBench(conn, "select setseed(" + QByteArray::number(t.Semente) + ")");
    ExecutaBench(conn, "insert into par (parcod, pardes) select g, 'EMPRESA ' || g "
                       "from generate_series(1, " +
                           QByteArray::number(t.Empresas) + ") g");
    // Turns every party present into a company, so it has to run before parties of other kinds,
    // such as clients or suppliers, are inserted.
    ExecutaBench(conn, "insert into emp (empparcod) select parcod from par");
    // Codes 1 to Marcas are the range the products pick from with 1 + g % Marcas: with 50 brands,
    // product 49 gets brand 50 and product 50 gets brand 1. Marcas is a divisor there and must be
    // at least 1.
    ExecutaBench(conn, "insert into marcas (marcascod, marcasdes) select g, 'MARCA ' || g "
                       "from generate_series(1, " +
                           QByteArray::number(t.Marcas) + ") g");
    // Products in random brands; references repeat every 7 products.
    ExecutaBench(conn, "insert into pro (procod, prodes, proref, promarcascod, proncm, protipo) "
                       "select g, 'PRODUTO ' || g, 'REF' || (g % 7), 1 + (g % " +
                           QByteArray::number(t.Marcas) +
                           "), '1006' || lpad((g % 10000)::text, 4, '0'), 'PR' "
                           "from generate_series(1, " +
                           n + ") g order by g");
    // A main packaging for every product; every other one also a box of 12.
    ExecutaBench(conn, "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
                       "uvedivunit, uvedispven, uvecodbar) select g, g, 'P', 'UN', 'UN', 1, 1, "
                       "'S', '789' || lpad(g::text, 9, '0') from generate_series(1, " +
                           n + ") g");
    // The box's code is n + g, above the main packagings, whose code equals the product's. With
    // 50,000 products, product 2 has packagings 2 and 50,002.
    ExecutaBench(conn, "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
                       "uvedivunit, uvedispven) select " +
                           n +
                           " + g, g, 'A', 'CX 12', 'UN', 12, "
                           "1, 'S' from generate_series(2, " +
                           n + ", 2) g");
    // Explicit codes do not advance the sequence. Moving it to the highest one makes the next
    // generated code follow it, instead of repeating an existing one.
    ExecutaBench(conn, "select setval('uve_uvecod_seq', (select max(uvecod) from uve_base))");
    // Stock rows per company with random quantities and four-decimal costs.
    ExecutaBench(conn, "insert into est (estempparcod, estprocod, estqtde, estdispven, "
                       "estcustocompra, estcustoreal) select e.empparcod, p, "
                       "floor(random() * 500), 'S', c, round((c * 0.82)::numeric, 4) "
                       "from emp e cross join generate_series(1, " +
                           n +
                           ") p "
                           "cross join lateral (select round((1 + random() * 99)::numeric, 4) "
                           "+ p * 0 as c) x order by e.empparcod, p");
    // The base book goes in first, since the derived book's lplpcod refers to it.
    ExecutaBench(conn, "insert into lp (lpcod, lpdes, lpuf) values (" +
                           QByteArray::number(LivroBase) + ", 'LIVRO BASE', 'SP')");
    ExecutaBench(conn, "insert into lp (lpcod, lpdes, lpuf, lplpcod, lplpperc, "
                       "lpaplicmgideallpbase, lpaplicdesclpbase, lpaplicaumlpbase) values (" +
                           QByteArray::number(LivroDerivado) + ", 'LIVRO DERIVADO', 'SP', " +
                           QByteArray::number(LivroBase) + ", 10, 'S', 'S', 'S')");
    // The literal 2 is the highest book code, LivroDerivado, and has to follow that constant if it
    // changes; the next generated book gets 3.
    ExecutaBench(conn, "select setval('lp_lpcod_seq', 2)");
    // The price is drawn once as v in the lateral subquery, so the current and future price come
    // from the same number: v = 100 gives 100 and 105. The "+ p * 0" adds nothing but ties the
    // subquery to the row; without it the server could evaluate random() once and give every
    // product the same price. Prices fall between 2 and 200.
    ExecutaBench(conn, "insert into preco (precolpcod, precoprocod, precodisp, precoperccom, "
                       "precoperccomercial, precopercdespfixa, precomargideal, precodesc, "
                       "precoaum, precovlvendaatual, precovlvendafuturo) select " +
                           QByteArray::number(LivroBase) +
                           ", p, 'S', 3, 1, 5, round((random() * 40)::numeric, 2), "
                           "round((random() * 5)::numeric, 2), round((random() * 5)::numeric, 2), "
                           "v, round(v * 1.05, 4) from generate_series(1, " +
                           n +
                           ") p "
                           "cross join lateral (select round((2 + random() * 198)::numeric, 4) "
                           "+ p * 0 as v) x order by p");
    ExecutaBench(conn, "commit");
    // Freshly loaded tables have no planner statistics. Collecting them here keeps the measured
    // plans from depending on when autovacuum reaches the tables.
    ExecutaBench(conn, "analyze");
}

// The supplier rows are generated for codes 1 to t.Produtos without looking at pro, so t must be
// the size GeraProdutos was given.
void GeraFornecedoresProdutos(PGconn *conn, const TTamanhoProdutos &t, int fornecedores)
{
    const QByteArray n = QByteArray::number(t.Produtos);
    const QByteArray f = QByteArray::number(fornecedores);
    ExecutaBench(conn, "begin");
    ExecutaBench(conn, "insert into depp (deppcod, deppdes) values (1, 'GERAL')");
    ExecutaBench(conn, "update pro set prodeppcod = 1 where procod between 1 and " + n);
    // The case has no else, so odd suppliers get a null parfan: g = 2 gives 'FORN 2', g = 3 gives
    // null.
    ExecutaBench(conn, "insert into par (parcod, pardes, parfan) select 1000 + g, 'FORNECEDOR ' "
                       "|| g, case when g % 2 = 0 then 'FORN ' || g end from generate_series(1, " +
                           f + ") g");
    ExecutaBench(conn, "insert into forn (forparcod) select 1000 + g from generate_series(1, " + f +
                           ") g");
    // The remainder spreads products over exactly the codes inserted above: with 20 suppliers,
    // product 19 gets 1020 and product 20 gets 1001. It also means fornecedores must be at least
    // 1.
    ExecutaBench(conn, "insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, "
                       "fpecodproforn, fpeqtmaster) select e.empparcod, p, 1001 + p % " +
                           f + ", 'P', 1, 'F' || p, 1 from emp e cross join generate_series(1, " +
                           n + ") p order by e.empparcod, p");
    ExecutaBench(conn, "commit");
    ExecutaBench(conn, "analyze");
}

// espalha is called without a null check and only borrows the connection, which is closed right
// after it. The last analyze has run by then, so an espalha that changes many rows has to refresh
// the statistics itself.
void CriaBancoVendasAno(const QByteArray &banco, int itens, void (*espalha)(PGconn *conn))
{
    PGconn *conn = CriaBancoBench(banco);
    TTamanhoProdutos tamanho;
    tamanho.Produtos = 5000;
    tamanho.Empresas = 1;
    GeraProdutos(conn, tamanho);
    GeraVendasAno(conn, tamanho, itens);
    espalha(conn);
    PQfinish(conn);
}

void GeraVendasAno(PGconn *conn, const TTamanhoProdutos &t, int itens)
{
    const QByteArray n = QByteArray::number(t.Produtos);
    // Invoices always have ten items, so itens is rounded down to a multiple of ten, with one
    // invoice as the minimum: 25 gives 2 invoices and 20 items, 5 gives 1 invoice and 10 items.
    const QByteArray notas = QByteArray::number(std::max(1, itens / 10));
    ExecutaBench(conn, "begin");
    // Seeding again makes the items independent of how many numbers earlier steps drew in this
    // session.
    ExecutaBench(conn, "select setseed(" + QByteArray::number(t.Semente) + ")");
    // PreparaVendas uses party 20 too; a row already there is kept.
    ExecutaBench(conn, "insert into par (parcod, pardes) values (20, 'CLIENTE VENDAS') on "
                       "conflict do nothing");
    ExecutaBench(conn, "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, "
                       "opnfsit) values (90, 'VENDA', 'S', 'VE', 'G', 'A') on conflict do nothing");
    // Dates count back from the day of the run, 0 to 364 days: invoice 1 is dated yesterday and
    // invoice 365 today. The value is a constant 100, not the sum of the items.
    ExecutaBench(conn, "insert into nf (nfcod, nfempparcod, nfparcod, nfopnfcod, nfsta, nfdtemi, "
                       "nfvl) select g, 1, 20, 90, 'FT', current_date - (g % 365), 100 from "
                       "generate_series(1, " +
                           notas + ") g");
    ExecutaBench(conn, "select setval('nf_nfcod_seq', (select max(nfcod) from nf))");
    // p is drawn in the inner select because it serves as both product and packaging; two separate
    // draws would not match. This works since a main packaging has its product's code. As random()
    // stays below 1, p runs from 1 to n and the quantity from 1 to 10.
    ExecutaBench(conn, "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, "
                       "nfiuvemult) select n, s, p, p, 1 + floor(random() * 10), 1 from (select "
                       "n, s, 1 + floor(random() * " +
                           n + ")::integer as p from generate_series(1, " + notas +
                           ") n cross join generate_series(1, 10) s) x");
    ExecutaBench(conn, "commit");
    ExecutaBench(conn, "analyze");
}

// t.Produtos must be the size given to GeraProdutos, because the packaging codes are offsets from
// it: with 5,000 products, product 1 has packagings 1, 5,001 and 10,001. Parties 10 and 20 are
// inserted here, so the companies, which are parties numbered from 1, must stay below 10.
void PreparaVendas(PGconn *conn, const TTamanhoProdutos &t)
{
    const QByteArray n = QByteArray::number(t.Produtos);
    // The order matters. The old 'A' packagings go first, as their codes overlap the new n +
    // procod range. Parties 10 and 20 carry their own parmuncod because they are inserted after
    // the update that sets it on the others. The distinct gives one tax rule per NCM, at most
    // 10,000 since the NCM comes from g % 10000. The company setting is made with is_local false,
    // so it stays on the connection after the commit.
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             "select set_config('orvalek.empresa', '1', false)",
             "delete from uve_base where uvetipo = 'A'",
             // Two more packagings per product.
             "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
             "uvedivunit, uvepercdifpreco, uvedispven) select " +
                 n + " + procod, procod, 'A', 'FD 6', 'UN', 6, 6, -2, 'S' from pro",
             "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
             "uvedivunit, uvepercdifpreco, uvedispven) select 2 * " +
                 n + " + procod, procod, 'A', 'CX 12', 'UN', 12, 12, -5, 'S' from pro",
             "select setval('uve_uvecod_seq', (select max(uvecod) from uve_base))",
             "update est set estqtde = estqtde + 100, estqtderes = 0, estqtdebloq = 0, "
             "estqtdepend = 0, estqtdediverg = 0, estqtdecont = estqtde",
             "insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', "
             "'SP') on conflict do nothing",
             "update par set parmuncod = 3550308",
             "insert into regtrib (regtribcod, regtribdes) values (1, 'NORMAL') on conflict "
             "do nothing",
             "update emp set empregtribcod = 1",
             "update lp set lpempparcod = 1 where lpcod = 1",
             "insert into gt (gtcod, gtdes, gtaliqicms, gtpercredbc, gtstiva, gtstaliqicms, "
             "gtstpercredbc) values (1, 'ST', 18, 0, 40, 18, 0)",
             "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
             "select distinct 1, 'SP', 'SP', proncm, 1 from pro",
             "insert into par (parcod, pardes, parmuncod) values (10, 'VENDEDOR', 3550308), "
             "(20, 'CLIENTE', 3550308)",
             "insert into cr (crcod, crdes, crdesc) values (1, 'CATEGORIA', 4)",
             "insert into rca (rcaparcod, rcacrcod) values (10, 1)",
             "insert into plpg (plpgcod, plpgdes, plpgcol, plpgtipo, plpgpercfin) values "
             "(1, 'A VISTA', 1, 'P', 1), (2, '30 DIAS', 3, 'P', 1.035)",
             "insert into cli (cliparcod, clilpcod, clircaparcod) values (20, 1, 10)",
             "insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, "
             "promtipo, promtipovalor, promvalor) values (1, 'GERAL', 'A', current_date - 1, "
             "current_date + 30, 'G', 'P', 3), (2, 'PRODUTOS', 'A', current_date - 1, "
             "current_date + 30, 'P', 'P', 0)",
             "insert into promocaoi (promipromcod, promiprocod, promiuvecod, promivalor) "
             "select 2, procod, 0, 10 from pro where procod % 50 = 0",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
}

PGconn *CriaBancoFaturamento(const QByteArray &banco, int produtos, int pedidos, int itens)
{
    PGconn *conn = CriaBancoBench(banco);
    TTamanhoProdutos tamanho;
    tamanho.Produtos = produtos;
    // The orders, invoices and titles PreparaFaturamento writes all belong to company 1, so one
    // company is enough.
    tamanho.Empresas = 1;
    GeraProdutos(conn, tamanho);
    PreparaVendas(conn, tamanho);
    PreparaFaturamento(conn, pedidos, itens);
    return conn;
}

// Uses its own seed, so the orders do not depend on what earlier steps drew. Order g goes to
// client 20001 + (g - 1) % 1000: order 1,000 to 21000 and order 1,001 to 20001 again. The titles
// are made from every row of nf, so invoices present beforehand would get one as well.
void PreparaFaturamento(PGconn *conn, int pedidos, int itens)
{
    const QByteArray p = QByteArray::number(pedidos);
    const QByteArray i = QByteArray::number(itens);
    // Order lines draw a product number from 1 to the count of pro, which needs codes without
    // gaps; the joins to the main packaging and the book 1 price would silently drop a line
    // lacking either. Order totals are summed from the lines, so that update must follow them, and
    // f_tratar_reserva runs once orders, lines and status rows are all in place.
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             "select setseed(0.23)",
             "select f_criar_series_empresa(1)",
             "update cli set climuncodent = 3550308, clicontricms = 'S' where cliparcod = 20",
             // the orders' clients, 20001 to 21000, as the order book's
             "insert into par (parcod, pardes, parmuncod) select 20000 + g, 'CLIENTE ' || g, "
             "3550308 from generate_series(1, 1000) g",
             "insert into cli (cliparcod, clilpcod, clircaparcod, climuncodent, clicontricms) "
             "select 20000 + g, 1, 10, 3550308, 'S' from generate_series(1, 1000) g",
             "insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA') on "
             "conflict do nothing",
             "insert into gt (gtcod, gtdes, gtaliqicms, gtcfopcod, gtcst) values (2, 'NORMAL', "
             "18, 5102, '000')",
             "update est set estgtcode = 2, estgtcodi = 2",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
             "opnfcpr, opnftipoemissaonf) values (1, 'VENDA', 'S', 'VE', 'GC', 'NF', 'S', 'P')",
             "insert into lay (laycod, laydes, laymodelo) values (1, 'NF-E', '55')",
             "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (1, 1, 100, '1')",
             "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 1, 1)",
             "insert into tc (tccod, tcdes) values (1, 'CARTEIRA')",
             "update plpg set plpgcondicao = '30;60' where plpgcod = 2",
             "insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, pvcliparcod, "
             "pvrcaparcod, pvplpgcod, pvtccod) select 1, g, 'AA', 'APROVADO', 1, 20001 + (g - 1) % "
             "1000, "
             "10, 2, 1 "
             "from generate_series(1, " +
                 p + ") g",
             "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
             "pviuvemult, pviqtde, pviqtdeate, pvivltab, pvivlven) "
             "select 1, o, s, u.uveprocod, u.uvecod, u.uvemult, x.q, x.q, c.precovlvendaatual, "
             "c.precovlvendaatual from (select o, s, 1 + floor(random() * (select count(*) from "
             "pro))::int as p, 1 + floor(random() * 10) as q from generate_series(1, " +
                 p + ") o, generate_series(1, " + i +
                 ") s) x join uve_base u on u.uveprocod = x.p and u.uvetipo = 'P' "
                 "join preco c on c.precolpcod = 1 and c.precoprocod = x.p",
             "update pv set pvvltotal = t.v, pvvltotalate = t.v from (select pvipvcod, "
             "sum(pviqtde::numeric * pvivlven) as v from pvi group by pvipvcod) t where pvcod = "
             "t.pvipvcod",
             "insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi) select 1, "
             "pvcod, 10, 'AA', localtimestamp - interval '1 day' from pv",
             "select f_tratar_reserva(1)",
             // a history of 5,000 invoices with their titles, as a company billing for a while
             "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
             "nftipoemissao, nfmodelo, nfdtemi, nfvl) select 1, 20001 + g % 1000, g, '2', 1, "
             "'FT', 'P', '55', current_date - 30 + g % 30, 100 from generate_series(1, 5000) g",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cprdocnum, "
             "cprdocserie, cprvt, cprnfcod) select 1, nextval('seq_cpr1'), 'CRC', nfparcod, "
             "nfparcod, nfnum, nfserie, nfvl, nfcod from nf",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
}

// Clears the three service tables first, lines and electronic notes before the notes themselves,
// so it can be run again on the same database. The status case tests g % 3 first, so note 21 is
// 'FT' although 21 % 10 is 1: of 30 notes, 10 are 'FT', 2 are 'SA' (1 and 11) and 18 are 'AA'. The
// two lines of 60 and 40 add up to the note's total of 100.
void PreparaNotasServico(PGconn *conn, int notas)
{
    const QByteArray n = QByteArray::number(notas);
    // The third setval argument, false, makes the next generated code exactly n + 1. That also
    // holds for zero notes, where the next code is 1; setting the sequence to 0 would be rejected
    // as below its minimum.
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             "delete from nfeserv",
             "delete from servi",
             "delete from serv",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
             "opnfsit) values (7, 'SERVICO PRESTADO', 'S', 'SE', 'G', 'NF', 'A') on conflict do "
             "nothing",
             "insert into proserv (proservcod, proservdes, proservvl) values (1, 'MANUTENCAO', "
             "60), (2, 'INSTALACAO', 40) on conflict do nothing",
             "insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, "
             "servvltotal, servnfnum, servnfserie, servtccod, servplpgcod, servcadhorario, "
             "servdtemi) select g, 1, case when g % 3 = 0 then 'FT' when g % 10 = 1 then 'SA' "
             "else 'AA' end, 20001 + g % 1000, 7, 100, case when g % 3 = 0 then g end, case "
             "when g % 3 = 0 then '1' end, 1, 2, timestamp '2026-01-01 08:00' + (g % 365) * "
             "interval '1 day', date '2026-01-01' + g % 365 from generate_series(1, " +
                 n + ") g",
             "select setval('serv_servcod_seq', " + n + " + 1, false)",
             "insert into servi (serviservempparcod, serviservcod, serviproservcod, serviqtde, "
             "servivltotal) select 1, servcod, s, 1, case when s = 1 then 60 else 40 end from "
             "serv cross join generate_series(1, 2) s",
             "insert into nfeserv (nfeservservcod, nfeservnfempparcod, nfeservnfparcod, "
             "nfeservnfnum, nfeservnfserie, nfeserv_infprot_nprot) select servcod, 1, "
             "servcliparcod, servnfnum, servnfserie, '1352600' || servcod from serv where "
             "servsta = 'FT'",
             "commit",
             "analyze serv",
             "analyze servi",
             "analyze nfeserv",
         })
        ExecutaBench(conn, sql);
}

void PreparaNotasServicoAbertas(PGconn *conn, int notas, int servicos, int parcelas)
{
    // Zero notes empties the service tables and still ensures that operation 7 exists, which the
    // update below then switches to the billing setting.
    PreparaNotasServico(conn, 0);
    const QByteArray n = QByteArray::number(notas);
    const QByteArray s = QByteArray::number(servicos);
    const QByteArray p = QByteArray::number(parcelas);
    // Services 1 and 2 exist already and keep their prices of 60 and 40 through "on conflict do
    // nothing"; the lines write 10 themselves, so the total remains 10 times servicos. For the
    // instalments, 10 services in 3 parts give trunc(100 / 3, 2) = 33.33 for the second and third,
    // and 100 - 2 * 33.33 = 33.34 for the first, exactly 100 together.
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             "update opnf set opnfsta = 'GC', opnfcpr = 'S', opnfesp = 'SE' where opnfcod = 7",
             "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 7, 1) on "
             "conflict do nothing",
             "insert into conf (confempparcod, conf_usa_nfe) values (1, 'S') on conflict "
             "(confempparcod) do update set conf_usa_nfe = 'S'",
             "insert into proserv (proservcod, proservdes, proservvl) select g, 'SERVICO ' || g, "
             "10 from generate_series(1, " +
                 s + ") g on conflict do nothing",
             "insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, "
             "servvltotal, servtccod, servcadhorario, servdtemi) select g, 1, 'AA', 20001 + g % "
             "1000, 7, 10 * " +
                 s + ", 1, now(), current_date from generate_series(1, " + n + ") g",
             "select setval('serv_servcod_seq', " + n + " + 1, false)",
             "insert into servi (serviservempparcod, serviservcod, serviproservcod, serviqtde, "
             "servivltotal) select 1, servcod, g, 1, 10 from serv cross join generate_series(1, " +
                 s + ") g",
             // the first instalment takes the cents the division leaves
             "insert into servplpg (servplpgpvcod, servplpgparc, servplpgtccod, servplpgv, "
             "servplpgdtvenc) select servcod, g, 1, case when g = 1 then servvltotal - (" +
                 p + " - 1) * trunc(servvltotal / " + p + ", 2) else trunc(servvltotal / " + p +
                 ", 2) end, current_date + 30 * g from serv cross join generate_series(1, " + p +
                 ") g",
             "commit",
             "analyze serv",
             "analyze servi",
             "analyze servplpg",
         })
        ExecutaBench(conn, sql);
}

// The result is only borrowed and the caller still has to clear it. One without rows gives 0.
size_t LeTodasCelulas(const PGresult *r)
{
    const int linhas = PQntuples(r);
    const int colunas = PQnfields(r);
    size_t total = 0;
    // PQgetlength is 0 for a NULL, so the added 1 is all it contributes and sets it apart from an
    // empty string: the cells "ab", NULL and "" give 3.
    for (int i = 0; i < linhas; ++i)
        for (int j = 0; j < colunas; ++j)
            total += size_t(PQgetlength(r, i, j)) + (PQgetisnull(r, i, j) ? 1 : 0);
    return total;
}
