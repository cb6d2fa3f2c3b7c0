// The fiscal printer's Sintegra file of a month read into the sint60*/sint75 tables: 20 Z
// reductions (60M, three 60A, five 60D each) with 5,000 coupon items each — 100,000 60I lines —,
// five 60R and five 75 (100,192 lines with a 10 and a 90), read by GravaArquivoSintegraECF (one
// transaction, one prepared insert per table drawing its key from the table's sequence, pipelined
// batches) against a bare floor doing the same work: the file read by plain C++, each field cut by
// its position and converted to the server's text (decimals placed, dates yyyy-mm-dd, the flags and
// the ICMS completion), the rows sent through libpq with one prepared statement per table,
// pipelined in one transaction in trips of 1,000. Before the rounds both sides import once and
// the tables are compared (keys and file ids aside); the run fails if they differ. Each round
// empties the tables first (both sides alike). The sides alternate round by round; medians.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_importacao_sintegra") is dropped and
// made again.
//     scripts/pg-local run build/bench/pos/pos_importacao_sintegra_bench
// Goal: the import within 2× the floor.

#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/RodadasAlternadas.h"
#include "FaturamentoNua.h"
#include "GeradorProdutos.h"
#include "pos/SintegraECF.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Times a file import by the application against a hand-written libpq one and first proves that
// both store the same rows. The benchmark function prepares the floor's inserts on its own
// connection, opens the application's connection to the same database and writes one generated
// file that both sides read. One table of record layouts drives the floor: it names the
// statements, cuts the fields and orders the parameters. The column positions written by the
// generator, listed in that table and repeated in the ICMS step must therefore change together.
// The tables are shared between the sides, so each import in the rounds starts by emptying them.
constexpr int Dias = 20;
constexpr int ItensDia = 5000;

// ConteudoTabelas also builds the key column names from these, as sint60m gives sint60m_id and
// sint60m_arqid. Esvazia spells out the same six tables itself, so a new table has to be added in
// both places.
const char *const TabelasSintegra[] = {"sint60m", "sint60a", "sint60d",
                                       "sint60i", "sint60r", "sint75"};

// Pads with zeros on the left: 5 in width 2 gives "05". The width is only a minimum, so a longer
// number is not cut and would push the columns after it to the right.
std::string Digitos(long long v, int largura)
{
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", largura, v);
    return b;
}

// Cuts or pads with blanks on the right, so the result has exactly `largura` characters and the
// next field starts at its column.
std::string Texto(const std::string &t, int largura)
{
    std::string r = t.substr(0, size_t(largura));
    r.resize(size_t(largura), ' ');
    return r;
}

// The month's file as the printer writes it (126 columns, CR LF; plain ASCII here).
void EscreveArquivo(const std::string &caminho)
{
    // Binary mode keeps the CR LF written below as it is; text mode on Windows would add a second
    // CR.
    std::ofstream f(caminho, std::ios::binary);
    const std::string serie = Texto("SERIEBENCH0000000001", 20);
    f << Texto("10BENCH", 126) << "\r\n";
    // Last coupon number of the days before. Each day uses 500 numbers, since 5,000 items go ten
    // to a coupon: day 2 runs from 501 to 1000.
    int coo = 0;
    for (int d = 1; d <= Dias; ++d) {
        const std::string data = "202403" + Digitos(d, 2);
        f << "60M" << data << serie << "0012D" << Digitos(coo + 1, 6) << Digitos(coo + 500, 6)
          << Digitos(d, 6) << "001" << Digitos(5000000, 16) << Digitos(5000000LL * d, 16)
          << std::string(37, ' ') << "\r\n";
        // One plain rate and two values that are not digits: "F   " and "CANC" both take the 12.00
        // fallback, and "CANC" also sets the excluded flag.
        for (const char *st : {"1800", "F   ", "CANC"})
            f << "60A" << data << serie << st << Digitos(1500000, 12) << std::string(79, ' ')
              << "\r\n";
        for (int i = 0; i < ItensDia; ++i) {
            // One item in 50 is cancelled, 100 a day, with a zero base and CANC in place of the
            // rate. The others carry a base and a rate but a zero ICMS, which makes the import
            // work the tax out.
            const bool cancelado = i % 50 == 0;
            f << "60I" << data << serie << "2D" << Digitos(coo + 1 + i / 10, 6)
              << Digitos(i % 10 + 1, 3) << Texto("P" + std::to_string(i % 5 + 1), 14)
              << Digitos(1000, 13) << Digitos(1005, 13) << Digitos(cancelado ? 0 : 1005, 12)
              << (cancelado ? "CANC" : "1700") << Digitos(0, 12) << std::string(16, ' ') << "\r\n";
        }
        for (int p = 1; p <= 5; ++p)
            f << "60D" << data << serie << Texto("P" + std::to_string(p), 14) << Digitos(980000, 13)
              << Digitos(98490, 16) << Digitos(98490, 16) << "1700" << Digitos(0, 13)
              << std::string(19, ' ') << "\r\n";
        coo += 500;
    }
    for (int p = 1; p <= 5; ++p)
        f << "60R032024" << Texto("P" + std::to_string(p), 14) << Digitos(19600000, 13)
          << Digitos(1969800, 16) << Digitos(1969800, 16) << "1700" << std::string(54, ' ')
          << "\r\n";
    // The two blanks before the product code give the trimming something to do on the left as
    // well: "  P1" must be stored as "P1".
    for (int p = 1; p <= 5; ++p)
        f << "752024030120240331" << Texto("  P" + std::to_string(p), 14) << "00000000"
          << Texto("PRODUTO " + std::to_string(p), 53) << Texto("UN", 6) << "00000"
          << "1700"
          << "00000" << Digitos(0, 13) << "\r\n";
    // Like the 10 line at the top, this one matches no record layout, so the floor reads it and
    // stores nothing.
    f << Texto("90BENCH", 126) << "\r\n";
}

