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
#include "GravacaoComandosBench.h"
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

// The bare side: the recorded statements in one pipeline, every value of every row read; the
// rows of the answers.
int ListagemNua(PGconn *conn, const std::vector<TEnvio> &comandos)
{
    std::vector<PGresult *> respostas = PipelineRespostas(conn, comandos);
    int linhas = 0;
    qint64 caracteres = 0;
    for (PGresult *r : respostas) {
        const int n = PQntuples(r), colunas = PQnfields(r);
        linhas += n;
        for (int l = 0; l < n; ++l)
            for (int c = 0; c < colunas; ++c)
                caracteres += PQgetlength(r, l, c) + (PQgetvalue(r, l, c)[0] != 0);
    }
    LimpaRespostas(respostas);
    EXPECT_GT(caracteres, 0);
    return linhas;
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
    // Each text prepared once on the bare connection, as the screen's statements are on its own.
    for (size_t i = 0; i < comandos.size(); ++i) {
        TEnvio &e = comandos[i];
        const QByteArray nome = "listagem" + QByteArray::number(int(i));
        PGresult *p = PQprepare(conn, nome.constData(), e.sql.constData(), int(e.tipos.size()),
                                e.tipos.empty() ? nullptr : e.tipos.data());
        ASSERT_EQ(PQresultStatus(p), PGRES_COMMAND_OK) << PQresultErrorMessage(p);
        PQclear(p);
        e.sql = nome;
        e.preparado = true;
    }
    EXPECT_EQ(ListagemNua(conn, comandos), Entradas + ItensPorEntrada);

    const int rodadas = RodadasBench(9);
    std::vector<double> tela, nua, razoes;
    quint64 viagens = 0;
    for (int r = 0; r < rodadas; ++r) {
        double ms = 0, msNua = 0;
        const auto ladoTela = [&] {
            const quint64 antes = dbvux().RoundTrips();
            QElapsedTimer c;
            c.start();
            ListagemTela(*t);
            ms = double(c.nsecsElapsed()) / 1e6;
            viagens = dbvux().RoundTrips() - antes;
        };
        const auto ladoNu = [&] {
            QElapsedTimer c;
            c.start();
            ListagemNua(conn, comandos);
            msNua = double(c.nsecsElapsed()) / 1e6;
        };
        if (r % 2 == 0) {
            ladoTela();
            ladoNu();
        } else {
            ladoNu();
            ladoTela();
        }
        tela.push_back(ms);
        nua.push_back(msNua);
        razoes.push_back(ms / msNua);
        std::printf("round %d: listing %.1f ms, bare %.1f ms, %.2fx\n", r + 1, ms, msNua,
                    razoes.back());
    }
    delete t;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PQfinish(conn);
    const double g = Mediana(tela), b = Mediana(nua);
    std::printf("Entry-update listing of %d entries x %d items: %.1f ms in %llu round trips (%zu "
                "statements); bare pipeline %.1f ms; %.2fx (rounds' ratios: median %.2fx, "
                "%.2f-%.2fx)\n",
                Entradas, ItensPorEntrada, g, static_cast<unsigned long long>(viagens),
                comandos.size(), b, g / b, Mediana(razoes),
                *std::min_element(razoes.begin(), razoes.end()),
                *std::max_element(razoes.begin(), razoes.end()));
}
