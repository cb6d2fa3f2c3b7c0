// The full payroll on a distributor's year (GeraAnoDistribuidor), with 2,000 employees of
// company 1 taking part in payrolls (a cost centre and a whole pay statement: salary, bonus,
// unhealthiness, INSS, transport voucher, union fee, IRRF with its deductions, family and cost
// allowances, FGTS), one in four with a salary advance due in the payroll's month, and an open
// full payroll of 2,000 marked employees with the employer's INSS and the three voucher values
// typed: seven titles per employee. Two measures, each side alternating round by round
// (medians):
// - the generation (TServicoGerarFolhaPagamentoCompleta::Gerar on the screen's data module: the
//   payroll's lock, the list read again, the advances' locks and tie-up, per employee seven
//   titles "CPO" with their instalments and documents "LA", histories and links) against the
//   statements the run sends, recorded once by the data layer's statement trace with their bound
//   values, sent again through bare libpq in one pipeline, BEGIN and COMMIT included, each
//   distinct statement prepared once beforehand; what a side wrote is undone, untimed, before
//   each side;
// - the five totals of the 2,000 rows (TDMFolhaPagamentoCompleta::AtualizarTotais) against a
//   plain loop summing the same five fields of the marked rows over the same dataset.
// The database is the year's ($ORVALEK_BENCH_DB, default "orvalek_bench_ano"); ORVALEK_BENCH_NOTAS
// makes a smaller year.
//     ORVALEK_BENCH_NOTAS=2000 scripts/pg-local run
//         build/bench/salesforce/salesforce_folha_completa_bench

#include "../common/ComandoNuaBench.h"
#include "../common/RodadasAlternadas.h"
#include "../fiscal/ComandosGravados.h"
#include "ListagemContraPiso.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "salesforce/DMFolhaPagamentoCompleta.h"
#include "salesforce/ServicoGerarFolhaPagamentoCompleta.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

constexpr int Funcionarios = 2000;
constexpr int PrimeiroFuncionario = 9200001;
constexpr int MesFolha = 4;
constexpr int AnoFolha = 2031;

void Executa(PGconn *conn, const QByteArray &sql)
{
    PQclear(ExecutaComandoNua(conn, sql));
}

struct TFolhaCompleta
{
    PGconn *Conn = nullptr;
    int Folha = 0;
};

