// Billing service notes through TServicoPVServFaturar (one transaction a note, as the screen's
// "&Faturar": "f_realizar_faturamento_nfs" under the note's lock — the number from the
// operation's sequence, the title and its instalments, the note "FT", the client's last invoice,
// the electronic note's row — then the company's "f_tratar_reserva"), against its floor: a bare
// libpq transaction a note writing the same rows (the note and the client locked, the number
// drawn, the title, its instalments, the note, the client, the electronic note's row, then the
// same reservation call) by statements prepared once and sent in one pipeline with one sync.
// 2 × N notes (ORVALEK_BENCH_NOTAS, default 1,000) of 5 services and 3 instalments are made; in
// each round the service bills every other note and the floor the others, in turns (which side
// goes first alternating too). The company's "f_tratar_reserva" that ends each note recounts
// every open order line of the company (on 5,000 products with open orders it alone takes
// 38–50 ms a call, see sales_bench), so it is timed apart on both sides: the program's call from
// the statement trace (from the call's statement to the next one the connection sends, the
// commit), the floor's as its own statement after the note's transaction. Goal: the service's
// billing without the reservation within 3× of the floor's (medians of the rounds); the 1,000th
// note within 1.5× the first ones; the reservation printed beside them.
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_faturamento_nfs") is dropped and made
// from the product generator (2,000 products, one company), PreparaVendas, PreparaFaturamento
// without orders and PreparaNotasServicoAbertas; each round runs on a fresh copy; three rounds
// (ORVALEK_BENCH_ROUNDS), medians.
//     scripts/pg-local run build/bench/invoicing/invoicing_faturamento_nfs_bench

#include "GeradorProdutos.h"
#include "ProgramaBench.h"
#include "VendasFaturadasBench.h"

#include "core/data/ControleTransacao.h"
#include "invoicing/service_notes/ServicoPVServ.h"
#include "platform/db/StatementTrace.h"

#include <string>
#include <vector>

using namespace faturamento_bench;

