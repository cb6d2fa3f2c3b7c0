// Workstations saving desk orders at the same moment (TServicoGravacaoPV: checks, locks, stock
// cut, writes, commit), each a process of its own with the program's shared connection, as
// users run it: 1, 2, 4 and 8 stations, each for a client of its own, every order of one line,
// either all on the same product (their saves queue on its stock row) or each station on a
// product of its own. Every round
// starts fresh stations: each opens its connection as the program does, waits at a barrier, and
// saves its orders one after the other as soon as it is released; the first save of a
// connection and the later ones are timed apart, the first also by its transaction alone (Gravar:
// from the locks to the commit; its checks before it rehearse the save once per connection). The
// floor is one station alone, in the same run (the saves on one product are serial under its lock;
// what is not a write should not queue). Medians of every save of the rounds. A GoogleTest program
// on its own generated database (never registered with ctest):
//     scripts/pg-local run build/bench/sales/sales_estacoes_bench
// ORVALEK_BENCH_ROUNDS sets the rounds (default 5), ORVALEK_BENCH_SAVES each station's saves in
// a round (default 5).

#include "MedidasBench.h"
#include "PedidoGravacaoBench.h"

#include "testsupport/EstacoesConcorrentes.h"

#include <QElapsedTimer>

#include <cstdio>
#include <map>

namespace {

constexpr int Barreira = 73015;

const QString NomeEstacao = QStringLiteral("EstacoesGravacaoBench.Estacao");

int GravacoesPorEstacao()
{
    const int n = qEnvironmentVariableIntValue("ORVALEK_BENCH_SAVES");
    return n > 0 ? n : 5;
}

} // namespace

// A station (run by the benchmark below): the orders of ORVALEK_ESTACAO_PEDIDOS for client
// ORVALEK_ESTACAO_CLIENTE, each of one line of ORVALEK_ESTACAO_PRODUTO, saved one after the other
// once released; prints each save's milliseconds.
TEST(EstacoesGravacaoBench, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do benchmark, executada por ele";
    ConectaVendasBench(banco);
    const std::vector<int> produto = {qEnvironmentVariableIntValue("ORVALEK_ESTACAO_PRODUTO")};
    const int cliente = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_CLIENTE");
    std::vector<TPedidoGravacaoPV> entradas;
    for (const QString &p : qEnvironmentVariable("ORVALEK_ESTACAO_PEDIDOS").split(u','))
        entradas.push_back(EntradaGravacaoBench(p.toInt(), produto, cliente));
    estacoes_teste::EsperaBarreira(dbvux(), Barreira);
    QStringList tempos;
    for (const TPedidoGravacaoPV &e : entradas) {
        QElapsedTimer t;
        t.start();
        TServicoGravacaoPV s(e);
        s.Verificar();
        const qint64 gravacao = t.nsecsElapsed();
        s.Gravar({});
        const qint64 fim = t.nsecsElapsed();
        // The whole save, and its transaction alone (from the locks to the commit).
        tempos << QString::number(double(fim) / 1e6, 'f', 3) + u':' +
                      QString::number(double(fim - gravacao) / 1e6, 'f', 3);
    }
    estacoes_teste::InformaResultado(tempos.join(u','));
}

