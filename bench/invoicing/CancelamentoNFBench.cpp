// Cancelling 1,000 billed invoices through the cancellation manager, one manager and one
// transaction per invoice, as the cancellation screen does (TGerenteCancelamentoNotaFiscal:
// Validar, Cancelar — the orders and clients locked, "f_cancelar_nf" with the reason, the order
// excluded), against an SQL-only bound: the same writes for the 1,000 invoices as set-based
// statements over bare libpq in one transaction (the stock back with its movements, the
// instalments and documents cancelled with their history, the invoices' status and history
// rows, the orders excluded and the clients' last order), without checks or locks, rolled back.
// Side by side in each round: the bound on the round's copy, then the manager over the same
// invoices (it commits).
//   - goal: the manager's total within 3× of the bound;
//   - per invoice the elapsed time and the server's CPU: the medians of the ten around the
//     10th and the 1,000th (goal: the 1,000th within 1.5× of the 10th).
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_cancelamento_nf") is dropped and made
// from the product generator (5,000 products, one company), PreparaVendas and
// PreparaFaturamento (1,000 orders of 20 lines), the orders billed by "f_realizar_faturamento"
// and committed; each round runs on a fresh copy, dropped at the end; three rounds, medians.
//     scripts/pg-local run build-rel/bench/invoicing/invoicing_cancelamento_nf_bench

#include "FaturamentoNua.h"
#include "GeradorProdutos.h"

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
#include <stdexcept>
#include <string>
#include <vector>

using namespace faturamento_bench;

