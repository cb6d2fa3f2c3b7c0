// The register by CFOP of the generated month's exits — 20,000 notes of 10 items of company 1,
// 70 % of them exits — written by TListagemCFOP to the desktop file, against a bare floor doing
// the same work: the same statement with the same bound values through libpq (every cell
// read), the same groups summed and the same lines composed in plain C++ and written by plain
// file writes. Before the rounds both sides write once and the files are compared byte for
// byte: the run fails if they differ. The sides are alternated round by round; medians.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_listagens") is dropped and made by the
// month generator.
//     scripts/pg-local run build-bench/bench/fiscal/fiscal_listagens_bench
// Goal: the listing within 2× the floor.

#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "ArquivoBench.h"
#include "GeradorMesFiscal.h"
#include "LivroNuaBench.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "fiscal/listings/ListagemCFOP.h"
#include "platform/db/TDatabase.h"
#include "platform/system/Processes.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Null until Prepara stores the generator's connection here. GeraNua queries through it directly,
// while the listing goes through dbvux(), which is opened on the same database.
PGconn *Conexao = nullptr;
// Held by pointer because a QTemporaryDir makes its folder on construction; this way the folder
// appears only when Prepara runs, and it must exist before GeraNua asks for a path.
std::unique_ptr<QTemporaryDir> Pasta;

// These filters must stay equal to the values GeraNua binds to $2 to $5 (the month, NF and S).
// Changing one side alone makes the files differ and stops the run in Prepara.
QString GeraNosso()
{
    TListagemCFOP l;
    l.Inicio = InicioMesFiscal();
    l.Fim = FimMesFiscal();
    l.Natureza = QStringLiteral("S");
    l.Especie = QStringLiteral("NF");
    l.GeraListagem(TListagemTextoFiscal::DestinoArquivo);
    return l.CaminhoArquivo();
}

// ---- The floor.

// "#,##0.00" of a value as the program formats it: 15 significant digits, then two decimals
// with halves away from zero, thousands by ".", decimals by ",".
std::string ValorNua(double v)
{
    // Rounding starts from the 15-digit text, not from the binary value: 1.005 is stored slightly
    // below itself, so a direct "%.2f" gives 1.00, while the text "1.005" gives 1,01.
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", v);
    std::string t = b;
    const bool negativo = !t.empty() && t[0] == '-';
    if (negativo)
        t.erase(0, 1);
    // "%.15g" turns to exponent form for very small or very large values, and stoll would read
    // "1e-05" as 1. The sign is already off, hence the fabs.
    if (t.find('e') != std::string::npos) {
        std::snprintf(b, sizeof b, "%.2f", std::fabs(v));
        t = b;
    }
    const size_t ponto = t.find('.');
    std::string inteiro = ponto == std::string::npos ? t : t.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? std::string() : t.substr(ponto + 1);
    // The padding guarantees two digits for the cents and a third to round by: "5" becomes "5000",
    // read as 50 cents with rounding digit 0.
    fracao += "000";
    long long centavos = std::stoll(inteiro) * 100 + std::stoll(fracao.substr(0, 2));
    // Working on whole cents lets the carry reach the integer part: 2.999 gives 299, then 300,
    // printed as 3,00. With the sign removed, rounding up means away from zero.
    if (fracao[2] >= '5')
        ++centavos;
    std::string i = std::to_string(centavos / 100);
    // Inserting from the right keeps the remaining positions valid: 1234567 becomes 1234.567, then
    // 1.234.567. Stopping at zero avoids a leading point on 123.
    for (int p = int(i.size()) - 3; p > 0; p -= 3)
        i.insert(size_t(p), ".");
    std::string d = std::to_string(centavos % 100);
    if (d.size() < 2)
        d = "0" + d;
    // The sign is dropped when the value rounds to zero, so -0.001 prints as 0,00.
    return (negativo && centavos ? "-" : "") + i + "," + d;
}

// Text wider than the column is returned whole, never cut, so an oversized value pushes the rest
// of its line to the right.
std::string Direita(const std::string &t, size_t largura)
{
    return t.size() >= largura ? t : std::string(largura - t.size(), ' ') + t;
}

std::string Centro(const std::string &t, size_t largura)
{
    if (t.size() >= largura)
        return t;
    // An odd remainder leaves the extra space on the right: "ALIQ" in 9 gets two spaces before and
    // three after.
    const size_t antes = (largura - t.size()) / 2;
    return std::string(antes, ' ') + t + std::string(largura - t.size() - antes, ' ');
}

std::string Esquerda(const std::string &t, size_t largura)
{
    return t.size() >= largura ? t : t + std::string(largura - t.size(), ' ');
}

