// The ROI file (records 10, 11, 50, 52, 53, 54, 75 and 90) of the generated month — 20,000 notes
// of 10 items of company 1 and the products of its stock — written by TGeradorROI, against a
// bare floor doing the same work: the same rows read through libpq (the very statements the
// writer sends, one per record family, recorded once by the data layer's statement trace with
// their bound values and sent in one pipeline, every cell read), the same lines composed in
// plain C++ from the text of the answers and written by plain file writes. Before the rounds both
// sides write once and the files are compared byte for byte: the run fails if they differ. The
// two sides are alternated round by round in one run; medians.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_fiscal") is dropped and made by the
// month generator (GeradorMesFiscal.h), then given what the ROI file reads beyond the Sintegra
// file (PreparaMesROI).
//     scripts/pg-local run build/bench/fiscal/fiscal_roi_bench
// Goal: the writer within 2× the floor.

#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "ArquivoBench.h"
#include "ComandosGravados.h"
#include "GeradorMesFiscal.h"
#include "LarguraFixaNua.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "fiscal/exports/GeradorROI.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/MathUtils.h"

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

PGconn *Conexao = nullptr;
std::unique_ptr<QTemporaryDir> Pasta;
std::unique_ptr<TGeradorROI> Gerador;

// The writer's statements of one run, in the order it sends them.
enum {
    RRelogio,
    RCnpj,
    R10,
    R11,
    R50,
    R52,
    R53,
    R54Saidas,
    R54Devolucoes,
    R75,
    R90,
    RTotalConsultas
};
std::vector<TComandoGravado> Consultas;

void ComparaSaidas();

void Prepara()
{
    TTamanhoMesFiscal tamanho;
    Conexao = CriaBancoMesFiscal(NomeBancoBench("orvalek_bench_fiscal"), tamanho);
    PreparaMesROI(Conexao);
    // The floor's connection as the program's: dates in ISO, no JIT, the company on the session
    // (the packagings' view reads it).
    ExecutaBench(Conexao, "set DateStyle to 'ISO, YMD'");
    ExecutaBench(Conexao, "set jit = off");
    ExecutaBench(Conexao, "select set_config('orvalek.empresa', '1', false)");
    Pasta = std::make_unique<QTemporaryDir>();
    AbreProgramaBench(Conexao, *Pasta);
    Gerador = std::make_unique<TGeradorROI>();
    TParametrosROI &p = Gerador->Parametros;
    p.Inicio = QDateTime(InicioMesFiscal(), QTime(0, 0));
    p.Fim = QDateTime(FimMesFiscal(), QTime(23, 59, 59));
    p.Finalidade = 0;
    p.Registro75 = true;
    p.Pasta = Pasta->path();
    GravaComandos(Consultas);
    QFile::remove(Gerador->GeraArquivo());
    SetStatementTrace({});
    if (std::getenv("ORVALEK_BENCH_STATEMENTS") || Consultas.size() != RTotalConsultas)
        for (const TComandoGravado &c : Consultas)
            std::fprintf(stderr, "%s\n", c.Sql.left(140).constData());
    if (Consultas.size() != RTotalConsultas)
        throw std::runtime_error("o gerador mandou " + std::to_string(Consultas.size()) +
                                 " comandos em vez de " + std::to_string(RTotalConsultas));
    ComparaSaidas();
}

// ---- The floor.

// The groups of 50 and 52: CFOP and the exact rate.
struct TGrupoAliquotaNua
{
    long cfop;
    double aliquota, total, base, icms, isento, outras;
};

// A family of records summed by invoice (50, 52, 53): `acumula(grupos, l)` for every row of an
// invoice (its consecutive rows), then one line per group, the last group created first, each
// of the type, the party's fields of the invoice's last row and `campos(linha, l, grupo)`. The
// lines written.
template <typename Grupo, typename Acumula, typename Campos>
int AgrupadoNua(std::FILE *arquivo, int &linhas, const char *tipo, const TTabelaNua &t,
                Acumula acumula, Campos campos)
{
    const int cNota = t.Coluna("nfcod"), cCnpj = t.Coluna("parcnpjcpf"),
              cInscricao = t.Coluna("parierg"), cData = t.Coluna("nfdemi"),
              cUF = t.Coluna("ufsigla");
    std::vector<Grupo> grupos;
    std::string linha;
    int escritas = 0;
    for (int l = 0; l < t.Linhas();) {
        const long nota = t.I(l, cNota);
        for (; l < t.Linhas() && t.I(l, cNota) == nota; ++l)
            acumula(grupos, l);
        const int u = l - 1;
        for (auto g = grupos.rbegin(); g != grupos.rend(); ++g) {
            linha = tipo;
            X(linha, 14, t.T(u, cCnpj));
            X(linha, 14, Digitos(t.T(u, cInscricao)));
            Data(linha, t.T(u, cData));
            X(linha, 2, t.T(u, cUF));
            campos(linha, u, *g);
            EscreveNua(arquivo, linha, linhas);
            ++escritas;
        }
        grupos.clear();
    }
    return escritas;
}

