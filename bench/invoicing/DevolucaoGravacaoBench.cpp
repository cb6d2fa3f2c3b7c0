// Saving and cancelling total client returns through TServicoDevolucaoCliente (one service call
// and one transaction a return: the sale locked, its returnable quantities read again, the
// number from the sequence, header, items, NF-e row and lots in one batch, the stock through
// the stock functions, the item details, the credit on the sale, the blocked stock; the
// cancellation through f_cancelar_nf and the credit taken back), against its floor: a bare
// libpq transaction a return writing the same rows (the sale locked, the number drawn, the
// header, the items with every column, the lots, the NF-e row, the movements with the balance
// before, the stock rows, the sale's credit; to cancel, the movements and stock back, the
// return's status and history and the credit) by statements prepared once and sent in one
// pipeline with one sync (one round trip a return), without checks of its own.
// 2 × N orders (ORVALEK_BENCH_DEVOLUCOES, default 1,000) are billed by "f_realizar_faturamento"
// and committed; in each round the service returns every other invoice and the floor the
// others, in turns (which side goes first alternating too), then both cancel their returns the
// same way. Goals: each run of the service within 3× of the floor's; the service's N-th return
// within 1.5× of its 10th (medians of the ten around each).
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_devolucao_gravacao") is dropped and
// made from the product generator (5,000 products, one company), PreparaVendas and
// PreparaFaturamento (orders of 20 lines, one line a product); each round runs on a fresh copy;
// three rounds (ORVALEK_BENCH_ROUNDS), medians.
//     taskset -c 6,7 scripts/pg-local run build/bench/invoicing/invoicing_devolucao_gravacao_bench

#include "ProgramaBench.h"
#include "VendasFaturadasBench.h"

#include "invoicing/RegistroFaturamento.h"
#include "invoicing/returns/ServicoDevolucaoCliente.h"
#include "platform/db/TDatabase.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace faturamento_bench;

