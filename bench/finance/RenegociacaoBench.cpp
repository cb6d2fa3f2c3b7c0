// "&Selecionar" of the receivable renegotiation (TFormRenDocCReceb, built offscreen and never
// shown) over 20,000 open receivable documents of 2,000 clients, beside 20,000 settled ones it
// leaves out, against the bare select of the same rows through libpq: the same joins (collection
// type, party, cost centre, account, client), the same conditions and order, every cell read.
// Both sides alternated round by round, each timed alone; the medians of each side and of the
// rounds' ratios.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_renegociacao" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_renegociacao_bench

#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "../common/SelecaoNua.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/FormRenDocCReceb.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ToolBar.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

constexpr int Abertos = 20000;

PGconn *Conexao = nullptr;

void Prepara()
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_renegociacao");
    Conexao = CriaBancoBench(banco);
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA') on conflict do nothing",
             "insert into emp (empparcod) values (1)",
             "insert into conf (confempparcod) values (1)",
             "insert into par (parcod, pardes, parfan) select 1000 + g, 'CLIENTE ' || g, "
             "'FANTASIA ' || g from generate_series(1, 2000) g",
             "insert into cli (cliparcod, clicred, clipz) select 1000 + g, 50, 60 from "
             "generate_series(1, 2000) g",
             "insert into tc (tccod, tcdes) values (1, 'BOLETO'), (2, 'CARTEIRA')",
             "insert into conta (conta_id, conta_descricao, conta_tipo) values (1, 'VENDAS', 'R')",
             "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (1, 'COMERCIAL', 1)",
             "insert into carteiras (cart_codigo, cart_descricao) values (1, 'SIMPLES')",
             // Open documents, then as many settled ones.
             "insert into doc (doccod, docempparcod, doctipo, docsta, docv, docdesc, docjuros, "
             "doctccod, docnum, doc_notafiscal, doc_conta_id, doc_cc_id, doc_cart_codigo, "
             "doc_d_competencia, docdlan, docdemi, docdvenc, docdevparcod, docobs, docparc) "
             "select g, 1, case when g % 5 = 0 then 'CRO' else 'CRC' end, 'LA', 100 + g % 900, 0, "
             "0, 1 + g % 2, 'N' || g, 'NF' || (g / 3), 1, 1, 1, date '2024-01-01' + g % 700, "
             "date '2024-01-01' + g % 700, date '2024-01-01' + g % 700, date '2024-02-01' + g % "
             "700, 1001 + g % 2000, 'OBSERVACAO DO DOCUMENTO ' || g, (1 + g % 3)::text from "
             "generate_series(1, 20000) g",
             "insert into doc (doccod, docempparcod, doctipo, docsta, docv, doctccod, docnum, "
             "doc_notafiscal, doc_conta_id, doc_cc_id, docdlan, docdemi, docdvenc, docdbai, "
             "docdevparcod) select 20000 + g, 1, 'CRC', 'BA', 100 + g % 900, 1, 'B' || g, 'NF' || "
             "g, 1, 1, date '2024-01-01' + g % 700, date '2024-01-01' + g % 700, date "
             "'2024-02-01' + g % 700, date '2024-03-01' + g % 700, 1001 + g % 2000 from "
             "generate_series(1, 20000) g",
             "select setval('seq_doc', 40001)",
             "vacuum analyze",
         })
        ExecutaBench(Conexao, sql);
    Conexao = ConexaoFrescaNoLugar(Conexao); // the floor reads on a fresh backend
    AbreConexaoBench(banco);
}

// The same rows read bare: the same joins, conditions and order, one statement through libpq.
const char *const SQLNua =
    "select d.doccod, d.docempparcod, d.doctipo, d.docsta, d.docdvenc, d.doctccod, "
    "tc.tcdes, d.docv, d.docdesc, d.docjuros, d.docnum, d.docbancod, d.docag, d.doccc, "
    "d.docdevparcod, d.docdlan, d.docdsta, d.docfunparcod, d.docrcaparcod, d.docnn, "
    "d.docdescb, d.docjurosb, d.doc_cart_codigo, d.doc_d_competencia, d.doc_notafiscal, "
    "d.doc_conta_id, d.doc_cc_id, cc.cc_descricao, d.doc_arq_remessa, p.pardes, "
    "conta.conta_descricao, substr(d.docobs, 1, 254), d.docobsbol, d.doccxmvcod, "
    "d.docdemi, d.docparc, d.docdonocxcod, d.docdonousuparcod, d.docdonodt, d.doccarcod, "
    "cli.clipz from doc d join tc on tc.tccod = d.doctccod join par p on p.parcod = "
    "d.docdevparcod left join centro_custo cc on cc.cc_id = d.doc_cc_id left join conta "
    "on conta.conta_id = d.doc_conta_id left join cli on cli.cliparcod = d.docdevparcod "
    "where d.doctipo in ('CRC','CRO') and d.docdbai is null and d.docsta not in "
    "('RN','BA','EX','AN') and d.docempparcod = $1 order by cast(d.docdvenc as date), "
    "d.doccod";

void BM_SelecaoAlternada(benchmark::State &state)
{
    TFormRenDocCReceb tela;
    tela.CheckQData->SetChecked(true);
    TSelecaoNua nua;
    TRodadasAlternadas rodadas("tela", "nua");
    int linhasTela = 0;
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                tela.tbSelecionarClick(tela.tbSelecionar);
                linhasTela = tela.QueryDoc->RecordCount();
            },
            [&] { nua.Executa(Conexao, SQLNua, {"1"}); });
        if (linhasTela != Abertos || nua.Linhas != Abertos)
            state.SkipWithError("a tela e a seleção nua não leram os 20.000 documentos abertos");
    }
    state.counters["linhas"] = linhasTela;
    rodadas.Registra(state);
}
BENCHMARK(BM_SelecaoAlternada)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<void (*)(), QApplication>(argc, argv, Prepara);
}
