// The exits confrontation of the printed layout over the generated month: LeBancoSaidasPRN,
// ComparaNotas and GravaCritica, against a file side built from the same notes with one summary
// in a hundred changed (half of them in value, half in number), against a bare floor doing the
// same work: the loader's two statements with the same bound values sent by libpq (recorded by
// the statement trace), every cell read, the summaries accumulated and matched in plain hash
// maps, the same critique lines composed in plain C++ and written by plain file writes. Before
// the rounds both sides write once and the files are compared byte for byte: the run fails if
// they differ. The two sides are alternated round by round; medians. Two months, of 2,000 and of
// 20,000 notes (70 % exits), so the program's growth with the notes shows too.
//
// The databases (ORVALEK_BENCH_DB + "_2000" and "_20000", default "orvalek_bench_confronto") are
// dropped and made by the month generator (GeradorMesFiscal.h).
//     scripts/pg-local run build/bench/fiscal/fiscal_confronto_bench
// Goals: the program within 2× the floor; 10× the notes within 12× the time.

#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "ArquivoBench.h"
#include "ComandosGravados.h"
#include "GeradorMesFiscal.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "fiscal/confrontation/BancoConfronto.h"
#include "fiscal/confrontation/CriticaConfronto.h"
#include "fiscal/confrontation/NotaConfronto.h"
#include "platform/db/TDatabase.h"
#include "platform/system/Processes.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Prepara builds both months before a round runs: PreparaMes makes the database, records the
// loader's statements, derives the file side and checks that Programa and Nua write the same
// bytes. All of it is left in Meses, keyed by the number of notes, where BM_ConfrontoSaidas finds
// it and stores its medians. The program reaches the data through the global database object,
// which ConectaPrograma must point at the right month first; the floor uses the month's own libpq
// connection. A change to what the program writes has to be repeated in Nua, or the preparation
// ends the run.
const QDate Mes = InicioMesFiscal();

// One generated month. The medians stay zero until its own benchmark has run, which the growth
// counters rely on to know whether there is something to divide by.
struct TMesConfronto
{
    PGconn *Conexao = nullptr;
    QByteArray Banco;
    std::vector<TNotaConfronto> Arquivo;   // the file side, in order of creation
    // The notes first, then their items: Nua takes the answers by these positions.
    std::vector<TComandoGravado> Comandos; // the loader's statements
    double MedianaPrograma = 0;
    double MedianaCpuPrograma = 0;
    double MedianaNua = 0;
};

// A std::map keeps its entries in place when another is added, so references to a month stay good
// while the next one is prepared.
std::map<int, TMesConfronto> Meses;
std::unique_ptr<QTemporaryDir> Casa;
QString ArquivoNua;

// Needed at the start of every benchmark too, since the preparation leaves the global database
// object on the last month made.
void ConectaPrograma(const TMesConfronto &m)
{
    dbvux().Close();
    // The first operand is a QByteArray so that each + joins text. Host, port, database and user
    // are read from the floor's open connection, which puts both sides on the same server and
    // database.
    dbvux().SetConnectionString(QByteArray("host=") + PQhost(m.Conexao) +
                                " port=" + PQport(m.Conexao) + " dbname=" + PQdb(m.Conexao) +
                                " user=" + PQuser(m.Conexao));
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
}

// The program side: the database side, the comparison and the critique file.
QString Programa(const TMesConfronto &m)
{
    // The confrontation is built anew on each call, so every round pays for accumulating the file
    // side as well, as Nua does. m.Arquivo is only read, and its order decides the order of the
    // lines in the critique.
    TConfrontoFiscal c(TVarianteConfronto::SaidasPRN);
    c.DefinePeriodo(Mes);
    for (const TNotaConfronto &n : m.Arquivo)
        AcumulaNota(c.ListaArquivo, n);
    LeBancoSaidasPRN(c);
    ComparaNotas(c);
    const QString caminho = GravaCritica(c);
    LiberaNotas(c);
    return caminho;
}

