// The whole electronic fiscal book of the generated month — 20,000 notes of 10 items of company
// 1, blocks 0 to 9 — plain and under the TARE benefit, written by TGeradorLivroEletronico,
// each against a bare floor doing the same work: the same rows read through libpq (the very
// statements the writer sends, recorded once by the data layer's statement trace with their
// bound values, sent in one pipeline, every cell read), the same lines composed in plain C++
// with their counter and written by plain file writes. Before the rounds each side writes once
// and the files are compared byte for byte: the run fails if they differ. Each book is
// alternated round by round with its floor in one run; medians.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_fiscal") is dropped and made by the
// month generator (GeradorMesFiscal.h), then given what the book reads beyond the Sintegra
// file: the invoices' species, freight kind, discount and ICMS, the operations' status, the
// stock rows' genre, the items' unit price, class, TARE rate and credit flag, the accountant,
// the sales orders with their payment plans (two exits in three), the TARE group's base
// reduction.
//     scripts/pg-local run build/bench/fiscal/fiscal_livro_bench
// Goal: the writer within 2× the floor.

#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "ArquivoBench.h"
#include "ComandosGravados.h"
#include "GeradorMesFiscal.h"
#include "LivroNuaBench.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "fiscal/book/GeradorLivroEletronico.h"
#include "platform/db/TDatabase.h"

#include <libpq-fe.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Opened by Prepara on the generated database. The floor sends its pipeline through it in
// TRespostasNuas, so nothing here may run a floor round before Prepara has set it.
PGconn *Conexao = nullptr;
// Holds the writer's book and the floor's nua.txt. QTemporaryDir removes the folder when
// destroyed; being declared before Gerador, it is destroyed after it.
std::unique_ptr<QTemporaryDir> Pasta;
std::unique_ptr<TGeradorLivroEletronico> Gerador;

// The settlement tab's typed amounts of every run: other credits (a whole number, so adjustment
// "499" is written) and the credit balance carried over.
const char *const OutrosCreditosDigitados = "1500";
// Typed with the decimal comma, as text for the writer's options. The two numbers below are the
// same amounts for the floor's settlement; changing one form without the other makes the two files
// differ.
const char *const SaldoAnteriorDigitado = "10,25";
constexpr double OutrosCreditos = 1500;
constexpr double SaldoAnterior = 10.25;

// The statements of one plain and one TARE run.
std::vector<TComandoGravado> ConsultasLivro, ConsultasTare;

// Needs the generator and its options, so it can run only after Prepara has built them. The same
// generator object serves both books, round after round.
bool Gera(bool tare)
{
    return tare ? Gerador->GeraLivroEletronicoTARE() : Gerador->GeraLivroEletronico();
}

// Runs one book with the statement trace on and returns what was sent, in sending order; GeraNua
// later picks each answer by that position. The trace is cleared before returning, so the timed
// rounds do not pay for recording.
std::vector<TComandoGravado> GravaConsultas(bool tare)
{
    std::vector<TComandoGravado> consultas;
    GravaComandos(consultas);
    Gera(tare);
    SetStatementTrace({});
    // Setting this variable prints the first 140 bytes of each statement, which helps to bring the
    // index enum below back in line when the writer's statements change.
    if (std::getenv("ORVALEK_BENCH_STATEMENTS"))
        for (const TComandoGravado &c : consultas)
            std::fprintf(stderr, "%s\n", c.Sql.left(140).constData());
    return consultas;
}

// Declared ahead because Prepara ends with the comparison, while the definition needs the floor
// written further down.
void ComparaSaidas(bool tare);

