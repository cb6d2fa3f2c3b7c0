// The product administration on the product generator's 50,000 products (with their department
// and, in each company, a principal supplier), completed with what its selection joins: the
// company's tax regime and city, the suppliers' city, a PIS/COFINS code of the regime, an
// application on every stock row and a tax group for every NCM inside the state.
//  - "Selecionar" without filters and without a limit, as the user runs it (both statements
//    built, every row of the grid and of the last-receipt list fetched), alternated round by
//    round with the same two statements with the same parameters through bare libpq in one
//    pipeline, every value of every row read;
//  - "&Aplicar" of four fields (brand, application, IPI rate, address) to the first 1,000 rows
//    ticked, questions answered, in the screen's transaction, alternated with the same writes as
//    bare updates (one per table for the 1,000 products) through libpq in one pipeline;
//  - BM_Aplicar_SQLPorProduto: for reference, one update per table and product in one
//    transaction.
// Medians of each side and of the rounds' ratios.
// The server is the one libpq finds through the environment; the database is
// $ORVALEK_BENCH_DB (default "orvalek_bench_admproduto"), dropped and created again.
//     scripts/pg-local run build/bench/products/products_admproduto_bench

#include "../common/ConexaoNua.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "products/FormAdmProduto.h"
#include "products/RegistroProdutos.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>
#include <vector>

namespace {

const TTamanhoProdutos Tamanho;
constexpr int Marcados = 1000;

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_admproduto");
}

PGconn *ConexaoPura()
{
    static PGconn *conn = nullptr;
    if (!conn) {
        conn = ConectaNua(("dbname=" + Banco()).constData());
        if (PQstatus(conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn));
    }
    return conn;
}

