// Returned cheques and their re-presentation: the debit of what the cheque's movement carried on
// that movement's register, the client block, the history, the refusals that leave nothing
// written, and the "DR" → "RE" re-presentation.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/documents/tests/DevolucaoChequeTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/documents/ServicoDevolucaoCheque.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"

#include <functional>

namespace {

using namespace BaixaTeste;
using namespace DevolucaoTeste;

// Builds one line for Devolver with a reason and a fixed return date. Tests pass an empty Variant
// to get a line without a reason, and overwrite DataDevolucao when they need another date.
TServicoDevolucaoCheque::TChequeDevolvido LinhaDevolucao(int doc,
                                                         Variant motivo = Variant(MotivoDev))
{
    TServicoDevolucaoCheque::TChequeDevolvido c;
    c.Documento = doc;
    c.Motivo = motivo;
    c.DataDevolucao = DataDevolucaoTeste;
    return c;
}

class ServicoDevolucaoChequeTest : public ValidacaoTest
{
protected:
    // Hides the base class's function of the same name, so the base setup has to be called
    // explicitly. This runs once for the suite, while SetUp cleans before each test.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        CadastrosDevolucao();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        LimpaDevolucao();
    }
};

// Returns one cheque per case, always naming CaixaBanco as the new holder, and compares the debit
// posted, the document's final state and the client block.
TEST_F(ServicoDevolucaoChequeTest, DevolucaoPorCaso)
{
    struct Caso
    {
        // sigla and caixa describe the movement the cheque starts with; nullptr and 0 mean it has
        // none, and the expected debit is then "-".
        const char *nome;
        const char *status;
        int tipo;
        const char *sigla;
        int caixa;
        double juros;
        const char *debitos;
    };
    // The debit follows the cheque's own movement: 100 with interest of 5 gives 105.00, and the
    // cheque held in CaixaLoja is debited on 7401 although the call names CaixaBanco (7402).
    const Caso casos[] = {
        {"baixado em caixa", "BA", TipoChequeDev, "BR", CaixaBanco, 0, "D:100.00:7402:2026-03-25"},
        {"baixado com juros", "BA", TipoChequeDev, "BR", CaixaBanco, 5, "D:105.00:7402:2026-03-25"},
        {"tipo que não lança", "BA", TipoChequeDevPre, nullptr, 0, 0, "-"},
        {"antecipado, em outro caixa", "AN", TipoChequeDev, "ANCH", CaixaLoja, 0,
         "D:100.00:7401:2026-03-25"},
        {"em custódia", "CS", TipoChequeDev, "CR", CaixaBanco, 0, "D:100.00:7402:2026-03-25"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // SetUp runs only once for the whole loop, and DebitosDevolucao takes no document, so the
        // previous case's debit has to be cleared here.
        LimpaDevolucao();
        const int doc = ChequeDevolucao(c.status, 100, c.tipo, c.sigla, c.caixa, c.juros);
        TServicoDevolucaoCheque::Devolver({LinhaDevolucao(doc)}, CaixaBanco);
        EXPECT_EQ(DebitosDevolucao(), QString::fromLatin1(c.debitos));
        // The end state is the same whatever the starting status: open again as "LA", under type
        // 8413 and with 7402 as holder, even when the debit went to 7401 or there was none.
        EXPECT_EQ(SituacaoDevolucao(doc), QStringLiteral("LA 8413 - - 2026-03-25 1 7402"));
        EXPECT_EQ(BloqueioCliente(), QStringLiteral("S CHEQ DEVOLVIDO: N%1").arg(doc));
    }
}

TEST_F(ServicoDevolucaoChequeTest, RecusasNaoGravamNada)
{
    // These four start as "BA" and only aberto as "LA". A successful return leaves a cheque in
    // "LA", so a count of exactly 1 after each case shows that none of them was returned.
    const int a = ChequeDevolucao("BA", 100, TipoChequeDev, "BR", CaixaBanco);
    const int b = ChequeDevolucao("BA", 50, TipoChequeDev, "BR", CaixaBanco);
    const int c = ChequeDevolucao("BA", 30, TipoChequeDev, "BR", CaixaBanco);
    const int naLoja = ChequeDevolucao("BA", 40, TipoChequeDev, "BR", CaixaLoja);
    const int aberto = ChequeDevolucao("LA", 40, TipoChequeDev, nullptr, 0);
    // Both closed-register cases use this date and differ in which register is CaixaLoja: first
    // the new holder, then the one that holds the cheque's movement.
    const QDateTime fechada(QDate(2026, 3, 10), QTime(0, 0));

    struct Caso
    {
        const char *nome;
        std::function<void()> roda;
        const char *mensagem;
    };
    // The line without a reason sits between two valid ones, so the case also shows that the valid
    // first line is not posted before the refusal.
    const Caso casos[] = {
        {"segunda linha sem motivo",
         [&] {
             TServicoDevolucaoCheque::Devolver(
                 {LinhaDevolucao(a), LinhaDevolucao(b, Variant()), LinhaDevolucao(c)}, CaixaBanco);
         },
         "Informe o motivo de devolução do documento N"},
        {"novo portador fechado",
         [&] {
             auto l = LinhaDevolucao(a);
             l.DataDevolucao = fechada;
             TServicoDevolucaoCheque::Devolver({l}, CaixaLoja);
         },
         "Caixa fechado"},
        {"caixa do movimento fechado",
         [&] {
             auto l = LinhaDevolucao(naLoja);
             l.DataDevolucao = fechada;
             TServicoDevolucaoCheque::Devolver({l}, CaixaBanco);
         },
         "que o recebeu está fechado"},
        {"documento em aberto",
         [&] { TServicoDevolucaoCheque::Devolver({LinhaDevolucao(aberto)}, CaixaBanco); },
         "e não pode ser devolvido."},
    };
    // The cheques are not recreated between cases, so each case relies on the previous refusal
    // having left them untouched.
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        try {
            k.roda();
            ADD_FAILURE() << "sem recusa";
        } catch (const Exception &e) {
            // The expected text is only a fragment of the message, and its accented letters need
            // fromUtf8; fromLatin1 would garble them and the match would fail.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(k.mensagem)))
                << e.Message().toStdString();
        }
        EXPECT_EQ(DebitosDevolucao(), QStringLiteral("-"));
        EXPECT_EQ(BloqueioCliente(), QStringLiteral("N -"));
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc where docsta = 'LA'")), 1);
    }

    // Without the "CHDV" collection type nothing is written either.
    ExecutaSQL(QStringLiteral("update tc set tctdoc = 'CH' where tccod = 8413"));
    EXPECT_THROW(TServicoDevolucaoCheque::Devolver({LinhaDevolucao(a)}, CaixaBanco), Exception);
    // The collection type is restored before the movement type is deleted, so the second refusal
    // has a single cause.
    ExecutaSQL(QStringLiteral("update tc set tctdoc = 'CHDV' where tccod = 8413"));
    ExecutaSQL(QStringLiteral("delete from tcxmv where tcxmvsigla = 'CHDV'"));
    EXPECT_THROW(TServicoDevolucaoCheque::Devolver({LinhaDevolucao(a)}, CaixaBanco), Exception);
    EXPECT_EQ(Texto(QStringLiteral("select docsta from doc where doccod = :0"), Variant(a)),
              QStringLiteral("BA"));
}

