// The price grid screen (TFormPreco) on the product generator's 50,000 products, company 1
// with its two books (the derived one linked to the base one), so 100,000 price rows:
//  - BM_Preco_AbreGrade: "&Selecionar" (both statements built and opened) and every price row's
//    calculated columns computed through the cost and pricing policies;
//  - BM_Preco_SQLPuro: the same two statements with the same parameters through bare libpq,
//    every value of every row read;
//  - BM_Preco_RolagemProduto: one move in the products grid (the price rows filtered to the
//    product and its linked book read again);
//  - BM_Preco_SQLPuroRefresco: the bare refresh statement of one product's linked book;
//  - BM_Preco_Gravacao: "&Gravar" of 1,000 changed price rows (500 products in both books):
//    for each row the stored price read, its preco, est and fpe rows written, in one
//    transaction, and the rows unmarked (the changes are made untimed before each run);
//  - BM_Preco_SQLPuroGravacao: the same preco, est and fpe updates through bare libpq,
//    pipelined in one transaction;
//  - BM_Preco_F8InstantaneoSQL: the UPDATE of the instantaneous Ctrl+F8 over a selection of
//    the base book (50,000 price rows), through the screen's statement and filter;
//  - BM_Preco_SQLPuroF8: the bare update of those 50,000 rows (same columns, by book);
//  - BM_Preco_F8InstantaneoComando: the whole Ctrl+F8 as the user runs it: the questions and
//    the password answered by a script, the UPDATE and the new selection of 50,000 rows;
//  - BM_Livro_Seleciona, BM_Livro_SQLPuro: the price-book screen's selection of book 1 and its
//    derived book (100,000 rows, every calculated column read) against its bare statement;
//  - BM_Livro_Gravacao, BM_Livro_SQLPuroGravacao: its save of 1,000 changed rows against the
//    same updates pipelined in one transaction;
//  - BM_Livro_F7, BM_Livro_F11, BM_Livro_LacoPuro: the price-book screen's F7 and F11 (question
//    answered by a script) over a selection of 20,000 cached rows (the family of 10,000
//    products in both books), against a plain loop assigning the future price on every row of
//    the same dataset (each row edited and posted, so its calculated columns and change mark
//    are computed in all three).
// The server is the one libpq finds through the environment; the database is
// $ORVALEK_BENCH_DB (default "orvalek_bench_preco"), dropped and created again.
//     scripts/pg-local run build/bench/products/preco_bench

#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "products/FormPrecificacaoLivro.h"
#include "products/FormPreco.h"
#include "shell/FormMensSenha.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_preco");
}

// The generator's rows made fit for the grid: a tax regime, an address and a PIS/COFINS code
// for the companies, both books in company 1, a tax rule per NCM.
void PreparaBanco()
{
    static bool pronto = false;
    if (pronto)
        return;
    PGconn *conn = CriaBancoBench(Banco());
    TTamanhoProdutos tamanho;
    GeraProdutos(conn, tamanho);
    for (const char *sql :
         {"begin",
          "insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP') on "
          "conflict do nothing",
          "insert into regtrib (regtribcod, regtribdes) values (1, 'NORMAL')",
          "update par set parmuncod = 3550308",
          "update emp set empregtribcod = 1, emppercirpj = 1.2, empperccsll = 1.08, "
          "emppercdespfixa = 3, empaprovcredpiscofins = 'S'",
          "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
          "cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins) values ('01', 1, 1.65, 7.6)",
          "update est set estcstpiscofinscod = '01', estforalinha = 'N', estvlnfultentr = "
          "estcustocompra, estvlfreteultentr = round(estcustocompra * 0.02, 4), "
          "estvlcredicmsultentr = round(estcustocompra * 0.12, 4), estaprovcredicms = 'S', "
          "estvlcredpiscofinsultentr = round(estcustocompra * 0.0925, 4)",
          "update lp set lpempparcod = 1, lppercfrete = 2",
          "insert into gt (gtcod, gtdes, gtaliqicms, gtaliqefet) values (1, 'ICMS 18', 18, 18)",
          "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) select "
          "distinct 1, 'SP', 'SP', proncm, 1 from pro",
          "insert into conf (confempparcod, confnumcasadecpreco) values (1, 4)",
          // The last entry's supplier with its supplier-product rows, so a save writes fpe.
          "insert into par (parcod, pardes) values (10, 'FORNECEDOR')",
          "insert into forn (forparcod) values (10)",
          "update est set estforparcodultentr = 10 where estempparcod = 1",
          "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo, fpefretetipovalor) "
          "select 1, 10, procod, 'P', 'P' from pro",
          // The derived book priced for the products whose rows the save benchmark changes.
          "insert into preco (precolpcod, precoprocod, precodisp, precoperccom, precomargideal, "
          "precovlvendafuturo, precovlvendaatual) select 2, precoprocod, 'S', 3, "
          "precomargideal, precovlvendafuturo, precovlvendaatual from preco where precolpcod = "
          "1 and precoprocod in (select procod from pro order by prodes limit 500)",
          // A family of the first 10,000 products: the price-book screen's bulk commands run
          // over its 20,000 rows (both books).
          "insert into fam (famcod, famdes) values (1, 'BENCH')",
          "update pro set profamcod = 1 where procod <= 10000",
          // The user whose password the instantaneous commands ask.
          "insert into par (parcod, pardes) values (20, 'BENCH')",
          "insert into usu (usulogin, ususenha, usufunparcod) values ('bench', md5('bench'), 20)",
          "commit", "analyze"})
        ExecutaBench(conn, sql);
    PQfinish(conn);
    dbvux().SetConnectionString("dbname=" + Banco());
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    Sessao.CodigoEmpresa = 1;
    Sessao.Login = QStringLiteral("bench");
    Sessao.CodigoUsuario = 20;
    dbvux().Execute(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
    pronto = true;
}

TFormPreco *Tela()
{
    static TFormPreco *tela = nullptr;
    if (!tela) {
        PreparaBanco();
        tela = new TFormPreco;
    }
    return tela;
}

// Reads every price row with its calculated columns.
double CalculaTodas(TFormPreco &f)
{
    TQuery &q = *f.QueryPreco;
    const QString filtro = q.Filter();
    q.SetFiltered(false);
    double soma = 0;
    TField &ideal = q.FieldByName(QStringLiteral("vlvendaideal"));
    TField &margem = q.FieldByName(QStringLiteral("margatual"));
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next())
        soma += ideal.AsFloat() + margem.AsFloat();
    q.EnableControls();
    q.SetFiltered(true);
    return soma;
}

void BM_Preco_AbreGrade(benchmark::State &state)
{
    TFormPreco &f = *Tela();
    for (auto _ : state) {
        f.bbSelClick(nullptr);
        benchmark::DoNotOptimize(CalculaTodas(f));
    }
    state.counters["linhas"] = f.QueryPreco->RecordCount() == 0 ? 0 : 100000;
}
BENCHMARK(BM_Preco_AbreGrade)->Unit(benchmark::kMillisecond)->Iterations(3);

// One statement with its parameters, through libpq alone; every cell read.
int ExecutaPuro(PGconn *conn, const TSQLParametrizado &sql)
{
    const TParsedSql parsed = ParseSqlParams(sql.Texto());
    std::vector<QByteArray> valores;
    for (const QString &nome : parsed.Names) {
        QByteArray v;
        for (const auto &p : sql.Parametros)
            if (p.first.compare(nome, Qt::CaseInsensitive) == 0)
                v = p.second.AsString().toUtf8();
        valores.push_back(v);
    }
    std::vector<const char *> ponteiros;
    for (const QByteArray &v : valores)
        ponteiros.push_back(v.constData());
    PGresult *r = PQexecParams(conn, parsed.Text.constData(), int(ponteiros.size()), nullptr,
                               ponteiros.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro);
    }
    const int linhas = PQntuples(r);
    benchmark::DoNotOptimize(LeTodasCelulas(r));
    PQclear(r);
    return linhas;
}

