// The settlement of documents (TDMDoc::BaixarDocumentos) of 20, 50 and 200 open receivable
// documents, each locked and read again, set "BA" with its history row and posting one "BR"
// movement with its history, in one transaction; alternated round by round with
// - the same statements (texts and parameters) sent bare through libpq in one transaction, one
//   round trip each: what the data layer adds;
// - the floor: the fewest writes that settle the same documents (the lock, then per document
//   the update, the history row, the movement with its history row), bare and pipelined: what
//   the module's reads and separate statements add.
// Medians per side and of the rounds' ratios, per document, with the module's round trips.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_baixa" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_baixa_bench

#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <map>

#include <clocale>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Empresa = 1;
constexpr int Usuario = 2;
constexpr int Caixa = 1;

PGconn *Conexao = nullptr;

void Prepara()
{
    if (Conexao)
        return;
    const QByteArray banco = NomeBancoBench("orvalek_bench_baixa");
    Conexao = CriaBancoBench(banco);
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA'), (2, 'CLIENTE')",
             "insert into emp (empparcod) values (1)",
             "insert into conf (confempparcod) values (1)",
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (1, 1, 'CAIXA', 'A')",
             "insert into tc (tccod, tcdes, tclancx) values (1, 'DINHEIRO', 'S')",
             "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (1, 'BAIXA RECEBER', "
             "'BR')",
             "insert into conta (conta_id, conta_descricao, conta_tipo) values (1, 'VENDAS', "
             "'R')",
             // A live book: 20,000 older documents, half of them settled with their movement.
             "insert into doc (doccod, docempparcod, doctipo, docdevparcod, docsta, docv, "
             "doctccod, doc_conta_id, docdvenc) select nextval('seq_doc'), 1, 'CRC', 2, case "
             "when g % 2 = 0 then 'BA' else 'LA' end, 100, 1, 1, date '2026-01-01' + g % 300 "
             "from generate_series(1, 20000) g",
             "insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvsta, cxmvtipo, "
             "cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, cxmvdoccod) select 1, nextval('seq_cxmv'), "
             "1, 'B', 'C', 1, docdvenc, docdvenc, docv, doccod from doc where docsta = 'BA'",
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

// `quantidade` new open documents of 100,00; their codes.
std::vector<int> NovosDocumentos(int quantidade)
{
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docdevparcod, docsta, "
                       "docv, doctccod, doc_conta_id, docnum, docdvenc) select "
                       "nextval('seq_doc'), 1, 'CRC', 2, 'LA', 100, 1, 1, 'B' || g, "
                       "current_date from generate_series(1, :0) g returning doccod"),
        Variant(quantidade));
    std::vector<int> codigos;
    for (q->First(); !q->Eof(); q->Next())
        codigos.push_back(q->Fields(0).AsInteger());
    return codigos;
}

// The settlement grid of the documents, as the settlement screen hands it over.
void Grade(TMemTable &g, const std::vector<int> &codigos)
{
    for (const auto &[nome, tipo] :
         std::vector<std::pair<const char *, TFieldType>>{{"doccod", ftInteger},
                                                          {"docempparcod", ftInteger},
                                                          {"docnum", ftString},
                                                          {"docsta", ftString},
                                                          {"docv", ftFloat},
                                                          {"valor_pag", ftFloat},
                                                          {"docdescb", ftFloat},
                                                          {"docjurosb", ftFloat},
                                                          {"docdpag", ftDateTime},
                                                          {"doc_conta_id", ftInteger},
                                                          {"doc_cc_id", ftInteger},
                                                          {"doctccod", ftInteger},
                                                          {"docbancod", ftInteger},
                                                          {"docag", ftString},
                                                          {"doccc", ftString},
                                                          {"docobs", ftString},
                                                          {"doc_notafiscal", ftString},
                                                          {"pardes", ftString}})
        g.AddField(QString::fromLatin1(nome), tipo, tipo == ftString ? 40 : 0);
    g.Open();
    const QDateTime pagamento = QDateTime(QDate::currentDate(), QTime(10, 0));
    for (const int codigo : codigos) {
        g.Append();
        g.FieldByName(QStringLiteral("doccod")).SetAsInteger(codigo);
        g.FieldByName(QStringLiteral("docempparcod")).SetAsInteger(Empresa);
        g.FieldByName(QStringLiteral("docnum")).SetAsString(QStringLiteral("B%1").arg(codigo));
        g.FieldByName(QStringLiteral("docsta")).SetAsString(QStringLiteral("LA"));
        g.FieldByName(QStringLiteral("docv")).SetAsFloat(100);
        g.FieldByName(QStringLiteral("valor_pag")).SetAsFloat(100);
        g.FieldByName(QStringLiteral("docdescb")).SetAsFloat(0);
        g.FieldByName(QStringLiteral("docjurosb")).SetAsFloat(0);
        g.FieldByName(QStringLiteral("docdpag")).SetAsDateTime(pagamento);
        g.FieldByName(QStringLiteral("doc_conta_id")).SetAsInteger(1);
        g.FieldByName(QStringLiteral("doctccod")).SetAsInteger(1);
        g.Post();
    }
}

