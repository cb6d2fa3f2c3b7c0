// Also its effectivation page's selection of open instalments over 100,000 of them (50,000
// counter invoices of the last year, two instalments each): the 7-day window and "Qualquer
// Data", the screen (AbrirParcelas, every cell read) against the same statement with the same
// bound values through bare libpq; database $ORVALEK_BENCH_DB_PARCELAS (default
// "orvalek_bench_caixa_balcao_parcelas").
//
// The counter cash register's order list over 500 counter orders waiting at the counter, of 30
// items each (company 1): the screen's selection (the company's channel setting, the orders, all
// their items, the first order's observation) against the same two statements with the same
// bound values through bare libpq, every cell read. The two sides alternate round by round; the
// counters give each side's median and the ratios. The server is the one libpq finds through the
// environment; the database is $ORVALEK_BENCH_DB (default "orvalek_bench_caixa_balcao"),
// dropped and created again.
//     scripts/pg-local run build/bench/pos/pos_caixa_balcao_bench

#include "../common/CelulasQuery.h"
#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Sessao.h"
#include "core/forms/PrivilegiosTela.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/PageControl.h"
#include "pos/FormCaixaBalcao.h"
#include "pos/SQLCaixaBalcao.h"
#include "pos/SQLEfetivacaoBalcao.h"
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
    PGconn *conn = ConectaNua(("dbname=" + Banco()).constData());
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

constexpr int NotasParcelas = 50000;

void PreparaBancoParcelas(const QByteArray &banco)
{
    PGconn *conn = CriaBancoFaturamento(banco, 200, 100, 1);
    for (const char *sql : {
             "begin",
             "select setseed(0.27)",
             "update pv set pvcanal = 'BL'",
             "insert into conf (confempparcod) values (1) on conflict do nothing",
             "update conf set confusafvnocaixabalcao = 'N' where confempparcod = 1",
             "insert into nf (nfempparcod, nfparcod, nfpvcod, nfopnfcod, nfnum, nfserie, nfvl, "
             "nfrcaparcod) select 1, 20001 + g % 1000, 1 + g % 100, 1, 500000 + g, '9', 100, 10 "
             "from generate_series(1, 50000) g",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cprnfcod, "
             "cprdocnum, cprdocserie, cprdlan, cprdemi, cpr_notafiscal, cprrcaparcod) select 1, "
             "800000 + nfnum, 'CRC', nfparcod, nfparcod, nfcod, nfnum, nfserie, localtimestamp - "
             "random() * interval '365 days', localtimestamp, nfnum::text, 10 from nf where "
             "nfserie = '9'",
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, "
             "cprpgtccod, cprpgdvenc, cprpgparc) select 1, cprcod, p, 50, 'A', 1, current_date + "
             "30 * p, p || '/2' from cpr cross join generate_series(1, 2) p where cprdocserie = "
             "'9'",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
    PQfinish(conn);
}

void BM_AbrirParcelas(benchmark::State &state)
{
    const bool qualquerData = state.range(0) == 1;
    const QByteArray banco = NomeBancoBench("orvalek_bench_caixa_balcao_parcelas");
    static bool preparado = false;
    if (!preparado) {
        PreparaBancoParcelas(banco);
        preparado = true;
    }
    AbreConexaoBench(banco);
    Sessao.CodigoUsuario = 10;
    Sessao.Login = QStringLiteral("BENCH");
    PGconn *conn = ConectaNua(("dbname=" + banco).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    TFormCaixaBalcao *tela = nullptr;
    {
        TEscopoAberturaTela escopo(QStringLiteral("formcaixabalcao"));
        tela = MostrarForm(FormCaixaBalcao);
    }
    tela->PageControl1->SetActivePage(tela->TabDesdobramento);
    tela->CBQualquerData->SetChecked(qualquerData);
    // The same filter as the screen's: its channels, its company, its dates.
    TFiltroParcelasBalcao f;
    f.Canais = CanaisCaixaBalcao(QStringLiteral("N"));
    f.Empresa = 1;
    f.QualquerData = qualquerData;
    f.De = tela->DTPDataIni->Date();
    f.Ate = tela->DTPDataFim->Date();
    const TSelecaoBalcao s = SelecaoParcelasBalcao(f);
    const QByteArray sql = ParseSqlParams(s.SQL).Text;
    QList<QByteArray> valores;
    for (const Variant &v : s.Parametros)
        valores << (v.IsDateKind()
                        ? v.AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                        : v.AsString().toUtf8());
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                tela->AbrirParcelas();
                benchmark::DoNotOptimize(LeCelulasQuery(tela->QueryCPRPG));
            },
            [&] {
                PGresult *r = ExecutaComandoNua(conn, sql, valores);
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                PQclear(r);
            });
    }
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["parcelas"] = tela->QueryCPRPG->RecordCount();
    tela->Close();
}
BENCHMARK(BM_AbrirParcelas)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

} // namespace