PGconn *ConexaoPura()
{
    static PGconn *conn = nullptr;
    if (!conn) {
        conn = PQconnectdb(("dbname=" + Banco()).constData());
        if (PQstatus(conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn));
        PQexec(conn, "select set_config('orvalek.empresa', '1', false)");
    }
    return conn;
}

void BM_Preco_SQLPuro(benchmark::State &state)
{
    TFormPreco &f = *Tela();
    if (!f.QueryPreco->Active())
        f.bbSelClick(nullptr);
    PGconn *conn = ConexaoPura();
    int linhas = 0;
    for (auto _ : state) {
        ExecutaPuro(conn, f.SQLProdutos());
        linhas = ExecutaPuro(conn, f.SQLPrecos());
    }
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_Preco_SQLPuro)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Preco_RolagemProduto(benchmark::State &state)
{
    TFormPreco &f = *Tela();
    if (!f.QueryPreco->Active())
        f.bbSelClick(nullptr);
    f.QueryPro->First();
    bool avanca = true;
    for (auto _ : state) {
        if (avanca)
            f.QueryPro->Next();
        else
            f.QueryPro->Prior();
        avanca = !avanca;
        if (f.QueryPreco->RecordCount() != 2)
            state.SkipWithError("expected two price rows per product");
    }
}
BENCHMARK(BM_Preco_RolagemProduto)->Unit(benchmark::kMicrosecond);

void BM_Preco_SQLPuroRefresco(benchmark::State &state)
{
    PreparaBanco();
    PGconn *conn = ConexaoPura();
    const QByteArray sql = "select precolpcod, precovlvendaatual, precovlvendafuturo, "
                           "precomargideal, precodesc, precoaum, precoperccom from preco where "
                           "precoprocod = $1 and precolpcod = any(cast($2 as integer[]))";
    int produto = 1;
    for (auto _ : state) {
        const QByteArray p = QByteArray::number(produto);
        const char *valores[] = {p.constData(), "{2}"};
        PGresult *r = PQexecParams(conn, sql.constData(), 2, nullptr, valores, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(PQntuples(r));
        PQclear(r);
        produto = produto == 1 ? 2 : 1;
    }
}
BENCHMARK(BM_Preco_SQLPuroRefresco)->Unit(benchmark::kMicrosecond);

// The scripted answers of the benchmarks' questions; a dialog without one stops the program.
TScriptedDialogs &Dialogos()
{
    static TScriptedDialogs *dialogos = [] {
        auto *d = new TScriptedDialogs;
        d->OnFailure = [](const QString &falha) {
            throw std::runtime_error("unexpected dialog: " + falha.toStdString());
        };
        return d;
    }();
    return *dialogos;
}

void RespondeSim(int vezes)
{
    for (int i = 0; i < vezes; ++i)
        Dialogos().AnswerForm(QStringLiteral("TFormMens"), mrYes);
}

// The future price of the first `linhas` rows (both books of the first products in the grid's
// order, those the preparation priced in the derived book) moved by
// `delta`: each row marked changed. The screen is left altering.
void MarcaLinhas(TFormPreco &f, int linhas, double delta)
{
    f.tbAlterarClick(nullptr);
    TField &futuro = f.QueryPreco->FieldByName(QStringLiteral("precovlvendafuturo"));
    int marcadas = 0;
    for (f.QueryPro->First(); marcadas < linhas && !f.QueryPro->Eof(); f.QueryPro->Next())
        for (f.QueryPreco->First(); marcadas < linhas && !f.QueryPreco->Eof();
             f.QueryPreco->Next()) {
            f.QueryPreco->Edit();
            futuro.SetAsFloat(futuro.AsFloat() + delta);
            f.QueryPreco->Post();
            ++marcadas;
        }
    f.QueryPro->First();
}

constexpr int LinhasGravadas = 1000;

void BM_Preco_Gravacao(benchmark::State &state)
{
    TFormPreco &f = *Tela();
    if (!f.QueryPreco->Active())
        f.bbSelClick(nullptr);
    double delta = 0.01;
    for (auto _ : state) {
        state.PauseTiming();
        MarcaLinhas(f, LinhasGravadas, delta);
        delta = -delta;
        RespondeSim(1);
        state.ResumeTiming();
        f.tbGravarClick(nullptr);
    }
    state.counters["linhas"] = LinhasGravadas;
}
BENCHMARK(BM_Preco_Gravacao)->Unit(benchmark::kMillisecond)->Iterations(5);

void Executa(PGconn *conn, const char *sql, const std::vector<QByteArray> &valores)
{
    std::vector<const char *> ponteiros;
    for (const QByteArray &v : valores)
        ponteiros.push_back(v.isNull() ? nullptr : v.constData());
    PGresult *r = PQexecParams(conn, sql, int(ponteiros.size()), nullptr, ponteiros.data(), nullptr,
                               nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro);
    }
    PQclear(r);
}

