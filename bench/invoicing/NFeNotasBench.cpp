// Loading the NF-e of 100 checked invoices of 20 items (TDMNFe::CarregarNotas: the invoice
// statement, the titles of the invoices, the documents built in the component's list),
// alternated round by round with its floor: the same two statements prepared once and sent bare
// through libpq in one pipeline, every cell read.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_nfe_notas") is dropped and made from
// the product generator (2,000 products, one company) with PreparaVendas and PreparaFaturamento
// (100 orders of 20 lines); the orders are billed by "f_realizar_faturamento" and committed, and
// the company's history is brought to 10,000 invoices of 20 items with their titles, then
// analysed. Before measuring, the plans of the invoice statement and of the titles' statement
// are printed; a sequential scan of nf, nfi, nfe, cpr or cprpg stops the run.
//     scripts/pg-local run build-rel/bench/invoicing/invoicing_nfe_notas_bench
// Goal: CarregarNotas within 1.5× the bare statements.

#include "../common/ComandoNuaBench.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "documents/nfe/component/FisNFe.h"
#include "invoicing/nfe/DMNFe.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int Notas = 100;
constexpr int Itens = 20;
constexpr int Historico = 10000;

PGconn *Conexao = nullptr;
QByteArray Codigos; // "{nfcod,…}" of the 100 billed invoices
std::unique_ptr<TMemTable> Lista;
std::unique_ptr<QTemporaryDir> Pasta;
// Any message box of the load ends the run: the notes must load without one.
std::unique_ptr<TScriptedDialogs> Dialogos;

// The statement with the data layer's positional parameters as libpq's ($1 …); casts ("::")
// are left alone.
QByteArray ParaLibpq(const QString &sql)
{
    QString s = sql;
    static const QRegularExpression parametro(QStringLiteral("(?<![:\\w]):([0-9]+)\\b"));
    QString saida;
    qsizetype ultimo = 0;
    for (auto it = parametro.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        saida += s.mid(ultimo, m.capturedStart() - ultimo);
        saida += u'$' + QString::number(m.captured(1).toInt() + 1);
        ultimo = m.capturedEnd();
    }
    saida += s.mid(ultimo);
    return saida.toUtf8();
}

PGresult *Executa(const QByteArray &sql, const QList<QByteArray> &valores = {})
{
    return ExecutaComandoNua(Conexao, sql, valores);
}

QByteArray Instrucao()
{
    return ParaLibpq(TDMNFe::TextoSQLNotas(false, 0));
}

void Plano(const char *nome, const QByteArray &sql, const QList<QByteArray> &valores)
{
    PGresult *r = Executa("explain " + sql, valores);
    QString plano;
    for (int i = 0; i < PQntuples(r); ++i)
        plano += QString::fromUtf8(PQgetvalue(r, i, 0)) + u'\n';
    PQclear(r);
    std::fprintf(stderr, "plano de %s:\n%s\n", nome, plano.toUtf8().constData());
    static const QRegularExpression varredura(
        QStringLiteral("Seq Scan on (nf|nfi|nfe|cpr|cprpg)( |$)"),
        QRegularExpression::MultilineOption);
    if (varredura.match(plano).hasMatch())
        throw std::runtime_error(std::string(nome) + " varre uma tabela inteira");
}

