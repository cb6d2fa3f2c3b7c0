// The service-note search ("Busca", TFormPVServBusca::Selecionar) over 100,000 notes against the
// same statement with the same bound values through bare libpq, every cell read, the two sides
// alternated round by round in one run (medians and the ratio's range as counters).
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_notas_servico") is dropped and made from
// the product generator (2,000 products, one company) with PreparaVendas, PreparaFaturamento (no
// orders) and PreparaNotasServico (100,000 notes: a third billed and authorised, a tenth entries,
// the rest open). The search runs with the three status boxes ticked (every note of the company)
// and again with "Aberto" alone, as the dialog opens.
//     scripts/pg-local run build/bench/invoicing/invoicing_notas_servico_busca_bench
// Goal: the dialog within 2x the bare statement.

#include "../common/ConexaoBench.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "invoicing/service_notes/FormPVServBusca.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/CheckBox.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Notas = 100000;

PGconn *Conexao = nullptr;
QByteArray Banco;
std::unique_ptr<TFormPVServBusca> Busca;

void Prepara()
{
    Banco = NomeBancoBench("orvalek_bench_notas_servico");
    Conexao = CriaBancoFaturamento(Banco, 2000, 0, 1);
    PreparaNotasServico(Conexao, Notas);
    AbreConexaoBench(Banco);
    Busca = std::make_unique<TFormPVServBusca>();
}

// The dialog's statement as it stands, its parameters as libpq text values.
struct TBuscaNua
{
    QByteArray Texto;
    std::vector<QByteArray> Valores;
    std::vector<const char *> Ponteiros;

    explicit TBuscaNua(TQuery &q)
    {
        const TParsedSql sql = ParseSqlParams(q.SQL().Text());
        Texto = sql.Text;
        for (const QString &nome : sql.Names)
            Valores.push_back(q.ParamByName(nome).Value().AsString().toUtf8());
        for (const QByteArray &v : Valores)
            Ponteiros.push_back(v.constData());
    }

    int Executa() const
    {
        PGresult *r = PQexecParams(Conexao, Texto.constData(), int(Ponteiros.size()), nullptr,
                                   Ponteiros.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            throw std::runtime_error(PQresultErrorMessage(r));
        benchmark::DoNotOptimize(LeTodasCelulas(r));
        const int linhas = PQntuples(r);
        PQclear(r);
        return linhas;
    }
};

void Rodadas(benchmark::State &state, bool todos)
{
    TFormPVServBusca &f = *Busca;
    f.cbAP->SetChecked(true);
    f.cbFT->SetChecked(todos);
    f.cbSA->SetChecked(todos);
    f.Selecionar(); // the data layer prepares its statements once per connection
    const TBuscaNua nua(*f.QueryLoc);
    const int linhas = f.QueryLoc->RecordCount();
    if (nua.Executa() != linhas || linhas == 0) {
        state.SkipWithError("os dois lados não trazem as mesmas notas");
        return;
    }
    TRodadasAlternadas rodadas("busca", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { f.Selecionar(); }, [&] { benchmark::DoNotOptimize(nua.Executa()); });
    rodadas.Registra(state);
    state.counters["notas"] = linhas;
}

void BM_BuscaTodosStatus(benchmark::State &state)
{
    Rodadas(state, true);
}
BENCHMARK(BM_BuscaTodosStatus)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BuscaAbertas(benchmark::State &state)
{
    Rodadas(state, false);
}
BENCHMARK(BM_BuscaAbertas)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<void (*)(), QApplication>(argc, argv, Prepara);
}
