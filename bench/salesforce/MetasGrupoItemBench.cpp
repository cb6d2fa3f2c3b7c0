// The goals by group and item kind, the client goals and the monthly goals per business line on
// a distributor's year (GeraAnoDistribuidor: 300 representatives, 20,000 clients), each side
// alternating round by round with its floor (medians):
// - "formmetarcadistri": the goal's item rows (every representative crossed with 20
//   distributions, left-joined to the targets) loaded by TFormMeta and every cell read, against
//   the same statement with the same values bare through libpq;
// - F10 (+10 %) over 5,000 clients of the client goals screen (rows readjusted and saved in one
//   transaction), against the same upserts sent bare through libpq in one pipeline and
//   transaction;
// - one representative's month over 40 business lines (product departments) saved with its
//   daily rows (GravaMetasRcaDistri), against the same rows written bare the same way.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_metas_grupo"), dropped and created
// again once; ORVALEK_BENCH_NOTAS makes a smaller year.
//     scripts/pg-local run build/bench/salesforce/salesforce_metas_grupo_bench

#include "../common/CelulasQuery.h"
#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "../common/SelecaoNua.h"
#include "GeradorAnoDistribuidor.h"
#include "GeradorProdutos.h"
#include "ListagemContraPiso.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TField.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/ui/Edit.h"
#include "salesforce/FormMeta.h"
#include "salesforce/FrmMetaCLI.h"
#include "salesforce/MetaRcaDistri.h"
#include "shell/Feriados.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QDate>
#include <QString>

#include <stdexcept>
#include <vector>

