// The fiscal printer's SPED file of a month read into the sped_c4xx tables: 20 Z reductions of
// 500 coupons of 10 items — 100,000 C470 lines, 110,241 lines in all — read by
// LeArquivoSpedECF (one transaction, one prepared insert per table, pipelined batches) against a
// bare floor doing the same work: the file read by plain C++, the same rows sent through libpq
// with one prepared statement per table, pipelined in one transaction in trips of 1,000. Before
// the rounds both sides import once and the tables are compared; the run fails if they differ.
// Each round empties the tables first (both sides alike). The two sides alternate round by
// round; medians.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_importacao_sped") is dropped and made
// again.
//     scripts/pg-local run build/bench/pos/pos_importacao_sped_bench
// Goal: the import within 2× the floor.

#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/RodadasAlternadas.h"
#include "FaturamentoNua.h"
#include "GeradorProdutos.h"
#include "pos/EventosECF.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Days are written into dates of March 2024, so this must stay at 31 or below.
constexpr int Dias = 20;
constexpr int CuponsDia = 500;
constexpr int ItensCupom = 10;

// ConteudoTabelas compares just these tables, and Esvazia names the same eight by hand. A table
// added here has to be added there too, or rows from one side would remain when the other is
// compared.
const char *const TabelasSped[] = {"sped_c400", "sped_c405", "sped_c410", "sped_c420",
                                   "sped_c425", "sped_c460", "sped_c470", "sped_c490"};

// The month's file as the printer writes it (Windows-1252 with CR LF; plain ASCII here).
void EscreveArquivo(const std::string &caminho)
{
    // Binary mode keeps the CR LF written below as it is on every platform.
    std::ofstream f(caminho, std::ios::binary);
    f << "|0000|017|0|01032024|31032024|BENCH|\r\n";
    f << "|C400|2D|SIMULADOR|SERIEBENCH0000000001|001|\r\n";
    // The coupon number and the grand total run on across the days; neither restarts with a new
    // reduction.
    int coo = 0;
    double gt = 0;
    for (int d = 1; d <= Dias; ++d) {
        char data[9];
        std::snprintf(data, sizeof data, "%02d032024", d);
        // 500 coupons of 10 items at 10.00 make 50,000 a day, so the grand total goes from 50,000
        // on day 1 to 1,000,000 on day 20.
        const double dia = CuponsDia * ItensCupom * 10.0;
        gt += dia;
        // The reduction comes before its coupons, so its last coupon number is worked out ahead:
        // on day 2 coo is still 500 and the line carries 1000.
        f << "|C405|" << data << "|1|" << d << '|' << coo + CuponsDia << '|' << int(gt) << ",00|"
          << int(dia) << ",00|\r\n";
        f << "|C410|0,00|0,00|\r\n";
        f << "|C420|01T1800|" << int(dia) << ",00|1||\r\n";
        for (int p = 1; p <= 5; ++p)
            f << "|C425|P" << p << '|' << CuponsDia * 2 << ",000|UN|" << int(dia / 5)
              << ",00|0,00|0,00|\r\n";
        // The empty third field exercises the "I" rule of the floor, which sends 0 for it, while
        // the empty fourth field goes as an empty text.
        f << "|C420|Can-T|0,00|||\r\n";
        for (int c = 0; c < CuponsDia; ++c) {
            f << "|C460|2D|00|" << ++coo << '|' << data << "|100,00|0,00|0,00|12345678909|"
              << "CONSUMIDOR FINAL|\r\n";
            // i % 5 + 1 gives P2, P3, P4, P5, P1 and then the same again, so a coupon holds two of
            // each product. That agrees with the 1,000 units (CuponsDia * 2) per product in the
            // C425 lines.
            for (int i = 1; i <= ItensCupom; ++i)
                f << "|C470|P" << i % 5 + 1 << "|1,000|0,000|UN|10,00|000|5102|18,00|0,00|0,00|"
                  << "\r\n";
        }
        f << "|C490|000|5102|18,00|" << int(dia) << ",00|" << int(dia) << ",00|" << int(dia * 0.18)
          << ",00||\r\n";
    }
    f << "|9999|0|\r\n";
}