// One bare statement; its rows as maps of column name to text ("" with nulo for NULL).
struct TLinhaCrua
{
    std::map<std::string, std::string> valor;
    std::map<std::string, bool> nulo;
};

std::vector<TLinhaCrua> ExecutaCru(const char *sql, const std::vector<const char *> &valores)
{
    PGresult *r = PQexecParams(Conexao, sql, int(valores.size()), nullptr, valores.data(), nullptr,
                               nullptr, 0);
    const ExecStatusType estado = PQresultStatus(r);
    if (estado != PGRES_TUPLES_OK && estado != PGRES_COMMAND_OK) {
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro);
    }
    std::vector<TLinhaCrua> linhas(size_t(PQntuples(r)));
    for (int i = 0; i < PQntuples(r); ++i)
        for (int c = 0; c < PQnfields(r); ++c) {
            linhas[size_t(i)].valor[PQfname(r, c)] = PQgetvalue(r, i, c);
            linhas[size_t(i)].nulo[PQfname(r, c)] = PQgetisnull(r, i, c);
        }
    PQclear(r);
    return linhas;
}

std::vector<TLinhaCrua> Executa(const char *sql, const std::vector<std::string> &valores)
{
    std::vector<const char *> parametros;
    for (const std::string &v : valores)
        parametros.push_back(v.c_str());
    return ExecutaCru(sql, parametros);
}

std::string Lista(const std::vector<int> &codigos)
{
    std::string lista = "{";
    for (size_t i = 0; i < codigos.size(); ++i)
        lista += (i ? "," : "") + std::to_string(codigos[i]);
    return lista + '}';
}

// A statement of the modules with its parameter names, parsed once before measuring.
struct TInstrucao
{
    QByteArray texto;
    std::vector<std::string> nomes;

    explicit TInstrucao(const QString &sql)
    {
        const TParsedSql p = ParseSqlParams(sql);
        texto = p.Text;
        for (const QString &n : p.Names) {
            QString nome = n.toLower();
            if (nome.startsWith(QStringLiteral("old_")))
                nome = nome.mid(4);
            nomes.push_back(nome.toStdString());
        }
    }

    // Runs with each parameter taken by name from the row (NULL when the row holds none).
    void Executa(const TLinhaCrua &linha) const
    {
        std::vector<const char *> valores;
        for (const std::string &n : nomes) {
            const auto v = linha.valor.find(n);
            valores.push_back(v == linha.valor.end() || linha.nulo.at(n) ? nullptr
                                                                         : v->second.c_str());
        }
        ExecutaCru(texto.constData(), valores);
    }
};

