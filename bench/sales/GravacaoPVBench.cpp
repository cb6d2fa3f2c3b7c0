// The desk order's save with 50 lines (TServicoGravacaoPV: checks, locks, stock cut, writes,
// commit) as the order book grows: 0, 200 and 2,000 other open orders of 20 to 50 lines holding
// its products (GeradorPedidos on 2,000 products and 500 clients). Its floor is the one-statement
// bound: the same 50 lines written by bare libpq in one `insert … select … from unnest(…)` (one
// round trip, autocommit). Pairs are alternated (save, floor, save, floor …) in one process, the
// first pair of each size discarded; median and minimum printed. A GoogleTest program on its own
// generated database (never registered with ctest):
//     scripts/pg-local run build/bench/sales/sales_gravacao_bench

#include "GeradorPedidos.h"
#include "GeradorProdutos.h"
#include "MedidasBench.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "products/RegistroProdutos.h"
#include "sales/RegistroVendas.h"
#include "sales/ServicoGravacaoPV.h"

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

// An approved order of client 20 with 50 lines, 3 attended each, as the order screen writes
// them (no share of the freight yet: 0); returns its code.
int Pedido()
{
    const int pvcod = RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
    ExecutaSQL(
        QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                       "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, "
                       "pvcadusuparcod, pvcadhorario, pvvltotal, pvvltotalate, pvvldesc, "
                       "pvvlfrete, pvvlseguro, pvbloq, pvdtprog) values (1, :0, :0, 'AA', "
                       "'APROVADO', 'TL', 20, 10, 1, 1, 1, 30, now(), :1, :1, 0, 0, 0, "
                       "'N', now())"),
        VarArrayOf({pvcod, 30.0 * Linhas}));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                              "pvivltab, pvivlven, pvivltotal, pvivlfrete, pvicanal) select 1, "
                              ":0, g, 1 + (g * 37) % 2000, 1 + (g * 37) % 2000, 1, 3, 3, 3, 10, "
                              "10, 30, 0, 'TL' from generate_series(0, :1) g"),
               VarArrayOf({pvcod, Linhas - 1}));
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array(select pviprocod from pvi where "
                              "pvipvempparcod = 1 and pvipvcod = :0))"),
               pvcod);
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
        e.Itens.push_back({k, Produto(k), Produto(k), 3, 10, 0, 0});
        e.LinhasCapturadas[k] = {Produto(k), Produto(k), 3};
    }
    const QDate hoje = QDate::currentDate();
    e.Parcelas = {{1, 1, hoje.addDays(30), 10.0 * Linhas},
                  {2, 1, hoje.addDays(60), 10.0 * Linhas},
                  {3, 1, hoje.addDays(90), 10.0 * Linhas}};
    return e;
}

} // namespace

TEST(GravacaoPVBench, GravacaoContraUmaInstrucaoComACarteiraCrescendo)
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_gravacao");
    PGconn *gerador = CriaBancoBench(banco);
    TTamanhoProdutos produtos;
    produtos.Produtos = 2000;
    GeraProdutos(gerador, produtos);
    PreparaVendas(gerador, produtos);
    TTamanhoCarteira carteira;
    GeraClientesCarteira(gerador, carteira);
    for (const char *sql :
         {"insert into conf (confempparcod, conftravaprodutosemestoque) values (1, 'S') on "
          "conflict (confempparcod) do update set conftravaprodutosemestoque = 'S'",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) values "
          "(1, 'VENDA', 'S', 'VE', 'G', 'A') on conflict do nothing",
          "insert into tc (tccod, tcdes, tccom, tctdoc, tcpzmediomin, tcpzmediomax) values (1, "
          "'CARTEIRA', 'S', 'CA', 0, 999) on conflict do nothing",
          "update cli set clilim = 1e9", "update est set estqtde = 1e7",
          "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgcol, "
          "plpgtipo, plpgpercfin, plpgdisp, plpgnegociado) values (3, 'NEGOCIADO', '30;60;90', "
          "3, 60, 1, 'P', 1, 'S', 'S')",
          "insert into par (parcod, pardes) values (30, 'VENDEDORA ANA') on conflict do nothing",
          "analyze"})
        ExecutaBench(gerador, sql);

    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    RegistrarParesColunasProdutos();
    RegistrarParesColunasVendas();
    DefineEmpresaSessao(1);
    Sessao.CodigoUsuario = 30;

    PGconn *nua = PQconnectdb(("dbname=" + banco).constData());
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
            const int pvcod = Pedido();
            QElapsedTimer t;
            t.start();
            TServicoGravacaoPV s(Entrada(pvcod));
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
            for (const char *sql : {"delete from pvplpg where pvplpgpvcod in (:0, :1)",
                                    "delete from pvi where pvipvempparcod = 1 and pvipvcod in "
                                    "(:0, :1)",
                                    "delete from pv where pvcod in (:0, :1)"})
                ExecutaSQL(QString::fromLatin1(sql), VarArrayOf({pvcod, outro}));
            ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, cast(:0 as integer[]))"),
                       QString::fromLatin1(produtosLinhas));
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
