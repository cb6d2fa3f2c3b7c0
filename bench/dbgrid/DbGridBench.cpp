// Opening a 10,000-row query into a data grid that is on screen (offscreen platform): the
// query's fetch, the grid's new layout and the painting of the visible rows, against the same
// query opened with no control attached.
// The server is the one libpq finds through the environment (PGHOST, PGPORT, PGUSER); the
// database is $ORVALEK_BENCH_DB (default "postgres"). Only a temporary table is created.
//     scripts/pg-local run build/bench/dbgrid/dbgrid_bench

#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const char *const kSelect = "select * from grid_rows order by codigo";

struct Fixture
{
    TDatabase db;

    Fixture()
    {
        const char *name = std::getenv("ORVALEK_BENCH_DB");
        db.SetConnectionString("dbname=" + QByteArray(name && *name ? name : "postgres"));
        db.Open();
        db.Execute(QStringLiteral(
            "create temp table grid_rows as"
            " select g as codigo, ('Produto ' || g)::varchar(60) as descricao,"
            " (g * 1.25)::numeric(12,2) as preco, date '2024-01-01' + (g % 365) as cadastro,"
            " (g % 2 = 0) as ativo, ('Fornecedor ' || (g % 80))::varchar(40) as fornecedor"
            " from generate_series(1, 10000) g"));
    }

    static Fixture &Get()
    {
        static Fixture f;
        return f;
    }
};

void BM_OpenQueryAlone(benchmark::State &state)
{
    TQuery q(&Fixture::Get().db);
    q.SQL().SetText(QString::fromLatin1(kSelect));
    for (auto _ : state) {
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
        q.Close();
    }
}
BENCHMARK(BM_OpenQueryAlone)->Unit(benchmark::kMillisecond);

void BM_OpenQueryIntoShownGrid(benchmark::State &state)
{
    TForm form;
    form.resize(900, 600);
    TQuery q(&Fixture::Get().db);
    q.SQL().SetText(QString::fromLatin1(kSelect));
    TDataSource source;
    source.SetDataSet(&q);
    auto *grid = new TDBGrid(&form);
    grid->setGeometry(0, 0, 900, 600);
    grid->SetDataSource(&source);
    form.Show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        q.Open();
        grid->viewport()->repaint(); // the visible rows painted now, not at the next event
        QCoreApplication::processEvents();
        if (grid->model()->rowCount() != 10000)
            state.SkipWithError("the grid does not show the 10,000 rows");
        state.PauseTiming();
        q.Close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenQueryIntoShownGrid)->Unit(benchmark::kMillisecond);

} // namespace
