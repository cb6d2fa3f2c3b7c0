// The daily work of orders against a long history: the desk order's save (TServicoGravacaoPV,
// 50 lines), the counter order's save (TServicoGravacaoPVBalcao, 50 lines) and the billing of one
// approved order of 20 lines (TServicoFaturamentoPedidos: locks, "f_validar_faturamento",
// "f_realizar_faturamento", the reservation), each on products with 100,000 billed order lines
// in history (2,000 a product: a year of billed orders of 40 lines, GeradorPedidos) and on as
// many products with none, alternated round by round in one process on one database (the first
// pair discarded), medians and the ratio of the medians printed. The products without history
// are sold to a client without history too; every product has a sale restriction of a 30-day
// window (never reached), so the save's cut reads the client's recent orders. Goal: each within
// 1.2× between the two. The saved orders are deleted after each round; the billed ones stay
// (20 lines more of history a round on either side). A GoogleTest program on its own generated
// database (never registered with ctest):
//     scripts/pg-local run build/bench/sales/sales_historico_bench

#include "GeradorPedidos.h"
#include "GeradorProdutos.h"
#include "MedidasBench.h"
#include "PedidoGravacaoBench.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "invoicing/billing/ServicoFaturamentoPedidos.h"
#include "platform/db/TDatabase.h"
#include "products/RegistroProdutos.h"
#include "sales/GravacaoPVBalcao.h"
#include "sales/RegistroVendas.h"
#include "sales/ServicoGravacaoPV.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int LinhasGravacao = 50;
constexpr int LinhasFaturamento = 20;
constexpr int LinhasHistorico = 100000;
constexpr int UsuarioHistorico = 30;

// One side of the comparison: its products (1..50 with history, 1001..1050 without) and client.
struct TLado
{
    int PrimeiroProduto;
    int Cliente;
};

int ProdutoLado(const TLado &lado, int k)
{
    return lado.PrimeiroProduto + k;
}

// An approved desk order of the side's client, 3 attended of each product, its stock held.
int PedidoBalcaoOuMesa(const TLado &lado, int linhas, const QString &situacao, const QString &canal)
{
    const int pvcod = RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
    ExecutaSQL(
        QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                       "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, "
                       "pvcadusuparcod, pvcadhorario, pvvltotal, pvvltotalate, "
                       "pvvltotalatecar, pvvldesc, pvvlfrete, pvvlseguro, pvbloq, pvdtprog, "
                       "pvtipofrete, pvusuparcodalterando) values (1, :0, :0, 'AA', :1, "
                       ":2, :3, 10, 1, 1, 1, :4, now(), :5, :5, :5, 0, 0, 0, 'N', now(), 0, "
                       "0)"),
        VarArrayOf({pvcod, situacao, canal, lado.Cliente, UsuarioHistorico, 30.0 * linhas}));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                              "pvivltab, pvivlven, pvivltotal, pvivlfrete, pvicanal, "
                              "pvicadusuparcod, pvicadhorario) select 1, :0, g + 1, :1 + g, :1 + "
                              "g, 1, 3, 3, 3, 10, 10, 30, 0, :2, :3, now() from "
                              "generate_series(0, :4) g"),
               VarArrayOf({pvcod, lado.PrimeiroProduto, canal, UsuarioHistorico, linhas - 1}));
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array(select pviprocod from pvi where "
                              "pvipvempparcod = 1 and pvipvcod = :0))"),
               pvcod);
    return pvcod;
}

// The desk save as the order screen hands it over.
void GravaMesa(const TLado &lado, int pvcod)
{
    TPedidoGravacaoPV e;
    e.Pedido = pvcod;
    e.Empresa = 1;
    e.Canal = QStringLiteral("TL");
    e.StatusEscolhido = e.StatusInicial = QStringLiteral("AA");
    e.Vendedor = 10;
    e.Cliente = lado.Cliente;
    e.Operacao = 1;
    e.Plano = 1;
    e.TipoCobranca = 1;
    e.Usuario = UsuarioHistorico;
    e.ValorTotal = e.ValorTotalAtendido = e.Subtotal = e.TotalExibido = 30.0 * LinhasGravacao;
    for (int k = 0; k < LinhasGravacao; ++k) {
        e.Itens.push_back({k + 1, ProdutoLado(lado, k), ProdutoLado(lado, k), 3, 10, 0, 0});
        e.LinhasCapturadas[k + 1] = {ProdutoLado(lado, k), ProdutoLado(lado, k), 3};
    }
    TServicoGravacaoPV s(e);
    s.Verificar();
    s.Gravar({});
}

