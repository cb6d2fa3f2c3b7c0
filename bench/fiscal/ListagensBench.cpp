// The fiscal text listings of the generated month — 20,000 notes of 10 items of company 1, 70 %
// of them exits — written to the desktop file, each against a bare floor doing the same work:
// the same statements with the same bound values through libpq (every cell read), the same
// groups summed and the same lines and pages composed in plain C++ and written by plain file
// writes. Before the rounds both sides write once and the files are compared byte for byte: the
// run fails if they differ. The sides are alternated round by round; medians.
// - BM_RegistroCFOP: the register by CFOP of the exits (TListagemCFOP).
// - BM_REA: the REA by item and CFOP (TListagemREA), its debit pass over the exits and its
//   credit pass over the clients' returns; the floor sends the listing's four statements
//   (recorded by the statement trace) in one pipeline.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_listagens") is dropped and made by the
// month generator, with the item classes and TARE rates the REA reads (PreparaMesREA).
//     scripts/pg-local run build-bench/bench/fiscal/fiscal_listagens_bench
// Goal: the listing within 2× the floor.

#include "../common/ExecutaBenchmarks.h"
#include "ArquivoBench.h"
#include "ComandosGravados.h"
#include "GeradorMesFiscal.h"
#include "LivroNuaBench.h"
#include "fiscal/exports/ListagemREA.h"
#include "fiscal/listings/ListagemCFOP.h"
#include "platform/system/Processes.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

PGconn *Conexao = nullptr;    // the generator's
PGconn *ConexaoNua = nullptr; // the floors': a fresh backend with the program's session
std::unique_ptr<QTemporaryDir> Pasta;
std::vector<TComandoGravado> ComandosREA; // company, debit, company, credit

QString GeraCFOP()
{
    TListagemCFOP l;
    l.Inicio = InicioMesFiscal();
    l.Fim = FimMesFiscal();
    l.Natureza = QStringLiteral("S");
    l.Especie = QStringLiteral("NF");
    l.GeraListagem(TListagemTextoFiscal::DestinoArquivo);
    return l.CaminhoArquivo();
}

QString GeraREA()
{
    TListagemREA l;
    l.Inicio = InicioMesFiscal();
    l.Fim = FimMesFiscal();
    l.Especie = QStringLiteral("NF");
    l.GeraListagem(TListagemTextoFiscal::DestinoArquivo);
    return l.CaminhoArquivo();
}

// ---- The floors.

// "#,##0.00" of a value as the program formats it: 15 significant digits, then two decimals
// with halves away from zero, thousands by ".", decimals by ",".
std::string ValorNua(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", v);
    std::string t = b;
    const bool negativo = !t.empty() && t[0] == '-';
    if (negativo)
        t.erase(0, 1);
    if (t.find('e') != std::string::npos) {
        std::snprintf(b, sizeof b, "%.2f", std::fabs(v));
        t = b;
    }
    const size_t ponto = t.find('.');
    std::string inteiro = ponto == std::string::npos ? t : t.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? std::string() : t.substr(ponto + 1);
    fracao += "000";
    long long centavos = std::stoll(inteiro) * 100 + std::stoll(fracao.substr(0, 2));
    if (fracao[2] >= '5')
        ++centavos;
    std::string i = std::to_string(centavos / 100);
    for (int p = int(i.size()) - 3; p > 0; p -= 3)
        i.insert(size_t(p), ".");
    std::string d = std::to_string(centavos % 100);
    if (d.size() < 2)
        d = "0" + d;
    return (negativo && centavos ? "-" : "") + i + "," + d;
}

std::string Direita(const std::string &t, size_t largura)
{
    return t.size() >= largura ? t : std::string(largura - t.size(), ' ') + t;
}

std::string Centro(const std::string &t, size_t largura)
{
    if (t.size() >= largura)
        return t;
    const size_t antes = (largura - t.size()) / 2;
    return std::string(antes, ' ') + t + std::string(largura - t.size() - antes, ' ');
}

std::string Esquerda(const std::string &t, size_t largura)
{
    return t.size() >= largura ? t : t + std::string(largura - t.size(), ' ');
}

struct TGrupoNua
{
    double v[5] = {0, 0, 0, 0, 0};
};

std::string CincoNua(const TGrupoNua &g)
{
    std::string s;
    for (const double x : g.v)
        s += Direita(ValorNua(x) + " ", 19) + "|";
    return s;
}

// The company: name, state registration, CNPJ.
struct TEmpresaNua
{
    std::string Nome, Inscricao, Cnpj;
};