// The order counts: fill the tables, open the program on them, build the generator, record the
// statements of both books, then compare. The floor replays the recordings, so the comparisons
// cannot come before them.
void Prepara()
{
    TTamanhoMesFiscal tamanho;
    Conexao = CriaBancoMesFiscal(NomeBancoBench("orvalek_bench_fiscal"), tamanho);
    // Values are derived from keys so that each run gets the same mix. Product 100 gets genre 100
    // % 97 = 3, "03"; exit note 4 gets an order with plan 1, note 5 one with plan 2, note 6 none.
    // The orders are inserted before the notes point to them, and "analyze" comes last so the
    // planner's statistics include these changes.
    for (const char *sql :
         {"update nf set nfespecie = nfopnfesp where nfcod > 0", "update opnf set opnfsta = 'GC'",
          "update est set estgenero = lpad(cast(estprocod % 97 as text), 2, '0')",
          "update emp set emp_cont_nome = 'ESCRITORIO CONTABIL', emp_cont_cnpj = "
          "'11111111000191', emp_cont_crc = 'SP-123456', emp_cont_uf = 'SP', emp_cont_fone = "
          "'1132320000' where empparcod = 1",
          // What blocks C and E read beyond the Sintegra file.
          "update nfi set nfivlunit = round(cast(nfivl / nfiqtde as numeric), 4), nfiuvemult = 1, "
          "nfiitem = "
          "1 + nfiprocod % 3, nfialiqtare = case when nficfopcod in (5102, 6102, 5403, 6403) "
          "then 1.5 end, nfiaprovcredicms = case when nfinfcod % 11 = 0 then 'N' else 'S' end, "
          "nfialiqicmsst = case when nfivlicmsst > 0 then 18 else 0 end, nfialiqipi = case "
          "when nfivlipi > 0 then 5 else 0 end where nfinfcod > 0",
          "update nf set nftipofrete = case when nfcod % 3 = 0 then 'C' else 'F' end, nfvldesc "
          "= nullif(t.descontos, 0), nfvicms = t.icms from (select nfinfcod, sum(nfivldesc) as "
          "descontos, sum(nfivlicms) as icms from nfi group by nfinfcod) t where nfcod = "
          "t.nfinfcod and nfcod > 0",
          "update plpg set plpgpzmedio = 30 where plpgcod = 2",
          "insert into pv (pvempparcod, pvcod, pvnumped, pvcliparcod, pvplpgcod, pvsta) select "
          "1, nfcod, nfcod, nfparcod, 1 + nfcod % 2, 'FT' from nf where nfopnfcod = 8001 and "
          "nfcod > 0 and nfcod % 3 <> 0",
          "update nf set nfpvcod = nfcod where nfopnfcod = 8001 and nfcod > 0 and nfcod % 3 <> 0",
          "update gt set gtpercrbcicms = 33.33 where gtcod = 2", "analyze"})
        ExecutaBench(Conexao, sql);
    // The floor's connection as the program's: dates in ISO, no JIT.
    ExecutaBench(Conexao, "set DateStyle to 'ISO, YMD'");
    ExecutaBench(Conexao, "set jit = off");
    // Made before the program is opened, which takes the folder, and before the generator's output
    // path is set from it.
    Pasta = std::make_unique<QTemporaryDir>();
    AbreProgramaBench(Conexao, *Pasta);
    MontaCFOPLivroEletronico();
    Gerador = std::make_unique<TGeradorLivroEletronico>();
    Gerador->Opcoes.Pasta = Pasta->path();
    // The floor writes the month as literals, 01032024 and 31032024, so these two dates must stay
    // March 2024 or the files no longer match.
    Gerador->Opcoes.Inicio = InicioMesFiscal();
    Gerador->Opcoes.Fim = FimMesFiscal();
    Gerador->Opcoes.OutrosCreditos = QString::fromLatin1(OutrosCreditosDigitados);
    Gerador->Opcoes.SaldoCredorAnterior = QString::fromLatin1(SaldoAnteriorDigitado);
    ConsultasLivro = GravaConsultas(false);
    ConsultasTare = GravaConsultas(true);
    ComparaSaidas(false);
    ComparaSaidas(true);
}

// ---- The floor.

// The answers of the recorded statements, every cell read once.
class TRespostasNuas
{
public:
    // Answers are kept in statement order, one result per recorded statement. The cell total goes
    // to DoNotOptimize so that the compiler cannot drop the reading of the cells, which is part of
    // the work being measured.
    explicit TRespostasNuas(const std::vector<TComandoGravado> &consultas)
    {
        size_t celulas = 0;
        respostas_ = PipelineGravados(Conexao, consultas, celulas);
        benchmark::DoNotOptimize(celulas);
    }
    // This object owns the results. Cell pointers taken from them are dead once it is gone, so
    // GeraNua keeps it alive until the last line is written.
    ~TRespostasNuas()
    {
        for (PGresult *r : respostas_)
            PQclear(r);
    }
    // Uses at(), so an index past the recorded statements throws instead of reading beyond the
    // vector.
    PGresult *operator[](size_t i) const { return respostas_.at(i); }

private:
    std::vector<PGresult *> respostas_;
};

// A number with `casas` decimals and the decimal comma, halves away from zero (a hair of binary
// error counted as the half it stands for), "-" when negative.
std::string Decimal(double valor, int casas)
{
    // Example: 1.005 with 2 decimals scales to 100.49999999999999, truncates to 100, and the
    // fraction plus the 1e-7 margin reaches 0.5, so n becomes 101 and the text "1,01".
    const double escalado = valor * std::pow(10.0, casas);
    const double inteiro = std::trunc(escalado);
    long long n = (long long)inteiro;
    // The second term of the margin grows with the value, since binary error grows with magnitude.
    // The step goes away from zero: down for negatives, up otherwise.
    if (std::fabs(escalado - inteiro) + 1e-7 + std::fabs(escalado) * 1e-15 >= 0.5)
        n += escalado < 0 ? -1 : 1;
    // The sign is printed apart from the digits because an integer part of zero would lose it:
    // -0.5 gives n = -50 and "-0,50". A value that rounds to zero, such as -0.001, has n = 0 and
    // prints "0,00" without a sign.
    const long long absoluto = n < 0 ? -n : n;
    long long divisor = 1;
    for (int i = 0; i < casas; ++i)
        divisor *= 10;
    char texto[48];
    std::snprintf(texto, sizeof texto, "%s%lld,%0*lld", n < 0 ? "-" : "", absoluto / divisor, casas,
                  absoluto % divisor);
    return texto;
}

// strtod gives 0 for an empty text, so an empty cell passed through Dinheiro comes out as "0,00".
double Numero(const char *texto)
{
    return std::strtod(texto, nullptr);
}

std::string Dinheiro(const char *texto)
{
    return Decimal(Numero(texto), 2);
}

// "yyyy-mm-dd…" as ddmmyyyy.
std::string Data(const char *texto)
{
    // Cuts at fixed positions: "2024-03-05 10:00" gives "05" + "03" + "2024" = "05032024". It
    // needs at least ten characters in ISO order, which is why the connection's DateStyle is set
    // in Prepara.
    return std::string(texto + 8, 2) + std::string(texto + 5, 2) + std::string(texto, 4);
}

// Writes lines and keeps the tally that the closing lines need. Linha counts and writes, Escreve
// only writes, Conta only counts; block 9 relies on this split, because some of its lines must be
// counted before they are written.
struct TEscritaLivroNua
{
    // Opened and closed by GeraNua; this struct only writes to it.
    std::FILE *arquivo;
    std::vector<std::pair<std::string, int>> contagem; // code, lines (block = first character)
    // Reused from line to line, so its capacity is kept and most lines need no new allocation.
    std::string linha;

    // A new code goes to the end, so the tally keeps the order of first appearance, and the 9900
    // lines are written in that order. A linear search is enough for the few distinct codes of a
    // book.
    void Conta(const std::string &codigo)
    {
        for (auto &c : contagem)
            if (c.first == codigo) {
                ++c.second;
                return;
            }
        contagem.emplace_back(codigo, 1);
    }
    int Bloco(char bloco) const
    {
        int total = 0;
        for (const auto &c : contagem)
            if (c.first[0] == bloco)
                total += c.second;
        return total;
    }
    // The line is composed whole and written with one fwrite. The CR LF ending is spelled out, and
    // the file is opened in binary mode so it is not translated.
    template <class Campos> void EscreveCampos(const Campos &campos)
    {
        linha.assign(1, '|');
        for (const auto &c : campos)
            CampoNua(linha, c);
        linha += "\r\n";
        std::fwrite(linha.data(), 1, linha.size(), arquivo);
    }
    void Escreve(std::initializer_list<const char *> campos) { EscreveCampos(campos); }
    void Linha(std::initializer_list<const char *> campos)
    {
        Conta(*campos.begin());
        Escreve(campos);
    }
    // A line of fields kept as strings (the composed values).
    void Linha(const std::vector<std::string> &campos)
    {
        // The first field is the record code, so the vector may not be empty. The pointers
        // collected below refer to the caller's strings, which outlive the call.
        Conta(campos.front());
        std::vector<const char *> c;
        for (const std::string &s : campos)
            c.push_back(s.c_str());
        EscreveCampos(c);
    }
    // The closing line is part of its own block's total, so it is counted first: block A has A001
    // and A990, and A990 carries 2.
    void Encerra(const char *codigo)
    {
        Conta(codigo);
        const std::string n = std::to_string(Bloco(codigo[0]));
        Escreve({codigo, n.c_str()});
    }
};

// The recorded statements in the order the writer sends them.
enum : size_t {
    // Positions in the recorded vector, starting at 0. A statement added to or moved in the writer
    // needs the same change here; GeraNua checks the number of statements, but a swap shows only
    // when the wrong answer is read or the files are compared.
    RConfereCFOP,
    REmpresa,
    RContabilista,
    RParticipantes,
    RItens,
    ROperacoes,
    RObservacoes,
    RDocumentosC,
    RItensC,
    RDocumentosE,
    RParciaisE,
    RCFOPE,
    RAjustesE,
    RObrigacoesE,
    RApuracaoE,
    RTotalConsultas
};

struct TCodigo
{
    const char *Codigo;
    const char *Descricao;
};

// An entry's position is also its column in the answers of RObservacoes and RAjustesE, so the
// order must follow the columns of those statements, not just the codes.
const TCodigo ObservacoesLivro[] = {
    {"000", "Debito: saidas internas"},
    {"001", "Debito: saidas interestaduais"},
    {"002", "Debito: saidas internas com ICMS da substituicao tributaria"},
    {"003", "Debito: saidas interestaduais com ICMS da substituicao tributaria"},
    {"300", "Credito: entradas internas"},
    {"301", "Credito: entradas interestaduais"}};
