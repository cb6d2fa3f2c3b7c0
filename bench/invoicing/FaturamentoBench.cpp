// Billing of 1,000 approved orders of 20 lines in one transaction, as the billing screens call
// the server: per order "f_validar_faturamento", "f_realizar_faturamento" and
// "f_tratar_reserva" — against a bare libpq transaction writing the same rows with the same
// columns (the number sequence's row, the invoice with its totals, its items with every column
// billing fills, each product's stock row once with its exit and reservation, the movements
// with their balances before, the title and its two instalments, the invoice's state and NF-e
// rows, the order's status with its history, the client's purchase dates) by prepared
// statements, pipelined one order per round trip, without locks, checks or taxes computed (the
// values come from the lines read before the clock starts). Both sides roll back, so they run on
// the same orders (a vacuum before each side clears what the one before left); they alternate,
// three rounds each, and the medians count.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_faturamento") is dropped and made from
// the product generator (5,000 products, one company) with PreparaVendas and PreparaFaturamento
// (the orders spread over 1,000 clients, after a history of 5,000 invoices).
//     scripts/pg-local run build/bench/invoicing/invoicing_bench
// A third side runs the billing service of the billing screens (TServicoFaturamentoPedidos, on a
// connection of the program's data layer) over the same 1,000 marked orders: its checks, its
// locks taken up front, the same three calls per order (goal: within 1.5× of the functions
// side, the 1,000th order within 1.5× of the 10th, an order's time being the time between its
// log line and the one before). Its transaction is joined from outside and rolled back like
// the others'; the company makes no loadings (confcarregpvsta 'F'), as the functions side.
// Prints each round, the medians and their ratio (goal: within 2×), and the billing calls of the
// 10th and the 1,000th order (medians of the ten orders around each, median over the rounds;
// goal: within 1.5×), each as elapsed time and as the server process's CPU time (which a loaded
// machine disturbs far less), with the load average before and after.

#include "GeradorProdutos.h"
#include "core/data/Sessao.h"
#include "invoicing/billing/ServicoFaturamentoPedidos.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Pedidos = 1000;
constexpr int Itens = 20;
constexpr int Rodadas = 3;

struct TLinha
{
    int procod;
    QByteArray procodTexto, uvecod, uvedes, uveun, mult, qtde, preco, total, icms;
    double base; // stock units leaving
};

struct TPedido
{
    QByteArray pvcod, cliente, total, icms;
    std::vector<TLinha> linhas;
};

struct TEstoque
{
    double qtde, cont;
};

PGresult *Executa(PGconn *conn, const char *sql, std::initializer_list<QByteArray> valores = {})
{
    std::vector<const char *> p;
    for (const QByteArray &v : valores)
        p.push_back(v.constData());
    PGresult *r = PQexecParams(conn, sql, int(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const std::string erro = std::string(PQresultErrorMessage(r)) + PQerrorMessage(conn);
        PQclear(r);
        throw std::runtime_error(erro + " in: " + sql);
    }
    return r;
}

std::vector<TPedido> LePedidos(PGconn *conn)
{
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
        p.icms = QByteArray::number(p.icms.toDouble() + l.total.toDouble() * 0.18, 'f', 4);
        p.linhas.push_back(l);
    }
    PQclear(r);
    return pedidos;
}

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

// Milliseconds the connection's server process has been on a CPU (its /proc schedstat: the
// server runs on this machine, as with scripts/pg-local); -1 when it cannot be read. On a
// loaded machine this moves far less than the elapsed time.
double CpuServidor(PGconn *conn)
{
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(PQbackendPID(conn)));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().split(' ').value(0).toDouble() / 1e6;
}

struct TTempo
{
    double ms = 0;  // elapsed
    double cpu = 0; // the server process's CPU
};

// The server functions, one order after another; per order the three calls' time.
TTempo PelasFuncoes(PGconn *conn, const std::vector<TPedido> &pedidos,
                    std::vector<TTempo> &porPedido)
{
    porPedido.clear();
    Executa(conn, "begin");
    QElapsedTimer total;
    total.start();
    const double cpu0 = CpuServidor(conn);
    for (const TPedido &p : pedidos) {
        QElapsedTimer um;
        um.start();
        const double cpu = CpuServidor(conn);
        PQclear(Executa(conn, "select * from f_validar_faturamento(1, $1)", {p.pvcod}));
        PGresult *r =
            Executa(conn,
                    "select * from f_realizar_faturamento(10, 1, $1, 0, now()::timestamp, "
                    "now()::timestamp, 0, 0, 0) limit 1",
                    {p.pvcod});
        if (QByteArray(PQgetvalue(r, 0, 0)).toInt() <= 0)
            throw std::runtime_error(std::string("faturamento recusado: ") + PQgetvalue(r, 0, 3));
        PQclear(r);
        PQclear(Executa(conn, "select f_tratar_reserva(1)"));
        porPedido.push_back({um.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu});
    }
    const TTempo tempo{total.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu0};
    Executa(conn, "rollback");
    return tempo;
}

