// The transfer screen's two reads, side by side in one run: the "Consulta" tab over a year of
// transfers between two companies (2,000 invoices of 100 items: 200,000 items) against its bare
// statement sent through libpq, and the taxes of 990 items (the tax row read and the values
// computed, as an item is added) against the bare tax-row statement run 990 times. A GoogleTest
// program on a copy of the test template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/stock/stock_transferencia_bench

#include "../common/ConexaoNua.h"
#include "MedidasBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "stock/FormTransfEstoque.h"
#include "stock/TributosTransferencia.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

// Times two program reads in alternation with their bare libpq counterparts, so both sides work on
// the same data in the same run. MontaBaseTransferencias must come first: it connects dbvux(),
// seeds the tables and sets the session before the screen is built. Posicional rewrites the
// program's own SQL texts once, outside the timed spans, and Executa sends them over a second
// connection. A round adds one time to each of four lists, and the medians of those lists decide
// the two limits at the end.
constexpr int Itens = 990;

// The invoice insert makes 1,600 exits (operation 50) and 400 entries (51, where g % 5 = 0), dated
// 0 to 364 days back. The item insert reads nf, so it has to follow it, and its cross join gives
// 100 lines to every invoice present. Products cycle through 5001 to 6000: nfcod 7 with s 3 gives
// 5011. The closing analyze gives the planner statistics of the filled tables.
void MontaBaseTransferencias()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    TFixtureVendas(dbvux()).Monta();
    for (const char *sql :
         {"insert into topnf (topnfcod, topnfdes) values ('TF', 'TRANSFERENCIA') on conflict do "
          "nothing",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) values "
          "(51, 'TRANSF ENTRADA', 'E', 'TF', 'GC', 'A'), (50, 'TRANSF SAIDA', 'S', 'TF', 'GC', "
          "'A')",
          "insert into tribtransf (tribtransforigempparcod, tribtransfdestempparcod, "
          "tribtransfprincopnfcod) values (1, 2, 50)",
          // 1,000 products under the NCM rule of the fixture, stocked and priced in company 1.
          "insert into pro (procod, prodes, proncm, promarcascod) select g, 'PRODUTO ' || g, "
          "'10063021', 1 from generate_series(5001, 6000) g",
          "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) select g, g, "
          "'P', 'CAIXA', 'CX', 6 from generate_series(5001, 6000) g",
          "insert into est (estempparcod, estprocod, estqtde, estcustoreal, estcstpiscofinscod, "
          "estaliqipi) select 1, g, 1000, 12.5, '01', 5 from generate_series(5001, 6000) g",
          "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual) select 1, g, "
          "'S', 30 from generate_series(5001, 6000) g",
          // A year of transfers: one exit a day on most days and entries back, 100 lines each.
          "insert into nf (nfempparcod, nfparcod, nfopnfcod, nfsta, nfdtemi) select 1, 2, case "
          "when g % 5 = 0 then 51 else 50 end, 'FT', current_date - (g % 365) from "
          "generate_series(1, 2000) g",
          "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult) select "
          "nfcod, s, 5000 + ((nfcod + s) % 1000) + 1, 5000 + ((nfcod + s) % 1000) + 1, 2, 6 from "
          "nf cross join generate_series(1, 100) s",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    DefineEmpresaSessao(TFixtureVendas::Empresa);
    Sessao.CodigoUsuario = 1;
}

// The statement as libpq takes it: :0, :1 … become $1, $2 ….
QByteArray Posicional(const QString &sql)
{
    QString s = sql;
    // Takes the whole run of digits, so :10 becomes $11 and not $1 followed by a 0. A cast such as
    // ::date does not match, but a colon before a digit inside a literal would, so the statements
    // passed in must hold none.
    static const QRegularExpression marca(QStringLiteral(":(\\d+)"));
    QRegularExpressionMatch m;
    int de = 0;
    while ((m = marca.match(s, de)).hasMatch()) {
        const QString troca = QLatin1Char('$') + QString::number(m.captured(1).toInt() + 1);
        s.replace(m.capturedStart(), m.capturedLength(), troca);
        // Resumes after the new text by its own length, which can differ from the old one: :9
        // takes two characters and $10 takes three.
        de = int(m.capturedStart() + troca.size());
    }
    return s.toUtf8();
}