// Statements sent in one libpq pipeline (one round trip), every answer read; the first error
// raised after all are read.
struct TEnvioPuro
{
    const char *sql;
    std::vector<QByteArray> valores;
};

void ExecutaPipeline(PGconn *conn, const std::vector<TEnvioPuro> &envios)
{
    if (!PQenterPipelineMode(conn))
        throw std::runtime_error(PQerrorMessage(conn));
    for (const TEnvioPuro &e : envios) {
        std::vector<const char *> ponteiros;
        for (const QByteArray &v : e.valores)
            ponteiros.push_back(v.isNull() ? nullptr : v.constData());
        if (!PQsendQueryParams(conn, e.sql, int(ponteiros.size()), nullptr, ponteiros.data(),
                               nullptr, nullptr, 0))
            throw std::runtime_error(PQerrorMessage(conn));
    }
    PQpipelineSync(conn);
    std::string erro;
    for (size_t i = 0; i < envios.size(); ++i) {
        PGresult *r = PQgetResult(conn);
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && erro.empty())
            erro = PQresultErrorMessage(r);
        PQclear(r);
        while (PGresult *fim = PQgetResult(conn))
            PQclear(fim);
    }
    PQclear(PQgetResult(conn)); // the sync
    PQexitPipelineMode(conn);
    if (!erro.empty())
        throw std::runtime_error(erro);
}

