// Production against bare libpq, side by side in one run:
// - the disaggregation candidates ("&Selecionar" of TFormDesagregacao) over 100,000 entry
//   invoices, every cell read, against the same statement run through bare libpq with every
//   value read;
// - a stock conversion of 50 sources (GravaConversaoEstoque: locks, re-read, the order, its
//   raw-material rows, the movements, the costs, the reservation) against the same statements
//   pipelined by bare libpq in one transaction;
// - saving a production order of 200 items × 10 raw materials (TOrdemProducao::Gravar: keys,
//   costs, rows, cost items, the stock locks, the reservation and its check) against the same
//   statements pipelined by bare libpq in one transaction, with the round trips of the shared
//   connection counted at 20 and at 200 items (the same but for the data layer's batches of
//   at most 1,000 statements a trip).
// A GoogleTest program on a copy of the test template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/stock/stock_producao_bench

#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "stock/ConversaoEstoque.h"
#include "stock/FormDesagregacao.h"
#include "stock/OrdemProducao.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {

// The SQL below repeats these numbers as literals, among them the 50 in "% 50" and the ranges 1001
// to 1200 and 3001 to 3050. A constant changed alone would leave the seed and the bare side
// behind.
constexpr int Empresa = 9001;
constexpr int Usuario = 9002;
constexpr int Entrada = 9100;
constexpr int MateriasPrimas = 50;    // products 1 … 50
constexpr int PrimeiroAcabado = 1001; // products 1001 … 1200, 10 raw materials each
constexpr int Acabados = 200;
constexpr int FinalConversao = 2000;
constexpr int PrimeiroPrincipal = 3001; // 50 principals with cuts
constexpr int Notas = 100000;

// Builds the data for all three measurements. Raw materials start with 1,000,000 units, far more
// than the rounds take, so stock does not run short. The costs 2, 1.5 and 2.5 in est are the
// source of the fixed costs in the bare statements. Each finished product uses ten raw materials,
// (a + j) % 50 + 1 for j from 0 to 9: ten consecutive values modulo 50, hence distinct. Product
// 1001 takes 2 to 11, while 1049 takes 50 and then 1 to 9.
void MontaBase()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    for (const char *sql :
         {"insert into par (parcod, pardes) values (9001, 'EMPRESA BENCH'), (9002, 'USUARIO')",
          "insert into emp (empparcod) values (9001)",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) values "
          "(9100, 'COMPRA', 'E', 'CO', 'GC', 'NF')",
          "insert into app (appcod, appdes) values (9001, 'MATERIA PRIMA') on conflict do "
          "nothing",
          "insert into marcas (marcascod, marcasdes) values (9001, 'MARCA BENCH')",
          "insert into pro (procod, prodes, proref, promarcascod) select g, 'PRODUTO ' || g, "
          "'REF' || g, 9001 from "
          "(select generate_series(1, 50) union all select generate_series(1001, 1200) union "
          "all select 2000 union all select generate_series(3001, 3050) union all select "
          "3101) s (g)",
          "insert into uve_base (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispven, "
          "uvedispentr) select procod, 'P', 'UNIDADE', 'UN', 1, 'S', 'S' from pro",
          "insert into est (estempparcod, estprocod, estqtde, estqtdecont, estdispven, "
          "estappcod, estcustocompra, estcustoreal, estvlnfultentr) select 9001, procod, "
          "case when procod <= 50 then 1000000 else 0 end, case when procod <= 50 then "
          "1000000 else 0 end, 'S', case when procod <= 50 then 9001 end, 2, 1.5, 2.5 from "
          "pro",
          "insert into icp (icpcod, icpdes) values (9001, 'MAO DE OBRA'), (9002, 'ENERGIA')",
          "insert into proacabado select g, 10 from generate_series(1001, 1200) g",
          "insert into promp select a, (a + j) % 50 + 1, 0.5 from generate_series(1001, 1200) "
          "a, generate_series(0, 9) j",
          "insert into proicp select a, i, 0.25 from generate_series(1001, 1200) a, "
          "generate_series(9001, 9002) i",
          "insert into procorte select g, 3101, 30 from generate_series(3001, 3050) g",
          // 100,000 entry invoices of two lines; one in twenty has a principal product, one
          // in a hundred of those is done already.
          "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, "
          "nfvl, nfdesaghorario) select 9001, 9002, g, '1', 9100, 'SA', date '2026-01-01' + "
          "g % 300, 100, case when g % 2000 = 0 then now() end from generate_series(1, "
          "100000) g",
          "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvemult, nfiuveun, "
          "nfiuvedes, nfiqtde, nfivl) select n.nfcod, s.seq, case when s.seq = 2 and n.nfnum "
          "% 20 = 0 then 3001 + n.nfnum % 50 else 1 + (n.nfnum + s.seq) % 50 end, u.uvecod, "
          "1, 'UN', 'UNIDADE', 10, 50 from nf n cross join (values (1), (2)) s (seq) join "
          "uve_base u on u.uveprocod = case when s.seq = 2 and n.nfnum % 20 = 0 then 3001 + "
          "n.nfnum % 50 else 1 + (n.nfnum + s.seq) % 50 end where n.nfopnfcod = 9100",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Usuario;
    // The bare order save passes the same "BENCH" to its last select, which leaves that login out.
    Sessao.Login = QStringLiteral("BENCH");
}