// ---- The floor.

struct TChaveNua
{
    // Notes are summed per CFOP and rate: a note with items at 18 % and 12 % gives two summaries.
    // The order of the fields matters, because Nua fills them by position.
    long Numero, Parceiro, Empresa, Cfop;
    double Aliquota;
    std::string Serie;
    bool operator==(const TChaveNua &o) const
    {
        return Numero == o.Numero && Parceiro == o.Parceiro && Empresa == o.Empresa &&
               Cfop == o.Cfop && Aliquota == o.Aliquota && Serie == o.Serie;
    }
};
struct THashNua
{
    size_t operator()(const TChaveNua &c) const
    {
        size_t h = std::hash<std::string>()(c.Serie);
        // Multiplying before each xor makes the position of a field count, so that swapping the
        // note's number and the partner's changes the hash.
        for (long v : {c.Numero, c.Parceiro, c.Empresa, c.Cfop})
            h = h * 1000003u ^ std::hash<long>()(v);
        // 0.0 and -0.0 compare equal in the key, so both are hashed as 0.0: equal keys must have
        // equal hashes.
        return h * 1000003u ^ std::hash<double>()(c.Aliquota == 0 ? 0.0 : c.Aliquota);
    }
};

struct TResumoNua
{
    TChaveNua Chave;
    std::string Cnpj;
    double Contabil = 0, Base = 0, Icms = 0, Isento = 0, Outros = 0;
};

// Summaries in order of creation with the index of each key.
struct TListaNua
{
    std::vector<TResumoNua> Resumos;
    std::unordered_map<TChaveNua, size_t, THashNua> Indice;

    // The index stored for a new key is the size before the push, so the push has to follow at
    // once: the third distinct key gets 2. Indices are kept, not pointers, because the vector
    // moves its elements as it grows. A repeated key adds only the five amounts; the CNPJ stays
    // that of the first.
    void Acumula(TResumoNua &&r)
    {
        const auto [pos, nova] = Indice.try_emplace(r.Chave, Resumos.size());
        if (nova) {
            Resumos.push_back(std::move(r));
            return;
        }
        TResumoNua &e = Resumos[pos->second];
        e.Contabil += r.Contabil;
        e.Base += r.Base;
        e.Icms += r.Icms;
        e.Isento += r.Isento;
        e.Outros += r.Outros;
    }
    // The pointer is good only until the next Acumula, which may move the summaries; null when the
    // key is absent.
    const TResumoNua *Acha(const TChaveNua &c) const
    {
        const auto i = Indice.find(c);
        return i == Indice.end() ? nullptr : &Resumos[i->second];
    }
};

// "#,##0.00": halves away from zero on the value's 15 significant digits.
std::string Valor(double v)
{
    // 1234.565 prints as 1.23456500000000e+03, giving the digits 123456500000000 and the exponent
    // 3. Six digits are kept, 123456; the next is 5, so the cents become 123457 and the text
    // 1.234,57.
    char b[40];
    std::snprintf(b, sizeof b, "%.14e", std::fabs(v));
    std::string dig(1, b[0]);
    dig.append(b + 2, 14);
    const int e = std::atoi(std::strchr(b, 'e') + 1);
    // The digits up to the cents: e + 1 before the decimal point and two after it. Negative below
    // 0.001, where the cents stay at zero.
    const int manter = e + 3;
    long long centavos = 0;
    // From 1e13 up the cents lie beyond the 15 digits, and zeros fill the missing places.
    if (manter > 15) {
        centavos = std::stoll(dig);
        for (int i = 15; i < manter; ++i)
            centavos *= 10;
    } else if (manter >= 0) {
        // With nothing to keep, stoll would throw on the empty text, so zero is given and the
        // first digit alone rounds: 0.005 becomes 0,01. With all 15 kept, dig[15] is the string's
        // terminating null, which is below '5' and rounds nothing.
        centavos = manter ? std::stoll(dig.substr(0, size_t(manter))) : 0;
        if (dig[size_t(manter)] >= '5')
            ++centavos;
    }
    std::string inteiro = std::to_string(centavos / 100);
    // Going from the right leaves the positions still to come unmoved: 1234567 becomes 1234.567,
    // then 1.234.567.
    for (int i = int(inteiro.size()) - 3; i > 0; i -= 3)
        inteiro.insert(size_t(i), 1, '.');
    char fracao[8];
    std::snprintf(fracao, sizeof fracao, ",%02lld", centavos % 100);
    // No sign when the value rounds to nothing: -0.004 gives 0,00.
    return (v < 0 && centavos ? "-" : "") + inteiro + fracao;
}