namespace {

// The seed crosses every representative with these distributions, so 300 representatives give 300
// x 20 = 6,000 target rows in metai.
constexpr int Distribuicoes = 20;
// The seed statements in Ano() spell this code out as 39999, so a change here has to be made there
// too.
constexpr int Promotor = 39999; // the promoter of the 5,000 clients readjusted
// The seed writes its departments with a literal generate_series(1, 40), codes 9001 to 9040.
// LinhasMes counts up to this constant from the same base, so the two must stay in step.
constexpr int Departamentos = 40;

// For statements whose rows nobody reads: the libpq result belongs to the caller and is freed at
// once.
void Executa(PGconn *conn, const QByteArray &sql)
{
    PQclear(ExecutaComandoNua(conn, sql));
}

// Holds the bare side's own connection, separate from the one AbreConexaoBench opens for the
// program's classes. It stays open for the life of the process.
struct TAnoMetas
{
    PGconn *Conn = nullptr;
};

// The static local builds the database on the first call only, so whichever benchmark runs first
// pays for it, before its timed loop. The other benchmarks then share that database, including
// what earlier ones wrote. If the setup throws, the static stays unset and the next call starts
// again.
TAnoMetas &Ano()
{
    static TAnoMetas ano = [] {
        const QByteArray banco = NomeBancoBench("orvalek_bench_metas_grupo");
        PGconn *conn = CriaBancoAnoDistribuidor(banco, TamanhoAnoBench());
        const QByteArray d = QByteArray::number(Distribuicoes);
        // The order matters: metai is crossed from distri, and meta_cliente picks the clients that
        // the update before it gave to the promoter. The statements go out one at a time with no
        // transaction around them because PostgreSQL refuses VACUUM inside one. It comes last so
        // that the planner's statistics cover all the seeded rows.
        for (const QByteArray &sql : std::initializer_list<QByteArray>{
                 "insert into distri (distri_cod, distri_des) select g, 'DISTRIBUICAO ' || g "
                 "from generate_series(1, " +
                     d + ") g",
                 "insert into meta (metacod, metades, metasta, metadtini, metadtfim, metagrupo, "
                 "metaitem) values (1, 'META DISTRIBUICAO', 'A', current_date - 30, "
                 "current_date, 'VENDEDOR', 'DISTRIBUICAO')",
                 "insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjqt) "
                 "select 1, rcaparcod, distri_cod, 10 + rcaparcod % 7 from rca, distri",
                 "insert into par (parcod, pardes, parsit) values (39999, 'PROMOTOR BENCH', 'A')",
                 "insert into prom (promparcod) values (39999)",
                 "update cli set clipromparcod = 39999 where cliparcod in (select cliparcod "
                 "from cli order by cliparcod limit 5000)",
                 "insert into meta_cliente (mc_cliparcod, mc_valor, mc_mix) select cliparcod, "
                 "1000 + cliparcod % 500, 10 from cli where clipromparcod = 39999",
                 "insert into depp (deppcod, deppdes) select 9000 + g, 'DEPARTAMENTO ' || g "
                 "from generate_series(1, 40) g on conflict do nothing",
                 "insert into conf (confempparcod, conf_tipo_meta) values (1, 1) on conflict "
                 "(confempparcod) do update set conf_tipo_meta = 1",
                 "vacuum analyze",
             })
            Executa(conn, sql);
        PQfinish(conn);
        AbreConexaoBench(banco);
        TAnoMetas a;
        a.Conn = ConectaNua("dbname=" + banco);
        // PQconnectdb-style connections report failure through their status, so it is checked
        // here, before a benchmark could use a dead connection.
        if (PQstatus(a.Conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(a.Conn));
        return a;
    }();
    return ano;
}

// The bare side takes its text from the form itself, so a change to the form's item query changes
// both sides together.
void BM_ItensMetaRCADistribuicao(benchmark::State &state)
{
    TAnoMetas &ano = Ano();
    TFormMeta tela;
    tela.DefinirTipos(tgmVendedor, timDistribuicao, QString(), true);
    tela.AbreMeta(1);
    // MontarSQLItens is read after DefinirTipos and AbreMeta have put the form in the state being
    // measured. Parsing turns the named parameters into the text libpq takes.
    const TParsedSql parsed = ParseSqlParams(tela.MontarSQLItens());
    // The single bound value, as text: the same goal code that AbreMeta(1) opens.
    const QByteArray valor = "1";
    // Without this, the count would cover only the rows that pass the form's filter.
    tela.QItem->SetFiltered(false);
    state.counters["linhas"] = double(tela.QItem->RecordCount());
    TRodadasAlternadas rodadas("tela", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                tela.AbreMeta(1);
                // Each round opens the goal again, so the filter is taken off again before
                // reading. Otherwise the form could read fewer cells than the bare statement
                // returns.
                tela.QItem->SetFiltered(false);
                benchmark::DoNotOptimize(LeCelulasQuery(tela.QItem));
            },
            [&] {
                TSelecaoNua s;
                s.Executa(ano.Conn, parsed.Text.constData(), {valor.constData()});
                benchmark::DoNotOptimize(s.Caracteres);
            });
    rodadas.Registra(state);
}
// With manual time, the figures come from what Rodada reports through the state, not from the
// length of the loop body. The iteration count is therefore the number of rounds.
BENCHMARK(BM_ItensMetaRCADistribuicao)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->UseManualTime();

// The same upserts the screen's F10 sends, one per client, in one bare pipelined transaction.
std::vector<TInstrucaoNua> UpsertsNus(TQuery *linhas)
{
    std::vector<TInstrucaoNua> r;
    // BEGIN and COMMIT travel as ordinary entries of the list, so 5,000 clients make 5,002
    // instructions.
    r.push_back({"begin", {}});
    const QByteArray sql = "insert into meta_cliente (mc_cliparcod, mc_valor, mc_mix, "
                           "mc_bonus_valor, mc_bonus_mix) values ($1, $2, $3, $4, $5) on "
                           "conflict (mc_cliparcod) do update set mc_valor = excluded.mc_valor, "
                           "mc_mix = excluded.mc_mix, mc_bonus_valor = excluded.mc_bonus_valor, "
                           "mc_bonus_mix = excluded.mc_bonus_mix";
    // A null bonus becomes a null byte array, kept apart from a real zero, which becomes "0.00".
    // The seed fills neither bonus column.
    const auto texto = [](const TField &f) {
        return f.IsNull() ? QByteArray() : QByteArray::number(f.AsFloat(), 'f', 2);
    };
    // Walks the screen's own dataset, so the caller's cursor is left past the last row.
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        // The factor must match the 10 passed to AplicaReajuste. A goal of 1007 gives 1107.70, and
        // raising that again gives 1218.47 after rounding to two decimals.
        const double valor =
            RoundTo(linhas->FieldByName(QStringLiteral("mc_valor")).AsFloat() * 1.1, -2);
        r.push_back(
            {sql,
             {QByteArray::number(linhas->FieldByName(QStringLiteral("cliparcod")).AsInteger()),
              QByteArray::number(valor, 'f', 2),
              QByteArray::number(linhas->FieldByName(QStringLiteral("mc_mix")).AsInteger()),
              texto(linhas->FieldByName(QStringLiteral("mc_bonus_valor"))),
              texto(linhas->FieldByName(QStringLiteral("mc_bonus_mix")))}});
    }
    r.push_back({"commit", {}});
    return r;
}

