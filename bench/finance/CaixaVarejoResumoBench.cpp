// The counter cash desk's summary ("&Selecionar" of TFrmCxVarejo's tab "Resumo", built offscreen
// and never shown: the pending instalments, the received documents, the received total by
// collection type and the three totals) over 10,000 counter invoices of one month (half of them
// received, each by one document linked to its two instalments) beside 1,000 invoices of another
// channel it leaves out, every cell of the three lists read as the grids paint them, side by side
// in one run with:
//  - the same three statements with the same bound values through bare libpq, pipelined, every
//    cell read;
//  - three hand-written statements giving the same rows and, in the summary's last row, the
//    three totals (checked cell by cell against the screen's before measuring), pipelined.
// Each pair alternates round by round (which side goes first changes every round), each press
// timed alone; reported: each side's median, the rounds' median, least and greatest ratio
// (bench/common/RodadasAlternadas.h). Goals: the screen within 1.5× its statements, the
// statements within 2× the hand-written ones.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_caixa_varejo" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_caixa_varejo_bench

#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Sessao.h"
#include "finance/documents/FrmCxVarejo.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TField.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Notas = 10000;
const QDate Inicio(2026, 3, 1);
const QDate Fim(2026, 3, 31);

PGconn *Conexao = nullptr;

void Prepara()
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_caixa_varejo");
    Conexao = CriaBancoBench(banco);
    const QByteArray notas = QByteArray::number(Notas);
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "insert into par (parcod, pardes) values (1, 'EMPRESA'), (2, 'CAIXA')",
             "insert into emp (empparcod) values (1)",
             "insert into conf (confempparcod) values (1)",
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (1, 1, 'CAIXA VAREJO', "
             "'A')",
             "insert into par (parcod, pardes) select 1000 + g, 'CLIENTE ' || g from "
             "generate_series(0, 499) g",
             "insert into cli (cliparcod) select 1000 + g from generate_series(0, 499) g",
             "insert into pro (procod, prodes) values (1, 'PRODUTO')",
             "insert into tc (tccod, tcdes, tctdoc, tclancx, tcbaidoc) values (1, 'DINHEIRO', "
             "'DI', 'S', 'S'), (2, 'CARTAO', 'CC', 'S', 'S'), (3, 'CHEQUE', 'CH', 'S', 'N'), (4, "
             "'CARTEIRA', 'CA', 'N', 'N')",
             // The counter orders and invoices of the month, then another channel's.
             "insert into pv (pvempparcod, pvcod, pvca, pv_apelido) select 1, g, case when g > " +
                 notas + " then 'PV' else 'BL' end, 'BALCAO ' || g from generate_series(1, " +
                 notas + " + 1000) g",
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfvc) select g, 1, "
             "1000 + g % 500, g, '1', 20 + g % 180 from generate_series(1, " +
                 notas + " + 1000) g",
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfippcod, nfiqtde, nfivl) select g, "
             "1, 1, g, 1, 20 + g % 180 from generate_series(1, " +
                 notas + " + 1000) g",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cprnfcod, "
             "cprdocnum, cprdocserie, cprdemi, cprdlan) select 1, g, 'CRC', 1000 + g % 500, 1000 "
             "+ g % 500, g, g, '1', timestamp '2026-03-01 08:00' + (g % 31) * interval '1 day', "
             "timestamp '2026-03-01 08:00' + (g % 31) * interval '1 day' + (g % 600) * interval "
             "'1 minute' from generate_series(1, " +
                 notas + " + 1000) g",
             // Two instalments each; the even invoices received ('E'), the odd ones pending.
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, "
             "cprpgtccod, cprpgdvenc, cprpgparc) select 1, g, p, round((20 + g % 180) / 2.0, "
             "2), case when g % 2 = 0 then 'E' else 'A' end, 1 + (g + p) % 4, date '2026-03-01' "
             "+ g % 31 + 30 * p, p::text from generate_series(1, " +
                 notas + " + 1000) g, generate_series(1, 2) p",
             "insert into doc (doccod, docempparcod, doctipo, docsta, docv, docdesc, docjuros, "
             "docdescb, docjurosb, doctccod, docnum, docdevparcod, docdlan, docdvenc, docdbai, "
             "doc_cx_ef, docfunparcod) select g, 1, 'CRC', case when g % 6 = 0 then 'LA' else "
             "'BA' end, 20 + g % 180, 0, 0, case when g % 10 = 0 then 1.5 else 0 end, 0, 1 + g "
             "% 3, 'D' || g, 1000 + g % 500, timestamp '2026-03-01 09:00' + (g % 31) * interval "
             "'1 day', date '2026-03-01' + g % 31, case when g % 6 <> 0 then timestamp "
             "'2026-03-01 09:00' + (g % 31) * interval '1 day' end, 1, 2 from "
             "generate_series(2, " +
                 notas + " + 1000, 2) g",
             "insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) "
             "select 1, g, p, g from generate_series(2, " +
                 notas + " + 1000, 2) g, generate_series(1, 2) p",
             "select setval('seq_doc', " + notas + " + 1001)",
             "vacuum analyze",
         })
        ExecutaBench(Conexao, sql);
    Conexao = ConexaoFrescaNoLugar(Conexao); // the floor reads on a fresh backend
    AbreConexaoBench(banco);
}

