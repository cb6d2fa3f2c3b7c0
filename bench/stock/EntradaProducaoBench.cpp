// The production entry and the production order query against bare libpq, side by side in one
// run:
// - the entry of a whole order of 200 items × 10 raw materials (GravaEntradaProducao: the
//   order's lock, its items and raw materials read, the stock rows locked and read, per item the
//   cost update, the finished entry, ten raw-material exits, the produced batches and the
//   movement row; the order produced, the movements released and the reservation recounted)
//   against the same statements and calls pipelined by bare libpq in one transaction;
// - "&Selecionar" of the query (TFormConsultaOP: the orders with every cell read as the grid
//   paints it, the count, the first order's observation, lotes, items, raw materials and cost
//   items) over 50,000 orders, with any date and every status, against the same statements
//   through bare libpq with every value read.
// A GoogleTest program on a copy of the test template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/stock/stock_entrada_producao_bench

#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "receiving/ServicoAtualizacaoEntrada.h"
#include "stock/EntradaProducao.h"
#include "stock/FormConsultaOP.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {

// These codes are also written as literals in the SQL text below (9001 and 9002, the product
// ranges, the 50,000 orders), so a changed constant needs the same change in the seed statements
// and in the values of the bare side.
constexpr int Empresa = 9001;
constexpr int Usuario = 9002;
constexpr int MateriasPrimas = 50;    // products 1 … 50
constexpr int PrimeiroAcabado = 1001; // products 1001 … 1200, 10 raw materials each
constexpr int Acabados = 200;
constexpr int OrdensConsulta = 50000;

// Fills the database once, before either measurement. The codes are fixed, so it needs a database
// where none of them is taken yet, such as a new copy of the template.
void MontaBaseEntrada()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    // The statements run in the order listed, and that order matters: packagings and stock rows
    // are selected from pro, so its 250 products must be there first. Raw materials start with
    // 100,000,000 units and finished products with none. Orders 1 to 50000 get explicit codes,
    // which do not advance the sequence; the setval makes the next generated code 100001, clear of
    // them. The analyze comes last so that the planner's statistics cover all the rows.
    for (const char *sql :
         {"insert into par (parcod, pardes) values (9001, 'EMPRESA BENCH'), (9002, 'USUARIO')",
          "insert into emp (empparcod) values (9001)",
          "insert into pro (procod, prodes, proref) select g, 'PRODUTO ' || g, 'REF' || g from "
          "(select generate_series(1, 50) union all select generate_series(1001, 1200)) s (g)",
          "insert into uve_base (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispven, "
          "uvedispentr) select procod, 'P', 'UNIDADE', 'UN', 1, 'S', 'S' from pro",
          "insert into est (estempparcod, estprocod, estqtde, estqtdecont, estdispven, "
          "estcustocompra, estcustoreal) select 9001, procod, case when procod <= 50 then "
          "100000000 else 0 end, case when procod <= 50 then 100000000 else 0 end, 'S', 2, 1.5 "
          "from pro",
          "insert into icp (icpcod, icpdes) values (9001, 'MAO DE OBRA')",
          // 50,000 orders of the query, one item of one raw material each, a cost item on one
          // in ten; a quarter produced.
          "insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario, opobs) "
          "select g, 9001, case when g % 4 = 0 then 'PD' else 'AA' end, 9002, timestamp "
          "'2026-01-01' + g * interval '1 minute', 'OBS ' || g from generate_series(1, 50000) g",
          "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate, opiproacabqtde) select "
          "g, 1001 + g % 200, 10, case when g % 4 = 0 then 10 else 0 end, 10 from "
          "generate_series(1, 50000) g",
          "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde) select g, "
          "1001 + g % 200, 1 + g % 50, 0.5 from generate_series(1, 50000) g",
          "insert into opiicp select g, 1001 + g % 200, 9001, 0.25 from generate_series(1, "
          "50000) g where g % 10 = 0",
          "select setval('op_opcod_seq', 100000)", "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    // The calls measured below receive neither a company nor a user, so the session must hold both
    // before the first of them.
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Usuario;
    Sessao.Login = QStringLiteral("BENCH");
}

// An open order of the 200 finished products, 2 batches each, 10 raw materials a batch.
int OrdemAberta()
{
    // The database numbers the order and hands the code back through "returning"; the statements
    // below hang their rows on it.
    const int opcod = RetornaValorSQL(QStringLiteral("insert into op (opempparcod, opsta, "
                                                     "opcadusuparcod, opcadhorario) values "
                                                     "(9001, 'AA', 9002, now()) returning opcod"))
                          .AsInteger();
    // Each item is 2 batches of 10 units, nothing produced yet, so a full entry brings in 20
    // units. The costs agree with the seeded stock: ten raw materials at 0.5 each cost 10 x 0.5 x
    // 2 = 10 a batch to buy and 10 x 0.5 x 1.5 = 7.5 in real cost.
    ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate, "
                              "opiqtdeperda, opiproacabqtde, opicustocompra, opicustoreal) select "
                              ":0, g, 2, 0, 0, 10, 10, 7.5 from generate_series(1001, 1200) g"),
               opcod);
    // The ten raw materials follow from the product's code: 1001 takes (1001 + 0) % 50 + 1 = 2 up
    // to 11, and 1049 takes 50 and then wraps round to 1. Ten consecutive steps in a cycle of 50
    // never repeat a product within one item. The bare side computes its exits with the same
    // formula, so the two must change together.
    ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, "
                              "opimpqtde) select :0, a, (a + j) % 50 + 1, 0.5 from "
                              "generate_series(1001, 1200) a, generate_series(0, 9) j"),
               opcod);
    ExecutaSQL(QStringLiteral("insert into opiicp select :0, g, 9001, 0.25 from "
                              "generate_series(1001, 1200) g"),
               opcod);
    // Runs after the items and raw materials are in, so the order is complete when the reservation
    // is counted. Both callers create their order before starting the clock, which keeps this cost
    // out of the measurements.
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(9001)"));
    return opcod;
}