// The same statements TDMDoc::BaixarDocumentos sends for documents that post to cash, bare:
// the server moment, the locks, the cash flag and the movement type once; per document the
// module's read, the earlier movements, the empty movement, its key, its history row, its
// insert and observation, the document's history row and its update of every column.
void BaixaMesmasInstrucoes(const std::vector<int> &codigos)
{
    static const TDMDoc doc;
    static const TInstrucao atualizaDoc(doc.US().ModifySQL().Text());
    static const TInstrucao insereMovimento(TDMCxmv().US().InsertSQL().Text());
    const std::string usuario = std::to_string(Usuario);
    const std::string agora =
        Executa("select now() as data;", std::vector<std::string>{}).front().valor.at("data");
    Executa("begin", std::vector<std::string>{});
    const std::string lista = Lista(codigos);
    Executa("select 1 from cprpg p where exists (select 1 from cde where cdedoccod = "
            "any(cast($1 as integer[])) and cdecprpgcprempparcod = p.cprpgcprempparcod and "
            "cdecprpgcprcod = p.cprpgcprcod and cdecprpgcod = p.cprpgcod) order by "
            "p.cprpgcprempparcod, p.cprpgcprcod, p.cprpgcod for update of p",
            {lista});
    Executa("select doccod, docsta, docnum from doc where doccod = any(cast($1 as integer[])) "
            "order by doccod for update",
            {lista});
    Executa("Select tclancx from tc where tccod = $1", {"1"});
    Executa("Select tcxmvcod from tcxmv where tcxmvsigla = $1 order by tcxmvcod limit 1", {"BR"});
    for (const int codigo : codigos) {
        const std::string doc = std::to_string(codigo);
        TLinhaCrua linha =
            Executa("select * from doc where doccod = $1 and docempparcod = $2", {doc, "1"})
                .front();
        Executa("select m.cxmvcod from cxmv m left join tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod "
                "where m.cxmvdoccod = $1 and m.cxmvempparcod = $2 and "
                "coalesce(m.cxmv_cheq_id_transf, 0) = 0 and coalesce(t.tcxmvsigla, '') <> 'TR' "
                "and m.cxmv_legado is null order by m.cxmvcod",
                {doc, "1"});
        Executa("select * from cxmv where cxmvcod = $1 and cxmvempparcod = $2", {"0", "1"});
        const std::string mv = Executa("select nextval('seq_cxmv')", std::vector<std::string>{})
                                   .front()
                                   .valor.at("nextval");
        Executa("with fechada as (update cxmvs set cxmvsdhf = now() where cxmvscxmvempparcod = "
                "$1 and cxmvscxmvcod = $2 and cxmvsdhf is null) insert into cxmvs "
                "(cxmvscxmvempparcod, cxmvscxmvcod, cxmvscxmvsta, cxmvsdhi, cxmvsobs, cxmvsparcod) "
                "values ($1, $2, $3, now(), $4, $5)",
                {"1", mv, "B", "Movimento lançado referente à baixa", usuario});
        TLinhaCrua movimento;
        for (const auto &[nome, valor] :
             std::map<std::string, std::string>{{"cxmvempparcod", "1"},
                                                {"cxmvcod", mv},
                                                {"cxmvtcxmvcod", "1"},
                                                {"cxmvnumdoc", linha.valor["docnum"]},
                                                {"cxmvtipo", "C"},
                                                {"cxmvcxcod", "1"},
                                                {"cxmvdlanc", agora},
                                                {"cxmvfunparcod", usuario},
                                                {"cxmvv", "100"},
                                                {"cxmvdsis", agora},
                                                {"cxmvsta", "B"},
                                                {"cxmv_conta_id", "1"},
                                                {"cxmvdoccod", doc},
                                                {"cxmv_d_conc", agora},
                                                {"cxmvtccod", "1"}}) {
            movimento.valor[nome] = valor;
            movimento.nulo[nome] = false;
        }
        insereMovimento.Executa(movimento);
        Executa("update cxmv  set cxmvobs = $1 where cxmvempparcod =$2 and cxmvcod =$3",
                {"Movimento lançado referente à baixa", "1", mv});
        Executa("insert into docs values ($1,$2,$3,$4,$5)", {"1", doc, "BA", agora, usuario});
        for (const auto &[nome, valor] :
             std::map<std::string, std::string>{{"docsta", "BA"},
                                                {"docdbai", agora},
                                                {"docdsta", agora},
                                                {"docdpag", agora},
                                                {"docdescb", "0"},
                                                {"docjurosb", "0"},
                                                {"docfunparcod", usuario},
                                                {"doc_cart_codigo", "1"},
                                                {"docdonocxcod", "1"},
                                                {"docdonousuparcod", usuario},
                                                {"docdonodt", agora},
                                                {"doccxmvcod", mv}}) {
            linha.valor[nome] = valor;
            linha.nulo[nome] = false;
        }
        atualizaDoc.Executa(linha);
    }
    Executa("commit", std::vector<std::string>{});
}