// An odd space left over goes to the right: "Nota" in 9 columns has two spaces before and three
// after. A longer text is not cut and pushes the border out.
void Centro(std::string &l, const std::string &t, size_t w)
{
    const size_t sobra = t.size() < w ? w - t.size() : 0;
    l.append(sobra / 2, ' ');
    l += t;
    l.append(sobra - sobra / 2, ' ');
    l += '|';
}

void Direita(std::string &l, const std::string &t, size_t w)
{
    if (t.size() < w)
        l.append(w - t.size(), ' ');
    l += t;
    l += '|';
}

// The widths sum to 123 and the ten borders between the columns make 133, the length of the dashes
// in sep133. Cabecalho repeats the same widths, so a change here must be made in both.
void Celulas(std::string &l, const TResumoNua &r)
{
    Centro(l, std::to_string(r.Chave.Numero), 9);
    Centro(l, r.Chave.Serie, 5);
    Centro(l, std::to_string(r.Chave.Parceiro), 11);
    Centro(l, r.Cnpj, 18);
    Centro(l, std::to_string(r.Chave.Cfop), 4);
    Direita(l, Valor(r.Contabil), 15);
    Direita(l, Valor(r.Base), 13);
    Direita(l, Valor(r.Chave.Aliquota), 5);
    Direita(l, Valor(r.Icms), 13);
    Direita(l, Valor(r.Isento), 15);
    Direita(l, Valor(r.Outros), 15);
}

// Comparing whole cents hides the tail that sums of doubles leave: 0.1 + 0.2 and 0.3 both give 30.
long long Centavos(double v)
{
    return std::llrint(v / 0.01);
}

void Escreve(FILE *f, const std::string &l)
{
    std::fwrite(l.data(), 1, l.size(), f);
    std::fwrite("\r\n", 1, 2, f);
}

// A section without lines is left out whole, title included. The lines arrive without their
// leading space, which is added here; the header and the dashes already carry it.
void Secao(FILE *f, size_t w, const char *titulo, const std::string &cabecalho,
           const std::vector<std::string> &linhas)
{
    if (linhas.empty())
        return;
    const std::string tracos = " |" + std::string(w, '-') + "|";
    std::string t = " |";
    Centro(t, titulo, w);
    Escreve(f, " ");
    Escreve(f, tracos);
    Escreve(f, t);
    Escreve(f, tracos);
    Escreve(f, cabecalho);
    Escreve(f, tracos);
    for (const std::string &l : linhas)
        Escreve(f, " " + l);
}

std::string Cabecalho(bool origem)
{
    std::string l = " |";
    // An empty column of 6, above the one that tells the "Arq" line from the "Feldor" line.
    if (origem)
        l += "      |";
    const std::pair<const char *, size_t> colunas[] = {
        {"Nota", 9},  {"Serie", 5},        {"Parceiro", 11},  {"CNPJ", 18},
        {"CFOP", 4},  {"Val.Contab.", 15}, {"Base ICMS", 13}, {"Aliq", 5},
        {"ICMS", 13}, {"Isento", 15},      {"Outros", 15}};
    for (const auto &[titulo, largura] : colunas)
        Centro(l, titulo, largura);
    return l;
}

