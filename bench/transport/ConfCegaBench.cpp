// 500 barcode readings of a loading of 200 products (20 orders of 10 lines, each asked 10) in a
// blind check of one unit per reading:
//  - the screen: the barcode put in the product field of "Lançamento de Conferência Cega" and
//    the field left, as a reader does (the barcode lookup, the requested sum, the item written);
//  - the floor: the same three statements per reading through bare libpq, one reading after
//    another (the lookup, the requested sum, the item inserted or counted up).
// Between rounds both checks' items are deleted. The two sides alternate round by round; the
// counters give each side's median and the ratios. The server is the one libpq finds through the
// environment; the database is $ORVALEK_BENCH_DB (default "orvalek_bench_conf_cega"), dropped and
// created again.
//     scripts/pg-local run build/bench/transport/transport_conf_cega_bench

#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Sessao.h"
#include "core/forms/PrivilegiosTela.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "transport/blind_check/DMConfCega.h"
#include "transport/blind_check/FormLancConfCega.h"
#include "transport/blind_check/ServicoConfCega.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>

namespace {

constexpr int Leituras = 500;
constexpr int Produtos = 200;
constexpr int Carregamento = 1;

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_conf_cega");
}

QByteArray CodigoBarras(int produto)
{
    return "7890" + QByteArray::number(100000 + produto);
}

void PreparaBanco()
{
    PGconn *conn = CriaBancoFaturamento(Banco(), 2000, 1, 1);
    for (const char *sql : {
             "begin",
             "insert into car (carcod, carempparcod, carsta, car_conf_cega_liberado, "
             "carcadhorario) values (1, 1, 'MP', 'N', now())",
             "insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, pvcliparcod, "
             "pv_conf_cega_liberado, pvcarcod) select 1, 90000 + g, 'MP', 1, 20, 'N', 1 from "
             "generate_series(1, 20) g",
             "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
             "pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivlven) select 1, 90000 + "
             "(p - 1) / 10 + 1, (p - 1) % 10 + 1, p, u.uvecod, 1, 10, 10, 10, 1 from "
             "generate_series(1, 200) p join uve_base u on u.uveprocod = p and u.uvetipo = 'P'",
             "update uve_base set uvedispven = 'S', uvecodbar = '7890' || (100000 + uveprocod) "
             "where uveprocod <= 200 and uvetipo = 'P'",
             "update est set estdispven = 'S' where estempparcod = 1",
             "insert into conf (confempparcod) values (1) on conflict do nothing",
             "update conf set conf_tipo_conf_cega = 1, conf_modo_produto = 1 where confempparcod "
             "= 1",
             "insert into confcega (cccod, ccempparcod, ccsta, cccarcod, ccdata) values (2, 1, "
             "'AA', 1, now())",
             "insert into priv (privusulogin, priva, privi, prive, privmenuform) values ('BENCH', "
             "'S', 'S', 'S', 'formlancconfcega')",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
    PQfinish(conn);
}

TFormLancConfCega &Tela()
{
    if (!FormLancConfCega) {
        PreparaBanco();
        AbreConexaoBench(Banco());
        Sessao.CodigoUsuario = 20;
        Sessao.Login = QStringLiteral("BENCH");
        TEscopoAberturaTela escopo(QStringLiteral("formlancconfcega"));
        MostrarForm(FormLancConfCega);
        FormLancConfCega->tbNovo->Click();
        FormLancConfCega->DM()
            ->QConfCega->FieldByName(QStringLiteral("cccarcod"))
            .SetAsInteger(Carregamento);
    }
    return *FormLancConfCega;
}

void BM_LeiturasConfCega(benchmark::State &state)
{
    TFormLancConfCega &tela = Tela();
    TDMConfCega &dm = *tela.DM();
    PGconn *conn = ConectaNua(("dbname=" + Banco()).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    const QByteArray localizar = ParseSqlParams(TServicoConfCega::SqlLocalizarProduto(true)).Text;
    const QByteArray requisitada =
        "select coalesce(sum(pviqtdeate), 0) from pv join pvi on pvipvcod = pvcod and "
        "pvipvempparcod = pvempparcod where pvempparcod = $1 and pvcarcod = $2 and pviprocod = $3 "
        "and pviuvecod = $4";
    const QByteArray contar =
        "insert into cci (ccicccod, cciccempparcod, cciprocod, cciuvecod, cciqtde, "
        "ccicadusuparcod, ccicadhorario) values (2, 1, $1, $2, 1, 20, now()) on conflict "
        "(ccicccod, cciccempparcod, cciprocod, cciuvecod) do update set cciqtde = cci.cciqtde + "
        "1, ccialtusuparcod = 20, ccialthorario = now()";

    TScriptedDialogs dialogos;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state) {
        ExecutaBench(conn, "delete from cci");
        dm.QConfCegaAfterScroll();
        rodadas.Rodada(
            state,
            [&] {
                for (int i = 0; i < Leituras; ++i) {
                    tela.Editcodpro->SetText(QString::fromLatin1(CodigoBarras(i % Produtos + 1)));
                    tela.EditcodproExit(tela.Editcodpro);
                }
            },
            [&] {
                for (int i = 0; i < Leituras; ++i) {
                    PGresult *r = ExecutaComandoNua(conn, localizar,
                                                    {CodigoBarras(i % Produtos + 1), "1", "1"});
                    const QByteArray produto = PQgetvalue(r, 0, 4);
                    const QByteArray embalagem = PQgetvalue(r, 0, 1);
                    PQclear(r);
                    r = ExecutaComandoNua(conn, requisitada, {"1", "1", produto, embalagem});
                    benchmark::DoNotOptimize(LeTodasCelulas(r));
                    PQclear(r);
                    PQclear(ExecutaComandoNua(conn, contar, {produto, embalagem}));
                }
            });
        if (dm.QCCI->RecordCount() != Produtos)
            state.SkipWithError("a tela não contou os 200 produtos");
    }
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["leituras"] = Leituras;
}
BENCHMARK(BM_LeiturasConfCega)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