namespace {

constexpr int Itens = 20;
constexpr int OperacaoDevolucao = 2;
constexpr int Motivo = 1;

int Devolucoes()
{
    return UnidadesBench("ORVALEK_BENCH_DEVOLUCOES", 1000);
}

// The return operation (own issue, its own layout and series), reason and return CFOP, on the
// billed sales.
void PreparaBaseDevolucao(const QByteArray &base, int pedidos)
{
    PreparaVendasFaturadas(
        base, pedidos, Itens,
        {"insert into cfop (cfopcod, cfopnat, cfopdes) values (1202, 'E', 'DEVOLUCAO') on "
         "conflict do nothing",
         "update cfop set cfop_devolucao = 1202 where cfopcod = 5102",
         "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
         "opnftipoemissaonf) values (2, 'DEVOLUCAO', 'E', 'DC', 'GC', 'NF', 'P')",
         "insert into lay (laycod, laydes, laymodelo) values (3, 'NF-E DEVOLUCAO', '55')",
         "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (1, 3, 1000, '3')",
         "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 2, 3)",
         "insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_trataavaria) values (1, "
         "'DESISTENCIA', 'N')"});
}

// The item columns a return writes from the sale item (a total return: the sale's values).
const char *const ColunasItem =
    "nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfivltabunit, nfivlunit, "
    "nfivlvensug, nfibasedebcred, nfialiqicms, nficbenef, nfiibsaliqmun, nfiibspercredmun, "
    "nfiibsaliquf, nfiibspercreduf, nficbsaliq, nficbspercred, nficlasstribcod, nfialiqicmsst, "
    "nfibcfcpst, nfifcpaliqicmsst, nfivl, nfibcicms, nfivlicms, nfibcpis, nfivlpis, nfibccofins, "
    "nfivlcofins, nficustocompra, nficustoreal, nfibcicmsefet, nfivlicmsefet, nfivlisento, "
    "nfivldesprat, nfivldespnrat, nfivlseguro, nfivlipi, nfiibsvlmun, nfiibsvluf, nficbsvl, "
    "nficbsbc, nfiibsbcuf, nfiibsbcmun, nfivlfrete, nfivldesc, nfibcicmsst, nfivlicmsst, "
    "nfivloutros, nfivloutrasdesp, nfifcpvlqicmsst";

// The floor's statements for saving the return of sale $1.
std::vector<std::string> ComandosGravacao()
{
    std::string selecao;
    for (const char *p = ColunasItem; *p;) {
        const char *fim = std::strchr(p, ',');
        const std::string coluna(p, fim ? size_t(fim - p) : std::strlen(p));
        selecao += (selecao.empty() ? "vi." : ", vi.") + coluna;
        p = fim ? fim + 2 : p + coluna.size();
    }
    const std::string movimento =
        "insert into estmv (estmvempparcod, estmvprocod, estmvcadhorario, estmvcadusuparcod, "
        "estmvnatcod, estmvesp, estmvdoccod, estmvopnfcod, estmvparcod, estmvuvecod, estmvuvedes, "
        "estmvuveun, estmvuvemult, estmvqtde, estmvestqtde, estmvrotina, estmvhistorico, "
        "estmvtipo) select n.nfempparcod, i.nfiprocod, now(), 10, 'E', 'GC', n.nfnum, "
        "n.nfopnfcod, n.nfparcod, i.nfiuvecod, i.nfiuvedes, i.nfiuveun, i.nfiuvemult, i.nfiqtde, "
        "e.estqtde, 'DEVOLUÇÃO DE CLIENTE', 'LANCAMENTO DE DEVOLUÇÃO DE CLIENTE SEM DOC CLIENTE', "
        "'DEVOLUCAO CLIENTE' from nf n join nfi i on i.nfinfcod = n.nfcod join est e on "
        "e.estempparcod = n.nfempparcod and e.estprocod = i.nfiprocod where n.nfcod = "
        "currval('nf_nfcod_seq') and $1::int > 0 order by i.nfiprocod";
    return {
        "select 1 from nf where nfcod = $1 for update",
        "update el set elnfnum = elnfnum + 1 where elempparcod = 1 and ellaycod = 3 and $1::int > "
        "0",
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfdtemi, nfdtsai, "
        "nfcadhorario, nfcadusuparcod, nfopnfcod, nfespecie, nftipoemissao, nfmodelo, nfvl, "
        "nfbcicms, nfvlicms, nfbcicmsst, nfvlicmsst, nfvlpro, nfvlipi, nfvlisento, nfvloutros, "
        "nfvloutrasdesp, nfpesobruto, nfpesoliq, nfvol, nfvlfrete, nfvlseguro, nfvldesc, "
        "nftipofrete, nfrcaparcod, nfrcaauxparcod, nfsupparcod, nfpvcod, nfmotparcod, nfcarcod, "
        "nfcarcodorig, nfordcar, nfdevolnum, nfdevolserie, nfdevolnfcod, nfmotivdevolnfcod, "
        "nfobs, nfvldevolcreditado) select nextval('nf_nfcod_seq'), v.nfempparcod, v.nfparcod, "
        "l.elnfnum, l.elnfserie, v.nfsta, now(), now(), now(), 10, 2, 'NF', 'P', '55', v.nfvl, "
        "v.nfbcicms, v.nfvlicms, v.nfbcicmsst, v.nfvlicmsst, v.nfvlpro, v.nfvlipi, v.nfvlisento, "
        "v.nfvloutros, v.nfvloutrasdesp, v.nfpesobruto, v.nfpesoliq, v.nfvol, 0, 0, 0, "
        "v.nftipofrete, v.nfrcaparcod, v.nfrcaauxparcod, v.nfsupparcod, v.nfpvcod, "
        "v.nfmotparcod, v.nfcarcod, v.nfcarcodorig, v.nfordcar, v.nfnum, v.nfserie, v.nfcod, 1, "
        "' Nota de Devolução', v.nfvl + coalesce(v.nfvloutrasdesp, 0) from nf v join el l on "
        "l.elempparcod = 1 and l.ellaycod = 3 where v.nfcod = $1",
        "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, " +
            std::string(ColunasItem) +
            ", nfiqtde, nfiqtdedevolpend, nfiqtdedevolreprocesso, nfipqtde, nficfopcod, "
            "nficstcod, nficstipicod, nficstpiscofinscod, nficadusuparcod, nficadhorario) select "
            "r.nfcod, 1 + row_number() over (order by vi.nfiprocod, vi.nfiuvecod, vi.nfiseq), "
            "vi.nfinfempparcod, r.nfparcod, r.nfnum, r.nfserie, " +
            selecao +
            ", vi.nfiqtde, 0, 0, vi.nfiqtde * coalesce(vi.nfiuvemult, 1), c.cfop_devolucao, "
            "coalesce(vi.nficstcod, '000'), null, null, 10, now() from nfi vi join nf r on "
            "r.nfcod = currval('nf_nfcod_seq') left join cfop c on c.cfopcod = vi.nficfopcod "
            "where vi.nfinfcod = $1",
        "insert into nfe (nfenfcod, nfenfempparcod, nfenfnum, nfenfserie, nfenfparcod, "
        "nfecadhorario, nfecadusuparcod, nfechave) select nfcod, nfempparcod, nfnum, nfserie, "
        "nfparcod, now(), 10, '' from nf where nfcod = currval('nf_nfcod_seq') and $1 > 0",
        "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, nfilotenfempparcod, "
        "nfilotenfparcod, nfilotenfnum, nfilotenfserie, nfiloteprocod, nfiloteuvecod, "
        "nfiloteuvedes, nfiloteuveun, nfiloteuvemult, nfiloteqtde, nfiloteqtdedevolpend, "
        "nfilotecadhorario, nfilotecadusuparcod) select r.nfcod, i.nfiseq, l.nfilotelotecod, "
        "r.nfempparcod, r.nfparcod, r.nfnum, r.nfserie, l.nfiloteprocod, l.nfiloteuvecod, "
        "l.nfiloteuvedes, l.nfiloteuveun, l.nfiloteuvemult, l.nfiloteqtde, 0, now(), 10 from "
        "nfilote l join nf r on r.nfcod = currval('nf_nfcod_seq') join nfi i on i.nfinfcod = "
        "r.nfcod and i.nfiprocod = l.nfiloteprocod and i.nfiuvecod = l.nfiloteuvecod where "
        "l.nfilotenfcod = $1",
        movimento,
        "update est e set estqtde = e.estqtde + t.q, estqtdecont = e.estqtdecont + t.q from "
        "(select i.nfiprocod, sum(i.nfiqtde * coalesce(i.nfiuvemult, 1)) as q from nfi i where "
        "i.nfinfcod = $1 group by i.nfiprocod) t where e.estempparcod = 1 and e.estprocod = "
        "t.nfiprocod",
        "update nf v set nfvlcreddevol = coalesce(v.nfvlcreddevol, 0) + r.nfvldevolcreditado "
        "from nf r where r.nfcod = currval('nf_nfcod_seq') and v.nfcod = $1",
    };
}

// The floor's statements for cancelling the return $1.
std::vector<std::string> ComandosCancelamento()
{
    return {
        "select 1 from nf v join nf r on r.nfdevolnfcod = v.nfcod where r.nfcod = $1 for update "
        "of v",
        "select 1 from nf where nfcod = $1 for update",
        "insert into estmv (estmvempparcod, estmvprocod, estmvcadhorario, estmvcadusuparcod, "
        "estmvnatcod, estmvesp, estmvdoccod, estmvopnfcod, estmvparcod, estmvuvecod, "
        "estmvuvedes, estmvuveun, estmvuvemult, estmvqtde, estmvestqtde, estmvrotina, "
        "estmvhistorico, estmvtipo) select n.nfempparcod, i.nfiprocod, now(), 10, 'S', 'GC', "
        "n.nfnum, n.nfopnfcod, n.nfparcod, i.nfiuvecod, i.nfiuvedes, i.nfiuveun, i.nfiuvemult, "
        "i.nfiqtde, e.estqtde, 'CANCELAMENTO DE NOTA FISCAL', 'CANCELAMENTO DE DEVOLUÇÃO DE "
        "CLIENTE SEM DOC CLIENTE', 'CANCELAMENTO' from nf n join nfi i on i.nfinfcod = n.nfcod "
        "join est e on e.estempparcod = n.nfempparcod and e.estprocod = i.nfiprocod where "
        "n.nfcod = $1 order by i.nfiprocod",
        "update est e set estqtde = e.estqtde - t.q, estqtdecont = e.estqtdecont - t.q from "
        "(select i.nfiprocod, sum(i.nfiqtde * coalesce(i.nfiuvemult, 1)) as q from nfi i where "
        "i.nfinfcod = $1 group by i.nfiprocod) t where e.estempparcod = 1 and e.estprocod = "
        "t.nfiprocod",
        "update nf set nfsta = 'EX', nfaltusuparcod = 10, nfalthorario = now() where nfcod = $1",
        "insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, "
        "nfsobs, nfsparcod) select nfempparcod, nfparcod, nfnum, nfserie, 'EX', now(), "
        "'Cancelamento de Nota fiscal', 10 from nf where nfcod = $1",
        "update nf v set nfvlcreddevol = coalesce(v.nfvlcreddevol, 0) - r.nfvldevolcreditado "
        "from nf r where r.nfcod = $1 and v.nfcod = r.nfdevolnfcod",
    };
}

// The total return of each sale as the screen hands it to the service.
std::map<int, TDevolucaoCliente> Pedidos(PGconn *conn)
{
    std::map<int, TDevolucaoCliente> pedidos;
    for (const auto &[venda, itens] : ItensVendidos(conn)) {
        TDevolucaoCliente &d = pedidos[venda];
        d.Venda = venda;
        d.Operacao = OperacaoDevolucao;
        d.OperacaoDescricao = QStringLiteral("DEVOLUCAO");
        d.Motivo = Motivo;
        d.Titulo = QStringLiteral("DEVOLUÇÃO DE CLIENTE");
        for (const TItemVendido &i : itens)
            d.Itens.push_back({i.Produto, i.Embalagem, i.Qtde, 0, 0});
    }
    return pedidos;
}

struct TRodada
{
    std::vector<TTempo> gravaServico, gravaNua, cancelaServico, cancelaNua;
};

TRodada Rodada(const QByteArray &banco, int n, size_t nGravacao, size_t nCancelamento)
{
    PGconn *nua = ConectaBancoBench(banco);
    PreparaLista(nua, "g", ComandosGravacao());
    PreparaLista(nua, "c", ComandosCancelamento());
    ConectaProgramaBench(banco);
    const std::map<int, TDevolucaoCliente> pedidos = Pedidos(nua);
    const std::vector<int> vendas = VendasDaRodada(pedidos, n);
    TRodada r;
    TServicoDevolucaoCliente servico;
    std::vector<int> devolucoesServico;
    Alternados(
        n, r.gravaServico, r.gravaNua,
        [&](int k) {
            return PeloServico([&] {
                devolucoesServico.push_back(servico.Grava(pedidos.at(vendas[2 * k])).Nfcod);
            });
        },
        [&](int k) { return TransacaoNua(nua, "g", nGravacao, vendas[2 * k + 1]); });
    std::vector<int> devolucoesNua;
    std::vector<int> vendasNua;
    for (int k = 0; k < n; ++k)
        vendasNua.push_back(vendas[2 * k + 1]);
    PGresult *q = Executa(nua,
                          "select nfcod from nf where nfdevolnfcod = any($1::int[]) order by "
                          "nfdevolnfcod",
                          {ListaCodigos(vendasNua)});
    for (int i = 0; i < PQntuples(q); ++i)
        devolucoesNua.push_back(QByteArray(PQgetvalue(q, i, 0)).toInt());
    PQclear(q);
    if (int(devolucoesNua.size()) != n)
        throw std::runtime_error("devoluções nuas: " + std::to_string(devolucoesNua.size()));
    // Both sides wrote the same: items, movements, values and the credit on the sales.
    ConfereLados(
        nua, "itens, movimentos, valor, crédito",
        "select (select count(*) from nfi where nfinfcod = any($1::int[])) || ' ' || (select "
        "count(*) from estmv m join nf r on r.nfnum = m.estmvdoccod and r.nfopnfcod = "
        "m.estmvopnfcod where r.nfcod = any($1::int[])) || ' ' || (select sum(nfvl) || ' ' "
        "|| sum(nfvldevolcreditado) from nf where nfcod = any($1::int[])) || ' ' || (select "
        "sum(v.nfvlcreddevol) from nf v join nf r on r.nfdevolnfcod = v.nfcod where r.nfcod = "
        "any($1::int[]))",
        ListaCodigos(devolucoesServico), ListaCodigos(devolucoesNua));
    Alternados(
        n, r.cancelaServico, r.cancelaNua,
        [&](int k) {
            return PeloServico([&] {
                if (!servico.Cancela(devolucoesServico[k]))
                    throw std::runtime_error("devolução não cancelada");
            });
        },
        [&](int k) { return TransacaoNua(nua, "c", nCancelamento, devolucoesNua[k]); });
    PQfinish(nua);
    dbvux().Close();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    const int n = Devolucoes();
    return ProgramaBenchFaturamento(
        argc, argv, "orvalek_bench_devolucao_gravacao", 3,
        [n](const QByteArray &base) { PreparaBaseDevolucao(base, 2 * n); },
        [n](const QByteArray &base, int rodadas) {
            const size_t nGravacao = ComandosGravacao().size();
            const size_t nCancelamento = ComandosCancelamento().size();
            RodadasEmCopias(
                base, rodadas,
                std::to_string(n) + " devoluções totais de " + std::to_string(Itens) +
                    " itens por lado",
                3, [&](const QByteArray &copia) {
                    TRodada r = Rodada(copia, n, nGravacao, nCancelamento);
                    return std::vector<TParRodada>{
                        {"gravação", std::move(r.gravaServico), std::move(r.gravaNua)},
                        {"cancelamento", std::move(r.cancelaServico), std::move(r.cancelaNua)}};
                });
        });
}