TFormAdmProduto *Tela()
{
    static TFormAdmProduto *tela = nullptr;
    if (!tela) {
        PGconn *conn = CriaBancoBench(Banco());
        GeraProdutos(conn, Tamanho);
        GeraFornecedoresProdutos(conn, Tamanho);
        for (const char *sql :
             {"begin",
              "insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP') "
              "on conflict do nothing",
              "update par set parmuncod = 3550308",
              "insert into regtrib (regtribcod, regtribdes) values (1, 'NORMAL') on conflict do "
              "nothing",
              "update emp set empregtribcod = 1",
              "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, "
              "cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins, cstpiscofins_regtribcod, "
              "cstpiscofins_nat) values ('01', 'TRIBUTAVEL', 1.65, 7.6, 1, 'S')",
              "insert into app (appcod, appdes, appsigla) values (1, 'REVENDA', 'RE')",
              "update est set estappcod = 1, estcstpiscofinscod = '01', estforalinha = 'N'",
              "insert into gt (gtcod, gtdes, gtcst, gtaliqicms, gtpercrbcicms, gtaliqiva) values "
              "(1, 'TRIBUTADO', '00', 18, 0, 0)",
              "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
              "select distinct 1, 'SP', 'SP', proncm, 1 from pro",
              "commit", "analyze"})
            ExecutaBench(conn, sql);
        PQfinish(conn);
        dbvux().SetConnectionString("dbname=" + Banco());
        dbvux().Open();
        TControleTransacao::DefinirBanco(&dbvux());
        RegistrarParesColunasProdutos();
        Sessao.CodigoEmpresa = 1;
        dbvux().Execute(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
        tela = new TFormAdmProduto;
        tela->EditNumRegistros->SetText(QString());
    }
    return tela;
}

// The statement as the screen last built it, with its parameters' values.
struct TSQLPuro
{
    QByteArray texto;
    std::vector<QByteArray> valores;
    std::vector<const char *> ponteiros;
};

TSQLPuro SQLDe(TQuery *q)
{
    TSQLPuro r;
    const TParsedSql sql = ParseSqlParams(q->SQL().Text());
    r.texto = sql.Text;
    for (const QString &nome : sql.Names)
        r.valores.push_back(q->Params().ParamByName(nome).AsString().toUtf8());
    for (const QByteArray &v : r.valores)
        r.ponteiros.push_back(v.constData());
    return r;
}

// "Selecionar" alternated round by round with its two statements sent bare through libpq in
// one pipeline, every value of every row read.
void BM_Selecao_TelaContraSQLPuro(benchmark::State &state)
{
    TFormAdmProduto &f = *Tela();
    f.tbSelecionar->Click();
    std::vector<TInstrucaoNua> consultas;
    for (TQuery *q : {f.QueryPro, f.QProRell}) {
        const TSQLPuro c = SQLDe(q);
        consultas.push_back({c.texto, QList<QByteArray>(c.valores.begin(), c.valores.end())});
    }
    PGconn *conn = ConexaoPura();
    std::vector<int> linhas;
    size_t celulas = 0;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { f.tbSelecionar->Click(); },
            [&] { linhas = ConsultasEmPipelineNua(conn, consultas, celulas); });
    benchmark::DoNotOptimize(celulas);
    if (f.QueryPro->RecordCount() != Tamanho.Produtos || linhas.empty() ||
        linhas.front() != Tamanho.Produtos)
        state.SkipWithError("the selection does not list every product");
    rodadas.Registra(state);
    state.counters["linhas"] = f.QueryPro->RecordCount();
}
BENCHMARK(BM_Selecao_TelaContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->UseManualTime();

// The first 1,000 rows ticked (once) and the four values typed.
TFormAdmProduto &TelaMarcada()
{
    TFormAdmProduto &f = *Tela();
    static bool marcada = false;
    if (!marcada) {
        f.tbSelecionar->Click();
        TField &chk = f.QueryPro->FieldByName(QStringLiteral("chk"));
        f.QueryPro->First();
        for (int i = 0; i < Marcados && !f.QueryPro->Eof(); ++i, f.QueryPro->Next()) {
            f.QueryPro->Edit();
            chk.SetAsString(QStringLiteral("X"));
            f.QueryPro->Post();
        }
        f.EditAMarcaCod->SetText(QStringLiteral("2"));
        f.EditAAppCod->SetText(QStringLiteral("1"));
        f.EditAAliqIPI->SetText(QStringLiteral("12,5"));
        f.DBEditEndereco->SetText(QStringLiteral("A-1"));
        marcada = true;
    }
    return f;
}

QByteArray ProdutosMarcados(TFormAdmProduto &f)
{
    QByteArray lista = "{";
    TField &chk = f.QueryPro->FieldByName(QStringLiteral("chk"));
    for (f.QueryPro->First(); !f.QueryPro->Eof(); f.QueryPro->Next())
        if (chk.AsString() == u"X")
            lista += (lista.size() > 1 ? "," : "") +
                     f.QueryPro->FieldByName(QStringLiteral("procod")).AsString().toUtf8();
    return lista + "}";
}

// "&Aplicar" alternated round by round with the same writes as bare updates (one per table for
// the 1,000 products), sent with their transaction through libpq in one pipeline.
void BM_Aplicar_TelaContraSQLPuro(benchmark::State &state)
{
    TFormAdmProduto &f = TelaMarcada();
    const QString final =
        QStringLiteral("Número de Produtos alterados: ") + QString::number(Marcados);
    const QByteArray lista = ProdutosMarcados(f);
    const std::vector<TInstrucaoNua> nua{
        {"begin", {}},
        {"update pro set promarcascod = 2 where procod = any(cast($1 as integer[]))", {lista}},
        {"update est set estappcod = 1, estendresumido = 'A-1', estaliqipi = 12.5 where "
         "estprocod = any(cast($1 as integer[])) and estempparcod = 1",
         {lista}},
        {"commit", {}}};
    PGconn *conn = ConexaoPura();
    QString mensagem;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                TScriptedDialogs dialogs;
                dialogs.AnswerForm(QStringLiteral("TFormMens"), mrYes);
                dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
                f.bbAplicar->Click();
                mensagem = dialogs.LastShown();
            },
            [&] { PipelineNua(conn, nua); });
    if (!mensagem.contains(final))
        state.SkipWithError(qPrintable(mensagem));
    rodadas.Registra(state);
}
BENCHMARK(BM_Aplicar_TelaContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();

void ExecutaPuro(benchmark::State &state, PGconn *conn, const char *sql,
                 const std::vector<const char *> &valores)
{
    PGresult *r =
        PQexecParams(conn, sql, int(valores.size()), nullptr, valores.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        state.SkipWithError(PQresultErrorMessage(r));
    PQclear(r);
}

void BM_Aplicar_SQLPorProduto(benchmark::State &state)
{
    TFormAdmProduto &f = TelaMarcada();
    QList<QByteArray> produtos;
    TField &chk = f.QueryPro->FieldByName(QStringLiteral("chk"));
    for (f.QueryPro->First(); !f.QueryPro->Eof(); f.QueryPro->Next())
        if (chk.AsString() == u"X")
            produtos << f.QueryPro->FieldByName(QStringLiteral("procod")).AsString().toUtf8();
    PGconn *conn = ConexaoPura();
    for (auto _ : state) {
        ExecutaPuro(state, conn, "begin", {});
        for (const QByteArray &p : produtos) {
            ExecutaPuro(state, conn, "update pro set promarcascod = 2 where procod = $1",
                        {p.constData()});
            ExecutaPuro(state, conn,
                        "update est set estappcod = 1, estendresumido = 'A-1', estaliqipi = "
                        "12.5 where estprocod = $1 and estempparcod = 1",
                        {p.constData()});
        }
        ExecutaPuro(state, conn, "commit", {});
    }
}
BENCHMARK(BM_Aplicar_SQLPorProduto)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