void BM_ReajusteClientes(benchmark::State &state)
{
    TAnoMetas &ano = Ano();
    TFrmMetaCLI tela;
    // The promoter has to be typed before Seleciona runs, since the selection is meant to bring
    // that promoter's clients.
    tela.EditProm->SetText(QString::number(Promotor));
    tela.Seleciona();
    state.counters["linhas"] = double(tela.QMCLI->RecordCount());
    TRodadasAlternadas rodadas("tela", "nua");
    // Empty until the last callback below fills it. It is rebuilt from the screen's rows rather
    // than once before the loop, because each readjustment changes the values the upserts start
    // from. The empty callback before it means no round is undone, so the saved goals stay for the
    // next one.
    std::vector<TInstrucaoNua> nuas;
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { tela.AplicaReajuste(10); }, [&] { PipelineNua(ano.Conn, nuas); }, [] {},
            [&] { nuas = UpsertsNus(tela.QMCLI); });
    rodadas.Registra(state);
}
BENCHMARK(BM_ReajusteClientes)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

QList<TMetaNegocio> LinhasMes()
{
    QList<TMetaNegocio> linhas;
    for (int i = 1; i <= Departamentos; ++i) {
        TMetaNegocio l;
        l.Mestre = 9000 + i;
        l.FatValor = 10000 + i;
        // Alternating the type sends both "V" and "P" premiums through the daily spreading.
        l.FatTipoPremio = i % 2 ? QStringLiteral("V") : QStringLiteral("P");
        l.FatPremio = 2 + i % 3;
        l.MixValor = 30 + i;
        l.MixTipoPremio = QStringLiteral("V");
        l.MixPremio = 1;
        linhas << l;
    }
    return linhas;
}