// The floor's inserts, one per record, the five common columns first where the table has them.
struct TRegistroNu
{
    // Serves both as the record type looked up in the file and as the name of the prepared
    // statement.
    const char *tipo;
    // The placeholders follow the order in which ImportaNu builds its values: the common columns,
    // then the line's own fields, then for C470 the coupon number.
    const char *insercao;
    const char *campos; // per field of the line: t text, i int, I int or 0, r real, R real or 0,
                        // d date (the reduction's), D date or null
};
// ImportaNu relies on positions here: 0 is C400, 1 is C405, 5 is C460 and 6 is C470, and its
// search stops at 8. Reordering or adding entries means changing those numbers.
const TRegistroNu RegistrosNus[] = {
    {"C400",
     "insert into sped_c400 (sped_c400_cod_mod, sped_c400_ecf_mod, sped_c400_ecf_fab, "
     "sped_c400_ecf_cx, sped_c400_dti, sped_c400_dtf, sped_c400_cfop_arq) values ($1, $2, $3, "
     "$4, $5, $6, $7)",
     "tttt"},
    {"C405",
     "insert into sped_c405 (sped_c405_dti, sped_c405_dtf, sped_c405_c400_ecf_fab, "
     "sped_c405_cfop_arq, sped_c405_dt_doc, sped_c405_cro, sped_c405_crz, "
     "sped_c405_num_coo_fin, sped_c405_gt_fin, sped_c405_vl_brt) values ($1, $2, $3, $4, $5, "
     "$6, $7, $8, $9, $10)",
     "diiirr"},
    {"C410",
     "insert into sped_c410 (sped_c410_dti, sped_c410_dtf, sped_c410_c400_ecf_fab, "
     "sped_c410_cfop_arq, sped_c410_c405_dt_doc, sped_c410_vl_pis, sped_c410_vl_cofins) values "
     "($1, $2, $3, $4, $5, $6, $7)",
     "rr"},
    {"C420",
     "insert into sped_c420 (sped_c420_dti, sped_c420_dtf, sped_c420_c400_ecf_fab, "
     "sped_c420_cfop_arq, sped_c420_c405_dt_doc, sped_c420_cod_tot_par, "
     "sped_c420_vlr_acum_tot, sped_c420_nr_tot, sped_c420_descr_nr_tot) values ($1, $2, $3, $4, "
     "$5, $6, $7, $8, $9)",
     "trIt"},
    {"C425",
     "insert into sped_c425 (sped_c425_dti, sped_c425_dtf, sped_c425_c400_ecf_fab, "
     "sped_c425_cfop_arq, sped_c425_c405_dt_doc, sped_c425_cod_item, sped_c425_qtd, "
     "sped_c425_unid, sped_c425_vl_item, sped_c425_vl_pis, sped_c425_vl_cofins) values ($1, $2, "
     "$3, $4, $5, $6, $7, $8, $9, $10, $11)",
     "trtrrr"},
    {"C460",
     "insert into sped_c460 (sped_c460_dti, sped_c460_dtf, sped_c460_c400_ecf_fab, "
     "sped_c460_cfop_arq, sped_c460_c405_dt_doc, sped_c460_cod_mod, sped_c460_cod_sit, "
     "sped_c460_num_doc, sped_c460_dt_doc, sped_c460_vl_doc, sped_c460_vl_pis, "
     "sped_c460_vl_cofins, sped_c460_cpf_cnpj, sped_c460_nom_adq) values ($1, $2, $3, $4, $5, "
     "$6, $7, $8, $9, $10, $11, $12, $13, $14)",
     "ttIDRRRtt"},
    {"C470",
     "insert into sped_c470 (sped_c470_dti, sped_c470_dtf, sped_c470_c400_ecf_fab, "
     "sped_c470_cfop_arq, sped_c470_c405_dt_doc, sped_c470_cod_item, sped_c470_qtd, "
     "sped_c470_qtd_canc, sped_c470_unid, sped_c470_vl_item, sped_c470_cst_icms, sped_c470_cfop, "
     "sped_c470_aliq_icms, sped_c470_vl_pis, sped_c470_vl_cofins, sped_c470_c460_num_doc) values "
     "($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)",
     "tRRtrtirrr"},
    {"C490",
     "insert into sped_c490 (sped_c490_dti, sped_c490_dtf, sped_c490_c400_ecf_fab, "
     "sped_c490_cfop_arq, sped_c490_c405_dt_doc, sped_c490_cst_icms, sped_c490_cfop, "
     "sped_c490_aliq_icms, sped_c490_vl_opr, sped_c490_vl_bc_icms, sped_c490_vl_icms, "
     "sped_c490_cod_obs) values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)",
     "tirrrrt"},
};