// The three extra codes shift the later ones: "300" is column 4 in the plain list and column 6
// here. The plain list therefore cannot be used to read a TARE answer.
const TCodigo ObservacoesTare[] = {
    {"000", "Debito: saidas internas"},
    {"001", "Debito: saidas interestaduais"},
    {"002", "Debito: saidas internas com ICMS da substituicao tributaria"},
    {"003", "Debito: saidas interestaduais com ICMS da substituicao tributaria"},
    {"102", "Outro debito: pagamento de debito proprio - TARE"},
    {"299", "Outros estornos de creditos - Estorno das Entradas"},
    {"300", "Credito: entradas internas"},
    {"301", "Credito: entradas interestaduais"},
    {"599", "Outros estornos de debitos - Estorno das Saidas"}};
// The codes of E340: those of 0450, the first two with the accents of their texts.
std::vector<TCodigo> Ajustes(bool tare)
{
    // Works on a copy, because the 0450 lines still need the unaccented texts of the shared lists.
    std::vector<TCodigo> a;
    if (tare)
        a.assign(std::begin(ObservacoesTare), std::end(ObservacoesTare));
    else
        a.assign(std::begin(ObservacoesLivro), std::end(ObservacoesLivro));
    a[0].Descricao = "Debito: saídas internas";
    a[1].Descricao = "Debito: saídas interestaduais";
    return a;
}

// Merges two answers in one pass: for each document its C020 line, then the items of the same note
// as C300 lines. This needs the items to come in the documents' order.
void GeraBlocoCNua(TEscritaLivroNua &e, const TRespostasNuas &r, bool tare)
{
    e.Linha({"C001", "0"});
    if (tare) {
        // These figures agree with the TARE fields added below: one more on C020, as its 26th
        // field, and three more on C300 from the 25th on. Keep them in step if either line
        // changes.
        e.Linha({"C005", "DF", "C020", "26", "1"});
        e.Linha({"C005", "DF", "C300", "25", "3"});
    }
    const TTabelaNua d{r[RDocumentosC]}, i{r[RItensC]};
    // Columns are looked up by name once per answer, outside the loops, so that each row costs
    // only indexed reads.
    const int dNota = d.Coluna("nfcod"), dTipo = d.Coluna("tipo_op"), dSta = d.Coluna("nfsta"),
              dParceiro = d.Coluna("nfparcod"), dSerie = d.Coluna("nfserie"),
              dNum = d.Coluna("nfnum"), dEmissao = d.Coluna("nfdtemi"),
              dCadastro = d.Coluna("nfcadhorario"), dOperacao = d.Coluna("nfopnfcod"),
              dPagamento = d.Coluna("pagamento"), dFrete = d.Coluna("tipo_frete");
    // The order is the index used by valor(0) to valor(10) in the C020 line, so an entry cannot be
    // moved without changing those calls.
    const int dValores[] = {d.Coluna("i_vcont"),    d.Coluna("vdesc"),   d.Coluna("i_vpro"),
                            d.Coluna("vfrete"),     d.Coluna("vseguro"), d.Coluna("vodesp"),
                            d.Coluna("i_vbcicms"),  d.Coluna("vicms"),   d.Coluna("i_vbcicmsret"),
                            d.Coluna("i_vicmsret"), d.Coluna("i_vipi")};
    const int iNota = i.Coluna("nfcod"), iCodigo = i.Coluna("codigo"), iVun = i.Coluna("i_vun"),
              iQtde = i.Coluna("i_qtde"), iUn = i.Coluna("i_un"), iVt = i.Coluna("i_vt"),
              iDesc = i.Coluna("i_vdesc"), iCst = i.Coluna("i_cst"), iCfop = i.Coluna("i_cfop"),
              iItem = i.Coluna("item_tare"), iReducao = i.Coluna("percrbcicms");
    const int iValores[] = {i.Coluna("i_vbcicms"),     i.Coluna("i_aliqicms"),
                            i.Coluna("i_vicms"),       i.Coluna("i_vbcicmsret"),
                            i.Coluna("i_aliqicmsret"), i.Coluna("i_vicmsret")};
    const int iAliqIpi = i.Coluna("i_aliqipi"), iIpi = i.Coluna("i_vipi");
    const std::string zero = "0,00";
    std::vector<std::string> c;
    // The item cursor is kept across documents and never goes back, so the whole item answer is
    // walked once.
    int li = 0;
    for (int l = 0; l < d.Linhas(); ++l) {
        // A note with status "EX" still gets its line with series, number, dates and operation,
        // but its amounts become "0,00", its partner is blank and its situation is "02".
        const bool cancelada = std::strcmp(d.T(l, dSta), "EX") == 0;
        const std::string tipo = d.T(l, dTipo);
        const auto valor = [&](int k) { return cancelada ? zero : Dinheiro(d.T(l, dValores[k])); };
        // The third field is the reverse of the type for a live note: type "0" gives "1", any
        // other gives "0". The plain book passes the partner code through Preenche with width 11,
        // while the TARE book writes it as read.
        c.assign({"C020",
                  cancelada ? "0" : tipo,
                  cancelada     ? "0"
                  : tipo == "0" ? "1"
                                : "0",
                  cancelada ? ""
                  : tare    ? std::string(d.T(l, dParceiro))
                            : Preenche(d.T(l, dParceiro), 11),
                  "55",
                  cancelada ? "02" : "00",
                  d.T(l, dSerie),
                  d.T(l, dNum),
                  Data(d.T(l, dEmissao)),
                  Data(d.T(l, dCadastro)),
                  d.T(l, dOperacao),
                  valor(0),
                  cancelada ? "0" : d.T(l, dPagamento),
                  valor(1),
                  valor(2),
                  cancelada ? "0" : d.T(l, dFrete),
                  valor(3),
                  valor(4),
                  valor(5),
                  valor(6),
                  valor(7),
                  valor(8),
                  valor(9),
                  valor(10),
                  ""});
        if (tare)
            c.emplace_back("1");
        e.Linha(c);
        const char *nota = d.T(l, dNota);
        // The line number restarts at 1 for each note. A note without items leaves the cursor
        // where it is, and the next document is tried against the same item.
        for (int linha = 1; li < i.Linhas() && std::strcmp(i.T(li, iNota), nota) == 0;
             ++li, ++linha) {
            const std::string vt = Dinheiro(i.T(li, iVt));
            c.assign({"C300", std::to_string(linha), Preenche(Digitos(i.T(li, iCodigo)), 10),
                      Decimal(Numero(i.T(li, iVun)), 3), Decimal(Numero(i.T(li, iQtde)), 3),
                      i.T(li, iUn), vt, Dinheiro(i.T(li, iDesc)), "0", "", "", "", i.T(li, iCst),
                      i.T(li, iCfop)});
            for (const int k : iValores)
                c.push_back(Dinheiro(i.T(li, k)));
            c.insert(c.end(), {"", vt, Dinheiro(i.T(li, iAliqIpi)), Dinheiro(i.T(li, iIpi))});
            if (tare)
                c.insert(c.end(), {"1", i.T(li, iItem), Dinheiro(i.T(li, iReducao))});
            e.Linha(c);
        }
    }
    // An item whose note is absent or out of order stops the cursor for good. Items left over here
    // mean that the merge lost lines, so the run ends instead of measuring a shorter book.
    if (li != i.Linhas())
        throw std::runtime_error("item fora da ordem dos documentos");
    e.Encerra("C990");
}

