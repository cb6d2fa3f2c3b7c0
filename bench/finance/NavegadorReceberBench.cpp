// "Selecionar (F2)" of the receivables browser (TFormCReceb, built offscreen and never shown)
// over 20,000 receivable documents of 2,000 parties with every join of its list (party,
// collection type, municipality, client, locality, route, supplier), from the key to the list
// shown (the worker's own connection and thread, the rows handed to the GUI thread, the summary
// and the buttons), against the bare select of the same rows through libpq on a connection of
// its own: the same joins and conditions, every cell read, one row per document. Both sides
// alternated round by round, each timed alone; the medians of each side and of the rounds'
// ratios.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_navegador_receber" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_navegador_receber_bench

#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "../common/SelecaoNua.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/FormCReceb.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

constexpr int Documentos = 20000;

PGconn *Conexao = nullptr;
// The bare side's connection: a backend of its own like the screen's, not the one that loaded the
// schema and the rows (whose memory, grown by the load, sorts the 20,000 rows several times
// faster than any fresh backend does).
PGconn *ConexaoNua = nullptr;

void Prepara()
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_navegador_receber");
    Conexao = CriaBancoBench(banco);
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA') on conflict do nothing",
             "insert into emp (empparcod) values (1)",
             "insert into conf (confempparcod) values (1)",
             "insert into mun (muncod, mundes, munufsigla) select 9000 + g, 'CIDADE ' || g, 'SP' "
             "from generate_series(1, 50) g",
             "insert into prac (praccod, pracdes) values (1, 'PRACA')",
             "insert into lp (lpcod, lpdes, lpuf) values (1, 'TABELA', 'SP')",
             "insert into rota (rotacod, rotades) select g, 'ROTA ' || g from generate_series(1, "
             "20) g",
             "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod) "
             "select g, 'LOCAL ' || g, 1, 9001 + g % 50, 1 + g % 20, 1 from generate_series(1, "
             "100) g",
             "insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) values (1, 'VAREJO', "
             "'VA'), (2, 'ATACADO', 'AT')",
             "insert into par (parcod, pardes, parfan, parmuncod) select 1000 + g, 'PARCEIRO ' || "
             "g, 'FANTASIA ' || g, 9001 + g % 50 from generate_series(1, 2000) g",
             "insert into cli (cliparcod, cliloccod, cli_cg_codigo) select 1000 + g, 1 + g % "
             "100, 1 + g % 2 from generate_series(1, 2000) g where g % 4 <> 0",
             "insert into forn (forparcod) select 1000 + g from generate_series(1, 2000) g where "
             "g % 4 = 0",
             "insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BO'), (2, "
             "'CARTEIRA', 'CT')",
             "insert into doc (doccod, docempparcod, doctipo, docsta, docv, doctccod, docnum, "
             "doc_notafiscal, docdlan, docdvenc, docdevparcod, docobs) select g, 1, case when g % "
             "5 = 0 then 'CRO' else 'CRC' end, case when g % 10 = 0 then 'BA' else 'LA' end, 100 "
             "+ g % 900, 1 + g % 2, 'N' || g, 'NF' || (g / 3), date '2024-01-01' + g % 700, date "
             "'2024-02-01' + g % 700, 1001 + g % 2000, 'OBSERVACAO ' || g from "
             "generate_series(1, 20000) g",
             "select setval('seq_doc', 20001)",
             "vacuum analyze",
         })
        ExecutaBench(Conexao, sql);
    PQfinish(Conexao);
    Conexao = nullptr;
    ConexaoNua = ConectaNua(("dbname=" + banco).constData());
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
}

// The same rows read bare: the same joins and conditions, one statement through libpq.
const char *const SQLNua =
    "select cast('' as varchar(1)) as chk, doc.docempparcod, doc.doccod, doc.doctipo, "
    "doc.docsta, doc.docnum, tc.tctdoc, doc.doctccod, doc.docdvenc, doc.docv, par.pardes, "
    "doc.docdpag from doc join par on par.parcod = doc.docdevparcod join tc on tc.tccod = "
    "doc.doctccod left join mun on mun.muncod = par.parmuncod left join cli on cli.cliparcod = "
    "doc.docdevparcod left join loc on loc.loccod = cli.cliloccod left join rota on "
    "rota.rotacod = loc.locrotacod left join forn on forn.forparcod = doc.docdevparcod where "
    "doc.doctipo in ('CRC','CRO','CRV') and doc.docempparcod = $1 order by doc.docdvenc, "
    "doc.doccod";

// F2, then the event loop until the list is shown.
int SelecionaNaTela(TFormCReceb &tela)
{
    int f2 = VK_F2;
    tela.FormKeyDown(&tela, f2, {});
    while (tela.Selecionando())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return tela.QueryCR->Active() ? tela.QueryCR->RecordCount() : -1;
}

void BM_NavegadorAlternado(benchmark::State &state)
{
    TFormCReceb *tela = CreateForm<TFormCReceb>();
    tela->CBQData->SetChecked(true);
    tela->cbStatus->SetItemIndex(tela->cbStatus->Items().IndexOf(QStringLiteral("Todos")));
    TSelecaoNua nua;
    TRodadasAlternadas rodadas("tela", "nua");
    int linhasTela = 0;
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { linhasTela = SelecionaNaTela(*tela); },
            [&] { nua.Executa(ConexaoNua, SQLNua, {"1"}); });
        if (linhasTela != Documentos || nua.Linhas != Documentos)
            state.SkipWithError("a tela e a seleção nua não leram os 20.000 documentos");
    }
    state.counters["linhas"] = linhasTela;
    rodadas.Registra(state);
    delete tela;
}
BENCHMARK(BM_NavegadorAlternado)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<void (*)(), QApplication>(argc, argv, Prepara);
}