// The counter save as the counter screen hands it over.
void GravaBalcao(const TLado &lado, int pvcod)
{
    TPedidoGravacaoPVBalcao p;
    p.Pedido = pvcod;
    p.Empresa = 1;
    p.PedidoNovo = true;
    p.StatusEscolhido = p.StatusInicial = QStringLiteral("AA");
    p.Vendedor = 10;
    p.Cliente = lado.Cliente;
    p.Operacao = 1;
    p.Plano = 1;
    p.TipoCobranca = 1;
    p.ValorTotal = p.ValorTotalAtendido = p.Subtotal = 30.0 * LinhasGravacao;
    p.NomeConsumidor = QStringLiteral("CONSUMIDOR");
    p.Usuario = UsuarioHistorico;
    for (int k = 0; k < LinhasGravacao; ++k)
        p.Itens.push_back({k + 1, ProdutoLado(lado, k), ProdutoLado(lado, k), 3, 3, 10, 0, 0});
    TServicoGravacaoPVBalcao s(p);
    s.Verificar();
    const TResultadoGravacaoPVBalcao r = s.Gravar({});
    EXPECT_TRUE(r.EnviadoSeparacao);
}

// A saved order and what it made removed (its loading too), its products' reservation
// recounted.
void ApagaPedido(const TLado &lado, int pvcod)
{
    for (const char *sql :
         {"delete from pvplpg where pvplpgpvcod = :0", "delete from pvs where pvspvcod = :0",
          "delete from pvi where pvipvempparcod = 1 and pvipvcod = :0",
          "with p as (delete from pv where pvcod = :0 returning pvcarcod), s "
          "as (delete from cars where carscarcod in (select pvcarcod from p)) "
          "delete from car where carcod in (select pvcarcod from p)"})
        ExecutaSQL(QString::fromLatin1(sql), pvcod);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array(select generate_series(cast(:0 as "
                              "integer), cast(:0 as integer) + cast(:1 as integer))))"),
               VarArrayOf({lado.PrimeiroProduto, LinhasGravacao - 1}));
}

// An approved order of 20 lines of the side's products in their main packaging at the book's
// price, with its status row, reserved, as billing finds it.
int PedidoAFaturar(const TLado &lado)
{
    const int pvcod = RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, "
                              "pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod) values (1, :0, 'AA', "
                              "'APROVADO', 1, :1, 10, 2, 1)"),
               VarArrayOf({pvcod, lado.Cliente}));
    ExecutaSQL(
        QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                       "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, "
                       "pvivlven) select 1, :0, g + 1, u.uveprocod, u.uvecod, u.uvemult, "
                       "2, 2, 2, "
                       "c.precovlvendaatual, c.precovlvendaatual from generate_series(0, "
                       ":1) g join uve_base u on u.uveprocod = :2 + g and u.uvetipo = 'P' "
                       "join preco c on c.precolpcod = 1 and c.precoprocod = :2 + g"),
        VarArrayOf({pvcod, LinhasFaturamento - 1, lado.PrimeiroProduto}));
    ExecutaSQL(
        QStringLiteral("update pv set pvvltotal = t.v, pvvltotalate = t.v, pvvltotalatecar = "
                       "t.v from (select "
                       "sum(pviqtde::numeric * pvivlven) as v from pvi where pvipvcod = "
                       ":0) t where pvcod = :0"),
        pvcod);
    ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, "
                              "pvsdhi) values (1, :0, 10, 'AA', localtimestamp - interval '1 "
                              "day')"),
               pvcod);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array(select pviprocod from pvi where "
                              "pvipvempparcod = 1 and pvipvcod = :0))"),
               pvcod);
    return pvcod;
}

void Fatura(int pvcod)
{
    TDadosFaturamento dados;
    dados.Empresa = 1;
    dados.Funcionario = 10;
    dados.Emissao = RetornaValorSQL(QStringLiteral("select current_date")).AsDateTime().date();
    dados.Saida = dados.Emissao;
    dados.HoraSaida = QTime(8, 0);
    TServicoFaturamentoPedidos s(dados);
    s.Pergunta = [](const QString &) { return true; };
    const TResultadoFaturamento r = s.FaturarPedidos({pvcod});
    EXPECT_EQ(r.Notas, 1) << pvcod;
}

QByteArray CargaHistorico()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

} // namespace

