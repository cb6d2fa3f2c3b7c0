// The bare side of the billing benchmarks (see FaturamentoNua.h).
#include "FaturamentoNua.h"
#include "../common/ConexaoNua.h"
#include "GeradorProdutos.h"
#include "ProgramaBench.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "invoicing/RegistroFaturamento.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>

namespace faturamento_bench {

// Values go as text with no types given, so the server infers each parameter's type from the
// statement. A null QByteArray still gives a pointer to an empty string, so SQL NULL cannot be
// passed this way. The result belongs to the caller, who must PQclear it; on failure it is cleared
// here and the exception carries the statement.
PGresult *Executa(PGconn *conn, const char *sql, std::initializer_list<QByteArray> valores)
{
    // These pointers borrow the caller's byte arrays, which live until the call returns, long
    // enough for the synchronous PQexecParams.
    std::vector<const char *> p;
    for (const QByteArray &v : valores)
        p.push_back(v.constData());
    PGresult *r = PQexecParams(conn, sql, int(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        // The text is copied before PQclear frees it. When libpq returns no result at all, the
        // first part is empty and the connection's message tells the cause.
        const std::string erro = std::string(PQresultErrorMessage(r)) + PQerrorMessage(conn);
        PQclear(r);
        throw std::runtime_error(erro + " in: " + sql);
    }
    return r;
}

// Reads the open order lines once, already as text, so that NuaLibpq can bind them without further
// queries or formatting inside its timed part.
std::vector<TPedido> LePedidos(PGconn *conn)
{
    // The order by is part of the grouping below: lines of one order must arrive together, because
    // a new order is opened whenever the code differs from the last one read.
    PGresult *r = Executa(
        conn, "select i.pvipvcod, p.pvcliparcod, i.pviprocod, i.pviuvecod, u.uvedes, u.uveun, "
              "i.pviuvemult, i.pviqtde, i.pvivlven, i.pviqtde::numeric * i.pvivlven, "
              "round(i.pviqtde::numeric * i.pvivlven * 0.18, 2), i.pviqtde * i.pviuvemult "
              "from pvi i join pv p on p.pvempparcod = i.pvipvempparcod and p.pvcod = i.pvipvcod "
              "join uve_base u on u.uvecod = i.pviuvecod order by i.pvipvcod, i.pviprocod, "
              "i.pviseq");
    std::vector<TPedido> pedidos;
    for (int i = 0; i < PQntuples(r); ++i) {
        const QByteArray pvcod = PQgetvalue(r, i, 0);
        if (pedidos.empty() || pedidos.back().pvcod != pvcod)
            pedidos.push_back({pvcod, PQgetvalue(r, i, 1), "0", "0", {}});
        // The last column is quantity times unit multiplier, the amount that leaves the stock: 3
        // units with multiplier 12 give 36.
        TLinha l{QByteArray(PQgetvalue(r, i, 2)).toInt(),
                 PQgetvalue(r, i, 2),
                 PQgetvalue(r, i, 3),
                 PQgetvalue(r, i, 4),
                 PQgetvalue(r, i, 5),
                 PQgetvalue(r, i, 6),
                 PQgetvalue(r, i, 7),
                 PQgetvalue(r, i, 8),
                 PQgetvalue(r, i, 9),
                 PQgetvalue(r, i, 10),
                 QByteArray(PQgetvalue(r, i, 11)).toDouble()};
        TPedido &p = pedidos.back();
        p.total = QByteArray::number(p.total.toDouble() + l.total.toDouble(), 'f', 4);
        // The order's tax adds unrounded line values, while each line keeps its own tax rounded to
        // cents by the query. Two lines of 10.33 carry 1.86 each, yet the order holds 3.7188 and
        // not 3.72.
        p.icms = QByteArray::number(p.icms.toDouble() + l.total.toDouble() * 0.18, 'f', 4);
        p.linhas.push_back(l);
    }
    PQclear(r);
    return pedidos;
}

// Takes the balances of company 1 keyed by product, the starting point from which NuaLibpq works
// out the balance written on each stock movement.
std::map<int, TEstoque> LeEstoque(PGconn *conn)
{
    std::map<int, TEstoque> estoque;
    PGresult *r = Executa(conn, "select estprocod, estqtde, estqtdecont from est "
                                "where estempparcod = 1");
    for (int i = 0; i < PQntuples(r); ++i)
        estoque[QByteArray(PQgetvalue(r, i, 0)).toInt()] = {
            QByteArray(PQgetvalue(r, i, 1)).toDouble(), QByteArray(PQgetvalue(r, i, 2)).toDouble()};
    PQclear(r);
    return estoque;
}

// The first field of schedstat is the time the process has spent on the CPU, in nanoseconds,
// returned here in milliseconds. It is a running total, so callers subtract two readings. The path
// is local, so the server must run on this machine under Linux; when the file cannot be opened the
// result is -1, and two such readings differ by 0.
double CpuServidor(PGconn *conn)
{
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(PQbackendPID(conn)));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().split(' ').value(0).toDouble() / 1e6;
}

namespace {

// The bare statements: every column billing writes on these rows (NULL where it writes NULL
// for these orders), the values given or constant.
const char *const Preparados[][2] = {
    {"el", "update el set elnfnum = $1 where elempparcod = 1 and ellaycod = 1"},
    {"nf",
     "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfopnfesp, nfespecie, "
     "nfsta, nftipoemissao, nfmodelo, nfdtemi, nfdtsai, nfhrsai, nfcadhorario, nfcadusuparcod, "
     "nfrcaparcod, nfrcaauxparcod, nfsupparcod, nfpvcod, nftccod, nfplpgcod, nftranspcod, "
     "nfveicod, nfmotparcod, nfcarcod, nftipofrete, nf_apelido, nf_cnpjcpf_ecf, nf_numserieecf, "
     "nf_av_codigo, nf_cg_codigo, nf_tipo_venda, nf_qtde_cestas, nf_p_form, nfqtdediasp, "
     "nfvlpro, nfvldesc, nfbcicms, nfvlicms, nfvlisento, nfvloutros, nfvlipi, nfbcicmsst, "
     "nfvlicmsst, nf_vvinculado, nfpesobruto, nfpesoliq, nfvol, nf_freteret_cod, "
     "nf_freteret_valor, nf_freteret_icms, nfvloutrasdesp, nfvlfrete, nfvlseguro, nfvl, nfobs) "
     "values (1, $1, $2, '1', 1, 'NF', 'NF', 'FT', 'P', '55', current_date, current_date, "
     "localtime, localtimestamp, 10, 10, null, null, $3, 1, 2, 0, 0, 0, null, 'C', null, null, "
     "null, null, null, null, null, 'S', 0, $4, 0, $4, $5, 0, 0, 0, 0, 0, 0, 0, 0, 0, null, 0, "
     "0, 0, 0, 0, $4, null)"},
    {"nfi",
     "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, "
     "nfiuvenf, nfipuvecod, nfipuvedes, nfipuveun, nfipuvemult, nfipqtde, nfiqtde, nfippcod, "
     "nfiforparcod, nficfopcod, nficstcod, nficsosncod, nfigtcod, nfigtmens, nfivl, nfivlunit, "
     "nfivltabunit, nfivv, nfivldesc, nfimodbcicms, nfibcicms, nfialiqicms, nfivlicms, "
     "nfipercredbcicms, nfigtpauta, nfivlpautaicms, nfivlisento, nfivloutros, nfivlipi, "
     "nfiipi_cst, nficstipicod, nfialiqipi, nfimodbcicmsret, nfigtpautaret, nfivlpautaicmsst, "
     "nfigtaliqiva, nfipercredbcicmsst, nfigtaliqicmsret, nfibcicmsst, nfivlicmsst, "
     "nfialiqicmsst, nfialiqcredsn, nfivlcredicmssn, nfialiqpis, nficstpiscofinscod, "
     "nfipis_aliqvalor, nfipis_percred, nfivlpautapis, nfibcpis, nfivlpis, nfialiqcofins, "
     "nficofins_cst, nficofins_aliqvalor, nficofins_percred, nfivlpautacofins, nfibccofins, "
     "nfivlcofins, nfivlfrete, nfivlseguro, nfivloutrasdesp, nficcsa, nfialiqtare, "
     "nfi_tp_perc_cred_extra, nfiitem, nfi_vvinculado, nfi_val_vendido, nfi_qtde_bon, "
     "nfi_cesta_id, nficustoreal, nfipvcfi, nfipvcme, nfipvcmf, nfipvccb, nficecod, "
     "nfipcrcecrcod, nfipcrceperccom, nfipcrcepercdesc, nfipcrcepercded, nfipcrcepercinter, "
     "nfipcrcepercmin, nfipcrcecarencia, nfipaltcrcecrcod, nfipaltcrceperccom, "
     "nfipaltcrcepercdesc, nfipaltcrcepercded, nfipaltcrcepercinter, nfipaltcrcepercmin, "
     "nfipaltcrcecarencia, nfipcrtcperccom, nfipcrtcpercdesc, nfipcrtcpercded, "
     "nfi_lpclp_perc_com, nfi_orig_uvessegcod, nfi_orig_uveun, nfi_orig_uvemult, "
     "nfi_orig_qtde, nfi_orig_qtdeate, nfi_orig_qtdeatecar, nfi_orig_vv, nfi_orig_vvate, "
     "nfibasedebcred, nficadusuparcod, nficadhorario) "
     "values (currval('nf_nfcod_seq'), $1, $2, $3, $4, $5, $6, 'P', $3, $4, $5, $6, $7, $7, $8, "
     "0, 5102, '000', null, 2, null, $9, $10, $10, $10, 0, null, $9, 18, $11, 0, 0, 0, 0, 0, "
     "0, null, null, 0, null, null, 0, null, 0, null, 0, 0, 0, 0, 0, 0, null, null, null, 0, 0, "
     "0, 0, null, null, null, 0, 0, 0, 0, 0, 0, null, 0, 0, null, 0, null, null, null, null, "
     "null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, "
     "null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, "
     "null, null, 10, localtimestamp)"},
    {"est", "update est set estqtde = estqtde - $1::float8, estqtdecont = estqtdecont - "
            "$1::float8, estqtderes = estqtderes - $1::float8 where estempparcod = 1 and "
            "estprocod = $2"},
    {"estmv", "insert into estmv (estmvempparcod, estmvprocod, estmvcadhorario, "
              "estmvcadusuparcod, estmvnatcod, estmvesp, estmvdoccod, estmvopnfcod, estmvparcod, "
              "estmvuvecod, estmvuvedes, estmvuveun, estmvuvemult, estmvqtde, estmvestqtde, "
              "estmvrotina, estmvhistorico, estmvtipo) values (1, $1, now(), 10, 'S', 'GC', "
              "currval('nf_nfcod_seq'), 1, $2, $3, $4, $5, $6, $7, $8, 'FATURAMENTO', "
              "'FATURAMENTO PEDIDO DE VENDA', 'FATURAMENTO')"},
    {"cpr",
     "insert into cpr (cprempparcod, cprcod, cprtipo, cpr_conta_id, cprmodg, cprparcod, "
     "cprdevparcod, cprdocnum, cprdocserie, cprprev, cprdemi, cprdlan, cprvt, cprobs, "
     "cprfunparcod, cprrcaparcod, cpr_cart_codigo, cpr_notafiscal, cpr_cc_id, cprnfcod) "
     "values (1, nextval('seq_cpr1'), 'CRC', null, 'FT', $1, $1, $2::integer, '1', 'N', "
     "current_date, current_date, $3, 'Referente a saida de Mercadoria', 10, 10, 1, $2::text, "
     "null, currval('nf_nfcod_seq'))"},
    {"cprpg", "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, "
              "cprpgtccod, cprpgv, cprpgsta, cprpg_d_lanc, cprpg_d_competencia, cprpgdvenco, "
              "cprpgfunparcod) values (1, currval('seq_cpr1'), $1, current_date + $2::integer, "
              "1, $3, 'A', current_date, current_date, current_date + $2::integer, 10)"},
    {"nfs", "insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, "
            "nfsdhi, nfsparcod) values (1, $1, $2, '1', 'FT', localtimestamp, 10)"},
    {"nfe", "insert into nfe (nfenfcod, nfecadhorario, nfecadusuparcod) values "
            "(currval('nf_nfcod_seq'), now(), 10)"},
    {"pvsf", "update pvs set pvsdhf = now() where pvspvcod = $1 and pvspvempparcod = 1 and "
             "pvspvsta = 'AA' and pvsdhf is null"},
    {"pv", "update pv set pvsta = 'FT' where pvempparcod = 1 and pvcod = $1"},
    {"pvs", "insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi, pvsobs, "
            "pvspvtccod, pvspvppcod) values (1, $1, 10, 'FT', now(), 'Pedido Faturado pelo "
            "sistema.', 1, 2)"},
    {"cli", "update cli set clidpcomp = coalesce(clidpcomp, now()), cliducomp = now(), "
            "cliultnfnum = $2, cliultnfserie = '1' where cliparcod = $1"},
};

} // namespace

// Takes name and statement pairs and leaves the parameter types to the server. The names last for
// the session, so preparing the same table twice on one connection fails unless the names are
// deallocated in between, as NuaLibpq does at its end.
void PreparaComandos(PGconn *conn, const char *const (*comandos)[2], size_t quantos)
{
    for (size_t k = 0; k < quantos; ++k) {
        PGresult *r = PQprepare(conn, comandos[k][0], comandos[k][1], 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        // Copied before PQclear, since the message belongs to the result.
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error(std::string(comandos[k][0]) + ": " + erro);
    }
}

// Drains one pipeline batch up to its sync mark, so a PQpipelineSync must have been sent before
// the call. With linhas given, it keeps the first row of each statement that returned rows; a
// statement with none adds nothing, so positions in linhas need not match positions in the batch.
void LeAteSincronia(PGconn *conn, std::vector<std::vector<QByteArray>> *linhas)
{
    std::string erro;
    for (;;) {
        PGresult *r = PQgetResult(conn);
        // In pipeline mode a null result only separates one statement's results from the next, so
        // it does not end the loop; the sync result does.
        if (!r)
            continue;
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (linhas && st == PGRES_TUPLES_OK && PQntuples(r) > 0) {
            std::vector<QByteArray> l;
            for (int c = 0; c < PQnfields(r); ++c)
                l.push_back(PQgetvalue(r, 0, c));
            linhas->push_back(l);
        }
        // Only the first error is kept: the statements after it come back as aborted and would
        // hide the cause.
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && erro.empty())
            erro = PQresultErrorMessage(r);
        PQclear(r);
    }
    // Thrown after the drain and not at the failing statement, so no unread results of the batch
    // remain on the connection.
    if (!erro.empty())
        throw std::runtime_error(erro);
}

// The same rows written by bare prepared statements, one pipeline sync per order.
TTempo NuaLibpq(PGconn *conn, const std::vector<TPedido> &pedidos, std::map<int, TEstoque> estoque)
{
    // Parsing happens before the clock starts, so the measured time covers execution only.
    PreparaComandos(conn, Preparados, std::size(Preparados));
    // The transaction is opened before pipeline mode and spans the whole run, so the syncs sent
    // for the orders do not commit anything.
    Executa(conn, "begin");
    QElapsedTimer total;
    total.start();
    const double cpu0 = CpuServidor(conn);
    PQenterPipelineMode(conn);
    // Incremented before use, so the first order gets number 101.
    int numero = 100;
    // Queues a prepared statement without waiting for its answer. libpq copies the values into its
    // output buffer during the call, so the temporaries passed in may die right after it.
    const auto envia = [&](const char *nome, std::initializer_list<QByteArray> valores) {
        std::vector<const char *> p;
        for (const QByteArray &v : valores)
            p.push_back(v.constData());
        PQsendQueryPrepared(conn, nome, int(p.size()), p.data(), nullptr, nullptr, 0);
    };
    // Seventeen significant digits carry a double to the server and back without loss.
    const auto n = [](double v) { return QByteArray::number(v, 'g', 17); };
    for (const TPedido &p : pedidos) {
        const QByteArray num = QByteArray::number(++numero);
        envia("el", {num});
        // This goes before the item, movement, title and electronic rows, which read the invoice's
        // key with currval on nf_nfcod_seq and need the sequence already advanced in this session.
        envia("nf", {p.cliente, num, p.pvcod, p.total, p.icms});
        int seq = 0;
        std::map<int, double> saidas;
        for (const TLinha &l : p.linhas) {
            envia("nfi", {QByteArray::number(++seq), l.procodTexto, l.uvecod, l.uvedes, l.uveun,
                          l.mult, l.qtde, p.pvcod, l.total, l.preco, l.icms});
            // Quantities are summed by product, so a product on several lines gets a single stock
            // update: lines of 24 and 6 become one update of 30. The map also yields the products
            // in ascending order.
            saidas[l.procod] += l.base;
        }
        for (const auto &[procod, base] : saidas)
            envia("est", {n(base), QByteArray::number(procod)});
        for (const TLinha &l : p.linhas) {
            // The movement records the balance before its own line, then the local copy goes down
            // for the next. With 100 in stock, lines of 24 and 6 write 100 and 76. The map came by
            // value, so the caller's balances stay as they were.
            TEstoque &e = estoque[l.procod];
            envia("estmv", {l.procodTexto, p.cliente, l.uvecod, l.uvedes, l.uveun, l.mult, l.qtde,
                            n(e.qtde)});
            e.qtde -= l.base;
            e.cont -= l.base;
        }
        // The total is kept with four decimals; it is brought to cents first so that the title and
        // its instalments start from the same amount.
        const double valor = QByteArray::number(p.total.toDouble(), 'f', 2).toDouble();
        // Half is cut down to whole cents and the first instalment takes the remainder, so the two
        // add up to the title: 100.01 gives 50.01 and 50.00.
        const double metade = int(valor * 100 / 2) / 100.0;
        // Must precede the instalments, which take the title's code with currval after this
        // statement draws it with nextval.
        envia("cpr", {p.cliente, num, QByteArray::number(valor, 'f', 2)});
        envia("cprpg", {"1", "30", QByteArray::number(valor - metade, 'f', 2)});
        envia("cprpg", {"2", "60", QByteArray::number(metade, 'f', 2)});
        envia("nfs", {p.cliente, num});
        envia("nfe", {});
        envia("pvsf", {p.pvcod});
        envia("pv", {p.pvcod});
        envia("pvs", {p.pvcod});
        envia("cli", {p.cliente, num});
        // One sync an order means one wait for the server an order, however many lines it has.
        PQpipelineSync(conn);
        LeAteSincronia(conn);
    }
    // Leaving pipeline mode fails while results are still unread, so this also confirms that the
    // batches were fully drained.
    if (!PQexitPipelineMode(conn))
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
    const TTempo tempo{total.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu0};
    // The rows are undone after the clock is read, so the same orders can be measured again on
    // this database. Values drawn from sequences are not given back.
    Executa(conn, "rollback");
    // Prepared statements outlive a rollback; dropping them lets a later call prepare the same
    // names on this connection.
    for (const auto &p : Preparados)
        PQclear(Executa(conn, (std::string("deallocate ") + p[0]).c_str()));
    return tempo;
}

// Sorts its own copy and takes the middle value, the upper one for an even count: 1, 2, 3, 4 gives
// 3. The vector must not be empty.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of the orders [inicio, fim) of a round, elapsed and CPU.
TTempo MedianaEntre(const std::vector<TTempo> &v, int inicio, int fim)
{
    // Elapsed and CPU are ranked apart, so the two medians may come from different orders. The
    // range must hold at least one element and lie inside the vector.
    std::vector<double> ms, cpu;
    for (int i = inicio; i < fim; ++i) {
        ms.push_back(v[i].ms);
        cpu.push_back(v[i].cpu);
    }
    return {Mediana(ms), Mediana(cpu)};
}

TTempo Mediana(const std::vector<TTempo> &v)
{
    return MedianaEntre(v, 0, int(v.size()));
}

// Adds elapsed and CPU separately; RodadasEmCopias uses it to turn the times of single calls into
// a round's total.
TTempo Soma(const std::vector<TTempo> &v)
{
    TTempo t;
    for (const TTempo &x : v) {
        t.ms += x.ms;
        t.cpu += x.cpu;
    }
    return t;
}

// The load averages as Linux prints them, or a question mark where the file cannot be opened, so a
// benchmark still runs there.
QByteArray Carga()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

} // namespace faturamento_bench

namespace faturamento_bench {

// An unset, non-numeric, zero or negative variable reads as no choice and gives the default.
int RodadasBench(int padrao)
{
    const int r = qEnvironmentVariableIntValue("ORVALEK_BENCH_ROUNDS");
    return r > 0 ? r : padrao;
}

// Below 20 the default applies, not 20 itself: 19 with a default of 1000 runs 1000. Twenty is also
// the least number of calls for which RodadasEmCopias compares the early ones with the last.
int UnidadesBench(const char *variavel, int padrao)
{
    const int n = qEnvironmentVariableIntValue(variavel);
    return n >= 20 ? n : padrao;
}

// Runs one query twice, with the program's codes and then the floor's as $1, and prints both
// figures for the reader to compare; a difference does not stop the run. The query must return a
// row, of which the first column is shown.
void ConfereLados(PGconn *conn, const char *rotulo, const char *sql, const QByteArray &programa,
                  const QByteArray &nua)
{
    QByteArray figuras[2];
    for (int lado = 0; lado < 2; ++lado) {
        PGresult *f = Executa(conn, sql, {lado ? nua : programa});
        figuras[lado] = PQgetvalue(f, 0, 0);
        PQclear(f);
    }
    std::printf("%s: programa %s; nua %s\n", rotulo, figuras[0].constData(),
                figuras[1].constData());
}

void ConectaProgramaBench(const QByteArray &banco)
{
    // The program's connection is global, so the one from an earlier round is closed before
    // pointing it to the new database.
    dbvux().Close();
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    // Company 1 and user 10 are the constants written in the bare statements above, so both sides
    // record the same company and user.
    DefineEmpresaSessao(1);
    Sessao.CodigoUsuario = 10;
    Sessao.Login = QStringLiteral("BENCH");
}

// Builds the base in dependency order: products, then sales, then billing, then operation 5 and
// its link to layout 1. The connection is returned open and belongs to the caller, who must finish
// it before the base is copied, since PostgreSQL refuses a template that has other sessions.
PGconn *PreparaBaseOutrasNFEs(const QByteArray &base)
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
             "opnfsit, opnftipoemissaonf) values (5, 'REMESSA', 'S', 'RE', 'GC', 'NF', 'A', 'P')",
             "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 5, 1)",
             "insert into par (parcod, pardes) values (11, 'USUARIO NUA') on conflict do nothing",
         })
        PQclear(Executa(conn, sql));
    return conn;
}

