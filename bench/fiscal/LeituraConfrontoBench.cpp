// The reading of the accounting office's RTF export of exits (LeArquivoSaidasRTF, by items) over
// an export of 20,000 notes written for the generated month: its exit notes first (so most notes
// find their partner), then numbers the month has not; blocks of kinds A, B, C and E. Against a
// bare floor doing the same work: the same file read, decoded from Windows-1252 and split into
// lines by plain code, the blocks parsed, classified and their amounts converted in plain C++,
// the same partner and CFOP rows read by one bare libpq statement each (the program's own
// statements with its bound values, recorded by the statement trace), the summaries accumulated
// by the exact key in a plain hash map. Before the rounds both sides' summaries are compared one
// by one: the run fails if they differ. The two sides are alternated round by round; medians.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_leitura_confronto") is dropped and made
// by the month generator (GeradorMesFiscal.h).
//     scripts/pg-local run build/bench/fiscal/fiscal_leitura_confronto_bench
// Goal: the program within 2× the floor.

#include "../common/ExecutaBenchmarks.h"
#include "ArquivoBench.h"
#include "ComandosGravados.h"
#include "GeradorMesFiscal.h"
#include "fiscal/confrontation/LeitoresConfronto.h"
#include "fiscal/confrontation/NotaConfronto.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Serves both as the size of the generated month and as the number of blocks in the export; the
// month has fewer exits than notes, so the last blocks take made-up numbers.
constexpr int NotasArquivo = 20000;

PGconn *Conexao = nullptr;
// Destroying the QTemporaryDir deletes the directory with the export in it, so it has to outlive
// the rounds.
std::unique_ptr<QTemporaryDir> Pasta;
QString Arquivo;
// Recorded once in Prepara and replayed by each call of Nua, which relies on the positions: 0 for
// partners, 1 for CFOPs.
std::vector<TComandoGravado> Comandos; // partners, CFOPs
constexpr int Empresa = 1;             // the company AbreProgramaBench puts on the session

// ---- The export.

struct TNotaMes
{
    int Numero;
    std::string Serie;
};

// Works from the right end, where two decimals are certain: 1234567.891 becomes "1234567,89", then
// dots go in at 4 and 1, giving "1.234.567,89". Meant for values of zero or more, since a minus
// sign would be counted as a digit.
std::string Valor2(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string s = b;
    s[s.size() - 3] = ',';
    // thousands with "." as the office writes them
    for (int i = int(s.size()) - 6; i > 0; i -= 3)
        s.insert(size_t(i), 1, '.');
    return s;
}

// Writes 36 lines of heading, the last one the month, and then one block per note with one field
// on each line. Nua starts reading at index 36, so the two must change together.
void EscreveArquivo(const std::vector<TNotaMes> &notas)
{
    std::string t;
    const auto linha = [&](const std::string &l) {
        t += l;
        t += "\r\n";
    };
    // The literals are split after \xCD and \xE7 because the letters that follow are hexadecimal
    // digits and would be taken into the escape.
    for (int i = 1; i <= 35; ++i)
        linha(i == 2 ? std::string("REGISTRO DE SA\xCD"
                                   "DAS")
                     : "cabe\xE7"
                       "alho " +
                           std::to_string(i));
    linha(InicioMesFiscal().toString(QStringLiteral("MM/yyyy")).toStdString());
    for (int i = 0; i < NotasArquivo; ++i) {
        const bool doMes = size_t(i) < notas.size();
        // Notes past the month's list get numbers from 900000 up, beyond the month's highest
        // number of 20000, so they find no partner there. The remainder by 99999 keeps them at six
        // digits.
        const int numero = doMes ? notas[size_t(i)].Numero : 900000 + i % 99999;
        const std::string serie = doMes ? notas[size_t(i)].Serie : "1";
        char faixa[16];
        std::snprintf(faixa, sizeof faixa, "%06d-%06d", numero % 1000000, numero % 1000000);
        const std::string dia = std::to_string(1 + i % 28);
        const double contabil = 100 + (i % 997) * 3.17, base = contabil * 0.8;
        linha(i % 7 == 0 ? "CF" : "NF");
        // Of 20 blocks in a row, one is C, one E, one B and 17 are A. Counting the NF or CF line
        // as field 1, A has 10 fields and B 8, both with the CFOP at 7; E has 11 with the CFOP at
        // 6; C lacks the series, which puts the cancellation mark at 6.
        switch (i % 20) {
        case 0: // C: cancelled
            for (const std::string &c : {std::string(faixa), dia, std::string("SP"),
                                         std::string("5102"), std::string("***CANCELADA***")})
                linha(c);
            break;
        case 1: // E
            for (const std::string &c :
                 {serie, std::string(faixa), dia, std::string("SP"), std::string("5102"),
                  Valor2(base), std::string("18,00"), Valor2(base * 0.18), Valor2(contabil * 0.1),
                  Valor2(contabil * 0.1)})
                linha(c);
            break;
        case 2: // B
            for (const std::string &c : {serie, std::string(faixa), dia, std::string("GO"),
                                         Valor2(contabil), std::string("5102"), Valor2(contabil)})
                linha(c);
            break;
        default: // A
            for (const std::string &c :
                 {serie, std::string(faixa), dia, std::string("SP"), Valor2(contabil),
                  std::string("5102"), Valor2(base), std::string("18,00"), Valor2(base * 0.18)})
                linha(c);
        }
        if (i % 20 != 1) // E ends on its eleventh field
            linha(i % 50 == 3 ? "0001" : i % 60 == 4 ? "A transportar" : "----------");
    }
    linha("TOTAL GERAL");
    FILE *f = std::fopen(Arquivo.toLocal8Bit().constData(), "wb");
    if (!f)
        throw std::runtime_error("o arquivo de saídas não pôde ser escrito");
    std::fwrite(t.data(), 1, t.size(), f);
    std::fclose(f);
}

// ---- The program.

TConfrontoFiscal Programa()
{
    TConfrontoFiscal c(TVarianteConfronto::SaidasRTFItens);
    LeArquivoSaidasRTF(c, Arquivo);
    return c;
}

// ---- The floor.

const char16_t Cp1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                             0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Latin-1 letters without their accents, from U+00C0.
const char SemAcento[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";

using Texto = std::u16string;

// Reduces a field to ASCII: accented letters lose their accent through the table, which covers
// U+00C0 to U+00FF, and other characters become '?'. With semPontos the dots go too and the blanks
// at both ends are trimmed, so " 1.234,50 " gives "1234,50".
std::string Ascii(std::u16string_view s, bool semPontos)
{
    std::string r;
    r.reserve(s.size());
    for (char16_t c : s) {
        if (c >= 0xC0 && c <= 0xFF)
            c = char16_t(SemAcento[c - 0xC0]);
        if (semPontos && c == u'.')
            continue;
        r += c < 0x80 ? char(c) : '?';
    }
    if (semPontos) {
        const size_t a = r.find_first_not_of(' ');
        r = a == std::string::npos ? std::string() : r.substr(a, r.find_last_not_of(' ') - a + 1);
    }
    return r;
}

// Strict on purpose of classification: only leading blanks, one sign and digits are accepted, and
// anything else gives 0. "5102" gives 5102, while "12a", "12 " and the cancellation mark give 0.
int Inteiro(const std::string &s)
{
    size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos)
        return 0;
    const size_t inicio = i;
    if (s[i] == '-' || s[i] == '+')
        ++i;
    if (i == s.size())
        return 0;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9')
            return 0;
    return std::atoi(s.c_str() + inicio);
}

// Drops the thousands dots and turns the comma into a point, so "1.234,50" gives 1234.5. Unless
// the whole text was consumed, apart from trailing blanks, the result is 0.
double Montante(const std::string &s)
{
    std::string t;
    for (char c : s)
        if (c != '.')
            t += c == ',' ? '.' : c;
    char *fim = nullptr;
    const double v = std::strtod(t.c_str(), &fim);
    while (fim && *fim == ' ')
        ++fim;
    return fim && !*fim && !t.empty() ? v : 0;
}

// Two blocks fall into the same summary only if all six fields are equal, the rate compared as an
// exact double.
struct TChaveNua
{
    int Numero = 0, Parceiro = 0, Empresa = 0, Cfop = 0;
    double Aliquota = 0;
    std::string Serie;
    bool operator==(const TChaveNua &o) const = default;
};
struct THashNua
{
    size_t operator()(const TChaveNua &c) const
    {
        size_t h = std::hash<std::string>()(c.Serie);
        for (int v : {c.Numero, c.Parceiro, c.Empresa, c.Cfop})
            h = h * 1000003u ^ std::hash<int>()(v);
        // Zero and negative zero compare equal, so both are hashed as 0.0; equal keys must have
        // equal hashes.
        return h * 1000003u ^ std::hash<double>()(c.Aliquota == 0 ? 0.0 : c.Aliquota);
    }
};
// The five amounts add up over the blocks of one key; the other fields keep the values of the
// block that created the summary.
struct TResumoNua
{
    TChaveNua Chave;
    std::string Cnpj, Uf, Situacao;
    int Dia = 0;
    double Contabil = 0, Base = 0, Icms = 0, Isento = 0, Outros = 0;
};
struct TParceiroNua
{
    int Parceiro;
    std::string Cnpj;
};
struct THashNota
{
    size_t operator()(const std::pair<int, std::string> &k) const
    {
        return std::hash<std::string>()(k.second) * 1000003u ^ std::hash<int>()(k.first);
    }
};

