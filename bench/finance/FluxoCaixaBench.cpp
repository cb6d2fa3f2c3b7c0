// "&Selecionar" of the cash flow (TFormFluxoCaixa, built offscreen and never shown: both
// statements over sd.vw_fluxo_caixa, every cell read) over 200,000 movements of 10 registers and
// 50,000 open documents, against a hand-written aggregate of the same rows from cxmv, conta, doc
// and tc plus the registers' opening sum, sent bare through libpq and laid out into the same
// rows by the workstation. The screen's cells are first checked one by one against the bare
// side's. Both sides alternated round by round, each timed alone; the medians of each side and
// of the rounds' ratios.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_fluxo_caixa" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_fluxo_caixa_bench

#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "finance/documents/FluxoCaixa.h"
#include "finance/documents/FormFluxoCaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QApplication>
#include <QDate>
#include <QMap>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cmath>

namespace {

PGconn *Conexao = nullptr;

void Prepara()
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_fluxo_caixa");
    Conexao = CriaBancoBench(banco);
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA') on conflict do nothing",
             "insert into emp (empparcod) values (1)",
             "insert into conf (confempparcod) values (1)",
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta) select g, 1, 'CAIXA ' || g, 'A' "
             "from generate_series(1, 10) g",
             "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (1, 'EFETIVACAO', 'EF'), "
             "(2, 'TRANSFERENCIA', 'TR')",
             "insert into conta (conta_id, conta_descricao, conta_tipo, "
             "contaapresentafluxocaixa) select g, 'CONTA ' || g, case when g % 2 = 0 then 'R' "
             "else 'D' end, case when g = 20 then 'N' else 'S' end from generate_series(1, 20) g",
             "insert into tc (tccod, tcdes, tctdoc) select g, 'COBRANCA ' || g, 'C' || g from "
             "generate_series(1, 8) g",
             // Movements over the last 400 days: a tenth reversed, a twentieth transfers, one
             // in twenty without account.
             "insert into cxmv (cxmvcod, cxmvempparcod, cxmvcxcod, cxmvtipo, cxmvv, cxmvsta, "
             "cxmvdlanc, cxmv_d_conc, cxmv_conta_id, cxmvtcxmvcod) select g, 1, 1 + g % 10, case "
             "when g % 3 = 0 then 'D' else 'C' end, 10 + g % 500, case when g % 10 = 0 then 'X' "
             "else 'B' end, current_date - g % 400 + time '10:00', case when g % 7 = 0 then null "
             "else current_date - g % 400 end, case when g % 20 = 0 then null else 1 + g % 20 "
             "end, case when g % 20 = 5 then 2 else 1 end from generate_series(1, 200000) g",
             "select setval('seq_cxmv', 200001)",
             // Documents due from 200 days ago to 200 days ahead: receivables and payables, a
             // fifth settled.
             "insert into doc (doccod, docempparcod, doctipo, docsta, docv, doctccod, docdvenc, "
             "docdbai) select g, 1, case g % 4 when 0 then 'CPF' when 1 then 'CPO' when 2 then "
             "'CRC' else 'CRO' end, case when g % 5 = 0 then 'BA' else 'LA' end, 50 + g % 700, "
             "1 + g % 8, current_date - 200 + g % 400, case when g % 5 = 0 then current_date end "
             "from generate_series(1, 50000) g",
             "select setval('seq_doc', 50001)",
             "vacuum analyze",
         })
        ExecutaBench(Conexao, sql);
    Conexao = ConexaoFrescaNoLugar(Conexao); // the floor reads on a fresh backend
    AbreConexaoBench(banco);
}