// The settlement's values 01 to 21 from its five sums, by the plain or the TARE formula.
std::vector<double> ApuracaoNua(bool tare, const double s[5])
{
    // There are 22 slots so that an index equals the field number; slot 0 is unused, and 13, 15
    // and 17 to 20 stay zero.
    std::vector<double> a(22, 0.0);
    a[1] = s[0];
    a[2] = tare ? s[1] : 0;
    // Under TARE the credits s[2] enter here among the debits and the debits s[0] enter a[7] among
    // the credits, so both cancel out. What is left is s[1] against the typed amounts: s[1] = 2000
    // gives 2000 - 1500 - 10.25 = 489.75 in a[12].
    a[3] = tare ? s[2] : 0;
    a[4] = a[1] + a[2] + a[3];
    a[5] = s[2];
    a[6] = OutrosCreditos;
    a[7] = tare ? s[0] : 0;
    a[8] = a[5] + a[6] + a[7];
    a[9] = SaldoAnterior;
    a[10] = a[8] + a[9];
    // At most one of fields 11 and 12 is above zero. Plain example: debits 1000 and credits 300
    // give 300 + 1500 + 10.25 = 1810.25, so a[11] is 810.25 and a[12] is 0; equal sides leave both
    // at zero.
    a[11] = a[10] >= a[4] ? a[10] - a[4] : 0;
    a[12] = a[4] >= a[10] ? a[4] - a[10] : 0;
    a[14] = a[12] - a[13];
    a[16] = s[3];
    a[21] = s[4];
    return a;
}