// The tab "Resumo" for the month, by entry date, every register, employee and representative.
std::unique_ptr<TFrmCxVarejo> Tela()
{
    auto tela = std::make_unique<TFrmCxVarejo>();
    tela->DTPI->SetDate(Inicio);
    tela->DTPF->SetDate(Fim);
    tela->CBDataAb->SetItemIndex(0);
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

size_t Seleciona(TFrmCxVarejo &tela)
{
    tela.BitBtn2Click(tela.BitBtn2);
    return LeDataSet(*tela.QueryNef) + LeDataSet(*tela.QueryEf) + LeDataSet(*tela.QueryRes) +
           size_t(tela.LbTotal->Caption().size());
}

// A statement with its bound values as libpq text values.
struct TComando
{
    QByteArray Texto;
    std::vector<QByteArray> Valores;
    std::vector<const char *> Ponteiros;

    void Aponta()
    {
        Ponteiros.clear();
        for (const QByteArray &v : Valores)
            Ponteiros.push_back(v.constData());
    }
};

// The statement the screen last opened in `q`, with the values it bound.
TComando ComandoDaTela(TQuery &q)
{
    TComando c;
    const TParsedSql parsed = ParseSqlParams(q.SQL().Text());
    c.Texto = parsed.Text;
    for (const QString &nome : parsed.Names) {
        const Variant v = q.ParamByName(nome).Value();
        c.Valores.push_back(v.Type() == VarType::DateTime || v.Type() == VarType::Date
                                ? v.AsDateTime().date().toString(Qt::ISODate).toLatin1()
                                : v.AsString().toUtf8());
    }
    c.Aponta();
    return c;
}

// The statements sent in one pipeline, each result's cells read; the results in order.
std::vector<PGresult *> ExecutaPipeline(const std::vector<const TComando *> &comandos)
{
    if (PQenterPipelineMode(Conexao) != 1)
        throw std::runtime_error("pipeline");
    for (const TComando *c : comandos)
        if (PQsendQueryParams(Conexao, c->Texto.constData(), int(c->Ponteiros.size()), nullptr,
                              c->Ponteiros.data(), nullptr, nullptr, 0) != 1)
            throw std::runtime_error(PQerrorMessage(Conexao));
    PQpipelineSync(Conexao);
    std::vector<PGresult *> resultados;
    for (size_t i = 0; i < comandos.size(); ++i) {
        PGresult *r = PQgetResult(Conexao);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string erro = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(erro);
        }
        resultados.push_back(r);
        while (PGresult *fim = PQgetResult(Conexao)) // the statement's end (NULL)
            PQclear(fim);
    }
    PGresult *sync = PQgetResult(Conexao);
    PQclear(sync);
    PQexitPipelineMode(Conexao);
    return resultados;
}

size_t ExecutaELe(const std::vector<const TComando *> &comandos)
{
    size_t n = 0;
    for (PGresult *r : ExecutaPipeline(comandos)) {
        n += LeTodasCelulas(r);
        PQclear(r);
    }
    return n;
}

// The screen's three statements, bare.
struct TComandosTela
{
    TComando Pendentes, Recebidos, Resumo;

