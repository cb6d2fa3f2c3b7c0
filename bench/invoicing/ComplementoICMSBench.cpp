// An ICMS complement of a 990-item base invoice: the base invoice's items copied
// (CarregaItensNotaBase), an ICMS base and rate typed on every one, and the complement saved
// with its 990 edited items (GravaComplementoICMS: the base invoice locked, the number from
// "f_seqnf" and the code drawn inside the transaction, header, items and NF-e row), against
// its floor: the base items read by the same statement through bare libpq (every cell read),
// then one transaction of two round trips — the lock, the number and the code; then the header,
// the 990 items with the columns the complement writes and the NF-e row by statements prepared
// once and pipelined with the commit. The sides alternate round by round (which one first
// alternating too). Goal: the program's run within 3× of the floor's (medians).
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_complemento_icms") is dropped and made
// from the product generator (2,000 products, one company) with the billing setting, a base
// invoice of 990 items and a complement operation of its own; nine rounds
// (ORVALEK_BENCH_ROUNDS).
//     taskset -c 6,7 scripts/pg-local run build/bench/invoicing/invoicing_complemento_icms_bench

#include "FaturamentoNua.h"
#include "GeradorProdutos.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "invoicing/complement/ComplementoICMS.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace faturamento_bench;

namespace {

constexpr int Itens = 990;
constexpr int Operacao = 6; // type "IC", exit, own issue, numbered by layout 1
constexpr int Parceiro = 20001;
constexpr int Usuario = 10;

// The base invoice of 990 items (the first packaging of 990 products, ICMS 18 %); its code.
int PreparaBase(const QByteArray &base)
{
    PGconn *conn = CriaBancoBench(base);
    TTamanhoProdutos tamanho;
    tamanho.Produtos = 2000;
    tamanho.Empresas = 1;
    GeraProdutos(conn, tamanho);
    PreparaVendas(conn, tamanho);
    PreparaFaturamento(conn, 1, 1);
    for (const char *sql : {
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
             "opnfsit, opnftipoemissaonf) values (6, 'COMPLEMENTO DE ICMS', 'S', 'IC', 'GC', "
             "'NF', 'A', 'P')",
             "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 6, 1)",
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
             "nfdtemi, nftipoemissao) values (900000, 1, 20001, 900000, '1', 1, 'FT', now(), "
             "'P')",
             "insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
             "nfiseq, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfiqtde, nfivl, "
             "nfialiqicms, nficstcod, nficfopcod, nficustoreal, nficustocompra) select 900000, "
             "1, 20001, 900000, '1', row_number() over (order by procod), procod, u.uvecod, "
             "u.uvedes, u.uveun, u.uvemult, 1, 10, 18, '000', 5102, 5, 5 from pro join lateral "
             "(select * from uve where uveprocod = procod order by uvecod limit 1) u on true "
             "order by procod limit 990",
             "vacuum analyze",
         })
        PQclear(Executa(conn, sql));
    PQfinish(conn);
    return 900000;
}

// The ICMS base typed on item k; the value at 12 %.
double BaseItem(int k)
{
    return 100 + k % 50;
}

double IcmsItem(int k)
{
    return std::round(BaseItem(k) * 12) / 100;
}

// The program's statement for the base items (CarregaItensNotaBase).
const char *const SelecaoItens =
    "select i.*, p.proref, p.prodes, (select f.fpecodproforn from fpe f where f.fpeprocod = "
    "i.nfiprocod and f.fpeforparcod = n.nfparcod and f.fpeempparcod = n.nfempparcod limit 1) as "
    "fpecodproforn from nfi i join nf n on n.nfcod = i.nfinfcod left join pro p on p.procod = "
    "i.nfiprocod where i.nfinfcod = $1 order by i.nfiseq";

// The base item columns a complement item keeps, in the order the floor's item statement takes
// them ($10 on).
const char *const Copiadas[] = {
    "nfiprocod",          "nfiuvecod",    "nfiuvedes",     "nfiuveun",         "nfiuvemult",
    "nfialiqicmsst",      "nficstipicod", "nficstcod",     "nficfopcod",       "nfivlpis",
    "nfivlpautapis",      "nfialiqpis",   "nfivlcofins",   "nfivlpautacofins", "nfialiqcofins",
    "nficstpiscofinscod", "nficsosncod",  "nfialiqcredsn", "nfivlcredicmssn",  "nficustoreal",
    "nficustocompra"};
constexpr int NCopiadas = sizeof Copiadas / sizeof Copiadas[0];

const char *const ComandosNua[][2] = {
    {"base", "select nfnum, nfserie, nfsta from nf where nfcod = $1 and nfempparcod = 1 for share"},
    {"seq", "select numero, serie from f_seqnf(1, 6)"},
    {"cod", "select nextval('nf_nfcod_seq')"},
    {"cab",
     "insert into nf (nfcod, nfsta, nfempparcod, nfparcod, nfnum, nfserie, nfdtemi, nfdtsai, "
     "nfopnfcod, nfespecie, nftipoemissao, nfmodelo, nftipofrete, nfcadusuparcod, nfcadhorario, "
     "nfdevolnfcod, nfdevolnum, nfdevolserie, nfvl, nfbcicms, nfvlicms, nfbcicmsst, nfvlicmsst, "
     "nfvlpro, nfvlfrete, nfvlseguro, nfvldesc, nfvloutrasdesp, nfvlipi, nfvlisento, nfvloutros, "
     "nfpesobruto, nfpesoliq, nfvol, nfobs) values ($1, 'FT', 1, 20001, $2, $3, now(), now(), 6, "
     "'NF', 'P', '55', 'C', 10, now(), $4, $5, $6, 0, $7, $8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
     "0, 'OBS')"},
    {"item",
     "insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiseq, "
     "nficadusuparcod, nficadhorario, nfialiqicms, nfibcicms, nfivlicms, nfiqtde, nfivl, "
     "nfivltabunit, nfivlunit, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, "
     "nfialiqicmsst, nficstipicod, nficstcod, nficfopcod, nfivlpis, nfivlpautapis, nfialiqpis, "
     "nfivlcofins, nfivlpautacofins, nfialiqcofins, nficstpiscofinscod, nficsosncod, "
     "nfialiqcredsn, nfivlcredicmssn, nficustoreal, nficustocompra) values ($1, 1, 20001, $2, "
     "$3, $4, 10, now(), 12, $5, $6, 0, 0, 0, 0, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, "
     "$17, $18, $19, $20, $21, $22, $23, $24, $25, $26, $27)"},
    {"nfe", "insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie, "
            "nfecadusuparcod, nfecadhorario) values ($1, 1, 20001, $2, $3, 10, now())"},
};

void Envia(PGconn *conn, const char *nome, const std::vector<QByteArray> &valores)
{
    std::vector<const char *> p;
    for (const QByteArray &v : valores)
        p.push_back(v.isNull() ? nullptr : v.constData());
    PQsendQueryPrepared(conn, nome, int(p.size()), p.data(), nullptr, nullptr, 0);
}

void EnviaTexto(PGconn *conn, const char *sql)
{
    PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
}

TTempo PelaNua(PGconn *conn, int base)
{
    QElapsedTimer relogio;
    relogio.start();
    const double cpu = CpuServidor(conn);
    PGresult *r = Executa(conn, SelecaoItens, {QByteArray::number(base)});
    const int n = PQntuples(r);
    std::vector<std::vector<QByteArray>> itens(n);
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < PQnfields(r); ++c)
            (void)PQgetvalue(r, i, c); // every cell read, as the program's copy does
        for (int c = 0; c < NCopiadas; ++c) {
            const int col = PQfnumber(r, Copiadas[c]);
            itens[i].push_back(PQgetisnull(r, i, col) ? QByteArray()
                                                      : QByteArray(PQgetvalue(r, i, col)));
        }
    }
    PQclear(r);
    double bc = 0, icms = 0;
    for (int k = 0; k < n; ++k) {
        bc += BaseItem(k);
        icms += IcmsItem(k);
    }
    if (PQenterPipelineMode(conn) != 1)
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
    EnviaTexto(conn, "begin");
    Envia(conn, "base", {QByteArray::number(base)});
    Envia(conn, "seq", {});
    Envia(conn, "cod", {});
    PQpipelineSync(conn);
    std::vector<std::vector<QByteArray>> l;
    LeAteSincronia(conn, &l);
    const QByteArray num = l.at(1).at(0), serie = l.at(1).at(1), cod = l.at(2).at(0);
    Envia(conn, "cab",
          {cod, num, serie, QByteArray::number(base), l.at(0).at(0), l.at(0).at(1),
           QByteArray::number(bc, 'f', 2), QByteArray::number(icms, 'f', 2)});
    for (int k = 0; k < n; ++k) {
        std::vector<QByteArray> v{cod,
                                  num,
                                  serie,
                                  QByteArray::number(k + 1),
                                  QByteArray::number(BaseItem(k), 'f', 2),
                                  QByteArray::number(IcmsItem(k), 'f', 2)};
        v.insert(v.end(), itens[k].begin(), itens[k].end());
        Envia(conn, "item", v);
    }
    Envia(conn, "nfe", {cod, num, serie});
    EnviaTexto(conn, "commit");
    PQpipelineSync(conn);
    LeAteSincronia(conn);
    PQexitPipelineMode(conn);
    return {relogio.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
}

