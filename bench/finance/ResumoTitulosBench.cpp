// The titles' summary "Dia a Dia" (TFrameResumoTitulos::bbResSelClick of the receivable screen's
// page "Resumo de Títulos", built offscreen and never shown) for one quarter over 100,000
// documents of two years (receivable and payable kinds, open, settled and deleted, 20 collection
// types, two companies), the grid's and the chart's every cell read as they paint, side by side
// in one run with:
//  - the same two statements with the same bound values through bare libpq, every cell read;
//  - one hand-written aggregate over doc giving the same day rows and, in one more row, the
//    chart's two totals (checked cell by cell against the screen's before measuring).
// Each pair alternates round by round (which side goes first changes every round), each press
// timed alone; reported: each side's median, the rounds' median, least and greatest ratio
// (bench/common/RodadasAlternadas.h). Goals: the screen within 1.5× its statements, the
// statements within 2× the aggregate.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_resumo_titulos" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_resumo_titulos_bench

#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/DMCPRRel.h"
#include "finance/receivables/ResumoTitulos.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

constexpr int Documentos = 100000;
const QDate Inicio(2025, 4, 1);
const QDate Fim(2025, 6, 30);

PGconn *Conexao = nullptr;

void Prepara()
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_resumo_titulos");
    Conexao = CriaBancoBench(banco);
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "insert into par (parcod, pardes) values (1, 'EMPRESA'), (2, 'FILIAL')",
             "insert into emp (empparcod) values (1), (2)",
             "insert into conf (confempparcod) values (1), (2)",
             "insert into par (parcod, pardes) select 1000 + g, 'PARCEIRO ' || g from "
             "generate_series(0, 1999) g",
             "insert into tc (tccod, tcdes, tctdoc) select g, 'COBRANCA ' || g, 'DP' from "
             "generate_series(1, 20) g",
             // Two years of documents: a third settled (from ten days before to a month after
             // the due day), one in twenty deleted, the rest open in the summary's statuses;
             // interest on one in five, a discount on one in seven.
             "insert into doc (doccod, docempparcod, doctipo, docsta, docdvenc, docdbai, docv, "
             "docjurosb, docdescb, doctccod, docdevparcod) select g, 1 + g % 2, "
             "(array['CRC','CRO','CRV','CPF','CPO','CPV'])[1 + (g / 7) % 6], case when g % 20 = "
             "0 then 'EX' when g % 3 = 0 then 'BA' else (array['LA','AC','AN','CS','DR','RE'])[1 "
             "+ (g / 3) % 6] end, timestamp '2024-01-01' + (g % 730) * interval '1 day', case "
             "when g % 3 = 0 and g % 20 <> 0 then timestamp '2024-01-01' + (g % 730 + g % 41 - "
             "10) * interval '1 day' + interval '15 hours' end, round((10 + g % 990) * 1.37, 2), "
             "case when g % 5 = 0 then round((g % 50) / 10.0, 2) end, case when g % 7 = 0 then "
             "1.00 end, 1 + g % 20, 1000 + g % 2000 from generate_series(1, " +
                 QByteArray::number(Documentos) + ") g",
             "vacuum analyze",
         })
        ExecutaBench(Conexao, sql);
    Conexao = ConexaoFrescaNoLugar(Conexao); // the floor reads on a fresh backend
    AbreConexaoBench(banco);
}

// The receivable page, "Dia a Dia", the quarter.
std::unique_ptr<TFrameResumoTitulos> Tela()
{
    auto tela = std::make_unique<TFrameResumoTitulos>(TiposResumoReceber);
    tela->DtiResI->SetDate(Inicio);
    tela->DtiResF->SetDate(Fim);
    tela->ComboResAgrupar->SetItemIndex(arDiaADia);
    return tela;
}

// Every cell's text as the grid paints it.
size_t LeDataSet(TDataSet &d)
{
    size_t n = 0;
    for (d.First(); !d.Eof(); d.Next())
        for (int i = 0; i < d.FieldCount(); ++i)
            n += size_t(d.Fields(i).DisplayText().size());
    return n;
}