namespace {

constexpr int Pedidos = 1000;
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
    PreparaFaturamento(conn, Pedidos, Itens);
    PQclear(Executa(conn, "insert into privesp values (10, 'PERMITIR_CANCELAR_NF') on conflict "
                          "do nothing"));
    PQclear(Executa(conn, "begin"));
    for (int p = 1; p <= Pedidos; ++p) {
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

// The same writes as the manager's for every invoice of the company, set-based, rolled back.
TTempo NuaCancelamento(PGconn *conn)
{
    const char *const comandos[] = {
        "begin",
        "create temporary table canc_nf on commit drop as select nfcod, nfempparcod, nfparcod, "
        "nfnum, nfserie, nfopnfcod, nfpvcod from nf where nfempparcod = 1 and nfsta <> 'EX' and "
        "nfserie <> '2'",
        // stock back: the movements with the balance before, then each stock row once
        "insert into estmv (estmvempparcod, estmvprocod, estmvcadhorario, estmvcadusuparcod, "
        "estmvnatcod, estmvesp, estmvdoccod, estmvopnfcod, estmvparcod, estmvuvecod, estmvuvedes, "
        "estmvuveun, estmvuvemult, estmvqtde, estmvestqtde, estmvrotina, estmvhistorico, "
        "estmvtipo) select c.nfempparcod, i.nfiprocod, now(), 10, 'E', o.opnfsta, c.nfcod, "
        "c.nfopnfcod, c.nfparcod, i.nfiuvecod, i.nfiuvedes, i.nfiuveun, i.nfiuvemult, i.nfiqtde, "
        "e.estqtde, 'CANCELAMENTO DE NOTA FISCAL', 'CANCELAMENTO DE NOTAFISCAL', 'CANCELAMENTO "
        "NF' from canc_nf c join nfi i on i.nfinfcod = c.nfcod join opnf o on o.opnfcod = "
        "c.nfopnfcod join est e on e.estempparcod = c.nfempparcod and e.estprocod = i.nfiprocod",
        "update est e set estqtde = e.estqtde + t.q, estqtdecont = e.estqtdecont + t.q from "
        "(select i.nfiprocod, sum(i.nfiqtde * coalesce(i.nfiuvemult, 1)) as q from canc_nf c "
        "join nfi i on i.nfinfcod = c.nfcod group by i.nfiprocod) t where e.estempparcod = 1 and "
        "e.estprocod = t.nfiprocod",
        // titles
        "insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, docsfunparcod) "
        "select d.docempparcod, d.doccod, 'EX', now(), 10 from canc_nf c join cpr p on "
        "p.cprnfcod = c.nfcod join cde e on e.cdecprpgcprempparcod = p.cprempparcod and "
        "e.cdecprpgcprcod = p.cprcod join doc d on d.doccod = e.cdedoccod where d.docsta <> 'EX'",
        "update doc d set docsta = 'EX', docdsta = now(), docfunparcod = 10, doccancconta = 'S' "
        "from canc_nf c join cpr p on p.cprnfcod = c.nfcod join cde e on "
        "e.cdecprpgcprempparcod = p.cprempparcod and e.cdecprpgcprcod = p.cprcod where "
        "d.doccod = e.cdedoccod and d.docsta <> 'EX'",
        "update cprpg g set cprpgsta = 'X', cprpgcancconta = 'S', cprpgfunparcod = 10 from "
        "canc_nf c join cpr p on p.cprnfcod = c.nfcod where g.cprpgcprempparcod = "
        "p.cprempparcod and g.cprpgcprcod = p.cprcod and g.cprpgsta <> 'X'",
        // the invoices and their history
        "update nf n set nfsta = 'EX', nfaltusuparcod = 10, nfalthorario = now() from canc_nf c "
        "where n.nfcod = c.nfcod",
        "update nfs s set nfsdhf = now() from canc_nf c where s.nfsnfempparcod = c.nfempparcod "
        "and s.nfsnfparcod = c.nfparcod and s.nfsnfnum = c.nfnum and s.nfsnfserie = c.nfserie "
        "and s.nfsdhf is null",
        "insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, "
        "nfsobs, nfsparcod) select nfempparcod, nfparcod, nfnum, nfserie, 'EX', now(), "
        "'Cancelamento de Nota fiscal [v20.10.01.01] - BENCH', 10 from canc_nf",
        // the orders excluded and the clients' last valid order
        "update pv p set pvsta = 'EX', pvtmecod = null, pvcbopcod = null, pvacao = 'EXCLUSAO DE "
        "PEDIDO - ', pvalthorario = now(), pvaltusuparcod = 10 from canc_nf c where p.pvempparcod "
        "= 1 and p.pvcod = c.nfpvcod",
        "update cli c set cliultpvcod = coalesce((select max(pvcod) from pv where pvcliparcod = "
        "c.cliparcod and pvempparcod = 1 and coalesce(pvsta, '') not in "
        "('NC','EX','AP','RJ','RE','EP')), 0) where c.cliparcod in (select nfparcod from "
        "canc_nf)",
        "delete from descpv where descpvpvcod in (select nfpvcod from canc_nf)",
    };
    QElapsedTimer total;
    total.start();
    const double cpu = CpuServidor(conn);
    for (const char *sql : comandos)
        PQclear(Executa(conn, sql));
    const TTempo tempo{total.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
    PQclear(Executa(conn, "rollback"));
    return tempo;
}

void ConectaProgramaCancNF(const QByteArray &banco)
{
    dbvux().Close();
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
    Sessao.CodigoUsuario = 10;
    Sessao.Login = QStringLiteral("BENCH");
}

// One manager and one transaction per invoice, in code order; per invoice the time and the
// server's CPU; in `cpuPrograma` this program's CPU for the whole run.
TTempo PeloGerente(const std::vector<int> &notas, std::vector<TTempo> &porNota,
                   TEstatisticasTrechos &estatisticas, std::vector<double> &idas,
                   double &cpuPrograma)
{
    porNota.clear();
    idas.clear();
    PGconn *conn = dbvux().Handle();
    QElapsedTimer total;
    total.start();
    const double cpuInicio = CpuServidor(conn);
    const double cpuProgramaInicio = CpuProgramaCancNF();
    for (int nf : notas) {
        estatisticas.Antes(int(porNota.size()) + 1);
        QElapsedTimer um;
        um.start();
        const double cpu = CpuServidor(conn);
        const quint64 idasAntes = dbvux().RoundTrips();
        TGerenteCancelamentoNotaFiscal gerente(
            nf, QStringLiteral("Cancelamento de Nota fiscal [v20.10.01.01] - BENCH"));
        gerente.Validar();
        if (!gerente.Cancelar())
            throw std::runtime_error("nota não cancelada: " + std::to_string(nf));
        porNota.push_back({um.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu});
        idas.push_back(double(dbvux().RoundTrips() - idasAntes));
        estatisticas.Depois(int(porNota.size()));
    }
    cpuPrograma = CpuProgramaCancNF() - cpuProgramaInicio;
    return {total.nsecsElapsed() / 1e6, CpuServidor(conn) - cpuInicio};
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
    ConectaProgramaCancNF(banco);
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
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    try {
        const QByteArray base = NomeBancoBench("orvalek_bench_cancelamento_nf");
        PreparaBaseCancNF(base);
        RegistrarParesColunasFaturamento();
        const int Rodadas = RodadasBench(3);
        std::printf("carga antes: %s\n", Carga().constData());
        std::vector<TTempo> nua, gerente, decimos, milesimos;
        std::vector<double> cpusPrograma;
        QByteArray copia;
        for (int rodada = 0; rodada < Rodadas; ++rodada) {
            dbvux().Close();
            if (!copia.isEmpty())
                ApagaBancoBench(copia);
            copia = CopiaBancoRodada(base, rodada + 1);
            PGconn *conn = ConectaBancoBench(copia);
            const std::vector<int> notas = NotasACancelar(conn);
            if (int(notas.size()) != Pedidos)
                throw std::runtime_error("notas faturadas: " + std::to_string(notas.size()));
            nua.push_back(NuaCancelamento(conn));
            PQclear(Executa(conn, "vacuum"));
            PQfinish(conn);
            ConectaProgramaCancNF(copia);
            std::vector<TTempo> porNota;
            TEstatisticasTrechos estatisticas("dbname=" + copia);
            const bool funcoes = !qgetenv("ORVALEK_BENCH_FUNCOES").isEmpty();
            if (funcoes)
                dbvux().Execute(QStringLiteral("set track_functions = 'all'"));
            std::vector<double> idas;
            double cpuPrograma = 0;
            gerente.push_back(PeloGerente(notas, porNota, estatisticas, idas, cpuPrograma));
            cpusPrograma.push_back(cpuPrograma);
            std::printf("idas ao servidor por nota: %.0f; CPU do programa %.0f ms\n", Mediana(idas),
                        cpuPrograma);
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
                std::printf("por nota: mediana %.2f ms, p90 %.2f, p99 %.2f, máxima %.2f; acima "
                            "da mediana %.0f ms no total\n",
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
            std::printf("rodada %d: SQL em conjunto %.0f ms (CPU do servidor %.0f ms), gerente "
                        "%.0f ms (%.0f ms); 10ª nota %.2f ms (%.2f ms), 1.000ª %.2f ms (%.2f "
                        "ms)\n",
                        rodada + 1, nua.back().ms, nua.back().cpu, gerente.back().ms,
                        gerente.back().cpu, decimos.back().ms, decimos.back().cpu,
                        milesimos.back().ms, milesimos.back().cpu);
            std::fflush(stdout);
        }
        const TTempo b = Mediana(nua), g = Mediana(gerente);
        const TTempo d = Mediana(decimos), m = Mediana(milesimos);
        std::printf("%d notas de %d itens (medianas de %d rodadas): gerente %.0f ms, SQL em "
                    "conjunto %.0f ms, razão %.2f (meta 3); CPU do servidor %.0f ms e %.0f ms, "
                    "razão %.2f\n",
                    Pedidos, Itens, Rodadas, g.ms, b.ms, g.ms / b.ms, g.cpu, b.cpu, g.cpu / b.cpu);
        std::printf("CPU do programa no gerente: %.0f ms\n", Mediana(cpusPrograma));
        std::printf("por nota: 10ª %.2f ms, 1.000ª %.2f ms, razão %.2f (meta 1,5); CPU do "
                    "servidor %.2f ms e %.2f ms, razão %.2f\n",
                    d.ms, m.ms, m.ms / d.ms, d.cpu, m.cpu, m.cpu / d.cpu);
        std::printf("carga depois: %s\n", Carga().constData());
        dbvux().Close();
        ApagaBancoBench(copia);
        ApagaBancoBench(base);
        return 0;
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
