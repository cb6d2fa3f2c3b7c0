// Billing service notes through TServicoPVServFaturar (one transaction a note, as the screen's
// "&Faturar": "f_realizar_faturamento_nfs" under the note's lock — the number from the
// operation's sequence, the title and its instalments, the note "FT", the client's last invoice,
// the electronic note's row — then the company's "f_tratar_reserva"), against its floor: a bare
// libpq transaction a note writing the same rows (the note and the client locked, the number
// drawn, the title, its instalments, the note, the client, the electronic note's row, then the
// same reservation call) by statements prepared once and sent in one pipeline with one sync.
// 2 × N notes (ORVALEK_BENCH_NOTAS, default 1,000) of 5 services and 3 instalments are made; in
// each round the service bills every other note and the floor the others, in turns (which side
// goes first alternating too). Goal: the service's run within 3× of the floor's (medians of the
// rounds); the 1,000th note within 1.5× the first ones. The reservation is the same call on both
// sides; the company has no open orders here, so it stays small (on a company with 5,000
// products and open orders it alone takes 38–50 ms a call, see sales_bench).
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

std::vector<TParRodada> Rodada(const QByteArray &banco, int n, size_t comandos)
{
    PGconn *nua = ConectaBancoBench(banco);
    PreparaLista(nua, "s", ComandosFaturamento());
    ConectaProgramaBench(banco);
    TParRodada par{"faturamento", {}, {}};
    std::vector<int> notasServico, notasNua;
    const int dono = 0;
    for (int k = 0; k < n; ++k) {
        const int servico = 2 * k + 1, floor = 2 * k + 2;
        notasServico.push_back(servico);
        notasNua.push_back(floor);
        const bool servicoPrimeiro = k % 2 == 0;
        for (int vez = 0; vez < 2; ++vez) {
            if ((vez == 0) == servicoPrimeiro)
                par.programa.push_back(PeloServico([&] {
                    TEscopoTransacao transacao(&dono);
                    TServicoPVServFaturar(servico).Executar();
                    transacao.Confirmar();
                }));
            else
                par.nua.push_back(TransacaoNua(nua, "s", comandos, floor));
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
    return {std::move(par)};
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