    explicit TComandosTela(TFrmCxVarejo &tela)
    {
        tela.BitBtn2Click(tela.BitBtn2);
        Pendentes = ComandoDaTela(*tela.QueryNef);
        Recebidos = ComandoDaTela(*tela.QueryEf);
        Resumo = ComandoDaTela(*tela.QueryRes);
    }
    size_t Executa() const { return ExecutaELe({&Pendentes, &Recebidos, &Resumo}); }
};

// Hand-written: the counter invoices of the company by an existence test on their orders (the
// nickname from the first order's row), the received documents once each by an existence test
// on their links, and the summary by collection type with one more row (type NULL) holding the
// received, pending and whole totals. $1, $2 the period.
const char *const PendentesMao = R"(
select nf.nfnum, nf.nfserie, nf.nfparcod, p.parcod, p.pardes, g.cprpgv, g.cprpgdvenc,
       nf.nfpvcarcod, nf.nfempparcod, tc.tccod, tc.tctdoc, tc.tcdes, g.cprpgbancod, g.cprpgag,
       g.cprpgcc, nf.nfrcaparcod, cli.cliloccod, p.parfone, a.pv_apelido, c.cprdlan,
       g.cprpgcprcod, g.cprpgcod
from cpr c
join cprpg g on g.cprpgcprcod = c.cprcod and g.cprpgcprempparcod = c.cprempparcod
            and g.cprpgsta not in ('E','X','D')
join nf on nf.nfnum = c.cprdocnum and nf.nfserie = c.cprdocserie
       and nf.nfempparcod = c.cprempparcod and nf.nfparcod = c.cprparcod
join lateral (select max(pv.pv_apelido) as pv_apelido from nfi
              join pv on pv.pvcod = nfi.nfippcod and pv.pvempparcod = nf.nfempparcod
                     and pv.pvca = 'BL'
              where nfi.nfinfcod = nf.nfcod having count(*) > 0) a on true
join par p on p.parcod = nf.nfparcod
join cli on cli.cliparcod = p.parcod
join tc on tc.tccod = g.cprpgtccod
where c.cprdlan >= $1::date and c.cprdlan < $2::date + 1
order by c.cprdlan, g.cprpgcprcod, g.cprpgcod)";

const char *const RecebidosMao = R"(
select d.doccod, p.parcod, p.pardes, d.docv, d.docjuros, d.docdesc, d.docdlan, d.docdvenc,
       tc.tccod, tc.tctdoc, tc.tcdes, d.docbancod, d.docag, d.doccc, d.docnum,
       d.doc_notafiscal, a.pv_apelido, d.docdescb, d.docjurosb
from doc d
join lateral (select max(pv.pv_apelido) as pv_apelido from cde
              join cpr c on c.cprcod = cde.cdecprpgcprcod
                        and c.cprempparcod = cde.cdecprpgcprempparcod
              join nf on nf.nfnum = c.cprdocnum and nf.nfserie = c.cprdocserie
                     and nf.nfempparcod = c.cprempparcod and nf.nfparcod = c.cprparcod
              join nfi on nfi.nfinfcod = nf.nfcod
              join pv on pv.pvcod = nfi.nfippcod and pv.pvempparcod = nf.nfempparcod
                     and pv.pvca = 'BL'
              where cde.cdedoccod = d.doccod
                and cde.cdecprpgcprempparcod = d.docempparcod having count(*) > 0) a on true
join par p on p.parcod = d.docdevparcod
join tc on tc.tccod = d.doctccod
where d.docsta not in ('EX','RN') and d.docdlan >= $1::date and d.docdlan < $2::date + 1
order by d.docdlan, d.doccod)";

const char *const ResumoMao = R"(
with r as (
  select d.doctccod, d.docv, d.docv - d.docdescb + d.docjurosb as recebido
  from doc d
  where d.docsta not in ('EX','RN') and d.docdlan >= $1::date and d.docdlan < $2::date + 1
    and exists (select 1 from cde
                join cpr c on c.cprcod = cde.cdecprpgcprcod
                          and c.cprempparcod = cde.cdecprpgcprempparcod
                join nf on nf.nfnum = c.cprdocnum and nf.nfserie = c.cprdocserie
                       and nf.nfempparcod = c.cprempparcod and nf.nfparcod = c.cprparcod
                join nfi on nfi.nfinfcod = nf.nfcod
                join pv on pv.pvcod = nfi.nfippcod and pv.pvempparcod = nf.nfempparcod
                       and pv.pvca = 'BL'
                where cde.cdedoccod = d.doccod
                  and cde.cdecprpgcprempparcod = d.docempparcod)),
