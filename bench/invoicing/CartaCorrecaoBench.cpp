// A correction letter changing the CFOP of every item of a 990-item invoice, saved through
// GravaCartaCorrecao (the client's and the invoice's rows locked, the letter numbered, the
// item updates, the value rows and the letter in one pipelined batch, one transaction),
// against its floor: the same locks, updates and inserts by bare libpq in one transaction sent
// as one pipeline with one sync, by statements prepared once. The two sides take turns (which goes
// first alternating), each letter switching the items between two CFOPs so that every item is
// corrected every time. Goal: the service's median within 3× of the floor's. The database
// (ORVALEK_BENCH_DB, default "orvalek_bench_carta_correcao") is dropped and made with the company,
// its client and user, 990 products and the invoice; ORVALEK_BENCH_ROUNDS letters a side (default
// 11), medians.
//     taskset -c 6,7 scripts/pg-local run build/bench/invoicing/invoicing_carta_correcao_bench

#include "FaturamentoNua.h"
#include "GeradorProdutos.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "invoicing/RegistroFaturamento.h"
#include "invoicing/operations/CartaCorrecao.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <clocale>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using namespace faturamento_bench;

namespace {

constexpr int Itens = 990;
constexpr int Nota = 1;
constexpr int Usuario = 3;

void PreparaBase(const QByteArray &banco)
{
    PGconn *conn = CriaBancoBench(banco);
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA'), (2, 'CLIENTE'), (3, "
             "'USUARIO')",
             "insert into emp (empparcod) values (1)",
             "insert into cli (cliparcod) values (2)",
             "insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA'), (5405, "
             "'S', 'VENDA ST') on conflict do nothing",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) values "
             "(1, 'VENDA', 'S', 'VE', 'GC', 'NF')",
             "insert into pro (procod, prodes) select n, 'PRODUTO ' || n from generate_series(1, "
             "990) n",
             "insert into uve_base (uveprocod, uvetipo, uvedes, uveun, uvemult) select n, 'P', "
             "'UN', 'UN', 1 from generate_series(1, 990) n",
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
             "nfdtemi, nftipoemissao) values (1, 1, 2, 1, '1', 1, 'FT', now(), 'P')",
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvemult, nfiuveun, "
             "nfiuvedes, nfiqtde, nfivl, nficfopcod) select 1, uveprocod, uveprocod, uvecod, 1, "
             "'UN', 'UN', 1, 10, 5102 from uve_base",
             "analyze",
         })
        PQclear(Executa(conn, sql));
    PQfinish(conn);
}

struct TItem
{
    int procod, uvecod;
};

std::vector<TItem> LeItens(PGconn *conn)
{
    PGresult *r = Executa(conn, "select nfiprocod, nfiuvecod from nfi where nfinfcod = 1 order "
                                "by nfiseq");
    std::vector<TItem> itens;
    for (int i = 0; i < PQntuples(r); ++i)
        itens.push_back({std::atoi(PQgetvalue(r, i, 0)), std::atoi(PQgetvalue(r, i, 1))});
    PQclear(r);
    return itens;
}

double PeloServico(const std::vector<TItem> &itens, int de, int para)
{
    TDadosCarta d;
    d.Codigo = Nota;
    for (const TItem &i : itens)
        d.Itens.push_back({i.procod, i.uvecod, de, para, QString(), QString()});
    QElapsedTimer t;
    t.start();
    const TCartaGravada c = GravaCartaCorrecao(d, Usuario);
    const double ms = t.nsecsElapsed() / 1e6;
    if (c.Itens != Itens)
        throw std::runtime_error("carta sem todos os itens");
    return ms;
}