// The same amounts by hand: the company's live movements (transfers and hidden accounts left
// out) and open documents, summed by column, kind and caption.
const char *const SQLNua =
    "select col, tipo, descricao, sum(vl) from (select cast(extract(%s from "
    "coalesce(m.cxmv_d_conc, m.cxmvdlanc::date)) as integer) as col, case m.cxmvtipo when 'C' "
    "then 'ENTRADA' else 'SAIDA' end as tipo, coalesce(ct.conta_descricao, tm.tcxmvdes, '') as "
    "descricao, m.cxmvv as vl from cxmv m join cx c on c.cxcod = m.cxmvcxcod left join tcxmv tm "
    "on tm.tcxmvcod = m.cxmvtcxmvcod left join conta ct on ct.conta_id = m.cxmv_conta_id where "
    "c.cxempparcod = $1 and coalesce(m.cxmv_d_conc, m.cxmvdlanc::date) between $2 and $3 and "
    "m.cxmvsta is distinct from 'X' and m.cxmvtipo in ('C', 'D') and m.cxmvv > 0 and "
    "coalesce(m.cxmv_cheq_id_transf, 0) <= 0 and coalesce(tm.tcxmvsigla, '') <> 'TR' and "
    "coalesce(ct.contaapresentafluxocaixa, 'S') <> 'N' union all select cast(extract(%s from "
    "d.docdvenc) as integer), case when d.doctipo like 'CP_' then 'SAIDA' when d.docdvenc::date "
    "< current_date then 'ENTRADA_INADIMPLENTE' else 'ENTRADA' end, case when d.doctipo like "
    "'CP_' then 'A PAGAR - ' else 'A RECEBER - ' end || coalesce(t.tcdes, ''), d.docv from doc "
    "d left join tc t on t.tccod = d.doctccod where d.docempparcod = $1 and d.docdvenc >= $2 "
    "and d.docdvenc < cast($3 as date) + 1 and d.doctipo in ('CRC', 'CRO', 'CRV', 'CPF', "
    "'CPO', 'CPC', 'CPV') and d.docdbai is null and coalesce(d.docsta, '') not in ('BA', 'RN', "
    "'EX') and d.docv > 0) x group by 1, 2, 3";
const char *const SQLAbertura =
    "select coalesce(sum(case m.cxmvtipo when 'C' then m.cxmvv when 'D' then -m.cxmvv end), 0) "
    "from cx c join cxmv m on m.cxmvcxcod = c.cxcod where c.cxempparcod = $1 and "
    "coalesce(m.cxmv_d_conc, m.cxmvdlanc::date) < $2 and m.cxmvsta is distinct from 'X'";

// The statement's rows laid out by hand: "tipo|descricao" → the values in cents (kNulo empty).
constexpr qint64 kNulo = std::numeric_limits<qint64>::min();
using TTabela = QList<QPair<QString, std::vector<qint64>>>;

qint64 Centavos(const char *texto)
{
    return std::llround(std::strtod(texto, nullptr) * 100);
}

TTabela FluxoNu(bool diario, const QDate &hoje)
{
    const int n = diario ? 31 : 12;
    const QDate ini = diario ? QDate(hoje.year(), hoje.month(), 1) : QDate(hoje.year(), 1, 1);
    const QDate fim = diario ? ini.addMonths(1).addDays(-1) : QDate(hoje.year(), 12, 31);
    const QByteArray i = ini.toString(Qt::ISODate).toLatin1(),
                     f = fim.toString(Qt::ISODate).toLatin1();
    const char *valores[] = {"1", i.constData(), f.constData()};
    PGresult *a = PQexecParams(Conexao, SQLAbertura, 2, nullptr, valores, nullptr, nullptr, 0);
    const qint64 abertura = Centavos(PQgetvalue(a, 0, 0));
    PQclear(a);
    const QByteArray sql =
        QByteArray(SQLNua).replace("%s", diario ? QByteArray("day") : QByteArray("month"));
    PGresult *r = PQexecParams(Conexao, sql.constData(), 3, nullptr, valores, nullptr, nullptr, 0);
    QMap<QString, std::vector<qint64>> entradas, saidas;
    std::vector<qint64> te(size_t(n) + 1, kNulo), ts = te, liq = te, inad = te;
    const auto soma = [](qint64 &a, qint64 v) { a = a == kNulo ? v : a + v; };
    for (int l = 0; l < PQntuples(r); ++l) {
        const int col = std::atoi(PQgetvalue(r, l, 0));
        const QString tipo = QString::fromUtf8(PQgetvalue(r, l, 1));
        const QString desc = QString::fromUtf8(PQgetvalue(r, l, 2));
        const qint64 v = Centavos(PQgetvalue(r, l, 3));
        if (tipo == QLatin1String("ENTRADA_INADIMPLENTE")) {
            soma(inad[size_t(col)], v);
            continue;
        }
        auto &mapa = tipo == QLatin1String("ENTRADA") ? entradas : saidas;
        auto it = mapa.find(desc);
        if (it == mapa.end())
            it = mapa.insert(desc, std::vector<qint64>(size_t(n) + 1, kNulo));
        soma((*it)[size_t(col)], v);
        soma(tipo == QLatin1String("ENTRADA") ? te[size_t(col)] : ts[size_t(col)], v);
        soma(liq[size_t(col)], tipo == QLatin1String("ENTRADA") ? v : -v);
    }
    PQclear(r);
    TTabela t;
    std::vector<qint64> si(size_t(n) + 1, kNulo), sa = si, ia = si;
    qint64 corrente = abertura, inadCorrente = 0;
    for (int c = 1; c <= n; ++c) {
        si[size_t(c)] = corrente;
        corrente += liq[size_t(c)] == kNulo ? 0 : liq[size_t(c)];
        sa[size_t(c)] = corrente;
        inadCorrente += inad[size_t(c)] == kNulo ? 0 : inad[size_t(c)];
        ia[size_t(c)] = inadCorrente;
    }
    t << qMakePair(QStringLiteral("SALDO_INICIAL|SALDO INICIAL"), si);
    for (auto it = entradas.end(); it != entradas.begin();) {
        --it;
        t << qMakePair(QStringLiteral("ENTRADA|") + it.key(), *it);
    }
    t << qMakePair(QStringLiteral("TOTAL_ENTRADA|TOTAL DAS ENTRADAS"), te);
    for (auto it = saidas.end(); it != saidas.begin();) {
        --it;
        t << qMakePair(QStringLiteral("SAIDA|") + it.key(), *it);
    }
    t << qMakePair(QStringLiteral("TOTAL_SAIDA|TOTAL DAS SAIDAS"), ts)
      << qMakePair(QStringLiteral("SALDO_OPERACIONAL|SALDO OPERACIONAL (E-S)"), liq)
      << qMakePair(QStringLiteral("SALDO_ACUMULADO|SALDO ACUMULADO (SALDO+E-S)"), sa)
      << qMakePair(QStringLiteral("TOTAL_INADIMPLENTE|INADIMPLENTES"), inad)
      << qMakePair(QStringLiteral("ACUMULADO_INADIMPLENTE|ACUMULADO INADIMPLENTE"), ia);
    return t;
}