void Prepara()
{
    Conexao = CriaBancoFaturamento(NomeBancoBench("orvalek_bench_nfe_notas"), 2000, Notas, Itens);
    const QByteArray historico = QByteArray::number(Historico - 5000);
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             "update par set parcnpjcpf = '12345678000195', parrua = 'RUA DAS FLORES', parbai = "
             "'CENTRO', parcep = '01001-000', parierg = '111111111119' where parcod = 1",
             "update par set parcnpjcpf = lpad((11222333000000 + parcod)::text, 14, '0'), "
             "parrua = 'RUA A', parbai = 'BAIRRO', parcep = '01002-000' where parcod > 20000",
             "update conf set conf_nfe_uf = 'SP', conf_usa_nfe = 'S' where confempparcod = 1",
             // the PIS/COFINS situation and rates billing copies from the stock rows
             "update est set estpis_cst = '01', estpis = 1.65, estcofins_cst = '01', estcofins "
             "= 7.6",
             // the orders billed as the billing screens do, committed
             SqlFaturaPedidosBench,
             // the history up to 10,000 invoices, all of 20 items, with their titles and
             // instalments
             "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
             "nftipoemissao, nfmodelo, nfdtemi, nfvl) select 1, 20001 + g % 1000, 5000 + g, "
             "'2', 1, 'FT', 'P', '55', current_date - 30 + g % 30, 100 from generate_series(1, " +
                 historico + ") g",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cprdocnum, "
             "cprdocserie, cprvt, cprnfcod) select 1, nextval('seq_cpr1'), 'CRC', nfparcod, "
             "nfparcod, nfnum, nfserie, nfvl, nfcod from nf where nfserie = '2' and nfnum > "
             "5000",
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
             "cprpgtccod) select cprempparcod, cprcod, p, current_date + 30 * p, 50, 1 from cpr "
             "cross join generate_series(1, 2) p where cprdocserie = '2'",
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvemult, nfiqtde, "
             "nfivl, nfivlunit, nficfopcod, nficstcod) select nfcod, s, u.uveprocod, u.uvecod, "
             "1, 1, 5, 5, 5102, '000' from nf cross join generate_series(1, 20) s join uve_base "
             "u on u.uveprocod = 1 + (nfcod * 20 + s) % 2000 and u.uvetipo = 'P' where nfserie "
             "= '2'",
             "commit",
             "analyze",
         })
        ExecutaBench(Conexao, sql);

    PGresult *r = Executa("select '{' || string_agg(nfcod::text, ',' order by nfcod) || '}', "
                          "count(*), (select count(*) from nf), (select count(*) from nfi where "
                          "nfinfcod = any(array_agg(nfcod))) from nf where nfserie = '1'",
                          {});
    Codigos = PQgetvalue(r, 0, 0);
    std::fprintf(stderr, "%s notas faturadas, %s no banco, %s itens das faturadas\n",
                 PQgetvalue(r, 0, 1), PQgetvalue(r, 0, 2), PQgetvalue(r, 0, 3));
    const int faturadas = QByteArray(PQgetvalue(r, 0, 1)).toInt();
    PQclear(r);
    if (faturadas != Notas)
        throw std::runtime_error("o faturamento não gerou as 100 notas");

    Plano("a instrução das notas", Instrucao(), {"1", Codigos});
    Plano("os títulos das notas", ParaLibpq(TDMNFe::TextoSQLParcelas()), {Codigos, "1"});

    Dialogos = std::make_unique<TScriptedDialogs>();
    Dialogos->OnFailure = [](const QString &falha) {
        std::fprintf(stderr, "mensagem inesperada: %s\n", falha.toUtf8().constData());
        std::exit(1);
    };
    Pasta = std::make_unique<QTemporaryDir>();
    qputenv("ORVALEK_HOME", Pasta->path().toUtf8());
    dbvux().SetConnectionString(QByteArray("host=") + PQhost(Conexao) + " port=" + PQport(Conexao) +
                                " dbname=" + PQdb(Conexao) + " user=" + PQuser(Conexao));
    dbvux().Open();
    DefineEmpresaSessao(1);
    Lista = std::make_unique<TMemTable>();
    Lista->AddField(QStringLiteral("check"), ftString, 1);
    Lista->AddField(QStringLiteral("nfcod"), ftInteger, 0);
    Lista->Open();
    for (const QByteArray &c : Codigos.mid(1, Codigos.size() - 2).split(',')) {
        Lista->Append();
        Lista->FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
        Lista->FieldByName(QStringLiteral("nfcod")).SetAsInteger(c.toInt());
        Lista->Post();
    }
}

// The floor: the invoice statement and the instalments' statement, prepared once (as the module
// prepares them), sent bare in one pipeline, every cell read; the invoice statement's rows.
int NotasNuas()
{
    static const bool preparadas = [] {
        PQclear(PQprepare(Conexao, "notas", Instrucao().constData(), 0, nullptr));
        PQclear(PQprepare(Conexao, "parcelas", ParaLibpq(TDMNFe::TextoSQLParcelas()).constData(), 0,
                          nullptr));
        return true;
    }();
    (void)preparadas;
    if (PQenterPipelineMode(Conexao) != 1)
        throw std::runtime_error(PQerrorMessage(Conexao));
    const char *notas[] = {"1", Codigos.constData()};
    const char *parcelas[] = {Codigos.constData(), "1"};
    PQsendQueryPrepared(Conexao, "notas", 2, notas, nullptr, nullptr, 0);
    PQsendQueryPrepared(Conexao, "parcelas", 2, parcelas, nullptr, nullptr, 0);
    PQpipelineSync(Conexao);
    int linhas = -1;
    for (int i = 0; i < 2; ++i)
        while (PGresult *r = PQgetResult(Conexao)) {
            if (PQresultStatus(r) == PGRES_TUPLES_OK) {
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                if (i == 0)
                    linhas = PQntuples(r);
            }
            PQclear(r);
        }
    PQclear(PQgetResult(Conexao)); // the sync
    PQexitPipelineMode(Conexao);
    return linhas;
}

// The module loading the 100 checked invoices into its component's list, alternated round by
// round with the floor.
void BM_CarregarNotasContraNua(benchmark::State &state)
{
    TDMNFe dm;
    dm.EsperaDefinirTelaMs = 0;
    int linhas = 0;
    TRodadasAlternadas rodadas("modulo", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { dm.CarregarNotas(*Lista, 0, false, QDateTime(), QString()); },
            [&] { linhas = NotasNuas(); });
    if (dm.FisNFe1->NotasFiscais().Count() != Notas || linhas != Notas * Itens)
        state.SkipWithError("notas a menos");
    rodadas.Registra(state);
}
BENCHMARK(BM_CarregarNotasContraNua)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
