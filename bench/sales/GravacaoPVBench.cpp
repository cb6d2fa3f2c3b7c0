// The desk order's save with 50 lines (TServicoGravacaoPV: checks, locks, stock cut, writes,
// commit) as the order book grows: 0, 200 and 2,000 other open orders of 20 to 50 lines holding
// its products (GeradorPedidos on 2,000 products and 500 clients). Its floor is the one-statement
// bound: the same 50 lines written by bare libpq in one `insert … select … from unnest(…)` (one
// round trip, autocommit). Pairs are alternated (save, floor, save, floor …) in one process, the
// first pair of each size discarded; median and minimum printed. A GoogleTest program on its own
// generated database (never registered with ctest):
//     scripts/pg-local run build/bench/sales/sales_gravacao_bench

#include "../common/ConexaoNua.h"
#include "MedidasBench.h"
#include "PedidoGravacaoBench.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int Linhas = 50;

// The k-th line's product: spread over the 2,000 products, so the book's orders hold them.
int Produto(int k)
{
    return 1 + (k * 37) % 2000;
}

std::vector<int> ProdutosPedido()
{
    std::vector<int> p;
    for (int k = 0; k < Linhas; ++k)
        p.push_back(Produto(k));
    return p;
}

} // namespace

TEST(GravacaoPVBench, GravacaoContraUmaInstrucaoComACarteiraCrescendo)
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_gravacao");
    TTamanhoCarteira carteira;
    PGconn *gerador = CriaBancoGravacaoPVBench(banco, carteira);
    ConectaVendasBench(banco);
    const std::vector<int> produtos = ProdutosPedido();

    PGconn *nua = ConectaNua(("dbname=" + banco).constData());
    ASSERT_EQ(PQstatus(nua), CONNECTION_OK);
    // The floor's statement: the 50 lines of one order from arrays, one round trip.
    PGresult *prep = PQprepare(
        nua, "linhas",
        "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
        "pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal, pvicanal) select 1, "
        "$1, s, p, p, 1, 3, 3, 3, 10, 10, 30, 'TL' from unnest($2::integer[], $3::integer[]) as "
        "l(s, p)",
        3, nullptr);
    ASSERT_EQ(PQresultStatus(prep), PGRES_COMMAND_OK) << PQerrorMessage(nua);
    PQclear(prep);
    QByteArray sequencias = "{", produtosLinhas = "{";
    for (int k = 0; k < Linhas; ++k) {
        sequencias += (k ? "," : "") + QByteArray::number(k);
        produtosLinhas += (k ? "," : "") + QByteArray::number(Produto(k));
    }
    sequencias += "}";
    produtosLinhas += "}";

    const int rodadas = RodadasBench(21);
    struct Medida
    {
        int Carteira;
        double Servico, ServicoMin, Piso, PisoMin, Verificacao;
        quint64 Viagens;
    };
    std::vector<Medida> medidas;
    int abertos = 0;
    for (const int carteiraAlvo : {0, 200, 2000}) {
        AcrescentaPedidosAbertos(gerador, carteira, carteiraAlvo - abertos);
        abertos = carteiraAlvo;
        std::vector<double> servico, piso, verificacao;
        quint64 viagens = 0;
        for (int r = 0; r < rodadas + 1; ++r) {
            const int pvcod = PedidoGravacaoBench(produtos);
            QElapsedTimer t;
            t.start();
            TServicoGravacaoPV s(EntradaGravacaoBench(pvcod, produtos));
            s.Verificar();
            const double msVerificacao = double(t.nsecsElapsed()) / 1e6;
            s.Gravar({});
            const double ms = double(t.nsecsElapsed()) / 1e6;
            viagens = s.ViagensVerificacao() + s.ViagensGravacao();
            const int outro =
                RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
            ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit) values "
                                      "(1, :0, 'EX', 'APROVADO')"),
                       outro);
            const QByteArray pedido = QByteArray::number(outro);
            const char *valores[3] = {pedido.constData(), sequencias.constData(),
                                      produtosLinhas.constData()};
            t.restart();
            PGresult *ins = PQexecPrepared(nua, "linhas", 3, valores, nullptr, nullptr, 0);
            const double msPiso = double(t.nsecsElapsed()) / 1e6;
            ASSERT_EQ(PQresultStatus(ins), PGRES_COMMAND_OK) << PQerrorMessage(nua);
            PQclear(ins);
            // Both orders removed and the reservation back to what it was: the book keeps its
            // size and no closed order's lines pile up on the measured products.
            RemovePedidosGravacaoBench(QStringLiteral("{%1,%2}").arg(pvcod).arg(outro), produtos);
            if (r > 0) { // the first pair warms the caches
                servico.push_back(ms);
                verificacao.push_back(msVerificacao);
                piso.push_back(msPiso);
            }
        }
        medidas.push_back({carteiraAlvo, Mediana(servico),
                           *std::min_element(servico.begin(), servico.end()), Mediana(piso),
                           *std::min_element(piso.begin(), piso.end()), Mediana(verificacao),
                           viagens});
    }
    PQfinish(nua);
    PQfinish(gerador);

    std::printf("50 linhas, %d pares alternados por tamanho de carteira (mediana / mínimo, ms)\n",
                rodadas);
    for (const Medida &m : medidas)
        std::printf("  %5d pedidos abertos: gravação %.2f / %.2f (%llu viagens; verificação "
                    "%.2f), uma instrução %.2f / %.2f, razão das medianas %.2f\n",
                    m.Carteira, m.Servico, m.ServicoMin, static_cast<unsigned long long>(m.Viagens),
                    m.Verificacao, m.Piso, m.PisoMin, m.Servico / m.Piso);
    std::printf("  gravação com 2000 / com 0: %.2f (medianas), %.2f (mínimos)\n",
                medidas.back().Servico / medidas.front().Servico,
                medidas.back().ServicoMin / medidas.front().ServicoMin);
    for (const Medida &m : medidas)
        EXPECT_LE(m.Viagens, 4u);
}
