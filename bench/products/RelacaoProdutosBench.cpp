// "Relação" of the product screens over 50,000 products of company 1 (each with its principal
// packaging, stock row and principal supplier): the listing opened through the screen's own
// path ("&Selecionar", rows fetched into the dataset, the count caption) against the bare
// statement returning the same rows through libpq. A GoogleTest program on a copy of the test
// template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     export ORVALEK_TEST_TEMPLATE=orvalek_template_bench
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/products/products_relacao_bench

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "products/FrameConsultaProduto.h"
#include "products/RegistroProdutos.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int Produtos = 50000;

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

TEST(RelacaoProdutosBench, RelacaoContraSQLNua)
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    RegistrarParesColunasProdutos();
    Sessao.CodigoEmpresa = 1;
    for (const char *sql :
         {"insert into par (parcod, pardes) values (1, 'EMPRESA UM'), (50, 'FORNECEDOR') on "
          "conflict do nothing",
          "insert into emp (empparcod) values (1) on conflict do nothing",
          "insert into conf (confempparcod) values (1) on conflict do nothing",
          "insert into forn (forparcod) values (50) on conflict do nothing",
          "insert into marcas (marcascod, marcasdes) values (1, 'MARCA') on conflict do nothing",
          "insert into depp (deppcod, deppdes) values (1, 'GERAL') on conflict do nothing",
          "insert into pro (procod, prodes, promarcascod, prodeppcod, proncm, protipo) select g, "
          "'PRODUTO ' || lpad(g::text, 6, '0'), 1, 1, '10063021', 'PR' from generate_series(1, "
          "50000) g",
          "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit) "
          "select g, g, 'P', 'UN', 'UN', 1, 1 from generate_series(1, 50000) g",
          "insert into est (estempparcod, estprocod, estdispfv) select 1, g, 'S' from "
          "generate_series(1, 50000) g",
          "insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult) select 1, g, "
          "50, 'P', 1 from generate_series(1, 50000) g",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));

    TFrameConsultaProduto frame;
    PGconn *conn = PQconnectdb(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    std::vector<double> tela, nua;
    for (int rodada = 0; rodada < 5; ++rodada) {
        QElapsedTimer t;
        t.start();
        frame.bbSelVend->Click();
        tela.push_back(t.nsecsElapsed() / 1e6);
        ASSERT_EQ(frame.Panel20->Caption(), QStringLiteral("Qtde Total: 50000"));

        // The same text with libpq's placeholders.
        const QByteArray sql = frame.QRelPro->SQL()
                                   .Text()
                                   .replace(QStringLiteral(":0"), QStringLiteral("$1"))
                                   .replace(QStringLiteral(":1"), QStringLiteral("$2"))
                                   .toUtf8();
        const char *valores[] = {"P", "1"};
        t.restart();
        PGresult *r = PQexecParams(conn, sql.constData(), 2, nullptr, valores, nullptr, nullptr, 0);
        nua.push_back(t.nsecsElapsed() / 1e6);
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(conn);
        ASSERT_EQ(PQntuples(r), Produtos);
        PQclear(r);
    }
    PQfinish(conn);
    const double m = Mediana(tela), b = Mediana(nua);
    std::printf("Relação (screen, 50000 rows): median %.1f ms; bare SQL: median %.1f ms; %.2fx\n",
                m, b, m / b);
    EXPECT_LE(m, 2 * b);
}
