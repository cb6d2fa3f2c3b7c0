// The entry-update screen's listing: 500 pending entries of 20 items each, "&Selecionar" with
// "Qualquer data" (the listing's statement and the first entry's items) and both grids painted
// (every cell they show read as they paint it), against the same statements with the same
// values sent by bare libpq in one pipeline, every value of every row read. The statements are
// those the screen sent in the warm-up round (recorded through the statement trace). Rounds
// alternated (which side goes first alternating too), medians. ORVALEK_BENCH_ROUNDS sets the
// rounds (9). A GoogleTest program on a copy of the test template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/receiving/receiving_atuentr_listagem_bench

#include "BaseEntradaBench.h"
#include "ListagemBench.h"
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/PgLink.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Alocador.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormAtuEntr.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int Entradas = 500, ItensPorEntrada = 20, Empresa = 5001;

void MontaBase()
{
    MontaBaseEntrada(
        20,
        {"insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfcv) "
         "values (5923, 'COMPRA', 'E', 'CO', 'GC', 'A', 'S')",
         "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfdtemi, nfopnfcod, "
         "nfcadhorario, nfcadusuparcod, nfvl) select 5001, 5901, g, '1', 'NA', '2026-01-10', "
         "5923, now(), 5001, 2400 from generate_series(1, 500) g",
         "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
         "nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, nfivl, nfivlunit, nficustocompra, "
         "nficustoreal, nfivlipi) select nfcod, s, 5001, 5901, nfnum, '1', 20000 + s, 20000 + s, "
         "2, 6, 120, 60, 120 + s % 3, 118, 6 from nf cross join generate_series(1, 20) s where "
         "nfempparcod = 5001",
         "insert into nfisugpr (nfisugprnfcod, nfisugprseq, nfisugprprocod, nfisugpruvecod, "
         "nfisugprcustocompraant, nfisugprstp, nfisugprmargatual, nfisugprvlvendasug, "
         "nfisugprvlvendaatual) select nfinfcod, nfiseq, nfiprocod, nfiuvecod, 10, 0, 30, 14.2, "
         "15 from nfi where nfinfempparcod = 5001"});
}

// The screen's side: the selection and both grids painted.
void ListagemTela(TFormAtuEntr &t)
{
    t.tbSelecionar->Click();
    (void)t.DBGridFornNF->grab();
    (void)t.DBGridItens->grab();
}

} // namespace

TEST(AtuEntrListagemBench, QuinhentasEntradasDeVinteItens)
{
    ConfiguraAlocadorPrograma(); // the program's own setting (app/main.cpp)
    MontaBase();
    PGconn *conn = ConexaoNuaEmpresa(TestDatabase::ConnectionString().constData(), Empresa);
    auto *t = new TFormAtuEntr;
    t->Show();
    t->cbQualquerdata->SetChecked(true);

    // The warm-up round records what the screen sends.
    std::vector<TEnvio> comandos;
    {
        TGravacaoComandos gravacao;
        gravacao.Inicia();
        ListagemTela(*t);
        gravacao.Para();
        comandos = gravacao.Comandos();
    }
    ASSERT_EQ(t->DM->QueryFornNF->RecordCount(), Entradas);
    ASSERT_EQ(t->DM->QNFI->RecordCount(), ItensPorEntrada);
    PreparaComandos(conn, comandos, "listagem");
    EXPECT_EQ(ListagemNua(conn, comandos), Entradas + ItensPorEntrada);

    const TRodadasListagem r = MedeRodadasListagem(
        RodadasBench(9), [&] { ListagemTela(*t); }, [&] { ListagemNua(conn, comandos); });
    delete t;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PQfinish(conn);
    const double g = Mediana(r.Tela), b = Mediana(r.Nua);
    std::printf("Entry-update listing of %d entries x %d items: %.1f ms in %llu round trips (%zu "
                "statements); bare pipeline %.1f ms; %.2fx (rounds' ratios: median %.2fx, "
                "%.2f-%.2fx)\n",
                Entradas, ItensPorEntrada, g, static_cast<unsigned long long>(r.Viagens),
                comandos.size(), b, g / b, Mediana(r.Razoes),
                *std::min_element(r.Razoes.begin(), r.Razoes.end()),
                *std::max_element(r.Razoes.begin(), r.Razoes.end()));
}
