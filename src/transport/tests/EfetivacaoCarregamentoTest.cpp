/*
 * Exercises the effectivation of the documents of a loading against a test database, from the
 * checks on the marked rows to the stamps and the queries that show the result. Tests fill an
 * in-memory grid or insert rows by SQL, call the selection, stamping or renegotiation code, then
 * compare messages, totals and stored rows. Refusals arrive as exceptions whose text is compared
 * in full, and the tests that write through the services also check that no transaction stays
 * open. The selection tests share loadings 8801 and 8802, which are inserted once and then reused,
 * so rows that one test adds to them can be seen by later ones.
 */
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"
#include "transport/effectivation/EfetivacaoParcelas.h"
#include "transport/effectivation/SelecaoEfetivacao.h"
#include "transport/effectivation/ServicoEfetivacaoSemContas.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace {

// The same numbers are written as literals in the SQL of this fixture and of several tests (6401,
// 6402), so a change here has to be made there too.
constexpr int UsuarioEfetivacao = 6401;
constexpr int OutroUsuario = 6402;

using teste::Inteiro;

// Fixture that adds the people these tests refer to and makes 6401 the user of the session. The
// stamping tests rely on that: the code they expect in the stamp columns is the session's user,
// which the service is not given as an argument.
class EfetivacaoCarregamentoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The conflict clause lets the insert run again on a database that already holds these
        // people. 6403 is the client used by the invoices below.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (6401, 'USUARIO'), "
                                  "(6402, 'OUTRO USUARIO'), (6403, 'CLIENTE') on conflict do "
                                  "nothing"));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // Assigned after the base SetUp, so that this is the last value written before the test
        // body runs. Without it the expected stamps of 6401 would not hold.
        Sessao.CodigoUsuario = UsuarioEfetivacao;
    }
};

// The document grid of the loading: code, number, and whether the row is marked.
void Grade(TMemTable &g, const QList<std::tuple<int, QString, bool>> &linhas)
{
    g.AddField(QStringLiteral("chk"), ftString, 1);
    g.AddField(QStringLiteral("codigo"), ftInteger, 0);
    g.AddField(QStringLiteral("numero"), ftString, 20);
    // The columns are defined before the table is opened and the rows are appended after it, one
    // Post for each row.
    g.Open();
    for (const auto &[codigo, numero, marcado] : linhas) {
        g.Append();
        // A marked row holds "X" and an unmarked one the empty string. The stamping service gets
        // the whole grid and picks its rows by this column.
        g.FieldByName(QStringLiteral("chk")).SetAsString(marcado ? QStringLiteral("X") : QString());
        g.FieldByName(QStringLiteral("codigo")).SetAsInteger(codigo);
        g.FieldByName(QStringLiteral("numero")).SetAsString(numero);
        g.Post();
    }
}

// Inserts an invoice of company 5001 and client 6403 and returns the code the database generated.
// Only the number is chosen by the caller; the stamp columns are left out, so the invoice starts
// without user or date of effectivation.
int NovaNota(int numero)
{
    return Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum) values (5001, "
                                  "6403, :0) returning nfcod"),
                   Variant(numero));
}

} // namespace

