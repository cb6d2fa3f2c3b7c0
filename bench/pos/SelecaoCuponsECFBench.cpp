// The coupon-printing list of the fiscal-printer utility screen over a month of 20,000 exit
// invoices of series "ECF" still owing their coupon (three items each; 5,000 more of the month
// before, half of them already printed): the screen's selection ("&Selecionar": the list, every
// cell read, and its totals) against the same two statements with the same bound values through
// bare libpq, every cell read. The two sides alternate round by round; the counters give each
// side's median and the ratios. The database is $ORVALEK_BENCH_DB (default
// "orvalek_bench_cupons_ecf"), dropped and created again.
//     scripts/pg-local run build/bench/pos/pos_selecao_cupons_ecf_bench

#include "../common/CelulasQuery.h"
#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Sessao.h"
#include "core/forms/PrivilegiosTela.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "pos/CupomNotaECF.h"
#include "pos/FormECFUtil.h"
#include "shell/RegistroTelas.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>

namespace {

constexpr int Notas = 20000;

void PreparaBanco(const QByteArray &banco)
{
    PGconn *conn = CriaBancoFaturamento(banco, 200, 100, 1);
    for (const char *sql : {
             "begin",
             "select setseed(0.31)",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
             "values (2, 'VENDA ECF', 'S', 'VE', 'GC', 'CF')",
             "insert into tc (tccod, tcdes) values (2, 'DINHEIRO')",
             // the month's invoices, spread over its days, and those of the month before
             "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvl, "
             "nfvlpro, nfvlfrete, nftccod, nfpvcod, nfcadhorario, nfdtemi, nfdtsai) select 1, "
             "20001 + g % 1000, 900000 + g, 'ECF', 2, 'FT', 30, 30, 0, 2, 1 + g % 100, "
             "date_trunc('month', localtimestamp) + (g % 28) * interval '1 day' + (g % 600) * "
             "interval '1 minute', date_trunc('month', localtimestamp) + (g % 28) * interval "
             "'1 day', date_trunc('month', localtimestamp) + (g % 28) * interval '1 day' from "
             "generate_series(1, 20000) g",
             "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvl, "
             "nfvlpro, nftccod, nfcadhorario, nfdtemi, nfdtsai) select 1, 20001 + g % 1000, "
             "950000 + g, 'ECF', 2, 'FT', 30, 30, 2, date_trunc('month', localtimestamp) - "
             "interval '1 day' - (g % 27) * interval '1 day', localtimestamp, localtimestamp from "
             "generate_series(1, 5000) g",
             "update nfecf set nfecfcupom = nfecfnfcod, nfecfnumserie = 'BENCH', nfecfalthorario "
             "= localtimestamp where nfecfnfcod in (select nfcod from nf where nfnum > 950000 "
             "and nfnum % 2 = 0)",
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfivlunit, nfivl, "
             "nfialiqicms, nficstcod, nfibcicms, nfivlicms, nfiuveun) select nf.nfcod, s, "
             "u.uveprocod, u.uvecod, 1, 10, 10, 18, '000', 10, 1.8, 'UN' from nf cross join "
             "generate_series(1, 3) s join uve_base u on u.uveprocod = 1 + (nf.nfcod + s) % 200 "
             "and u.uvetipo = 'P' where nf.nfserie = 'ECF'",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
    PQfinish(conn);
}

QList<QByteArray> TextosParametros(const QList<Variant> &parametros)
{
    QList<QByteArray> valores;
    for (const Variant &v : parametros)
        valores << (v.IsDateKind()
                        ? v.AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                        : v.AsString().toUtf8());
    return valores;
}

void BM_SelecionarNotasECF(benchmark::State &state)
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_cupons_ecf");
    PreparaBanco(banco);
    AbreConexaoBench(banco);
    Sessao.CodigoUsuario = 10;
    Sessao.Login = QStringLiteral("BENCH");
    PGconn *conn = ConectaNua(("dbname=" + banco).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    TFormECFUtil *tela = nullptr;
    {
        TEscopoAberturaTela escopo(QStringLiteral("formecfutil"));
        tela = MostrarForm(FormECFUtil);
    }
    // The month so far, by the entry date, as the screen's filter gives it.
    const QDate hoje = QDate::currentDate();
    tela->CheckQData->SetChecked(false);
    tela->ComboData->SetItemIndex(0);
    tela->Dti->SetDate(QDate(hoje.year(), hoje.month(), 1));
    tela->Dtf->SetDate(QDate(hoje.year(), hoje.month(), 1).addMonths(1).addDays(-1));
    TFiltroNotasECF filtro;
    filtro.Inicio = tela->Dti->Date();
    filtro.Fim = tela->Dtf->Date();
    QList<Variant> parametros;
    const QString sql = SQLSelecaoNotasECF(filtro, 1, parametros);
    const QByteArray lista = ParseSqlParams(sql).Text;
    const QByteArray totais = ParseSqlParams(SQLTotaisNotasECF(sql)).Text;
    const QList<QByteArray> valores = TextosParametros(parametros);

    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                tela->bbSelecionarClick(nullptr);
                benchmark::DoNotOptimize(LeCelulasQuery(tela->QueryNF));
            },
            [&] {
                for (const QByteArray &s : {lista, totais}) {
                    PGresult *r = ExecutaComandoNua(conn, s, valores);
                    benchmark::DoNotOptimize(LeTodasCelulas(r));
                    PQclear(r);
                }
            });
        if (tela->QueryNF->RecordCount() != Notas)
            state.SkipWithError("a lista não trouxe as 20.000 notas do mês");
    }
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["notas"] = tela->QueryNF->RecordCount();
    tela->Close();
}
BENCHMARK(BM_SelecionarNotasECF)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace
