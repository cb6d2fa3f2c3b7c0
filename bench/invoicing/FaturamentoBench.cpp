// Billing of 1,000 approved orders of 20 lines in one transaction, as the billing screens call
// the server: per order "f_validar_faturamento", "f_realizar_faturamento" and
// "f_tratar_reserva" — against a bare libpq transaction writing the same rows with the same
// columns (the number sequence's row, the invoice with its totals, its items with every column
// billing fills, each product's stock row once with its exit and reservation, the movements
// with their balances before, the title and its two instalments, the invoice's state and NF-e
// rows, the order's status with its history, the client's purchase dates) by prepared
// statements, pipelined one order per round trip, without locks, checks or taxes computed (the
// values come from the lines read before the clock starts). Both sides roll back, so they run on
// the same orders (a vacuum before each side clears what the one before left); they alternate,
// three rounds each, and the medians count.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_faturamento") is dropped and made from
// the product generator (5,000 products, one company) with PreparaVendas and PreparaFaturamento
// (the orders spread over 1,000 clients, after a history of 5,000 invoices).
//     scripts/pg-local run build/bench/invoicing/invoicing_bench
// A third side runs the billing service of the billing screens (TServicoFaturamentoPedidos, on a
// connection of the program's data layer) over the same 1,000 marked orders: its checks, its
// locks taken up front, the same three calls per order (goal: within 1.5× of the functions
// side, the 1,000th order within 1.5× of the 10th, an order's time being the time between its
// log line and the one before). Its transaction is joined from outside and rolled back like
// the others'; the company makes no loadings (confcarregpvsta 'F'), as the functions side.
// Prints each round, the medians and their ratio (goal: within 2×), and the billing calls of the
// 10th and the 1,000th order (medians of the ten orders around each, median over the rounds;
// goal: within 1.5×), each as elapsed time and as the server process's CPU time (which a loaded
// machine disturbs far less), with the load average before and after.

#include "FaturamentoNua.h"
#include "GeradorProdutos.h"
#include "core/data/Sessao.h"
#include "invoicing/billing/ServicoFaturamentoPedidos.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace faturamento_bench;

namespace {

constexpr int Pedidos = 1000;
constexpr int Itens = 20;

// The server functions, one order after another; per order the three calls' time.
TTempo PelasFuncoes(PGconn *conn, const std::vector<TPedido> &pedidos,
                    std::vector<TTempo> &porPedido, TEstatisticasTrechos &estatisticas)
{
    porPedido.clear();
    Executa(conn, "begin");
    QElapsedTimer total;
    total.start();
    const double cpu0 = CpuServidor(conn);
    for (const TPedido &p : pedidos) {
        estatisticas.Antes(int(porPedido.size()) + 1);
        QElapsedTimer um;
        um.start();
        const double cpu = CpuServidor(conn);
        PQclear(Executa(conn, "select * from f_validar_faturamento(1, $1)", {p.pvcod}));
        PGresult *r =
            Executa(conn,
                    "select * from f_realizar_faturamento(10, 1, $1, 0, now()::timestamp, "
                    "now()::timestamp, 0, 0, 0) limit 1",
                    {p.pvcod});
        if (QByteArray(PQgetvalue(r, 0, 0)).toInt() <= 0)
            throw std::runtime_error(std::string("faturamento recusado: ") + PQgetvalue(r, 0, 3));
        PQclear(r);
        PQclear(Executa(conn, "select f_tratar_reserva(1)"));
        porPedido.push_back({um.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu});
        estatisticas.Depois(int(porPedido.size()));
    }
    const TTempo tempo{total.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu0};
    Executa(conn, "rollback");
    return tempo;
}

// The billing service over the same orders, in one transaction joined from outside and rolled
// back; per order the time since the previous order's log line.
TTempo PeloServico(TDatabase &db, const std::vector<TPedido> &pedidos,
                   std::vector<TTempo> &porPedido)
{
    porPedido.clear();
    QList<int> marcados;
    for (const TPedido &p : pedidos)
        marcados << p.pvcod.toInt();
    TDadosFaturamento dados;
    dados.Empresa = 1;
    dados.Funcionario = 10;
    {
        TQuery hoje(&db);
        hoje.SQL().SetText(QStringLiteral("select current_date"));
        hoje.Open();
        dados.Emissao = hoje.Fields(0).AsDateTime().date();
    }
    dados.Saida = dados.Emissao;
    dados.HoraSaida = QTime(8, 0);
    TServicoFaturamentoPedidos servico(dados, &db);
    servico.Pergunta = [](const QString &) { return true; };
    QElapsedTimer um;
    const double cpuInicio = CpuServidor(db.Handle());
    double cpu = cpuInicio;
    servico.Registra = [&](const QString &linha) {
        if (!linha.startsWith(QLatin1String("Nota Fiscal")))
            throw std::runtime_error("faturamento recusado: " + linha.toStdString());
        const double agora = CpuServidor(db.Handle());
        porPedido.push_back({um.nsecsElapsed() / 1e6, agora - cpu});
        cpu = agora;
        um.restart();
    };
    db.StartTransaction();
    QElapsedTimer total;
    total.start();
    um.start();
    servico.FaturarPedidos(marcados);
    const TTempo tempo{total.nsecsElapsed() / 1e6, CpuServidor(db.Handle()) - cpuInicio};
    db.Rollback();
    return tempo;
}

} // namespace

