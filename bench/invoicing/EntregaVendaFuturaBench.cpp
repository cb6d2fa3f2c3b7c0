// Saving total deliveries of future sales through TServicoEntregaVendaFutura (one service call
// and one transaction a delivery: the sale locked, what is left of it read again, the number
// from the sequence, header, items, NF-e row and lots in one batch, the stock through the stock
// functions, the stock held for the client, the blocked stock), against its floor: a bare
// libpq transaction a delivery writing the same rows (the sale locked, the number drawn, the
// header, the items with every column, the lots, the NF-e row, the movements with the balance
// before, the stock rows, the client's stock) by statements prepared once and sent in one
// pipeline with one sync (one round trip a delivery), without checks of its own.
// 2 × N orders (ORVALEK_BENCH_ENTREGAS, default 1,000) are billed as future sales by
// "f_realizar_faturamento" and committed; in each round the service delivers every other sale
// whole and the floor the others, in turns (which side goes first alternating too). Goal: the
// service's run within 3× of the floor's (medians of the rounds).
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_entrega_venda_futura") is dropped and
// made from the product generator (5,000 products, one company), PreparaVendas and
// PreparaFaturamento (orders of 20 lines, one line a product), the sale operation flagged for
// future delivery and a delivery operation ("SR") with its own layout; each round runs on a
// fresh copy; three rounds (ORVALEK_BENCH_ROUNDS), medians.
//     taskset -c 6,7 scripts/pg-local run
//     build/bench/invoicing/invoicing_entrega_venda_futura_bench

#include "ProgramaBench.h"
#include "VendasFaturadasBench.h"

#include "invoicing/RegistroFaturamento.h"
#include "invoicing/future/ServicoEntregaVendaFutura.h"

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
constexpr int OperacaoEntrega = 2;

int Entregas()
{
    return UnidadesBench("ORVALEK_BENCH_ENTREGAS", 1000);
}

// The billed sales made future sales; the delivery operation (own issue, its own layout and
// series) and the delivery CFOP.
void PreparaBaseEntrega(const QByteArray &base, int pedidos)
{
    PreparaVendasFaturadas(
        base, pedidos, Itens,
        {"update opnf set opnfusaentregafutura = 'S' where opnfcod = 1",
         "insert into cfop (cfopcod, cfopnat, cfopdes) values (5117, 'S', 'REMESSA') on "
         "conflict do nothing",
         "update cfop set cfop_devolucao = 5117 where cfopcod = 5102",
         "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
         "opnftipoemissaonf, opnfusaentregafutura, opnfsit) values (2, 'REMESSA', 'S', 'SR', "
         "'GC', 'NF', 'P', 'S', 'A')",
         "insert into lay (laycod, laydes, laymodelo) values (3, 'NF-E REMESSA', '55')",
         "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (1, 3, 1000, '3')",
         "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 2, 3)"});
}

// The item columns a delivery writes from the sale item (a total delivery: the sale's values).
const char *const ColunasItem =
    "nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfipuvecod, nfipuvedes, nfipuveun, "
    "nfipuvemult, nfipvltabunit, nfipvlunit, nfialiqpis, nfivlpautapis, nfialiqcofins, "
    "nfivlpautacofins, nfivltabunit, nfivlunit, nfivlfrete, nfivldesc, nficsosncod, "
    "nfivlpautaicms, nfivlpautaicmsst, nfivlpautaipi, nfialiqcredsn, nfialiqicms, nfialiqiva, "
    "nfialiqipi, nfipercredbcicms, nfipercredbcicmsst, nfialiqicmsst, nfivl, nfibcicms, "
    "nfivlicms, nfibcpis, nfivlpis, nfibccofins, nfivlcofins, nficustocompra, nficustoreal, "
    "nfivlisento, nfivldesprat, nfivldespnrat, nfivlseguro, nfivlipi, nfibcicmsst, nfivlicmsst, "
    "nfivloutros, nfivloutrasdesp";

