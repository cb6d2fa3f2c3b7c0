// Billing of 1,000 approved orders of 20 lines in one transaction, as the billing screens call
// the server: per order "f_validar_faturamento", "f_realizar_faturamento" and
// "f_tratar_reserva" — against a bare libpq transaction writing the same rows (invoice, its
// items, the stock rows' exits and their movements, the title and its two instalments, the
// order's status) by prepared statements, pipelined one order per round trip, without checks
// or taxes computed. Both rounds roll back, so they run on the same orders; each runs twice,
// the faster round counts.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_faturamento") is dropped and made from
// the product generator (5,000 products, one company) with PreparaVendas and PreparaFaturamento.
//     scripts/pg-local run build/bench/invoicing/invoicing_bench
// Prints the two totals and their ratio (goal: within 2×), and the billing call of the 10th and
// the 1,000th order (medians of the ten orders around each; goal: within 1.5×).

#include "GeradorProdutos.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Pedidos = 1000;
constexpr int Itens = 20;

struct TLinha
{
    QByteArray procod, uvecod, mult, qtde, preco, total, icms;
};

struct TPedido
{
    QByteArray pvcod, total, icms;
    std::vector<TLinha> linhas;
};

PGresult *Executa(PGconn *conn, const char *sql, std::initializer_list<QByteArray> valores = {})
{
    std::vector<const char *> p;
    for (const QByteArray &v : valores)
        p.push_back(v.constData());
    PGresult *r = PQexecParams(conn, sql, int(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const std::string erro = std::string(PQresultErrorMessage(r)) + PQerrorMessage(conn);
        PQclear(r);
        throw std::runtime_error(erro + " in: " + sql);
    }
    return r;
}

std::vector<TPedido> LePedidos(PGconn *conn)
{
    PGresult *r = Executa(conn, "select pvipvcod, pviprocod, pviuvecod, pviuvemult, pviqtde, "
                                "pvivlven, round(pviqtde::numeric * pvivlven, 2), "
                                "round(pviqtde::numeric * pvivlven * 0.18, 2) from pvi "
                                "order by pvipvcod, pviprocod, pviseq");
    std::vector<TPedido> pedidos;
    for (int i = 0; i < PQntuples(r); ++i) {
        const QByteArray pvcod = PQgetvalue(r, i, 0);
        if (pedidos.empty() || pedidos.back().pvcod != pvcod)
            pedidos.push_back({pvcod, "0", "0", {}});
        TLinha l{PQgetvalue(r, i, 1), PQgetvalue(r, i, 2), PQgetvalue(r, i, 3), PQgetvalue(r, i, 4),
                 PQgetvalue(r, i, 5), PQgetvalue(r, i, 6), PQgetvalue(r, i, 7)};
        TPedido &p = pedidos.back();
        p.total = QByteArray::number(p.total.toDouble() + l.total.toDouble(), 'f', 2);
        p.icms = QByteArray::number(p.icms.toDouble() + l.icms.toDouble(), 'f', 2);
        p.linhas.push_back(l);
    }
    PQclear(r);
    return pedidos;
}

// The server functions, one order after another; per-order milliseconds of the three calls.
double PelasFuncoes(PGconn *conn, const std::vector<TPedido> &pedidos,
                    std::vector<double> &porPedido)
{
    porPedido.clear();
    Executa(conn, "begin");
    QElapsedTimer total;
    total.start();
    for (const TPedido &p : pedidos) {
        QElapsedTimer um;
        um.start();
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
        porPedido.push_back(um.nsecsElapsed() / 1e6);
    }
    const double ms = total.nsecsElapsed() / 1e6;
    Executa(conn, "rollback");
    return ms;
}

// The same rows written by bare prepared statements, one pipeline sync per order.
double NuaLibpq(PGconn *conn, const std::vector<TPedido> &pedidos)
{
    const char *const preparados[][2] = {
        {"nf", "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
               "nftipoemissao, nfmodelo, nfdtemi, nfcadhorario, nfvl, nfvlpro, nfbcicms, nfvlicms, "
               "nfpvcod, nfplpgcod, nftccod, nfrcaparcod) values (1, 20, $1, '1', 1, 'FT', 'P', "
               "'55', current_date, now(), $2, $2, $2, $3, $4, 2, 1, 10)"},
        {"nfi", "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvemult, nfiqtde, "
                "nfivl, nfivlunit, nficfopcod, nficstcod, nfibcicms, nfialiqicms, nfivlicms, "
                "nfippcod) values (currval('nf_nfcod_seq'), $1, $2, $3, $4, $5, $6, $7, 5102, "
                "'000', $6, 18, $8, $9)"},
        {"est", "update est set estqtde = estqtde - $1::float8 * $2::float8, estqtdecont = "
                "estqtdecont - $1::float8 * $2::float8 where estempparcod = 1 and estprocod = $3"},
        {"estmv", "insert into estmv (estmvempparcod, estmvprocod, estmvcadhorario, "
                  "estmvcadusuparcod, estmvnatcod, estmvesp, estmvdoccod, estmvuvecod, "
                  "estmvuvemult, estmvqtde, estmvrotina, estmvhistorico) values (1, $1, now(), 10, "
                  "'S', 'GC', currval('nf_nfcod_seq'), $2, $3, $4, 'FATURAMENTO', "
                  "'FATURAMENTO PEDIDO DE VENDA')"},
        {"cpr", "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, "
                "cprdocnum, cprdocserie, cprvt, cprnfcod) values (1, nextval('seq_cpr1'), 'CRC', "
                "20, 20, $1, '1', $2, currval('nf_nfcod_seq'))"},
        {"cprpg", "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, "
                  "cprpgtccod, cprpgv, cprpgsta) values (1, currval('seq_cpr1'), $1, current_date "
                  "+ $2::integer, 1, $3, 'A')"},
        {"pv", "update pv set pvsta = 'FT' where pvempparcod = 1 and pvcod = $1"},
    };
    for (const auto &p : preparados)
        PQclear(PQprepare(conn, p[0], p[1], 0, nullptr));
    Executa(conn, "begin");
    QElapsedTimer total;
    total.start();
    PQenterPipelineMode(conn);
    int numero = 100;
    const auto envia = [&](const char *nome, std::initializer_list<QByteArray> valores) {
        std::vector<const char *> p;
        for (const QByteArray &v : valores)
            p.push_back(v.constData());
        PQsendQueryPrepared(conn, nome, int(p.size()), p.data(), nullptr, nullptr, 0);
    };
    for (const TPedido &p : pedidos) {
        const QByteArray num = QByteArray::number(++numero);
        envia("nf", {num, p.total, p.icms, p.pvcod});
        int seq = 0;
        for (const TLinha &l : p.linhas) {
            envia("nfi", {QByteArray::number(++seq), l.procod, l.uvecod, l.mult, l.qtde, l.total,
                          l.preco, l.icms, p.pvcod});
            envia("est", {l.qtde, l.mult, l.procod});
            envia("estmv", {l.procod, l.uvecod, l.mult, l.qtde});
        }
        const QByteArray metade = QByteArray::number(p.total.toDouble() / 2, 'f', 2);
        envia("cpr", {num, p.total});
        envia("cprpg", {"1", "30", metade});
        envia("cprpg", {"2", "60", metade});
        envia("pv", {p.pvcod});
        PQpipelineSync(conn);
        for (;;) {
            PGresult *r = PQgetResult(conn);
            if (!r)
                continue;
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                break;
            }
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                const std::string erro = PQresultErrorMessage(r);
                PQclear(r);
                throw std::runtime_error(erro);
            }
            PQclear(r);
        }
    }
    if (!PQexitPipelineMode(conn))
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
    const double ms = total.nsecsElapsed() / 1e6;
    Executa(conn, "rollback");
    return ms;
}