int main()
{
    try {
        PGconn *conn = CriaBancoBench(NomeBancoBench("orvalek_bench_faturamento"));
        TTamanhoProdutos tamanho;
        tamanho.Produtos = 5000;
        tamanho.Empresas = 1;
        GeraProdutos(conn, tamanho);
        PreparaVendas(conn, tamanho);
        PreparaFaturamento(conn, Pedidos, Itens);
        PQclear(Executa(conn, "update conf set confcarregpvsta = 'F' where confempparcod = 1"));
        const std::vector<TPedido> pedidos = LePedidos(conn);
        TDatabase db;
        db.SetConnectionString(QByteArray("host=") + PQhost(conn) + " port=" + PQport(conn) +
                               " dbname=" + PQdb(conn) + " user=" + PQuser(conn));
        db.Open();
        Sessao.CodigoEmpresa = 1;
        Sessao.CodigoUsuario = 10;
        const std::map<int, TEstoque> estoque = LeEstoque(conn);
        const int Rodadas = RodadasBench(3);
        TEstatisticasTrechos estatisticas(QByteArray("host=") + PQhost(conn) +
                                          " port=" + PQport(conn) + " dbname=" + PQdb(conn) +
                                          " user=" + PQuser(conn));
        std::printf("carga antes: %s\n", Carga().constData());
        std::vector<TTempo> funcoes, nua, servicos, decimos, milesimos, sDecimos, sMilesimos,
            porPedido;
        for (int rodada = 0; rodada < Rodadas; ++rodada) {
            // each side starts without the rows the rounds before rolled back
            PQclear(Executa(conn, "vacuum"));
            nua.push_back(NuaLibpq(conn, pedidos, estoque));
            PQclear(Executa(conn, "vacuum"));
            funcoes.push_back(PelasFuncoes(conn, pedidos, porPedido, estatisticas));
            decimos.push_back(MedianaEntre(porPedido, 5, 15));
            milesimos.push_back(MedianaEntre(porPedido, Pedidos - 10, Pedidos));
            PQclear(Executa(conn, "vacuum"));
            servicos.push_back(PeloServico(db, pedidos, porPedido));
            sDecimos.push_back(MedianaEntre(porPedido, 5, 15));
            sMilesimos.push_back(MedianaEntre(porPedido, Pedidos - 10, Pedidos));
            std::printf("rodada %d: serviço %.0f ms (CPU do servidor %.0f ms); 10º pedido %.2f ms "
                        "(%.2f ms), 1.000º %.2f ms (%.2f ms)\n",
                        rodada + 1, servicos.back().ms, servicos.back().cpu, sDecimos.back().ms,
                        sDecimos.back().cpu, sMilesimos.back().ms, sMilesimos.back().cpu);
            std::printf("rodada %d: libpq nua %.0f ms (CPU do servidor %.0f ms), funções %.0f ms "
                        "(%.0f ms); 10º pedido %.2f ms (%.2f ms), 1.000º %.2f ms (%.2f ms)\n",
                        rodada + 1, nua.back().ms, nua.back().cpu, funcoes.back().ms,
                        funcoes.back().cpu, decimos.back().ms, decimos.back().cpu,
                        milesimos.back().ms, milesimos.back().cpu);
            std::fflush(stdout);
        }
        const TTempo f = Mediana(funcoes), b = Mediana(nua);
        const TTempo d = Mediana(decimos), m = Mediana(milesimos);
        std::printf("%d pedidos de %d itens (medianas de %d rodadas): funções %.0f ms, libpq nua "
                    "%.0f ms, razão %.2f (meta 2); CPU do servidor %.0f ms e %.0f ms, razão %.2f\n",
                    Pedidos, Itens, Rodadas, f.ms, b.ms, f.ms / b.ms, f.cpu, b.cpu, f.cpu / b.cpu);
        std::printf("por pedido: 10º %.2f ms, 1.000º %.2f ms, razão %.2f (meta 1,5); CPU do "
                    "servidor %.2f ms e %.2f ms, razão %.2f\n",
                    d.ms, m.ms, m.ms / d.ms, d.cpu, m.cpu, m.cpu / d.cpu);
        const TTempo sv = Mediana(servicos), sd = Mediana(sDecimos), sm = Mediana(sMilesimos);
        std::printf("serviço de faturamento: %.0f ms, funções %.0f ms, razão %.2f (meta 1,5); CPU "
                    "do servidor %.0f ms e %.0f ms, razão %.2f\n",
                    sv.ms, f.ms, sv.ms / f.ms, sv.cpu, f.cpu, sv.cpu / f.cpu);
        std::printf("serviço por pedido: 10º %.2f ms, 1.000º %.2f ms, razão %.2f (meta 1,5); CPU "
                    "do servidor %.2f ms e %.2f ms, razão %.2f\n",
                    sd.ms, sm.ms, sm.ms / sd.ms, sd.cpu, sm.cpu, sm.cpu / sd.cpu);
        std::printf("carga depois: %s\n", Carga().constData());
        PQfinish(conn);
        return 0;
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