// The floor's records: the insert, and each field's position, width and conversion: i integer,
// j integer or the default, c/m number with 2/3 decimals (0 when not digits), a rate (12.00
// when not digits), t text, T trimmed text, d date.
struct TCampoNu
{
    // Counted from 1, as file columns are; ImportaNu takes 1 off before cutting.
    int inicio;
    int tamanho;
    char tipo;
    // Read only for type 'j', as the value sent when the field is not all digits.
    int padrao = 0;
};
struct TRegistroNu
{
    // Serves both as the prefix that recognises a line and as the name of the prepared statement.
    const char *codigo;
    const char *insercao;
    // In the order of the insert's parameters from $2 on, $1 being the file id. Flags that are not
    // cut straight from a column come after these: two for 60A, one for 60I.
    std::vector<TCampoNu> campos;
};
const std::vector<TRegistroNu> &RegistrosNus()
{
    // Built on the first call and kept, since ImportaNu asks for it on every line. The order
    // matters: ImportaNu knows 60A, 60D and 60I by their indexes 1, 2 and 3.
    static const std::vector<TRegistroNu> r = {
        {"60M",
         "insert into sint60m (sint60m_id, sint60m_arqid, sint60m_tip, sint60m_subtip, "
         "sint60m_dtemi, sint60m_numserie, sint60m_numordem, sint60m_modelodocfiscal, "
         "sint60m_contadoridia, sint60m_contadorfdia, sint60m_contadorz, "
         "sint60m_contadorreinicio, sint60m_valorvendabruta, sint60m_totalgeral) values "
         "(nextval('seq_sint60m'), $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)",
         {{1, 2, 'j', 60},
          {3, 1, 't'},
          {4, 8, 'd'},
          {12, 20, 't'},
          {32, 3, 'i'},
          {35, 2, 't'},
          {37, 6, 'i'},
          {43, 6, 'i'},
          {49, 6, 'i'},
          {55, 3, 'i'},
          {58, 16, 'c'},
          {74, 16, 'c'}}},
        {"60A",
         "insert into sint60a (sint60a_id, sint60a_arqid, sint60a_tip, sint60a_subtip, "
         "sint60a_dtemi, sint60a_numserie, sint60a_staliq, sint60a_totalparcial, "
         "sint60a_excluido, sint60a_isento) values (nextval('seq_sint60a'), $1, $2, $3, $4, $5, "
         "$6, $7, $8, $9)",
         {{1, 2, 'j', 60}, {3, 1, 't'}, {4, 8, 'd'}, {12, 20, 't'}, {32, 4, 'a'}, {36, 12, 'c'}}},
        {"60D",
         "insert into sint60d (sint60d_id, sint60d_arqid, sint60d_tip, sint60d_subtip, "
         "sint60d_dtemi, sint60d_numserie, sint60d_codpro, sint60d_qtde, sint60d_valor, "
         "sint60d_bcicms, sint60d_staliq, sint60d_vicms) values (nextval('seq_sint60d'), $1, $2, "
         "$3, $4, $5, $6, $7, $8, $9, $10, $11)",
         {{1, 2, 'j', 60},
          {3, 1, 't'},
          {4, 8, 'd'},
          {12, 20, 't'},
          {32, 14, 't'},
          {46, 13, 'm'},
          {59, 16, 'c'},
          {75, 16, 'c'},
          {91, 4, 'a'},
          {95, 13, 'c'}}},
        {"60I",
         "insert into sint60i (sint60i_id, sint60i_arqid, sint60i_tip, sint60i_subtip, "
         "sint60i_dtemi, sint60i_numserie, sint60i_modelodocfiscal, sint60i_numordem, "
         "sint60i_numitem, sint60i_codpro, sint60i_qtde, sint60i_valor, sint60i_bcicms, "
         "sint60i_staliq, sint60i_vicms, sint60i_excluido) values (nextval('seq_sint60i'), $1, "
         "$2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15)",
         {{1, 2, 'j', 60},
          {3, 1, 't'},
          {4, 8, 'd'},
          {12, 20, 't'},
          {32, 2, 't'},
          {34, 6, 'i'},
          {40, 3, 'i'},
          {43, 14, 't'},
          {57, 13, 'm'},
          {70, 13, 'c'},
          {83, 12, 'c'},
          {95, 4, 'a'},
          {99, 12, 'c'}}},
        {"60R",
         "insert into sint60r (sint60r_id, sint60r_arqid, sint60r_tip, sint60r_subtip, "
         "sint60r_mes, sint60r_ano, sint60r_codpro, sint60r_qtde, sint60r_valor, sint60r_bcicms, "
         "sint60r_staliq) values (nextval('seq_sint60r'), $1, $2, $3, $4, $5, $6, $7, $8, $9, "
         "$10)",
         {{1, 2, 'j', 60},
          {3, 1, 't'},
          {4, 2, 'i'},
          {6, 4, 'i'},
          {10, 14, 't'},
          {24, 13, 'm'},
          {37, 16, 'c'},
          {53, 16, 'c'},
          {69, 4, 'a'}}},
        {"75",
         "insert into sint75 (sint75_id, sint75_arqid, sint75_tip, sint75_dti, sint75_dtf, "
         "sint75_codpro, sint75_codncm, sint75_desc, sint75_un, sint75_aliqipi, sint75_aliqicms, "
         "sint75_percredbcicms, sint75_bcicmsst) values (nextval('seq_sint75'), $1, $2, $3, $4, "
         "$5, $6, $7, $8, $9, $10, $11, $12)",
         {{1, 2, 'j', 75},
          {3, 8, 'd'},
          {11, 8, 'd'},
          {19, 14, 'T'},
          {33, 8, 't'},
          {41, 53, 't'},
          {94, 6, 'T'},
          {100, 5, 'c'},
          {105, 4, 'c'},
          {109, 5, 'c'},
          {114, 13, 'c'}}},
    };
    return r;
}