p as (
  select sum(g.cprpgv) as pendente
  from cpr c
  join cprpg g on g.cprpgcprcod = c.cprcod and g.cprpgcprempparcod = c.cprempparcod
              and g.cprpgsta not in ('E','X','D')
  join nf on nf.nfnum = c.cprdocnum and nf.nfserie = c.cprdocserie
         and nf.nfempparcod = c.cprempparcod and nf.nfparcod = c.cprparcod
  where c.cprdlan >= $1::date and c.cprdlan < $2::date + 1
    and exists (select 1 from nfi join pv on pv.pvcod = nfi.nfippcod
                and pv.pvempparcod = nf.nfempparcod and pv.pvca = 'BL'
                where nfi.nfinfcod = nf.nfcod)
    and exists (select 1 from cli where cli.cliparcod = nf.nfparcod))
select tc.tccod, tc.tctdoc, tc.tcdes, sum(r.docv) as sum, null::numeric as recebido,
       null::numeric as pendente
from r join tc on tc.tccod = r.doctccod
group by tc.tccod, tc.tctdoc, tc.tcdes
union all
select null, null, null, null, coalesce((select sum(recebido) from r), 0),
       coalesce((select pendente from p), 0)
order by 1 nulls last)";

struct TComandosMao
{
    TComando Pendentes, Recebidos, Resumo;

    TComandosMao()
    {
        for (auto [c, texto] :
             {std::pair{&Pendentes, PendentesMao}, std::pair{&Recebidos, RecebidosMao},
              std::pair{&Resumo, ResumoMao}}) {
            c->Texto = texto;
            c->Valores = {Inicio.toString(Qt::ISODate).toLatin1(),
                          Fim.toString(Qt::ISODate).toLatin1()};
            c->Aponta();
        }
    }
    size_t Executa() const { return ExecutaELe({&Pendentes, &Recebidos, &Resumo}); }
};

// The screen's list `d` against a result's first columns, row by row and cell by cell (values
// as numbers where both read as one, else as text).
void ConfereLista(const char *nome, TDataSet &d, const PGresult *r, int linhas)
{
    if (d.RecordCount() != linhas)
        throw std::runtime_error(QStringLiteral("%1: %2 linhas na tela, %3 à mão")
                                     .arg(QString::fromLatin1(nome))
                                     .arg(d.RecordCount())
                                     .arg(linhas)
                                     .toStdString());
    int l = 0;
    for (d.First(); !d.Eof(); d.Next(), ++l)
        for (int c = 0; c < PQnfields(r); ++c) {
            TField *campo = d.FindField(QString::fromUtf8(PQfname(r, c)));
            if (!campo)
                continue;
            const QString mao = QString::fromUtf8(PQgetvalue(r, l, c));
            const TFieldType tipo = campo->DataType();
            const bool numero = tipo == ftFloat || tipo == ftCurrency || tipo == ftBCD ||
                                tipo == ftInteger || tipo == ftSmallint || tipo == ftLargeint;
            const bool data = tipo == ftDateTime || tipo == ftDate;
            const QString tela = campo->IsNull() ? QString() : campo->AsString();
            const bool iguais =
                campo->IsNull() ? mao.isEmpty()
                : numero        ? std::fabs(campo->AsFloat() - mao.toDouble()) < 1e-6
                : data ? campo->AsDateTime() == QDateTime::fromString(mao.left(19), Qt::ISODate)
                       : tela == mao;
            if (!iguais)
                throw std::runtime_error(QStringLiteral("%1 linha %2 %3: %4 / %5")
                                             .arg(QString::fromLatin1(nome))
                                             .arg(l)
                                             .arg(QString::fromUtf8(PQfname(r, c)), tela, mao)
                                             .toStdString());
        }
}