TEST_F(EfetivacaoCarregamentoTest, ChecksOfTheMarkedDocumentsInTheirOrder)
{
    // Base document from which the others are copied, each changing only what its rule looks at.
    // The values are origin, has titles, company, number and return credit.
    const TDocumentoMarcado nf{QStringLiteral("NF"), true, 5001, QStringLiteral("10"), 0};
    TDocumentoMarcado semConta = nf;
    semConta.TemConta = false;
    semConta.Numero = QStringLiteral("11");
    TDocumentoMarcado outraEmpresa = nf;
    outraEmpresa.Empresa = 5002;
    outraEmpresa.Numero = QStringLiteral("12");
    TDocumentoMarcado cte = nf;
    cte.Tipo = QStringLiteral("CT");
    cte.Numero = QStringLiteral("13");
    TDocumentoMarcado devolucao = nf;
    // Keeps number 10 on purpose: together with the base invoice it makes two rows of one number,
    // which the credit rule does not count as two documents.
    devolucao.CredDevol = 25;
    TDocumentoMarcado cteComDevolucao = cte;
    cteComDevolucao.CredDevol = 5;
    cteComDevolucao.Numero = QStringLiteral("14");

    const QString c1 = QStringLiteral("Selecione pelo menos um item para efetivação");
    const QString pend = QStringLiteral("Selecione apenas Notas pendentes.");
    const QString c2 =
        QStringLiteral("Não é possível efetivar notas Com contas e Sem contas simultaneamente.");
    const QString c3 = QStringLiteral("Não é possível efetivar notas de Empresas diferentes.");
    const QString c4 = QStringLiteral("Selecione apenas documentos de uma mesma origem. (Somente "
                                      "Notas, somente CTe, somente Serviços)");
    const QString c5 =
        QStringLiteral("Não é possível desdobrar notas com Devolução simultaneamente.");
    const QString c6 = QStringLiteral(
        "Não é possível desdobrar notas Sem contas (Bonificação/Simples Remessa/Troca).");

    struct Caso
    {
        const char *nome;
        QList<TDocumentoMarcado> marcados;
        bool soPendentes;
        QString efetivar;  // refusal of "&Efetivar" (empty: passes)
        QString desdobrar; // refusal before the unfolding page
    };
    // Each row gives the refusal expected from both entry points, and the order of the rules shows
    // where two are broken at once. Invoice 10 with CT-e 14, which has a credit of 5, breaks the
    // origin and the credit rule: effectivating answers with the credit message, unfolding with
    // the origin message. Documents without titles alone pass the first and are refused only by
    // the second.
    const QList<Caso> casos = {
        {"nothing marked", {}, true, c1, c1},
        {"filter not pending", {nf}, false, pend, pend},
        {"with and without titles", {nf, semConta}, true, c2, c2},
        {"two companies", {nf, outraEmpresa}, true, c3, c3},
        {"two origins", {nf, cte}, true, c4, c4},
        // Origin and return credit at once: "&Efetivar" checks the credit first, the tab the
        // origin.
        {"two origins, one with credit", {nf, cteComDevolucao}, true, c5, c4},
        {"one number on two rows, with credit", {nf, devolucao}, true, QString(), QString()},
        {"two numbers, the second with credit", {cte, cteComDevolucao}, true, c5, c5},
        {"one invoice with credit", {devolucao}, true, QString(), QString()},
        {"without titles only", {semConta}, true, QString(), c6},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Both validations run on the same marked list, so a rule that changes in one of them only
        // shows up as a difference between the two expected columns.
        for (const bool desdobrar : {false, true}) {
            const QString esperado = desdobrar ? caso.desdobrar : caso.efetivar;
            try {
                if (desdobrar)
                    ValidarDesdobramentoDocumentos(caso.marcados, caso.soPendentes);
                else
                    ValidarEfetivacaoDocumentos(caso.marcados, caso.soPendentes);
                // Reached only when nothing was thrown, so it fails if a refusal was expected. The
                // opposite mistake, a refusal where none was expected, fails in the handler
                // because the message is compared with an empty string.
                EXPECT_TRUE(esperado.isEmpty()) << desdobrar;
            } catch (const TRecusaEfetivacao &e) {
                EXPECT_EQ(e.Message(), esperado) << desdobrar;
                // The flag tells a refusal caused by the situation filter from the others, so it
                // has to be true for the "pendentes" message and false for the rest.
                EXPECT_EQ(e.FiltroSituacao(), esperado == pend);
            }
        }
    }
}

TEST_F(EfetivacaoCarregamentoTest, DocumentsWithoutTitlesStampedPerOrigin)
{
    // One origin: the kind passed to the service, the insert that creates a document of it, and
    // the query that reads its stamp as two columns, the user (0 when null) and whether the date
    // is filled.
    struct Caso
    {
        int tipo;
        const char *novo;
        const char *carimbo;
    };
    // The kinds are 0 for invoices, 1 for service notes and 2 for CT-e; the instalment query
    // further down uses the same numbers.
    const QList<Caso> casos = {
        {0,
         "insert into nf (nfempparcod, nfparcod, nfnum) values (5001, 6403, 100 + :0) "
         "returning nfcod",
         "select coalesce(nfefetusuparcod, 0), nfefetdt is not null from nf where nfcod = :0"},
        {1, "insert into serv (servempparcod) values (5001) returning servcod",
         "select coalesce(servefetusuparcod, 0), servefetdt is not null from serv where "
         "servcod = :0"},
        {2, "insert into cte (cteempparcod) values (5001) returning ctecod",
         "select coalesce(cteefetusuparcod, 0), cteefetdt is not null from cte where ctecod = :0"},
    };
    int n = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.tipo);
        // The counter only matters to the invoice insert, where 100 + 1, 2 and 3 give the numbers
        // 101 to 103. The other two inserts have no number column.
        const int marcado = Inteiro(QString::fromLatin1(caso.novo), Variant(++n));
        const int livre = Inteiro(QString::fromLatin1(caso.novo), Variant(++n));
        const int outro = Inteiro(QString::fromLatin1(caso.novo), Variant(++n));
        TMemTable grade;
        // Out of code order in the grid; the unmarked row stays as it was.
        Grade(grade, {{outro, QString::number(outro), true},
                      {livre, QString::number(livre), false},
                      {marcado, QString::number(marcado), true}});
        TServicoEfetivacaoSemContas(caso.tipo).Efetivar(grade);
        // The grid must come back as the user left it: no filter left on and the three rows
        // visible, the unmarked one included.
        EXPECT_FALSE(grade.Filtered());
        EXPECT_EQ(grade.RecordCount(), 3);
        // Pairs of document and expected user. 0 stands for no stamp, and the same value decides
        // whether the date must be filled, so user and date are checked to be written together or
        // not at all.
        for (const auto &[codigo, usuario] : QList<std::pair<int, int>>{
                 {marcado, UsuarioEfetivacao}, {outro, UsuarioEfetivacao}, {livre, 0}}) {
            const Variant v = RetornaValorSQL(QString::fromLatin1(caso.carimbo), Variant(codigo));
            EXPECT_EQ(v[0].AsInteger(), usuario) << codigo;
            EXPECT_EQ(v[1].AsBoolean(), usuario != 0) << codigo;
        }
        EXPECT_FALSE(dbvux().InTransaction());
    }
    // A grid with nothing marked opens no transaction and writes nothing.
    TMemTable vazia;
    Grade(vazia, {{NovaNota(900), QStringLiteral("900"), false}});
    TServicoEfetivacaoSemContas(0).Efetivar(vazia);
    // Counting by number 900 is enough because this test creates that invoice just above; the
    // result 1 means it exists and still has no user.
    EXPECT_EQ(Inteiro("select count(*) from nf where nfnum = 900 and nfefetusuparcod is null"), 1);
}