TFolhaCompleta &FolhaCompleta()
{
    static TFolhaCompleta f = [] {
        TFolhaCompleta d;
        d.Conn = AnoBench().Conn;
        const QByteArray n = QByteArray::number(Funcionarios);
        const QByteArray p = QByteArray::number(PrimeiroFuncionario);
        const QByteArray vencimento =
            QDate(AnoFolha, MesFolha, 10).toString(Qt::ISODate).toLatin1();
        const QByteArray folha = "(select folhacod from folha where folhatipo = 'C' and "
                                 "folhames = 4 and folhaano = 2031)";
        // Added once to the year, on a connection of its own.
        AcrescentaAoAno(
            "select 1 from folha where folhatipo = 'C' and folhames = 4 and folhaano = 2031",
            {
                "create sequence if not exists seq_cpr1",
                "select setval('seq_cpr1', greatest(coalesce((select max(cprcod) from cpr), 0), "
                "(select last_value from seq_cpr1)) + 1)",
                "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (9901, "
                "'FOLHA', 1) on conflict do nothing",
                "insert into conta (conta_id, conta_descricao, conta_tipo) select 9910 + k, "
                "'FOLHA ' || k, 'D' from generate_series(1, 7) k on conflict do nothing",
                "insert into tc (tccod, tcdes) values (9901, 'FOLHA') on conflict do nothing",
                "insert into confconta (confcontacod) values (1) on conflict do nothing",
                "update confconta set cfcfolhasalariocontacod = 9911, "
                "cfcfolhainssfuncionariocontacod = 9912, cfcfolhainssempregadorcontacod = 9913, "
                "cfcfolhavtempregadorcontacod = 9914, cfcfolhavrempregadorcontacod = 9915, "
                "cfcfolhavaempregadorcontacod = 9916, cfcfolhafgtscontacod = 9917, "
                "cfcfolhatccod = 9901",
                "update conf set confusaautorizacaocpag = 'N' where confempparcod = 1",
                "insert into par (parcod, pardes, parsit) select " + p +
                    " + g, 'FUNCIONARIO COMPLETA ' || lpad(g::text, 5, '0'), 'A' from "
                    "generate_series(0, " +
                    n + " - 1) g on conflict do nothing",
                "insert into fun (funparcod, funempparcod, funcentrocustocod, fungerarfolha, "
                "funfolhavlsalario, funfolhavlgratificacao, funfolhapercinsalubridade, "
                "funfolhapercinss, funfolhapercvaletransp, funfolhavlmensalidsind, "
                "funfolhapercirrf, funfolhavldescirrf, funfolhavldependirrf, "
                "funfolhavlsalariofam, funfolhaajudacusto, funfolhapercfgts) select " +
                    p +
                    " + g, 1, 9901, 'S', 2000 + g % 500, 100, 20, 9, 6, 25, 7.5, 142.80, "
                    "189.59, 50, 80, 8 from generate_series(0, " +
                    n + " - 1) g on conflict do nothing",
                // One advance in four, due in the payroll's month.
                "with f as (select " + p +
                    " + g as fun, nextval('seq_cpr1') as cpr from generate_series(0, " + n +
                    " - 1, 4) g), c as (insert into cpr (cprempparcod, cprcod, cprtipo, "
                    "cprparcod, cprdevparcod) select 1, cpr, 'CRV', fun, fun from f returning "
                    "cprcod, cprparcod), pg as (insert into cprpg (cprpgcprempparcod, "
                    "cprpgcprcod, cprpgcod, cprpgv, cprpgsta, cprpgtccod) select 1, cprcod, 1, "
                    "100, 'E', 9901 from c returning cprpgcprcod), dd as (insert into doc "
                    "(doccod, docempparcod, doctipo, docsta, docdvenc, docv, docdevparcod, "
                    "doctccod) select nextval('seq_doc'), 1, 'CRV', 'LA', '" +
                    vencimento +
                    "', 100, cprparcod, 9901 from c returning doccod, docdevparcod) insert into "
                    "cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) select "
                    "1, c.cprcod, 1, dd.doccod from c join dd on dd.docdevparcod = c.cprparcod",
                "insert into folha (folhades, folhames, folhaano, folhadtvenc, folhatipo) "
                "values ('FOLHA COMPLETA BENCH', 4, 2031, '2031-05-08', 'C')",
                // The payroll's rows as its screen saves them: the record's values, the
                // employer's typed.
                "insert into folhai (folhaifolhacod, folhaifunparcod, folhaicentrocustocod, "
                "folhaivalida, folhaivlsalario, folhaivlsalariocivil, folhaivlgratificacao, "
                "folhaipercinsalubridade, folhaipercinss, folhaipercvaletransp, "
                "folhaivlmensalidsind, folhaipercirrf, folhaivldescirrf, folhaivldependirrf, "
                "folhaivlsalariofam, folhaiajudacusto, folhaipercfgts, folhaiadiantsalario, "
                "folhaipercinssempregador, folhaivlvaletranspempregador, "
                "folhaivlvalerefempregador, folhaivlvalealimempregador, folhaivlquinquenio, "
                "folhaivlhoraextra, folhaivlassiduidade, folhaivladicionalnoturno, "
                "folhaivlfalta, folhaivldescansosemanalremunerado, folhaivlcomissao, "
                "folhaipercvaleref, folhaipercvalealim, folhaivlpensaoalimenticia, "
                "folhaidesconto) select " +
                    folha +
                    ", funparcod, 9901, 'S', funfolhavlsalario, "
                    "funfolhavlsalario, 100, 20, 9, 6, 25, 7.5, 142.80, 189.59, 50, 80, 8, case "
                    "when (funparcod - " +
                    p +
                    ") % 4 = 0 then 100 else 0 end, 20, 150, 40, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                    "0, 0 from fun where funparcod between " +
                    p + " and " + p + " + " + n + " - 1",
                "analyze",
            });
        PGresult *r = ExecutaComandoNua(d.Conn, "select " + folha);
        d.Folha = QByteArray(PQgetvalue(r, 0, 0)).toInt();
        PQclear(r);
        return d;
    }();
    return f;
}

