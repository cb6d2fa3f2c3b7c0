// Compares the data layer with bare libpq on the same server, fairly: both sides run once to
// warm up, then in alternating rounds (layer, libpq, layer, libpq …) in one process, so that
// the allocator, the caches and the server see them alike; medians are reported.
//   - Opening an N-row × 20-column SELECT (N = 10,000, 100,000 and 1,000,000) through TQuery
//     (the rows read into the dataset's store) against PQexecParams plus reading every cell,
//     the time per row, and the memory each holds per row (the store against the libpq
//     result, PQresultMemorySize).
//   - 1,000 rows appended to a cached TQuery and applied through TUpdateSQL in one
//     transaction (a pipelined batch) against the same prepared inserts sent by bare libpq in
//     pipeline mode from the same values (the floor: each value written out as text, then sent),
//     and one by one; and the apply alone (begin, ApplyUpdates, commit) against the pipeline
//     with its texts made beforehand.
// The server is the one libpq finds through the environment (PGHOST, PGPORT, PGUSER); the
// database is $ORVALEK_BENCH_DB (default "postgres"); ORVALEK_BENCH_ROUNDS rounds (default 7;
// 3 for a million rows), ORVALEK_BENCH_MAX_ROWS caps the sizes. Only temporary tables are made.
//     scripts/pg-local run build-release/bench/db/db_bench

#include "platform/db/PgLink.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

QByteArray Conninfo()
{
    const char *db = std::getenv("ORVALEK_BENCH_DB");
    return "dbname=" + QByteArray(db && *db ? db : "postgres");
}

int EnvInt(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

void Check(PGresult *r, ExecStatusType expected = PGRES_COMMAND_OK)
{
    if (PQresultStatus(r) != expected) {
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(message);
    }
    PQclear(r);
}

double Seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs a and b once each to warm up, then `rounds` times alternately; medians in seconds.
std::pair<double, double> Interleaved(int rounds, const std::function<void()> &a,
                                      const std::function<void()> &b)
{
    a();
    b();
    std::vector<double> ta;
    std::vector<double> tb;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            ta.push_back(Seconds(a));
            tb.push_back(Seconds(b));
        } else {
            tb.push_back(Seconds(b));
            ta.push_back(Seconds(a));
        }
    }
    return {Median(ta), Median(tb)};
}

const char *const kCreate =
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
    " from generate_series(1, %1) g";

void OpenCase(TDatabase &db, PGconn *raw, int rows, int rounds)
{
    const QString create = QString::fromLatin1(kCreate).arg(rows);
    db.Execute(QStringLiteral("drop table if exists bench_rows"));
    db.Execute(create);
    Check(PQexec(raw, "drop table if exists bench_rows"));
    Check(PQexec(raw, create.toUtf8().constData()));
    const char *select = "select * from bench_rows order by id";

    TQuery q(&db);
    q.SQL().SetText(QString::fromLatin1(select));
    size_t libpqBytes = 0;
    auto layer = [&] {
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
        q.Close();
    };
    auto bare = [&] {
        PGresult *r = PQexecParams(raw, select, 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            throw std::runtime_error(PQresultErrorMessage(r));
        long total = 0;
        const int n = PQntuples(r);
        const int cols = PQnfields(r);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < cols; ++c) {
                if (!PQgetisnull(r, i, c))
                    total += PQgetlength(r, i, c) + *PQgetvalue(r, i, c);
            }
        }
        benchmark::DoNotOptimize(total);
        libpqBytes = PQresultMemorySize(r);
        PQclear(r);
    };
    const auto [tq, tb] = Interleaved(rounds, layer, bare);
    q.Open();
    const double storeBytes = double(q.StoreBytes()) / rows;
    q.Close();
    std::printf("open %8d rows x 20 | TQuery %9.1f ms %5.2f us/row | libpq %9.1f ms %5.2f us/row "
                "| ratio %4.2fx | bytes/row store %6.0f libpq %6.0f ratio %4.2fx\n",
                rows, tq * 1e3, tq * 1e6 / rows, tb * 1e3, tb * 1e6 / rows, tq / tb, storeBytes,
                double(libpqBytes) / rows, storeBytes / (double(libpqBytes) / rows));
    std::fflush(stdout);
    db.Execute(QStringLiteral("drop table bench_rows"));
    Check(PQexec(raw, "drop table bench_rows"));
}

struct Row
{
    QByteArray id, des, qtde, preco, dt;
};

std::vector<Row> InsertRows()
{
    std::vector<Row> rows;
    for (int i = 1; i <= 1000; ++i) {
        rows.push_back({QByteArray::number(i), QStringLiteral("Item nº %1").arg(i).toUtf8(),
                        QByteArray::number(i * 0.5), QByteArray::number(i * 1.99),
                        QDate(2024, 1, 1).addDays(i % 300).toString(Qt::ISODate).toLatin1()});
    }
    return rows;
}

void ApplyCase(TDatabase &db, PGconn *raw, int rounds)
{
    const char *create = "create temp table bench_ins (id int primary key, des varchar(40),"
                         " qtde numeric(12,3), preco numeric(12,2), dt date)";
    db.Execute(QString::fromLatin1(create));
    Check(PQexec(raw, create));
    const char *insert =
        "insert into bench_ins (id, des, qtde, preco, dt) values ($1, $2, $3, $4, $5)";
    Check(PQprepare(raw, "ins", insert, 5, nullptr));
    const std::vector<Row> rows = InsertRows();

    TUpdateSQL us;
    us.InsertSQL().SetText(QStringLiteral("insert into bench_ins (id, des, qtde, preco, dt)\n"
                                          "values (:id, :des, :qtde, :preco, :dt)"));
    TQuery q(&db);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    q.SQL().SetText(QStringLiteral("select id, des, qtde, preco, dt from bench_ins where false"));
    quint64 trips = 0;
    std::vector<double> applyOnly; // the layer's begin, apply and commit, per run
    auto layer = [&] {
        db.Execute(QStringLiteral("truncate bench_ins"));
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
        const quint64 before = db.RoundTrips();
        applyOnly.push_back(Seconds([&] {
            db.StartTransaction();
            q.ApplyUpdates();
            db.Commit();
        }));
        trips = db.RoundTrips() - before;
        q.CommitUpdates();
        q.Close();
    };
    // The bare pipeline of prepared inserts, its parameters given as texts (`values` builds them
    // for each row).
    auto pipeline = [&](const std::function<Row(int)> &values) {
        Check(PQexec(raw, "truncate bench_ins"));
        // BEGIN goes with the inserts, as the layer sends it; the commit follows once every
        // answer was read, as the layer's does.
        PQenterPipelineMode(raw);
        PQsendQueryParams(raw, "begin", 0, nullptr, nullptr, nullptr, nullptr, 0);
        for (int i = 1; i <= 1000; ++i) {
            const Row r = values(i);
            const char *texts[] = {r.id.constData(), r.des.constData(), r.qtde.constData(),
                                   r.preco.constData(), r.dt.constData()};
            PQsendQueryPrepared(raw, "ins", 5, texts, nullptr, nullptr, 0);
        }
        PQpipelineSync(raw);
        for (int i = 0; i < 1001; ++i) {
            Check(PQgetResult(raw));
            PQgetResult(raw);
        }
        Check(PQgetResult(raw), PGRES_PIPELINE_SYNC);
        PQexitPipelineMode(raw);
        Check(PQexec(raw, "commit"));
    };
    // The floor does the same work as the layer: from the program's values (a number, a text,
    // two quantities, a date) to the committed rows, each value written out as the text libpq
    // sends.
    auto pipelined = [&] {
        pipeline([](int i) {
            char buffer[64];
            Row r;
            r.id = QByteArray::number(i);
            std::snprintf(buffer, sizeof buffer, "Item nº %d", i);
            r.des = buffer;
            std::snprintf(buffer, sizeof buffer, "%.15g", i * 0.5);
            r.qtde = buffer;
            std::snprintf(buffer, sizeof buffer, "%.15g", i * 1.99);
            r.preco = buffer;
            const QDate d = QDate(2024, 1, 1).addDays(i % 300);
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year(), d.month(), d.day());
            r.dt = buffer;
            return r;
        });
    };
    // The rows' texts made beforehand: the statements alone, against the layer's apply alone.
    auto pipelinedReady = [&] { pipeline([&rows](int i) { return rows[size_t(i - 1)]; }); };
    auto oneByOne = [&] {
        Check(PQexec(raw, "truncate bench_ins"));
        Check(PQexec(raw, "begin"));
        for (const Row &r : rows) {
            const char *values[] = {r.id.constData(), r.des.constData(), r.qtde.constData(),
                                    r.preco.constData(), r.dt.constData()};
            Check(PQexecPrepared(raw, "ins", 5, values, nullptr, nullptr, 0));
        }
        Check(PQexec(raw, "commit"));
    };
    // The layer and both pipelines in turns in one loop (the order rotating), so that all three
    // see the machine alike; then the layer against one statement at a time.
    layer();
    pipelined();
    pipelinedReady();
    applyOnly.clear();
    std::vector<double> tl, tpv, trv;
    for (int i = 0; i < rounds; ++i) {
        for (int k = 0; k < 3; ++k) {
            switch ((i + k) % 3) {
            case 0:
                tl.push_back(Seconds(layer));
                break;
            case 1:
                tpv.push_back(Seconds(pipelined));
                break;
            default:
                trv.push_back(Seconds(pipelinedReady));
            }
        }
    }
    const double tq = Median(tl), tp = Median(tpv), tr = Median(trv), ta = Median(applyOnly);
    const auto [tq2, to] = Interleaved(rounds, layer, oneByOne);
    std::printf("apply 1000 inserts | TQuery %6.1f ms (%llu round trips with begin/commit) | "
                "libpq pipelined %6.1f ms | ratio %4.2fx | libpq one by one %6.1f ms | ratio "
                "%4.2fx\n",
                tq * 1e3, static_cast<unsigned long long>(trips), tp * 1e3, tq / tp, to * 1e3,
                tq2 / to);
    std::printf("apply alone       | TQuery begin+ApplyUpdates+commit %6.1f ms | libpq pipelined, "
                "texts made beforehand %6.1f ms | ratio %4.2fx\n",
                ta * 1e3, tr * 1e3, ta / tr);
    std::fflush(stdout);
}

} // namespace

int main()
{
    try {
        TDatabase db;
        db.SetConnectionString(Conninfo());
        db.Open();
        PGconn *raw = PQconnectdb(Conninfo().constData());
        if (PQstatus(raw) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(raw));
        PQsetNoticeProcessor(
            raw, [](void *, const char *) {}, nullptr);
        Check(PQexec(raw, "set DateStyle to 'ISO, YMD'"));
        const int rounds = EnvInt("ORVALEK_BENCH_ROUNDS", 7);
        const int maxRows = EnvInt("ORVALEK_BENCH_MAX_ROWS", 1000000);
        for (int rows : {10000, 100000, 1000000}) {
            if (rows <= maxRows)
                OpenCase(db, raw, rows, rows >= 1000000 ? std::max(3, rounds / 2) : rounds);
        }
        ApplyCase(db, raw, rounds);
        PQfinish(raw);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "db_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
