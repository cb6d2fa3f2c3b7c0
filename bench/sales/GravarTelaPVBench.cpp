// "&Gravar" on the desk order screen with 50 lines, timed from the click until the saved order
// is shown again (the screen's pending lines, the service's checks and transaction, the reload).
// No floor: the service's own cost against the one-statement bound is sales_gravacao_bench; this
// one measures what the screen adds around it. A GoogleTest program on a copy of the test
// template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     export ORVALEK_TEST_TEMPLATE=orvalek_template_bench
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/sales/sales_gravar_tela_bench

#include "FixtureVendasBench.h"
#include "MedidasBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "products/RegistroProdutos.h"
#include "sales/FormPV.h"
#include "sales/RegistroTelasVendas.h"
#include "sales/RegistroVendas.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int LinhasTela = 50;
constexpr int PrimeiroProdutoTela = 7000;

// An approved order of the fixture's client with 50 lines, one product each; returns its code.
int PedidoTela()
{
    const int pvcod = RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
    ExecutaSQL(
        QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                       "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, "
                       "pvcadusuparcod, pvcadhorario, pvvltotal, pvvltotalate, pvvldesc, "
                       "pvvlfrete, pvvlseguro, pvbloq, pvdtprog) values (1, :0, :0, 'AA', "
                       "'APROVADO', 'TL', 20, 10, 1, 1, 1, 31, now(), :1, :1, 0, 0, 0, "
                       "'N', now())"),
        VarArrayOf({pvcod, 30.0 * LinhasTela}));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                              "pvivltab, pvivlven, pvivltotal, pvicanal) select 1, :0, g, :1 + g, "
                              ":1 + g, 1, 3, 3, 3, 10, 10, 30, 'TL' from generate_series(0, :2) "
                              "g"),
               VarArrayOf({pvcod, PrimeiroProdutoTela, LinhasTela - 1}));
    return pvcod;
}

} // namespace

TEST(GravarTelaPVBench, CliqueAteOPedidoRecarregado)
{
    TFixtureVendas fixture(dbvux());
    MontaFixtureVendasBench(fixture);
    ProdutosUnitariosBench(fixture, PrimeiroProdutoTela, LinhasTela, QStringLiteral("PRODUTO "));
    for (const char *sql :
         {"insert into conf (confempparcod, conftravaprodutosemestoque) values (1, 'S')",
          "update tc set tcpzmediomin = 0, tcpzmediomax = 999", "update cli set clilim = 1e9",
          "insert into par (parcod, pardes) values (30, 'VENDEDORA ANA'), (31, 'OPERADOR BETO')",
          "insert into usu (usulogin, ususenha, usufunparcod) values ('ANA', md5('1'), 30)",
          "insert into usuemp values (30, 1)",
          "insert into priv (privusulogin, priva, privi, prive, privmenuform) values ('ANA', "
          "'S', 'S', 'S', 'formpvtl')",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    DefineEmpresaSessao(1);
    Sessao.CodigoUsuario = 30;
    Sessao.Login = QStringLiteral("ANA");

    LimpaRegistroTelas();
    RegistrarTelasVendas();
    Application().OnException = nullptr;
    std::vector<double> tela;
    const int rodadas = RodadasBench(5);
    for (int r = 0; r < rodadas + 1; ++r) {
        const int pvcod = PedidoTela();
        ASSERT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvpvoa")), TResultadoAbertura::Aberta);
        TFormPV &form = *FormPV;
        form.AbrePedido(pvcod, 1);
        form.tbAlterar->Click();
        form.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(1);
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormMens", [](TForm &) { return mrYes; });
        QElapsedTimer t;
        t.start();
        form.tbGravar->Click();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        EXPECT_EQ(form.QueryPV->State(), dsBrowse);
        if (r > 0) // the first round warms the caches
            tela.push_back(ms);
        form.QueryPV->Close();
        delete FormPV.data();
        LiberaListaForms(ListaFormsAbertos);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("50 linhas, %d rodadas: clique até o pedido recarregado, mediana %.2f ms, mínimo "
                "%.2f ms\n",
                rodadas, Mediana(tela), *std::min_element(tela.begin(), tela.end()));
}