// The statements of a save of the first 500 products' rows in both books, pipelined in one
// transaction (the floor: the fastest bare way to send the same updates). `estoquePorProduto`: the
// stock and supplier rows once per product (as the shared save now writes them), else once per
// price row.
void GravacaoPura(benchmark::State &state, bool estoquePorProduto)
{
    PreparaBanco();
    PGconn *conn = ConexaoPura();
    // The rows the save writes: both books of the first 500 products, with their stock rows.
    struct TLinha
    {
        QByteArray produto, livro, futuro;
        std::vector<QByteArray> estoque;
    };
    std::vector<TLinha> linhas;
    PGresult *r = PQexec(conn, "select precoprocod, precolpcod, precovlvendafuturo, "
                               "estvlnfultentr, estaprovcredicms, estvlfreteultentr, "
                               "estvlipiultentr, estvlstultentr, estvloutrosultentr, "
                               "estvloutrosdespfornultentr, estcustocompra, "
                               "estvlcredicmsultentr, estperccredicmsultentr, "
                               "estvlcredpiscofinsultentr, estperccredpiscofinsultentr, "
                               "estvldescultentr, estcustoreal, estvlcredipiultentr, "
                               "estperccredipiultentr from preco join est on estprocod = "
                               "precoprocod and estempparcod = 1 where precoprocod in "
                               "(select procod from pro order by prodes limit 500) order by 1, "
                               "2");
    for (int i = 0; i < PQntuples(r); ++i) {
        TLinha l{PQgetvalue(r, i, 0), PQgetvalue(r, i, 1), PQgetvalue(r, i, 2), {}};
        for (int j = 3; j < 19; ++j)
            l.estoque.push_back(PQgetisnull(r, i, j) ? QByteArray()
                                                     : QByteArray(PQgetvalue(r, i, j)));
        linhas.push_back(l);
    }
    PQclear(r);
    if (int(linhas.size()) != LinhasGravadas)
        state.SkipWithError("expected 1,000 price rows");
    double delta = 0.01;
    for (auto _ : state) {
        Executa(conn, "begin", {});
        const QByteArray agora = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8();
        std::vector<TEnvioPuro> envios;
        for (const TLinha &l : linhas) {
            const QByteArray futuro = QByteArray::number(l.futuro.toDouble() + delta, 'f', 4);
            envios.push_back(
                {"update preco set precodisp = $1, precoperccom = $2, precomargideal = $3, "
                 "precovlvendafuturo = $4, precovlvendaatual = $5, precodesc = $6, "
                 "precoaum = $7, precoaltusuparcod = $8, precoalthorario = $9, "
                 "precoperccomercial = $10, acao = $11, precopercoutrasdespvenda = $12, "
                 "precopercncontr = $13 where precolpcod = $14 and precoprocod = $15",
                 {"S", "3", "10", futuro, "10", "0", "0", "20", agora, "1",
                  "ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO", "0", "0", l.livro, l.produto}});
            if (estoquePorProduto && l.livro != "1")
                continue;
            std::vector<QByteArray> estoque = l.estoque;
            estoque.push_back(l.produto);
            estoque.push_back("1");
            envios.push_back(
                {"update est set estvlnfultentr = $1, estaprovcredicms = $2, "
                 "estvlfreteultentr = $3, estvlipiultentr = $4, estvlstultentr = $5, "
                 "estvloutrosultentr = $6, estvloutrosdespfornultentr = $7, "
                 "estcustocompra = $8, estvlcredicmsultentr = $9, "
                 "estperccredicmsultentr = $10, estvlcredpiscofinsultentr = $11, "
                 "estperccredpiscofinsultentr = $12, estvldescultentr = $13, "
                 "estcustoreal = $14, estvlcredipiultentr = $15, estperccredipiultentr = "
                 "$16 where estprocod = $17 and estempparcod = $18",
                 estoque});
            envios.push_back(
                {"update fpe set fpefrete = $1, fpeipi = $2, fpest = $3, fpeoutrasdesp = $4, "
                 "fpeoutrasdespforn = $5, fpefretetipovalor = $6, fpeipitipovalor = $7, "
                 "fpesttipovalor = $8, fpeoutrasdesptipovalor = $9, "
                 "fpeoutrasdespforntipovalor = $10 where fpeforparcod = $11 and fpeprocod = "
                 "$12 and fpeempparcod = $13",
                 {"2", "0", "0", "0", "0", "P", "V", "V", "V", "V", "10", l.produto, "1"}});
        }
        ExecutaPipeline(conn, envios);
        Executa(conn, "commit", {});
        delta = -delta;
    }
    state.counters["linhas"] = double(linhas.size());
}

void BM_Preco_SQLPuroGravacao(benchmark::State &state)
{
    GravacaoPura(state, false);
}
BENCHMARK(BM_Preco_SQLPuroGravacao)->Unit(benchmark::kMillisecond)->Iterations(5);

// The selection of the base book alone: 50,000 price rows.
TFormPreco &SelecionaLivroBase()
{
    TFormPreco &f = *Tela();
    if (f.FrameFormPrecoFiltros1->EditLPCod->Text() != QLatin1String("1") ||
        !f.QueryPreco->Active()) {
        f.FrameFormPrecoFiltros1->EditLPCod->SetText(QStringLiteral("1"));
        f.bbSelClick(nullptr);
    }
    return f;
}

