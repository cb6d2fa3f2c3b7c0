// The price grid screen (TFormPreco) on the product generator's 50,000 products, company 1
// with its two books (the derived one linked to the base one), so 100,000 price rows:
//  - "&Selecionar" (both statements built and opened) and every price row's calculated columns
//    computed through the cost and pricing policies, against the same two statements with the
//    same parameters through bare libpq in one pipeline, every value of every row read;
//  - one move in the products grid (the price rows filtered to the product and its linked book
//    read again), against the bare refresh statement of one product's linked book;
//  - "&Gravar" of 1,000 changed price rows (500 products in both books): for each row the
//    stored price read, its preco, est and fpe rows written, in one transaction, and the rows
//    unmarked (the changes made untimed before each of its sides), against the same preco,
//    est and fpe updates through bare libpq, with their transaction in one pipeline;
//  - the UPDATE of the instantaneous Ctrl+F8 over a selection of the base book (50,000 price
//    rows), through the screen's statement and filter, against the bare update of those rows;
//  - BM_Preco_F8InstantaneoComando: the whole Ctrl+F8 as the user runs it: the questions and
//    the password answered by a script, the UPDATE and the new selection of 50,000 rows;
//  - the price-book screen's selection of book 1 and its derived book (100,000 rows, every
//    calculated column read) against its bare statement, and its save of 1,000 changed rows
//    against the same updates pipelined in one transaction;
//  - the price-book screen's F7 and F11 (question answered by a script) over a selection of
//    20,000 cached rows (the family of 10,000 products in both books), each against a plain
//    loop assigning the future price on every row of the same dataset (each row edited and
//    posted, so its calculated columns and change mark are computed in both).
// Each pair alternates round by round (medians of each side and of the rounds' ratios).
// The server is the one libpq finds through the environment; the database is
// $ORVALEK_BENCH_DB (default "orvalek_bench_preco"), dropped and created again.
//     scripts/pg-local run build/bench/products/preco_bench

#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoNua.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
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

// One statement of the screens with its parameters' values, for libpq.
TInstrucaoNua InstrucaoNua(const TSQLParametrizado &sql)
{
    const TParsedSql parsed = ParseSqlParams(sql.Texto());
    QList<QByteArray> valores;
    for (const QString &nome : parsed.Names) {
        QByteArray v;
        for (const auto &p : sql.Parametros)
            if (p.first.compare(nome, Qt::CaseInsensitive) == 0)
                v = p.second.AsString().toUtf8();
        valores.push_back(v);
    }
    return {parsed.Text, valores};
}

PGconn *ConexaoPura()
{
    static PGconn *conn = nullptr;
    if (!conn) {
        conn = ConectaNua(("dbname=" + Banco()).constData());
        if (PQstatus(conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn));
        PQclear(PQexec(conn, "select set_config('orvalek.empresa', '1', false)"));
    }
    return conn;
}

// `consultas` sent bare in one pipeline, every cell read: the rows of the last one.
int ConsultaPura(const std::vector<TInstrucaoNua> &consultas)
{
    size_t celulas = 0;
    const std::vector<int> linhas = ConsultasEmPipelineNua(ConexaoPura(), consultas, celulas);
    benchmark::DoNotOptimize(celulas);
    return linhas.back();
}

// A screen's "&Selecionar" with every row's calculated columns (`calcula`), alternated round by
// round with its statements sent bare in one pipeline: the bare side's rows of the last one.
template <class Tela, class Calcula>
int SelecaoContraPura(benchmark::State &state, Tela &f, const std::vector<TInstrucaoNua> &consultas,
                      Calcula calcula)
{
    int linhas = 0;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                f.bbSelClick(nullptr);
                benchmark::DoNotOptimize(calcula(f));
            },
            [&] { linhas = ConsultaPura(consultas); });
    rodadas.Registra(state);
    return linhas;
}

