// Cancelling billed invoices through the cancellation manager, one manager and one transaction
// per invoice, as the cancellation screen does (TGerenteCancelamentoNotaFiscal: Validar,
// Cancelar — the orders and clients locked, "f_cancelar_nf" with the reason, the order
// excluded), against its floor: a bare libpq transaction per invoice writing the same rows
// (the stock back with its movements, the documents cancelled with their history and the
// instalments, the invoice's status and history rows, the order excluded and its client's last
// order), its statements prepared once and sent in one pipeline (one round trip an invoice),
// without checks or locks of its own. 2,000 invoices are billed; in each round the manager
// cancels every other one and the floor the others, in turns (which side goes first alternating
// too), 1,000 each, so both meet the same tables at the same time.
//   - goal: the manager's total within 2× of the floor's;
//   - per invoice the elapsed time and the server's CPU: the medians of the ten around the
//     10th and the 1,000th of the manager's (goal: the 1,000th within 1.5× of the 10th).
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_cancelamento_nf") is dropped and made
// from the product generator (5,000 products, one company), PreparaVendas and
// PreparaFaturamento (2,000 orders of 20 lines), the orders billed by "f_realizar_faturamento"
// and committed; each round runs on a fresh copy, dropped at the end; three rounds, medians.
//     taskset -c 6,7 scripts/pg-local run build/bench/invoicing/invoicing_cancelamento_nf_bench

#include "FaturamentoNua.h"
#include "GeradorProdutos.h"
#include "ProgramaBench.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "invoicing/RegistroFaturamento.h"
#include "invoicing/operations/CancelamentoNotaFiscal.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>

#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using namespace faturamento_bench;