void GeraBlocoENua(TEscritaLivroNua &e, const TRespostasNuas &r, bool tare)
{
    e.Linha({"E001", "0"});
    const TTabelaNua d{r[RDocumentosE]}, p{r[RParciaisE]};
    const int dNota = d.Coluna("nfcod"), dTipo = d.Coluna("tipo_op"),
              dParceiro = d.Coluna("nfparcod"), dSerie = d.Coluna("nfserie"),
              dNum = d.Coluna("nfnum"), dEmissao = d.Coluna("nfdtemi"),
              dCadastro = d.Coluna("nfcadhorario");
    const char *const nomes[] = {"i_vcont",   "i_vbcicms", "i_vicms", "i_vicmsret",
                                 "i_visento", "i_vpro",    "i_vipi",  "i_aliqicms"};
    // The documents use the first seven names; the rate, the eighth, is looked up only in the
    // partial values. It is pv[7], although E025 writes it between the base and the ICMS.
    int dv[7], pv[8];
    for (int k = 0; k < 7; ++k)
        dv[k] = d.Coluna(nomes[k]);
    for (int k = 0; k < 8; ++k)
        pv[k] = p.Coluna(nomes[k]);
    const int pNota = p.Coluna("nfcod"), pCfop = p.Coluna("i_cfop");
    const std::string zero = "0,00";
    std::vector<std::string> c;
    // Same single-pass merge as the items of block C: this cursor only moves forward, so the
    // partial values must follow the documents' order.
    int lp = 0;
    for (int l = 0; l < d.Linhas(); ++l) {
        c.assign({"E020",
                  d.T(l, dTipo),
                  "0",
                  d.T(l, dParceiro),
                  "01",
                  "00",
                  d.T(l, dSerie),
                  d.T(l, dNum),
                  Data(d.T(l, dEmissao)),
                  "",
                  Data(d.T(l, dCadastro)),
                  Dinheiro(d.T(l, dv[0])),
                  Dinheiro(d.T(l, dv[1])),
                  Dinheiro(d.T(l, dv[2])),
                  Dinheiro(d.T(l, dv[3])),
                  zero,
                  "00",
                  Dinheiro(d.T(l, dv[4])),
                  zero,
                  Dinheiro(d.T(l, dv[5])),
                  Dinheiro(d.T(l, dv[6])),
                  zero,
                  zero,
                  ""});
        e.Linha(c);
        const char *nota = d.T(l, dNota);
        for (; lp < p.Linhas() && std::strcmp(p.T(lp, pNota), nota) == 0; ++lp) {
            c.assign({"E025", p.T(lp, pCfop), Dinheiro(p.T(lp, pv[0])), Dinheiro(p.T(lp, pv[1])),
                      Dinheiro(p.T(lp, pv[7])), Dinheiro(p.T(lp, pv[2])), Dinheiro(p.T(lp, pv[3])),
                      "", Dinheiro(p.T(lp, pv[4])), "", Dinheiro(p.T(lp, pv[5])),
                      Dinheiro(p.T(lp, pv[6])), "", ""});
            e.Linha(c);
        }
    }
    // Values left over belong to no document reached in order; the run stops instead of timing an
    // incomplete block.
    if (lp != p.Linhas())
        throw std::runtime_error("valores fora da ordem dos documentos");
    e.Linha({"E300", "01032024", "31032024"});
    {
        const TTabelaNua t{r[RCFOPE]};
        const int cfop = t.Coluna("nficfopcod");
        const int v[] = {t.Coluna("vcont"), t.Coluna("vbcicms"), t.Coluna("vicms"),
                         t.Coluna("vicmsst"), t.Coluna("visento")};
        for (int l = 0; l < t.Linhas(); ++l)
            e.Linha({"E310", t.T(l, cfop), Dinheiro(t.T(l, v[0])), Dinheiro(t.T(l, v[1])),
                     Dinheiro(t.T(l, v[2])), Dinheiro(t.T(l, v[3])), zero, Dinheiro(t.T(l, v[4])),
                     zero});
    }
    {
        // The adjustments by code, "499" (the typed other credits) among them.
        const TTabelaNua t{r[RAjustesE]};
        std::vector<std::pair<TCodigo, double>> ajustes;
        const std::vector<TCodigo> codigos = Ajustes(tare);
        // The answer is one row with a column for each code, read by position; hence the list has
        // to be the one of the book being written.
        for (size_t k = 0; k < codigos.size(); ++k)
            ajustes.emplace_back(codigos[k], Numero(t.T(0, int(k))));
        // Read with atoll, so the typed text must remain a whole number without separators: "1500"
        // gives 1500.
        ajustes.emplace_back(TCodigo{"499", "Outros créditos"},
                             std::atoll(OutrosCreditosDigitados));
        // The typed code was appended last and has to take its place by code: in the TARE book
        // "499" moves before "599", while in the plain book it stays after "301".
        std::stable_sort(ajustes.begin(), ajustes.end(), [](const auto &a, const auto &b) {
            return std::strcmp(a.first.Codigo, b.first.Codigo) < 0;
        });
        for (const auto &[a, valor] : ajustes)
            if (valor > 0)
                e.Linha({"E340", a.Codigo, Decimal(valor, 2), "", "", "0", a.Descricao, a.Codigo});
    }
    {
        const TTabelaNua t{r[RObrigacoesE]};
        const int codigo = t.Coluna("codigo"), uf = t.Coluna("uf"), valor = t.Coluna("valor");
        for (int l = 0; l < t.Linhas(); ++l) {
            const double v = Numero(t.T(l, valor));
            // Obligations of zero or less get no line, as with the adjustments above.
            if (v <= 0)
                continue;
            // Code "002" is the internal case: it carries "1350" and a blank state. The other
            // codes carry "100048" and the state from the row.
            const bool interna = std::strcmp(t.T(l, codigo), "002") == 0;
            e.Linha({"E350", t.T(l, codigo), Decimal(v, 2), "21042024", interna ? "1350" : "100048",
                     interna ? "" : t.T(l, uf), "", "0",
                     "ICMS da substituição tributária pelas saídas para o Estado", "000"});
        }
    }
    {
        const TTabelaNua t{r[RApuracaoE]};
        double somas[5];
        // The five sums are the first five columns of a single row, in the order that ApuracaoNua
        // expects them.
        for (int k = 0; k < 5; ++k)
            somas[k] = Numero(t.T(0, k));
        const std::vector<double> a = ApuracaoNua(tare, somas);
        std::vector<std::string> campos{"E360"};
        // Starts at 1 to skip the unused slot, so the line has the code followed by fields 1 to
        // 21.
        for (int k = 1; k <= 21; ++k)
            campos.push_back(Decimal(a[k], 2));
        e.Linha(campos);
    }
    e.Encerra("E990");
}