// The fewest writes, bare and pipelined: the documents locked in code order, then per document
// the movement with the document's update, its history row and the movement's history row, one
// statement each, every answer read after one sync.
void BaixaMinima(const std::vector<int> &codigos)
{
    const QByteArray usuario = QByteArray::number(Usuario);
    std::vector<TInstrucaoNua> instrucoes{
        {"begin", {}},
        {"select doccod, docsta from doc where doccod = any($1::integer[]) order by doccod "
         "for update",
         {QByteArray::fromStdString(Lista(codigos))}}};
    for (const int codigo : codigos) {
        const QByteArray doc = QByteArray::number(codigo);
        instrucoes.push_back(
            {"with m as (insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvnumdoc, "
             "cxmvtipo, cxmvcxcod, cxmvdlanc, cxmvfunparcod, cxmvv, cxmvdsis, cxmvsta, "
             "cxmv_conta_id, cxmvdoccod, cxmv_d_conc, cxmvtccod, cxmvobs) values (1, "
             "nextval('seq_cxmv'), 1, 'B' || $1, 'C', 1, now(), $2::integer, 100, now(), 'B', "
             "1, $1::integer, current_date, 1, 'Movimento lançado referente à baixa') "
             "returning cxmvcod) update doc set docsta = 'BA', docdbai = now(), docdsta = "
             "now(), docdpag = current_date, docdescb = 0, docjurosb = 0, docfunparcod = $2, "
             "doc_conta_id = 1, doctccod = 1, doc_cart_codigo = 1, docdonocxcod = 1, "
             "docdonousuparcod = $2, docdonodt = now(), doccxmvcod = (select cxmvcod from m) "
             "where doccod = $1::integer",
             {doc, usuario}});
        instrucoes.push_back({"insert into docs values (1, $1, 'BA', now(), $2)", {doc, usuario}});
        instrucoes.push_back(
            {"insert into cxmvs (cxmvscxmvempparcod, cxmvscxmvcod, cxmvscxmvsta, cxmvsdhi, "
             "cxmvsobs, cxmvsparcod) select 1, doccxmvcod, 'B', now(), 'Movimento lançado "
             "referente à baixa', $2 from doc where doccod = $1",
             {doc, usuario}});
    }
    instrucoes.push_back({"commit", {}});
    PipelineNua(Conexao, instrucoes);
}

void Baixa(const std::vector<int> &codigos)
{
    TMemTable grade;
    Grade(grade, codigos);
    TDMDoc dm;
    dm.BaixarDocumentos(grade, Caixa, QStringLiteral("RECEBER"), false, false, false);
}

void PorDocumento(benchmark::State &state)
{
    state.counters["documento"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// The module alternated round by round with one bare side; each side settles its own new
// documents, made before the round.
template <void (*Nua)(const std::vector<int> &)>
void Alternado(benchmark::State &state, const char *nomeNua)
{
    Prepara();
    const int quantidade = int(state.range(0));
    TRodadasAlternadas rodadas("tela", nomeNua);
    quint64 idas = 0;
    for (auto _ : state) {
        const std::vector<int> daTela = NovosDocumentos(quantidade);
        const std::vector<int> daNua = NovosDocumentos(quantidade);
        const quint64 antes = dbvux().RoundTrips();
        rodadas.Rodada(
            state, [&] { Baixa(daTela); }, [&] { Nua(daNua); });
        idas = dbvux().RoundTrips() - antes;
    }
    rodadas.Registra(state);
    state.counters["idas"] = double(idas);
    PorDocumento(state);
}

// Against the same statements the module sends, one round trip each: what the data layer adds.
void BM_BaixaContraMesmasInstrucoes(benchmark::State &state)
{
    Alternado<BaixaMesmasInstrucoes>(state, "mesmas");
}

// Against the floor: the fewest writes in one pipeline.
void BM_BaixaContraMinima(benchmark::State &state)
{
    Alternado<BaixaMinima>(state, "minima");
}

BENCHMARK(BM_BaixaContraMesmasInstrucoes)
    ->Arg(20)
    ->Arg(50)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaixaContraMesmasInstrucoes)
    ->Arg(200)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaixaContraMinima)
    ->Arg(20)
    ->Arg(50)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaixaContraMinima)
    ->Arg(200)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return ExecutaBenchmarks(argc, argv, [] { Prepara(); });
}