// Frames a benchmark: prepara fills the base, corpo measures on it, and the base is dropped at the
// end. prepara must close its own connections, because the rounds copy the base. The machine's
// load is printed on both sides of the rounds, so figures taken on a busy machine can be
// recognised.
int ProgramaBenchFaturamento(int argc, char **argv, const char *padrao, int rodadas,
                             const std::function<void(const QByteArray &base)> &prepara,
                             const std::function<void(const QByteArray &base, int rodadas)> &corpo)
{
    return ExecutaProgramaBench(argc, argv, [&] {
        const QByteArray base = NomeBancoBench(padrao);
        prepara(base);
        RegistrarParesColunasFaturamento();
        const int n = RodadasBench(rodadas);
        std::printf("carga antes: %s\n", Carga().constData());
        corpo(base, n);
        std::printf("carga depois: %s\n", Carga().constData());
        ApagaBancoBench(base);
    });
}

// Runs each round on a new copy, so rows written by one round do not weigh on the next. Pairs are
// matched between rounds by position, so rodada must return the same pairs in the same order each
// time, and the first pair is the one whose calls are checked for slowing down.
void RodadasEmCopias(const QByteArray &base, int rodadas, const std::string &unidades, double meta,
                     const std::function<std::vector<TParRodada>(const QByteArray &copia)> &rodada)
{
    std::vector<std::vector<TTempo>> programa, nua;
    std::vector<TTempo> decimos, ultimos;
    std::vector<std::string> nomes;
    for (int k = 0; k < rodadas; ++k) {
        const QByteArray copia = CopiaBancoRodada(base, k + 1);
        const std::vector<TParRodada> pares = rodada(copia);
        // The drop needs the copy free of sessions, so rodada must have closed both the bare and
        // the program's connections before returning.
        ApagaBancoBench(copia);
        programa.resize(pares.size());
        nua.resize(pares.size());
        nomes.clear();
        std::printf("rodada %d:", k + 1);
        for (size_t p = 0; p < pares.size(); ++p) {
            nomes.push_back(pares[p].nome);
            programa[p].push_back(Soma(pares[p].programa));
            nua[p].push_back(Soma(pares[p].nua));
            std::printf("%s %s programa %.0f ms, nua %.0f ms, razão %.2f", p ? ";" : "",
                        pares[p].nome.c_str(), programa[p].back().ms, nua[p].back().ms,
                        programa[p].back().ms / nua[p].back().ms);
        }
        const std::vector<TTempo> &chamadas = pares.at(0).programa;
        const int n = int(chamadas.size());
        if (n >= 20) {
            // The figure labelled 10ª is the median of calls 6 to 15, which leaves out the first
            // five and smooths single outliers; the last one is the median of the final ten. With
            // 1000 calls that is 991 to 1000; with 20 the two windows share calls 11 to 15.
            decimos.push_back(MedianaEntre(chamadas, 5, 15));
            ultimos.push_back(MedianaEntre(chamadas, n - 10, n));
            std::printf("; programa 10ª %.2f ms, %dª %.2f ms, razão %.2f", decimos.back().ms, n,
                        ultimos.back().ms, ultimos.back().ms / decimos.back().ms);
        }
        std::printf("\n");
        // Flushed so that finished rounds are visible during a long run, even when the output goes
        // to a file.
        std::fflush(stdout);
    }
    std::printf("%s (medianas de %d rodadas):", unidades.c_str(), rodadas);
    for (size_t p = 0; p < programa.size(); ++p) {
        // The ratio divides two medians and is not the median of the rounds' ratios: program
        // totals of 300, 330 and 420 ms against 100, 110 and 150 give 330 / 110 = 3.00. The goal
        // is only printed beside it and does not affect the exit.
        const TTempo a = Mediana(programa[p]), b = Mediana(nua[p]);
        std::printf("%s %s programa %.0f ms, nua %.0f ms, razão %.2f (meta %g); CPU do servidor "
                    "%.0f e %.0f ms",
                    p ? ";" : "", nomes[p].c_str(), a.ms, b.ms, a.ms / b.ms, meta, a.cpu, b.cpu);
    }
    std::printf("\n");
    // Empty when the rounds had fewer than 20 calls, and Mediana needs at least one value.
    if (!decimos.empty()) {
        const TTempo dez = Mediana(decimos), ult = Mediana(ultimos);
        std::printf("programa por chamada: 10ª %.2f ms, última %.2f ms, razão %.2f (meta 1,5)\n",
                    dez.ms, ult.ms, ult.ms / dez.ms);
    }
}

