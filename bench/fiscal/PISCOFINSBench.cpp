// "&Selecionar" of the PIS/COFINS report screen over the generated month (the exits of March
// 2024, species "NF": 14,000 invoices of ten items, two thirds of the items taxed, some with a
// base reduction): the invoice list and its five totals, then the list read as the grid shows it
// (every cell's display text), against its floor: the same two statements with the same bound
// values, recorded from the screen by the data layer's trace, through bare libpq, every cell read.
// The two sides alternate round by round; the counters give each side's median and the ratios.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_piscofins"), dropped and created again.
//     scripts/pg-local run build-bench/bench/fiscal/fiscal_piscofins_bench

#include "../common/CelulasQuery.h"
#include "../common/ComandoNuaBench.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "ComandosGravados.h"
#include "GeradorMesFiscal.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "fiscal/listings/FormLFPISCOFINS.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/RadioGroup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

PGconn *Conexao = nullptr;
std::unique_ptr<QTemporaryDir> Pasta;

void Prepara()
{
    TTamanhoMesFiscal tamanho;
    Conexao = CriaBancoMesFiscal(NomeBancoBench("orvalek_bench_piscofins"), tamanho);
    // The month's PIS/COFINS: two items in three taxed, one in five of those with a reduction.
    PQclear(ExecutaComandoNua(
        Conexao, "update nfi set nfialiqpis = 1.65, nfipis = 1.65, nfialiqcofins = 7.6, nficofins "
                 "= 7.6, nfipis_percred = case when nfiseq % 5 = 0 then 40 end where nfiseq % 3 "
                 "<> 0"));
    PQclear(ExecutaComandoNua(Conexao, "analyze nfi"));
    Pasta = std::make_unique<QTemporaryDir>();
    qputenv("ORVALEK_HOME", Pasta->filePath(QStringLiteral("programa")).toUtf8());
    dbvux().SetConnectionString(QByteArray("host=") + PQhost(Conexao) + " port=" + PQport(Conexao) +
                                " dbname=" + PQdb(Conexao) + " user=" + PQuser(Conexao));
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
}

void BM_SelecionaNotas(benchmark::State &state)
{
    TFormLFPISCOFINS tela;
    tela.rgNatureza->SetItemIndex(1);
    tela.Dti->SetDate(InicioMesFiscal());
    tela.Dtf->SetDate(FimMesFiscal());

    // The floor's statements: the two the screen sends, as it sends them.
    std::vector<TComandoGravado> comandos;
    GravaComandos(comandos,
                  [](const QByteArray &sql) { return sql.contains("join nfi on nfnum"); });
    tela.SelecionaNotas();
    SetStatementTrace({});
    if (comandos.size() != 2)
        throw std::runtime_error("esperados os dois comandos da seleção");
    const int notas = tela.QueryNF->RecordCount();

    TRodadasAlternadas rodadas("selecao", "nua");
    size_t celulas = 0;
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                tela.SelecionaNotas();
                benchmark::DoNotOptimize(LeTextosGradeQuery(tela.QueryNF));
            },
            [&] {
                for (const TComandoGravado &c : comandos) {
                    std::vector<const char *> v;
                    std::vector<int> tamanhos;
                    for (size_t i = 0; i < c.Valores.size(); ++i) {
                        v.push_back(c.Nulos[i] ? nullptr : c.Valores[i].constData());
                        tamanhos.push_back(int(c.Valores[i].size()));
                    }
                    PGresult *r =
                        PQexecParams(Conexao, c.Sql.constData(), int(v.size()), c.Tipos.data(),
                                     v.data(), tamanhos.data(), nullptr, 0);
                    if (PQresultStatus(r) != PGRES_TUPLES_OK)
                        throw std::runtime_error(PQresultErrorMessage(r));
                    for (int l = 0; l < PQntuples(r); ++l)
                        for (int col = 0; col < PQnfields(r); ++col)
                            celulas += size_t(PQgetlength(r, l, col)) + PQgetisnull(r, l, col);
                    PQclear(r);
                }
                benchmark::DoNotOptimize(celulas);
            });
    }
    rodadas.Registra(state);
    state.counters["notas"] = notas;
}
BENCHMARK(BM_SelecionaNotas)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