// libpq gives an empty text for a null cell, so a null reads as zero here and in I.
double F(const PGresult *r, int l, int c)
{
    return std::strtod(PQgetvalue(r, l, c), nullptr);
}
long I(const PGresult *r, int l, int c)
{
    return std::strtol(PQgetvalue(r, l, c), nullptr, 10);
}

void Nua(const TMesConfronto &m)
{
    TListaNua arquivo;
    for (const TNotaConfronto &n : m.Arquivo)
        arquivo.Acumula(
            {{n.Numero, n.Parceiro, n.Empresa, n.Cfop, n.Aliquota, n.Serie.toStdString()},
             n.Cnpj.toStdString(),
             n.ValorContabil,
             n.BaseIcms,
             n.ValorIcms,
             n.ValorIsento,
             n.ValorOutros});

    size_t celulas = 0;
    std::vector<PGresult *> respostas = PipelineGravados(m.Conexao, m.Comandos, celulas);
    benchmark::DoNotOptimize(celulas);
    // Both belong to respostas and may not be used once it is cleared below.
    const PGresult *notas = respostas[0], *itens = respostas[1];
    TListaNua banco;
    const int nItens = PQntuples(itens);
    // One cursor runs through the items over the whole loop and never goes back, so both answers
    // must come in the same order of notes. An item whose note is not in the first answer would
    // stop it there and leave all later notes without items. A note without items makes no
    // summary.
    int it = 0;
    for (int l = 0; l < PQntuples(notas); ++l) {
        const long nfcod = I(notas, l, 0);
        bool primeiro = true;
        double maior = 0;
        for (; it < nItens && I(itens, it, 0) == nfcod; ++it) {
            const double aliquota = F(itens, it, 2), total = F(itens, it, 3),
                         base = F(itens, it, 4), isento = F(itens, it, 5), outros = F(itens, it, 6),
                         desconto = F(itens, it, 7), frete = F(itens, it, 8),
                         seguro = F(itens, it, 9), retido = F(itens, it, 10),
                         ipi = F(itens, it, 11), despesas = F(itens, it, 12),
                         descRat = F(itens, it, 13), descNRat = F(itens, it, 14);
            // The rate of the note's first item, kept for the items that have none.
            if (primeiro)
                maior = aliquota;
            primeiro = false;
            // An item without a rate is keyed under the first item's, yet its ICMS uses its own:
            // after an item at 18 %, one at 0 % joins the 18 % summary and adds no tax. The
            // charges enter both Contabil and Outros, the discounts only Contabil: total 100,
            // freight 10, IPI 5 and discount 3 give 112, and Outros grows by 15.
            TResumoNua r{{I(notas, l, 1), I(notas, l, 3), I(notas, l, 5), I(itens, it, 1),
                          maior > 0 && !(aliquota > 0) ? maior : aliquota, PQgetvalue(notas, l, 2)},
                         PQgetvalue(notas, l, 4),
                         total + despesas + ipi + retido + frete + seguro - descRat - descNRat -
                             desconto,
                         base,
                         aliquota / 100 * base,
                         isento,
                         outros + despesas + ipi + retido + frete + seguro};
            banco.Acumula(std::move(r));
        }
    }
    for (PGresult *r : respostas)
        PQclear(r);

    std::vector<std::string> divergencias, semSistema, semArquivo;
    const std::string sep140 = "|" + std::string(140, '-') + "|";
    const std::string sep133 = "|" + std::string(133, '-') + "|";
    // Newest summary first, in this loop and in the one over the database side; the byte
    // comparison depends on that order.
    for (auto f = arquivo.Resumos.rbegin(); f != arquivo.Resumos.rend(); ++f) {
        const TResumoNua *d = banco.Acha(f->Chave);
        if (!d) {
            std::string l = "|";
            Celulas(l, *f);
            semSistema.push_back(std::move(l));
            semSistema.push_back(sep133);
            continue;
        }
        // Isento and Outros count only when the file brings a positive value: 0 in the file
        // against 25 in the database agrees. The rate needs no test, being part of the key.
        const bool concorda = Centavos(f->Contabil) == Centavos(d->Contabil) &&
                              Centavos(f->Base) == Centavos(d->Base) &&
                              Centavos(f->Icms) == Centavos(d->Icms) &&
                              (f->Isento <= 0 || Centavos(f->Isento) == Centavos(d->Isento)) &&
                              (f->Outros <= 0 || Centavos(f->Outros) == Centavos(d->Outros));
        if (!concorda) {
            std::string a = "|";
            Centro(a, "Arq", 6);
            Celulas(a, *f);
            std::string b = "|";
            Centro(b, "Feldor", 6);
            Celulas(b, *d);
            divergencias.push_back(std::move(a));
            divergencias.push_back(std::move(b));
            divergencias.push_back(sep140);
        }
    }
    for (auto d = banco.Resumos.rbegin(); d != banco.Resumos.rend(); ++d)
        if (!arquivo.Acha(d->Chave)) {
            std::string l = "|";
            Celulas(l, *d);
            semArquivo.push_back(std::move(l));
            semArquivo.push_back(sep133);
        }

    // Binary mode, so that the \r\n of Escreve reaches the disk as it is; each round overwrites
    // the file.
    FILE *f = std::fopen(ArquivoNua.toLocal8Bit().constData(), "wb");
    if (!f)
        throw std::runtime_error("o piso não abriu o seu arquivo");
    // 143 is the width of the widest section: a space, two borders and 140 columns.
    const std::string iguais(143, '=');
    std::string titulo;
    Centro(titulo, "ANALISE DAS NOTAS DE SAIDA", 143);
    // Drops the border that Centro always adds.
    titulo.pop_back();
    Escreve(f, iguais);
    Escreve(f, titulo);
    // \xED is the accented i as a single Latin-1 byte. The period is fixed text and must agree
    // with Mes.
    Escreve(f, "Per\xEDodo avaliado: 01/03/2024 ate 31/03/2024");
    Escreve(f, "Cr\xEDticas:");
    Escreve(f, iguais);
    Secao(f, 140, "DIVERGENCIA DE VALORES", Cabecalho(true), divergencias);
    Secao(f, 133, "NOTA NAO ENCONTRADA NO ORVALEK", Cabecalho(false), semSistema);
    Secao(f, 133, "NOTA NAO ENCONTRADA NO ARQUIVO", Cabecalho(false), semArquivo);
    Escreve(f, " ");
    std::string fim;
    Centro(fim, "================= FIM =================", 143);
    fim.pop_back();
    Escreve(f, fim);
    std::fclose(f);
}

