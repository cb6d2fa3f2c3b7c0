// Typing an other outgoing invoice of 990 items: each item confirmed one by one through
// TNotaOutrasNFEs::ConfirmaItem (the item checks with the tax-data check, the item launched with
// its 'P' packaging and totals, the user's work copy written: header and the pending item in
// one transaction), against its floor: the same header and item rows written per confirmation
// by bare libpq (statements prepared once; begin, the header upserted with its totals, the
// item inserted with every column the launch fills, commit, sent in one pipeline with one
// sync), under another user's work-copy key. The sides go confirmation by confirmation in turns
// (which one first alternating). Goals: the program's 990 confirmations within 3× of the
// floor's; its 990th confirmation within 1.5× of its 10th (medians of the ten around each).
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_outras_nfes") is dropped and made
// from the product generator (2,000 products, one company) with the billing setting and an
// operation of its own; three rounds (ORVALEK_BENCH_ROUNDS), each on a fresh copy, medians.
//     taskset -c 6,7 scripts/pg-local run build/bench/invoicing/invoicing_outras_nfes_bench

#include "FaturamentoNua.h"
#include "GeradorProdutos.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "invoicing/RegistroFaturamento.h"
#include "invoicing/other/NotaOutrasNFEs.h"
#include "invoicing/other/TributosOutrasNFEs.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QElapsedTimer>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace faturamento_bench;