// Reads and decodes the file, fetches partners and CFOPs, then walks the lines block by block:
// collect the fields, classify, convert, look up the partner, add to the summary. Amounts are
// added in file order, because ComparaResumos wants doubles that are exactly equal.
std::vector<TResumoNua> Nua()
{
    // The file, decoded and split.
    FILE *f = std::fopen(Arquivo.toLocal8Bit().constData(), "rb");
    if (!f)
        throw std::runtime_error("o piso não abriu o arquivo");
    std::string bytes;
    char b[65536];
    for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;)
        bytes.append(b, n);
    std::fclose(f);
    // Each byte becomes exactly one UTF-16 unit, so the text is sized up front. Only 0x80 to 0x9F
    // need the table; other bytes equal their code point.
    Texto texto(bytes.size(), u' ');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        texto[i] = c >= 0x80 && c < 0xA0 ? Cp1252[c - 0x80] : char16_t(c);
    }
    // These are views into texto, which must stay unchanged while they are in use.
    std::vector<std::u16string_view> linhas;
    for (size_t i = 0; i < texto.size();) {
        size_t fim = texto.find(u'\n', i);
        if (fim == Texto::npos)
            fim = texto.size();
        std::u16string_view l(texto.data() + i, fim - i);
        if (!l.empty() && l.back() == u'\r')
            l.remove_suffix(1);
        linhas.push_back(l);
        i = fim + 1;
    }

    // The partners and CFOPs, one statement each.
    size_t celulas = 0;
    // The results are read by the order of the commands. Of a partner row, columns 0 and 1 form
    // the key, number and series, and columns 2 and 3 give partner and CNPJ; try_emplace keeps the
    // first row of a repeated key.
    std::vector<PGresult *> r = PipelineGravados(Conexao, Comandos, celulas);
    std::unordered_map<std::pair<int, std::string>, TParceiroNua, THashNota> parceiros;
    for (int l = 0; l < PQntuples(r[0]); ++l)
        parceiros.try_emplace(
            {std::atoi(PQgetvalue(r[0], l, 0)), PQgetvalue(r[0], l, 1)},
            TParceiroNua{std::atoi(PQgetvalue(r[0], l, 2)), PQgetvalue(r[0], l, 3)});
    std::unordered_set<int> cfops;
    for (int l = 0; l < PQntuples(r[1]); ++l)
        cfops.insert(std::atoi(PQgetvalue(r[1], l, 0)));
    for (PGresult *p : r)
        PQclear(p);

    std::vector<TResumoNua> resumos;
    // Maps a key to a position in resumos, not to a pointer, since push_back may move the
    // elements. The vector keeps the order of creation that the comparison needs.
    std::unordered_map<TChaveNua, size_t, THashNua> indice;
    const auto comeca = [](std::u16string_view l, std::u16string_view p) {
        return l.substr(0, p.size()) == p;
    };
    for (size_t i = 36; i < linhas.size();) {
        const std::u16string_view l = linhas[i];
        if (comeca(l, u"TOTAL GERAL"))
            break;
        if (l != u"NF" && l != u"CF") {
            ++i;
            continue;
        }
        std::vector<std::string> c{Ascii(l.substr(0, 2), false)};
        bool fim = false;
        // A block ends at 11 fields, at one of the three separators, which is consumed, or at the
        // grand total. In that last case fim lets the block be processed before the outer loop
        // stops.
        for (++i; i < linhas.size(); ++i) {
            if (c.size() == 11)
                break;
            const std::u16string_view v = linhas[i];
            if (v == u"0001" || comeca(v, u"----------") || v == u"A transportar") {
                ++i;
                break;
            }
            if (comeca(v, u"TOTAL GERAL")) {
                fim = true;
                ++i;
                break;
            }
            // The first two fields, kind and series, keep their dots and blanks; from the third on
            // they are removed.
            c.push_back(Ascii(v, c.size() >= 2));
        }
        // Fields are numbered from 1. A missing one yields ".#.", which converts to 0 and matches
        // no mark, so the tests below need no length check.
        const auto campo = [&](size_t n) { return n <= c.size() ? c[n - 1] : std::string(".#."); };
        const auto ehCfop = [&](size_t n) { return cfops.count(Inteiro(campo(n))) > 0; };
        char tipo = 0;
        // The tests overlap on purpose of order: a later match replaces an earlier one, so a
        // cancellation mark wins over A or B.
        if (ehCfop(7) && c.size() == 10)
            tipo = 'A';
        if (ehCfop(7) && c.size() == 8)
            tipo = 'B';
        if (campo(6) == "***CANCELADA***")
            tipo = 'C';
        if (campo(7) == "***CANCELADA***")
            tipo = 'D';
        if (ehCfop(6) && c.size() == 11)
            tipo = 'E';
        if (!tipo)
            throw std::runtime_error("bloco sem tipo no arquivo do piso");
        TResumoNua n;
        // C has no series, so its range, day and state each stand one field earlier: 2, 3 and 4
        // where the other kinds have 3, 4 and 5.
        const size_t d = tipo == 'C' ? 1 : 0;
        if (tipo != 'C')
            n.Chave.Serie = campo(2);
        const std::string faixa = campo(3 - d);
        // "000123-000123" splits at positions 0 and 7. A range without a second number gives
        // ultima = 0, and the loop over the numbers then does not run for a positive first number.
        const int primeira = Inteiro(faixa.substr(0, 6)),
                  ultima = faixa.size() > 7 ? Inteiro(faixa.substr(7, 6)) : 0;
        n.Dia = Inteiro(campo(4 - d));
        n.Uf = campo(5 - d);
        switch (tipo) {
        case 'A':
            n.Contabil = Montante(campo(6));
            n.Chave.Cfop = Inteiro(campo(7));
            n.Base = Montante(campo(8));
            n.Chave.Aliquota = Montante(campo(9));
            n.Icms = Montante(campo(10));
            // A carries no such amount of its own, so it is derived: 109.51 with a base of 87.61
            // leaves 21.90.
            if (n.Chave.Aliquota > 0 && n.Base < n.Contabil)
                n.Outros = n.Contabil - n.Base;
            break;
        case 'B':
            n.Contabil = Montante(campo(6));
            n.Chave.Cfop = Inteiro(campo(7));
            n.Outros = Montante(campo(8));
            break;
        case 'C':
            n.Chave.Cfop = Inteiro(campo(5));
            n.Situacao = "EX";
            break;
        case 'D':
            n.Chave.Cfop = Inteiro(campo(6));
            n.Situacao = "EX";
            break;
        default:
            n.Chave.Cfop = Inteiro(campo(6));
            n.Base = Montante(campo(7));
            n.Chave.Aliquota = Montante(campo(8));
            n.Icms = Montante(campo(9));
            n.Isento = Montante(campo(10));
            n.Outros = Montante(campo(11));
        }
        n.Chave.Empresa = Empresa;
        const auto p = parceiros.find({primeira, n.Chave.Serie});
        if (p != parceiros.end()) {
            n.Chave.Parceiro = p->second.Parceiro;
            n.Cnpj = p->second.Cnpj;
        }
        // Each number of the range gets a summary with the block's full amounts and the partner
        // found for the first number. The size passed to try_emplace is the position the new
        // summary takes in the push_back that follows.
        for (int numero = primeira; numero <= ultima; ++numero) {
            n.Chave.Numero = numero;
            const auto [pos, nova] = indice.try_emplace(n.Chave, resumos.size());
            if (nova) {
                resumos.push_back(n);
                continue;
            }
            TResumoNua &e = resumos[pos->second];
            e.Contabil += n.Contabil;
            e.Base += n.Base;
            e.Icms += n.Icms;
            e.Isento += n.Isento;
            e.Outros += n.Outros;
        }
        if (fim)
            break;
    }
    return resumos;
}