// The first six lines of a register of the month: the rule, the title, the company's three
// lines with the page, the rule under them.
std::vector<std::string> CabecalhoPeriodoNua(const std::string &titulo, const TEmpresaNua &e,
                                             int pagina)
{
    char folha[16];
    std::snprintf(folha, sizeof folha, "%06d", pagina);
    std::string cnpj;
    for (const char ch : e.Cnpj)
        if (ch >= '0' && ch <= '9')
            cnpj += ch;
    cnpj = cnpj.substr(0, 2) + "." + cnpj.substr(2, 3) + "." + cnpj.substr(5, 3) + "/" +
           cnpj.substr(8, 4) + "-" + cnpj.substr(12);
    return {std::string(122, '-'),
            "|" + Centro(titulo, 120) + "|",
            "| " + Esquerda(e.Nome, 119) + "|",
            "| " + Esquerda("INSCRICAO ESTADUAL : " + e.Inscricao, 51) +
                Esquerda("C.N.P.J. " + cnpj, 68) + "|",
            "| " + Esquerda(std::string("Folha : ") + folha, 51) +
                Esquerda("Mes ou periodo/Ano : 01/03/2024 a 31/03/2024", 68) + "|",
            "|" + std::string(120, '-') + "|"};
}

// The pages of a listing to a file: at most `porPagina` counted lines, the header's included;
// a line on a full page first breaks it (a rule of 135 hyphens, not counted, then the next
// page's header).
struct TPaginasNua
{
    std::FILE *Arquivo;
    int PorPagina;
    std::function<void()> Cabecalho; // writes the current page's header through Linha
    int Pagina = 1;
    int Linhas = 0;

    void Escreve(const std::string &l)
    {
        std::fwrite(l.data(), 1, l.size(), Arquivo);
        std::fwrite("\r\n", 1, 2, Arquivo);
    }
    void Linha(const std::string &l)
    {
        if (Linhas >= PorPagina)
            NovaPagina();
        Escreve(l);
        ++Linhas;
    }
    void ImprimeCabecalho()
    {
        Linhas = 0;
        Cabecalho();
    }
    void NovaPagina()
    {
        Escreve(std::string(135, '-'));
        ++Pagina;
        ImprimeCabecalho();
    }
};

TEmpresaNua EmpresaNua(const TTabelaNua &r)
{
    return {r.T(0, 0), r.T(0, 1), r.T(0, 2)};
}

std::string GeraCFOPNua()
{
    const std::string caminho = Pasta->filePath(QStringLiteral("nua.txt")).toStdString();
    std::FILE *f = std::fopen(caminho.c_str(), "wb");
    const TEmpresaNua empresa = EmpresaNua(ConsultaNua(
        ConexaoNua, "select pardes, parierg, parcnpjcpf from par where parcod = $1", {"1"}));
    std::map<std::pair<int, double>, TGrupoNua> grupos;
    {
        const TResultadoNua r = ConsultaNua(
            ConexaoNua,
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
            TGrupoNua &g = grupos[{std::atoi(r.T(l, 0)), std::strtod(r.T(l, 1), nullptr)}];
            for (int i = 0; i < 5; ++i)
                g.v[i] += std::strtod(r.T(l, i + 2), nullptr);
        }
    }
    const std::string traco120(120, '-');
    TPaginasNua p{f, 80, {}};
    p.Cabecalho = [&] {
        for (const std::string &l :
             CabecalhoPeriodoNua("REGISTRO  DE  SAIDAS  POR  CFOP", empresa, p.Pagina))
            p.Linha(l);
        p.Linha("|" + Centro("CFOP", 10) + "|" + Centro("ALIQ", 9) + "|" +
                Centro("Valor Contabil", 19) + "|" + Centro("BASE CALC.", 19) + "|" +
                Centro("IMP.DEBITADO", 19) + "|" + Centro("ISENTAS", 19) + "|" +
                Centro("OUTRAS", 19) + "|");
        p.Linha("|" + traco120 + "|");
    };
    p.ImprimeCabecalho();
    TGrupoNua total;
    for (const auto &[chave, g] : grupos) {
        p.Linha("|" + Centro(std::to_string(chave.first), 10) + "|" +
                Direita(ValorNua(chave.second) + " ", 9) + "|" + CincoNua(g));
        for (int i = 0; i < 5; ++i)
            total.v[i] += g.v[i];
    }
    if (p.Linhas + 3 > 80)
        p.NovaPagina();
    p.Linha("|" + traco120 + "|");
    p.Linha("|" + Centro("TOTAL :", 20) + "|" + CincoNua(total));
    p.Linha(std::string(122, '='));
    std::fclose(f);
    return caminho;
}

// SimpleRoundTo(v, -2) as the program's runtime computes it: in long double, halves away from
// zero.
double CentavosNua(double v)
{
    const long double fator = 1.0L / 100.0L, escala = v / fator;
    return double((v < 0 ? std::truncl(escala - 0.5L) : std::truncl(escala + 0.5L)) * fator);
}

struct TValoresNua
{
    double Base = 0, Icms = 0;
};
// Year, month, CFOP, item.
using TGruposREANua = std::map<std::tuple<int, int, int, std::string>, TValoresNua>;

void GruposREANua(const TTabelaNua &r, TGruposREANua &grupos)
{
    for (int l = 0; l < r.Linhas(); ++l) {
        const double valor = r.F(l, 4);
        TValoresNua &g = grupos[{int(r.I(l, 0)), int(r.I(l, 1)), int(r.I(l, 2)), r.T(l, 3)}];
        g.Base += valor;
        g.Icms += valor * r.F(l, 5) / 100;
    }
}

