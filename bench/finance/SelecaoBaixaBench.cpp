// The selection of TFormBaiRC over 20,000 open receivable documents, half of them late, through
// the data layer (TQuery on the shared connection, every cell read), alternated round by round in
// one run with the same statement and company through bare libpq (every cell read), in two cases:
// - with the interest columns (conf_sug_valor_juros on: one lateral row of "f_calc_juros" per
//   document, the interest and the late fee up to today);
// - the same statement without them.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_selecao_baixa" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_selecao_baixa_bench

#include "../common/CelulasQuery.h"
#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/FormBaiRC.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>

namespace {

constexpr int Empresa = 1;
constexpr int Documentos = 20000;

PGconn *Conexao = nullptr;

void Prepara()
{
    if (Conexao)
        return;
    const QByteArray banco = NomeBancoBench("orvalek_bench_selecao_baixa");
    Conexao = CriaBancoBench(banco);
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA'), (2, 'CLIENTE'), (3, "
             "'VENDEDOR')",
             "insert into emp (empparcod) values (1)",
             "insert into rca (rcaparcod) values (3)",
             "insert into conf (confempparcod, conf_tx_juros, conf_mora) values (1, 3, 2)",
             "insert into tc (tccod, tcdes, tclancx) values (1, 'DINHEIRO', 'S')",
             "insert into ban (bancod, bandes) values (1, 'BANCO')",
             "insert into conta (conta_id, conta_descricao, conta_tipo) values (1, 'VENDAS', "
             "'R')",
             // 20,000 open documents, the odd ones late by 1 to 60 days, the even ones not yet
             // due; and 20,000 settled ones the selection passes over.
             "insert into doc (doccod, docempparcod, doctipo, docdevparcod, docrcaparcod, docsta, "
             "docv, doctccod, doc_conta_id, docbancod, docnum, doc_notafiscal, docparc, docdlan, "
             "docdvenc) select nextval('seq_doc'), 1, 'CRC', 2, 3, 'LA', 100 + g % 50, 1, 1, 1, "
             "'D' || g, '' || g, '1', current_date - 90, current_date + case when g % 2 = 1 then "
             "-(1 + g % 60) else 1 + g % 60 end from generate_series(1, 20000) g",
             "insert into doc (doccod, docempparcod, doctipo, docdevparcod, docsta, docv, "
             "doctccod, doc_conta_id, docdvenc) select nextval('seq_doc'), 1, 'CRC', 2, 'BA', 100, "
             "1, 1, current_date - 200 from generate_series(1, 20000) g",
             "analyze",
         })
        ExecutaBench(Conexao, sql);
    Conexao = ConexaoFrescaNoLugar(Conexao); // the floor reads on a fresh backend
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(Empresa);
}

// The selection, with the interest columns (1) or without them (0), through the data layer
// against the same statement with the same company through bare libpq, alternated round by
// round, every cell read on both sides.
void BM_Selecao_CamadaContraSQLPuro(benchmark::State &state)
{
    const bool juros = state.range(0) == 1;
    const QString texto =
        TFormBaiRC::SQLDocumentos(QStringLiteral("RECEBER"), juros) +
        QStringLiteral(" and d.docsta not in ('EX','RN','BA','DD') order by d.docdvenc, d.docnum");
    TQuery q(&dbvux());
    q.SQL().SetText(texto);
    const TParsedSql sql = ParseSqlParams(texto);
    QList<QByteArray> valores;
    for (const QString &nome : sql.Names) {
        if (nome.compare(QStringLiteral("empresa"), Qt::CaseInsensitive) != 0)
            throw std::runtime_error("parâmetro inesperado na seleção");
        valores << QByteArray::number(Empresa);
    }
    int linhasCamada = 0;
    int linhasNuas = 0;
    TRodadasAlternadas rodadas("camada", "libpq");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                q.ParamByName(QStringLiteral("empresa")).SetAsInteger(Empresa);
                q.Open();
                benchmark::DoNotOptimize(LeCelulasQuery(&q));
                linhasCamada = q.RecordCount();
                q.Close();
            },
            [&] {
                PGresult *r = ExecutaComandoNua(Conexao, sql.Text, valores);
                linhasNuas = PQntuples(r);
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                PQclear(r);
            });
        if (linhasCamada != Documentos || linhasNuas != Documentos)
            state.SkipWithError("a seleção não trouxe os 20.000 documentos dos dois lados");
    }
    rodadas.Registra(state);
    state.counters["linhas"] = linhasCamada;
}
BENCHMARK(BM_Selecao_CamadaContraSQLPuro)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return ExecutaBenchmarks(argc, argv, Prepara);
}