// The month of `notas` notes: its database, the file side from its own summaries (one in a
// hundred changed) and the loader's statements; both sides' files compared.
void PreparaMes(int notas)
{
    TMesConfronto &m = Meses[notas];
    TTamanhoMesFiscal tamanho;
    tamanho.Notas = notas;
    m.Banco = NomeBancoBench("orvalek_bench_confronto") + "_" + QByteArray::number(notas);
    m.Conexao = CriaBancoMesFiscal(m.Banco, tamanho);
    ConectaPrograma(m);
    TConfrontoFiscal c(TVarianteConfronto::SaidasPRN);
    c.DefinePeriodo(Mes);
    GravaComandos(m.Comandos);
    // Recorded only around the loader: the trace holds a reference to m.Comandos, and anything
    // sent while it is on would be added there.
    LeBancoSaidasPRN(c);
    SetStatementTrace({});
    if (m.Comandos.size() != 2)
        throw std::runtime_error("o carregamento das saídas não mandou dois comandos");
    // From the tail to the head, the order of creation, so that accumulating m.Arquivo again
    // rebuilds the list in the same order.
    for (int i = c.ListaBanco.Quantidade() - 1; i >= 0; --i) {
        TNotaConfronto n = c.ListaBanco.DaCabeca(i);
        const size_t k = m.Arquivo.size();
        // In each hundred, position 17 gets 1.5 more and shows as a divergence of values, while
        // position 67 gets another number. The latter no longer meets its database summary, so it
        // is listed as missing in the system and its original as missing in the file.
        if (k % 100 == 17)
            n.ValorContabil += 1.5;
        else if (k % 100 == 67)
            n.Numero += 10000000;
        m.Arquivo.push_back(n);
    }
    std::fprintf(stderr, "%d notas: %zu resumos no arquivo\n", notas, m.Arquivo.size());
    const QString nosso = Programa(m);
    Nua(m);
    ComparaArquivosBench(LeArquivoBench(nosso), LeArquivoBench(ArquivoNua));
}