size_t Seleciona(TFrameResumoTitulos &tela)
{
    tela.bbResSel->Click();
    return LeDataSet(*DMCPRRel->QRes) + LeDataSet(*tela.QResGrafico);
}

// A statement with its named parameters as libpq text values.
struct TComando
{
    QByteArray Texto;
    std::vector<QByteArray> Valores;
    std::vector<const char *> Ponteiros;
};

TComando Comando(const QString &texto, const TSQLResumoTitulos &sql)
{
    TQuery q(&dbvux());
    q.SQL().SetText(texto);
    sql.AplicaParametros(q);
    TComando c;
    const TParsedSql parsed = ParseSqlParams(texto);
    c.Texto = parsed.Text;
    for (const QString &nome : parsed.Names) {
        const Variant v = q.ParamByName(nome).Value();
        c.Valores.push_back(
            v.Type() == VarType::DateTime || v.Type() == VarType::Date
                ? v.AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1()
                : v.AsString().toUtf8());
    }
    for (const QByteArray &v : c.Valores)
        c.Ponteiros.push_back(v.constData());
    return c;
}

PGresult *Executa(const QByteArray &texto, const std::vector<const char *> &valores)
{
    PGresult *r = PQexecParams(Conexao, texto.constData(), int(valores.size()), nullptr,
                               valores.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro);
    }
    return r;
}

// The screen's two statements, bare.
struct TComandosNus
{
    TComando Resumo;
    TComando Grafico;

    TComandosNus()
    {
        TFiltroResumoTitulos f;
        f.Tipos = TiposResumoReceber;
        f.Inicio = Inicio;
        f.Fim = Fim;
        f.Agrupamento = arDiaADia;
        const TSQLResumoTitulos sql(f);
        Resumo = Comando(sql.Resumo(), sql);
        Grafico = Comando(sql.Grafico(), sql);
    }
    size_t Executa() const
    {
        size_t n = 0;
        for (const TComando *c : {&Resumo, &Grafico}) {
            PGresult *r = ::Executa(c->Texto, c->Ponteiros);
            n += LeTodasCelulas(r);
            PQclear(r);
        }
        return n;
    }
};

// One pass over the quarter's documents: each open one by its due day, each settled one by its
// settlement day; the day rows, then one row (keys NULL) with the chart's open and paid totals.
const char *const Agregado = R"(
select extract(year from dia)::int as ano, extract(month from dia)::int as mes,
       extract(day from dia)::int as dia_,
       cast(sum(case when quitado then 0 else coalesce(docv, 0) end) as numeric(14,4)) as valor_aberto,
       cast(sum(case when quitado then total else 0 end) as numeric(14,4)) as valor_recebido,
       sum(case when quitado then 0 else total end) as total_aberto,
       sum(case when quitado then total else 0 end) as total_pago
from (select docsta = 'BA' as quitado,
             cast(case when docsta = 'BA' then docdbai else docdvenc end as date) as dia, docv,
             coalesce(docv, 0) + coalesce(docjurosb, 0) - coalesce(docdescb, 0) as total
      from doc
      where doctipo in ('CRC','CRO','CRV') and doctccod is not null
        and ((docsta in ('AC','AN','CS','DD','DR','EP','LA','NE','PT','RE')
              and docdvenc >= $1 and docdvenc < $2)
          or (docsta = 'BA' and docdbai >= $1 and docdbai < $2))) d
group by grouping sets ((1, 2, 3), ())
order by 1, 2, 3)";

std::vector<const char *> ValoresAgregado()
{
    static const QByteArray de = QDateTime(Inicio, QTime(0, 0)).toString(Qt::ISODate).toLatin1();
    static const QByteArray ate =
        QDateTime(Fim.addDays(1), QTime(0, 0)).toString(Qt::ISODate).toLatin1();
    return {de.constData(), ate.constData()};
}

size_t ExecutaAgregado()
{
    PGresult *r = Executa(Agregado, ValoresAgregado());
    const size_t n = LeTodasCelulas(r);
    PQclear(r);
    return n;
}