// Draws a key on the shared connection for an order the bare side will insert. Both callers do
// this before restarting the clock, and a number once drawn is not handed out again by the
// sequence, even if its transaction is rolled back.
int Proximo(const char *sequencia)
{
    return RetornaValorSQL(QStringLiteral("select nextval('") + QString::fromLatin1(sequencia) +
                           QStringLiteral("')"))
        .AsInteger();
}

// Removes one order from the detail rows up to its header, so that no row is left pointing to a
// deleted one. Called after the times and row counts are taken, it lets each side save into tables
// without the previous order.
void ApagaOrdem(int opcod)
{
    for (const char *sql :
         {"delete from opiicp where opiicpopiopcod = :0",
          "delete from opimp where opimpopiopcod = :0", "delete from opi where opiopcod = :0",
          "delete from op where opcod = :0"})
        ExecutaSQL(QString::fromLatin1(sql), opcod);
}

// One stock movement, shared by the exits and the entry of the bare conversion. The casts fix the
// parameter types, since the values travel as text and the server must choose the function by its
// argument types. As the calls below fill it, $2 is the product, $3 its packing, $6 the
// multiplier, $7 "S" for an exit or "E" for an entry, $9 the quantity and $12 the order number.
const char *SqlMovimento =
    "select f_insert_estmv($1,$2,$3,cast($4 as text),cast($5 as text),cast($6 as numeric),"
    "cast($7 as text),cast($8 as text),cast($9 as numeric),cast($10 as text),cast($11 as text),"
    "$12,$13,$14,$15,cast($16 as text))";

} // namespace