namespace {

// The SQL in LeItens spells this number out as "limit 990", and its size check throws when the two
// differ, so change both together.
constexpr int Itens = 990;
constexpr int Operacao = 5;
constexpr int Parceiro = 20001;
// Used only to find the program's work copy in the closing comparison, so it has to match the user
// of the session ConectaProgramaBench opens.
constexpr int Usuario = 10;
constexpr int UsuarioNua = 11; // the floor writes under this user's work-copy key

void PreparaBase(const QByteArray &base)
{
    PGconn *conn = PreparaBaseOutrasNFEs(base);
    // Gives the planner fresh statistics once, before any round is timed. Vacuum cannot run inside
    // a transaction block, so the connection must come back with none open.
    PQclear(Executa(conn, "vacuum analyze"));
    PQfinish(conn);
}

// One product in the two forms the sides need: the item handed to ConfirmaItem and the packaging
// texts that the floor sends as they came from the query.
struct TItemBench
{
    TItemOutrasNFEs item;
    // The order follows columns 6 to 10 of the query in LeItens and parameters $14 to $18 of the
    // "item" statement.
    QByteArray p[5]; // the 'P' packaging: code, description, unit, multiplier, prouvenf
};

// 990 products of the company with stock, each with its first packaging and its 'P' one.
std::vector<TItemBench> LeItens(PGconn *conn)
{
    // The lateral joins are inner ones, so a product with no packaging of type 'P' drops out. The
    // first packaging may itself be the 'P' one. Ordering by procod makes every round take the
    // same products in the same sequence.
    PGresult *r = Executa(
        conn,
        "select procod, u.uvecod, u.uvedes, u.uveun, u.uvemult, estcustoreal, p.uvecod, "
        "p.uvedes, p.uveun, p.uvemult, pro.prouvenf from pro join est on estprocod = procod and "
        "estempparcod = 1 and estqtde > 10 join lateral (select * from uve where uveprocod = "
        "procod order by uvecod limit 1) u on true join lateral (select * from uve where "
        "uveprocod = procod and uvetipo = 'P' order by uvecod limit 1) p on true order by procod "
        "limit 990");
    std::vector<TItemBench> itens;
    for (int i = 0; i < PQntuples(r); ++i) {
        TItemBench b;
        TItemOutrasNFEs &it = b.item;
        it.Produto = QByteArray(PQgetvalue(r, i, 0)).toInt();
        it.Embalagem = QByteArray(PQgetvalue(r, i, 1)).toInt();
        it.DescricaoEmbalagem = QString::fromUtf8(PQgetvalue(r, i, 2));
        it.Unidade = QString::fromUtf8(PQgetvalue(r, i, 3));
        it.Multiplicador = QByteArray(PQgetvalue(r, i, 4)).toDouble();
        // The price is the real cost rounded to cents: 7.256 becomes 7.26.
        it.Valor = std::round(QByteArray(PQgetvalue(r, i, 5)).toDouble() * 100) / 100;
        // A null cost arrives as an empty text and converts to 0, so it also ends up with price 1,
        // as does a cost that rounds down to zero.
        if (it.Valor <= 0)
            it.Valor = 1;
        // The floor sends a literal "1" and computes its values without a quantity, so another
        // quantity here would make the two sides write different rows.
        it.Quantidade = QStringLiteral("1");
        it.QtdeDisponivel = 1e6;
        // This code, the CFOP and the additional text below are literals again in the floor's
        // insert and must be changed in both places.
        it.CSTIPI = QStringLiteral("53");
        it.CFOP = 5102;
        it.InfAdicional = QStringLiteral("ITEM");
        // Value of one packaging: multiplier 12 at 2.50 gives 30.00.
        const double vl = it.Multiplicador * it.Valor;
        it.Tributos[QStringLiteral("nficstcod")] = QStringLiteral("000");
        it.Tributos[QStringLiteral("nfialiqicms")] = 18.0;
        it.Tributos[QStringLiteral("nfibcicms")] = vl;
        // The value times 18 is already the 18% tax in cents, so rounding it and dividing by 100
        // leaves whole cents: 33.33 gives 599.94, then 600, then 6.00. PelaNua reads this amount
        // and the base back by these same keys.
        it.Tributos[QStringLiteral("nfivlicms")] = std::round(vl * 18) / 100;
        for (int k = 0; k < 5; ++k)
            b.p[k] = PQgetvalue(r, i, 6 + k);
        itens.push_back(b);
    }
    // Everything kept has been copied out of the result by now; the pointers from PQgetvalue die
    // here.
    PQclear(r);
    if (itens.size() != size_t(Itens))
        throw std::runtime_error("produtos: " + std::to_string(itens.size()));
    return itens;
}

// The floor's statements: the header with its totals, the item with the launch's columns.
const char *const ComandosNua[][2] = {
    {"cab",
     "insert into nf (nfcod, nfempparcod, nfparcod, nfopnfcod, nfsta, nfnum, nfserie, "
     "nfcadusuparcod, nfcadhorario, nfdtemi, nfdtsai, nfhrsai, nfespecie, nftipoemissao, "
     "nfmodelo, nftipofrete, nfvlpro, nfbcicms, nfvlicms, nfvl) values ($1, 1, $2, $3, 'FT', 0, "
     "'', $4, now(), current_date, now(), localtime, 'NF', 'P', '55', 'C', $5, $6, $7, $8) on "
     "conflict (nfcod) do update set nfvlpro = excluded.nfvlpro, nfbcicms = excluded.nfbcicms, "
     "nfvlicms = excluded.nfvlicms, nfvl = excluded.nfvl, nftipoemissao = 'P'"},
    {"item",
     "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nficadusuparcod, nficadhorario, "
     "nfialtusuparcod, nfialthorario, nfiforparcod, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, "
     "nfiqtde, nfiuvemult, nficustoreal, nficustocompra, nficfopcod, nficstipicod, nficstcod, "
     "nfialiqicms, nfibcicms, nfivlicms, nfibcfcp, nfiinfadprod, nfipuvecod, nfipuvedes, "
     "nfipuveun, nfipuvemult, nfiuvenf, nfipqtde, nfivl, nfivlunit, nfivltabunit, nfipvlunit, "
     "nfipvltabunit, nfivldesc, nfivldespnrat) values ($1, $2, 1, $3, now(), $3, now(), $4, $5, "
     "$6, $7, $8, $9, $10, $11, $11, 5102, '53', '000', 18, $12, $13, $12, 'ITEM', $14, $15, $16, "
     "$17, $18, $21, $19, $20, $20, $11, $11, 0, 0)"},
};

// Running sums of the floor's invoice, kept across the confirmations of one round because PelaNua
// rewrites the header totals each time.
struct TTotais
{
    double vlpro = 0, bc = 0, icms = 0;
};

// Writes one confirmation on the floor's side and returns its elapsed milliseconds and server CPU.
// It adds the item to `t`, so it must be called once an item, in sequence.
TTempo PelaNua(PGconn *conn, int seq, const TItemBench &b, TTotais &t)
{
    const TItemOutrasNFEs &i = b.item;
    const double vl = i.Multiplicador * i.Valor;
    const double bc = i.Tributos.at(QStringLiteral("nfibcicms")).AsFloat();
    const double icms = i.Tributos.at(QStringLiteral("nfivlicms")).AsFloat();
    // Added before the header parameters are built, so the header covers the current item too:
    // items of 30.00 and 12.50 send 30.00, then 42.50.
    t.vlpro += vl;
    t.bc += bc;
    t.icms += icms;
    const QByteArray chave = QByteArray::number(TNotaOutrasNFEs::ChaveRascunho(UsuarioNua));
    // Values for $1 to $8 in order. Fixed notation with four decimals matters: the default format
    // keeps six significant digits and would send 1234567.89 as 1.23457e+06.
    const QByteArray cab[] = {chave,
                              QByteArray::number(Parceiro),
                              QByteArray::number(Operacao),
                              QByteArray::number(UsuarioNua),
                              QByteArray::number(t.vlpro, 'f', 4),
                              QByteArray::number(t.bc, 'f', 4),
                              QByteArray::number(t.icms, 'f', 4),
                              QByteArray::number(t.vlpro, 'f', 4)};
    // Values for $1 to $21 in order. The last, the multiplier, is the quantity in 'P' units: one
    // packaging of 12 counts as 12. The item's total and its price per packaging are both `vl`
    // because the quantity is 1.
    const QByteArray item[] = {chave,
                               QByteArray::number(seq),
                               QByteArray::number(UsuarioNua),
                               QByteArray::number(Parceiro),
                               QByteArray::number(i.Produto),
                               QByteArray::number(i.Embalagem),
                               i.DescricaoEmbalagem.toUtf8(),
                               i.Unidade.toUtf8(),
                               "1",
                               QByteArray::number(i.Multiplicador, 'f', 4),
                               QByteArray::number(i.Valor, 'f', 4),
                               QByteArray::number(bc, 'f', 4),
                               QByteArray::number(icms, 'f', 4),
                               b.p[0],
                               b.p[1],
                               b.p[2],
                               b.p[3],
                               b.p[4],
                               QByteArray::number(vl, 'f', 4),
                               QByteArray::number(vl, 'f', 4),
                               QByteArray::number(i.Multiplicador, 'f', 4)};
    // Indexes 13 to 17 are the five 'P' texts; an empty one goes as SQL NULL, since an empty text
    // does not parse as a number. The header has only eight values, so the rule never touches it.
    // The pointers refer to the arrays above, which must stay alive until the sends.
    const auto ponteiros = [](const QByteArray *v, int n) {
        std::vector<const char *> p;
        for (int k = 0; k < n; ++k)
            p.push_back(v[k].isEmpty() && k >= 13 && k < 18 ? nullptr : v[k].constData());
        return p;
    };
    const std::vector<const char *> pc = ponteiros(cab, 8), pi = ponteiros(item, 21);
    QElapsedTimer relogio;
    // Started after the parameters are formatted, so the floor's time holds only the CPU reading
    // and the exchange with the server.
    relogio.start();
    const double cpu = CpuServidor(conn);
    if (PQenterPipelineMode(conn) != 1)
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
    // Pipeline mode works through the extended protocol, hence the parameter form even for a
    // statement without parameters.
    PQsendQueryParams(conn, "begin", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQsendQueryPrepared(conn, "cab", 8, pc.data(), nullptr, nullptr, 0);
    PQsendQueryPrepared(conn, "item", 21, pi.data(), nullptr, nullptr, 0);
    PQsendQueryParams(conn, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0);
    // If a statement fails, the server skips those after it up to this sync, the commit included.
    PQpipelineSync(conn);
    // Results must be read up to the sync first, as libpq refuses to leave pipeline mode while any
    // are pending.
    LeAteSincronia(conn);
    PQexitPipelineMode(conn);
    // Braced values are evaluated left to right, so the clock is read before the second CPU
    // reading. The program's side is timed the same way.
    return {relogio.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
}

// Both vectors get one time a confirmation, so index k is the same item on either side.
struct TRodada
{
    std::vector<TTempo> programa, nua;
};

TRodada Rodada(const QByteArray &banco)
{
    PGconn *nua = ConectaBancoBench(banco);
    // Prepared statements belong to one connection, so they are prepared on the one PelaNua will
    // use.
    PreparaComandos(nua, ComandosNua, sizeof ComandosNua / sizeof ComandosNua[0]);
    ConectaProgramaBench(banco);
    const std::vector<TItemBench> itens = LeItens(nua);
    // An empty text means the tax data was accepted. Checking the first product before the timing
    // ends a badly set up round with the refusal's own words.
    const QString recusa =
        ConfereDadosTributacaoOutrasNFEs(Operacao, itens[0].item.Produto, 1, Parceiro);
    if (!recusa.isEmpty())
        throw std::runtime_error("tributação: " + recusa.toStdString());
    TRodada r;
    TTotais totais;
    {
        // The block destroys the invoice before the shared connection is closed below.
        TNotaOutrasNFEs nota;
        nota.Novo();
        nota.QueryNF->FieldByName(QStringLiteral("nfparcod")).SetAsInteger(Parceiro);
        nota.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(Operacao);
        nota.CarregaOperacao(Operacao);
        // The program's own connection, so the CPU measured is that of its server session and not
        // the floor's.
        PGconn *conn = dbvux().Handle();
        for (int k = 0; k < Itens; ++k) {
            const bool programaPrimeiro = k % 2 == 0;
            for (int vez = 0; vez < 2; ++vez) {
                // True once for each k: on the first turn when k is even, on the second when k is
                // odd. The other turn goes to the floor.
                if ((vez == 0) == programaPrimeiro) {
                    QElapsedTimer relogio;
                    // Traces just the eleventh confirmation, and only when the variable is set,
                    // whatever its value.
                    const bool rastro = k == 10 && std::getenv("ORVALEK_BENCH_RASTRO");
                    std::vector<std::pair<double, QByteArray>> enviados;
                    if (rastro)
                        SetStatementTrace(
                            [&](const TDatabase &, const QByteArray &sql, const TPgParams &) {
                                enviados.emplace_back(relogio.nsecsElapsed() / 1e6, sql.left(110));
                            });
                    // Restarted after the trace is installed, so the traced times count from the
                    // start of the confirmation.
                    relogio.start();
                    const double cpu = CpuServidor(conn);
                    nota.ConfirmaItem(itens[k].item);
                    r.programa.push_back({relogio.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu});
                    if (rastro) {
                        // The trace holds references to `enviados` and `relogio`, so it has to be
                        // removed before they go out of scope.
                        SetStatementTrace({});
                        for (const auto &[ms, sql] : enviados)
                            std::printf("  %7.2f ms  %s\n", ms, sql.simplified().constData());
                        std::printf("  %7.2f ms  fim\n", r.programa.back().ms);
                    }
                } else {
                    // Item sequences start at 1, so k = 0 writes item 1.
                    r.nua.push_back(PelaNua(nua, k + 1, itens[k], totais));
                }
            }
        }
    }
    // Both sides wrote the same items and totals.
    ConfereLados(
        nua, "itens, valor, ICMS, qtde 'P', cabeçalho",
        "select (select count(*) || ' ' || sum(nfivl) || ' ' || sum(nfivlicms) || ' ' || "
        "sum(nfipqtde) from nfi where nfinfcod = $1) || ' ' || (select nfvl || ' ' || nfvlicms "
        "from nf where nfcod = $1)",
        QByteArray::number(TNotaOutrasNFEs::ChaveRascunho(Usuario)),
        QByteArray::number(TNotaOutrasNFEs::ChaveRascunho(UsuarioNua)));
    PQfinish(nua);
    dbvux().Close();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    return ProgramaBenchFaturamento(
        argc, argv, "orvalek_bench_outras_nfes", 3, PreparaBase,
        [](const QByteArray &base, int rodadas) {
            // Rodada needs a fresh copy each time: the floor's header is an upsert, but its items
            // are plain inserts that would repeat sequences 1 to 990 under the same key.
            RodadasEmCopias(base, rodadas, std::to_string(Itens) + " itens confirmados um a um", 3,
                            [](const QByteArray &copia) {
                                TRodada r = Rodada(copia);
                                return std::vector<TParRodada>{
                                    {"confirmação", std::move(r.programa), std::move(r.nua)}};
                            });
        });
}