// Another station stamps one of the marked invoices and commits while this one waits for the
// row: this station writes nothing, names the number, and the first stamp stays.
TEST_F(EfetivacaoCarregamentoTest, TwoStationsStampingOneInvoice)
{
    const int livre = NovaNota(501);
    const int tomada = NovaNota(502);
    TDatabase &outra = TestDatabase::OutraEstacao();
    // The explicit transaction holds the lock on row 502 after the update, until the thread
    // commits. Both invoices were inserted before it, since the update finds its row by number.
    outra.Execute(QStringLiteral("begin"));
    outra.Execute(QStringLiteral("update nf set nfefetusuparcod = 6402, nfefetdt = "
                                 "'2026-03-01 10:00' where nfnum = 502"));
    // The commit has to come from another thread, because this one will be blocked inside
    // Efetivar. Until the join the second connection belongs to the thread and must not be used
    // here.
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        outra.Execute(QStringLiteral("commit"));
    });
    TMemTable grade;
    // The free invoice comes first and is marked too, so that the test can show that a refusal for
    // 502 also leaves 501 without a stamp.
    Grade(grade, {{livre, QStringLiteral("501"), true}, {tomada, QStringLiteral("502"), true}});
    QElapsedTimer relogio;
    relogio.start();
    try {
        TServicoEfetivacaoSemContas(0).Efetivar(grade);
        // Records the failure without leaving the function, so that the join below is still
        // reached.
        ADD_FAILURE() << "the second stamp was accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Documento(s) já efetivado(s) por outro usuário: 502"));
    }
    // Read before the join; otherwise the time spent waiting for the thread would be counted as
    // time spent in the service.
    const qint64 espera = relogio.elapsed();
    // A std::thread that is still joinable when destroyed ends the program, so the join comes
    // before the checks.
    confirma.join();
    // The commit comes 500 ms after the thread starts, but the clock starts a little later, once
    // the grid is filled. The limit of 400 leaves room for that while still proving that the call
    // was blocked.
    EXPECT_GE(espera, 400); // it waited for the other station's stamp
    EXPECT_FALSE(grade.Filtered());
    EXPECT_FALSE(dbvux().InTransaction());
    // Invoice 501 was free, yet it must have no user: the documents marked together are stamped
    // together or not at all.
    EXPECT_EQ(
        Inteiro("select coalesce(nfefetusuparcod, 0) from nf where nfcod = :0", Variant(livre)), 0);
    EXPECT_EQ(Inteiro("select nfefetusuparcod from nf where nfcod = :0", Variant(tomada)),
              OutroUsuario);
    // The date is compared as well as the user, since a second stamp could replace the one and
    // keep the other.
    EXPECT_EQ(Inteiro("select count(*) from nf where nfcod = :0 and nfefetdt = '2026-03-01 "
                      "10:00'",
                      Variant(tomada)),
              1);
}