TTempo PeloPrograma(int base)
{
    PGconn *conn = dbvux().Handle();
    QElapsedTimer relogio;
    relogio.start();
    const double cpu = CpuServidor(conn);
    auto itens = CarregaItensNotaBase(base);
    const auto copia = itens;
    for (size_t k = 0; k < itens.size(); ++k) {
        DigitaValorComplICMS(itens[k], QStringLiteral("nfibcicms"), BaseItem(int(k)), copia[k]);
        DigitaValorComplICMS(itens[k], QStringLiteral("nfialiqicms"), 12.0, copia[k]);
    }
    TDadosComplICMS d;
    d.Direcao = ComplSaida;
    d.Empresa = 1;
    d.Usuario = Usuario;
    d.Operacao = Operacao;
    d.Parceiro = Parceiro;
    d.NotaBase = base;
    d.Observacao = QStringLiteral("OBS");
    const int dono = 0;
    GravaComplementoICMS(d, itens, &dono);
    return {relogio.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
}

// Both sides wrote complements of the same items and totals.
void Confere(PGconn *conn)
{
    PGresult *r = Executa(
        conn, "select string_agg(distinct (select count(*) || ' ' || sum(nfivlicms) || ' ' || "
              "sum(nfibcicms) from nfi where nfinfcod = nfcod) || ' ' || nfvlicms || ' ' || "
              "nfbcicms || ' ' || (select count(*) from nfe where nfenfcod = nfcod), ' | ') from "
              "nf where nfopnfcod = 6");
    const QByteArray figuras = PQgetvalue(r, 0, 0);
    PQclear(r);
    std::printf("complementos (itens, ICMS, base, cabeçalho, NF-e): %s\n", figuras.constData());
    if (figuras.contains('|'))
        throw std::runtime_error("os dois lados gravaram complementos diferentes");
}

} // namespace