// The billing service over the same orders, in one transaction joined from outside and rolled
// back; per order the time since the previous order's log line.
TTempo PeloServico(TDatabase &db, const std::vector<TPedido> &pedidos,
                   std::vector<TTempo> &porPedido)
{
    porPedido.clear();
    QList<int> marcados;
    for (const TPedido &p : pedidos)
        marcados << p.pvcod.toInt();
    TDadosFaturamento dados;
    dados.Empresa = 1;
    dados.Funcionario = 10;
    {
        TQuery hoje(&db);
        hoje.SQL().SetText(QStringLiteral("select current_date"));
        hoje.Open();
        dados.Emissao = hoje.Fields(0).AsDateTime().date();
    }
    dados.Saida = dados.Emissao;
    dados.HoraSaida = QTime(8, 0);
    TServicoFaturamentoPedidos servico(dados, &db);
    servico.Pergunta = [](const QString &) { return true; };
    QElapsedTimer um;
    const double cpuInicio = CpuServidor(db.Handle());
    double cpu = cpuInicio;
    servico.Registra = [&](const QString &linha) {
        if (!linha.startsWith(QLatin1String("Nota Fiscal")))
            throw std::runtime_error("faturamento recusado: " + linha.toStdString());
        const double agora = CpuServidor(db.Handle());
        porPedido.push_back({um.nsecsElapsed() / 1e6, agora - cpu});
        cpu = agora;
        um.restart();
    };
    db.StartTransaction();
    QElapsedTimer total;
    total.start();
    um.start();
    servico.FaturarPedidos(marcados);
    const TTempo tempo{total.nsecsElapsed() / 1e6, CpuServidor(db.Handle()) - cpuInicio};
    db.Rollback();
    return tempo;
}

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

// The same rows written by bare prepared statements, one pipeline sync per order.
TTempo NuaLibpq(PGconn *conn, const std::vector<TPedido> &pedidos, std::map<int, TEstoque> estoque)
{
    for (const auto &p : Preparados) {
        PGresult *r = PQprepare(conn, p[0], p[1], 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error(std::string(p[0]) + ": " + erro);
    }
    Executa(conn, "begin");
    QElapsedTimer total;
    total.start();
    const double cpu0 = CpuServidor(conn);
    PQenterPipelineMode(conn);
    int numero = 100;
    const auto envia = [&](const char *nome, std::initializer_list<QByteArray> valores) {
        std::vector<const char *> p;
        for (const QByteArray &v : valores)
            p.push_back(v.constData());
        PQsendQueryPrepared(conn, nome, int(p.size()), p.data(), nullptr, nullptr, 0);
    };
    const auto n = [](double v) { return QByteArray::number(v, 'g', 17); };
    for (const TPedido &p : pedidos) {
        const QByteArray num = QByteArray::number(++numero);
        envia("el", {num});
        envia("nf", {p.cliente, num, p.pvcod, p.total, p.icms});
        int seq = 0;
        std::map<int, double> saidas;
        for (const TLinha &l : p.linhas) {
            envia("nfi", {QByteArray::number(++seq), l.procodTexto, l.uvecod, l.uvedes, l.uveun,
                          l.mult, l.qtde, p.pvcod, l.total, l.preco, l.icms});
            saidas[l.procod] += l.base;
        }
        for (const auto &[procod, base] : saidas)
            envia("est", {n(base), QByteArray::number(procod)});
        for (const TLinha &l : p.linhas) {
            TEstoque &e = estoque[l.procod];
            envia("estmv", {l.procodTexto, p.cliente, l.uvecod, l.uvedes, l.uveun, l.mult, l.qtde,
                            n(e.qtde)});
            e.qtde -= l.base;
            e.cont -= l.base;
        }
        const double valor = QByteArray::number(p.total.toDouble(), 'f', 2).toDouble();
        const double metade = int(valor * 100 / 2) / 100.0;
        envia("cpr", {p.cliente, num, QByteArray::number(valor, 'f', 2)});
        envia("cprpg", {"1", "30", QByteArray::number(valor - metade, 'f', 2)});
        envia("cprpg", {"2", "60", QByteArray::number(metade, 'f', 2)});
        envia("nfs", {p.cliente, num});
        envia("nfe", {});
        envia("pvsf", {p.pvcod});
        envia("pv", {p.pvcod});
        envia("pvs", {p.pvcod});
        envia("cli", {p.cliente, num});
        PQpipelineSync(conn);
        for (;;) {
            PGresult *r = PQgetResult(conn);
            if (!r)
                continue;
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                break;
            }
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                const std::string erro = PQresultErrorMessage(r);
                PQclear(r);
                throw std::runtime_error(erro);
            }
            PQclear(r);
        }
    }
    if (!PQexitPipelineMode(conn))
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
    const TTempo tempo{total.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu0};
    Executa(conn, "rollback");
    for (const auto &p : Preparados)
        PQclear(Executa(conn, (std::string("deallocate ") + p[0]).c_str()));
    return tempo;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of the orders [inicio, fim) of a round, elapsed and CPU.