// The same rows written bare: the representative locked, the month's rows of each line
// replaced, one statement per row, in one pipelined transaction.
std::vector<TInstrucaoNua> MesNu(int rca, int ano, int mes, const QList<int> &dias)
{
    const QByteArray r = QByteArray::number(rca), a = QByteArray::number(ano),
                     m = QByteArray::number(mes), n = QByteArray::number(dias.size());
    // First and last day of the month, both included by the BETWEEN below: February 2028 gives
    // 2028-02-01 to 2028-02-29.
    const QDate inicio(ano, mes, 1);
    const QByteArray de = inicio.toString(Qt::ISODate).toLatin1(),
                     ate = QDate(ano, mes, inicio.daysInMonth()).toString(Qt::ISODate).toLatin1();
    std::vector<TInstrucaoNua> s;
    s.push_back({"begin", {}});
    // Taken before any row is replaced and held until the commit, so two writers that both take
    // this lock go one after the other.
    s.push_back({"select rcaparcod from rca where rcaparcod = $1 for update", {r}});
    const auto num = [](double v) { return QByteArray::number(v, 'f', 2); };
    for (const TMetaNegocio &l : LinhasMes()) {
        const QByteArray c = QByteArray::number(l.Mestre);
        // Deleting before inserting lets the same list run in every round without piling up rows.
        s.push_back({"delete from metarcadistri where mrd_rcaparcod = $1 and mrd_mestre_cod = $2 "
                     "and mrd_tipo_meta = 1 and mrd_mes = $3 and mrd_ano = $4",
                     {r, c, m, a}});
        s.push_back({"insert into metarcadistri (mrd_rcaparcod, mrd_mestre_cod, mrd_tipo_meta, "
                     "mrd_mes, mrd_ano, mrd_qtde_diasuteis, mrd_fat_valor, mrd_fat_tipo_premio, "
                     "mrd_fat_premio, mrd_mix_valor, mrd_mix_tipo_premio, mrd_mix_premio) values "
                     "($1, $2, 1, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
                     {r, c, m, a, n, num(l.FatValor), l.FatTipoPremio.toLatin1(), num(l.FatPremio),
                      num(l.MixValor), l.MixTipoPremio.toLatin1(), num(l.MixPremio)}});
        // Clears the whole month, not just the days in dias, so a day that has since left the
        // working-day list keeps no old row.
        s.push_back({"delete from meta_dia where md_rcaparcod = $1 and md_mestre_cod = $2 and "
                     "md_tipo_meta = 1 and md_data between $3 and $4",
                     {r, c, de, ate}});
        // The spreading happens while the list is built, before the timed loop, so the bare side's
        // time holds only the sending. Each list must have an entry for every position of dias, as
        // the loop below indexes them together.
        const QList<double> fat = RateiaValorDias(l.FatValor, int(dias.size()));
        const QList<double> fatPremio =
            RateiaPremioDias(l.FatPremio, l.FatTipoPremio, int(dias.size()));
        const QList<double> mix = RateiaValorDias(l.MixValor, int(dias.size()));
        const QList<double> mixPremio =
            RateiaPremioDias(l.MixPremio, l.MixTipoPremio, int(dias.size()));
        // One row per working day, where dias holds days of the month. With 22 days a line takes 3
        // + 22 = 25 statements, and 40 lines with begin, lock and commit make 1,003.
        for (int i = 0; i < dias.size(); ++i)
            s.push_back({"insert into meta_dia (md_rcaparcod, md_mestre_cod, md_tipo_meta, "
                         "md_data, md_fat_valor, md_fat_tipo_premio, md_fat_premio, "
                         "md_mix_valor, md_mix_tipo_premio, md_mix_premio) values ($1, $2, 1, $3, "
                         "$4, $5, $6, $7, $8, $9)",
                         {r, c, QDate(ano, mes, dias[i]).toString(Qt::ISODate).toLatin1(),
                          num(fat[i]), l.FatTipoPremio.toLatin1(), num(fatPremio[i]), num(mix[i]),
                          l.MixTipoPremio.toLatin1(), num(mixPremio[i])}});
    }
    s.push_back({"commit", {}});
    return s;
}

void BM_MesDoRepresentante(benchmark::State &state)
{
    TAnoMetas &ano = Ano();
    const QDate hoje = QDate::currentDate();
    const int rca = PrimeiroRepresentante;
    const QList<TMetaNegocio> linhas = LinhasMes();
    const QList<int> dias = DiasUteisMes(hoje.year(), hoje.month());
    // Built once, unlike the client upserts: the values don't depend on what is stored, so every
    // round writes the same month again.
    const std::vector<TInstrucaoNua> nuas = MesNu(rca, hoje.year(), hoje.month(), dias);
    state.counters["linhas_dia"] = double(dias.size() * linhas.size());
    TRodadasAlternadas rodadas("tela", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                TEscopoTransacao transacao;
                GravaMetasRcaDistri(rca, 1, hoje.year(), hoje.month(), linhas);
                // The commit must come before the bare side runs: that side replaces the same rows
                // from another connection and would wait on their locks.
                transacao.Confirmar();
            },
            [&] { PipelineNua(ano.Conn, nuas); });
    rodadas.Registra(state);
}
BENCHMARK(BM_MesDoRepresentante)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

} // namespace