// The price grid's selection against its two statements.
void BM_Preco_AbreGradeContraSQLPuro(benchmark::State &state)
{
    TFormPreco &f = *Tela();
    f.bbSelClick(nullptr);
    state.counters["linhas"] = SelecaoContraPura(
        state, f, {InstrucaoNua(f.SQLProdutos()), InstrucaoNua(f.SQLPrecos())}, CalculaTodas);
}
BENCHMARK(BM_Preco_AbreGradeContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();

// One move in the products grid alternated round by round with the bare refresh statement of
// one product's linked book.
void BM_Preco_RolagemContraRefresco(benchmark::State &state)
{
    TFormPreco &f = *Tela();
    if (!f.QueryPreco->Active())
        f.bbSelClick(nullptr);
    f.QueryPro->First();
    PGconn *conn = ConexaoPura();
    const QByteArray sql = "select precolpcod, precovlvendaatual, precovlvendafuturo, "
                           "precomargideal, precodesc, precoaum, precoperccom from preco where "
                           "precoprocod = $1 and precolpcod = any(cast($2 as integer[]))";
    bool avanca = true;
    int produto = 1;
    bool duasLinhas = true;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                if (avanca)
                    f.QueryPro->Next();
                else
                    f.QueryPro->Prior();
                duasLinhas = duasLinhas && f.QueryPreco->RecordCount() == 2;
            },
            [&] {
                PQclear(ExecutaComandoNua(conn, sql, {QByteArray::number(produto), "{2}"}));
            });
        avanca = !avanca;
        produto = produto == 1 ? 2 : 1;
    }
    if (!duasLinhas)
        state.SkipWithError("expected two price rows per product");
    rodadas.Registra(state);
}
BENCHMARK(BM_Preco_RolagemContraRefresco)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200)
    ->UseManualTime();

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

// The bare save of the first 500 products' rows in both books, the floor of the screens' saves:
// the same updates with their transaction in one libpq pipeline. `estoquePorProduto`: the stock
// and supplier rows once per product (as the shared save writes them), else once per price row.
class TGravacaoPura
{
public:
    explicit TGravacaoPura(bool estoquePorProduto) : estoquePorProduto_(estoquePorProduto)
    {
        PreparaBanco();
        PGresult *r =
            PQexec(ConexaoPura(), "select precoprocod, precolpcod, precovlvendafuturo, "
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
            linhas_.push_back(l);
        }
        PQclear(r);
    }

    int Linhas() const { return int(linhas_.size()); }

    // Moves every future price by `delta` and sends the save.
    void Grava(double delta) const
    {
        const QByteArray agora = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8();
        std::vector<TInstrucaoNua> envios{{"begin", {}}};
        for (const TLinha &l : linhas_) {
            const QByteArray futuro = QByteArray::number(l.futuro.toDouble() + delta, 'f', 4);
            envios.push_back(
                {"update preco set precodisp = $1, precoperccom = $2, precomargideal = $3, "
                 "precovlvendafuturo = $4, precovlvendaatual = $5, precodesc = $6, "
                 "precoaum = $7, precoaltusuparcod = $8, precoalthorario = $9, "
                 "precoperccomercial = $10, acao = $11, precopercoutrasdespvenda = $12, "
                 "precopercncontr = $13 where precolpcod = $14 and precoprocod = $15",
                 {"S", "3", "10", futuro, "10", "0", "0", "20", agora, "1",
                  "ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO", "0", "0", l.livro, l.produto}});
            if (estoquePorProduto_ && l.livro != "1")
                continue;
            QList<QByteArray> estoque(l.estoque.begin(), l.estoque.end());
            estoque << l.produto << "1";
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
        envios.push_back({"commit", {}});
        PipelineNua(ConexaoPura(), envios);
    }

private:
    struct TLinha
    {
        QByteArray produto, livro, futuro;
        std::vector<QByteArray> estoque;
    };
    bool estoquePorProduto_;
    std::vector<TLinha> linhas_;
};

// A screen's save (its changes made untimed before each of its sides) alternated round by round
// with the bare save of the same rows.
template <class Marca, class Grava>
void GravacaoContraPura(benchmark::State &state, bool estoquePorProduto, Marca marca, Grava grava)
{
    const TGravacaoPura pura(estoquePorProduto);
    if (pura.Linhas() != LinhasGravadas) {
        state.SkipWithError("expected 1,000 price rows");
        return;
    }
    double deltaTela = 0.01;
    double deltaPura = 0.01;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state)
        rodadas.Rodada(
            state, grava,
            [&] {
                pura.Grava(deltaPura);
                deltaPura = -deltaPura;
            },
            [&] {
                marca(deltaTela);
                deltaTela = -deltaTela;
                RespondeSim(1);
            },
            [] {});
    rodadas.Registra(state);
    state.counters["linhas"] = LinhasGravadas;
}

