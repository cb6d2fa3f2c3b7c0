// The counter cash register's order list over 500 counter orders waiting at the counter, of 30
// items each (company 1): the screen's selection (the company's channel setting, the orders, all
// their items, the first order's observation) against the same two statements with the same
// bound values through bare libpq, every cell read. The two sides alternate round by round; the
// counters give each side's median and the ratios. The server is the one libpq finds through the
// environment; the database is $ORVALEK_BENCH_DB (default "orvalek_bench_caixa_balcao"),
// dropped and created again.
//     scripts/pg-local run build/bench/pos/pos_caixa_balcao_bench

#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Sessao.h"
#include "core/forms/PrivilegiosTela.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TQuery.h"
#include "pos/FormCaixaBalcao.h"
#include "pos/SQLCaixaBalcao.h"
#include "shell/RegistroTelas.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>

namespace {

constexpr int Pedidos = 500;
constexpr int Itens = 30;

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_caixa_balcao");
}

void PreparaBanco()
{
    PGconn *conn = CriaBancoFaturamento(Banco(), 2000, Pedidos, Itens);
    for (const char *sql : {
             "begin",
             "update pv set pvsta = 'MP', pvcanal = 'BL', pvbloq = 'N', pvcadhorario = "
             "localtimestamp, pvcadusuparcod = 10, pvobscx = 'RETIRA NO BALCÃO'",
             "insert into conf (confempparcod) values (1) on conflict do nothing",
             "update conf set confusafvnocaixabalcao = 'N' where confempparcod = 1",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
    PQfinish(conn);
}

void BM_SelecionarPedidos(benchmark::State &state)
{
    PreparaBanco();
    AbreConexaoBench(Banco());
    Sessao.CodigoUsuario = 10;
    Sessao.Login = QStringLiteral("BENCH");
    PGconn *conn = PQconnectdb(("dbname=" + Banco()).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    TFormCaixaBalcao *tela = nullptr;
    {
        TEscopoAberturaTela escopo(QStringLiteral("formcaixabalcao"));
        tela = MostrarForm(FormCaixaBalcao);
    }
    const QByteArray pedidos = ParseSqlParams(SQLPedidosCaixaBalcao(false)).Text;
    const QByteArray itens = ParseSqlParams(SQLItensCaixaBalcao(false)).Text;
    const QList<QByteArray> valores{QByteArray("{BL,BR}"), QByteArray("1")};
    // Every cell of the screen's two lists read, as the bare side reads them: the list walked
    // without its scroll handler (the observation of each row is not part of the selection) and
    // the items without their filter.
    const auto leCelulas = [tela] {
        qint64 lidas = 0;
        for (TQuery *q : {tela->QueryPV, tela->QPvi}) {
            const auto rolagem = q->AfterScroll;
            q->AfterScroll = nullptr;
            const bool filtrada = q->Filtered();
            q->SetFiltered(false);
            for (q->First(); !q->Eof(); q->Next())
                for (int c = 0; c < q->FieldCount(); ++c)
                    lidas += !q->Fields(c).Value().IsNull();
            q->SetFiltered(filtrada);
            q->AfterScroll = rolagem;
        }
        return lidas;
    };
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                tela->SelecionarPedidos();
                benchmark::DoNotOptimize(leCelulas());
            },
            [&] {
                for (const QByteArray &sql : {pedidos, itens}) {
                    PGresult *r = ExecutaComandoNua(conn, sql, valores);
                    benchmark::DoNotOptimize(LeTodasCelulas(r));
                    PQclear(r);
                }
            });
        if (tela->QueryPV->RecordCount() != Pedidos)
            state.SkipWithError("a lista não trouxe os 500 pedidos");
    }
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["pedidos"] = tela->QueryPV->RecordCount();
}
BENCHMARK(BM_SelecionarPedidos)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace
