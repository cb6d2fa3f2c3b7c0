// "Relação" of the client screen over 50,000 clients of company 1, each with an open title, an
// order holding stock and (every second one) a first collection type: the list selected through
// the screen ("&Selecionar", the available credit "LimDisp" and the collection type "Cob" in the
// list's own statement, the count in the status bar) against the bare statement through libpq,
// and against the way of one statement per row for each of the two columns (the list without
// them, then "select f_calc_clilimdisp(:0,:1)" and the collection type's statement for every
// client, timed on the first 5,000 and counted for all). A GoogleTest program on a copy of the test
// template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     export ORVALEK_TEST_TEMPLATE=orvalek_template_bench
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/registrations/registrations_relacao_bench

#include "../common/ConexaoNua.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "registrations/FormCli.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int Clientes = 50000;

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

TEST(RelacaoClientesBench, RelacaoComLimiteDisponivel)
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    Sessao.CodigoEmpresa = 1;
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA UM') on conflict do nothing",
             "insert into emp (empparcod) values (1) on conflict do nothing",
             "insert into conf (confempparcod) values (1) on conflict do nothing",
             "insert into tc (tccod, tcdes, tctdoc, tccom) values (1, 'BOLETO', 'BO', 'S') on "
             "conflict do nothing",
             "insert into par (parcod, pardes, parsit) select 100000 + g, 'CLIENTE ' || "
             "lpad(g::text, 6, '0'), 'A' from generate_series(1, 50000) g",
             "insert into cli (cliparcod, clista, clibloq, clilim) select 100000 + g, 'M', 'N', "
             "1000 + g % 500 from generate_series(1, 50000) g",
             "insert into clitc (clitccliparcod, clitctccod, clitcseq) select 100000 + g, 1, 1 "
             "from generate_series(1, 50000, 2) g",
             "insert into doc (docempparcod, doctipo, docsta, docdevparcod, docv, docdvenc) "
             "select 1, 'CRC', 'LA', 100000 + g, 10 + g % 90, current_date + g % 60 from "
             "generate_series(1, 50000) g",
             "insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvltotalate, "
             "pvcadhorario) select 1, 500000 + g, 100000 + g, 'AA', 25, now() from "
             "generate_series(1, 50000) g",
             "analyze",
         })
        ExecutaSQL(QString::fromLatin1(sql));

    TFormCli tela;
    tela.RadioGroupSitParc->SetItemIndex(2);
    tela.RadioGroupOrdenarPor->SetItemIndex(0);
    PGconn *conn = ConectaNua(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    std::vector<double> viaTela, nua;
    for (int rodada = 0; rodada < 5; ++rodada) {
        QElapsedTimer t;
        t.start();
        tela.bbSelecionarRel->Click();
        viaTela.push_back(t.nsecsElapsed() / 1e6);
        ASSERT_EQ(tela.StatusBar1->Panels()[2].Text(), QStringLiteral(" Qtde de Clientes: 50000"));

        const QByteArray sql = ParseSqlParams(tela.QRelCli->SQL().Text()).Text;
        const char *valores[] = {"1"};
        t.restart();
        PGresult *r = PQexecParams(conn, sql.constData(), 1, nullptr, valores, nullptr, nullptr, 0);
        nua.push_back(t.nsecsElapsed() / 1e6);
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(conn);
        ASSERT_EQ(PQntuples(r), Clientes);
        PQclear(r);
    }
    // The available credit as the server computes it, in the list.
    ASSERT_TRUE(tela.QRelCli->Locate(QStringLiteral("cliparcod"), Variant(100002)));
    EXPECT_DOUBLE_EQ(tela.QRelCli->FieldByName(QStringLiteral("limdisp")).AsFloat(),
                     1002.0 - 12.0 - 25.0);

    // One round of the per-row way on the first 5,000 clients (two statements per client),
    // counted ten times for the whole list.
    const QByteArray lista =
        "select cliparcod, pardes from cli join par on parcod = cliparcod order by cliparcod";
    const QByteArray limite =
        ParseSqlParams(QStringLiteral("select f_calc_clilimdisp(:0,:1)")).Text;
    const QByteArray cobranca =
        ParseSqlParams(
            QStringLiteral(
                "select cast(tctdoc||' - '||tcdes as varchar(50)) as tcdes from tc join clitc on "
                "clitctccod = tccod and clitcseq = 1 join cli on clitccliparcod = cliparcod and "
                "cliparcod =:0  "))
            .Text;
    QElapsedTimer t;
    t.start();
    PGresult *r = PQexecParams(conn, lista.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(PQntuples(r), Clientes);
    for (int i = 0; i < Clientes / 10; ++i) {
        const char *cliente = PQgetvalue(r, i, 0);
        const char *valoresLimite[] = {"1", cliente};
        PQclear(
            PQexecParams(conn, limite.constData(), 2, nullptr, valoresLimite, nullptr, nullptr, 0));
        const char *valoresCobranca[] = {cliente};
        PQclear(PQexecParams(conn, cobranca.constData(), 1, nullptr, valoresCobranca, nullptr,
                             nullptr, 0));
    }
    PQclear(r);
    const double porLinha = 10 * t.nsecsElapsed() / 1e6;
    PQfinish(conn);

    const double m = Mediana(viaTela), b = Mediana(nua);
    std::printf("Relação de clientes (50000 rows with LimDisp and Cob): screen median %.1f ms; "
                "bare SQL median %.1f ms (%.2fx); two statements per row about %.1f ms (%.1fx "
                "the screen, from 5000 rows)\n",
                m, b, m / b, porLinha, porLinha / m);
    EXPECT_LE(m, 2 * b);
    EXPECT_LT(m, porLinha);
}