// The floor's statements for delivering the whole of sale $1.
std::vector<std::string> ComandosEntrega()
{
    std::string selecao;
    for (const char *p = ColunasItem; *p;) {
        const char *fim = std::strchr(p, ',');
        const std::string coluna(p, fim ? size_t(fim - p) : std::strlen(p));
        selecao += (selecao.empty() ? "vi." : ", vi.") + coluna;
        p = fim ? fim + 2 : p + coluna.size();
    }
    return {
        "select 1 from nf where nfcod = $1 for update",
        "update el set elnfnum = elnfnum + 1 where elempparcod = 1 and ellaycod = 3 and $1::int > "
        "0",
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfdtemi, nfdtsai, "
        "nfcadhorario, nfcadusuparcod, nfopnfcod, nfespecie, nftipoemissao, nfmodelo, nfvl, "
        "nfbcicms, nfvlicms, nfbcicmsst, nfvlicmsst, nfvlpro, nfvlipi, nfvlisento, nfvloutros, "
        "nfvloutrasdesp, nfpesobruto, nfpesoliq, nfvol, nfvlfrete, nfvlseguro, nfvldesc, "
        "nftipofrete, nfrcaparcod, nfrcaauxparcod, nfsupparcod, nfpvcod, nfvendfutnum, "
        "nfvendfutserie, nfvendfutnfcod, nfobs) select nextval('nf_nfcod_seq'), v.nfempparcod, "
        "v.nfparcod, l.elnfnum, l.elnfserie, v.nfsta, now(), now(), now(), 10, 2, 'NF', 'P', "
        "'55', v.nfvl, v.nfbcicms, v.nfvlicms, v.nfbcicmsst, v.nfvlicmsst, v.nfvlpro, v.nfvlipi, "
        "v.nfvlisento, v.nfvloutros, v.nfvloutrasdesp, v.nfpesobruto, v.nfpesoliq, v.nfvol, 0, "
        "0, 0, v.nftipofrete, v.nfrcaparcod, v.nfrcaauxparcod, v.nfsupparcod, v.nfpvcod, "
        "v.nfnum, v.nfserie, v.nfcod, ' Nota de venda futura' from nf v join el l on "
        "l.elempparcod = 1 and l.ellaycod = 3 where v.nfcod = $1",
        "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, " +
            std::string(ColunasItem) +
            ", nfiuvenf, nfiqtde, nfipqtde, nficfopcod, nficstcod, nficstipicod, "
            "nficstpiscofinscod, nficadusuparcod, nficadhorario) select r.nfcod, row_number() "
            "over (order by vi.nfiprocod, vi.nfiuvecod, vi.nfiseq), vi.nfinfempparcod, "
            "r.nfparcod, r.nfnum, r.nfserie, " +
            selecao +
            ", 'P', vi.nfiqtde, vi.nfiqtde * coalesce(vi.nfiuvemult, 1), c.cfop_devolucao, "
            "coalesce(vi.nficstcod, '102'), null, null, 10, now() from nfi vi join nf r on "
            "r.nfcod = currval('nf_nfcod_seq') left join cfop c on c.cfopcod = vi.nficfopcod "
            "where vi.nfinfcod = $1",
        "insert into nfe (nfenfcod, nfenfempparcod, nfenfnum, nfenfserie, nfenfparcod, "
        "nfecadhorario, nfecadusuparcod) select nfcod, nfempparcod, nfnum, nfserie, nfparcod, "
        "now(), 10 from nf where nfcod = currval('nf_nfcod_seq') and $1 > 0",
        "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, nfilotenfempparcod, "
        "nfilotenfparcod, nfilotenfnum, nfilotenfserie, nfiloteprocod, nfiloteuvecod, "
        "nfiloteuvedes, nfiloteuveun, nfiloteuvemult, nfiloteqtde, nfilotecadhorario, "
        "nfilotecadusuparcod) select r.nfcod, i.nfiseq, l.nfilotelotecod, r.nfempparcod, "
        "r.nfparcod, r.nfnum, r.nfserie, l.nfiloteprocod, l.nfiloteuvecod, l.nfiloteuvedes, "
        "l.nfiloteuveun, l.nfiloteuvemult, l.nfiloteqtde, now(), 10 from nfilote l join nf r on "
        "r.nfcod = currval('nf_nfcod_seq') join nfi i on i.nfinfcod = r.nfcod and i.nfiprocod = "
        "l.nfiloteprocod and i.nfiuvecod = l.nfiloteuvecod where l.nfilotenfcod = $1",
        "insert into estmv (estmvempparcod, estmvprocod, estmvcadhorario, estmvcadusuparcod, "
        "estmvnatcod, estmvesp, estmvdoccod, estmvopnfcod, estmvparcod, estmvuvecod, estmvuvedes, "
        "estmvuveun, estmvuvemult, estmvqtde, estmvestqtde, estmvrotina, estmvhistorico, "
        "estmvtipo) select n.nfempparcod, i.nfiprocod, now(), 10, 'S', 'GC', n.nfnum, "
        "n.nfopnfcod, n.nfparcod, i.nfiuvecod, i.nfiuvedes, i.nfiuveun, i.nfiuvemult, i.nfiqtde, "
        "e.estqtde, 'ENTREGA DE VENDA FUTURA [v21.01.04.01]', 'LANCAMENTO DE VENDA FUTURA', "
        "'ENTREGA FUTURA' from nf n join nfi i on i.nfinfcod = n.nfcod join est e on "
        "e.estempparcod = n.nfempparcod and e.estprocod = i.nfiprocod where n.nfcod = "
        "currval('nf_nfcod_seq') and $1::int > 0 order by i.nfiprocod",
        "update est e set estqtde = e.estqtde - t.q, estqtdecont = e.estqtdecont - t.q from "
        "(select i.nfiprocod, sum(i.nfiqtde * coalesce(i.nfiuvemult, 1)) as q from nfi i where "
        "i.nfinfcod = $1 group by i.nfiprocod) t where e.estempparcod = 1 and e.estprocod = "
        "t.nfiprocod",
        "insert into estcli as c (estcliparcod, estcliprocod, estcliuvecod, estcliest) select "
        "r.nfparcod, i.nfiprocod, i.nfiuvecod, -i.nfiqtde from nfi i join nf r on r.nfcod = "
        "i.nfinfcod join cli on cliparcod = r.nfparcod where i.nfinfcod = "
        "currval('nf_nfcod_seq') and $1::int > 0 on conflict (estcliparcod, estcliprocod, "
        "estcliuvessegcod) do update set estcliest = coalesce(c.estcliest, 0) + "
        "excluded.estcliest",
    };
}