TEST(EstacoesGravacaoBench, EstacoesNoMesmoProdutoEEmOutros)
{
    if (!estacoes_teste::BancoEstacao().isEmpty())
        GTEST_SKIP();
    const QByteArray banco = NomeBancoBench("orvalek_bench_estacoes");
    TTamanhoCarteira carteira;
    PGconn *gerador = CriaBancoGravacaoPVBench(banco, carteira);
    // An order book around the products, as in use.
    AcrescentaPedidosAbertos(gerador, carteira, 200);
    ExecutaBench(gerador, "analyze");
    PQfinish(gerador);
    ConectaVendasBench(banco);
    TDatabase barreira;
    barreira.SetConnectionString("dbname=" + banco);
    barreira.Open();

    const int rodadas = RodadasBench(5);
    const int gravacoes = GravacoesPorEstacao();
    struct Medida
    {
        double Primeira = 0, Seguintes = 0, Todas = 0, PrimeiraTransacao = 0;
    };
    // By mode (same product or not) and station count.
    std::map<std::pair<bool, int>, Medida> medidas;
    std::map<std::pair<bool, int>, std::vector<double>> primeiras, seguintes, todas,
        primeirasTransacao;
    for (int r = 0; r < rodadas; ++r)
        for (const bool mesmo : {true, false})
            for (const int estacoes : {1, 2, 4, 8}) {
                QList<QMap<QString, QString>> ambientes;
                std::vector<int> produtos;
                QStringList todos;
                for (int k = 0; k < estacoes; ++k) {
                    const int produto = mesmo ? 7 : 7 + 101 * k;
                    const int cliente = 20001 + k;
                    produtos.push_back(produto);
                    QStringList pedidos;
                    for (int g = 0; g < gravacoes; ++g)
                        pedidos << QString::number(PedidoGravacaoBench({produto}, cliente));
                    todos << pedidos;
                    ambientes.push_back(
                        {{QStringLiteral("ORVALEK_ESTACAO_PRODUTO"), QString::number(produto)},
                         {QStringLiteral("ORVALEK_ESTACAO_CLIENTE"), QString::number(cliente)},
                         {QStringLiteral("ORVALEK_ESTACAO_PEDIDOS"), pedidos.join(u',')}});
                }
                const QStringList resultados =
                    estacoes_teste::RodaEstacoes(NomeEstacao, Barreira, ambientes, barreira, banco);
                RemovePedidosGravacaoBench(QLatin1Char('{') + todos.join(u',') + QLatin1Char('}'),
                                           produtos);
                const auto chave = std::make_pair(mesmo, estacoes);
                for (const QString &res : resultados) {
                    const QStringList t = res.split(u',');
                    ASSERT_EQ(t.size(), gravacoes) << res.toStdString();
                    for (int g = 0; g < gravacoes; ++g) {
                        const QStringList partes = t[g].split(u':');
                        bool ok = false, okTransacao = false;
                        const double ms = partes.value(0).toDouble(&ok);
                        const double transacao = partes.value(1).toDouble(&okTransacao);
                        ASSERT_TRUE(ok && okTransacao) << res.toStdString();
                        (g == 0 ? primeiras : seguintes)[chave].push_back(ms);
                        if (g == 0)
                            primeirasTransacao[chave].push_back(transacao);
                        todas[chave].push_back(ms);
                    }
                }
                if (r == rodadas - 1)
                    medidas[chave] = {Mediana(primeiras[chave]),
                                      gravacoes > 1 ? Mediana(seguintes[chave]) : 0,
                                      Mediana(todas[chave]), Mediana(primeirasTransacao[chave])};
            }

    std::printf("Gravação de pedidos de uma linha por estações simultâneas (processos), %d "
                "rodadas de %d gravações por estação; medianas em ms (razão à estação sozinha)\n",
                rodadas, gravacoes);
    for (const bool mesmo : {true, false}) {
        std::printf("  %s\n", mesmo ? "todas no mesmo produto" : "cada estação no seu produto");
        const Medida &so = medidas[{mesmo, 1}];
        for (const int estacoes : {1, 2, 4, 8}) {
            const Medida &m = medidas[{mesmo, estacoes}];
            std::printf("    %d estação(ões): primeira %.2f (%.2f×; transação %.2f), "
                        "seguintes %.2f (%.2f×), todas %.2f (%.2f×)\n",
                        estacoes, m.Primeira, m.Primeira / so.Primeira, m.PrimeiraTransacao,
                        m.Seguintes, so.Seguintes > 0 ? m.Seguintes / so.Seguintes : 0, m.Todas,
                        m.Todas / so.Todas);
        }
    }
}