double MedianaEntre(std::vector<double> v, int inicio, int fim)
{
    std::vector<double> janela(v.begin() + inicio, v.begin() + fim);
    std::sort(janela.begin(), janela.end());
    return janela[janela.size() / 2];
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
        const std::vector<TPedido> pedidos = LePedidos(conn);
        std::vector<double> porPedido;
        double funcoes = 1e300;
        double nua = 1e300;
        std::vector<double> melhor;
        for (int rodada = 0; rodada < 2; ++rodada) {
            nua = std::min(nua, NuaLibpq(conn, pedidos));
            const double f = PelasFuncoes(conn, pedidos, porPedido);
            if (f < funcoes) {
                funcoes = f;
                melhor = porPedido;
            }
        }
        const double decimo = MedianaEntre(melhor, 5, 15);
        const double milesimo = MedianaEntre(melhor, Pedidos - 10, Pedidos);
        std::printf("%d pedidos de %d itens: funções %.0f ms, libpq nua %.0f ms, razão %.2f "
                    "(meta 2)\n",
                    Pedidos, Itens, funcoes, nua, funcoes / nua);
        std::printf("por pedido: 10º %.2f ms, 1.000º %.2f ms, razão %.2f (meta 1,5)\n", decimo,
                    milesimo, milesimo / decimo);
        PQfinish(conn);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
