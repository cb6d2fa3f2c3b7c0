// The exports for outside systems over the generated month (GeradorMesFiscal.h), each written by
// the program against a bare floor doing the same work: the very statements the program sends,
// recorded once by the data layer's statement trace with their bound values and sent again by
// bare libpq (every cell read), the same lines composed in plain C++ from the text of the
// answers and written by plain file writes. Before the rounds both sides write once and the
// files are compared byte for byte: the run fails if they differ. The two sides are alternated
// round by round in one run; medians.
// - BM_ExportacaoFinanceira: the financial export of the month's titles (one per sale, each with
//   two instalments, a settled document for each but every tenth, one or two settled cash
//   movements per document in a register with an accounting account), TExportacaoFinanceira.
// - BM_Terceiros: "Terceiros.txt" of the month's sales and purchases, TGeradorTerceiros.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_fiscal") is dropped and made by the
// month generator, then given the titles' documents and movements.
//     scripts/pg-local run build/bench/fiscal/fiscal_exportacoes_bench
// Goal: each within 2× its floor.

#include "../common/ExecutaBenchmarks.h"
#include "ArquivoBench.h"
#include "ComandosGravados.h"
#include "GeradorMesFiscal.h"
#include "LarguraFixaNua.h"
#include "fiscal/book/ExportacaoFinanceira.h"
#include "fiscal/exports/GeradorTerceiros.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

PGconn *Conexao = nullptr;
std::unique_ptr<QTemporaryDir> Pasta;
std::vector<TComandoGravado> ComandosExportacao; // titles, documents, movements
std::vector<TComandoGravado> ComandosTerceiros;  // the invoices