// Every cell of the screen's statement, read through its fields; the table of its values.
TTabela LeTela(TQuery &q, int n, qint64 &caracteres)
{
    TTabela t;
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<qint64> v(size_t(n) + 1, kNulo);
        for (int c = 1; c <= n; ++c) {
            TField &f = q.FieldByName(CampoColunaFluxo(c));
            caracteres += f.DisplayText().size();
            if (!f.IsNull())
                v[size_t(c)] = std::llround(f.AsFloat() * 100);
        }
        t << qMakePair(q.FieldByName(QStringLiteral("tipo")).AsString() + u'|' +
                           q.FieldByName(QStringLiteral("descricao")).AsString(),
                       v);
    }
    return t;
}

// Whether two tables hold the same rows and cells; the first difference on stderr.
bool Iguais(const TTabela &tela, const TTabela &nua, const char *nome)
{
    for (int l = 0; l < std::max(tela.size(), nua.size()); ++l) {
        if (l >= tela.size() || l >= nua.size() || tela[l] != nua[l]) {
            std::fprintf(stderr, "%s, linha %d: tela %s, nua %s\n", nome, l + 1,
                         l < tela.size() ? qPrintable(tela[l].first) : "-",
                         l < nua.size() ? qPrintable(nua[l].first) : "-");
            if (l < tela.size() && l < nua.size())
                for (size_t c = 0; c < tela[l].second.size(); ++c)
                    if (tela[l].second[c] != nua[l].second[c])
                        std::fprintf(stderr, "  coluna %zu: %lld / %lld\n", c,
                                     (long long)tela[l].second[c], (long long)nua[l].second[c]);
            return false;
        }
    }
    return true;
}

void BM_SelecionarAlternado(benchmark::State &state)
{
    TFormFluxoCaixa tela;
    tela.FormCreate(&tela);
    const QDate hoje = tela.Hoje();
    qint64 caracteres = 0;
    // The screen's cells against the bare side's, one by one, before anything is timed.
    if (!Iguais(LeTela(*tela.QDiaria, 31, caracteres), FluxoNu(true, hoje), "diário") ||
        !Iguais(LeTela(*tela.QMensal, 12, caracteres), FluxoNu(false, hoje), "mensal")) {
        state.SkipWithError("a tela e o agregado nu diferem");
        return;
    }
    TRodadasAlternadas rodadas("tela", "nua");
    int linhas = 0;
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                tela.bbSelClick(&tela);
                caracteres = 0;
                linhas = int(LeTela(*tela.QDiaria, 31, caracteres).size() +
                             LeTela(*tela.QMensal, 12, caracteres).size());
            },
            [&] {
                benchmark::DoNotOptimize(FluxoNu(true, hoje));
                benchmark::DoNotOptimize(FluxoNu(false, hoje));
            });
    }
    state.counters["linhas"] = linhas;
    rodadas.Registra(state);
}
BENCHMARK(BM_SelecionarAlternado)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<void (*)(), QApplication>(argc, argv, Prepara);
}
