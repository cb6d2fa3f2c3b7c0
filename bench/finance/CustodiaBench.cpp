// Cheque custody of 300 cheques grouped into one movement (TServicoCustodia::Custodiar: the
// locks, each cheque read again under its lock, updated with its cheque data and its "CS"
// history row, one "CR" movement of the sum with its history row, every cheque pointing at it,
// in one transaction), side by side and alternated in one run with the same rows written by a
// bare libpq pipeline in one transaction (the locks, the 300 updates and history rows, the
// movement with its history row). Medians of the repetitions.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_custodia" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_custodia_bench

#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/documents/ServicoCustodia.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Two connections reach one database: the global libpq Conexao carries the bare pipeline, while
// dbvux() carries the service and the insert of fresh cheques for both sides. Each timed pass
// first draws 300 new cheques through NovosCheques with the clock paused, then puts them in
// custody through Custodiar or CustodiaCrua. Prepara must have run before either path, so both
// benchmarks call it on entry.
constexpr int Empresa = 1;
constexpr int Usuario = 2;
constexpr int Caixa = 1;
// The bare movement carries its amount as the literal 30000, that is 300 cheques of 100 each.
// Changing this count or the docv in NovosCheques means changing that literal too.
constexpr int Cheques = 300;

PGconn *Conexao = nullptr;

void Prepara()
{
    // A non-null Conexao doubles as the mark that setup is done. Without this return, each further
    // entry into a benchmark would rebuild a database that dbvux() already has open.
    if (Conexao)
        return;
    const QByteArray banco = NomeBancoBench("orvalek_bench_custodia");
    Conexao = CriaBancoBench(banco);
    // Rows come after the ones whose codes they use: emp after par, cx after emp, doc last. The
    // closing analyze gives the planner statistics on the 20,000 cheques, whose due dates spread
    // over 300 days, about 67 per day.
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA'), (2, 'CLIENTE')",
             "insert into emp (empparcod) values (1)",
             "insert into conf (confempparcod) values (1)",
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (1, 1, 'CAIXA', 'A')",
             "insert into tc (tccod, tcdes, tctdoc, tclancx) values (1, 'CHEQUE', 'CH', 'S')",
             "insert into ban (bancod, bandes) values (341, 'BANCO DOS CHEQUES')",
             "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (1, 'CUSTODIA', 'CR')",
             "insert into conta (conta_id, conta_descricao, conta_tipo) values (1, 'VENDAS', "
             "'R')",
             // A live book: 20,000 older cheques, half of them already in custody.
             "insert into doc (doccod, docempparcod, doctipo, docdevparcod, docsta, docv, "
             "doctccod, doc_conta_id, docdvenc) select nextval('seq_doc'), 1, 'CRC', 2, case "
             "when g % 2 = 0 then 'CS' else 'LA' end, 100, 1, 1, date '2026-01-01' + g % 300 "
             "from generate_series(1, 20000) g",
             "analyze",
         })
        ExecutaBench(Conexao, sql);
    Conexao = ConexaoFrescaNoLugar(Conexao); // the floor reads on a fresh backend
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Usuario;
}

// Both sides draw their cheques here, through dbvux(). The bare side then locks them from the
// other connection, so the insert has to be committed by the time this returns.
std::vector<int> NovosCheques()
{
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docdevparcod, docsta, "
                       "docv, doctccod, doc_conta_id, docnum, doc_notafiscal, docdvenc) select "
                       "nextval('seq_doc'), 1, 'CRC', 2, 'LA', 100, 1, 1, 'C' || g, 'NF' || g, "
                       "current_date from generate_series(1, :0) g returning doccod"),
        Variant(Cheques));
    std::vector<int> codigos;
    for (q->First(); !q->Eof(); q->Next())
        codigos.push_back(q->Fields(0).AsInteger());
    return codigos;
}

void BM_Custodiar(benchmark::State &state)
{
    Prepara();
    for (auto _ : state) {
        state.PauseTiming();
        // A new batch is needed on each pass because custody changes the cheques' state; reusing a
        // list would time a different case.
        QList<TServicoCustodia::TDocumentoCustodia> linhas;
        for (const int codigo : NovosCheques()) {
            TServicoCustodia::TDocumentoCustodia d;
            d.Documento = codigo;
            // These values mirror the literals of the bare update in CustodiaCrua, so both sides
            // write the same data: cheque 20500 becomes 'C20500' and 'NF20500' on either one.
            // Change them together.
            d.Numero = QStringLiteral("C%1").arg(codigo);
            d.NotaFiscal = QStringLiteral("NF%1").arg(codigo);
            d.TipoCobranca = 1;
            d.Banco = Variant(341);
            d.Agencia = QStringLiteral("0001");
            d.ContaCorrente = QStringLiteral("12345");
            d.DataPagamento = QDateTime(QDate::currentDate(), QTime(0, 0));
            d.Conta = 1;
            linhas << d;
        }
        state.ResumeTiming();
        TServicoCustodia::Custodiar(linhas, Caixa, true, false);
    }
}