// Optional profiling by ranges of calls, switched on by an environment variable that holds the
// output files' prefix. Without it no connection is opened, and the other methods return at once.
// It uses a connection of its own, so its queries do not pass through the measured ones.
TEstatisticasTrechos::TEstatisticasTrechos(const QByteArray &conninfo)
{
    prefixo_ = qgetenv("ORVALEK_BENCH_STATS");
    if (prefixo_.isEmpty())
        return;
    QByteArray faixas = qgetenv("ORVALEK_BENCH_STATS_RANGES");
    if (faixas.isEmpty())
        faixas = "1-100,901-1000";
    for (const QByteArray &f : faixas.split(',')) {
        const QList<QByteArray> ab = f.trimmed().split('-');
        // Text that is not a number converts to 0, so entries such as a-9, 0-50, 20-10 or a lone 5
        // are dropped silently. Calls are counted from 1.
        if (ab.size() == 2 && ab[0].toInt() > 0 && ab[1].toInt() >= ab[0].toInt())
            trechos_.emplace_back(ab[0].toInt(), ab[1].toInt());
    }
    conn_ = ConectaNua(conninfo.constData());
    if (PQstatus(conn_) != CONNECTION_OK)
        throw std::runtime_error(std::string("estatísticas: ") + PQerrorMessage(conn_));
    // Creating the extension is not enough by itself: PostgreSQL must also load the module through
    // shared_preload_libraries for the view to be readable.
    PQclear(Executa(conn_, "create extension if not exists pg_stat_statements"));
}

