// A loading of 300 orders of 10 items assembled by orders (600 free orders of company 1, half of
// seller 10 and half of seller 11, over 5 routes and 20 localities):
//  - the screen: "&Novo" with the filter of seller 10, the tree of its 300 orders built, every
//    route marked, "&Gravar" (the loading written with its orders, then shown again);
//  - the floor: the same listing statement with seller 11 through bare libpq, every value read,
//    then the loading row and its orders' update (status, loading, value to load) in one
//    transaction sent as one pipeline.
// Between rounds both sides' orders are freed again. The two sides alternate round by round;
// the counters give each side's median and the ratios. The server is the one libpq finds through
// the environment; the database is $ORVALEK_BENCH_DB (default "orvalek_bench_montagem_car"),
// dropped and created again.
//     scripts/pg-local run build/bench/transport/transport_montagem_carregamento_bench

#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/forms/PrivilegiosTela.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"
#include "registrations/DMVen.h"
#include "shell/RegistroTelas.h"
#include "transport/loadings/FormCar.h"
#include "transport/loadings/FormCarNovo.h"
#include "transport/loadings/ServicoMontagemCarregamento.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>

namespace {

constexpr int PedidosLado = 300;

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_montagem_car");
}

void PreparaBanco()
{
    PGconn *conn = CriaBancoFaturamento(Banco(), 2000, 2 * PedidosLado, 10);
    for (const char *sql : {
             "begin",
             "insert into par (parcod, pardes, parmuncod) values (11, 'VENDEDOR 2', 3550308)",
             "insert into rca (rcaparcod, rcacrcod) values (11, 1)",
             "insert into prac (praccod, pracdes) values (1, 'PRACA') on conflict do nothing",
             "insert into rota (rotacod, rotades) select g, 'ROTA ' || g from "
             "generate_series(1, 5) g on conflict do nothing",
             "insert into loc (loccod, locdes, loclpcod, locmuncod, locpraccod, locrotacod) select "
             "g, 'LOCALIDADE ' || g, 1, 3550308, 1, 1 + g % 5 from generate_series(1, 20) g on "
             "conflict do nothing",
             "update cli set cliloccod = 1 + cliparcod % 20",
             "update pvi set pviqtdeate = pviqtde, pviqtdeatecar = pviqtde",
             "update pv set pvsta = 'AA', pvbloq = 'N', pvcanal = 'TL', pvdtprog = current_date, "
             "pvcarcod = null, pvrcaparcod = 10 + pvcod % 2, pvvltotalatecar = 0, pvvltotalate = "
             "(select sum(pviqtde * pvivlven) from pvi where pvipvcod = pvcod)",
             "update uve_base set uvepesobruto = 1.5, uvepesoliq = 1.2, uvevolume = 0.01",
             "insert into conf (confempparcod) values (1) on conflict do nothing",
             "update conf set confcarregpvsta = 'A', confbloqmotefetpend = 0 where confempparcod "
             "= 1",
             "insert into priv (privusulogin, priva, privi, prive, privmenuform) values ('BENCH', "
             "'S', 'S', 'S', 'formcar')",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
    PQfinish(conn);
}

// Both sides' orders free again, outside the rounds' time.
void LiberaPedidos(PGconn *conn)
{
    for (const char *sql :
         {"begin",
          "update pv set pvsta = 'AA', pvcarcod = null, pvvltotalatecar = 0 where pvcarcod is "
          "not null",
          "delete from cars", "delete from car", "commit"})
        ExecutaBench(conn, sql);
}

TFormCar &Tela()
{
    if (!FormCar) {
        PreparaBanco();
        AbreConexaoBench(Banco());
        Sessao.CodigoUsuario = 20;
        Sessao.Login = QStringLiteral("BENCH");
        TEscopoAberturaTela escopo(QStringLiteral("formcar"));
        MostrarForm(FormCar);
    }
    return *FormCar;
}

void BM_MontagemCarregamento(benchmark::State &state)
{
    TFormCar &tela = Tela();
    PGconn *conn = ConectaNua(("dbname=" + Banco()).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    // The floor's listing: the screen's own statement, filtered by the other seller.
    TQuery lista;
    TFiltroMontagem filtro;
    filtro.Vendedores = {11};
    TServicoMontagemCarregamento::PreparaListaPedidos(lista, 0, filtro);
    const TParsedSql listagem = ParseSqlParams(lista.SQL().Text());
    QList<QByteArray> valores;
    for (const QString &nome : listagem.Names)
        valores << (nome == QLatin1String("1") ? QByteArray("{11}") : QByteArray("{}"));

    TScriptedDialogs dialogos;
    TRodadasAlternadas rodadas("tela", "libpq");
    int pedidosTela = 0;
    for (auto _ : state) {
        LiberaPedidos(conn);
        rodadas.Rodada(
            state,
            [&] {
                dialogos.AnswerForm(QStringLiteral("TFormCarNovo"), [](TForm &f) {
                    auto &filtroTela = static_cast<TFormCarNovo &>(f);
                    filtroTela.EditVenCod->SetText(QStringLiteral("10"));
                    filtroTela.bbSelecionar->Click();
                    return f.ModalResult();
                });
                tela.tbNovo->Click();
                // The routes are the top-level nodes: a click on each, as a user marks them
                // (walking the whole tree by absolute index would time this loop, not the
                // screen).
                for (TTreeNode *rota = tela.TreeView1->Items().GetFirstNode(); rota;
                     rota = rota->GetNextSibling())
                    tela.AlternarMarca(rota);
                tela.tbGravar->Click();
            },
            [&] {
                PGresult *r = ExecutaComandoNua(conn, listagem.Text, valores);
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                QByteArray pedidos = "{";
                for (int i = 0; i < PQntuples(r); ++i)
                    pedidos += (i ? "," : "") + QByteArray(PQgetvalue(r, i, 0));
                pedidos += '}';
                PQclear(r);
                PipelineNua(
                    conn,
                    {{"begin", {}},
                     {"insert into car (carcod, carempparcod, carsta, carcadusuparcod, "
                      "carcadhorario, caracao, car_conf_cega_liberado) values "
                      "(nextval('car_carcod_seq'), 1, 'MT', 20, now(), 'INSERT-TELA MONTAGEM DE "
                      "CARREGAMENTO', 'N')",
                      {}},
                     {"update pv set pvsta = 'MT', pvcarcod = currval('car_carcod_seq'), "
                      "pvvltotalatecar = (select sum(pvivlven * pviqtdeatecar) from pvi where "
                      "pvipvcod = pvcod) where pvcod = any($1::integer[])",
                      {pedidos}},
                     {"commit", {}}});
            });
        pedidosTela = tela.PedidosMarcados().size();
        if (ObtemDMVen()->QueryCar->State() != dsBrowse || pedidosTela != PedidosLado)
            state.SkipWithError("a tela não gravou o carregamento dos 300 pedidos");
    }
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["pedidos"] = pedidosTela;
}
BENCHMARK(BM_MontagemCarregamento)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