// One complete floor round: send the recorded statements, compose the blocks in book order, write
// and close the file. Returns the path, which ComparaSaidas reads back.
std::string GeraNua(bool tare)
{
    const std::vector<TComandoGravado> &consultas = tare ? ConsultasTare : ConsultasLivro;
    // Checked before any answer is picked by index, since the enum is meaningful only for exactly
    // this number of statements.
    if (consultas.size() != RTotalConsultas)
        throw std::runtime_error("o livro não enviou as consultas esperadas");
    // Both books and all rounds use this one name; "wb" empties the previous content.
    const std::string caminho = Pasta->filePath(QStringLiteral("nua.txt")).toStdString();
    TEscritaLivroNua e{std::fopen(caminho.c_str(), "wb"), {}, {}};
    const TRespostasNuas r(consultas);
    // The first statement has to come back empty; any row means a CFOP outside the book's lists,
    // and the floor stops there.
    if (PQntuples(r[RConfereCFOP]) > 0)
        throw std::runtime_error("CFOP fora das listas do livro");
    const TTabelaNua empresa{r[REmpresa]};
    // Kept in named strings because the lines below take bare pointers into them.
    const std::string cnpj = Digitos(empresa.T(0, 1)), cep = Digitos(empresa.T(0, 6));
    const std::string ibge = empresa.T(0, 4);
    e.Linha({"0000", "LFPD", "002", "", "00", "01032024", "31032024", "0", "0", empresa.T(0, 0),
             cnpj.c_str(), "", "", empresa.T(0, 3), empresa.T(0, 2), ibge.c_str(), "", "0"});
    e.Linha({"0001", "0"});
    e.Linha({"0005", empresa.T(0, 5), cep.c_str(), empresa.T(0, 7), "", "", empresa.T(0, 8), "", "",
             empresa.T(0, 9), empresa.T(0, 10), empresa.T(0, 11)});
    e.Linha({"0020", "DF001", ""});
    {
        const TTabelaNua c{r[RContabilista]};
        e.Linha({"0100", c.T(0, 0), c.T(0, 1), c.T(0, 2), c.T(0, 3), c.T(0, 4), c.T(0, 5),
                 c.T(0, 6), "", "", c.T(0, 7), "", "", c.T(0, 8), c.T(0, 9), c.T(0, 10)});
    }
    e.Linha({"0125", "", "", "", "", "", ""});
    {
        const TTabelaNua p{r[RParticipantes]};
        for (int l = 0; l < p.Linhas(); ++l) {
            // The document's length chooses its field: 14 digits go to the first of the two, 11
            // digits to the second, and any other length leaves both blank.
            const std::string codigo = Preenche(p.T(l, 0), 11), documento = Digitos(p.T(l, 2));
            const std::string cepParte = Preenche(Digitos(p.T(l, 6)), 8);
            e.Linha({"0150", codigo.c_str(), p.T(l, 1), "01058",
                     documento.size() == 14 ? documento.c_str() : "",
                     documento.size() == 11 ? documento.c_str() : "", "", "", p.T(l, 3), p.T(l, 4),
                     "", p.T(l, 5), "", ""});
            e.Linha({"0175", cepParte.c_str(), p.T(l, 7), "", "", p.T(l, 8), "00000000", "",
                     p.T(l, 9), p.T(l, 10)});
        }
    }
    {
        const TTabelaNua i{r[RItens]};
        for (int l = 0; l < i.Linhas(); ++l) {
            const std::string codigo = Preenche(Digitos(i.T(l, 0)), 10);
            e.Linha({"0200", codigo.c_str(), i.T(l, 1), i.T(l, 2), ""});
        }
    }
    {
        const TTabelaNua o{r[ROperacoes]};
        for (int l = 0; l < o.Linhas(); ++l)
            e.Linha({"0400", o.T(l, 0), o.T(l, 1)});
    }
    {
        const TTabelaNua s{r[RObservacoes]};
        const TCodigo *lista = tare ? ObservacoesTare : ObservacoesLivro;
        // A code is declared only when its column is above zero. The column index is also the list
        // index, so the answer may not have more columns than the list has entries.
        for (int k = 0; k < PQnfields(s.r); ++k)
            if (Numero(s.T(0, k)) > 0)
                e.Linha({"0450", lista[k].Codigo, lista[k].Descricao});
    }
    e.Encerra("0990");
    e.Linha({"A001", "1", ibge.c_str()});
    e.Encerra("A990");
    e.Linha({"B001", "1", ibge.c_str()});
    e.Encerra("B990");
    GeraBlocoCNua(e, r, tare);
    e.Linha({"D001", "1"});
    e.Encerra("D990");
    GeraBlocoENua(e, r, tare);
    e.Linha({"H001", "1"});
    e.Linha({"H020", "31032024", "0,00"});
    e.Encerra("H990");
    e.Linha({"8001", "1", "DF"});
    e.Encerra("8990");
    e.Linha({"9001", "0"});
    // Counted ahead for the two 9900 lines written after the loop, those of 9990 and 9999. This
    // also puts 9900 in the tally as its last entry before the loop starts.
    e.Conta("9900");
    e.Conta("9900");
    const size_t entradas = e.contagem.size();
    for (size_t i = 0; i < entradas; ++i) {
        // Counted before writing, so that when the loop reaches 9900, the last entry, its number
        // is final: with 30 codes in the tally, it is 2 + 30 = 32.
        e.Conta("9900");
        const std::string n = std::to_string(e.contagem[i].second);
        e.Escreve({"9900", e.contagem[i].first.c_str(), n.c_str()});
    }
    e.Escreve({"9900", "9990", "1"});
    // Stands for the 9999 line, which is never counted under its own code. With the count made by
    // Encerra, 9990 holds two, so both the block total and the file total include the last line.
    e.Conta("9990");
    e.Escreve({"9900", "9999", "1"});
    e.Encerra("9990");
    int total = 0;
    for (const auto &c : e.contagem)
        total += c.second;
    const std::string t = std::to_string(total);
    e.Escreve({"9999", t.c_str()});
    // Closing flushes the buffered lines, so the floor's time includes handing them to the system
    // and the file can be read back whole.
    std::fclose(e.arquivo);
    return caminho;
}