// The screen's three lists and totals against the hand-written statements'; a difference ends
// the run.
void ConfereMao()
{
    static bool conferido = false;
    if (conferido)
        return;
    auto tela = Tela();
    tela->BitBtn2Click(tela->BitBtn2);
    const TComandosMao mao;
    std::vector<PGresult *> r = ExecutaPipeline({&mao.Pendentes, &mao.Recebidos, &mao.Resumo});
    ConfereLista("pendentes", *tela->QueryNef, r[0], PQntuples(r[0]));
    ConfereLista("recebidos", *tela->QueryEf, r[1], PQntuples(r[1]));
    const int tipos = PQntuples(r[2]) - 1;
    ConfereLista("resumo", *tela->QueryRes, r[2], tipos);
    const double recebido = QByteArray(PQgetvalue(r[2], tipos, 4)).toDouble();
    const double pendente = QByteArray(PQgetvalue(r[2], tipos, 5)).toDouble();
    const auto confere = [](const char *nome, double tela, double mao) {
        if (std::fabs(tela - mao) > 0.005)
            throw std::runtime_error(QStringLiteral("total %1: %2 / %3")
                                         .arg(QString::fromLatin1(nome))
                                         .arg(tela)
                                         .arg(mao)
                                         .toStdString());
    };
    confere("efetivado", tela->TotalEfetivado(), recebido);
    confere("não efetivado", tela->TotalNaoEfetivado(), pendente);
    if (PQntuples(r[0]) < Notas || PQntuples(r[1]) < Notas / 2 || tipos != 3)
        throw std::runtime_error("o resumo não leu o mês inteiro");
    std::printf("mesmas linhas: %d pendentes, %d recebidos, %d tipos; efetivado %.2f, não "
                "efetivado %.2f\n",
                PQntuples(r[0]), PQntuples(r[1]), tipos, recebido, pendente);
    for (PGresult *x : r)
        PQclear(x);
    conferido = true;
}

// With ORVALEK_BENCH_PLANOS set: the plans of the screen's statements and the hand-written ones.
void MostraPlanos(const TComandosTela &tela, const TComandosMao &mao)
{
    if (qEnvironmentVariableIsEmpty("ORVALEK_BENCH_PLANOS"))
        return;
    for (const TComando *c : {&tela.Pendentes, &tela.Recebidos, &tela.Resumo, &mao.Pendentes,
                              &mao.Recebidos, &mao.Resumo}) {
        PGresult *r = PQexecParams(Conexao, "explain (analyze, costs off) " + c->Texto,
                                   int(c->Ponteiros.size()), nullptr, c->Ponteiros.data(), nullptr,
                                   nullptr, 0);
        for (int l = 0; l < PQntuples(r); ++l)
            std::printf("%s\n", PQgetvalue(r, l, 0));
        std::printf("\n");
        PQclear(r);
    }
}

// The screen's "&Selecionar" against its three statements, bare.
void BM_TelaContraComandos(benchmark::State &state)
{
    ConfereMao();
    auto tela = Tela();
    const TComandosTela nus(*tela);
    MostraPlanos(nus, TComandosMao());
    Seleciona(*tela); // the data layer prepares its statements once per connection
    nus.Executa();
    TRodadasAlternadas rodadas("tela", "comandos");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { benchmark::DoNotOptimize(Seleciona(*tela)); },
            [&] { benchmark::DoNotOptimize(nus.Executa()); });
    rodadas.Registra(state);
    state.counters["pendentes"] = tela->QueryNef->RecordCount();
    state.counters["recebidos"] = tela->QueryEf->RecordCount();
}
BENCHMARK(BM_TelaContraComandos)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// The three statements, bare, against the hand-written ones.
void BM_ComandosContraMao(benchmark::State &state)
{
    ConfereMao();
    auto tela = Tela();
    const TComandosTela nus(*tela);
    const TComandosMao mao;
    nus.Executa();
    mao.Executa();
    TRodadasAlternadas rodadas("comandos", "mao");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { benchmark::DoNotOptimize(nus.Executa()); },
            [&] { benchmark::DoNotOptimize(mao.Executa()); });
    rodadas.Registra(state);
}
BENCHMARK(BM_ComandosContraMao)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<void (*)(), QApplication>(argc, argv, Prepara);
}