// The sums follow the order of the statement's columns 2 to 6, which is also the order of the
// printed value columns.
struct TGrupoNua
{
    double v[5] = {0, 0, 0, 0, 0};
};

// Five cells of 19 plus a bar make 100 characters; with the 22 of the CFOP and rate cells before
// them, a line matches the 122 of the rules.
std::string CincoNua(const TGrupoNua &g)
{
    std::string s;
    for (const double x : g.v)
        s += Direita(ValorNua(x) + " ", 19) + "|";
    return s;
}

std::string GeraNua()
{
    const std::string caminho = Pasta->filePath(QStringLiteral("nua.txt")).toStdString();
    std::FILE *f = std::fopen(caminho.c_str(), "wb");
    const auto linha = [f](const std::string &l) {
        std::fwrite(l.data(), 1, l.size(), f);
        std::fwrite("\r\n", 1, 2, f);
    };
    // Copied into strings because the result ends with its block, while cabecalho needs the values
    // again on every page.
    std::string empresa[3];
    {
        const TResultadoNua e = ConsultaNua(
            Conexao, "select pardes, parierg, parcnpjcpf from par where parcod = $1", {"1"});
        for (int c = 0; c < 3; ++c)
            empresa[c] = e.T(0, c);
    }
    // The map's key order, CFOP and then rate, gives the order of the printed lines. The
    // statement's own order matters differently: it fixes the sequence in which doubles are added,
    // and so their last bits.
    std::map<std::pair<int, double>, TGrupoNua> grupos;
    {
        const TResultadoNua r = ConsultaNua(
            Conexao,
            "select i.cfop, i.aliq, i.vt + i.desprat + i.ipi + i.ret + i.frete + i.seguro - "
            "i.descrat - i.descnrat, i.base, i.base * (i.aliq / 100), i.isento, i.outros + "
            "i.desprat + i.ipi + i.ret + i.frete + i.seguro from nf join opnf on opnf.opnfcod = "
            "nf.nfopnfcod join nfi on nfi.nfinfcod = nf.nfcod cross join lateral (select "
            "coalesce(nfi.nfigtcfopcod, 0) as cfop, coalesce(nfi.nfialiqicms, 0) as aliq, "
            "coalesce(cast(nfi.nfivt as float8), 0) as vt, coalesce(cast(nfi.nfivbcicms as "
            "float8), 0) as base, coalesce(cast(nfi.nfivipi as float8), 0) as ipi, "
            "coalesce(cast(nfi.nfivisento as float8), 0) as isento, coalesce(cast(nfi.nfivoutros "
            "as float8), 0) as outros, coalesce(cast(nfi.nfivret as float8), 0) as ret, "
            "coalesce(cast(nfi.nfivdesprat as float8), 0) as desprat, "
            "coalesce(cast(nfi.nfivdescrat as float8), 0) as descrat, "
            "coalesce(cast(nfi.nfivdescnrat as float8), 0) as descnrat, "
            "coalesce(cast(nfi.nfi_frete as float8), 0) as frete, coalesce(cast(nfi.nfi_seguro "
            "as float8), 0) as seguro) as i where nf.nfempparcod = $1 and nf.nfdlan >= $2 and "
            "nf.nfdlan < $3 and nf.nfsta <> 'EX' and nf.nfsta <> 'XX' and opnf.opnfesp = $4 and "
            "opnf.opnfnat = $5 and opnf.opnftopnfcod <> 'AJ' and nf.nfcod > 0 order by "
            "nf.nfcod, nfi.nfiseq",
            {"1", "2024-03-01 00:00:00", "2024-04-01 00:00:00", "NF", "S"});
        for (int l = 0; l < r.Linhas(); ++l) {
            // A key seen for the first time starts a group with five zeros, so no separate
            // insertion is needed.
            TGrupoNua &g = grupos[{std::atoi(r.T(l, 0)), std::strtod(r.T(l, 1), nullptr)}];
            for (int i = 0; i < 5; ++i)
                g.v[i] += std::strtod(r.T(l, i + 2), nullptr);
        }
    }
    const std::string traco120(120, '-');
    int pagina = 1, linhas = 0;
    const auto cabecalho = [&] {
        char folha[16];
        std::snprintf(folha, sizeof folha, "%06d", pagina);
        std::string cnpj;
        // Keeping only the digits makes the mask independent of stored punctuation: 11222333000144
        // becomes 11.222.333/0001-44. At least 12 digits are needed, since substr throws when it
        // starts past the end.
        for (const char ch : empresa[2])
            if (ch >= '0' && ch <= '9')
                cnpj += ch;
        cnpj = cnpj.substr(0, 2) + "." + cnpj.substr(2, 3) + "." + cnpj.substr(5, 3) + "/" +
               cnpj.substr(8, 4) + "-" + cnpj.substr(12);
        linha(std::string(122, '-'));
        linha("|" + Centro("REGISTRO  DE  SAIDAS  POR  CFOP", 120) + "|");
        linha("| " + Esquerda(empresa[0], 119) + "|");
        linha("| " + Esquerda("INSCRICAO ESTADUAL : " + empresa[1], 51) +
              Esquerda("C.N.P.J. " + cnpj, 68) + "|");
        linha("| " + Esquerda(std::string("Folha : ") + folha, 51) +
              Esquerda("Mes ou periodo/Ano : 01/03/2024 a 31/03/2024", 68) + "|");
        linha("|" + traco120 + "|");
        linha("|" + Centro("CFOP", 10) + "|" + Centro("ALIQ", 9) + "|" +
              Centro("Valor Contabil", 19) + "|" + Centro("BASE CALC.", 19) + "|" +
              Centro("IMP.DEBITADO", 19) + "|" + Centro("ISENTAS", 19) + "|" +
              Centro("OUTRAS", 19) + "|");
        linha("|" + traco120 + "|");
        // Counts the eight lines just written. They go through linha, not conta, so that a header
        // can't trigger a page break itself.
        linhas = 8;
    };
    const auto conta = [&](const std::string &l) {
        // The break waits for a line that needs the room, so a page filled exactly to 80 isn't
        // followed by an empty one. The closing rule isn't counted.
        if (linhas >= 80) {
            linha(std::string(135, '-'));
            ++pagina;
            cabecalho();
        }
        linha(l);
        ++linhas;
    };
    cabecalho();
    TGrupoNua total;
    for (const auto &[chave, g] : grupos) {
        conta("|" + Centro(std::to_string(chave.first), 10) + "|" +
              Direita(ValorNua(chave.second) + " ", 9) + "|" + CincoNua(g));
        // Adds the unrounded sums, so the printed total may differ by cents from the sum of the
        // printed lines.
        for (int i = 0; i < 5; ++i)
            total.v[i] += g.v[i];
    }
    // Keeps the three closing lines on one page: from 77 they end exactly at 80, from 78 they move
    // to a new page.
    if (linhas + 3 > 80) {
        linha(std::string(135, '-'));
        ++pagina;
        cabecalho();
    }
    conta("|" + traco120 + "|");
    conta("|" + Centro("TOTAL :", 20) + "|" + CincoNua(total));
    conta(std::string(122, '='));
    // Closing flushes the buffered lines, which must be on disk before the caller reads the file.
    std::fclose(f);
    return caminho;
}