TEST(ProducaoBench, DesagregacaoConversaoEOrdem)
{
    MontaBase();
    const int rodadas = RodadasBench(5);
    // Opened after the seed, which has to be committed for a second connection to see it.
    PGconn *conn = ConexaoNuaEmpresa(TestDatabase::ConnectionString().constData(), Empresa);

    // --- Disaggregation candidates.
    std::vector<double> candidatas, candidatasNua;
    // Declared outside the block because the check and the printed summary need it after the form
    // is gone.
    int linhas = 0;
    {
        TFormDesagregacao f;
        // The bare side runs the form's own text, so a change to the screen's query reaches both
        // sides. It goes through PQexec without parameters, so the statement has to be complete as
        // it stands here, before the first Seleciona.
        const QByteArray sql = f.QueryFornNF->SQL().Text().toUtf8();
        for (int r = 0; r < rodadas; ++r) {
            QElapsedTimer t;
            t.start();
            f.Seleciona();
            // Every cell read as the grid paints it: without moving the screen's current
            // invoice (each move loads that invoice's items).
            TQuery *q = f.QueryFornNF;
            // Saved so that it can be put back after the walk; each round's Seleciona then runs
            // with the handler in place.
            const auto aoRolar = q->AfterScroll;
            q->AfterScroll = {};
            // Adding up the text lengths gives the cell reads a result that is used, in the check
            // at the end of the round.
            qint64 soma = 0;
            for (q->First(); !q->Eof(); q->Next())
                for (int c = 0; c < q->FieldCount(); ++c)
                    soma += q->Fields(c).AsString().size();
            q->AfterScroll = aoRolar;
            // The time covers the query and the reading of all cells, the same two steps as on the
            // bare side.
            candidatas.push_back(t.nsecsElapsed() / 1e6);
            linhas = q->RecordCount();

            t.restart();
            PGresult *res = PQexec(conn, sql.constData());
            // A failed statement ends the test here, with the server's message, before any value
            // is read from the result.
            ASSERT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQresultErrorMessage(res);
            qint64 somaNua = 0;
            // Each value is turned into a QString as AsString does on the other side, so both pay
            // for the conversion. PQgetvalue gives an empty string for a null, which adds zero.
            for (int i = 0; i < PQntuples(res); ++i)
                for (int c = 0; c < PQnfields(res); ++c)
                    somaNua += QString::fromUtf8(PQgetvalue(res, i, c)).size();
            EXPECT_EQ(PQntuples(res), linhas);
            // Freed before the clock is read, so releasing the result is part of the bare time.
            PQclear(res);
            candidatasNua.push_back(t.nsecsElapsed() / 1e6);
            EXPECT_GT(soma + somaNua, 0);
        }
    }
    // One invoice in 20 has a principal product and one in 2,000 is already done: 5,000 - 50 =
    // 4,950. Every multiple of 2,000 is also a multiple of 20, so the subtraction is exact.
    EXPECT_EQ(linhas, Notas / 20 - Notas / 2000);

    // --- A conversion of 50 sources into one product.
    TProdutoFinalConversao final;
    // "final" is a keyword only in certain positions of C++, so it can name a variable here.
    final.Produto = FinalConversao;
    final.Embalagem = RetornaValorSQL(QStringLiteral("select uvecod from uve_base where "
                                                     "uveprocod = :0"),
                                      FinalConversao)
                          .AsInteger();
    final.EmbalagemDes = QStringLiteral("UNIDADE");
    final.Unidade = QStringLiteral("UN");
    std::vector<TOrigemConversao> origens;
    std::vector<int> produtosConversao = {};
    // Each source gives 1 unit with multiplier 2, so the 50 sources make 50 × 1 × 2 = 100 units of
    // product 2000, the quantity of the bare entry.
    for (int p = 1; p <= MateriasPrimas; ++p) {
        TOrigemConversao o;
        o.Produto = p;
        o.Embalagem =
            RetornaValorSQL(QStringLiteral("select uvecod from uve_base where uveprocod = :0"), p)
                .AsInteger();
        o.EmbalagemDes = QStringLiteral("UNIDADE");
        o.Unidade = QStringLiteral("UN");
        o.Multiplicador = 2;
        o.Quantidade = 1;
        origens.push_back(o);
        produtosConversao.push_back(p);
    }
    // The product that receives the stock is locked and has its reservation recomputed along with
    // its sources, so the list holds 51 products.
    produtosConversao.push_back(FinalConversao);
    const QByteArray listaConversao = ListaArrayPg(produtosConversao);
    std::vector<double> conversao, conversaoNua;
    quint64 viagensConversao = 0;
    // Conversions are not undone between rounds. Each side takes its sources from the large seeded
    // stock and adds 100 units to product 2000, which the check after the loop relies on.
    for (int r = 0; r < rodadas; ++r) {
        const quint64 antes = dbvux().RoundTrips();
        QElapsedTimer t;
        t.start();
        GravaConversaoEstoque(final, origens);
        conversao.push_back(t.nsecsElapsed() / 1e6);
        // The count is read before the next key is drawn, as that query would add a trip.
        viagensConversao = std::max(viagensConversao, dbvux().RoundTrips() - antes);

        const QByteArray opcod = QByteArray::number(Proximo("op_opcod_seq"));
        // The stock rows are locked in product order, so two transactions locking the same
        // products wait for each other instead of deadlocking. The read that follows the locks
        // then sees quantities that no other transaction can change before the commit. Its
        // coalesce calls matter because one null column would make the whole difference null.
        std::vector<TEnvio> envios{
            {"begin", {}},
            {"select 1 from est where estempparcod = $1 and estprocod = any ($2::integer[]) "
             "order by estprocod for update",
             {"9001", listaConversao}},
            {"select e.estprocod, p.prodes, e.estqtde - coalesce(e.estqtderes, 0) - "
             "coalesce(e.estqtdebloq, 0) - coalesce(e.estqtdepend, 0) - "
             "coalesce(e.estqtdediverg, 0), coalesce(e.estcustocompra, 0), "
             "coalesce(e.estcustoreal, 0), coalesce(e.estvlnfultentr, 0) from est e join pro p "
             "on p.procod = e.estprocod where e.estempparcod = $1 and e.estprocod = any "
             "($2::integer[])",
             {"9001", listaConversao}},
            {"insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario, opacao) "
             "values ($1, 9001, 'PD', 9002, now(), 'INSERCAO')",
             {opcod}},
            {"insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values ($1, 2000, 100, "
             "100)",
             {opcod}}};
        for (const TOrigemConversao &o : origens)
            envios.push_back({"insert into opimp (opimpopiopcod,opimpopiprocod,opimpprocod,"
                              "opimpqtde) values ($1,$2,$3,$4)",
                              {opcod, "2000", QByteArray::number(o.Produto), "1"}});
        // One exit of 1 unit per source. The entry of all 100 units follows in a single movement,
        // so the bare side sends 51 movements in total.
        for (const TOrigemConversao &o : origens)
            envios.push_back(
                {SqlMovimento,
                 {"9001", QByteArray::number(o.Produto), QByteArray::number(o.Embalagem), "UNIDADE",
                  "UN", "1", "S", "GC", "1", OrigemConversao.toUtf8(),
                  "LANCAMENTO CONVERSÃO DE ESTOQUE  - Saida de Item de Conversão", opcod, "9002",
                  "9001", "0", "CONVERSÃO DE ESTOQUE"}});
        envios.push_back({SqlMovimento,
                          {"9001", "2000", QByteArray::number(final.Embalagem), "UNIDADE", "UN",
                           "1", "E", "GC", "100", OrigemConversao.toUtf8(),
                           "LANCAMENTO CONVERSÃO DE ESTOQUE  - Entrada de Item convertido", opcod,
                           "9002", "9001", "0", "CONVERSÃO DE ESTOQUE"}});
        // Costs per unit made, from the seeded 2, 1.5 and 2.5: 50 × 2 / 100 = 1, 50 × 1.5 / 100 =
        // 0.75 and 50 × 2.5 / 100 = 1.25.
        envios.push_back({"update est set estcustocompra = $1, estcustoreal = $2, estvlnfultentr "
                          "= $3 where estprocod = $4 and estempparcod = $5",
                          {"1", "0.75", "1.25", "2000", "9001"}});
        // Runs after the movements so that it works on the new quantities, inside the transaction
        // that still holds the row locks.
        envios.push_back({"select f_tratar_reserva($1, $2::integer[])", {"9001", listaConversao}});
        envios.push_back({"commit", {}});
        t.restart();
        Pipeline(conn, envios);
        conversaoNua.push_back(t.nsecsElapsed() / 1e6);
    }
    // Both sides add 100 units a round: with 5 rounds, 2 × 5 × 100 = 1,000. A conversion that was
    // skipped or booked a wrong quantity on either side shows up here.
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select estqtde from est where estprocod = 2000")).AsFloat(),
        2 * rodadas * 100.0);

    // --- A production order of 200 items (and one of 20, for the round trips).
    auto ordemPronta = [](TOrdemProducao &ordem, int itens) {
        ordem.Novo();
        for (int a = PrimeiroAcabado; a < PrimeiroAcabado + itens; ++a) {
            ordem.AbreComposicao(a);
            ordem.IncluiItem(a, QStringLiteral("PRODUTO %1").arg(a), QStringLiteral("UNIDADE"),
                             QStringLiteral("REF%1").arg(a), 10, 2, 0);
        }
    };
    quint64 viagens20 = 0;
    {
        TOrdemProducao ordem;
        ordemPronta(ordem, 20);
        // Taken after the order is filled, so the difference below holds the trips of Gravar
        // alone.
        const quint64 antes = dbvux().RoundTrips();
        const int opcod = ordem.Gravar(QStringLiteral("BENCH"));
        viagens20 = dbvux().RoundTrips() - antes;
        ApagaOrdem(opcod);
    }
    // The 200 finished products together use all 50 raw materials, so the bare side locks and
    // reserves the full list.
    std::vector<int> materias;
    for (int p = 1; p <= MateriasPrimas; ++p)
        materias.push_back(p);
    const QByteArray listaMaterias = ListaArrayPg(materias);
    std::vector<double> ordemTempos, ordemNua;
    // The closing check allows two trips more than at 20 items: 2,420 statements in batches of
    // 1,000 need three trips, while 242 need one.
    quint64 viagens200 = 0;
    for (int r = 0; r < rodadas; ++r) {
        TOrdemProducao ordem;
        ordemPronta(ordem, Acabados);
        const quint64 antes = dbvux().RoundTrips();
        QElapsedTimer t;
        t.start();
        const int gravada = ordem.Gravar(QStringLiteral("BENCH"));
        ordemTempos.push_back(t.nsecsElapsed() / 1e6);
        viagens200 = std::max(viagens200, dbvux().RoundTrips() - antes);
        // 200 items with 10 raw materials each must leave 2,000 rows, proof that the timed save
        // wrote the full order.
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from opimp where "
                                                 "opimpopiopcod = :0"),
                                  gravada)
                      .AsInteger(),
                  Acabados * 10);
        // Deleted before the bare side starts, so both save into tables without the other's order.
        ApagaOrdem(gravada);

        const QByteArray opcod = QByteArray::number(Proximo("op_opcod_seq"));
        // Positions in this list matter: entry 2 is sent a second time further down, and entries 3
        // and 6 get their product lists replaced before sending. A statement inserted among the
        // first seven shifts those indexes. The order number is new, so the first read and the two
        // deletes match no rows; they are there because the timed save is compared with the same
        // statements.
        std::vector<TEnvio> envios{
            {"select now()", {}},
            {"begin", {}},
            {"select m.opimpprocod, sum(greatest(coalesce(i.opiqtde, 0) - coalesce(i.opiqtdeate, "
             "0), 0) * coalesce(m.opimpqtde, 0)) from opimp m join opi i on i.opiopcod = "
             "m.opimpopiopcod and i.opiprocod = m.opimpopiprocod join op o on o.opcod = "
             "i.opiopcod where o.opcod = $1 and o.opsta in ('AA', 'SP') group by m.opimpprocod",
             {opcod}},
            {"select proicpprocod, coalesce(sum(proicpv), 0) from proicp where proicpprocod = "
             "any ($1::integer[]) group by proicpprocod",
             {"{1001}"}},
            {"insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario, opacao) "
             "values ($1, 9001, 'AA', 9002, now(), 'INSERCAO')",
             {opcod}},
            {"delete from opimp where opimpopiopcod = $1", {opcod}},
            {"delete from opi where opiopcod = $1 and not (opiprocod = any ($2::integer[]))",
             {opcod, "{1001}"}}};
        // The costs follow from the seed: ten materials × 0.5 × 2 = 10, plus two cost items of
        // 0.25, give 10.5; with the cost 1.5 it is 7.5 + 0.5 = 8. With a new order number the
        // conflict branch is not taken.
        for (int a = PrimeiroAcabado; a < PrimeiroAcabado + Acabados; ++a)
            envios.push_back(
                {"insert into opi (opiopcod,opiprocod,opiqtde,opiqtdeate,opiproacabqtde,"
                 "opicustocompra,opicustoreal,opicustomediocompra,opicustomedioreal) values "
                 "($1,$2,$3,$4,$5,$6,$7,$8,$9) on conflict (opiopcod, opiprocod) do update set "
                 "opiqtde = excluded.opiqtde, opiproacabqtde = excluded.opiproacabqtde, "
                 "opicustocompra = excluded.opicustocompra, opicustoreal = excluded.opicustoreal, "
                 "opicustomediocompra = excluded.opicustomediocompra, opicustomedioreal = "
                 "excluded.opicustomedioreal",
                 {opcod, QByteArray::number(a), "2", "0", "10", "10.5", "8", "10.5", "8"}});
        // Repeats the seed's formula for the materials of a product, so the two must change
        // together. The row costs are 0.5 × 2 = 1 and 0.5 × 1.5 = 0.75.
        for (int a = PrimeiroAcabado; a < PrimeiroAcabado + Acabados; ++a)
            for (int j = 0; j < 10; ++j)
                envios.push_back(
                    {"insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, "
                     "opimpvl, opimppercdesc, opimpvlven, opimpreprocesso, opimpcustocompra, "
                     "opimpcustoreal, opimpcustomediocompra, opimpcustomedioreal) values "
                     "($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12)",
                     {opcod, QByteArray::number(a), QByteArray::number((a + j) % 50 + 1), "0.5",
                      "0", "0", "0", "S", "1", "0.75", "1", "0.75"}});
        // Copies the two seeded cost items of each product, 400 rows in all, without bringing them
        // to the client.
        for (int a = PrimeiroAcabado; a < PrimeiroAcabado + Acabados; ++a)
            envios.push_back({"insert into opiicp (opiicpopiopcod,opiicpopiprocod,opiicpicpcod,"
                              "opiicpicpv) select $1, $2, proicpicpcod, proicpv from proicp where "
                              "proicpprocod = $2 on conflict do nothing",
                              {opcod, QByteArray::number(a)}});
        envios.push_back({"update op set opobs = $1, opacao = $2 where opcod = $3 and "
                          "opempparcod = $4",
                          {"BENCH", "INSERCAO", opcod, "9001"}});
        // The same read as before the inserts, now with rows to find. Each material stands in
        // 2,000 / 50 = 40 rows that need 2 × 0.5 = 1 unit each, so it returns 40 per material.
        envios.push_back(envios[2]);
        envios.push_back({"select 1 from est where estempparcod = $1 and estprocod = any "
                          "($2::integer[]) order by estprocod for update",
                          {"9001", listaMaterias}});
        // Comes after the locks and before the read of the available stock, which therefore
        // already reflects the new reservation.
        envios.push_back({"select f_tratar_reserva($1, $2::integer[])", {"9001", listaMaterias}});
        envios.push_back({"select e.estprocod, p.prodes, e.estqtde - coalesce(e.estqtderes, 0) - "
                          "coalesce(e.estqtdebloq, 0) - coalesce(e.estqtdepend, 0) - "
                          "coalesce(e.estqtdediverg, 0) from est e join pro p on p.procod = "
                          "e.estprocod where e.estempparcod = $1 and e.estprocod = any "
                          "($2::integer[]) order by e.estprocod",
                          {"9001", listaMaterias}});
        envios.push_back({"select distinct u.usufunparcod from usu u join priv p on "
                          "p.privusulogin = u.usulogin where lower(p.privmenuform) = 'formnfep' "
                          "and upper(u.usulogin) <> upper($1) order by 1",
                          {"BENCH"}});
        envios.push_back({"commit", {}});
        // The item list of the bare side names every item.
        std::vector<int> itens;
        for (int a = PrimeiroAcabado; a < PrimeiroAcabado + Acabados; ++a)
            itens.push_back(a);
        // Replaces the one-product list {1001} in the cost read; without this the bare side would
        // read the costs of a single product and do less work than the save it is measured
        // against.
        envios[3].valores[0] = ListaArrayPg(itens);
        // The delete keeps the products named here, so it has to list all items of the order.
        envios[6].valores[1] = ListaArrayPg(itens);
        t.restart();
        Pipeline(conn, envios);
        ordemNua.push_back(t.nsecsElapsed() / 1e6);
        // Counted through the shared connection, which sees the bare side's rows only once they
        // are committed.
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from opimp where "
                                                 "opimpopiopcod = :0"),
                                  opcod.toInt())
                      .AsInteger(),
                  Acabados * 10);
        ApagaOrdem(opcod.toInt());
    }
    PQfinish(conn);

    // Medians keep one slow or fast round from deciding the ratio.
    const double mc = Mediana(candidatas), bc = Mediana(candidatasNua);
    const double mv = Mediana(conversao), bv = Mediana(conversaoNua);
    const double mo = Mediana(ordemTempos), bo = Mediana(ordemNua);
    std::printf("Disaggregation candidates (%d of %d entry invoices): %.1f ms; bare libpq %.1f "
                "ms; %.2fx\n",
                linhas, Notas, mc, bc, mc / bc);
    std::printf("Conversion of %d sources: %.1f ms in %llu round trips; bare libpq pipeline %.1f "
                "ms; %.2fx\n",
                MateriasPrimas, mv, static_cast<unsigned long long>(viagensConversao), bv, mv / bv);
    std::printf("Production order of %d items x 10 raw materials: %.1f ms in %llu round trips "
                "(%llu at 20 items); bare libpq pipeline %.1f ms; %.2fx\n",
                Acabados, mo, static_cast<unsigned long long>(viagens200),
                static_cast<unsigned long long>(viagens20), bo, mo / bo);
    // The limits compare times from the same run, so they depend on the ratio and not on the speed
    // of the machine.
    EXPECT_LE(mc, 1.5 * bc);
    EXPECT_LE(mv, 2 * bv);
    EXPECT_LE(mo, 2 * bo);
    // The same round trips whatever the items, but for the data layer's batches, which send at
    // most 1,000 statements a trip (2,420 statements at 200 items, 242 at 20).
    EXPECT_LE(viagens200, viagens20 + 2);
}