// Undoes a generation of the payroll: its titles, their documents, histories and links, the
// advances' tie and the status, in one transaction.
void DesfazGeracao(PGconn *conn, int folha)
{
    const QByteArray f = QByteArray::number(folha);
    const QByteArray titulos = "(select cprcod from cpr where cprempparcod = 1 and cprtipo = "
                               "'CPO' and cprfolhacod = " +
                               f + ")";
    const QByteArray documentos = "(select doccod from doc_folha_desfeita)";
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             "create temporary table if not exists doc_folha_desfeita (doccod integer)",
             "truncate doc_folha_desfeita",
             "insert into doc_folha_desfeita select cdedoccod from cde where "
             "cdecprpgcprempparcod = 1 and cdecprpgcprcod in " +
                 titulos,
             "delete from cde where cdedoccod in " + documentos,
             "delete from docs where docsdocempparcod = 1 and docsdoccod in " + documentos,
             "delete from doc where docempparcod = 1 and doccod in " + documentos,
             "delete from cprpg where cprpgcprempparcod = 1 and cprpgcprcod in " + titulos,
             "delete from cpr where cprempparcod = 1 and cprtipo = 'CPO' and cprfolhacod = " + f,
             "update cpr set cprfolhacod = null where cprfolhacod = " + f,
             "update folha set folhasta = 'A' where folhacod = " + f,
             "commit",
         })
        Executa(conn, sql);
}

void BM_GerarFolhaCompleta(benchmark::State &state)
{
    TFolhaCompleta &d = FolhaCompleta();
    DesfazGeracao(d.Conn, d.Folha);
    TDMFolhaPagamentoCompleta dm;
    dm.AbrirFolha(d.Folha);
    const auto gera = [&dm] { TServicoGerarFolhaPagamentoCompleta(&dm).Gerar(); };
    std::vector<TComandoGravado> comandos;
    GravaComandos(comandos);
    gera();
    SetStatementTrace({});
    state.counters["comandos"] = double(comandos.size());
    PGresult *titulos = ExecutaComandoNua(d.Conn, "select count(*) from cpr where cprtipo = 'CPO' "
                                                  "and cprfolhacod = " +
                                                      QByteArray::number(d.Folha));
    state.counters["titulos"] = QByteArray(PQgetvalue(titulos, 0, 0)).toDouble();
    PQclear(titulos);
    const auto preparado = PreparaComandosGravados(d.Conn, comandos, "folha_completa_nua_");
    TRodadasAlternadas rodadas("servico", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state, gera,
            [&] {
                size_t celulas = 0;
                for (PGresult *r : PipelineGravados(d.Conn, comandos, celulas, preparado))
                    PQclear(r);
                benchmark::DoNotOptimize(celulas);
            },
            [&] { DesfazGeracao(d.Conn, d.Folha); });
    rodadas.Registra(state);
    DesfazGeracao(d.Conn, d.Folha);
    PQclear(PQexec(d.Conn, "deallocate all"));
}
BENCHMARK(BM_GerarFolhaCompleta)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_AtualizarTotais(benchmark::State &state)
{
    TFolhaCompleta &d = FolhaCompleta();
    TDMFolhaPagamentoCompleta dm;
    dm.AbrirFolha(d.Folha);
    dm.CarregarFuncionarios(MesFolha, AnoFolha);
    TQuery &lista = *dm.QIFolha;
    state.counters["linhas"] = double(lista.RecordCount());
    TField *chk = &lista.FieldByName(QStringLiteral("chk"));
    const char *const nomes[5] = {"funfolhavlsalario", "vlRecebimentos", "vlDescontos",
                                  "adiantsalario", "salarioLiq"};
    TField *campos[5];
    for (int i = 0; i < 5; ++i)
        campos[i] = &lista.FieldByName(QString::fromLatin1(nomes[i]));
    TRodadasAlternadas rodadas("modulo", "laco");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                dm.AtualizarTotais();
                benchmark::DoNotOptimize(dm.Totais().Liquido);
            },
            [&] {
                double somas[5] = {};
                for (lista.First(); !lista.Eof(); lista.Next())
                    if (chk->AsString() == QLatin1String("X"))
                        for (int i = 0; i < 5; ++i)
                            somas[i] += campos[i]->AsFloat();
                benchmark::DoNotOptimize(somas);
            });
    rodadas.Registra(state);
}
BENCHMARK(BM_AtualizarTotais)->Unit(benchmark::kMillisecond)->Iterations(21)->UseManualTime();

} // namespace
