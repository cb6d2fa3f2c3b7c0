// Compares the data layer with bare libpq on the same server:
//   - opening a 10,000-row × 20-column SELECT through TQuery against PQexecParams plus reading
//     every cell;
//   - 1,000 rows appended to a cached TQuery and applied through TUpdateSQL in one transaction
//     against 1,000 executions of one prepared INSERT in one transaction.
// The server is the one libpq finds through the environment (PGHOST, PGPORT, PGUSER); the
// database is $ORVALEK_BENCH_DB (default "postgres"). Only temporary tables are created.
//     scripts/pg-local run build/bench/db/db_bench

#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <libpq-fe.h>
#include <stdexcept>

namespace {

QByteArray Conninfo()
{
    const char *db = std::getenv("ORVALEK_BENCH_DB");
    return "dbname=" + QByteArray(db && *db ? db : "postgres");
}

const char *const kSelect = "select * from bench_rows order by id";

// One shared connection for the layer and one for bare libpq, each with its own temp tables.
struct Fixture
{
    TDatabase db;
    PGconn *raw = nullptr;

    Fixture()
    {
        db.SetConnectionString(Conninfo());
        db.Open();
        raw = PQconnectdb(Conninfo().constData());
        if (PQstatus(raw) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(raw));
        const QStringList setup = {
            QStringLiteral(
                "create temp table bench_rows as"
                " select g as id, g * 7 as c01, (g * 1.25)::numeric(12,2) as c02,"
                " g / 3.0::float8 as c03, ('Descrição do produto ' || g)::varchar(60) as c04,"
                " 'ação ' || md5(g::text) as c05, date '2024-01-01' + (g % 365) as c06,"
                " timestamp '2024-01-01 08:00' + g * interval '1 min' as c07, (g % 2 = 0) as c08,"
                " 'X'::char(1) as c09, g::bigint * 1000 as c10, (g % 100)::smallint as c11,"
                " ('Rua ' || g)::varchar(40) as c12, (g * 0.01)::numeric(12,4) as c13,"
                " 'S'::char(1) as c14, ('obs ' || g)::varchar(100) as c15, g % 17 as c16,"
                " (g * 2.5)::float8 as c17, date '2023-06-01' as c18,"
                " ('cidade ' || (g % 50))::varchar(40) as c19"
                " from generate_series(1, 10000) g"),
            QStringLiteral("create temp table bench_ins (id int primary key, des varchar(40),"
                           " qtde numeric(12,3), preco numeric(12,2), dt date)")};
        for (const QString &sql : setup) {
            db.Execute(sql);
            PGresult *r = PQexec(raw, sql.toUtf8().constData());
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                throw std::runtime_error(PQresultErrorMessage(r));
            PQclear(r);
        }
    }
    ~Fixture() { PQfinish(raw); }

    static Fixture &Get()
    {
        static Fixture f;
        return f;
    }
};

void BM_OpenTQuery(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    TQuery q(&f.db);
    q.SQL().SetText(QString::fromLatin1(kSelect));
    for (auto _ : state) {
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
        q.Close();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_OpenTQuery)->Unit(benchmark::kMillisecond);

void BM_OpenBareLibpq(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    for (auto _ : state) {
        PGresult *r = PQexecParams(f.raw, kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            state.SkipWithError(PQresultErrorMessage(r));
        long total = 0;
        const int rows = PQntuples(r);
        const int cols = PQnfields(r);
        for (int i = 0; i < rows; ++i) {
            for (int c = 0; c < cols; ++c) {
                if (!PQgetisnull(r, i, c))
                    total += PQgetlength(r, i, c) + *PQgetvalue(r, i, c);
            }
        }
        benchmark::DoNotOptimize(total);
        PQclear(r);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_OpenBareLibpq)->Unit(benchmark::kMillisecond);

void BM_CachedInsertsApplied(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    TUpdateSQL us;
    us.InsertSQL().SetText(QStringLiteral("insert into bench_ins (id, des, qtde, preco, dt)\n"
                                          "values (:id, :des, :qtde, :preco, :dt)"));
    TQuery q(&f.db);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    q.SQL().SetText(QStringLiteral("select id, des, qtde, preco, dt from bench_ins where false"));
    for (auto _ : state) {
        state.PauseTiming();
        f.db.Execute(QStringLiteral("truncate bench_ins"));
        state.ResumeTiming();
        q.Open();
        TField &id = q.Fields(0);
        TField &des = q.Fields(1);
        TField &qtde = q.Fields(2);
        TField &preco = q.Fields(3);
        TField &dt = q.Fields(4);
        for (int i = 1; i <= 1000; ++i) {
            q.Append();
            id.SetAsInteger(i);
            des.SetAsString(QStringLiteral("Item nº %1").arg(i));
            qtde.SetAsFloat(i * 0.5);
            preco.SetAsFloat(i * 1.99);
            dt.SetAsDate(QDate(2024, 1, 1).addDays(i % 300));
            q.Post();
        }
        f.db.StartTransaction();
        q.ApplyUpdates();
        f.db.Commit();
        q.CommitUpdates();
        q.Close();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CachedInsertsApplied)->Unit(benchmark::kMillisecond);

void BM_PreparedInsertsBareLibpq(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    for (auto _ : state) {
        state.PauseTiming();
        PQclear(PQexec(f.raw, "truncate bench_ins"));
        PQclear(PQexec(f.raw, "deallocate all"));
        state.ResumeTiming();
        PQclear(PQexec(f.raw, "begin"));
        PQclear(PQprepare(
            f.raw, "ins",
            "insert into bench_ins (id, des, qtde, preco, dt) values ($1, $2, $3, $4, $5)", 5,
            nullptr));
        for (int i = 1; i <= 1000; ++i) {
            const QByteArray id = QByteArray::number(i);
            const QByteArray des = QStringLiteral("Item nº %1").arg(i).toUtf8();
            const QByteArray qtde = QByteArray::number(i * 0.5);
            const QByteArray preco = QByteArray::number(i * 1.99);
            const QByteArray dt =
                QDate(2024, 1, 1).addDays(i % 300).toString(Qt::ISODate).toLatin1();
            const char *values[] = {id.constData(), des.constData(), qtde.constData(),
                                    preco.constData(), dt.constData()};
            PGresult *r = PQexecPrepared(f.raw, "ins", 5, values, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
        }
        PQclear(PQexec(f.raw, "commit"));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PreparedInsertsBareLibpq)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