void ComparaSaidas(bool tare)
{
    // The writer's path depends only on the folder and the dates, so both books share it. The book
    // is generated again here because the recording runs left the TARE one in place.
    if (!Gera(tare))
        throw std::runtime_error("o livro não foi gerado");
    std::fprintf(stderr, "%s: ", tare ? "TARE" : "comum");
    ComparaArquivosBench(LeArquivoBench(TGeradorLivroEletronico::CaminhoArquivo(
                             Pasta->path(), InicioMesFiscal(), FimMesFiscal())),
                         LeArquivoBench(QString::fromStdString(GeraNua(tare))));
}

// Gives both sides to the shared alternating runner as closures over the same flag, so a round
// always sets a book against the floor of that same book.
void Alterna(benchmark::State &state, bool tare)
{
    RodadasArquivoBench(
        state, "livro", [tare] { Gera(tare); }, [tare] { GeraNua(tare); });
}

void BM_LivroAlternado(benchmark::State &state)
{
    Alterna(state, false);
}
// The iteration count is fixed at seven, and manual time makes the library use the times reported
// from inside the run, since one iteration covers both sides.
BENCHMARK(BM_LivroAlternado)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LivroTareAlternado(benchmark::State &state)
{
    Alterna(state, true);
}
BENCHMARK(BM_LivroTareAlternado)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the QApplication exists, as Qt reads it on start. It lets the benchmark
    // run without a display, while a platform already chosen in the environment is respected.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