// The order matters: the database and folder come first, then the environment and the program's
// connection and session, and only then the first listing.
void Prepara()
{
    TTamanhoMesFiscal tamanho;
    Conexao = CriaBancoMesFiscal(NomeBancoBench("orvalek_bench_listagens"), tamanho);
    Pasta = std::make_unique<QTemporaryDir>();
    qputenv("ORVALEK_HOME", Pasta->filePath(QStringLiteral("programa")).toUtf8());
    qputenv("HOME", Pasta->path().toUtf8()); // the desktop file goes to the run's own folder
    // Reports success without opening anything, so no viewer is launched during the rounds.
    SetUrlOpener([](const QUrl &) { return true; });
    dbvux().SetConnectionString(QByteArray("host=") + PQhost(Conexao) + " port=" + PQport(Conexao) +
                                " dbname=" + PQdb(Conexao) + " user=" + PQuser(Conexao));
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    // Must be the same company that GeraNua binds to $1.
    DefineEmpresaSessao(1);
    ComparaArquivosBench(LeArquivoBench(GeraNosso()),
                         LeArquivoBench(QString::fromStdString(GeraNua())));
}

void BM_RegistroCFOP(benchmark::State &state)
{
    TRodadasAlternadas rodadas("listagem", "nua");
    std::vector<double> cpu, cpuNua;
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                // Each side takes its own CPU reading inside its lambda, so the other side's work
                // stays out of the difference.
                const double antes = CpuProcessoMs();
                GeraNosso();
                cpu.push_back(CpuProcessoMs() - antes);
            },
            [&] {
                const double antes = CpuProcessoMs();
                GeraNua();
                cpuNua.push_back(CpuProcessoMs() - antes);
            });
    }
    state.counters["cpu_listagem_ms"] = MedianaRodadas(cpu);
    state.counters["cpu_nua_ms"] = MedianaRodadas(cpuNua);
    rodadas.Registra(state);
}
// With manual time, the reported figure is the one set through the state during the loop, not the
// library's own clock over both sides together.
BENCHMARK(BM_RegistroCFOP)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Lets the run work without a display. It must be set before the QApplication is constructed,
    // and a platform already chosen in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