TEST_F(ServicoDevolucaoChequeTest, ReapresentacaoSoDeDevolvidos)
{
    const int a = ChequeDevolucao("DR", 100, TipoChequeDev, nullptr, 0);
    const int b = ChequeDevolucao("DR", 50, TipoChequeDev, nullptr, 0);
    const int c = ChequeDevolucao("LA", 50, TipoChequeDev, nullptr, 0);
    // The valid cheque comes first, so a count of 0 "RE" documents proves the call is all or
    // nothing. The same cheque is then accepted together with b.
    EXPECT_THROW(TServicoDevolucaoCheque::Reapresentar({a, c}), Exception);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc where docsta = 'RE'")), 0);
    TServicoDevolucaoCheque::Reapresentar({a, b});
    // Each document yields its status followed by "-" for a null docdpag and "-" for a null
    // docdbai, hence "RE--".
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(docsta || coalesce(docdpag::text, '-') || "
                                   "coalesce(docdbai::text, '-'), ',' order by doccod) from doc "
                                   "where doccod in (:0, :1)"),
                    VarArrayOf({Variant(a), Variant(b)})),
              QStringLiteral("RE--,RE--"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from docs where docsdocsta = 'RE'")), 2);
}

// A workstation of the concurrency test (skipped when run on its own): returns
// ORVALEK_ESTACAO_DOC and prints "OK" or the refusal.
TEST(ServicoDevolucaoChequeEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    ConectaEstacaoTeste(banco, Usuario);
    const int doc = qgetenv("ORVALEK_ESTACAO_DOC").toInt();
    QString resultado = QStringLiteral("OK");
    try {
        // The connection is already open here, so the time it takes does not separate the two
        // workstations once the barrier releases them.
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraDevolucao);
        TServicoDevolucaoCheque::Devolver({LinhaDevolucao(doc)}, CaixaBanco);
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations returning one cheque: one debit, one "LA" row, the other refused.
TEST_F(ServicoDevolucaoChequeTest, DuasEstacoesNoMesmoCheque)
{
    const int doc = ChequeDevolucao("BA", 100, TipoChequeDev, "BR", CaixaBanco);
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_ESTACAO_DOC"), QString::number(doc)}};
    // The filter must match the suite and test name of the workstation test above, and the barrier
    // must be the one it waits on.
    QStringList resultados =
        estacoes_teste::RodaEstacoes(QStringLiteral("ServicoDevolucaoChequeEstacao.Estacao"),
                                     BarreiraDevolucao, {ambiente, ambiente});
    // Either workstation may win. Sorting puts the refusal first, because the space in "O
    // Documento" sorts before the "K" of "OK".
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[0],
              QStringLiteral("O Documento: N%1 está com a situação LA e não pode ser devolvido.")
                  .arg(doc));
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    EXPECT_EQ(DebitosDevolucao(), QStringLiteral("D:100.00:7402:2026-03-25"));
    EXPECT_EQ(SituacaoDevolucao(doc), QStringLiteral("LA 8413 - - 2026-03-25 1 7402"));
}

} // namespace