// The floor: the file read by plain C++, each line's fields converted to the server's text
// (decimal point, yyyy-mm-dd), the rows sent pipelined in one transaction.
void ImportaNu(PGconn *conn, const std::string &caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    std::string linha;
    // These must describe the same month and CFOP as the TExecucaoSpedECF given to
    // LeArquivoSpedECF, otherwise the comparison of the tables fails.
    const std::string dti = "2024-03-01 00:00:00", dtf = "2024-03-31 23:59:59.999", cfop = "5102";
    // State carried from parent lines to the rows below them: the serial from C400, the date from
    // C405 and the coupon number from C460. The lines must therefore be handled in file order.
    std::string serie, documento, cupom;
    bool temDocumento = false;
    if (PQenterPipelineMode(conn) != 1)
        throw std::runtime_error(PQerrorMessage(conn));
    // The explicit transaction keeps the trips together; without it, each pipeline sync would end
    // an implicit transaction and commit its rows.
    PQsendQueryParams(conn, "begin", 0, nullptr, nullptr, nullptr, nullptr, 0);
    int pendentes = 0;
    std::vector<std::string> campos;
    std::vector<std::string> valores;
    std::vector<const char *> ponteiros;
    while (std::getline(f, linha)) {
        // getline splits at LF and leaves the CR on the line.
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        // The type occupies characters 1 to 4, so a shorter line cannot hold one.
        if (linha.size() < 5)
            continue;
        const std::string tipo = linha.substr(1, 4);
        int r = 0;
        while (r < 8 && tipo != RegistrosNus[r].tipo)
            ++r;
        // Lines of a type without a table, such as 0000 and 9999, are passed over.
        if (r == 8)
            continue;
        campos.clear();
        // Fields start after the six characters of a prefix like "|C470|". A field counts when a
        // bar closes it, so "|C420|Can-T|0,00|||" yields four: "Can-T", "0,00" and two empty ones.
        size_t inicio = 6;
        for (size_t fim; (fim = linha.find('|', inicio)) != std::string::npos; inicio = fim + 1)
            campos.push_back(linha.substr(inicio, fim - inicio));
        valores.clear();
        std::vector<bool> nulos;
        const std::string kinds = RegistrosNus[r].campos;
        std::vector<std::string> proprios;
        std::vector<bool> proprioNulo;
        for (size_t i = 0; i < kinds.size(); ++i) {
            // A line with fewer fields than its kinds gets empty strings for the rest; fields
            // beyond the kinds are ignored.
            std::string v = i < campos.size() ? campos[i] : std::string();
            bool nulo = false;
            switch (kinds[i]) {
            case 'r':
            case 'R':
                // "r" and "R" are handled alike: "10,00" becomes "10.00" and an empty field
                // becomes 0.
                for (char &c : v)
                    if (c == ',')
                        c = '.';
                if (v.empty())
                    v = "0";
                break;
            case 'I':
                if (v.empty())
                    v = "0";
                break;
            case 'd':
            case 'D':
                // ddmmyyyy is turned round, so "05032024" becomes "2024-03-05"; an empty date is
                // sent as null.
                if (v.empty())
                    nulo = true;
                else
                    v = v.substr(4, 4) + '-' + v.substr(2, 2) + '-' + v.substr(0, 2);
                break;
            default:
                break;
            }
            proprios.push_back(v);
            proprioNulo.push_back(nulo);
        }
        // sped_c400 has its own layout: the four fields come first, then the period and the CFOP,
        // with no serial or reduction date put in front.
        if (r == 0) {
            serie = proprios[2];
            valores = proprios;
            valores.insert(valores.end(), {dti, dtf, cfop});
            nulos.assign(valores.size(), false);
        } else {
            // The reduction's date moves from the line's own fields to the fifth common column,
            // where the C405 insert expects it; leaving it in both places would give one parameter
            // too many.
            if (r == 1) {
                documento = proprios[0];
                temDocumento = true;
                proprios.erase(proprios.begin());
                proprioNulo.erase(proprioNulo.begin());
            }
            if (r == 5)
                cupom = campos.size() > 2 ? campos[2] : std::string();
            // An item line does not name its coupon, so the number kept from the last C460 goes in
            // as the final parameter, $16.
            if (r == 6) {
                proprios.push_back(cupom);
                proprioNulo.push_back(false);
            }
            valores = {dti, dtf, serie, cfop, documento};
            nulos = {false, false, false, false, !temDocumento};
            valores.insert(valores.end(), proprios.begin(), proprios.end());
            nulos.insert(nulos.end(), proprioNulo.begin(), proprioNulo.end());
        }
        // The pointers refer to the strings inside valores, so they are taken once it is complete.
        // libpq copies the parameters when sending, which lets the next line reuse the buffers.
        ponteiros.clear();
        for (size_t i = 0; i < valores.size(); ++i)
            ponteiros.push_back(nulos[i] ? nullptr : valores[i].c_str());
        if (PQsendQueryPrepared(conn, RegistrosNus[r].tipo, int(ponteiros.size()), ponteiros.data(),
                                nullptr, nullptr, 0) != 1)
            throw std::runtime_error(PQerrorMessage(conn));
        // Reading the results every 1,000 rows keeps unread answers from piling up while more rows
        // are sent. The "begin" is not counted.
        if (++pendentes == 1000) {
            PQpipelineSync(conn);
            faturamento_bench::LeAteSincronia(conn);
            pendentes = 0;
        }
    }
    // The commit travels with the last, possibly partial, trip.
    PQsendQueryParams(conn, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQpipelineSync(conn);
    faturamento_bench::LeAteSincronia(conn);
    // libpq leaves pipeline mode only when no results are pending, hence after the last read. The
    // ordinary commands run later on this connection need it off.
    PQexitPipelineMode(conn);
}

// Every table's rows as one text per table, for the comparison of the two sides.
std::string ConteudoTabelas(PGconn *conn)
{
    // Each table gives its row count and an md5 of its rows as text, sorted so that insertion
    // order does not matter. An empty table gives "sped_c400=0:", because string_agg returns null
    // there and coalesce makes it empty.
    std::string conteudo;
    for (const char *t : TabelasSped) {
        PGresult *r = ExecutaComandoNua(
            conn, QByteArray("select count(*) || ':' || coalesce(md5(string_agg(t::text, ';' "
                             "order by t::text)), '') from ") +
                      t + " t");
        conteudo += std::string(t) + '=' + PQgetvalue(r, 0, 0) + '\n';
        PQclear(r);
    }
    return conteudo;
}

void Esvazia(PGconn *conn)
{
    ExecutaBench(conn, "truncate sped_c400, sped_c405, sped_c410, sped_c420, sped_c425, "
                       "sped_c460, sped_c470, sped_c490");
}

void BM_ImportarArquivoSped(benchmark::State &state)
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_importacao_sped");
    PGconn *conn = CriaBancoBench(banco);
    // ImportaNu sends the file's bytes unconverted, so the server has to be told they are
    // Windows-1252.
    ExecutaBench(conn, "set client_encoding to 'WIN1252'");
    // Prepared statements belong to their session, so ImportaNu must be given this same
    // connection. No parameter types are passed; the server infers them from the columns.
    for (const TRegistroNu &r : RegistrosNus) {
        PGresult *p = PQprepare(conn, r.tipo, r.insercao, 0, nullptr);
        if (PQresultStatus(p) != PGRES_COMMAND_OK)
            throw std::runtime_error(PQresultErrorMessage(p));
        PQclear(p);
    }
    AbreConexaoBench(banco);
    // The directory is deleted with this object, which must outlive the last round.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("2024_marco_5102.txt"));
    EscreveArquivo(arquivo.toStdString());
    const TExecucaoSpedECF execucao{TPeriodoECF::Mes(3, 2024), QStringLiteral("5102"),
                                    TOrigemSpedECF::Impressora};

    // The program's import goes first and its contents are kept as text, since the tables are
    // emptied before the floor fills them for the comparison.
    if (!LeArquivoSpedECF(arquivo, execucao))
        throw std::runtime_error("a importação falhou");
    const std::string importado = ConteudoTabelas(conn);
    Esvazia(conn);
    ImportaNu(conn, arquivo.toStdString());
    if (ConteudoTabelas(conn) != importado) {
        state.SkipWithError("os dois lados gravaram linhas diferentes");
        std::fprintf(stderr, "%s\n---\n%s", importado.c_str(), ConteudoTabelas(conn).c_str());
        PQfinish(conn);
        return;
    }

    // An iteration runs both sides, so the benchmark takes manual time rather than its own clock,
    // which would add the two together.
    TRodadasAlternadas rodadas("importacao", "libpq");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                Esvazia(conn);
                if (!LeArquivoSpedECF(arquivo, execucao))
                    throw std::runtime_error("a importação falhou");
            },
            [&] {
                Esvazia(conn);
                ImportaNu(conn, arquivo.toStdString());
            });
    }
    rodadas.Registra(state);
    // Counts what the last import left in the table; 20 × 500 × 10 gives 100,000.
    PGresult *r = ExecutaComandoNua(conn, "select count(*) from sped_c470");
    state.counters["c470"] = std::atof(PQgetvalue(r, 0, 0));
    PQclear(r);
    PQfinish(conn);
}
BENCHMARK(BM_ImportarArquivoSped)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace
