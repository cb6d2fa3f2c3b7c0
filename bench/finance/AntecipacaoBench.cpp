// The selection of the anticipation screen (TFormAntTit::SQLTitulosAntecipar, card titles:
// each row with its days and interest from one lateral row of "f_calcular_juros", its card fee
// and net value) over 5,000 open titles, through the data layer (TQuery on the shared
// connection, every cell read), side by side and alternated in one run with the same rows read
// without the days and interest by a bare libpq statement (every cell read). Medians of the
// repetitions. 5,000 settled titles and 5,000 bank slips are passed over by both.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_antecipacao" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_antecipacao_bench

#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/documents/FormAntTit.h"
#include "finance/documents/ServicoAntecipacao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr int Empresa = 1;
constexpr int Titulos = 5000;

PGconn *Conexao = nullptr;

void Prepara()
{
    if (Conexao)
        return;
    const QByteArray banco = NomeBancoBench("orvalek_bench_antecipacao");
    Conexao = CriaBancoBench(banco);
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA'), (2, 'CLIENTE')",
             "insert into emp (empparcod) values (1)",
             "insert into conf (confempparcod) values (1)",
             "insert into tc (tccod, tcdes, tctdoc, tclancx, tctaxacartao) values (1, 'CARTAO', "
             "'POSC', 'S', 2.5), (2, 'BOLETO', 'BO', 'S', 0)",
             "insert into conta (conta_id, conta_descricao, conta_tipo) values (1, 'VENDAS', "
             "'R')",
             // 5,000 open card titles due in the next 1 to 120 days; 5,000 settled ones and
             // 5,000 open bank slips the selection passes over.
             "insert into doc (doccod, docempparcod, doctipo, docdevparcod, docsta, docv, "
             "doctccod, doc_conta_id, docnum, doc_notafiscal, docparc, docdlan, docdvenc) select "
             "nextval('seq_doc'), 1, 'CRC', 2, 'LA', 100 + g % 50, 1, 1, 'D' || g, '' || g, '1', "
             "current_date - 30, current_date + 1 + g % 120 from generate_series(1, 5000) g",
             "insert into doc (doccod, docempparcod, doctipo, docdevparcod, docsta, docv, "
             "doctccod, doc_conta_id, docdvenc, docdbai) select nextval('seq_doc'), 1, 'CRC', 2, "
             "'BA', 100, 1, 1, current_date - 200, current_date - 100 from generate_series(1, "
             "5000) g",
             "insert into doc (doccod, docempparcod, doctipo, docdevparcod, docsta, docv, "
             "doctccod, doc_conta_id, docdvenc) select nextval('seq_doc'), 1, 'CRC', 2, 'LA', "
             "100, 2, 1, current_date + 10 from generate_series(1, 5000) g",
             "analyze",
         })
        ExecutaBench(Conexao, sql);
    Conexao = ConexaoFrescaNoLugar(Conexao); // the floor reads on a fresh backend
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(Empresa);
}

void BM_SelecaoComJuros(benchmark::State &state)
{
    Prepara();
    TQuery q(&dbvux());
    q.SQL().SetText(TFormAntTit::SQLTitulosAntecipar(TServicoAntecipacao::Cartao) +
                    QStringLiteral(" order by d.docdvenc, d.docnum, d.doccod"));
    for (auto _ : state) {
        q.ParamByName(QStringLiteral("empresa")).SetAsInteger(Empresa);
        q.ParamByName(QStringLiteral("taxa")).SetAsFloat(2);
        q.ParamByName(QStringLiteral("dataantecip")).SetAsDate(QDate::currentDate());
        q.ParamByName(QStringLiteral("tipojuros")).SetAsString(QStringLiteral("C"));
        q.Open();
        if (q.RecordCount() != Titulos)
            throw std::runtime_error("a seleção não trouxe os 5.000 títulos");
        int nulos = 0;
        for (q.First(); !q.Eof(); q.Next())
            for (int c = 0; c < q.FieldCount(); ++c)
                nulos += q.Fields(c).Value().IsNull() ? 1 : 0;
        benchmark::DoNotOptimize(nulos);
        q.Close();
    }
    state.counters["linhas"] = Titulos;
}

// The same rows and stored columns, without the days, interest, fee and net value.
void BM_SelecaoCrua(benchmark::State &state)
{
    Prepara();
    const char *sql =
        "select ' '::varchar(1) as \"check\", d.docempparcod, d.doccod, d.docsta, d.docdsta, "
        "d.docfunparcod, d.doctipo, cast(d.docdlan as date), cast(d.docdvenc as date), "
        "d.doc_notafiscal, d.docparc, d.docdevparcod, p.pardes, d.docv, d.docnum, d.docnn, "
        "d.docbancod, d.docag, d.doccc, cast(d.docobs as varchar(254)), d.doctccod, tc.tcdes, "
        "d.doc_conta_id, d.doc_cc_id, cast($2 as double precision), tc.tctaxacartao, "
        "cast($3 as date), d.docantecipusuparcod, d.docdonocxcod, d.docdonousuparcod, "
        "d.docdonodt from doc d join tc on d.doctccod = tc.tccod join par p on d.docdevparcod "
        "= p.parcod left join cli on cli.cliparcod = p.parcod left join cliente_grupo g on "
        "cli.cli_cg_codigo = g.cg_codigo where d.doctipo in ('CRC','CRO') and d.docdbai is "
        "null and d.docsta in ('LA') and d.docempparcod = $1 and tc.tctdoc in "
        "('POSC','POSD','POST','TEFC','TEFD') order by d.docdvenc, d.docnum, d.doccod";
    const std::string hoje = QDate::currentDate().toString(Qt::ISODate).toStdString();
    for (auto _ : state) {
        const char *valores[] = {"1", "2", hoje.c_str()};
        PGresult *r = PQexecParams(Conexao, sql, 3, nullptr, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != Titulos) {
            const std::string erro = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error("seleção crua: " + erro);
        }
        size_t tamanho = 0;
        for (int l = 0; l < PQntuples(r); ++l)
            for (int c = 0; c < PQnfields(r); ++c)
                tamanho += std::strlen(PQgetvalue(r, l, c));
        benchmark::DoNotOptimize(tamanho);
        PQclear(r);
    }
    state.counters["linhas"] = Titulos;
}

// Alternated: the screen's selection, then the bare one, twice; medians of seven repetitions.
#define ORV_ANTECIPACAO(f)                                                                         \
    BENCHMARK(f)->Iterations(5)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime()->Unit(  \
        benchmark::kMillisecond)
ORV_ANTECIPACAO(BM_SelecaoComJuros);
ORV_ANTECIPACAO(BM_SelecaoCrua);
ORV_ANTECIPACAO(BM_SelecaoComJuros);
ORV_ANTECIPACAO(BM_SelecaoCrua);

} // namespace

int main(int argc, char **argv)
{
    return ExecutaBenchmarks(argc, argv, [] { Prepara(); });
}
