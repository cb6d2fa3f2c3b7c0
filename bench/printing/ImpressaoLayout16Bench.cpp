// Printing 1,000 billed invoices of 10 items on layout 16 (ImprimeNFLayout16 in printer mode to
// a port mapped to a file: set-up bytes, form feeds and the print state) against a bare libpq
// pipeline that locks the same invoices, writes the same print state, reads the same rows (the
// layout SELECT, then the items, instalments, clients and loadings of all the invoices in one
// statement each) and writes the form's lines of every invoice to a file; the two sides
// alternated round by round in one run.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_layout16") is dropped and made from
// the product generator (2,000 products, one company) with PreparaVendas and PreparaFaturamento
// (1,000 orders of 10 lines, billed by "f_realizar_faturamento" and committed; two instalments
// each), the sale operation printed by layout 16.
//     scripts/pg-local run build/bench/printing/printing_layout16_bench
// Goal: the layout within 2× the bare pipeline.

#include "../common/ComandoNuaBench.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TDatabase.h"
#include "platform/print/TRawPrinter.h"
#include "printing/invoice_layouts/ImprimeNotasFiscais.h"
#include "printing/invoice_layouts/Layout16.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Notas = 1000;
constexpr int Itens = 10;
const QString Motivo = QStringLiteral("REIMPRESSAO");

PGconn *Conexao = nullptr;
std::unique_ptr<QTemporaryDir> Pasta;
TSQLNotasLayout Selecao;

PGresult *Executa(const QByteArray &sql, const QList<QByteArray> &valores = {})
{
    return ExecutaComandoNua(Conexao, sql, valores);
}

void Prepara()
{
    Conexao = CriaBancoFaturamento(NomeBancoBench("orvalek_bench_layout16"), 2000, Notas, Itens);
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             SqlFaturaPedidosBench,
             "insert into lay (laycod, laydes) values (16, 'FORMULARIO 16') on conflict do "
             "nothing",
             "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) values (1, 16, '1', "
             "'LPT1', 36)",
             "update eol set eollaycod = 16 where eolempparcod = 1 and eolopnfcod = 1",
             "commit",
             "analyze",
         })
        ExecutaBench(Conexao, sql);
    PGresult *r = Executa("select count(*) from nf where nfserie = '1' and nfnum > 0");
    const int faturadas = QByteArray(PQgetvalue(r, 0, 0)).toInt();
    PQclear(r);
    std::fprintf(stderr, "%d notas faturadas\n", faturadas);
    if (faturadas != Notas)
        throw std::runtime_error("o faturamento não gerou as 1.000 notas");

    Pasta = std::make_unique<QTemporaryDir>();
    TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Pasta->filePath(QStringLiteral("lpt1"))}});
    dbvux().SetConnectionString(QByteArray("host=") + PQhost(Conexao) + " port=" + PQport(Conexao) +
                                " dbname=" + PQdb(Conexao) + " user=" + PQuser(Conexao));
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
    Sessao.CodigoUsuario = 10;
    Selecao = {MontaSQLNotasLayout(MontaSelecaoNotas(1, QStringLiteral("nfserie = '1'"), QString(),
                                                     QString(), QString(), QStringLiteral("S"),
                                                     QString(), QString()),
                                   16),
               Variant()};
}

// A cell of a result, fitted as the form's segments are.
QByteArray Celula(PGresult *r, int linha, int coluna, int largura)
{
    QByteArray v = QByteArray(PQgetvalue(r, linha, coluna)).left(largura);
    return v + QByteArray(largura - v.size(), ' ');
}