// Both sides' summaries, in order of creation, field by field.
void ComparaResumos(const TConfrontoFiscal &c, const std::vector<TResumoNua> &nua)
{
    const int n = c.ListaArquivo.Quantidade();
    std::fprintf(stderr, "%d resumos do arquivo\n", n);
    if (size_t(n) != nua.size())
        throw std::runtime_error("o piso não lê o mesmo número de resumos");
    for (int i = 0; i < n; ++i) {
        // The program's list has its newest summary at the head, so counting back from n - 1 gives
        // the order of creation.
        const TNotaConfronto &a = c.ListaArquivo.DaCabeca(n - 1 - i);
        const TResumoNua &b = nua[size_t(i)];
        const bool iguais = a.Numero == b.Chave.Numero && a.Serie.toStdString() == b.Chave.Serie &&
                            a.Parceiro == b.Chave.Parceiro && a.Empresa == b.Chave.Empresa &&
                            a.Cfop == b.Chave.Cfop && a.Aliquota == b.Chave.Aliquota &&
                            a.Dia == b.Dia && a.Uf.toStdString() == b.Uf &&
                            a.Situacao.toStdString() == b.Situacao &&
                            a.Cnpj.toStdString() == b.Cnpj && a.ValorContabil == b.Contabil &&
                            a.BaseIcms == b.Base && a.ValorIcms == b.Icms &&
                            a.ValorIsento == b.Isento && a.ValorOutros == b.Outros;
        if (!iguais) {
            std::fprintf(stderr,
                         "resumo %d difere:\nnosso %d/%s/%d/%d/%d/%g/%d/%s/%s/%s/%g/%g/%g/%g/%g\n"
                         "piso  %d/%s/%d/%d/%d/%g/%d/%s/%s/%s/%g/%g/%g/%g/%g\n",
                         i, a.Numero, qPrintable(a.Serie), a.Parceiro, a.Empresa, a.Cfop,
                         a.Aliquota, a.Dia, qPrintable(a.Uf), qPrintable(a.Situacao),
                         qPrintable(a.Cnpj), a.ValorContabil, a.BaseIcms, a.ValorIcms,
                         a.ValorIsento, a.ValorOutros, b.Chave.Numero, b.Chave.Serie.c_str(),
                         b.Chave.Parceiro, b.Chave.Empresa, b.Chave.Cfop, b.Chave.Aliquota, b.Dia,
                         b.Uf.c_str(), b.Situacao.c_str(), b.Cnpj.c_str(), b.Contabil, b.Base,
                         b.Icms, b.Isento, b.Outros);
            throw std::runtime_error("o piso não lê os mesmos resumos");
        }
    }
}