// The items of 50 and 52 by CFOP and exact rate: total with the apportioned expenses and the
// retained ICMS, less the discount; the ICMS as rate / 100 × base.
struct TAcumulaAliquotaNua
{
    const TTabelaNua &t;
    int cCfop = t.Coluna("nfigtcfopcod"), cAliquota = t.Coluna("nfialiqicms"),
        cTotal = t.Coluna("nfivt"), cDespesas = t.Coluna("nfivdesprat"),
        cRetido = t.Coluna("nfivret"), cDesconto = t.Coluna("nfivdesc"),
        cBase = t.Coluna("nfivbcicms"), cIsento = t.Coluna("nfivisento"),
        cOutras = t.Coluna("nfivoutros");

    void operator()(std::vector<TGrupoAliquotaNua> &grupos, int l) const
    {
        const double aliquota = t.F(l, cAliquota), base = t.F(l, cBase);
        TGrupoAliquotaNua &g =
            GrupoNua(grupos, TGrupoAliquotaNua{t.I(l, cCfop), aliquota, 0, 0, 0, 0, 0},
                     [](const TGrupoAliquotaNua &a, const TGrupoAliquotaNua &b) {
                         return a.cfop == b.cfop && a.aliquota == b.aliquota;
                     });
        g.total += t.F(l, cTotal) + t.F(l, cDespesas) + t.F(l, cRetido) - t.F(l, cDesconto);
        g.base += base;
        g.icms += aliquota / 100 * base;
        g.isento += t.F(l, cIsento);
        g.outras += t.F(l, cOutras);
    }
};