// One movement with its sixteen values, used for the entry of a finished product and for each
// raw-material exit. The values travel as untyped text; the casts fix the type of the text and
// numeric arguments, and the server infers the others from the function.
const char *SqlMovimentoEntrada =
    "select f_insert_estmv($1,$2,$3,cast($4 as text),cast($5 as text),cast($6 as numeric),"
    "cast($7 as text),cast($8 as text),cast($9 as numeric),cast($10 as text),cast($11 as text),"
    "$12,$13,$14,$15,cast($16 as text))";

// The reads of a query statement with every value read.
qint64 LeTudo(PGconn *conn, const QByteArray &sql, const QList<QByteArray> &valores, int *linhas)
{
    // Only pointers are kept here, into the bytes owned by the caller's list, which outlives the
    // call.
    std::vector<const char *> v;
    for (const QByteArray &b : valores)
        v.push_back(b.constData());
    // With no types, lengths or formats given, the server infers the parameter types and reads
    // each value as zero-terminated text; the final 0 asks for the results as text too.
    PGresult *res =
        PQexecParams(conn, sql.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    // A failed statement marks the test as failed but does not stop it: its result has no rows, so
    // the loop is skipped and the sum is 0.
    EXPECT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQresultErrorMessage(res);
    // Each cell is decoded to a QString, matching the strings that the form's side reads through
    // AsString. A null cell comes back from libpq as an empty string and adds nothing.
    qint64 soma = 0;
    for (int i = 0; i < PQntuples(res); ++i)
        for (int c = 0; c < PQnfields(res); ++c)
            soma += QString::fromUtf8(PQgetvalue(res, i, c)).size();
    // The row count is optional; callers that only need the values read pass a null pointer. It
    // has to be taken before the result is freed.
    if (linhas)
        *linhas = PQntuples(res);
    PQclear(res);
    return soma;
}

} // namespace