void Prepara()
{
    Casa = std::make_unique<QTemporaryDir>();
    // Set before the program's first run, so that what it places by these variables falls in the
    // temporary directory, removed along with Casa.
    qputenv("HOME", Casa->path().toUtf8());
    qputenv("ORVALEK_HOME", Casa->filePath(QStringLiteral("programa")).toUtf8());
    ArquivoNua = Casa->filePath(QStringLiteral("critica-nua.txt"));
    SetUrlOpener([](const QUrl &) { return true; }); // the critique is not shown
    for (const int notas : {2000, 20000})
        PreparaMes(notas);
}

void BM_ConfrontoSaidas(benchmark::State &state)
{
    TMesConfronto &m = Meses.at(int(state.range(0)));
    ConectaPrograma(m);
    TRodadasAlternadas rodadas("confronto", "nua");
    std::vector<double> programa, nua, cpu, cpuNua;
    // A side's wall time and process CPU.
    const auto mede = [](std::vector<double> &tempos, std::vector<double> &cpus, auto &&lado) {
        // The CPU is read inside the wall time, equally for both sides. It is this process's own:
        // the database server's work shows only in the wall time.
        const auto t0 = std::chrono::steady_clock::now();
        const double antes = CpuProcessoMs();
        lado();
        cpus.push_back(CpuProcessoMs() - antes);
        tempos.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    };
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { mede(programa, cpu, [&] { Programa(m); }); },
            [&] { mede(nua, cpuNua, [&] { Nua(m); }); });
    m.MedianaPrograma = MedianaRodadas(programa);
    m.MedianaCpuPrograma = MedianaRodadas(cpu);
    m.MedianaNua = MedianaRodadas(nua);
    state.counters["resumos_arquivo"] = double(m.Arquivo.size());
    state.counters["cpu_confronto_ms"] = m.MedianaCpuPrograma;
    state.counters["cpu_nua_ms"] = MedianaRodadas(cpuNua);
    rodadas.Registra(state);
    // Against the month ten times smaller, when it ran first: the program's time, its own CPU,
    // and the floor's time (the server's share of the growth).
    const auto menor = Meses.find(int(state.range(0)) / 10);
    // The month of 2,000 looks for one of 200 and finds none. When the larger month runs alone,
    // the smaller one exists but its median is still zero, and the counters are left out.
    if (menor != Meses.end() && menor->second.MedianaPrograma > 0) {
        state.counters["crescimento_10x"] = m.MedianaPrograma / menor->second.MedianaPrograma;
        state.counters["crescimento_cpu_10x"] =
            m.MedianaCpuPrograma / menor->second.MedianaCpuPrograma;
        state.counters["crescimento_nua_10x"] = m.MedianaNua / menor->second.MedianaNua;
    }
}
// The smaller month has to come first, as the larger one divides by its medians.
BENCHMARK(BM_ConfrontoSaidas)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform when constructed; a value
    // already set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
