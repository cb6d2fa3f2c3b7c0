// The desk order's save with 50 lines: the service (checks, locks, stock cut, writes, commit)
// against a bare libpq transaction inserting the same 50 lines with one prepared statement; and
// "&Gravar" on the order screen, from the click to the order reloaded. A GoogleTest program on a
// copy of the test template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     export ORVALEK_TEST_TEMPLATE=orvalek_template_bench
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/sales/sales_gravacao_bench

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
#include "sales/ServicoGravacaoPV.h"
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
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int Linhas = 50;
constexpr int PrimeiroProduto = 7000;

int Rodadas()
{
    const char *r = std::getenv("ORVALEK_BENCH_ROUNDS");
    return r ? std::max(3, std::atoi(r)) : 15;
}

// An approved order of the fixture's client with 50 typed lines, one product each; returns its
// code.
int Pedido()
{
    const int pvcod = RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
    ExecutaSQL(
        QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                       "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, "
                       "pvcadusuparcod, pvcadhorario, pvvltotal, pvvltotalate, pvvldesc, "
                       "pvvlfrete, pvvlseguro, pvbloq, pvdtprog) values (1, :0, :0, 'AA', "
                       "'APROVADO', 'TL', 20, 10, 1, 1, 1, 31, now(), :1, :1, 0, 0, 0, "
                       "'N', now())"),
        VarArrayOf({pvcod, 30.0 * Linhas}));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                              "pvivltab, pvivlven, pvivltotal, pvicanal) select 1, :0, g, :1 + g, "
                              ":1 + g, 1, 3, 3, 3, 10, 10, 30, 'TL' from generate_series(0, :2) "
                              "g"),
               VarArrayOf({pvcod, PrimeiroProduto, Linhas - 1}));
    return pvcod;
}

TPedidoGravacaoPV Entrada(int pvcod)
{
    TPedidoGravacaoPV e;
    e.Pedido = pvcod;
    e.Empresa = 1;
    e.Canal = QStringLiteral("TL");
    e.StatusEscolhido = e.StatusInicial = QStringLiteral("AA");
    e.Vendedor = 10;
    e.Cliente = 20;
    e.Operacao = 1;
    e.Plano = 3;
    e.TipoCobranca = 1;
    e.Usuario = 30;
    e.ValorTotal = e.ValorTotalAtendido = e.Subtotal = e.TotalExibido = 30.0 * Linhas;
    for (int k = 0; k < Linhas; ++k) {
        e.Itens.push_back({k, PrimeiroProduto + k, PrimeiroProduto + k, 3, 10, 0, 0});
        e.LinhasCapturadas[k] = {PrimeiroProduto + k, PrimeiroProduto + k, 3};
    }
    const QDate hoje = QDate::currentDate();
    e.Parcelas = {{1, 1, hoje.addDays(30), 10.0 * Linhas},
                  {2, 1, hoje.addDays(60), 10.0 * Linhas},
                  {3, 1, hoje.addDays(90), 10.0 * Linhas}};
    return e;
}

void Exec(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    ASSERT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(r);
}

} // namespace

TEST(GravacaoPVBench, GravacaoContraTransacaoNua)
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    RegistrarParesColunasProdutos();
    RegistrarParesColunasVendas();
    TFixtureVendas fixture(dbvux());
    fixture.Monta();
    for (int k = 0; k < Linhas; ++k) {
        TProdutoFixture p;
        p.Codigo = PrimeiroProduto + k;
        p.Descricao = QStringLiteral("PRODUTO %1").arg(p.Codigo);
        p.Preco = 10;
        p.Estoque = 1e7;
        p.Embalagens = {{p.Codigo, QStringLiteral("UN"), 1, 0, QString(), true}};
        fixture.Produto(p);
    }
    for (const char *sql :
         {"insert into conf (confempparcod, conftravaprodutosemestoque) values (1, 'S')",
          "update tc set tcpzmediomin = 0, tcpzmediomax = 999", "update cli set clilim = 1e9",
          "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgcol, "
          "plpgtipo, plpgpercfin, plpgdisp, plpgnegociado) values (3, 'NEGOCIADO', '30;60;90', "
          "3, 60, 1, 'P', 1, 'S', 'S')",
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

    PGconn *nua = PQconnectdb(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(nua), CONNECTION_OK);

    std::vector<double> servico, transacaoNua;
    quint64 viagens = 0;
    const int rodadas = Rodadas();
    for (int r = 0; r < rodadas + 1; ++r) {
        const int pvcod = Pedido();
        QElapsedTimer t;
        t.start();
        TServicoGravacaoPV s(Entrada(pvcod));
        s.Verificar();
        s.Gravar({});
        const double ms = double(t.nsecsElapsed()) / 1e6;
        viagens = s.ViagensVerificacao() + s.ViagensGravacao();

        // The same 50 lines written by bare libpq in one transaction, one prepared statement.
        const int outro = Pedido();
        ExecutaSQL(QStringLiteral("delete from pvi where pvipvcod = :0"), outro);
        const QByteArray pedido = QByteArray::number(outro);
        t.restart();
        Exec(nua, "begin");
        PGresult *prep =
            PQprepare(nua, "",
                      "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                      "pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, "
                      "pvivltotal, pvicanal) values (1, $1, $2, $3, $3, 1, 3, 3, 3, 10, 10, 30, "
                      "'TL')",
                      3, nullptr);
        ASSERT_EQ(PQresultStatus(prep), PGRES_COMMAND_OK) << PQerrorMessage(nua);
        PQclear(prep);
        for (int k = 0; k < Linhas; ++k) {
            const QByteArray seq = QByteArray::number(k);
            const QByteArray produto = QByteArray::number(PrimeiroProduto + k);
            const char *valores[3] = {pedido.constData(), seq.constData(), produto.constData()};
            PGresult *ins = PQexecPrepared(nua, "", 3, valores, nullptr, nullptr, 0);
            ASSERT_EQ(PQresultStatus(ins), PGRES_COMMAND_OK) << PQerrorMessage(nua);
            PQclear(ins);
        }
        Exec(nua, "commit");
        const double msNua = double(t.nsecsElapsed()) / 1e6;
        if (r > 0) { // the first round warms the caches
            servico.push_back(ms);
            transacaoNua.push_back(msNua);
        }
    }
    PQfinish(nua);

    // The screen: "&Gravar" on the order in alteration, Yes, until the order is shown again.
    LimpaRegistroTelas();
    RegistrarTelasVendas();
    Application().OnException = nullptr;
    std::vector<double> tela;
    for (int r = 0; r < std::max(3, rodadas / 3) + 1; ++r) {
        const int pvcod = Pedido();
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
        if (r > 0)
            tela.push_back(ms);
        form.QueryPV->Close();
        delete FormPV.data();
        LiberaListaForms(ListaFormsAbertos);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const double mServico = Mediana(servico);
    const double mNua = Mediana(transacaoNua);
    std::printf("50 linhas, %d rodadas: servico mediana %.2f ms (%llu viagens), transacao nua "
                "mediana %.2f ms (%d viagens), razao %.2f; tela clique-ate-recarregar mediana "
                "%.2f ms\n",
                rodadas, mServico, static_cast<unsigned long long>(viagens), mNua, Linhas + 3,
                mServico / mNua, Mediana(tela));
    EXPECT_LE(viagens, 4u);
    EXPECT_LE(mServico, 2 * mNua);
}