// The floor's statements, prepared once on its connection.
const char *const ComandosNua[][2] = {
    {"trava_cli", "select cliparcod from cli where cliparcod = $1 for no key update"},
    {"trava_nf", "select nfcod from nf where nfcod = $1 for no key update"},
    {"carta",
     "insert into nfcce (nfccecod, nfccenfcod, nfcceseq, nfccecadusuparcod, nfccecadhorario) "
     "values (nextval('nfcce_nfccecod_seq'), $1, (select count(nfcceseq) + 1 from nfcce where "
     "nfccenfcod = $1), $2, localtimestamp)"},
    {"item", "update nfi set nficfopcod = $1 where nfinfcod = $2 and nfiprocod = $3 and "
             "nfiuvecod = $4"},
    {"valor", "insert into nfccei (nfcceinfccecod, nfcceiseq, nfcceiitem, nfcceiitemcod, "
              "nfcceiitemdes, nfcceivaloranterior, nfcceivaloratual, nfcceidescricao) values "
              "(currval('nfcce_nfccecod_seq'), $1, 'CFOP', $2, 'nfi', $3, $4, $5)"},
};

void Envia(PGconn *conn, const char *nome, const std::vector<QByteArray> &valores)
{
    std::vector<const char *> p;
    for (const QByteArray &v : valores)
        p.push_back(v.constData());
    if (PQsendQueryPrepared(conn, nome, int(p.size()), p.data(), nullptr, nullptr, 0) != 1)
        throw std::runtime_error(PQerrorMessage(conn));
}

void EnviaTexto(PGconn *conn, const char *sql)
{
    if (PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
        throw std::runtime_error(PQerrorMessage(conn));
}

double PelaNua(PGconn *conn, const std::vector<TItem> &itens, int de, int para)
{
    QElapsedTimer t;
    t.start();
    if (PQenterPipelineMode(conn) != 1)
        throw std::runtime_error("pipeline");
    EnviaTexto(conn, "begin");
    Envia(conn, "trava_cli", {"2"});
    Envia(conn, "trava_nf", {"1"});
    Envia(conn, "carta", {"1", "3"});
    const QByteArray antes = QByteArray::number(de), depois = QByteArray::number(para);
    for (const TItem &i : itens)
        Envia(conn, "item",
              {depois, "1", QByteArray::number(i.procod), QByteArray::number(i.uvecod)});
    int seq = 0;
    for (const TItem &i : itens) {
        const QByteArray p = QByteArray::number(i.procod);
        Envia(conn, "valor",
              {QByteArray::number(++seq), p, antes, depois,
               "Produto:" + p + ". No campo CFOP, onde se lê: " + antes + " leia-se: " + depois});
    }
    EnviaTexto(conn, "commit");
    PQpipelineSync(conn);
    LeAteSincronia(conn);
    PQexitPipelineMode(conn);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    return ProgramaBenchFaturamento(
        argc, argv, "orvalek_bench_carta_correcao", 11, PreparaBase,
        [](const QByteArray &banco, int rodadas) {
            ConectaProgramaBench(banco);
            PGconn *nua = ConectaBancoBench(banco);
            PreparaComandos(nua, ComandosNua, std::size(ComandosNua));
            const std::vector<TItem> itens = LeItens(nua);
            std::vector<double> servico, bare;
            int cfop = 5102;
            for (int r = 0; r < rodadas; ++r) {
                for (int lado = 0; lado < 2; ++lado) {
                    const int outro = cfop == 5102 ? 5405 : 5102;
                    if ((lado == 0) == (r % 2 == 0))
                        servico.push_back(PeloServico(itens, cfop, outro));
                    else
                        bare.push_back(PelaNua(nua, itens, cfop, outro));
                    cfop = outro;
                }
                std::printf("rodada %d: serviço %.1f ms, nua %.1f ms\n", r + 1, servico.back(),
                            bare.back());
            }
            const double s = Mediana(servico), b = Mediana(bare);
            std::printf(
                "carta de %d itens (medianas de %d): serviço %.1f ms, nua %.1f ms, razão %.2f "
                "(meta 3)\n",
                Itens, rodadas, s, b, s / b);
            PQfinish(nua);
            dbvux().Close();
        });
}