// Runs once before the rounds. The session must be opened before Programa, and the month must
// exist before the export, which borrows its numbers and series.
void Prepara()
{
    Pasta = std::make_unique<QTemporaryDir>();
    Arquivo = Pasta->filePath(QStringLiteral("saidas.txt"));
    TTamanhoMesFiscal tamanho;
    tamanho.Notas = NotasArquivo;
    tamanho.Itens = 2;
    Conexao = CriaBancoMesFiscal(NomeBancoBench("orvalek_bench_leitura_confronto"), tamanho);
    AbreProgramaBench(Conexao, *Pasta);

    // The month's exit notes of the company, in order, for the export's numbers.
    const QByteArray inicio = InicioMesFiscal().toString(Qt::ISODate).toUtf8(),
                     fim = FimMesFiscal().toString(Qt::ISODate).toUtf8() + " 23:59:59";
    const QByteArray empresa = QByteArray::number(Empresa);
    const char *valores[] = {inicio.constData(), fim.constData(), empresa.constData()};
    PGresult *r = PQexecParams(
        Conexao,
        "select nfnum, nfserie from nf join opnf on opnfcod = nfopnfcod and opnfnat = 'S' and "
        "opnfesp = 'NF' where nfdlan between $1 and $2 and nfempparcod = $3 and nfcod > 0 "
        "order by nfcod",
        3, nullptr, valores, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r));
    std::vector<TNotaMes> notas;
    for (int l = 0; l < PQntuples(r); ++l)
        notas.push_back({std::atoi(PQgetvalue(r, l, 0)), PQgetvalue(r, l, 1)});
    PQclear(r);
    std::fprintf(stderr, "%zu notas de saída do mês\n", notas.size());
    EscreveArquivo(notas);

    // The trace is on for this one run and removed before the rounds, so they add nothing to
    // Comandos and bear no recording cost. The count of two is checked because Nua indexes both
    // results directly.
    GravaComandos(Comandos);
    TConfrontoFiscal c = Programa();
    SetStatementTrace({});
    if (Comandos.size() != 2)
        throw std::runtime_error("a leitura não mandou dois comandos (parceiros e CFOPs)");
    ComparaResumos(c, Nua());
}

void BM_LeArquivoSaidasRTF(benchmark::State &state)
{
    size_t resumos = 0;
    RodadasArquivoBench(
        state, "leitura",
        [&] {
            // The notes are released inside the timed function, so the program's time includes
            // freeing them; the floor's vector is likewise destroyed within its own.
            TConfrontoFiscal c = Programa();
            resumos = size_t(c.ListaArquivo.Quantidade());
            LiberaNotas(c);
        },
        [&] { benchmark::DoNotOptimize(Nua().size()); });
    state.counters["resumos"] = double(resumos);
}
// An odd number of rounds gives the median a middle value. The times are the ones reported by
// hand, since each iteration runs both sides.
BENCHMARK(BM_LeArquivoSaidasRTF)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object is created, as Qt picks its platform plugin then; a value
    // already in the environment is respected.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