// The total delivery of each sale as the screen hands it to the service.
std::map<int, TEntregaVendaFutura> Pedidos(PGconn *conn)
{
    std::map<int, TEntregaVendaFutura> pedidos;
    for (const auto &[venda, itens] : ItensVendidos(conn)) {
        TEntregaVendaFutura &e = pedidos[venda];
        e.Venda = venda;
        e.Operacao = OperacaoEntrega;
        e.OperacaoDescricao = QStringLiteral("REMESSA");
        for (const TItemVendido &i : itens)
            e.Itens.push_back({i.Produto, i.Embalagem, i.Qtde});
    }
    PGresult *l = Executa(conn, "select nfilotenfcod, nfiloteprocod, nfiloteuvecod, "
                                "nfilotelotecod, nfiloteqtde from nfilote join nf on nfcod = "
                                "nfilotenfcod where nfempparcod = 1 and nfserie = '1'");
    for (int i = 0; i < PQntuples(l); ++i)
        pedidos[QByteArray(PQgetvalue(l, i, 0)).toInt()].Lotes.push_back(
            {QByteArray(PQgetvalue(l, i, 1)).toInt(), QByteArray(PQgetvalue(l, i, 2)).toInt(),
             QByteArray(PQgetvalue(l, i, 3)).toInt(), QByteArray(PQgetvalue(l, i, 4)).toDouble()});
    PQclear(l);
    return pedidos;
}

struct TRodada
{
    std::vector<TTempo> servico, nua;
};

TRodada Rodada(const QByteArray &banco, int n, size_t comandos)
{
    PGconn *nua = ConectaBancoBench(banco);
    PreparaLista(nua, "e", ComandosEntrega());
    ConectaProgramaBench(banco);
    const std::map<int, TEntregaVendaFutura> pedidos = Pedidos(nua);
    const std::vector<int> vendas = VendasDaRodada(pedidos, n);
    TRodada r;
    TServicoEntregaVendaFutura servico;
    std::vector<int> vendasServico, vendasNua;
    for (int k = 0; k < n; ++k) {
        vendasServico.push_back(vendas[2 * k]);
        vendasNua.push_back(vendas[2 * k + 1]);
    }
    Alternados(
        n, r.servico, r.nua,
        [&](int k) { return PeloServico([&] { servico.Grava(pedidos.at(vendas[2 * k])); }); },
        [&](int k) { return TransacaoNua(nua, "e", comandos, vendas[2 * k + 1]); });
    // Both sides wrote the same: deliveries, items, movements, values and the client's stock.
    ConfereLados(
        nua, "entregas e valor, itens, movimentos, estoque do cliente",
        "select (select count(*) || ' ' || sum(nfvl) from nf where nfvendfutnfcod = "
        "any($1::int[])) || ' ' || (select count(*) from nfi i join nf r on r.nfcod = "
        "i.nfinfcod where r.nfvendfutnfcod = any($1::int[])) || ' ' || (select count(*) from "
        "estmv m join nf r on r.nfnum = m.estmvdoccod and r.nfopnfcod = m.estmvopnfcod where "
        "r.nfvendfutnfcod = any($1::int[])) || ' ' || (select coalesce(sum(c.estcliest), 0) "
        "from estcli c where (c.estcliparcod, c.estcliprocod) in (select r.nfparcod, "
        "i.nfiprocod from nf r join nfi i on i.nfinfcod = r.nfcod where r.nfvendfutnfcod = "
        "any($1::int[])))",
        ListaCodigos(vendasServico), ListaCodigos(vendasNua));
    PQfinish(nua);
    dbvux().Close();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    const int n = Entregas();
    return ProgramaBenchFaturamento(
        argc, argv, "orvalek_bench_entrega_venda_futura", 3,
        [n](const QByteArray &base) { PreparaBaseEntrega(base, 2 * n); },
        [n](const QByteArray &base, int rodadas) {
            const size_t comandos = ComandosEntrega().size();
            RodadasEmCopias(base, rodadas,
                            std::to_string(n) + " entregas totais de " + std::to_string(Itens) +
                                " itens por lado",
                            3, [&](const QByteArray &copia) {
                                TRodada r = Rodada(copia, n, comandos);
                                return std::vector<TParRodada>{
                                    {"entrega", std::move(r.servico), std::move(r.nua)}};
                            });
        });
}