namespace {

constexpr int Servicos = 5;
constexpr int Parcelas = 3;

int Notas()
{
    return UnidadesBench("ORVALEK_BENCH_NOTAS", 1000);
}

// The floor's statements for billing note $1 (layout 1 numbers operation 7 of company 1).
std::vector<std::string> ComandosFaturamento()
{
    return {
        "select 1 from serv where servcod = $1 and servempparcod = 1 for update",
        "select 1 from cli where cliparcod = (select servcliparcod from serv where servcod = $1) "
        "for update",
        "update el set elnfnum = coalesce(elnfnum, 0) + 1 where elempparcod = 1 and ellaycod = 1 "
        "and $1::int > 0",
        "insert into cpr (cprempparcod, cprcod, cprtipo, cpr_conta_id, cprmodg, cprparcod, "
        "cprdevparcod, cprdocnum, cprdocserie, cprprev, cprdemi, cprdlan, cprvt, cprobs, "
        "cprfunparcod, cpr_cart_codigo, cpr_notafiscal, cpr_cc_id, cprservcod) select 1, "
        "nextval('seq_cpr1'), 'CRC', coalesce(s.serv_conta_id, o.opnf_conta_id), 'FT', "
        "s.servcliparcod, s.servcliparcod, l.elnfnum, l.elnfserie, 'N', current_date, "
        "current_date, s.servvltotal, 'Referente a prestação de serviço', 10, 1, "
        "l.elnfnum::text, coalesce(s.serv_cc_id, o.opnf_cc_id), s.servcod from serv s join opnf "
        "o on o.opnfcod = s.servopnfcod join el l on l.elempparcod = 1 and l.ellaycod = 1 where "
        "s.servcod = $1",
        "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgtccod, "
        "cprpgv, cprpgsta, cprpg_d_lanc, cprpg_d_competencia, cprpgdvenco, cprpgfunparcod) "
        "select 1, currval('seq_cpr1'), p.servplpgparc, p.servplpgdtvenc, "
        "coalesce(p.servplpgtccod, s.servtccod), p.servplpgv, 'A', current_date, current_date, "
        "p.servplpgdtvenc, 10 from servplpg p join serv s on s.servcod = p.servplpgpvcod where "
        "p.servplpgpvcod = $1",
        "update serv set servsta = 'FT', servnfnum = l.elnfnum, servnfserie = l.elnfserie from "
        "el l where l.elempparcod = 1 and l.ellaycod = 1 and servcod = $1",
        "update cli set cliultnfnum = l.elnfnum, cliultnfserie = l.elnfserie from el l, serv s "
        "where l.elempparcod = 1 and l.ellaycod = 1 and s.servcod = $1 and cliparcod = "
        "s.servcliparcod",
        "insert into nfeserv (nfeservservcod, nfeservnfempparcod, nfeservnfparcod, "
        "nfeservnfnum, nfeservnfserie) select s.servcod, 1, s.servcliparcod, l.elnfnum, "
        "l.elnfserie from serv s join el l on l.elempparcod = 1 and l.ellaycod = 1 where "
        "s.servcod = $1",
        "select f_tratar_reserva(1) where $1::int > 0",
    };
}

// The floor's reservation: the last statement of the list, on its own.
TTempo ReservaNua(PGconn *conn, size_t comandos, int codigo)
{
    const std::string nome = "s" + std::to_string(comandos - 1);
    const QByteArray valor = QByteArray::number(codigo);
    const char *valores[1] = {valor.constData()};
    QElapsedTimer t;
    t.start();
    const double cpu = CpuServidor(conn);
    PGresult *r = PQexecPrepared(conn, nome.c_str(), 1, valores, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    if (!ok)
        throw std::runtime_error(std::string("reserva: ") + PQerrorMessage(conn));
    return {t.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
}

// The program's reservation inside its calls, from the statement trace: from the statement
// that calls "f_tratar_reserva" to the next statement sent (the commit).
class TReservaRastreada
{
public:
    TReservaRastreada()
    {
        relogio_.start();
        SetStatementTrace([this](const TDatabase &, const QByteArray &sql, const TPgParams &) {
            const qint64 agora = relogio_.nsecsElapsed();
            Fecha(agora);
            if (sql.contains("f_tratar_reserva")) {
                inicio_ = agora;
                cpuInicio_ = CpuServidor(dbvux().Handle());
            }
        });
    }
    ~TReservaRastreada() { SetStatementTrace({}); }

    // The reservation of the call just made (zero when it made none).
    TTempo Retira()
    {
        Fecha(relogio_.nsecsElapsed());
        const TTempo t = tempo_;
        tempo_ = {};
        return t;
    }

private:
    void Fecha(qint64 agora)
    {
        if (inicio_ < 0)
            return;
        tempo_.ms += (agora - inicio_) / 1e6;
        tempo_.cpu += CpuServidor(dbvux().Handle()) - cpuInicio_;
        inicio_ = -1;
    }

    QElapsedTimer relogio_;
    qint64 inicio_ = -1;
    double cpuInicio_ = 0;
    TTempo tempo_;
};

std::vector<TParRodada> Rodada(const QByteArray &banco, int n, size_t comandos)
{
    PGconn *nua = ConectaBancoBench(banco);
    PreparaLista(nua, "s", ComandosFaturamento());
    ConectaProgramaBench(banco);
    TParRodada par{"faturamento sem a reserva", {}, {}};
    TParRodada reserva{"f_tratar_reserva", {}, {}};
    TReservaRastreada rastreio;
    std::vector<int> notasServico, notasNua;
    const int dono = 0;
    for (int k = 0; k < n; ++k) {
        const int servico = 2 * k + 1, floor = 2 * k + 2;
        notasServico.push_back(servico);
        notasNua.push_back(floor);
        const bool servicoPrimeiro = k % 2 == 0;
        for (int vez = 0; vez < 2; ++vez) {
            if ((vez == 0) == servicoPrimeiro) {
                TTempo t = PeloServico([&] {
                    TEscopoTransacao transacao(&dono);
                    TServicoPVServFaturar(servico).Executar();
                    transacao.Confirmar();
                });
                const TTempo r = rastreio.Retira();
                t.ms -= r.ms;
                t.cpu -= r.cpu;
                par.programa.push_back(t);
                reserva.programa.push_back(r);
            } else {
                par.nua.push_back(TransacaoNua(nua, "s", comandos - 1, floor));
                reserva.nua.push_back(ReservaNua(nua, comandos, floor));
            }
        }
    }
    // Both sides wrote the same: titles and values, instalments and values, electronic notes,
    // notes billed.
    ConfereLados(
        nua, "títulos e valor, parcelas e valor, NF-e, notas faturadas",
        "select (select count(*) || ' ' || sum(cprvt) from cpr where cprservcod = "
        "any($1::int[])) || ' ' || (select count(*) || ' ' || sum(cprpgv) from cprpg join cpr "
        "on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod where cprservcod = "
        "any($1::int[])) || ' ' || (select count(*) from nfeserv where nfeservservcod = "
        "any($1::int[])) || ' ' || (select count(*) from serv where servsta = 'FT' and servcod = "
        "any($1::int[]))",
        ListaCodigos(notasServico), ListaCodigos(notasNua));
    PQfinish(nua);
    dbvux().Close();
    return {std::move(par), std::move(reserva)};
}

} // namespace

int main(int argc, char **argv)
{
    const int n = Notas();
    return ProgramaBenchFaturamento(
        argc, argv, "orvalek_bench_faturamento_nfs", 3,
        [n](const QByteArray &base) {
            PGconn *conn = CriaBancoFaturamento(base, 2000, 0, 1);
            PreparaNotasServicoAbertas(conn, 2 * n, Servicos, Parcelas);
            PQfinish(conn);
        },
        [n](const QByteArray &base, int rodadas) {
            const size_t comandos = ComandosFaturamento().size();
            RodadasEmCopias(base, rodadas,
                            std::to_string(n) + " notas de serviço de " + std::to_string(Servicos) +
                                " serviços e " + std::to_string(Parcelas) + " parcelas por lado",
                            3, [&](const QByteArray &copia) { return Rodada(copia, n, comandos); });
        });
}