void BM_Preco_F8InstantaneoSQL(benchmark::State &state)
{
    TFormPreco &f = SelecionaLivroBase();
    TSQLParametrizado atribuicao;
    atribuicao.Add(QStringLiteral("update preco set precovlvendaatual = precovlvendafuturo"));
    int linhas = 0;
    for (auto _ : state) {
        const TSQLParametrizado sql = f.SQLAtualizacaoSelecao(atribuicao);
        TQuery comando(&dbvux());
        comando.SQL().SetText(sql.Texto());
        sql.AtribuiParametros(comando);
        comando.ExecSQL();
        linhas = comando.RowsAffected();
    }
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_Preco_F8InstantaneoSQL)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Preco_SQLPuroF8(benchmark::State &state)
{
    PreparaBanco();
    PGconn *conn = ConexaoPura();
    for (auto _ : state) {
        const QByteArray agora = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8();
        Executa(conn,
                "update preco set precovlvendaatual = precovlvendafuturo, precoaltusuparcod = "
                "$1, precoalthorario = $2, acao = $3 where precolpcod = $4",
                {"20", agora, "ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO", "1"});
    }
}
BENCHMARK(BM_Preco_SQLPuroF8)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Preco_F8InstantaneoComando(benchmark::State &state)
{
    TFormPreco &f = SelecionaLivroBase();
    for (auto _ : state) {
        state.PauseTiming();
        f.tbAlterarClick(nullptr);
        RespondeSim(2);
        Dialogos().AnswerForm(QStringLiteral("TFormMensSenha"), [](TForm &form) {
            auto &s = static_cast<TFormMensSenha &>(form);
            s.EditSenha->SetText(QStringLiteral("bench"));
            s.Component<TBitBtn>(QStringLiteral("bbOk"))->Click();
            return mrNone;
        });
        state.ResumeTiming();
        f.AtribuiPrecoFuturoAtualInstantaneo();
    }
    if (Dialogos().PendingAnswers() != 0)
        state.SkipWithError("a question was not asked");
    state.counters["linhas"] = f.QueryPreco->RecordCount() == 0 ? 0 : 50000;
}
BENCHMARK(BM_Preco_F8InstantaneoComando)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the price-book screen (TFormPrecificacaoLivro) on the same data: book 1 and the book
// derived from it, so the selection of book 1 lists 100,000 rows.

TFormPrecificacaoLivro &TelaLivro()
{
    static TFormPrecificacaoLivro *tela = nullptr;
    if (!tela) {
        PreparaBanco();
        tela = new TFormPrecificacaoLivro;
        tela->FrameFormPrecoFiltros1->EditLPCod->SetText(QStringLiteral("1"));
    }
    return *tela;
}

// Every row's calculated columns read.
double CalculaLivro(TFormPrecificacaoLivro &f)
{
    TQuery &q = *f.QueryPreco;
    double soma = 0;
    TField &ideal = q.FieldByName(QStringLiteral("vlvendaideal"));
    TField &margem = q.FieldByName(QStringLiteral("margatual"));
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next())
        soma += ideal.AsFloat() + margem.AsFloat();
    q.EnableControls();
    return soma;
}