// Measures the entry first and the query second, on one database. The order shows in the numbers:
// the orders created for the entry rounds are still there when the query runs, on top of the
// 50,000 seeded ones.
TEST(EntradaProducaoBench, EntradaEConsulta)
{
    MontaBaseEntrada();
    const int rodadas = RodadasBench(5);
    // A second connection to the same database, with transactions of its own: what one side writes
    // is visible to the other only after its commit.
    PGconn *conn = ConexaoNuaEmpresa(TestDatabase::ConnectionString().constData(), Empresa);

    // --- The entry of a whole order of 200 items.
    std::vector<TItemEntradaProducao> itens;
    // Collects the 50 raw materials and then the 200 finished products, 250 codes in ascending
    // order. The bare side uses the list twice, to lock the stock rows and to recount the
    // reservation.
    std::vector<int> produtos;
    for (int p = 1; p <= MateriasPrimas; ++p)
        produtos.push_back(p);
    for (int a = PrimeiroAcabado; a < PrimeiroAcabado + Acabados; ++a) {
        // Two batches and no loss, the whole quantity ordered in OrdemAberta, so the entry
        // completes the order. The bare side sends the same "2" and "0".
        itens.push_back({a, 2, 0, {}});
        produtos.push_back(a);
    }
    const QByteArray listaProdutos = ListaArrayPg(produtos);
    std::vector<double> entrada, entradaNua;
    quint64 viagens = 0;
    // An entry finishes its order, so each round creates two equal ones, one for each side.
    for (int r = 0; r < rodadas; ++r) {
        const int opcod = OrdemAberta();
        // Read after the order is created, so that only the round trips of the entry itself are
        // counted.
        const quint64 antes = dbvux().RoundTrips();
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(GravaEntradaProducao(opcod, itens));
        entrada.push_back(t.nsecsElapsed() / 1e6);
        // Keeps the worst round, not the median, so a single round with extra trips shows up in
        // the report.
        viagens = std::max(viagens, dbvux().RoundTrips() - antes);

        // The bare side: the same statements, in the same order, in one pipeline.
        const QByteArray op = QByteArray::number(OrdemAberta());
        // One packaging code serves all the bare movements; the seeded packagings share the same
        // name, unit and multiple. It is looked up before the clock starts.
        const QByteArray uve = QByteArray::number(
            RetornaValorSQL(QStringLiteral("select min(uvecod) from uve_base")).AsInteger());
        // The whole list is built before anything is sent, so no statement can use what an earlier
        // one returned: the reads are there for their cost, and the later values are worked out
        // beforehand. The order row is locked before the stock rows, and those in product order,
        // so that concurrent transactions doing the same queue up instead of deadlocking.
        std::vector<TEnvio> envios{
            {"begin", {}},
            {"select opsta from op where opcod = $1 and opempparcod = $2 for update", {op, "9001"}},
            {"select i.opiprocod, coalesce(i.opiqtde, 0), coalesce(i.opiqtdeate, 0), "
             "coalesce(i.opiqtdeperda, 0), coalesce(i.opiproacabqtde, 0), "
             "coalesce(i.opicustocompra, 0), coalesce(i.opicustoreal, 0), " +
                 SqlCustoItemEntradaProducao(QStringLiteral("$1")).toUtf8() +
                 ", p.prodes, coalesce(e.estusacontrolelote, 'N'), u.uvecod, u.uvedes, u.uveun, "
                 "coalesce(u.uvemult, 1) from opi i join pro p on p.procod = i.opiprocod left "
                 "join est e on e.estprocod = i.opiprocod and e.estempparcod = $1 left join "
                 "lateral (select uvecod, uvedes, uveun, uvemult from uve where uveprocod = "
                 "i.opiprocod and uvetipo = 'P' order by uvecod limit 1) u on true where "
                 "i.opiopcod = $2 order by i.opiprocod",
             {"9001", op}},
            {"select m.opimpopiprocod, m.opimpprocod, coalesce(m.opimpqtde, 0), u.uvecod, "
             "u.uvedes, u.uveun, coalesce(u.uvemult, 1) from opimp m left join lateral (select "
             "uvecod, uvedes, uveun, uvemult from uve where uveprocod = m.opimpprocod and uvetipo "
             "= 'P' order by uvecod limit 1) u on true where m.opimpopiopcod = $1 order by "
             "m.opimpopiprocod, m.opimpprocod",
             {op}},
            {"select estprocod, coalesce(estqtde, 0), coalesce(estcustocompra, 0), "
             "coalesce(estcustoreal, 0), coalesce(((estqtde - estqtderes - estqtdebloq - "
             "estqtdepend - estqtdediverg)) , 0) from est where estempparcod = $1 and estprocod = "
             "any (cast($2 as integer[])) order by estprocod for update",
             {"9001", listaProdutos}}};
        // Each item adds 14 statements: the cost update, one entry, ten exits, the item's
        // quantities and the opmv row. With 200 items that makes 2,800, plus 5 before the loop and
        // 4 after it.
        for (int a = PrimeiroAcabado; a < PrimeiroAcabado + Acabados; ++a) {
            const QByteArray pa = QByteArray::number(a);
            // The unit costs are the batch costs of OrdemAberta over its 10 units: 10 / 10 = 1 to
            // buy and 7.5 / 10 = 0.75 in real cost.
            envios.push_back(
                {"update est set estcustocompra = $1, estcustoreal = $2, estdtultentr = now(), "
                 "estqtdeultentr = $3, estnfultentr = $4, estserieultentr = 'OP', estvlnfultentr "
                 "= $5, estforparcodultentr = $6, estcustocompramedio = $7, estcustorealmedio = "
                 "$8, estvlfreteultentr = 0, estvlipiultentr = 0, estvloutrosultentr = 0, "
                 "estvlstultentr = 0, estvlcredicmsultentr = 0, estperccredicmsultentr = 0 where "
                 "estprocod = $9 and estempparcod = $10",
                 {"1", "0.75", "2", op, "0.85", "9001", "0.85", "0.85", pa, "9001"}});
            // The finished product goes in ("E") with 2 batches x 10 units = 20.
            envios.push_back({SqlMovimentoEntrada,
                              {"9001", pa, uve, "UNIDADE", "UN", "1", "E", "G", "20",
                               OrigemEntradaProducao.toUtf8(), "LANCAMENTO DE ENTRADA DE PRODUCAO",
                               op, "9002", "9001", "0", "ENTRADA PRODUCAO"}});
            // Each raw material goes out ("S") with 0.5 x 2 batches = 1 unit. The product code
            // repeats the formula of OrdemAberta, so the exits hit exactly the raw materials of
            // the item.
            for (int j = 0; j < 10; ++j)
                envios.push_back(
                    {SqlMovimentoEntrada,
                     {"9001", QByteArray::number((a + j) % 50 + 1), uve, "UNIDADE", "UN", "1", "S",
                      "G", "1", OrigemEntradaProducao.toUtf8(),
                      "LANCAMENTO ENTRADA DE PRODUCAO DE CESTA BASICA - Saida de Item de Cesta "
                      "Basica",
                      op, "9002", "9001", "0", "ENTRADA PRODUCAO"}});
            envios.push_back({"update opi set opiqtdeate = $1, opiqtdeperda = $2 where opiopcod "
                              "= $3 and opiprocod = $4",
                              {"2", "0", op, pa}});
            envios.push_back({" insert into opmv (opmvcadusuparcod,opmvcadhorario,opmvopcod,"
                              "opmvprocod,opmvqtde,opmvqtdeperda)  values ($1,now(),$2,$3,$4,$5) ",
                              {"9002", op, pa, "2", "0"}});
        }
        // Marks the order as produced once all its items have been sent.
        envios.push_back({"update op set opsta='PD',opacao = 'TELA DE ENTRADA DE PRODUÇÃO - "
                          "UPDATE ENTRADA DE PRODUÇÃO ' where opcod =$1 and opempparcod = $2",
                          {op, "9001"}});
        // In PostgreSQL now() keeps the transaction's start time, so this condition can only match
        // movements stamped with this transaction's moment. Sent outside the transaction, it would
        // compare against another time.
        envios.push_back({"update estmv set estmvbloqest = 'N' where estmvempparcod = $1 and "
                          "estmvdoccod = $2 and estmvcadhorario = now() and estmvrotina = $3",
                          {"9001", op, OrigemEntradaProducao.toUtf8()}});
        // The recount comes after the stock and the order have changed, and is limited to the 250
        // products involved.
        envios.push_back(
            {"select f_tratar_reserva($1, cast($2 as integer[]))", {"9001", listaProdutos}});
        envios.push_back({"commit", {}});
        // Building the statements stays outside the bare time; sending them, with the commit, is
        // inside it.
        t.restart();
        Pipeline(conn, envios);
        entradaNua.push_back(t.nsecsElapsed() / 1e6);
        // Read through the program's connection, so "PD" also proves that the bare pipeline
        // reached its commit.
        EXPECT_EQ(
            RetornaValorSQL(QStringLiteral("select opsta from op where opcod = :0"), op.toInt())
                .AsString(),
            QStringLiteral("PD"));
    }

    // --- The query over 50,000 orders.
    std::vector<double> consulta, consultaNua;
    // Declared outside the block below because the final check and the report need it after the
    // form is gone.
    int linhas = 0;
    {
        // One form serves all the rounds, so its construction is never timed.
        TFormConsultaOP f;
        // This gives the "any date" of the header; the other filters stay as the form opens with
        // them.
        f.CheckQData->SetChecked(true);
        for (int r = 0; r < rodadas; ++r) {
            QElapsedTimer t;
            t.start();
            // Stops the test when the selection fails, since the rows read below would mean
            // nothing.
            ASSERT_TRUE(f.Selecionar());
            TQuery *q = f.QOP;
            // The scroll handler is taken off while the rows are walked, otherwise it would run
            // for each of the 50,000 orders, and the bare side reads the details of one order
            // only. It is put back afterwards, so the next round's selection behaves as on the
            // screen.
            const auto aoRolar = q->AfterScroll;
            q->AfterScroll = {};
            qint64 soma = 0;
            for (q->First(); !q->Eof(); q->Next())
                for (int c = 0; c < q->FieldCount(); ++c)
                    soma += q->Fields(c).AsString().size();
            q->AfterScroll = aoRolar;
            // The time covers the selection and the reading of every cell; the count is compared
            // only after the clock has been read.
            consulta.push_back(t.nsecsElapsed() / 1e6);
            linhas = q->RecordCount();
            EXPECT_EQ(f.Quantidade(), linhas);

            // The bare side: the statement with its values, the count, the first order's details.
            const TSQLParametrizado &sql = f.SQLSelecao();
            QString texto = sql.Texto();
            QList<QByteArray> valores;
            // Turns each named parameter into the positional form libpq expects: the first becomes
            // $1, the second $2, and a name used twice keeps one number. The replacement is plain
            // text, so it relies on no name being the beginning of a later one.
            for (int i = 0; i < sql.Parametros.size(); ++i) {
                texto.replace(QLatin1Char(':') + sql.Parametros[i].first,
                              QLatin1Char('$') + QString::number(i + 1));
                // Added in the same order as the numbering, so value i belongs to $(i + 1).
                valores << sql.Parametros[i].second.AsString().toUtf8();
            }
            t.restart();
            int nua = 0;
            qint64 somaNua = LeTudo(conn, texto.toUtf8(), valores, &nua);
            // Repeats the whole selection inside a count, with the same values. It returns a
            // single row, so no row count is asked for.
            somaNua += LeTudo(conn, "select count(opcod) from (" + texto.toUtf8() + ") as t ",
                              valores, nullptr);
            // Order 1 stands for the first order. Its only item is product 1001 + 1 % 200 = 1002,
            // which is why the raw-material and cost statements below receive "1002".
            const QByteArray primeira = "1";
            somaNua += LeTudo(conn, "select opobs from op where opcod = $1", {primeira}, nullptr);
            somaNua += LeTudo(conn,
                              "select lt.lotecod, lt.lotedes, lt.lotepartida, l.opiloteuvemult, "
                              "l.opiloteqtde, l.opiloteprocod from opilote l join lote lt on "
                              "lt.lotecod = l.opilotelotecod where l.opiloteopcod = $1 order by "
                              "lt.lotedes",
                              {primeira}, nullptr);
            somaNua += LeTudo(conn,
                              "select i.opiopcod, i.opiprocod, p.proref, p.prodes, i.opiqtde, "
                              "i.opiqtdeate from opi i join pro p on p.procod = i.opiprocod "
                              "where i.opiopcod = $1 order by p.prodes",
                              {primeira}, nullptr);
            // Finds one row for order 1: product 1 + 1 % 50 = 2, with 0.5.
            somaNua += LeTudo(conn,
                              "select m.opimpprocod, p.proref, p.prodes, m.opimpqtde from opimp "
                              "m join pro p on p.procod = m.opimpprocod where m.opimpopiopcod = "
                              "$1 and m.opimpopiprocod = $2 order by p.prodes",
                              {primeira, "1002"}, nullptr);
            // Order 1 has no cost item, since only multiples of ten were given one; the statement
            // still costs its round trip.
            somaNua += LeTudo(conn,
                              "select c.opiicpicpcod, i.icpdes, c.opiicpicpv from opiicp c join "
                              "icp i on i.icpcod = c.opiicpicpcod where c.opiicpopiopcod = $1 "
                              "and c.opiicpopiprocod = $2 order by c.opiicpicpcod",
                              {primeira, "1002"}, nullptr);
            consultaNua.push_back(t.nsecsElapsed() / 1e6);
            // Equal row counts show that the rewritten statement and its values select as many
            // orders as the form does.
            EXPECT_EQ(nua, linhas);
            // Using both sums keeps the cell reads from being discarded as unused work.
            EXPECT_GT(soma + somaNua, 0);
        }
    }
    // A lower bound, because the entry rounds added two orders each: with 5 rounds there are
    // 50,010 in the table.
    EXPECT_GE(linhas, OrdensConsulta);
    PQfinish(conn);

    // Medians, so that one slow round does not decide the result.
    const double me = Mediana(entrada), be = Mediana(entradaNua);
    const double mq = Mediana(consulta), bq = Mediana(consultaNua);
    std::printf("Production entry of %d items x 10 raw materials: %.1f ms in %llu round trips; "
                "bare libpq pipeline %.1f ms; %.2fx\n",
                Acabados, me, static_cast<unsigned long long>(viagens), be, me / be);
    std::printf("Production order query over %d orders (%d listed) with its count: %.1f ms; bare "
                "libpq %.1f ms; %.2fx\n",
                OrdensConsulta, linhas, mq, bq, mq / bq);
    // The limits are ratios to the bare side of the same run, not fixed times: if the bare
    // pipeline takes 100 ms, the entry may take 200. The query is held to 1.5 times. Both come
    // after the reports, so the figures are printed even when a limit is exceeded.
    EXPECT_LE(me, 2 * be);
    EXPECT_LE(mq, 1.5 * bq);
}
