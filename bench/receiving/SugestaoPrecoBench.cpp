// The price-suggestion screen: a month of 500 entries of 20 items each, "Se&lecionar" (the
// entries, the first entry's instalments, other documents and items in the price book) with the
// calculated columns of every item read, against the same statements
// with the same values sent by bare libpq in one pipeline, every value of every row read. The
// statements are those the screen sent in the warm-up round. Rounds alternated, medians.
// ORVALEK_BENCH_ROUNDS sets the rounds (9). A GoogleTest program on a copy of the test template
// (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/receiving/receiving_sugestao_preco_bench

#include "ListagemBench.h"
#include "MedidasBench.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Alocador.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormSugestao_Preco.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

// MontaBase repeats these numbers as literals in its SQL (500 notes, items 1 to 20, products 20001
// to 20020, company 5001), so changing a constant alone makes the row counts expected by the test
// fail.
constexpr int Entradas = 500, ItensPorEntrada = 20, Empresa = 5001;

// Seeds one company, one supplier, 20 products and 500 notes. Registration times are spread by g %
// 30 days from 1 April 08:00: note 29 falls on 30 April, note 30 back on 1 April, so the whole set
// stays inside the month the test selects. Each note's value agrees with its items: 20 items of 2
// x 60 = 120 give 2400.
void MontaBase()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    // The order matters: nfi is filled by a select over nf, crossing 500 notes with 20 positions
    // into 10,000 rows, so nf must be loaded first. The closing analyze gives the planner
    // statistics of the loaded tables.
    for (const char *sql :
         {"insert into mun (muncod, mundes, munufsigla) values (5999, 'CAMPINAS', 'SP')",
          "insert into par (parcod, pardes, parcnpjcpf, parmuncod) values (5001, 'EMPRESA', "
          "'11222333000181', 5999), (5901, 'FORNECEDOR', '44555666000259', 5999)",
          "insert into regtrib (regtribcod, regtribdes) values (5990, 'LUCRO REAL')",
          "insert into emp (empparcod, empregtribcod, emppercdespfixa) values (5001, 5990, 4)",
          "insert into conf (confempparcod) values (5001)",
          "insert into forn (forparcod) values (5901)",
          "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
          "cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins) values ('01', 5990, 1.65, 7.6)",
          "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on conflict do nothing",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) values "
          "(5923, 'COMPRA', 'E', 'CO', 'GC', 'A')",
          "insert into pro (procod, prodes, proref, proncm, proembmaster) select g, 'PRODUTO ' || "
          "g, 'R' || g, '1006' || g, 10 from generate_series(20001, 20020) g",
          "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispven) "
          "select g, g, 'P', 'CAIXA', 'CX', 6, 'S' from generate_series(20001, 20020) g",
          "insert into est (estempparcod, estprocod, estcstpiscofinscod, estcustoreal, "
          "estaliqipi) select 5001, g, '01', 12.5, 5 from generate_series(20001, 20020) g",
          "insert into lp (lpcod, lpdes, lpuf, lppercfrete, lpempparcod) values (59, 'TABELA', "
          "'SP', 2, 5001)",
          "insert into gt (gtcod, gtaliqefet) values (5990, 12)",
          "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) select "
          "5990, 'SP', 'SP', '1006' || g, 5990 from generate_series(20001, 20020) g",
          "insert into preco (precolpcod, precoprocod, precoperccom, precomargideal, "
          "precovlvendaatual, precovlvendafuturo) select 59, g, 3, 15, 25, 26 from "
          "generate_series(20001, 20020) g",
          "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfdtemi, nfopnfcod, "
          "nfcadhorario, nfcadusuparcod, nfvl, nftipoemissao) select 5001, 5901, g, '1', 'NA', "
          "'2026-04-01', 5923, timestamp '2026-04-01 08:00' + (g % 30) * interval '1 day', "
          "5001, 2400, 'T' from generate_series(1, 500) g",
          "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
          "nfiprocod, nfiuvecod, nfiuvedes, nfiqtde, nfiuvemult, nfivl, nfivlunit, "
          "nficustocompra, nficustoreal) select nfcod, s, 5001, 5901, nfnum, '1', 20000 + s, "
          "20000 + s, 'CAIXA', 2, 6, 120, 60, 120, 11 + s % 4 from nf cross join "
          "generate_series(1, 20) s where nfempparcod = 5001",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Empresa;
    Sessao.Login = QStringLiteral("ANA");
}