// The statements sent in one pipeline, then every result read; any error stops the run.
void Pipeline(const std::vector<std::pair<std::string, std::vector<std::string>>> &instrucoes)
{
    if (!PQenterPipelineMode(Conexao))
        throw std::runtime_error("pipeline");
    for (const auto &[sql, valores] : instrucoes) {
        // The pointers borrow from the strings in instrucoes, which outlive the send. No parameter
        // types are passed and all values travel as text, so the server infers types, helped by
        // the casts in the SQL.
        std::vector<const char *> parametros;
        for (const std::string &v : valores)
            parametros.push_back(v.c_str());
        if (!PQsendQueryParams(Conexao, sql.c_str(), int(parametros.size()), nullptr,
                               parametros.data(), nullptr, nullptr, 0))
            throw std::runtime_error(PQerrorMessage(Conexao));
    }
    // The sync ends the batch and flushes it to the server; after a failed statement the server
    // skips the rest up to this point.
    PQpipelineSync(Conexao);
    std::string erro;
    // PQgetResult returns null after each statement's results, so one inner loop drains one
    // statement. For 300 cheques that makes 607 rounds: begin, two locks, 600 cheque statements,
    // three for the movement, and commit.
    for (size_t i = 0; i < instrucoes.size(); ++i) {
        while (PGresult *r = PQgetResult(Conexao)) {
            const ExecStatusType estado = PQresultStatus(r);
            // Only the first error is kept: the statements after it come back as aborted and would
            // hide the cause.
            if (estado != PGRES_TUPLES_OK && estado != PGRES_COMMAND_OK && erro.empty())
                erro = PQresultErrorMessage(r);
            PQclear(r);
        }
    }
    // The sync point yields a result of its own, with no null after it. It must be read before
    // leaving pipeline mode, which fails while results are pending.
    PGresult *sync = PQgetResult(Conexao);
    PQclear(sync);
    PQexitPipelineMode(Conexao);
    if (!erro.empty())
        throw std::runtime_error(erro);
}

void CustodiaCrua(const std::vector<int> &codigos)
{
    // Builds a PostgreSQL array literal, such as {7,8,9}, so one text parameter serves both lock
    // queries and the later link to the movement.
    std::string lista = "{";
    for (size_t i = 0; i < codigos.size(); ++i)
        lista += (i ? "," : "") + std::to_string(codigos[i]);
    lista += '}';
    const std::string usuario = std::to_string(Usuario);
    std::vector<std::pair<std::string, std::vector<std::string>>> p;
    p.push_back({"begin", {}});
    p.push_back({"select 1 from cprpg p where exists (select 1 from cde where cdedoccod = "
                 "any(cast($1 as integer[])) and cdecprpgcprempparcod = p.cprpgcprempparcod and "
                 "cdecprpgcprcod = p.cprpgcprcod and cdecprpgcod = p.cprpgcod) order by "
                 "p.cprpgcprempparcod, p.cprpgcprcod, p.cprpgcod for update of p",
                 {lista}});
    p.push_back({"select doccod, docsta from doc where doccod = any(cast($1 as integer[])) "
                 "order by doccod for update",
                 {lista}});
    for (const int codigo : codigos) {
        const std::string doc = std::to_string(codigo);
        p.push_back({"update doc set docsta = 'CS', docdsta = now(), docfunparcod = $2, "
                     "doccustoddt = now(), doctccod = 1, docnum = 'C' || $1, docbancod = 341, "
                     "docag = '0001', doccc = '12345', docdpag = current_date, docdescb = 0, "
                     "docjurosb = 0, doc_conta_id = 1, doc_notafiscal = 'NF' || $1 where doccod "
                     "= $1::integer",
                     {doc, usuario}});
        // No column list here, so the values depend on the column order of docs.
        p.push_back({"insert into docs values (1, $1, 'CS', now(), $2)", {doc, usuario}});
    }
    p.push_back({"insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvnumdoc, cxmvtipo, "
                 "cxmvcxcod, cxmvdlanc, cxmvfunparcod, cxmvv, cxmvdsis, cxmvsta, cxmv_conta_id, "
                 "cxmv_d_conc, cxmvtccod, cxmvobs) values (1, nextval('seq_cxmv'), 1, 'C', 'C', "
                 "1, now(), $1::integer, 30000, now(), 'B', 1, current_date, 1, 'NF')",
                 {usuario}});
    // currval reads the number that nextval drew in the movement's insert on this same session, so
    // this statement and the history row below must follow it. That spares a round trip to fetch
    // the code.
    p.push_back({"update doc set doccxmvcod = currval('seq_cxmv') where doccod = any(cast($1 as "
                 "integer[]))",
                 {lista}});
    p.push_back({"insert into cxmvs (cxmvscxmvempparcod, cxmvscxmvcod, cxmvscxmvsta, cxmvsdhi, "
                 "cxmvsobs, cxmvsparcod) values (1, currval('seq_cxmv'), 'B', now(), "
                 "'Movimento referente a Baixa de Títulos.', $1::integer)",
                 {usuario}});
    p.push_back({"commit", {}});
    Pipeline(p);
}

void BM_CustodiaCrua(benchmark::State &state)
{
    Prepara();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<int> codigos = NovosCheques();
        // The timed part includes building the statements' text, not just sending them.
        state.ResumeTiming();
        CustodiaCrua(codigos);
    }
}

// Alternated: the service, then the bare pipeline, three times; medians of five repetitions.
#define ORV_CUSTODIA(f)                                                                            \
    BENCHMARK(f)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(  \
        benchmark::kMillisecond)
// Registering each function twice gives the alternation. Four registrations of 15 passes add
// 18,000 cheques, so the book grows from 20,000 to 38,000 during a full run. Real time is used
// because the server's work is outside this process's CPU time.
ORV_CUSTODIA(BM_Custodiar);
ORV_CUSTODIA(BM_CustodiaCrua);
ORV_CUSTODIA(BM_Custodiar);
ORV_CUSTODIA(BM_CustodiaCrua);

} // namespace

int main(int argc, char **argv)
{
    return ExecutaBenchmarks(argc, argv, [] { Prepara(); });
}