namespace {

// Loading 8801, pending: an invoice with titles (100 open, 50 effectivated, 30 cancelled), an
// invoice without titles not effectivated (70), two effectivated invoices without titles (10
// each) referring to one CT-e without titles (40, not effectivated), an effectivated invoice (10)
// referring to a service note whose one instalment (20) is effectivated; a cancelled invoice
// and an entry invoice left out. Loading 8802: one effectivated invoice (5) of another client.
void CarregamentosComDocumentos()
{
    // Written once a run; both selections' tests read it.
    if (ExisteRegistroSQL(QStringLiteral("select 1 from car where carcod = 8801")))
        return;
    // The order follows the references: people before client and driver, the loading, the CT-e and
    // the service note before the invoices that point to them, and titles before their
    // instalments.
    for (const char *sql : {
             "insert into cli (cliparcod) values (6403) on conflict do nothing",
             "insert into par (parcod, pardes, parfan) values (6404, 'MOTORISTA', 'MOT') on "
             "conflict do nothing",
             "insert into mot (motparcod) values (6404) on conflict do nothing",
             "insert into par (parcod, pardes) values (6405, 'OUTRO CLIENTE') on conflict do "
             "nothing",
             "insert into cli (cliparcod) values (6405) on conflict do nothing",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (8801, 'VENDA', "
             "'S', 'VE'), (8802, 'COMPRA', 'E', 'CO') on conflict do nothing",
             "insert into car (carcod, carempparcod, carsta, carmotparcod, carobs) values (8801, "
             "5001, 'AT', 6404, 'PRIMEIRO'), (8802, 5001, 'AT', null, 'SEGUNDO')",
             "insert into cte (ctecod, cteempparcod, ctenum, ctesta, ctevl, cteopnfcod) values "
             "(8801, 5001, 31, 'AU', 40, 8801)",
             "insert into ctexml (ctexmlctecod) values (8801)",
             "insert into serv (servcod, servempparcod, servcliparcod, servopnfcod, servvltotal, "
             "servsta) values (8801, 5001, 6403, 8801, 20, 'FT')",
             "insert into nfeserv (nfeservservcod) values (8801)",
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfopnfcod, nfsta, nfvl, "
             "nfcarcod, nfefetusuparcod, nfctecod, nfservcod) values "
             "(8801, 5001, 6403, 8801, 8801, 'FT', 180, 8801, null, null, null),"
             "(8802, 5001, 6403, 8802, 8801, 'FT', 70, 8801, null, null, null),"
             "(8803, 5001, 6403, 8803, 8801, 'FT', 10, 8801, 6401, 8801, null),"
             "(8804, 5001, 6403, 8804, 8801, 'FT', 10, 8801, 6401, 8801, null),"
             "(8805, 5001, 6403, 8805, 8801, 'FT', 10, 8801, 6401, null, 8801),"
             "(8806, 5001, 6403, 8806, 8801, 'EX', 500, 8801, null, null, null),"
             "(8807, 5001, 6403, 8807, 8802, 'FT', 600, 8801, null, null, null),"
             "(8808, 5001, 6405, 8808, 8801, 'FT', 5, 8802, 6401, null, null)",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprnfcod) values "
             "(5001, 8801, 'CRC', 6403, 8801)",
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta) "
             "values (5001, 8801, 1, 100, 'A'), (5001, 8801, 2, 50, 'E'), (5001, 8801, 3, 30, "
             "'X')",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprservcod) values "
             "(5001, 8802, 'CRC', 6403, 8801)",
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta) "
             "values (5001, 8802, 1, 20, 'E')",
         })
        ExecutaSQL(QString::fromLatin1(sql));
}

} // namespace

TEST_F(EfetivacaoCarregamentoTest, LoadingsWithTheirEffectivationTotals)
{
    CarregamentosComDocumentos();
    struct Caso
    {
        const char *nome;
        TFiltroCarregamentosEfetivacao filtro;
        QList<int> carregamentos;
    };
    // The filter holds company, invoice number, client and situation, where 0 leaves the first
    // three open. In the situation 0 is pending, 1 effectivated and 2 both. Invoice 8808 exists
    // only in loading 8802 and client 6403 has invoices only in 8801, so each of those two filters
    // singles out one loading.
    const QList<Caso> casos = {
        {"pending", {0, 0, 0, 0}, {8801}},
        {"effectivated", {0, 0, 0, 1}, {8802}},
        {"all, newest first", {0, 0, 0, 2}, {8802, 8801}},
        {"the company", {5001, 0, 0, 2}, {8802, 8801}},
        {"another company", {5002, 0, 0, 2}, {}},
        {"an invoice number", {0, 8808, 0, 2}, {8802}},
        {"a client", {0, 0, 6403, 2}, {8801}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(
            SqlCarregamentosEfetivacao(), ParametrosCarregamentosEfetivacao(caso.filtro));
        QList<int> lidos;
        for (q->First(); !q->Eof(); q->Next())
            lidos.append(q->FieldByName(QStringLiteral("carcod")).AsInteger());
        EXPECT_EQ(lidos, caso.carregamentos);
    }
    // With an empty filter the first row is the pending loading 8801, whose totals are checked
    // below.
    const std::unique_ptr<TQuery> q =
        AbreConsultaSQL(SqlCarregamentosEfetivacao(), ParametrosCarregamentosEfetivacao({}));
    // Stops the test here if there is no row, since the fields read next belong to the current
    // one.
    ASSERT_FALSE(q->Eof());
    const auto n = [&q](const char *c) { return q->FieldByName(QString::fromLatin1(c)).AsFloat(); };
    // Two instalments of invoice 8801 (the cancelled one is left out), the invoices 8802 to 8805
    // as one each, the CT-e and the service instalment: 2 + 4 + 1 + 1 = 8. The CT-e counts once
    // although two invoices refer to it.
    EXPECT_EQ(n("qttit"), 8);
    // The instalment of 50, the three stamped invoices 8803, 8804 and 8805, and the service
    // instalment.
    EXPECT_EQ(n("qttitefet"), 5);
    // Open: 100 + 70 + 40 = 210. Effectivated: 50 + 3 x 10 + 20 = 100. Together 310, without the
    // cancelled 30.
    EXPECT_DOUBLE_EQ(n("vl"), 310);
    EXPECT_DOUBLE_EQ(n("vlaberto"), 210);
    EXPECT_DOUBLE_EQ(n("vlefet"), 100);
    EXPECT_EQ(q->FieldByName(QStringLiteral("situacao")).AsString(), QStringLiteral("PENDENTE"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("parfan")).AsString(), QStringLiteral("MOT"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("carobs")).AsString(), QStringLiteral("PRIMEIRO"));
}

// A renegotiation refused (by the finance service or by the return credit) writes nothing: the
// guarantor of the instalment's linked document stays empty, no transaction is left open; the
// plain refusals come before anything is read.
TEST_F(EfetivacaoCarregamentoTest, RefusedRenegotiationLeavesTheGuarantorUnwritten)
{
    // Builds one open instalment of 100 (title 8901, instalment 1) linked through cde to document
    // 89001. That document has no guarantor yet, which is what the checks in the loop look at.
    for (const char *sql : {
             "insert into cli (cliparcod) values (6403) on conflict do nothing",
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (6401, 5001, 'CAIXA', "
             "'A') on conflict do nothing",
             "insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx, tctdoc) values (6401, "
             "'CARTEIRA', 'N', 'N', 'N', 'CA') on conflict do nothing",
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum) values (8901, 5001, 6403, "
             "8901)",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprnfcod) values (5001, "
             "8901, 'CRC', 6403, 8901)",
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, "
             "cprpgtccod) values (5001, 8901, 1, 100, 'A', 6401)",
             "insert into doc (doccod, docempparcod, doctipo, docsta, docv) values (89001, 5001, "
             "'CRC', 'LA', 100)",
             "insert into cde values (5001, 8901, 1, 89001)",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    // Fills the grid with the single instalment inserted above, under the same key and value, so
    // that only the mark differs between cases. The mark column is called "check" here and not
    // "chk" as in the document grid.
    const auto parcelas = [](TMemTable &g, bool marcada) {
        g.AddField(QStringLiteral("check"), ftString, 1);
        for (const char *c : {"cprpgcprempparcod", "cprpgcprcod", "cprpgcod", "cprpgtccod"})
            g.AddField(QString::fromLatin1(c), ftInteger, 0);
        g.AddField(QStringLiteral("cprpgv"), ftFloat, 0);
        g.Open();
        g.Append();
        g.FieldByName(QStringLiteral("check"))
            .SetAsString(marcada ? QStringLiteral("X") : QString());
        g.FieldByName(QStringLiteral("cprpgcprempparcod")).SetAsInteger(5001);
        g.FieldByName(QStringLiteral("cprpgcprcod")).SetAsInteger(8901);
        g.FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(1);
        g.FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(6401);
        g.FieldByName(QStringLiteral("cprpgv")).SetAsFloat(100);
        g.Post();
    };
    // One new document that replaces the instalment; its value is the parameter, which lets a case
    // make the two sums differ.
    const auto documentos = [](TMemTable &d, double valor) {
        d.AddField(QStringLiteral("docdvenc"), ftDateTime, 0);
        for (const char *c : {"doctccod", "docdevparcod"})
            d.AddField(QString::fromLatin1(c), ftInteger, 0);
        for (const char *c : {"docv", "docdesc", "doctroco", "doclanccredcli", "docbaicredcli"})
            d.AddField(QString::fromLatin1(c), ftFloat, 0);
        d.Open();
        d.Append();
        d.FieldByName(QStringLiteral("doctccod")).SetAsInteger(6401);
        d.FieldByName(QStringLiteral("docdevparcod")).SetAsInteger(6403);
        d.FieldByName(QStringLiteral("docv")).SetAsFloat(valor);
        d.Post();
    };
    // The message is compared as a whole, so the line break, the padding before the colon and the
    // decimal comma are part of what is tested.
    const QString soma = QStringLiteral("Soma total das parcelas não confere com a soma total dos "
                                        "documentos.Soma Títulos a Efetivar: 100,00\r\nSoma "
                                        "Documentos        : 99,99");
    const QString devolucao = QStringLiteral(
        "O valor restante das parcelas não efetivadas é menor que o valor da devolução que ainda "
        "deve ser desdobrada.\r\nVl não efetivada: 100,00\r\nVl devolução    : 150,00");
    struct Caso
    {
        const char *nome;
        bool marcada;
        int carregamento;
        int caixa;
        double documento;
        double diferencaDevolucao;
        QString recusa;
    };
    // Each case spoils a single input and keeps the others valid, so the message shows which check
    // answered. In the fourth, 99.99 against 100 is refused for one cent. In the last the sums
    // agree at 100, but a return credit of 150 is more than the instalments can cover.
    const QList<Caso> casos = {
        {"nothing marked", false, 1, 6401, 100, 0,
         QStringLiteral("Selecione pelo menos uma parcela.")},
        {"no loading", true, 0, 6401, 100, 0, QStringLiteral("Selecione o Carregamento.")},
        {"no register", true, 1, 0, 100, 0, QStringLiteral("Selecione o Caixa.")},
        {"one cent short", true, 1, 6401, 99.99, 0, soma},
        {"return credit above the instalments", true, 1, 6401, 100, 150, devolucao},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TMemTable grade;
        parcelas(grade, caso.marcada);
        TMemTable docs;
        documentos(docs, caso.documento);
        try {
            // The register goes before the loading, the reverse of their order in the case struct.
            // Both are plain integers, so a swap would compile and show up only in the messages.
            EfetivarParcelasCarregamento(0, caso.caixa, caso.carregamento, grade, docs,
                                         caso.diferencaDevolucao);
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), caso.recusa);
        }
        EXPECT_FALSE(dbvux().InTransaction());
        // Document 89001 must still exist with no guarantor; the next two checks confirm that its
        // link and the open instalment are also as inserted.
        EXPECT_EQ(Inteiro("select count(*) from doc where doccod = 89001 and docavalistaparcod "
                          "is null"),
                  1);
        EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = 8901"), 1);
        EXPECT_EQ(Inteiro("select count(*) from cprpg where cprpgcprcod = 8901 and cprpgsta = "
                          "'A'"),
                  1);
        // The list of new documents is the user's input and must survive the refusal, so that it
        // can be corrected and sent again.
        EXPECT_EQ(docs.RecordCount(), 1);
    }
}

TEST_F(EfetivacaoCarregamentoTest, DocumentsOfALoadingPerSituationAndOrigin)
{
    CarregamentosComDocumentos();
    struct Caso
    {
        const char *nome;
        TFiltroDocumentosEfetivacao filtro;
        QStringList documentos; // tipo:codigo:situacao
    };
    // The filter begins with loading, company, situation and origin. Situation 0 is pending, 1
    // effectivated, 2 cancelled, and 3 does not narrow, as it returns an effectivated service note
    // and a pending CT-e. Origin 0 takes the different kinds, 2 service notes and 3 CT-e. Invoice
    // 8801 is pending because 100 is still open, although 50 is already effectivated.
    const QList<Caso> casos = {
        {"pending",
         {8801, 0, 0, 0, 0},
         {"CT:8801:PENDENTE", "NF:8801:PENDENTE", "NF:8802:PENDENTE"}},
        {"effectivated",
         {8801, 0, 1, 0, 0},
         {"NF:8803:EFETIVADO", "NF:8804:EFETIVADO", "NF:8805:EFETIVADO", "SE:8801:EFETIVADO"}},
        {"cancelled", {8801, 0, 2, 0, 0}, {"NF:8806:CANCELADO"}},
        {"service notes", {8801, 0, 3, 2, 0}, {"SE:8801:EFETIVADO"}},
        {"CT-e", {8801, 0, 3, 3, 0}, {"CT:8801:PENDENTE"}},
        {"another company", {8801, 5002, 3, 0, 0}, {}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::unique_ptr<TQuery> q =
            AbreConsultaSQL(SqlDocumentosEfetivacao(), ParametrosDocumentosEfetivacao(caso.filtro));
        QStringList lidos;
        // The lists are compared with their order, so the query must return CT before NF before
        // SE, and ascending codes within a kind.
        for (q->First(); !q->Eof(); q->Next())
            lidos.append(q->FieldByName(QStringLiteral("tipo")).AsString() + QStringLiteral(":") +
                         q->FieldByName(QStringLiteral("codigo")).AsString() + QStringLiteral(":") +
                         q->FieldByName(QStringLiteral("situacao")).AsString());
        EXPECT_EQ(lidos, caso.documentos);
    }
    // The invoice with titles counts every instalment, the cancelled one included.
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        SqlDocumentosEfetivacao(), ParametrosDocumentosEfetivacao({8801, 0, 3, 1, 0}));
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName(QStringLiteral("codigo")).AsInteger(), 8801);
    EXPECT_EQ(q->FieldByName(QStringLiteral("temconta")).AsString(), QStringLiteral("S"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("qttit")).AsInteger(), 3);
    // 100 + 50 + 30 = 180, which is also the value stored in the invoice. The totals per loading
    // leave the 30 out, so the two queries cannot share one expected sum.
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("vl")).AsFloat(), 180);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("vlefet")).AsFloat(), 50);
    EXPECT_EQ(q->FieldByName(QStringLiteral("natureza")).AsString(), QStringLiteral("VE-8801"));
}

// Cancelled documents and entry invoices left out; the unfolded documents each once.
TEST_F(EfetivacaoCarregamentoTest, SummariesOfALoading)
{
    CarregamentosComDocumentos();
    // One document of 50 is linked to two instalments of title 8801. A join through cde therefore
    // meets it twice, which is the case the last summary has to handle.
    for (const char *sql : {
             "insert into tc (tccod, tcdes, tctdoc) values (8801, 'BOLETO', 'BO') on conflict "
             "do nothing",
             "insert into doc (doccod, docempparcod, doctipo, docsta, docv, doctccod) values "
             "(88001, 5001, 'CRC', 'LA', 50, 8801) on conflict do nothing",
             "insert into cde values (5001, 8801, 2, 88001), (5001, 8801, 1, 88001) on conflict "
             "do nothing",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    const Variant p = ParametrosResumosEfetivacao(8801);
    // Runs one summary and turns each row into its columns joined by "|", so that a whole result
    // is compared as a list of strings. The parameters are the same for the three queries and are
    // captured by reference.
    const auto linhas = [&p](const QString &sql, const QStringList &colunas) {
        QStringList lidas;
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(sql, p);
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList valores;
            for (const QString &c : colunas)
                valores.append(q->FieldByName(c).AsString());
            lidas.append(valores.join(QStringLiteral("|")));
        }
        return lidas;
    };
    // Here the cancelled instalment of 30 counts: 8 + 1 = 9 titles and 310 + 30 = 340, while the
    // effectivated part stays at 5 and 100. The name of the collection type is empty because none
    // of these instalments was given one, so they fall into a single group.
    EXPECT_EQ(linhas(SqlResumoCobrancaOriginal(), {"tcdes", "qttit", "qttitefet", "vl", "vlefet"}),
              QStringList{"|9|5|340|100"});
    EXPECT_EQ(linhas(SqlResumoOperacao(), {"natureza", "qttit", "qttitefet", "vl", "vlefet"}),
              QStringList{"VE-8801|9|5|340|100"});
    // One document of 50, not two adding up to 100, in spite of its two links.
    EXPECT_EQ(linhas(SqlResumoCobrancaDesdobrada(), {"doctccod", "tcdes", "qtdoc", "docv"}),
              QStringList{"8801|BOLETO|1|50"});
}

// The marked rows read from the grid without moving its cursor; the kind of their origin.
TEST_F(EfetivacaoCarregamentoTest, MarkedDocumentsOfTheGridAndTheirKind)
{
    TMemTable g;
    for (const char *c : {"chk", "tipo", "temconta", "numero"})
        g.AddField(QString::fromLatin1(c), ftString, 10);
    g.AddField(QStringLiteral("empparcod"), ftInteger, 0);
    g.AddField(QStringLiteral("creddevol"), ftFloat, 0);
    g.Open();
    // Mark, origin, has titles, number and return credit. The two marked rows lie between unmarked
    // ones and differ in origin and in titles, so the checks below can tell which row a value came
    // from.
    const QList<std::tuple<const char *, const char *, const char *, const char *, double>> linhas =
        {{"", "NF", "S", "1", 0},
         {"X", "CT", "N", "2", 0},
         {"X", "NF", "S", "3", 12.5},
         {"", "SE", "S", "4", 0}};
    for (const auto &[chk, tipo, conta, numero, cred] : linhas) {
        g.Append();
        g.FieldByName(QStringLiteral("chk")).SetAsString(QString::fromLatin1(chk));
        g.FieldByName(QStringLiteral("tipo")).SetAsString(QString::fromLatin1(tipo));
        g.FieldByName(QStringLiteral("temconta")).SetAsString(QString::fromLatin1(conta));
        g.FieldByName(QStringLiteral("numero")).SetAsString(QString::fromLatin1(numero));
        g.FieldByName(QStringLiteral("empparcod")).SetAsInteger(5001);
        g.FieldByName(QStringLiteral("creddevol")).SetAsFloat(cred);
        g.Post();
    }
    // Puts the cursor on the third row, neither the first nor the last, so that a cursor moved to
    // either end by the reading would be noticed.
    g.First();
    g.Next();
    g.Next();
    const QList<TDocumentoMarcado> marcados = DocumentosMarcados(g);
    EXPECT_EQ(g.RecNo(), 3);
    ASSERT_EQ(marcados.size(), 2);
    EXPECT_EQ(marcados[0].Numero, QStringLiteral("2"));
    EXPECT_FALSE(marcados[0].TemConta);
    EXPECT_DOUBLE_EQ(marcados[1].CredDevol, 12.5);
    // One marked row has titles and the other has none, and the answer is false. An empty
    // selection, checked next, answers true.
    EXPECT_FALSE(PossuiContas(marcados));
    EXPECT_TRUE(PossuiContas({}));
    // The CT-e is the first marked row, and the result is its kind, 2, even with an invoice marked
    // after it.
    EXPECT_EQ(TipoEfetivacaoSelecionada(marcados), 2);
    TDocumentoMarcado estranho;
    estranho.Tipo = QStringLiteral("XX");
    try {
        // An origin outside the known codes is refused by name and does not fall back to one of
        // the kinds.
        TipoEfetivacaoSelecionada({estranho});
        ADD_FAILURE() << "unknown origin accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Não foi possível encontrar o tipo de efetivação para: XX"));
    }
}

// Only the open instalments of the marked documents of the kind, in number and due order.
TEST_F(EfetivacaoCarregamentoTest, InstalmentsOfTheMarkedDocuments)
{
    CarregamentosComDocumentos();
    // Gives invoice 8802 a title of its own. The tests above count that invoice as a single
    // document of 70 without titles, so they have to run before this one as long as the rows stay
    // in the database.
    ExecutaSQL(QStringLiteral(
        "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprnfcod, cprdocnum, "
        "cprdevparcod) values (5001, 8803, 'CRC', 6403, 8802, 8802, 6403) on conflict do "
        "nothing"));
    // Instalment 2 is due in January and instalment 1 in February, so ordering by due date gives a
    // different result from ordering by instalment code.
    ExecutaSQL(QStringLiteral(
        "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, "
        "cprpgdvenc) values (5001, 8803, 1, 35, 'A', '2026-02-01'), (5001, 8803, 2, 35, 'A', "
        "'2026-01-01') on conflict do nothing"));
    // Returns "title/instalment" for each row, in the order of the query. The kind chooses the SQL
    // and the codes are those of the documents, not of the titles: invoice 8802 leads to title
    // 8803.
    const auto parcelas = [](int tipo, const QList<int> &documentos) {
        QStringList lidas;
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(
            SqlParcelasDesdobramento(tipo), ParametrosParcelasDesdobramento(5001, documentos));
        for (q->First(); !q->Eof(); q->Next())
            lidas.append(q->FieldByName(QStringLiteral("cprpgcprcod")).AsString() +
                         QStringLiteral("/") +
                         q->FieldByName(QStringLiteral("cprpgcod")).AsString());
        return lidas;
    };
    // A title without a number comes last.
    EXPECT_EQ(parcelas(0, {8801, 8802}), (QStringList{"8803/2", "8803/1", "8801/1"}));
    // With invoice 8801 no longer selected its open instalment disappears, which shows that the
    // list of codes narrows the result.
    EXPECT_EQ(parcelas(0, {8802}), (QStringList{"8803/2", "8803/1"}));
    EXPECT_EQ(parcelas(1, {8801}), QStringList{}); // the service note's one instalment is 'E'
    // An invoice 8802 with open instalments exists, but the kind asks for CT-e, so an equal code
    // in another table must not match.
    EXPECT_EQ(parcelas(2, {8802}), QStringList{});
    try {
        // The refusal comes while the SQL text is being built, before any query is opened.
        SqlParcelasDesdobramento(3);
        ADD_FAILURE() << "kind 3 accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não foi possível encontrar o tipo de efetivação"));
    }
}

TEST_F(EfetivacaoCarregamentoTest, CashRegisterOfTheUsersEmployeeRecord)
{
    // The way from user to register goes through the employee record: user 6401 has register 6402,
    // and user 6402 has an employee record whose register is null. Code 6402 is thus both a
    // register and a user in this test.
    for (const char *sql : {
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (6402, 5001, 'CAIXA "
             "CARREGAMENTO', 'A') on conflict do nothing",
             "insert into fun (funparcod, funcxcod) values (6401, 6402), (6402, null) on "
             "conflict do nothing",
             "insert into usu (usulogin, usufunparcod) values ('EFET1', 6401), ('EFET2', 6402)",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    const TCaixaEfetivacao comCaixa = CaixaDoUsuario(UsuarioEfetivacao);
    EXPECT_EQ(comCaixa.Codigo, 6402);
    EXPECT_EQ(comCaixa.Descricao, QStringLiteral("CAIXA CARREGAMENTO"));
    // An employee without a register gives code 0 and an empty name, not an exception. Code 0 is
    // what the renegotiation refuses with "Selecione o Caixa.".
    const TCaixaEfetivacao semCaixa = CaixaDoUsuario(OutroUsuario);
    EXPECT_EQ(semCaixa.Codigo, 0);
    EXPECT_TRUE(semCaixa.Descricao.isEmpty());
}

// Without the right only public collection types are found or listed.
TEST_F(EfetivacaoCarregamentoTest, CollectionTypesOfferedByTheRight)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc, tcpublica) values (64011, "
                              "'PUBLICA', 'DI', 'S'), (64012, 'RESTRITA', 'CH', 'N') on conflict "
                              "do nothing"));
    // The same lookups run without and with the right; the public type must be found both times,
    // so the right only adds to the result.
    for (const bool permite : {false, true}) {
        SCOPED_TRACE(permite);
        EXPECT_EQ(
            RetornaValorSQL(SqlTipoCobrancaEfetivacao(1, permite), Variant(64011))[1].AsString(),
            QStringLiteral("PUBLICA"));
        // Without the right the restricted type reads as an empty description even though its
        // exact code is given, so knowing the code does not get round the rule.
        EXPECT_EQ(
            RetornaValorSQL(SqlTipoCobrancaEfetivacao(1, permite), Variant(64012))[1].AsString(),
            permite ? QStringLiteral("RESTRITA") : QString());
        // In a LIKE pattern "_" stands for exactly one character, so "6401_" matches 64011 and
        // 64012 but not the type 6401 that another test inserts.
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(SqlTipoCobrancaEfetivacao(2, permite),
                                                          Variant(QStringLiteral("6401_")));
        QStringList lidos;
        for (q->First(); !q->Eof(); q->Next())
            lidos.append(q->FieldByName(QStringLiteral("Descricao")).AsString());
        // The list with two names is in parentheses because the preprocessor would take the comma
        // inside the braces as a separator of macro arguments.
        EXPECT_EQ(lidos, permite ? (QStringList{"PUBLICA", "RESTRITA"}) : QStringList{"PUBLICA"});
    }
}