std::string GeraNua()
{
    const std::string caminho = Pasta->filePath(QStringLiteral("nua.txt")).toStdString();
    std::FILE *arquivo = std::fopen(caminho.c_str(), "wb");
    size_t celulas = 0;
    const std::vector<PGresult *> respostas = PipelineGravados(Conexao, Consultas, celulas);
    benchmark::DoNotOptimize(celulas);
    const auto limpa = qScopeGuard([&respostas] {
        for (PGresult *r : respostas)
            PQclear(r);
    });
    const auto tabela = [&respostas](int i) { return TTabelaNua{respostas[size_t(i)]}; };
    const std::string hoje = std::string(tabela(RRelogio).T(0, 0), 10);
    int linhas = 0;
    std::string linha;
    linha.reserve(128);

    {
        const TTabelaNua e = tabela(R10);
        for (int l = 0; l < e.Linhas(); ++l) {
            linha = "10";
            X(linha, 14, e.T(l, 0));
            X(linha, 14, e.T(l, 1));
            X(linha, 35, e.T(l, 2));
            X(linha, 30, e.T(l, 3));
            X(linha, 2, e.T(l, 4));
            NDigitos(linha, 10, e.T(l, 5));
            linha += "2024030120240331001";
            EscreveNua(arquivo, linha, linhas);
        }
    }
    {
        const TTabelaNua e = tabela(R11);
        for (int l = 0; l < e.Linhas(); ++l) {
            linha = "11";
            X(linha, 34, e.T(l, 0));
            linha += "00000";
            linha.append(22, ' ');
            X(linha, 15, e.T(l, 1));
            NDigitos(linha, 8, e.T(l, 2));
            X(linha, 28, e.T(l, 3));
            linha += "000000000000";
            EscreveNua(arquivo, linha, linhas);
        }
    }
    int contagem50 = 0, contagem52 = 0, contagem53 = 0, contagem54 = 0, contagem75 = 0;
    {
        const TTabelaNua t = tabela(R50);
        const int cSerie = t.Coluna("nfserie"), cNumero = t.Coluna("nfnum"),
                  cContribuinte = t.Coluna("contribuinte");
        contagem50 = AgrupadoNua<TGrupoAliquotaNua>(
            arquivo, linhas, "50", t, TAcumulaAliquotaNua{t},
            [&](std::string &linha, int l, const TGrupoAliquotaNua &g) {
                linha += "01";
                X(linha, 3, t.T(l, cSerie));
                N(linha, 6, t.I(l, cNumero));
                N(linha, 4, g.cfop);
                X(linha, 1, t.T(l, cContribuinte));
                for (const double valor : {g.total, g.base, g.icms, g.isento, g.outras})
                    N(linha, 13, Escala(valor, 2));
                N(linha, 4, Escala(g.aliquota, 2));
                linha += ' ';
            });
    }
    {
        const TTabelaNua t = tabela(R52);
        const int cSerie = t.Coluna("nfserie"), cNumero = t.Coluna("nfnum"),
                  cSerieDevolvida = t.Coluna("nfdevserie"), cNumeroDevolvido = t.Coluna("nfdevnum"),
                  cCfopDevolvido = t.Coluna("cfopdev"), cAliquotaDevolvida = t.Coluna("aliqdev");
        contagem52 = AgrupadoNua<TGrupoAliquotaNua>(
            arquivo, linhas, "52", t, TAcumulaAliquotaNua{t},
            [&](std::string &linha, int l, const TGrupoAliquotaNua &g) {
                linha += "01";
                X(linha, 3, t.T(l, cSerie));
                N(linha, 6, t.I(l, cNumero));
                N(linha, 4, g.cfop);
                N(linha, 4, Escala(g.aliquota, 2));
                for (const double valor : {g.total, g.base, g.icms})
                    N(linha, 13, Escala(valor, 2));
                linha += "01";
                X(linha, 3, t.T(l, cSerieDevolvida));
                N(linha, 6, t.I(l, cNumeroDevolvido));
                N(linha, 4, t.I(l, cCfopDevolvido));
                N(linha, 4, Escala(t.F(l, cAliquotaDevolvida), 2));
                linha.append(9, ' ');
            });
    }
    {
        struct TGrupo
        {
            long cfop;
            double base, retido;
        };
        const TTabelaNua t = tabela(R53);
        const int cSerie = t.Coluna("nfserie"), cNumero = t.Coluna("nfnum"),
                  cContribuinte = t.Coluna("contribuinte"), cCfop = t.Coluna("nfigtcfopcod"),
                  cBase = t.Coluna("nfivbcicmsret"), cRetido = t.Coluna("nfivret");
        contagem53 = AgrupadoNua<TGrupo>(
            arquivo, linhas, "53", t,
            [&](std::vector<TGrupo> &grupos, int l) {
                TGrupo &g =
                    GrupoNua(grupos, TGrupo{t.I(l, cCfop), 0, 0},
                             [](const TGrupo &a, const TGrupo &b) { return a.cfop == b.cfop; });
                g.base += t.F(l, cBase);
                g.retido += t.F(l, cRetido);
            },
            [&](std::string &linha, int l, const TGrupo &g) {
                linha += "01";
                X(linha, 3, t.T(l, cSerie));
                N(linha, 6, t.I(l, cNumero));
                N(linha, 4, g.cfop);
                X(linha, 1, t.T(l, cContribuinte));
                N(linha, 13, Escala(g.base, 2));
                N(linha, 13, Escala(g.retido, 2));
                linha += "0000000000000";
                linha.append(31, ' ');
            });
    }
    for (const int familia : {R54Saidas, R54Devolucoes}) {
        const TTabelaNua t = tabela(familia);
        const int cNota = t.Coluna("nfcod"), cNumero = t.Coluna("nfnum"),
                  cSerie = t.Coluna("nfserie"), cCnpj = t.Coluna("parcnpjcpf"),
                  cCfop = t.Coluna("nfigtcfopcod"), cCst = t.Coluna("nfigtcst"),
                  cItem = t.Coluna("nfiitem"), cProduto = t.Coluna("nfipprocod"),
                  cQuantidade = t.Coluna("nfiqtde"), cTotal = t.Coluna("nfivt"),
                  cDespesas = t.Coluna("nfivdesprat"), cBase = t.Coluna("nfivbcicms"),
                  cBaseST = t.Coluna("nfivbcicmsret"), cIPI = t.Coluna("nfivipi"),
                  cAliquota = t.Coluna("nfialiqicms");
        long anterior = 0;
        int numero = 0;
        for (int l = 0; l < t.Linhas(); ++l) {
            const long nota = t.I(l, cNota);
            numero = nota == anterior ? numero + 1 : 1;
            anterior = nota;
            linha = "54";
            X(linha, 14, t.T(l, cCnpj));
            linha += "01";
            X(linha, 3, t.T(l, cSerie));
            N(linha, 6, t.I(l, cNumero));
            N(linha, 4, t.I(l, cCfop));
            X(linha, 3, t.T(l, cCst));
            N(linha, 3, numero);
            X(linha, 2, t.T(l, cItem));
            X(linha, 12, t.T(l, cProduto));
            N(linha, 11, Escala(t.F(l, cQuantidade), 3));
            N(linha, 12, Escala(t.F(l, cTotal) + t.F(l, cDespesas), 2));
            linha += "000000000000";
            N(linha, 12, Escala(t.F(l, cBase), 2));
            N(linha, 12, Escala(t.F(l, cBaseST), 2));
            N(linha, 12, Escala(t.F(l, cIPI), 2));
            N(linha, 4, Escala(t.F(l, cAliquota), 2));
            EscreveNua(arquivo, linha, linhas);
            ++contagem54;
        }
    }
    {
        const TTabelaNua t = tabela(R75);
        const int cProduto = t.Coluna("procod"), cSecao = t.Coluna("segdes"),
                  cMarca = t.Coluna("marcasdes"), cEmbalagem = t.Coluna("ssegdes"),
                  cUnidade = t.Coluna("uveun"), cMultiplo = t.Coluna("uvemult"),
                  cItem = t.Coluna("estitem"), cPreco = t.Coluna("tp_preco_venda"),
                  cCst = t.Coluna("gtcst"), cAliquota = t.Coluna("gtaliqicms"),
                  cReducao = t.Coluna("gtpercrbcicms"), cAliquotaST = t.Coluna("gtaliqicmsret");
        std::string descricao;
        for (int l = 0; l < t.Linhas(); ++l) {
            const double preco =
                t.F(l, cAliquotaST) > 0 ? RoundTo(t.F(l, cPreco) * t.F(l, cMultiplo), -2) : 0.0;
            descricao.assign(t.T(l, cSecao)).append(1, ' ').append(t.T(l, cMarca));
            descricao.append(1, ' ').append(t.T(l, cEmbalagem));
            linha = "75";
            Data(linha, hoje.c_str());
            Data(linha, hoje.c_str());
            X(linha, 12, t.T(l, cProduto));
            linha.append(8, ' ');
            X(linha, 53, descricao);
            X(linha, 6, t.T(l, cUnidade));
            X(linha, 2, t.T(l, cItem));
            X(linha, 3, t.T(l, cCst));
            linha += "0000";
            N(linha, 4, Escala(t.F(l, cAliquota), 2));
            N(linha, 4, Escala(t.F(l, cReducao), 2));
            N(linha, 12, Escala(preco, 2));
            EscreveNua(arquivo, linha, linhas);
            ++contagem75;
        }
    }
    {
        const TTabelaNua e = tabela(R90);
        linha = "90";
        X(linha, 14, e.T(0, 0));
        X(linha, 14, e.T(0, 1));
        linha += "10000000011100000001";
        const char *const tipos[] = {"50", "52", "53", "54", "75"};
        const int contagens[] = {contagem50, contagem52, contagem53, contagem54, contagem75};
        int total = 3;
        for (int i = 0; i < 5; ++i) {
            linha += tipos[i];
            N(linha, 8, contagens[i]);
            total += contagens[i];
        }
        linha += "00000000000000000";
        N(linha, 8, total);
        linha += '1';
        EscreveNua(arquivo, linha, linhas);
    }
    std::fclose(arquivo);
    return caminho;
}

// The writer's file of one run (the previous one removed first: its name carries the server's
// clock, as the floor's fixed name is written over).
QString UltimoArquivo;

void GeraROI()
{
    if (!UltimoArquivo.isEmpty())
        QFile::remove(UltimoArquivo);
    UltimoArquivo = Gerador->GeraArquivo();
}

void ComparaSaidas()
{
    GeraROI();
    ComparaArquivosBench(LeArquivoBench(UltimoArquivo),
                         LeArquivoBench(QString::fromStdString(GeraNua())));
}

void BM_ROIAlternado(benchmark::State &state)
{
    RodadasArquivoBench(
        state, "roi", GeraROI, [] { GeraNua(); }, true);
}
BENCHMARK(BM_ROIAlternado)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