// Returns the row count and reads no cell. An error result counts zero rows, so a failing
// statement is reported here and again by the caller's count check, without ending the test.
int Executa(PGconn *conn, const QByteArray &sql, const QList<QByteArray> &valores)
{
    std::vector<const char *> v;
    // The pointers borrow the buffers of valores, which must stay alive and unchanged until
    // PQexecParams returns.
    for (const QByteArray &b : valores)
        v.push_back(b.constData());
    PGresult *r =
        PQexecParams(conn, sql.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    const int linhas = PQntuples(r);
    PQclear(r);
    return linhas;
}

} // namespace

TEST(TransferenciaBench, ConsultaETributos)
{
    MontaBaseTransferencias();
    const int rodadas = RodadasBench(5);
    PGconn *conn = ConectaNua(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    // 2,000 invoices of 100 lines. Invoices left in nf before the seeding would add 100 items each
    // and stop the test here.
    ASSERT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nfi")).AsInteger(), 200000);

    TFormTransfEstoque tela;
    tela.EditConsOrig->SetText(QStringLiteral("1"));
    tela.EditConsDest->SetText(QStringLiteral("2"));
    const QDate ate = QDate::currentDate();
    // The oldest seeded invoice is 364 days back, so this range takes in the whole year.
    const QDate de = ate.addDays(-365);
    tela.dtDe->SetDate(de);
    tela.dtAte->SetDate(ate);
    const QByteArray consulta = Posicional(TFormTransfEstoque::SQLConsultaTransf);
    const QByteArray tributos = Posicional(SQLTributacaoTransferencia);

    std::vector<double> tTela, tNua, tTrib, tTribNua;
    for (int r = 0; r < rodadas; ++r) {
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(tela.SelecionaConsulta());
        tTela.push_back(t.nsecsElapsed() / 1e6);
        EXPECT_EQ(tela.QueryTransf->RecordCount(), 1000);
        t.restart();
        // The values follow the order of :0 to :3. ISO dates are read the same way under any
        // DateStyle of the server.
        EXPECT_EQ(Executa(conn, consulta,
                          {"1", "2", de.toString(Qt::ISODate).toUtf8(),
                           ate.toString(Qt::ISODate).toUtf8()}),
                  1000);
        tNua.push_back(t.nsecsElapsed() / 1e6);

        double soma = 0;
        t.restart();
        for (int i = 0; i < Itens; ++i) {
            // The bare statement below gets the same five values in another order: 3, product, 1,
            // 2, 50. Products run from 5001 to 5990, inside the seeded range.
            const auto linha = LeTributacaoTransferencia(50, 5001 + i, 1, 2, 3);
            // Ends the test before a missing row could be dereferenced.
            ASSERT_TRUE(linha);
            soma += CalculaTributosItemTransferencia(*linha, 3, 6, 12.5).nfivlicms;
        }
        tTrib.push_back(t.nsecsElapsed() / 1e6);
        // 3 x 6 x 12.5 = 225 per item, and 18% of that is 40.5, so 990 items sum to 40,095.
        // Checked once the time is already taken.
        EXPECT_NEAR(soma, Itens * 225 * 0.18, 1e-6);
        t.restart();
        for (int i = 0; i < Itens; ++i)
            EXPECT_EQ(Executa(conn, tributos, {"3", QByteArray::number(5001 + i), "1", "2", "50"}),
                      1);
        tTribNua.push_back(t.nsecsElapsed() / 1e6);
    }
    PQfinish(conn);

    // A median keeps a single slow round, such as a first one with cold caches, from deciding the
    // ratio.
    const double c = Mediana(tTela), cb = Mediana(tNua);
    const double tr = Mediana(tTrib), tb = Mediana(tTribNua);
    std::printf("Transfer consultation over 200,000 items: %.1f ms; bare statement %.1f ms; "
                "%.2fx\n",
                c, cb, c / cb);
    std::printf("Taxes of %d transfer items: %.1f ms; bare tax-row statement %d times %.1f ms; "
                "%.2fx\n",
                Itens, tr, Itens, tb, tr / tb);
    EXPECT_LE(c, 2 * cb);
    EXPECT_LE(tr, 2 * tb);
}