bool SoDigitos(const std::string &v)
{
    // An empty field counts as not numeric, so callers use their fallback and std::stoll is not
    // given an empty text.
    if (v.empty())
        return false;
    for (const char c : v)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Digits as a number with `casas` decimals placed.
std::string Decimal(const std::string &v, int casas)
{
    if (!SoDigitos(v))
        return "0";
    const long long n = std::stoll(v);
    long long escala = 1;
    for (int i = 0; i < casas; ++i)
        escala *= 10;
    // The remainder is padded back to `casas` digits, or its zeros would be lost: 1005 with 2
    // decimals is 10 and 5, written "10.05".
    return std::to_string(n / escala) + '.' + Digitos(n % escala, casas);
}

std::string Aparado(const std::string &v)
{
    // A field of blanks alone finds no first character and comes back empty.
    const size_t a = v.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : v.substr(a, v.find_last_not_of(' ') - a + 1);
}

// The ICMS in cents: the value given, or rate on base cut to cents.
std::string ICMS(const std::string &vicms, const std::string &base, const std::string &aliq)
{
    const long long v = SoDigitos(vicms) ? std::stoll(vicms) : 0;
    const long long b = SoDigitos(base) ? std::stoll(base) : 0;
    // The rate is in hundredths of a percent, so 1700 is 17.00%; one that is not digits, such as
    // "F   ", counts as 12.00%.
    const long long a = SoDigitos(aliq) ? std::stoll(aliq) : 1200;
    // A positive given value wins, and without a base or a rate there is nothing to work out.
    // Dividing by 10000 takes off the percent and its two decimals, dropping the fraction: base
    // 1005 at 1700 gives 170, which is "1.70".
    const long long centavos = v > 0 || b <= 0 || a <= 0 ? v : b * a / 10000;
    return std::to_string(centavos / 100) + '.' + Digitos(centavos % 100, 2);
}

// The floor: the file read by plain C++ and sent pipelined in one transaction.
void ImportaNu(PGconn *conn, const std::string &caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    if (PQenterPipelineMode(conn) != 1)
        throw std::runtime_error(PQerrorMessage(conn));
    // The file id first: every row carries it.
    PQsendQueryParams(conn, "begin", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQsendQueryParams(conn, "select nextval('seq_sint_ecf_arqid')", 0, nullptr, nullptr, nullptr,
                      nullptr, 0);
    // The id has to be back before the first row can be built, hence a trip of its own. The
    // explicit begin keeps the transaction open across this sync and the later ones.
    PQpipelineSync(conn);
    std::vector<std::vector<QByteArray>> linhas;
    faturamento_bench::LeAteSincronia(conn, &linhas);
    const std::string arquivo = linhas.empty() ? "0" : linhas.front().front().toStdString();
    std::string linha;
    std::vector<std::string> valores;
    std::vector<const char *> ponteiros;
    int pendentes = 0;
    while (std::getline(f, linha)) {
        // std::getline takes off only the LF, so the CR is still at the end.
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        size_t r = 0;
        const auto &registros = RegistrosNus();
        // No code is the start of another, so at most one layout matches. A line shorter than the
        // code simply compares as different.
        while (r < registros.size() &&
               linha.compare(0, std::strlen(registros[r].codigo), registros[r].codigo) != 0)
            ++r;
        if (r == registros.size())
            continue;
        // Drops the previous line's values and puts the file id back as $1.
        valores.assign(1, arquivo);
        for (const TCampoNu &c : registros[r].campos) {
            // A field starting past the end of a short line is taken as empty, where substr could
            // throw.
            const std::string v = linha.size() >= size_t(c.inicio)
                                      ? linha.substr(size_t(c.inicio - 1), size_t(c.tamanho))
                                      : std::string();
            switch (c.tipo) {
            case 'i':
                // Unlike 'j', this type has no fallback: a blank or a letter stops the import.
                if (!SoDigitos(v))
                    throw std::runtime_error("inteiro inválido");
                valores.push_back(v);
                break;
            case 'j':
                valores.push_back(SoDigitos(v) ? v : std::to_string(c.padrao));
                break;
            case 'c':
                valores.push_back(Decimal(v, 2));
                break;
            case 'm':
                valores.push_back(Decimal(v, 3));
                break;
            case 'a':
                valores.push_back(SoDigitos(v) ? Decimal(v, 2) : "12.00");
                break;
            case 'T':
                valores.push_back(Aparado(v));
                break;
            case 'd':
                // Turns "20240301" into "2024-03-01"; the field must hold its eight digits.
                valores.push_back(v.substr(0, 4) + '-' + v.substr(4, 2) + '-' + v.substr(6, 2));
                break;
            default:
                valores.push_back(v);
                break;
            }
        }
        // Columns 32 to 35, which hold the rate or situation in a 60A line; only that record uses
        // the value.
        const std::string situacao = linha.size() >= 35 ? linha.substr(31, 4) : std::string();
        if (r == 1) {
            valores.push_back(situacao == "CANC" ? "S" : "N");
            valores.push_back(situacao != "CANC" && Aparado(situacao) == "I" ? "S" : "N");
        } else if (r == 2) {
            // The ICMS is the last field of the layout, so back() is the value to complete. The
            // offsets are the layout's columns less 1. A base of 98490 at 1700 with no tax given
            // becomes "167.43".
            valores.back() = ICMS(linha.substr(94, 13), linha.substr(74, 16), linha.substr(90, 4));
        } else if (r == 3) {
            // Must come before the flag is appended, while the ICMS is still the last value.
            valores.back() = ICMS(linha.substr(98, 12), linha.substr(82, 12), linha.substr(94, 4));
            valores.push_back(linha.substr(94, 4) == "CANC" ? "S" : "N");
        }
        // Taken only once the row is complete: a push_back may move the strings and leave earlier
        // pointers dangling.
        ponteiros.clear();
        for (const std::string &v : valores)
            ponteiros.push_back(v.c_str());
        // The statement must already be prepared on this same connection. libpq copies the values
        // into its send buffer, so the vectors can be reused for the next line.
        if (PQsendQueryPrepared(conn, registros[r].codigo, int(ponteiros.size()), ponteiros.data(),
                                nullptr, nullptr, 0) != 1)
            throw std::runtime_error(PQerrorMessage(conn));
        // Reading the replies at each trip keeps them from piling up; with both ends blocked on
        // writing, client and server could wait for each other for ever.
        if (++pendentes == 1000) {
            PQpipelineSync(conn);
            faturamento_bench::LeAteSincronia(conn);
            pendentes = 0;
        }
    }
    // Travels with the rows left over from the last full trip: the 100,190 rows of this file make
    // 100 trips of 1,000 and a last one of 190 plus the commit.
    PQsendQueryParams(conn, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQpipelineSync(conn);
    faturamento_bench::LeAteSincronia(conn);
    // Possible only after the last replies have been read; it returns the connection to ordinary
    // commands, which the comparison and the emptying need.
    PQexitPipelineMode(conn);
}

// Every table's rows as one text per table, keys and file ids aside.
std::string ConteudoTabelas(PGconn *conn)
{
    std::string conteudo;
    for (const char *t : TabelasSintegra) {
        // Both ids come from sequences and differ from one import to the next, so they are taken
        // out of the row's JSON before comparing.
        const QByteArray linha =
            QByteArray("(to_jsonb(t) - '") + t + "_id' - '" + t + "_arqid')::text";
        // Sorting by the row's own text makes the hash independent of storage order, and repeated
        // rows still count. An empty table has no text to join, so coalesce makes it "0:" instead
        // of null.
        PGresult *r =
            ExecutaComandoNua(conn, "select count(*) || ':' || coalesce(md5(string_agg(" + linha +
                                        ", ';' order by " + linha + ")), '') from " + t + " t");
        conteudo += std::string(t) + '=' + PQgetvalue(r, 0, 0) + '\n';
        PQclear(r);
    }
    return conteudo;
}

void Esvazia(PGconn *conn)
{
    // Without RESTART IDENTITY the sequences run on, so keys keep growing from round to round.
    ExecutaBench(conn, "truncate sint60m, sint60a, sint60d, sint60i, sint60r, sint75");
}

void BM_ImportarArquivoSintegra(benchmark::State &state)
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_importacao_sintegra");
    PGconn *conn = CriaBancoBench(banco);
    for (const TRegistroNu &r : RegistrosNus()) {
        // Prepared once, outside the rounds, and kept for the life of this connection. With no
        // types given, the server infers each parameter's type from its column.
        PGresult *p = PQprepare(conn, r.codigo, r.insercao, 0, nullptr);
        if (PQresultStatus(p) != PGRES_COMMAND_OK)
            throw std::runtime_error(PQresultErrorMessage(p));
        PQclear(p);
    }
    AbreConexaoBench(banco);
    // Removes the folder and the file when it goes out of scope, so it has to outlive the rounds.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("SINTECF.TXT"));
    EscreveArquivo(arquivo.toStdString());

    GravaArquivoSintegraECF(arquivo);
    // Must be read before the tables are emptied for the floor's turn; it is what the floor's rows
    // are compared with.
    const std::string importado = ConteudoTabelas(conn);
    Esvazia(conn);
    ImportaNu(conn, arquivo.toStdString());
    if (ConteudoTabelas(conn) != importado) {
        state.SkipWithError("os dois lados gravaram linhas diferentes");
        std::fprintf(stderr, "%s\n---\n%s", importado.c_str(), ConteudoTabelas(conn).c_str());
        PQfinish(conn);
        return;
    }

    TRodadasAlternadas rodadas("importacao", "libpq");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                // Runs on the bare connection for the application's side too. TRUNCATE needs an
                // exclusive lock, so neither side may leave a transaction open on these tables.
                Esvazia(conn);
                GravaArquivoSintegraECF(arquivo);
            },
            [&] {
                Esvazia(conn);
                ImportaNu(conn, arquivo.toStdString());
            });
    }
    rodadas.Registra(state);
    // Counts what the last import left, since nothing empties the tables after the final round: 20
    // days of 5,000 items make 100,000.
    PGresult *r = ExecutaComandoNua(conn, "select count(*) from sint60i");
    state.counters["60i"] = std::atof(PQgetvalue(r, 0, 0));
    PQclear(r);
    PQfinish(conn);
}
// With manual time the library reports the time handed to it in each iteration, not the length of
// the whole loop pass, which holds both sides.
BENCHMARK(BM_ImportarArquivoSintegra)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

} // namespace