TEstatisticasTrechos::~TEstatisticasTrechos()
{
    if (conn_)
        PQfinish(conn_);
}

// To be called just before call n. The reset clears the server's statistics as a whole, so a range
// that starts inside another wipes what the outer one had gathered: with 1-100 and 50-60, the file
// for 1-100 covers only what ran from call 50 on.
void TEstatisticasTrechos::Antes(int n)
{
    if (!conn_)
        return;
    for (const auto &t : trechos_)
        if (t.first == n)
            PQclear(Executa(conn_, "select pg_stat_statements_reset()"));
}

// To be called right after call n, before other work adds to the statistics. The loop goes on
// after a match because several ranges may end at the same call.
void TEstatisticasTrechos::Depois(int n)
{
    if (!conn_)
        return;
    for (const auto &t : trechos_) {
        if (t.second != n)
            continue;
        // The calls filter avoids dividing by zero for statements planned but not executed. Runs
        // of white space in the query text become one blank, so its tabs and line breaks cannot
        // split a row of the tab-separated file. Planning time stays at zero unless the server
        // tracks planning.
        PGresult *r = Executa(
            conn_,
            "select calls, round(total_exec_time::numeric, 1), "
            "round((total_exec_time / calls)::numeric, 3), round(total_plan_time::numeric, 1), "
            "round((shared_blks_hit + shared_blks_read)::numeric / calls, 1), "
            "round(rows::numeric / calls, 1), "
            "regexp_replace(left(query, 400), '\\s+', ' ', 'g') "
            "from pg_stat_statements where calls > 0 order by total_exec_time + total_plan_time "
            "desc limit 60");
        // A prefix of stats with the range 901-1000 gives stats_901-1000.txt. An existing file is
        // overwritten; if it cannot be opened, the range is skipped and the benchmark goes on.
        QFile f(QString::fromLocal8Bit(prefixo_) +
                QStringLiteral("_%1-%2.txt").arg(t.first).arg(t.second));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write("calls\ttotal ms\tms/call\tplanning ms\tbuffers/call\trows/call\tquery\n");
            for (int i = 0; i < PQntuples(r); ++i) {
                for (int c = 0; c < PQnfields(r); ++c) {
                    f.write(PQgetvalue(r, i, c));
                    f.write(c + 1 < PQnfields(r) ? "\t" : "\n");
                }
            }
        }
        PQclear(r);
    }
}

} // namespace faturamento_bench