// The screen's side: the selection and every item's calculated columns read.
void SelecaoTela(TFormSugestao_Preco &t)
{
    t.tbSelecionar->Click();
    double soma = 0;
    TQuery *i = t.QueryNFI;
    // Reading the five columns on every row makes their cost part of the screen's measured time,
    // just as the bare side touches every value it receives.
    for (i->First(); !i->Eof(); i->Next())
        for (const char *c : {"percfederal", "pmz", "vlvendaideal", "margfuturo", "margatual"})
            soma += i->FieldByName(QString::fromLatin1(c)).AsFloat();
    // Fails if the selection brings no items or the calculated columns all come out zero, which
    // would make the timing meaningless.
    EXPECT_GT(soma, 0);
    // Leaves the cursor on the first item, where the next round's pass also begins.
    i->First();
}

} // namespace

TEST(SugestaoPrecoBench, UmMesDeQuinhentasEntradasDeVinteItens)
{
    ConfiguraAlocadorPrograma(); // the program's own setting (app/main.cpp)
    MontaBase();
    PGconn *conn = ConexaoNuaEmpresa(TestDatabase::ConnectionString().constData(), Empresa);
    auto *t = new TFormSugestao_Preco;
    t->Show();
    // These dates cover all 30 days MontaBase spreads the notes over, and book 59 is the one it
    // fills with prices.
    t->Dinicio->SetDate(QDate(2026, 4, 1));
    t->Dfim->SetDate(QDate(2026, 4, 30));
    t->EditLPCod->SetText(QStringLiteral("59"));

    // Declared outside the block because the list outlives the recorder: the bare side replays it
    // in every round.
    std::vector<TEnvio> comandos;
    {
        TGravacaoComandos gravacao;
        gravacao.Inicia();
        SelecaoTela(*t);
        gravacao.Para();
        comandos = gravacao.Comandos();
    }
    // All 500 entries are listed, but items only for the current one: 20 rows, not 10,000.
    ASSERT_EQ(t->QueryNF->RecordCount(), Entradas);
    ASSERT_EQ(t->QueryNFI->RecordCount(), ItensPorEntrada);
    // Replaces each text with a prepared name (sugestao0, sugestao1, ...), so it must run once,
    // before the first replay; a second call would try to prepare the names themselves as SQL.
    PreparaComandos(conn, comandos, "sugestao");
    // 500 + 20 = 520 rows in all: MontaBase creates no instalments or other documents, so the
    // remaining statements must return nothing. This replay also warms the bare side before the
    // timed rounds.
    EXPECT_EQ(ListagemNua(conn, comandos), Entradas + ItensPorEntrada);

    // No round is discarded here, since each side has already run once.
    const TRodadasListagem r = MedeRodadasListagem(
        RodadasBench(9), [&] { SelecaoTela(*t); }, [&] { ListagemNua(conn, comandos); });
    delete t;
    // Delivers the deletions the form's objects postponed with deleteLater, as no event loop runs
    // here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PQfinish(conn);
    // The ratio of these medians can differ from the median of the rounds' ratios, so both are
    // printed. Screen times 10, 12, 30 against bare 10, 6, 10 give 12 / 10 = 1.2, while the ratios
    // 1, 2, 3 have median 2.
    const double g = Mediana(r.Tela), b = Mediana(r.Nua);
    std::printf("Price suggestion, a month of %d entries x %d items: %.1f ms in %llu round trips "
                "(%zu statements); bare pipeline %.1f ms; %.2fx (rounds' ratios: median %.2fx, "
                "%.2f-%.2fx)\n",
                Entradas, ItensPorEntrada, g, static_cast<unsigned long long>(r.Viagens),
                comandos.size(), b, g / b, Mediana(r.Razoes),
                *std::min_element(r.Razoes.begin(), r.Razoes.end()),
                *std::max_element(r.Razoes.begin(), r.Razoes.end()));
    // The limit applies to the ratio of medians, so a single slow round does not fail the test: 30
    // ms against 16 ms (1.88) passes, 33 against 16 (2.06) does not.
    EXPECT_LE(g / b, 2.0);
}