void BM_Preco_GravacaoContraSQLPuro(benchmark::State &state)
{
    TFormPreco &f = *Tela();
    if (!f.QueryPreco->Active())
        f.bbSelClick(nullptr);
    GravacaoContraPura(
        state, false, [&](double delta) { MarcaLinhas(f, LinhasGravadas, delta); },
        [&] { f.tbGravarClick(nullptr); });
}
BENCHMARK(BM_Preco_GravacaoContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();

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

// The instantaneous Ctrl+F8's update through the screen's statement and filter, alternated
// round by round with the bare update of the same 50,000 rows.
void BM_Preco_F8InstantaneoContraSQLPuro(benchmark::State &state)
{
    TFormPreco &f = SelecionaLivroBase();
    TSQLParametrizado atribuicao;
    atribuicao.Add(QStringLiteral("update preco set precovlvendaatual = precovlvendafuturo"));
    PGconn *conn = ConexaoPura();
    int linhas = 0;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                const TSQLParametrizado sql = f.SQLAtualizacaoSelecao(atribuicao);
                TQuery comando(&dbvux());
                comando.SQL().SetText(sql.Texto());
                sql.AtribuiParametros(comando);
                comando.ExecSQL();
                linhas = comando.RowsAffected();
            },
            [&] {
                const QByteArray agora =
                    QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8();
                PQclear(ExecutaComandoNua(
                    conn,
                    "update preco set precovlvendaatual = precovlvendafuturo, "
                    "precoaltusuparcod = $1, precoalthorario = $2, acao = $3 where precolpcod = "
                    "$4",
                    {"20", agora, "ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO", "1"}));
            });
    rodadas.Registra(state);
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_Preco_F8InstantaneoContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();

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

// The price-book selection against its statement.
void BM_Livro_SelecionaContraSQLPuro(benchmark::State &state)
{
    TFormPrecificacaoLivro &f = TelaLivro();
    f.bbSelClick(nullptr);
    const int linhas = SelecaoContraPura(state, f, {InstrucaoNua(f.SQLPrecos())}, CalculaLivro);
    if (linhas != f.QueryPreco->RecordCount())
        state.SkipWithError("the bare statement gives other rows");
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_Livro_SelecionaContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();

void BM_Livro_GravacaoContraSQLPuro(benchmark::State &state)
{
    TFormPrecificacaoLivro &f = TelaLivro();
    if (!f.QueryPreco->Active())
        f.bbSelClick(nullptr);
    TField &futuro = f.QueryPreco->FieldByName(QStringLiteral("precovlvendafuturo"));
    GravacaoContraPura(
        state, true,
        [&](double delta) {
            // The first 1,000 rows (both books of the first 500 products) changed.
            f.tbAlterarClick(nullptr);
            int marcadas = 0;
            for (f.QueryPreco->First(); marcadas < LinhasGravadas && !f.QueryPreco->Eof();
                 f.QueryPreco->Next(), ++marcadas) {
                f.QueryPreco->Edit();
                futuro.SetAsFloat(futuro.AsFloat() + delta);
                f.QueryPreco->Post();
            }
        },
        [&] { f.tbGravarClick(nullptr); });
}
BENCHMARK(BM_Livro_GravacaoContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();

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

// A plain loop assigning the future price on every row of the dataset (each row edited and
// posted, so its calculated columns and change mark are computed): as bare as the screen
// allows, controls disabled and its per-row scroll work off.
void LacoPuro(TFormPrecificacaoLivro &f)
{
    TQuery &q = *f.QueryPreco;
    TField &futuro = q.FieldByName(QStringLiteral("precovlvendafuturo"));
    TField &ideal = q.FieldByName(QStringLiteral("vlvendaideal"));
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

// A bulk command of the price-book screen (its question answered untimed) alternated round by
// round with the plain loop over the same rows.
template <class Comando, class Responde>
void ComandoContraLaco(benchmark::State &state, Comando comando, Responde responde)
{
    TFormPrecificacaoLivro &f = TelaLivroLote();
    TRodadasAlternadas rodadas("tela", "laco");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { comando(f); }, [&] { LacoPuro(f); }, responde, [] {});
    rodadas.Registra(state);
    state.counters["linhas"] = f.QueryPreco->RecordCount();
}

void BM_Livro_F7ContraLaco(benchmark::State &state)
{
    ComandoContraLaco(
        state, [](TFormPrecificacaoLivro &f) { f.AtribuiPrecoSugeridoFuturo(); },
        [] { RespondeSim(1); });
}
BENCHMARK(BM_Livro_F7ContraLaco)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

void BM_Livro_F11ContraLaco(benchmark::State &state)
{
    ComandoContraLaco(
        state, [](TFormPrecificacaoLivro &f) { f.AjustaPercentual(); },
        [] { Dialogos().AnswerInput(QStringLiteral("1")); });
}
BENCHMARK(BM_Livro_F11ContraLaco)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

} // namespace