int main(int argc, char **argv)
{
    int base = 0;
    return ProgramaBenchFaturamento(
        argc, argv, "orvalek_bench_complemento_icms", 9,
        [&base](const QByteArray &banco) { base = PreparaBase(banco); },
        [&base](const QByteArray &banco, int rodadas) {
            ConectaProgramaBench(banco);
            PGconn *nua = ConectaBancoBench(banco);
            PreparaComandos(nua, ComandosNua, sizeof ComandosNua / sizeof ComandosNua[0]);
            std::vector<double> ps, ns, razoes;
            for (int rodada = 0; rodada < rodadas; ++rodada) {
                TTempo p{}, n{};
                if (rodada % 2 == 0) {
                    p = PeloPrograma(base);
                    n = PelaNua(nua, base);
                } else {
                    n = PelaNua(nua, base);
                    p = PeloPrograma(base);
                }
                ps.push_back(p.ms);
                ns.push_back(n.ms);
                razoes.push_back(p.ms / n.ms);
                std::printf(
                    "rodada %d: programa %.1f ms (CPU do servidor %.0f), nua %.1f ms (%.0f), "
                    "razão %.2f\n",
                    rodada + 1, p.ms, p.cpu, n.ms, n.cpu, razoes.back());
                std::fflush(stdout);
            }
            Confere(nua);
            std::printf("cópia e gravação de %d itens (medianas de %d rodadas): programa %.1f ms, "
                        "nua %.1f ms, razão %.2f (meta 3); razões das rodadas %.2f a %.2f\n",
                        Itens, rodadas, Mediana(ps), Mediana(ns), Mediana(ps) / Mediana(ns),
                        *std::min_element(razoes.begin(), razoes.end()),
                        *std::max_element(razoes.begin(), razoes.end()));
            PQfinish(nua);
            dbvux().Close();
        });
}