// The bare pipeline: the same locks and print state, the rows in one statement per kind, the
// lines of every invoice written to the port's file.
qint64 ImprimeNua()
{
    PGresult *r = Executa("begin");
    PQclear(r);
    PQclear(Executa("select nfcod from nf where nfserie = '1' and nfnum > 0 and nfempparcod = 1 "
                    "order by nfcod for update"));
    PQclear(Executa("update nfs set nfsdhf = now() from nf where nfserie = '1' and nfnum > 0 and "
                    "nfempparcod = 1 and nfsnfempparcod = nfempparcod and nfsnfparcod = nfparcod "
                    "and nfsnfnum = nfnum and nfsnfserie = nfserie and nfsdhf is null"));
    PQclear(Executa("insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, "
                    "nfsnfsta, nfsdhi, nfsobs, nfsparcod) select nfempparcod, nfparcod, nfnum, "
                    "nfserie, 'IM', now(), $1, 10 from nf where nfserie = '1' and nfnum > 0 and "
                    "nfempparcod = 1",
                    {Motivo.toUtf8()}));
    PGresult *notas = Executa(Selecao.Texto.toUtf8());
    PGresult *itens = Executa(
        "select nfinfnum, proref, prodes, nficfopcod, nficstcod, nfiqtde, nfivl from nfi join nf "
        "on nfcod = nfinfcod and nfserie = '1' and nfnum > 0 and nfempparcod = 1 left join "
        "vw_produto on procod = nfiprocod and ssegcod = nfiuvecod and estempparcod = "
        "nfinfempparcod order by nfinfnum, prodes, nfiseq");
    PGresult *parcelas = Executa(
        "select cprdocnum, cprpgcod, cprpgv, cprpgdvenc, tctdoc from cpr join cprpg on cprtipo = "
        "'CRC' and cprdocserie = '1' and cprempparcod = 1 and cprpgcprempparcod = cprempparcod "
        "and cprpgcprcod = cprcod and cprpgsta <> 'D' join tc on tccod = cprpgtccod order by "
        "cprdocnum, cprpgcod");
    PGresult *clientes = Executa(
        "select parcod, pardes, parcnpjcpf, parierg, cliruaent, clibaient, clicepent, mundes "
        "from par join cli on cliparcod = parcod join mun on muncod = climuncodent where parcod "
        "in (select nfparcod from nf where nfserie = '1' and nfnum > 0) order by parcod");
    PGresult *cargas = Executa(
        "select carcod, pardes, parcnpjcpf from car join par on carparcod = parcod where "
        "carempparcod = 1 and carcod in (select nfcarcod from nf where nfserie = '1' and nfnum > "
        "0) order by carcod");

    QHash<QByteArray, int> clientePorCodigo;
    for (int c = 0; c < PQntuples(clientes); ++c)
        clientePorCodigo.insert(PQgetvalue(clientes, c, 0), c);
    QHash<QByteArray, int> cargaPorCodigo;
    for (int c = 0; c < PQntuples(cargas); ++c)
        cargaPorCodigo.insert(PQgetvalue(cargas, c, 0), c);
    QByteArray saida("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x2b\x64", 14);
    int item = 0;
    int parcela = 0;
    const int nItens = PQntuples(itens);
    const int nParcelas = PQntuples(parcelas);
    for (int n = 0; n < PQntuples(notas); ++n) {
        const QByteArray numero = PQgetvalue(notas, n, PQfnumber(notas, "nfnum"));
        saida += "\x1b\x4a\x12";
        QList<QByteArray> linhas(89, QByteArray(" "));
        linhas[10] = "  " + Celula(notas, n, PQfnumber(notas, "opnfdes"), 47);
        const int cliente =
            clientePorCodigo.value(PQgetvalue(notas, n, PQfnumber(notas, "nfparcod")), -1);
        if (cliente >= 0)
            linhas[13] = "  " + Celula(clientes, cliente, 1, 77) + Celula(clientes, cliente, 2, 23);
        QByteArray cells;
        for (int k = 0; parcela < nParcelas && numero == PQgetvalue(parcelas, parcela, 0);
             ++parcela, ++k)
            if (k < 9)
                cells += Celula(parcelas, parcela, 1, 15) + Celula(parcelas, parcela, 2, 14) +
                         Celula(parcelas, parcela, 3, 14);
        linhas[20] = "  " + cells;
        int l = 27;
        for (; item < nItens && numero == PQgetvalue(itens, item, 0); ++item, ++l)
            linhas[l] = "  " + Celula(itens, item, 1, 9) + Celula(itens, item, 2, 61) +
                        Celula(itens, item, 3, 7) + Celula(itens, item, 4, 5) +
                        Celula(itens, item, 5, 6) + Celula(itens, item, 6, 28);
        linhas[69] = "  " + Celula(notas, n, PQfnumber(notas, "nfvp"), 122);
        linhas[71] = "  " + Celula(notas, n, PQfnumber(notas, "nfvc"), 122);
        const int carga =
            cargaPorCodigo.value(PQgetvalue(notas, n, PQfnumber(notas, "nfpvcarcod")), -1);
        if (carga >= 0)
            linhas[74] = "  " + Celula(cargas, carga, 1, 73) + Celula(cargas, carga, 2, 30);
        linhas[83] = "  Num NF: " + numero;
        for (const QByteArray &linha : linhas)
            saida += linha + "\r\n";
        saida += '\x0c';
    }
    for (PGresult *p : {notas, itens, parcelas, clientes, cargas})
        PQclear(p);
    QFile arquivo(Pasta->filePath(QStringLiteral("nua.prn")));
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(saida) != saida.size())
        throw std::runtime_error("a saída nua não foi gravada");
    arquivo.close();
    PQclear(Executa("commit"));
    return saida.size();
}

double CpuProcessoMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void BM_Layout16Alternado(benchmark::State &state)
{
    TRodadasAlternadas rodadas("layout16", "nua");
    qint64 bytesLayout = 0;
    qint64 bytesNua = 0;
    std::vector<double> idas, cpu;
    // ORVALEK_BENCH_STATEMENTS set: the statements of the first layout round on stderr
    const bool lista = qEnvironmentVariableIsSet("ORVALEK_BENCH_STATEMENTS");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                if (lista && idas.empty())
                    SetStatementTrace(
                        [](const TDatabase &, const QByteArray &sql, const TPgParams &) {
                            std::fprintf(stderr, "  %s\n", sql.left(160).simplified().constData());
                        });
                const quint64 antes = dbvux().RoundTrips();
                const double cpuAntes = CpuProcessoMs();
                ImprimeNFLayout16(Selecao, Motivo, QStringLiteral("LPT1"), false);
                cpu.push_back(CpuProcessoMs() - cpuAntes);
                idas.push_back(double(dbvux().RoundTrips() - antes));
                SetStatementTrace({});
                bytesLayout = QFile(Pasta->filePath(QStringLiteral("lpt1"))).size();
            },
            [&] { bytesNua = ImprimeNua(); });
    }
    state.counters["bytes_layout"] = double(bytesLayout);
    state.counters["bytes_nua"] = double(bytesNua);
    // the layout side's round trips and the process's CPU time while it ran (medians)
    state.counters["idas_layout"] = MedianaRodadas(idas);
    state.counters["cpu_layout_ms"] = MedianaRodadas(cpu);
    rodadas.Registra(state);
}
BENCHMARK(BM_Layout16Alternado)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