// The month's titles open, with an account, their instalments, documents and movements.
void PreparaTitulos(PGconn *conn)
{
    for (const char *sql : {
             "begin",
             "insert into conta (conta_id, conta_descricao, conta_tipo, conta_conta_contabil) "
             "values (90001, 'VENDAS DE MERCADORIAS', 'R', '3.1.01'), (90002, 'OUTRAS "
             "RECEITAS', 'R', null)",
             "insert into cx (cxcod, cxempparcod, cxdes, cx_conta_contabil) values (90001, 1, "
             "'CAIXA GERAL', '1.1.01'), (90002, 1, 'BANCO', '1.1.02')",
             "update cli set clicodcont = '1.1.2.' || (cliparcod % 97), clicodhistcont = "
             "cliparcod % 50 where cliparcod % 3 <> 0",
             "update cpr set cprsta = 'A', cprdemi = nf.nfdtemi, cprdlan = nf.nfdtemi, "
             "cpr_conta_id = case when cprcod % 11 = 0 then 90002 else 90001 end, cprobs = case "
             "when cprcod % 7 = 0 then E'PRIMEIRA LINHA\\r\\n\\r\\nSEGUNDA' when cprcod % 5 = 0 "
             "then 'VENDA A PRAZO' end from nf where nf.nfcod = cpr.cprnfcod",
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv) select "
             "cprempparcod, cprcod, p, round(cprvt / 2, 2) from cpr, generate_series(1, 2) p",
             "insert into doc (doccod, docempparcod, docsta, docdevparcod, doc_notafiscal, "
             "doc_conta_id, docdemi, docv, docdescb, docjurosb, docobs) select cprpgcprcod * 2 + "
             "cprpgcod, 1, case when (cprpgcprcod + cprpgcod) % 10 = 0 then 'LA' else 'BA' end, "
             "cprparcod, cast(cprdocnum as text), cpr_conta_id, cprdemi, cprpgv, case when "
             "cprpgcod = 2 then 1.5 end, case when cprcod % 4 = 0 then 0.75 end, case when "
             "cprcod % 9 = 0 then E'PAGO\\nNO CAIXA' end from cprpg join cpr on cprcod = "
             "cprpgcprcod and cprempparcod = cprpgcprempparcod",
             "select setval('seq_doc', (select max(doccod) from doc))",
             "insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) "
             "select cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgcprcod * 2 + cprpgcod from "
             "cprpg",
             "insert into cxmv (cxmvempparcod, cxmvcxcod, cxmvdoccod, cxmvsta, cxmvtipo, cxmvv, "
             "cxmv_d_conc, cxmvdlanc, cxmvnumdoc, cxmv_conta_id, cxmvobs) select 1, case when "
             "m = 1 then 90001 else 90002 end, doccod, 'B', 'C', docv, docdemi + interval '30 "
             "days', docdemi + interval '30 days', doc_notafiscal, doc_conta_id, case when "
             "doccod % 6 = 0 then 'RECEBIDO' end from doc, generate_series(1, 2) m where docsta "
             "= 'BA' and (m = 1 or doccod % 3 = 0) order by doccod, m",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
}

TOpcoesExportacao OpcoesExportacao()
{
    TOpcoesExportacao o;
    o.Inicio = InicioMesFiscal();
    o.Fim = FimMesFiscal();
    o.Empresa = 1;
    o.Pasta = Pasta->filePath(QStringLiteral("programa"));
    return o;
}

QString CaminhoTerceiros()
{
    return Pasta->filePath(QStringLiteral("Terceiros.txt"));
}

QString ExportaPrograma()
{
    return TExportacaoFinanceira(OpcoesExportacao()).Exporta();
}

void TerceirosPrograma()
{
    TGeradorTerceiros::GeraArquivo(InicioMesFiscal(), FimMesFiscal(), CaminhoTerceiros());
}

// ---- The floors.

// The answers of recorded statements sent again, cleared at the end.
struct TRespostasNua
{
    explicit TRespostasNua(const std::vector<TComandoGravado> &comandos)
    {
        size_t celulas = 0;
        respostas = PipelineGravados(Conexao, comandos, celulas);
        benchmark::DoNotOptimize(celulas);
    }
    ~TRespostasNua()
    {
        for (PGresult *r : respostas)
            PQclear(r);
    }
    TTabelaNua Tabela(size_t i) const { return TTabelaNua{respostas[i]}; }
    std::vector<PGresult *> respostas;
};

// One kind of line of the financial export: its columns by name.
struct TLinhaExportacaoNua
{
    explicit TLinhaExportacaoNua(const TTabelaNua &tabela) : t(tabela)
    {
        const char *nomes[] = {"conta_debito", "conta_credito", "hist_padrao", "compl_hist",
                               "data_lanc",    "valor",         "observacao"};
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = t.Coluna(nomes[i]);
        for (size_t i = 0; i < chave.size(); ++i)
            chave[i] =
                PQfnumber(t.r, std::array{"empresa", "cprcod", "cdecprpgcod", "cdedoccod"}[i]);
    }
    bool Pertence(int l, const TLinhaExportacaoNua &outra, int lo, int n) const
    {
        if (l >= t.Linhas())
            return false;
        for (int i = 0; i < n; ++i)
            if (t.I(l, chave[size_t(i)]) != outra.t.I(lo, outra.chave[size_t(i)]))
                return false;
        return true;
    }
    void Escreve(std::FILE *arquivo, int l, int sequencia) const
    {
        std::string linha = "||||";
        CampoNua(linha, t.T(l, c[0]));
        CampoNua(linha, t.T(l, c[1]));
        CampoNua(linha, t.T(l, c[2]));
        linha += "N|N|";
        CampoNua(linha, t.T(l, c[3]));
        if (!PQgetisnull(t.r, l, c[4])) {
            const char *d = t.T(l, c[4]);
            linha.append(d + 8, 2).append(d + 5, 2).append(d + 2, 2);
        }
        linha += '|';
        if (PQgetisnull(t.r, l, c[5])) {
            linha += "0,00";
        } else {
            for (const char *v = t.T(l, c[5]); *v; ++v)
                linha += *v == '.' ? ',' : *v;
        }
        linha += '|';
        CampoNua(linha, t.T(l, c[6]));
        linha += "N|";
        linha += std::to_string(sequencia);
        linha += "|\r\n";
        std::fwrite(linha.data(), 1, linha.size(), arquivo);
    }
    TTabelaNua t;
    std::array<int, 7> c{};
    std::array<int, 4> chave{};
};

std::string ExportaNua()
{
    const std::string caminho = Pasta->filePath(QStringLiteral("nua.txt")).toStdString();
    const TRespostasNua respostas(ComandosExportacao);
    const TLinhaExportacaoNua titulos(respostas.Tabela(0)), documentos(respostas.Tabela(1)),
        movimentos(respostas.Tabela(2));
    std::FILE *arquivo = std::fopen(caminho.c_str(), "wb");
    const int temDocumento = documentos.t.Coluna("tem_documento");
    int sequencia = 0, d = 0, m = 0;
    for (int l = 0; l < titulos.t.Linhas(); ++l) {
        titulos.Escreve(arquivo, l, ++sequencia);
        for (; documentos.Pertence(d, titulos, l, 2); ++d) {
            if (documentos.t.B(d, temDocumento))
                documentos.Escreve(arquivo, d, ++sequencia);
            for (; movimentos.Pertence(m, documentos, d, 4); ++m)
                movimentos.Escreve(arquivo, m, ++sequencia);
        }
    }
    std::fclose(arquivo);
    return caminho;
}

std::string TerceirosNua()
{
    const std::string caminho = Pasta->filePath(QStringLiteral("nua-terceiros.txt")).toStdString();
    const TRespostasNua respostas(ComandosTerceiros);
    const TTabelaNua t = respostas.Tabela(0);
    const int cDigitos = t.Coluna("digitos"), cDocumento = t.Coluna("parcnpjcpf"),
              cNome = t.Coluna("pardes"), cFantasia = t.Coluna("parfan"), cRua = t.Coluna("rua"),
              cCep = t.Coluna("cep"), cBairro = t.Coluna("bairro"), cMunicipio = t.Coluna("mundes"),
              cUF = t.Coluna("uf"), cNascimento = t.Coluna("dtnasc"), cFone = t.Coluna("fone"),
              cFax = t.Coluna("fax"), cEmail = t.Coluna("paremail"), cSite = t.Coluna("parwww"),
              cInscricao = t.Coluna("ierg"), cRG = t.Coluna("parierg"), cPais = t.Coluna("pais"),
              cPaisIBGE = t.Coluna("paisibge"), cIBGE = t.Coluna("codibgemun");
    std::FILE *arquivo = std::fopen(caminho.c_str(), "wb");
    std::string linha;
    char cep[16];
    for (int l = 0; l < t.Linhas(); ++l) {
        const bool pessoaFisica = !PQgetisnull(t.r, l, cDigitos) && t.I(l, cDigitos) <= 11;
        linha.assign("TRC       ");
        linha += pessoaFisica ? '1' : '0';
        X(linha, 14, Digitos(t.T(l, cDocumento)));
        X(linha, 60, t.T(l, cNome));
        X(linha, 20, t.T(l, cFantasia));
        linha.append(10, ' ');
        X(linha, 60, t.T(l, cRua));
        linha.append(30, ' ');
        const std::string digitos = Digitos(t.T(l, cCep));
        std::snprintf(cep, sizeof cep, "%08lld", digitos.empty() ? 0LL : std::stoll(digitos));
        std::string textoCep(cep);
        textoCep.insert(textoCep.size() - 3, 1, '-');
        X(linha, 9, textoCep);
        X(linha, 30, t.T(l, cBairro));
        X(linha, 30, t.T(l, cMunicipio));
        X(linha, 2, t.T(l, cUF));
        X(linha, 8, t.T(l, cNascimento));
        linha.append(5, ' ');
        X(linha, 10, t.T(l, cFone));
        linha.append(5, ' ');
        X(linha, 10, t.T(l, cFax));
        X(linha, 50, t.T(l, cEmail));
        X(linha, 60, t.T(l, cSite));
        X(linha, 20, t.T(l, cInscricao));
        linha.append(30, ' ');
        X(linha, 18, pessoaFisica ? t.T(l, cRG) : "");
        linha.append(15, ' ');
        linha += '0';
        X(linha, 4, t.T(l, cPais));
        X(linha, 5, t.T(l, cPaisIBGE));
        linha.append(86, ' ');
        X(linha, 10, PQgetisnull(t.r, l, cIBGE) ? "0" : t.T(l, cIBGE));
        if (linha.size() != 613)
            throw std::runtime_error("linha de " + std::to_string(linha.size()) + " no piso");
        linha += "\r\n";
        std::fwrite(linha.data(), 1, linha.size(), arquivo);
    }
    std::fclose(arquivo);
    return caminho;
}

void Prepara()
{
    TTamanhoMesFiscal tamanho;
    Conexao = CriaBancoMesFiscal(NomeBancoBench("orvalek_bench_fiscal"), tamanho);
    PreparaMesROI(Conexao);
    PreparaTitulos(Conexao);
    // The floor's connection as the program's: dates in ISO, no JIT, the company on the session.
    ExecutaBench(Conexao, "set DateStyle to 'ISO, YMD'");
    ExecutaBench(Conexao, "set jit = off");
    ExecutaBench(Conexao, "select set_config('orvalek.empresa', '1', false)");
    Pasta = std::make_unique<QTemporaryDir>();
    AbreProgramaBench(Conexao, *Pasta);
    QDir().mkpath(Pasta->filePath(QStringLiteral("programa")));

    GravaComandos(ComandosExportacao);
    const QString exportacao = ExportaPrograma();
    SetStatementTrace({});
    GravaComandos(ComandosTerceiros);
    TerceirosPrograma();
    SetStatementTrace({});
    if (ComandosExportacao.size() != 3 || ComandosTerceiros.size() != 1)
        throw std::runtime_error("comandos inesperados do programa");
    ComparaArquivosBench(LeArquivoBench(exportacao),
                         LeArquivoBench(QString::fromStdString(ExportaNua())));
    ComparaArquivosBench(LeArquivoBench(CaminhoTerceiros()),
                         LeArquivoBench(QString::fromStdString(TerceirosNua())));
}

void BM_ExportacaoFinanceira(benchmark::State &state)
{
    RodadasArquivoBench(
        state, "exportacao", [] { ExportaPrograma(); }, [] { ExportaNua(); });
}
BENCHMARK(BM_ExportacaoFinanceira)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Terceiros(benchmark::State &state)
{
    RodadasArquivoBench(state, "terceiros", TerceirosPrograma, [] { TerceirosNua(); });
}
BENCHMARK(BM_Terceiros)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