// With ORVALEK_BENCH_PLANOS set: the plans of the two statements and of the aggregate, run.
void MostraPlanos()
{
    if (qEnvironmentVariableIsEmpty("ORVALEK_BENCH_PLANOS"))
        return;
    const TComandosNus nus;
    for (const auto &[nome, texto, valores] :
         {std::tuple{"resumo", nus.Resumo.Texto, nus.Resumo.Ponteiros},
          std::tuple{"grafico", nus.Grafico.Texto, nus.Grafico.Ponteiros},
          std::tuple{"agregado", QByteArray(Agregado), ValoresAgregado()}}) {
        PGresult *r = Executa("explain (analyze, costs off) " + texto, valores);
        std::printf("-- %s\n", nome);
        for (int l = 0; l < PQntuples(r); ++l)
            std::printf("%s\n", PQgetvalue(r, l, 0));
        PQclear(r);
    }
}

// The screen's rows and totals against the aggregate's, cell by cell; a difference ends the run.
void ConfereAgregado()
{
    static bool conferido = false;
    if (conferido)
        return;
    auto tela = Tela();
    tela->bbResSel->Click();
    TQuery &res = *DMCPRRel->QRes;
    const TTotaisResumo totais = TotaisGraficoResumo(*tela->QResGrafico);
    PGresult *r = Executa(Agregado, ValoresAgregado());
    const int linhas = PQntuples(r) - 1;
    if (linhas != res.RecordCount() || linhas < 60)
        throw std::runtime_error("o agregado não dá as mesmas linhas");
    int l = 0;
    for (res.First(); !res.Eof(); res.Next(), ++l)
        for (int c = 0; c < 5; ++c) {
            const double tela = res.Fields(c).AsFloat();
            const double agregado = QByteArray(PQgetvalue(r, l, c)).toDouble();
            if (std::fabs(tela - agregado) > 1e-6)
                throw std::runtime_error(QStringLiteral("linha %1 coluna %2: %3 / %4")
                                             .arg(l)
                                             .arg(c)
                                             .arg(tela)
                                             .arg(agregado)
                                             .toStdString());
        }
    const double aberto = QByteArray(PQgetvalue(r, linhas, 5)).toDouble();
    const double pago = QByteArray(PQgetvalue(r, linhas, 6)).toDouble();
    if (std::fabs(aberto - totais.Aberto) > 1e-6 || std::fabs(pago - totais.Pago) > 1e-6)
        throw std::runtime_error("o agregado não dá os mesmos totais");
    std::printf("mesmas %d linhas; aberto %.2f, pago %.2f\n", linhas, aberto, pago);
    PQclear(r);
    conferido = true;
}

// The screen's "&Selecionar" against its two statements, bare.
void BM_TelaContraComandos(benchmark::State &state)
{
    MostraPlanos();
    ConfereAgregado();
    auto tela = Tela();
    const TComandosNus nus;
    Seleciona(*tela); // the data layer prepares its statements once per connection
    nus.Executa();
    TRodadasAlternadas rodadas("tela", "comandos");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { benchmark::DoNotOptimize(Seleciona(*tela)); },
            [&] { benchmark::DoNotOptimize(nus.Executa()); });
    rodadas.Registra(state);
    state.counters["linhas"] = DMCPRRel->QRes->RecordCount();
}
BENCHMARK(BM_TelaContraComandos)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

// The two statements, bare, against the hand-written aggregate.
void BM_ComandosContraAgregado(benchmark::State &state)
{
    ConfereAgregado();
    const TComandosNus nus;
    nus.Executa();
    ExecutaAgregado();
    TRodadasAlternadas rodadas("comandos", "agregado");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { benchmark::DoNotOptimize(nus.Executa()); },
            [] { benchmark::DoNotOptimize(ExecutaAgregado()); });
    rodadas.Registra(state);
}
BENCHMARK(BM_ComandosContraAgregado)
    ->Iterations(21)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<void (*)(), QApplication>(argc, argv, Prepara);
}