void BM_Livro_Seleciona(benchmark::State &state)
{
    TFormPrecificacaoLivro &f = TelaLivro();
    for (auto _ : state) {
        f.bbSelClick(nullptr);
        benchmark::DoNotOptimize(CalculaLivro(f));
    }
    state.counters["linhas"] = f.QueryPreco->RecordCount();
}
BENCHMARK(BM_Livro_Seleciona)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Livro_SQLPuro(benchmark::State &state)
{
    TFormPrecificacaoLivro &f = TelaLivro();
    if (!f.QueryPreco->Active())
        f.bbSelClick(nullptr);
    PGconn *conn = ConexaoPura();
    int linhas = 0;
    for (auto _ : state)
        linhas = ExecutaPuro(conn, f.SQLPrecos());
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_Livro_SQLPuro)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Livro_Gravacao(benchmark::State &state)
{
    TFormPrecificacaoLivro &f = TelaLivro();
    if (!f.QueryPreco->Active())
        f.bbSelClick(nullptr);
    TField &futuro = f.QueryPreco->FieldByName(QStringLiteral("precovlvendafuturo"));
    double delta = 0.01;
    for (auto _ : state) {
        state.PauseTiming();
        // The first 1,000 rows (both books of the first 500 products) changed.
        f.tbAlterarClick(nullptr);
        int marcadas = 0;
        for (f.QueryPreco->First(); marcadas < LinhasGravadas && !f.QueryPreco->Eof();
             f.QueryPreco->Next(), ++marcadas) {
            f.QueryPreco->Edit();
            futuro.SetAsFloat(futuro.AsFloat() + delta);
            f.QueryPreco->Post();
        }
        delta = -delta;
        RespondeSim(1);
        state.ResumeTiming();
        f.tbGravarClick(nullptr);
    }
    state.counters["linhas"] = LinhasGravadas;
}
BENCHMARK(BM_Livro_Gravacao)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Livro_SQLPuroGravacao(benchmark::State &state)
{
    GravacaoPura(state, true);
}
BENCHMARK(BM_Livro_SQLPuroGravacao)->Unit(benchmark::kMillisecond)->Iterations(5);

// The price-book screen on the 20,000 rows of family 1, altering.
TFormPrecificacaoLivro &TelaLivroLote()
{
    static TFormPrecificacaoLivro *tela = nullptr;
    if (!tela) {
        PreparaBanco();
        tela = new TFormPrecificacaoLivro;
        tela->FrameFormPrecoFiltros1->EditLPCod->SetText(QStringLiteral("1"));
        tela->FrameFormPrecoFiltros1->EditFamCod->SetText(QStringLiteral("1"));
        tela->bbSelClick(nullptr);
        tela->tbAlterarClick(nullptr);
        for (int i = 0; i < tela->DBGrid2->Columns().Count(); ++i)
            if (tela->DBGrid2->Columns()[i]->FieldName() == QLatin1String("precovlvendaatual"))
                tela->DBGrid2->SetSelectedIndex(i);
    }
    return *tela;
}

void BM_Livro_F7(benchmark::State &state)
{
    TFormPrecificacaoLivro &f = TelaLivroLote();
    for (auto _ : state) {
        RespondeSim(1);
        f.AtribuiPrecoSugeridoFuturo();
    }
    state.counters["linhas"] = f.QueryPreco->RecordCount();
}
BENCHMARK(BM_Livro_F7)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Livro_F11(benchmark::State &state)
{
    TFormPrecificacaoLivro &f = TelaLivroLote();
    for (auto _ : state) {
        Dialogos().AnswerInput(QStringLiteral("1"));
        f.AjustaPercentual();
    }
    state.counters["linhas"] = f.QueryPreco->RecordCount();
}
BENCHMARK(BM_Livro_F11)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Livro_LacoPuro(benchmark::State &state)
{
    TFormPrecificacaoLivro &f = TelaLivroLote();
    TQuery &q = *f.QueryPreco;
    TField &futuro = q.FieldByName(QStringLiteral("precovlvendafuturo"));
    TField &ideal = q.FieldByName(QStringLiteral("vlvendaideal"));
    for (auto _ : state) {
        // As bare as the screen allows: controls disabled and its per-row scroll work off.
        f.EmLote = true;
        q.DisableControls();
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            futuro.SetAsFloat(ideal.AsFloat());
            q.Post();
        }
        q.EnableControls();
        f.EmLote = false;
    }
    state.counters["linhas"] = q.RecordCount();
}
BENCHMARK(BM_Livro_LacoPuro)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