TTempo MedianaEntre(const std::vector<TTempo> &v, int inicio, int fim)
{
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

QByteArray Carga()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

} // namespace

int main()
{
    try {
        PGconn *conn = CriaBancoBench(NomeBancoBench("orvalek_bench_faturamento"));
        TTamanhoProdutos tamanho;
        tamanho.Produtos = 5000;
        tamanho.Empresas = 1;
        GeraProdutos(conn, tamanho);
        PreparaVendas(conn, tamanho);
        PreparaFaturamento(conn, Pedidos, Itens);
        PQclear(Executa(conn, "update conf set confcarregpvsta = 'F' where confempparcod = 1"));
        const std::vector<TPedido> pedidos = LePedidos(conn);
        TDatabase db;
        db.SetConnectionString(QByteArray("host=") + PQhost(conn) + " port=" + PQport(conn) +
                               " dbname=" + PQdb(conn) + " user=" + PQuser(conn));
        db.Open();
        Sessao.CodigoEmpresa = 1;
        Sessao.CodigoUsuario = 10;
        const std::map<int, TEstoque> estoque = LeEstoque(conn);
        std::printf("carga antes: %s\n", Carga().constData());
        std::vector<TTempo> funcoes, nua, servicos, decimos, milesimos, sDecimos, sMilesimos,
            porPedido;
        for (int rodada = 0; rodada < Rodadas; ++rodada) {
            // each side starts without the rows the rounds before rolled back
            PQclear(Executa(conn, "vacuum"));
            nua.push_back(NuaLibpq(conn, pedidos, estoque));
            PQclear(Executa(conn, "vacuum"));
            funcoes.push_back(PelasFuncoes(conn, pedidos, porPedido));
            decimos.push_back(MedianaEntre(porPedido, 5, 15));
            milesimos.push_back(MedianaEntre(porPedido, Pedidos - 10, Pedidos));
            PQclear(Executa(conn, "vacuum"));
            servicos.push_back(PeloServico(db, pedidos, porPedido));
            sDecimos.push_back(MedianaEntre(porPedido, 5, 15));
            sMilesimos.push_back(MedianaEntre(porPedido, Pedidos - 10, Pedidos));
            std::printf("rodada %d: serviço %.0f ms (CPU do servidor %.0f ms); 10º pedido %.2f ms "
                        "(%.2f ms), 1.000º %.2f ms (%.2f ms)\n",
                        rodada + 1, servicos.back().ms, servicos.back().cpu, sDecimos.back().ms,
                        sDecimos.back().cpu, sMilesimos.back().ms, sMilesimos.back().cpu);
            std::printf("rodada %d: libpq nua %.0f ms (CPU do servidor %.0f ms), funções %.0f ms "
                        "(%.0f ms); 10º pedido %.2f ms (%.2f ms), 1.000º %.2f ms (%.2f ms)\n",
                        rodada + 1, nua.back().ms, nua.back().cpu, funcoes.back().ms,
                        funcoes.back().cpu, decimos.back().ms, decimos.back().cpu,
                        milesimos.back().ms, milesimos.back().cpu);
            std::fflush(stdout);
        }
        const TTempo f = Mediana(funcoes), b = Mediana(nua);
        const TTempo d = Mediana(decimos), m = Mediana(milesimos);
        std::printf("%d pedidos de %d itens (medianas de %d rodadas): funções %.0f ms, libpq nua "
                    "%.0f ms, razão %.2f (meta 2); CPU do servidor %.0f ms e %.0f ms, razão %.2f\n",
                    Pedidos, Itens, Rodadas, f.ms, b.ms, f.ms / b.ms, f.cpu, b.cpu, f.cpu / b.cpu);
        std::printf("por pedido: 10º %.2f ms, 1.000º %.2f ms, razão %.2f (meta 1,5); CPU do "
                    "servidor %.2f ms e %.2f ms, razão %.2f\n",
                    d.ms, m.ms, m.ms / d.ms, d.cpu, m.cpu, m.cpu / d.cpu);
        const TTempo sv = Mediana(servicos), sd = Mediana(sDecimos), sm = Mediana(sMilesimos);
        std::printf("serviço de faturamento: %.0f ms, funções %.0f ms, razão %.2f (meta 1,5); CPU "
                    "do servidor %.0f ms e %.0f ms, razão %.2f\n",
                    sv.ms, f.ms, sv.ms / f.ms, sv.cpu, f.cpu, sv.cpu / f.cpu);
        std::printf("serviço por pedido: 10º %.2f ms, 1.000º %.2f ms, razão %.2f (meta 1,5); CPU "
                    "do servidor %.2f ms e %.2f ms, razão %.2f\n",
                    sd.ms, sm.ms, sm.ms / sd.ms, sd.cpu, sm.cpu, sm.cpu / sd.cpu);
        std::printf("carga depois: %s\n", Carga().constData());
        PQfinish(conn);
        return 0;
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