namespace faturamento_bench {

// The connection belongs to the caller, who must PQfinish it; a failed connection becomes an
// exception, so the result needs no status check.
PGconn *ConectaBancoBench(const QByteArray &banco)
{
    PGconn *conn = ConectaNua(("dbname=" + banco).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(std::string("conexão: ") + PQerrorMessage(conn));
    return conn;
}

// Names the copy after the round, as in base_r1, and replaces one left by an earlier run. The name
// enters the SQL unquoted, where PostgreSQL folds it to lower case, while the connection string
// takes it literally, so base names must be plain lower-case identifiers.
QByteArray CopiaBancoRodada(const QByteArray &base, int rodada)
{
    const QByteArray copia = base + "_r" + QByteArray::number(rodada);
    // Connected to postgres because a database cannot be dropped from inside itself, nor used as a
    // template while another session is connected to it.
    PGconn *conn = ConectaBancoBench("postgres");
    PQclear(Executa(conn, ("drop database if exists " + copia).constData()));
    PQclear(Executa(conn, ("create database " + copia + " template " + base).constData()));
    PQfinish(conn);
    return copia;
}

void ApagaBancoBench(const QByteArray &banco)
{
    PGconn *conn = ConectaBancoBench("postgres");
    PQclear(Executa(conn, ("drop database if exists " + banco).constData()));
    PQfinish(conn);
}

// Statements are named by prefix and position, s0, s1 and so on, which is how TransacaoNua finds
// them. Each must mention $1, because one value is sent to each and the server rejects a count
// that does not match; that is why some lists carry a condition such as $1::int > 0.
void PreparaLista(PGconn *conn, const char *prefixo, const std::vector<std::string> &comandos)
{
    for (size_t i = 0; i < comandos.size(); ++i) {
        const std::string nome = prefixo + std::to_string(i);
        PGresult *r = PQprepare(conn, nome.c_str(), comandos[i].c_str(), 1, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            throw std::runtime_error(nome + ": " + PQresultErrorMessage(r));
        PQclear(r);
    }
}

// Sends begin, the first comandos statements and commit as one batch with one wait. The count may
// be smaller than the prepared list: the service notes benchmark passes 8 of 9 to keep the
// reservation out and time it alone.
TTempo TransacaoNua(PGconn *conn, const char *prefixo, size_t comandos, int codigo)
{
    const QByteArray valor = QByteArray::number(codigo);
    const char *valores[1] = {valor.constData()};
    QElapsedTimer t;
    t.start();
    const double cpu = CpuServidor(conn);
    if (PQenterPipelineMode(conn) != 1)
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
    // Begin and commit also go through the parameter form, since pipeline mode does not accept the
    // simple query protocol.
    PQsendQueryParams(conn, "begin", 0, nullptr, nullptr, nullptr, nullptr, 0);
    for (size_t i = 0; i < comandos; ++i) {
        const std::string nome = prefixo + std::to_string(i);
        PQsendQueryPrepared(conn, nome.c_str(), 1, valores, nullptr, nullptr, 0);
    }
    PQsendQueryParams(conn, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQpipelineSync(conn);
    try {
        // After a failure the server skips what follows up to the sync, the commit included, so a
        // note is never half written.
        LeAteSincronia(conn);
    } catch (const std::runtime_error &e) {
        // The number added here is the billed code, not a statement's position: s42 means note 42
        // under prefix s.
        throw std::runtime_error(std::string(prefixo) + std::to_string(codigo) + ": " + e.what());
    }
    PQexitPipelineMode(conn);
    // Braces evaluate from left to right, so the elapsed time is taken before the second CPU
    // reading and does not include it.
    return {t.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
}

} // namespace faturamento_bench