TEST(HistoricoBench, TrabalhoDoDiaComEsemHistorico)
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_historico");
    PGconn *gerador = CriaBancoBench(banco);
    TTamanhoProdutos produtos;
    produtos.Produtos = 2000;
    produtos.Empresas = 1;
    GeraProdutos(gerador, produtos);
    PreparaVendas(gerador, produtos);
    PreparaFaturamento(gerador, 0, LinhasFaturamento);
    const TLado comHistorico{1, 20001};
    const TLado semHistorico{1001, 20002};
    for (const char *sql :
         {"insert into conf (confempparcod, conftravaprodutosemestoque, conf_cli_pvvarejo, "
          "conf_rca_pvvarejo, conf_opnf_pvvarejo, conf_tc_pvvarejo, conf_pp_pvvarejo) values (1, "
          "'S', 20, 10, 1, 1, 1) on conflict (confempparcod) do update set "
          "conftravaprodutosemestoque = 'S', conf_cli_pvvarejo = 20, conf_rca_pvvarejo = 10, "
          "conf_opnf_pvvarejo = 1, conf_tc_pvvarejo = 1, conf_pp_pvvarejo = 1",
          "update tc set tcpzmediomin = 0, tcpzmediomax = 999, tccom = 'S'",
          "update cli set clilim = 1e9",
          // a term plan: the saves check the client's credit
          "update plpg set plpgpzmedio = 30 where plpgcod = 1",
          "update est set estqtde = 1e7, estqtdecont = 1e7",
          "insert into par (parcod, pardes) values (30, 'VENDEDORA ANA') on conflict do nothing",
          // every product of both sides restricted to 100,000 units in 30 days: never reached,
          // always read
          "insert into restrvenda (restrvendaempparcod, restrvendaprocod, restrvendauvecod, "
          "restrvendaqtde, restrvendadias) select 1, p, p, 100000, 30 from (select "
          "generate_series(1, 50) as p union all select generate_series(1001, 1050)) x"})
        ExecutaBench(gerador, sql);
    // The history: the first side's products, half its orders for its client.
    std::vector<int> produtosHistorico;
    for (int k = 0; k < LinhasGravacao; ++k)
        produtosHistorico.push_back(ProdutoLado(comHistorico, k));
    std::vector<int> clientesHistorico;
    for (int c = 0; c < 10; ++c)
        clientesHistorico.push_back(c % 2 ? comHistorico.Cliente : 20010 + c);
    const int linhas =
        AcrescentaPedidosFaturados(gerador, produtosHistorico, clientesHistorico, LinhasHistorico);
    ASSERT_EQ(linhas, LinhasHistorico);
    ExecutaBench(gerador, "analyze");

    ConectaVendasBench(banco, UsuarioHistorico);

    struct TOperacao
    {
        const char *Nome;
        std::function<double(const TLado &)> Mede; // one timed run, ms
        std::vector<double> Com, Sem;
    };
    std::vector<TOperacao> operacoes;
    // A save timed: the order typed beforehand, removed afterwards.
    const auto gravacao = [](const QString &situacao, const QString &canal,
                             void (*grava)(const TLado &, int)) {
        return [situacao, canal, grava](const TLado &lado) {
            const int pvcod = PedidoBalcaoOuMesa(lado, LinhasGravacao, situacao, canal);
            QElapsedTimer t;
            t.start();
            grava(lado, pvcod);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            ApagaPedido(lado, pvcod);
            return ms;
        };
    };
    operacoes.push_back({"gravação de mesa (50 linhas)",
                         gravacao(QStringLiteral("APROVADO"), QStringLiteral("TL"), GravaMesa),
                         {},
                         {}});
    operacoes.push_back({"gravação de balcão (50 linhas)",
                         gravacao(QStringLiteral("DIGITANDO"), QStringLiteral("BL"), GravaBalcao),
                         {},
                         {}});
    operacoes.push_back({"faturamento de um pedido (20 linhas)",
                         [](const TLado &lado) {
                             const int pvcod = PedidoAFaturar(lado);
                             QElapsedTimer t;
                             t.start();
                             Fatura(pvcod);
                             return double(t.nsecsElapsed()) / 1e6;
                         },
                         {},
                         {}});
    const QByteArray cargaAntes = CargaHistorico();
    const int rodadas = RodadasBench(21);
    for (int r = 0; r < rodadas + 1; ++r) {
        for (TOperacao &o : operacoes) {
            // the two sides in turns, the first of a pair alternating too
            const bool comPrimeiro = r % 2 == 0;
            const double a = o.Mede(comPrimeiro ? comHistorico : semHistorico);
            const double b = o.Mede(comPrimeiro ? semHistorico : comHistorico);
            if (r == 0) // the first pair warms the caches
                continue;
            o.Com.push_back(comPrimeiro ? a : b);
            o.Sem.push_back(comPrimeiro ? b : a);
        }
    }
    // The reservation the saves and billing left equals a full recount.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_tratar_reserva(1)")).AsInteger(), 0);
    PQfinish(gerador);

    std::printf("%d linhas faturadas de histórico nos produtos 1-50, nenhuma nos 1001-1050; %d "
                "pares alternados (mediana / mínimo, ms); carga %s → %s\n",
                LinhasHistorico, rodadas, cargaAntes.constData(), CargaHistorico().constData());
    for (const TOperacao &o : operacoes) {
        const double com = Mediana(o.Com), sem = Mediana(o.Sem);
        std::printf("  %-38s com histórico %.2f / %.2f, sem %.2f / %.2f, razão das medianas "
                    "%.2f\n",
                    o.Nome, com, *std::min_element(o.Com.begin(), o.Com.end()), sem,
                    *std::min_element(o.Sem.begin(), o.Sem.end()), com / sem);
    }
}
