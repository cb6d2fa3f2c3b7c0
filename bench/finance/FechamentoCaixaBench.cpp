// The cash closing (TFormFechCX::Fechar, what "&Fechar" runs once its questions are answered:
// the register's lock, the start day and the unreconciled movements read again under it, and the
// rows of every day) closing 365 days of one register with 100,000 movements, alternated round
// by round with the floor: the same set-based insert sent bare through libpq, without lock or
// checks. Each side first deletes what the previous one wrote (not timed).
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_fechamento_caixa" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build-rel/bench/finance/finance_fechamento_caixa_bench

#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/FormFechCX.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int Movimentos = 100000;
constexpr int Caixa = 1;
const QDate Inicio(2025, 1, 1); // the last closed day
const QDate Fim = Inicio.addDays(365);

PGconn *Conexao = nullptr;

void Prepara()
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_fechamento_caixa");
    Conexao = CriaBancoBench(banco);
    ExecutaBench(Conexao, "insert into par (parcod, pardes) values (1, 'EMPRESA')");
    ExecutaBench(Conexao, "insert into emp (empparcod) values (1)");
    ExecutaBench(Conexao, "insert into conf (confempparcod) values (1)");
    ExecutaBench(Conexao, "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (1, "
                          "'MANUAL', 'MN')");
    ExecutaBench(Conexao, "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) select g, 1, "
                          "'CAIXA ' || g, 'A', 'CAIXA' from generate_series(1, 3) g");
    // One register's year (every day, 5 % reversed, all reconciled) among two others.
    ExecutaBench(Conexao,
                 QByteArray("insert into cxmv (cxmvempparcod, cxmvtcxmvcod, cxmvsta, cxmvtipo, "
                            "cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, cxmvcheckdt) select 1, 1, "
                            "case when g % 19 = 7 then 'X' else 'B' end, case when g % 5 < 2 "
                            "then 'D' else 'C' end, 1 + g % 3, date '2025-01-02' + (g % 365), "
                            "date '2025-01-02' + (g % 365), round((1 + g % 997)::numeric / 7, "
                            "2), now() from generate_series(1, ") +
                     QByteArray::number(Movimentos * 3) + ") g");
    ExecutaBench(Conexao, "insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfsaldo) "
                          "values (1, 1, '2025-01-01', 1000)");
    ExecutaBench(Conexao, "vacuum analyze");
    Conexao = ConexaoFrescaNoLugar(Conexao); // the floor reads on a fresh backend
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
}

// Undoes the closings the previous side wrote.
void Reabre()
{
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = :0 and cxfdfech > :1"),
               VarArrayOf({Variant(Caixa), Variant(Inicio)}));
}

QString Ultimo()
{
    return RetornaValorSQL(QStringLiteral("select max(cxfdfech) || ' ' || count(*) || ' ' || "
                                          "sum(cxfsaldo) from cxf where cxfcxcod = 1"))
        .AsString();
}

// The closing's insert sent bare through libpq, prepared once: its text with $n parameters and
// the values in their order.
int InsercaoNua()
{
    static const TParsedSql sql = ParseSqlParams(TFormFechCX::SQLGravaFechamentos());
    const std::map<QString, QByteArray> valores{
        {QStringLiteral("empresa"), "1"},
        {QStringLiteral("caixa"), QByteArray::number(Caixa)},
        {QStringLiteral("inicio"), Inicio.toString(Qt::ISODate).toLatin1()},
        {QStringLiteral("fim"), Fim.toString(Qt::ISODate).toLatin1()},
        {QStringLiteral("usuario"), "1"}};
    std::vector<const char *> parametros;
    for (const QString &nome : sql.Names)
        parametros.push_back(valores.at(nome.toLower()).constData());
    static const bool preparado = [&] {
        PQclear(PQprepare(Conexao, "fechamento", sql.Text.constData(), 0, nullptr));
        return true;
    }();
    (void)preparado;
    PGresult *r = PQexecPrepared(Conexao, "fechamento", int(parametros.size()), parametros.data(),
                                 nullptr, nullptr, 0);
    const int linhas = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return linhas;
}

// The closing and its bare insert alternated round by round, each on a reopened register; both
// write the same rows (checked once before measuring).
void BM_FechamentoContraInsercaoNua(benchmark::State &state)
{
    const int dono = 0;
    Reabre();
    const int linhasTela = TFormFechCX::Fechar(&dono, 1, Caixa, 1, Fim);
    const QString ultimoTela = Ultimo();
    Reabre();
    const int linhasNua = InsercaoNua();
    if (linhasTela != 365 || linhasNua != 365 || Ultimo() != ultimoTela) {
        state.SkipWithError("o fechamento e a inserção nua diferem");
        return;
    }
    TRodadasAlternadas rodadas("tela", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { TFormFechCX::Fechar(&dono, 1, Caixa, 1, Fim); }, InsercaoNua, Reabre);
    rodadas.Registra(state);
    state.counters["linhas"] = linhasTela;
}
BENCHMARK(BM_FechamentoContraInsercaoNua)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<void (*)(), QApplication>(argc, argv, Prepara);
}