namespace {

constexpr int Pedidos = 1000; // cancelled by each side
constexpr int Itens = 20;

// This process's CPU (user and system), in ms.
double CpuProgramaCancNF()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 +
           (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
}

// The billing setting, its 1,000 orders billed and committed, the user's right to cancel.
void PreparaBaseCancNF(const QByteArray &base)
{
    PGconn *conn = CriaBancoBench(base);
    TTamanhoProdutos tamanho;
    tamanho.Produtos = 5000;
    tamanho.Empresas = 1;
    GeraProdutos(conn, tamanho);
    PreparaVendas(conn, tamanho);
    PreparaFaturamento(conn, 2 * Pedidos, Itens);
    PQclear(Executa(conn, "insert into privesp values (10, 'PERMITIR_CANCELAR_NF') on conflict "
                          "do nothing"));
    PQclear(Executa(conn, "begin"));
    for (int p = 1; p <= 2 * Pedidos; ++p) {
        PGresult *r = Executa(conn,
                              "select * from f_realizar_faturamento(10, 1, $1, 0, "
                              "now()::timestamp, now()::timestamp, 0, 0, 0) limit 1",
                              {QByteArray::number(p)});
        if (QByteArray(PQgetvalue(r, 0, 0)).toInt() <= 0)
            throw std::runtime_error(std::string("faturamento recusado: ") + PQgetvalue(r, 0, 3));
        PQclear(r);
    }
    PQclear(Executa(conn, "select f_tratar_reserva(1)"));
    PQclear(Executa(conn, "commit"));
    PQclear(Executa(conn, "vacuum analyze"));
    PQfinish(conn);
}

// The floor's statements, prepared on its connection: the manager's writes for one invoice ($1).
const char *const ComandosNua[][2] = {
    {"begin", "begin"},
    // stock back: the movements with the balance before, then each stock row once
    {"estmv", "insert into estmv (estmvempparcod, estmvprocod, estmvcadhorario, "
              "estmvcadusuparcod, estmvnatcod, estmvesp, estmvdoccod, estmvopnfcod, estmvparcod, "
              "estmvuvecod, estmvuvedes, estmvuveun, estmvuvemult, estmvqtde, estmvestqtde, "
              "estmvrotina, estmvhistorico, estmvtipo) select n.nfempparcod, i.nfiprocod, now(), "
              "10, 'E', o.opnfsta, n.nfcod, n.nfopnfcod, n.nfparcod, i.nfiuvecod, i.nfiuvedes, "
              "i.nfiuveun, i.nfiuvemult, i.nfiqtde, e.estqtde, 'CANCELAMENTO DE NOTA FISCAL', "
              "'CANCELAMENTO DE NOTAFISCAL', 'CANCELAMENTO NF' from nf n join nfi i on "
              "i.nfinfcod = n.nfcod join opnf o on o.opnfcod = n.nfopnfcod join est e on "
              "e.estempparcod = n.nfempparcod and e.estprocod = i.nfiprocod where n.nfcod = $1"},
    {"est", "update est e set estqtde = e.estqtde + t.q, estqtdecont = e.estqtdecont + t.q from "
            "(select i.nfiprocod, sum(i.nfiqtde * coalesce(i.nfiuvemult, 1)) as q from nfi i "
            "where i.nfinfcod = $1 group by i.nfiprocod) t where e.estempparcod = 1 and "
            "e.estprocod = t.nfiprocod"},
    // titles
    {"docs", "insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, docsfunparcod) "
             "select d.docempparcod, d.doccod, 'EX', now(), 10 from cpr p join cde e on "
             "e.cdecprpgcprempparcod = p.cprempparcod and e.cdecprpgcprcod = p.cprcod join doc d "
             "on d.doccod = e.cdedoccod where p.cprnfcod = $1 and d.docsta <> 'EX'"},
    {"doc", "update doc d set docsta = 'EX', docdsta = now(), docfunparcod = 10, doccancconta = "
            "'S' from cpr p join cde e on e.cdecprpgcprempparcod = p.cprempparcod and "
            "e.cdecprpgcprcod = p.cprcod where p.cprnfcod = $1 and d.doccod = e.cdedoccod and "
            "d.docsta <> 'EX'"},
    {"cprpg", "update cprpg g set cprpgsta = 'X', cprpgcancconta = 'S', cprpgfunparcod = 10 from "
              "cpr p where p.cprnfcod = $1 and g.cprpgcprempparcod = p.cprempparcod and "
              "g.cprpgcprcod = p.cprcod and g.cprpgsta <> 'X'"},
    // the invoice and its history
    {"nf", "update nf set nfsta = 'EX', nfaltusuparcod = 10, nfalthorario = now() where nfcod = "
           "$1"},
    {"nfsf", "update nfs s set nfsdhf = now() from nf n where n.nfcod = $1 and s.nfsnfempparcod = "
             "n.nfempparcod and s.nfsnfparcod = n.nfparcod and s.nfsnfnum = n.nfnum and "
             "s.nfsnfserie = n.nfserie and s.nfsdhf is null"},
    {"nfs", "insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, "
            "nfsdhi, nfsobs, nfsparcod) select nfempparcod, nfparcod, nfnum, nfserie, 'EX', now(), "
            "'Cancelamento de Nota fiscal [v20.10.01.01] - BENCH', 10 from nf where nfcod = $1"},
    // the order excluded and its client's last valid order
    {"pv", "update pv p set pvsta = 'EX', pvtmecod = null, pvcbopcod = null, pvacao = 'EXCLUSAO "
           "DE PEDIDO - ', pvalthorario = now(), pvaltusuparcod = 10 from nf n where n.nfcod = $1 "
           "and p.pvempparcod = 1 and p.pvcod = n.nfpvcod"},
    {"cli", "update cli c set cliultpvcod = coalesce((select max(pvcod) from pv where pvcliparcod "
            "= c.cliparcod and pvempparcod = 1 and coalesce(pvsta, '') not in "
            "('NC','EX','AP','RJ','RE','EP')), 0) from nf n where n.nfcod = $1 and c.cliparcod = "
            "n.nfparcod"},
    {"descpv", "delete from descpv where descpvpvcod = (select nfpvcod from nf where nfcod = $1)"},
    {"commit", "commit"},
};

// One invoice cancelled by the floor: its transaction in one pipeline, one round trip.
TTempo NuaCancelamento(PGconn *conn, int nf)
{
    const QByteArray codigo = QByteArray::number(nf);
    const char *valores[1] = {codigo.constData()};
    QElapsedTimer t;
    t.start();
    const double cpu = CpuServidor(conn);
    if (PQenterPipelineMode(conn) != 1)
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
    for (const auto &c : ComandosNua) {
        const bool comNota = std::strcmp(c[0], "begin") != 0 && std::strcmp(c[0], "commit") != 0;
        PQsendQueryPrepared(conn, c[0], comNota ? 1 : 0, comNota ? valores : nullptr, nullptr,
                            nullptr, 0);
    }
    PQpipelineSync(conn);
    try {
        LeAteSincronia(conn);
    } catch (const std::runtime_error &e) {
        throw std::runtime_error("nota " + std::to_string(nf) + ": " + e.what());
    }
    PQexitPipelineMode(conn);
    return {t.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
}

// One invoice cancelled by one manager in one transaction.
TTempo PeloGerente(int nf, double &idas)
{
    PGconn *conn = dbvux().Handle();
    QElapsedTimer um;
    um.start();
    const double cpu = CpuServidor(conn);
    const quint64 idasAntes = dbvux().RoundTrips();
    TGerenteCancelamentoNotaFiscal gerente(
        nf, QStringLiteral("Cancelamento de Nota fiscal [v20.10.01.01] - BENCH"));
    gerente.Validar();
    if (!gerente.Cancelar())
        throw std::runtime_error("nota não cancelada: " + std::to_string(nf));
    idas = double(dbvux().RoundTrips() - idasAntes);
    return {um.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
}

// The manager on the even places of `notas`, the floor on the odd ones, in turns; per invoice
// each side's time and server CPU; in `cpuPrograma` this program's CPU in the manager's turns.
void Alternadas(const std::vector<int> &notas, PGconn *nua, std::vector<TTempo> &porGerente,
                std::vector<TTempo> &porNua, TEstatisticasTrechos &estatisticas,
                std::vector<double> &idas, double &cpuPrograma)
{
    porGerente.clear();
    porNua.clear();
    idas.clear();
    cpuPrograma = 0;
    for (size_t k = 0; k + 1 < notas.size(); k += 2) {
        const bool gerentePrimeiro = (k / 2) % 2 == 0;
        for (int vez = 0; vez < 2; ++vez) {
            if ((vez == 0) == gerentePrimeiro) {
                estatisticas.Antes(int(porGerente.size()) + 1);
                const double cpu0 = CpuProgramaCancNF();
                double viagens = 0;
                porGerente.push_back(PeloGerente(notas[k], viagens));
                cpuPrograma += CpuProgramaCancNF() - cpu0;
                idas.push_back(viagens);
                estatisticas.Depois(int(porGerente.size()));
            } else {
                porNua.push_back(NuaCancelamento(nua, notas[k + 1]));
            }
        }
    }
}

// The server functions by their own time (track_functions), once the program's connection is
// closed (its statistics are sent as it ends).
void ImprimeFuncoesCancNF(const QByteArray &banco)
{
    dbvux().Close();
    PGconn *conn = ConectaBancoBench(banco);
    PQclear(Executa(conn, "select pg_sleep(1.5)"));
    PGresult *r = Executa(conn, "select funcname, calls, round(total_time::numeric, 1), "
                                "round(self_time::numeric, 1) from pg_stat_user_functions "
                                "order by self_time desc limit 15");
    for (int i = 0; i < PQntuples(r); ++i)
        std::printf("  %-32s %8s chamadas, total %10s ms, próprio %10s ms\n", PQgetvalue(r, i, 0),
                    PQgetvalue(r, i, 1), PQgetvalue(r, i, 2), PQgetvalue(r, i, 3));
    PQclear(r);
    PQfinish(conn);
    ConectaProgramaBench(banco);
}

std::vector<int> NotasACancelar(PGconn *conn)
{
    std::vector<int> notas;
    PGresult *r = Executa(conn, "select nfcod from nf where nfempparcod = 1 and nfsta <> 'EX' and "
                                "nfserie <> '2' order by nfcod");
    for (int i = 0; i < PQntuples(r); ++i)
        notas.push_back(QByteArray(PQgetvalue(r, i, 0)).toInt());
    PQclear(r);
    return notas;
}

} // namespace

int main(int argc, char **argv)
{
    return ProgramaBenchFaturamento(
        argc, argv, "orvalek_bench_cancelamento_nf", 3, PreparaBaseCancNF,
        [](const QByteArray &base, int rodadas) {
            std::vector<TTempo> nua, gerente, decimos, milesimos, decimosNua, milesimosNua;
            std::vector<double> cpusPrograma, razoesPorNota;
            QByteArray copia;
            for (int rodada = 0; rodada < rodadas; ++rodada) {
                dbvux().Close();
                if (!copia.isEmpty())
                    ApagaBancoBench(copia);
                copia = CopiaBancoRodada(base, rodada + 1);
                PGconn *conn = ConectaBancoBench(copia);
                const std::vector<int> notas = NotasACancelar(conn);
                if (int(notas.size()) != 2 * Pedidos)
                    throw std::runtime_error("notas faturadas: " + std::to_string(notas.size()));
                PreparaComandos(conn, ComandosNua, std::size(ComandosNua));
                ConectaProgramaBench(copia);
                std::vector<TTempo> porNota, porNua;
                TEstatisticasTrechos estatisticas("dbname=" + copia);
                const bool funcoes = !qgetenv("ORVALEK_BENCH_FUNCOES").isEmpty();
                if (funcoes)
                    dbvux().Execute(QStringLiteral("set track_functions = 'all'"));
                std::vector<double> idas;
                double cpuPrograma = 0;
                Alternadas(notas, conn, porNota, porNua, estatisticas, idas, cpuPrograma);
                PQfinish(conn);
                gerente.push_back(Soma(porNota));
                nua.push_back(Soma(porNua));
                cpusPrograma.push_back(cpuPrograma);
                for (size_t i = 0; i < porNota.size() && i < porNua.size(); ++i)
                    razoesPorNota.push_back(porNota[i].ms / porNua[i].ms);
                std::printf("idas ao servidor por nota: %.0f (a transação nua: 1); CPU do programa "
                            "%.0f ms\n",
                            Mediana(idas), cpuPrograma);
                if (funcoes)
                    ImprimeFuncoesCancNF(copia);
                {
                    // the spread of the invoices' times: a total above the median × 1,000 is
                    // spent on a few slow ones
                    std::vector<double> ms;
                    for (const TTempo &t : porNota)
                        ms.push_back(t.ms);
                    std::sort(ms.begin(), ms.end());
                    double acima = 0;
                    for (double v : ms)
                        acima += std::max(0.0, v - ms[ms.size() / 2]);
                    std::printf(
                        "gerente por nota: mediana %.2f ms, p90 %.2f, p99 %.2f, máxima %.2f; "
                        "acima da mediana %.0f ms no total\n",
                        ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms[ms.size() * 99 / 100],
                        ms.back(), acima);
                    // the five slowest: their place in the run, elapsed and server CPU (a slow one
                    // with little CPU waited)
                    std::vector<size_t> ordem(porNota.size());
                    for (size_t i = 0; i < ordem.size(); ++i)
                        ordem[i] = i;
                    std::sort(ordem.begin(), ordem.end(),
                              [&](size_t a, size_t b) { return porNota[a].ms > porNota[b].ms; });
                    std::printf("mais lentas:");
                    for (size_t i = 0; i < std::min<size_t>(5, ordem.size()); ++i)
                        std::printf(" %zuª %.1f ms (%.1f ms)", ordem[i] + 1, porNota[ordem[i]].ms,
                                    porNota[ordem[i]].cpu);
                    std::printf("\n");
                }
                decimos.push_back(MedianaEntre(porNota, 5, 15));
                milesimos.push_back(MedianaEntre(porNota, Pedidos - 10, Pedidos));
                decimosNua.push_back(MedianaEntre(porNua, 5, 15));
                milesimosNua.push_back(MedianaEntre(porNua, Pedidos - 10, Pedidos));
                std::printf("rodada %d: transação nua por nota %.0f ms (CPU do servidor %.0f ms), "
                            "gerente %.0f ms (%.0f ms), razão %.2f; gerente 10ª nota %.2f ms (%.2f "
                            "ms), 1.000ª %.2f ms (%.2f ms); nua 10ª %.2f ms, 1.000ª %.2f ms\n",
                            rodada + 1, nua.back().ms, nua.back().cpu, gerente.back().ms,
                            gerente.back().cpu, gerente.back().ms / nua.back().ms,
                            decimos.back().ms, decimos.back().cpu, milesimos.back().ms,
                            milesimos.back().cpu, decimosNua.back().ms, milesimosNua.back().ms);
                std::fflush(stdout);
            }
            const TTempo b = Mediana(nua), g = Mediana(gerente);
            const TTempo d = Mediana(decimos), m = Mediana(milesimos);
            std::printf("%d notas de %d itens por lado (medianas de %d rodadas): gerente %.0f ms, "
                        "transação nua por nota %.0f ms, razão %.2f (meta 2); razão mediana nota a "
                        "nota %.2f; CPU do servidor %.0f ms e %.0f ms, razão %.2f\n",
                        Pedidos, Itens, rodadas, g.ms, b.ms, g.ms / b.ms, Mediana(razoesPorNota),
                        g.cpu, b.cpu, g.cpu / b.cpu);
            std::printf("CPU do programa no gerente: %.0f ms\n", Mediana(cpusPrograma));
            std::printf("gerente por nota: 10ª %.2f ms, 1.000ª %.2f ms, razão %.2f (meta 1,5); CPU "
                        "do servidor %.2f ms e %.2f ms, razão %.2f\n",
                        d.ms, m.ms, m.ms / d.ms, d.cpu, m.cpu, m.cpu / d.cpu);
            dbvux().Close();
            ApagaBancoBench(copia);
        });
}