std::string GeraREANua()
{
    size_t celulas = 0;
    const std::vector<PGresult *> r = PipelineGravados(ConexaoNua, ComandosREA, celulas);
    const TResultadoNua empresaDebito(r[0]), itensDebito(r[1]), empresaCredito(r[2]),
        itensCredito(r[3]);
    const TEmpresaNua empresa = EmpresaNua(empresaDebito);
    TGruposREANua debito, credito;
    GruposREANua(itensDebito, debito);
    GruposREANua(itensCredito, credito);

    const std::string caminho = Pasta->filePath(QStringLiteral("rea-nua.txt")).toStdString();
    std::FILE *f = std::fopen(caminho.c_str(), "wb");
    const std::string separador = "|" + std::string(120, '-') + "|";
    const auto colunas = [](const TValoresNua &v) {
        return Direita(ValorNua(v.Base), 27) + "   |" + Direita(ValorNua(v.Icms), 27) + "   |";
    };
    const auto linhaTotal = [&](const std::string &rotulo, const TValoresNua &v) {
        return "|" + Direita(rotulo, 58) + "|" + colunas(v);
    };
    const char *secao = nullptr; // the current section's title
    TPaginasNua p{f, 81, {}};
    const auto linhasSecao = [&] {
        for (const std::string &l :
             {separador, "|" + Centro(secao, 120) + "|", separador,
              "|" + Centro("Mes/Ano", 22) + "|" + Centro("CFOP", 19) + "|" + Centro("Item", 15) +
                  "|" + Centro("Base de C\xE1lculo", 30) + "|" + Centro("ICMS (REA)", 30) + "|",
              separador})
            p.Linha(l);
    };
    p.Cabecalho = [&] {
        for (const std::string &l :
             CabecalhoPeriodoNua("REA - POR  ITEM  E  POR  CFOP", empresa, p.Pagina))
            p.Linha(l);
        if (secao)
            linhasSecao();
    };
    p.ImprimeCabecalho();
    TValoresNua liquido;
    const auto imprimeSecao = [&](const char *titulo, const char *rotulo,
                                  const TGruposREANua &grupos, double sinal) {
        secao = titulo;
        if (p.Linhas >= 76)
            p.NovaPagina();
        else
            linhasSecao();
        TValoresNua total;
        for (const auto &[chave, v] : grupos) {
            const double base = CentavosNua(v.Base), icms = CentavosNua(v.Icms);
            total.Base += base;
            total.Icms += icms;
            liquido.Base += sinal * base;
            liquido.Icms += sinal * icms;
            const auto &[ano, mes, cfop, item] = chave;
            char mesAno[16];
            std::snprintf(mesAno, sizeof mesAno, "%02d/%04d", mes, ano);
            p.Linha("|" + Centro(mesAno, 22) + "|" + Centro(std::to_string(cfop), 19) + "|" +
                    Centro(item, 15) + "|" + colunas(v));
        }
        if (p.Linhas >= 78)
            p.NovaPagina();
        p.Linha(separador);
        p.Linha(linhaTotal(rotulo, total));
    };
    imprimeSecao("D E B I T O", "Debito : ", debito, 1);
    imprimeSecao("C R E D I T O", "Credito : ", credito, -1);
    p.Linha(separador);
    p.Linha(linhaTotal("TOTAL : ", liquido));
    p.Linha(std::string(122, '='));
    std::fclose(f);
    return caminho;
}

void Prepara()
{
    TTamanhoMesFiscal tamanho;
    Conexao = CriaBancoMesFiscal(NomeBancoBench("orvalek_bench_listagens"), tamanho);
    PreparaMesREA(Conexao);
    Pasta = std::make_unique<QTemporaryDir>();
    qputenv("HOME", Pasta->path().toUtf8()); // the desktop file goes to the run's own folder
    SetUrlOpener([](const QUrl &) { return true; });
    AbreProgramaBench(Conexao, *Pasta);
    // The floors' own connection, as the program opens its own: the generator's backend, which
    // loaded the schema and wrote the month, ran the REA's statements slower than a fresh one.
    ConexaoNua = AbreConexaoNuaBench(Conexao);
    ComparaArquivosBench(LeArquivoBench(GeraCFOP()),
                         LeArquivoBench(QString::fromStdString(GeraCFOPNua())));

    GravaComandos(ComandosREA);
    const QByteArray rea = LeArquivoBench(GeraREA());
    SetStatementTrace({});
    if (ComandosREA.size() != 4)
        throw std::runtime_error("o REA não mandou quatro comandos (empresa e itens, duas vezes)");
    ComparaArquivosBench(rea, LeArquivoBench(QString::fromStdString(GeraREANua())));
}

void BM_RegistroCFOP(benchmark::State &state)
{
    RodadasArquivoBench(state, "listagem", GeraCFOP, GeraCFOPNua);
}
BENCHMARK(BM_RegistroCFOP)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_REA(benchmark::State &state)
{
    RodadasArquivoBench(state, "rea", GeraREA, GeraREANua, true);
}
BENCHMARK(BM_REA)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
