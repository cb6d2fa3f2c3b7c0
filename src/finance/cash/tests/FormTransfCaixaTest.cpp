// The transfer between registers TFormTransfCaixa, opened by its key and driven offscreen
// against the test database: the save's checks in order, a money transfer and a cheque transfer
// (each half naming the other), the cheque number reserved under the origin's lock, and a
// missing "TR" type refused before anything is written.
#include "finance/cash/tests/CaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/cash/FormTransfCaixa.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "testsupport/TestDatabase.h"

#include <chrono>
#include <thread>

namespace {

// Runs the register transfer form against a real database and reads the written rows back with
// SQL, so both the messages and the stored result are checked. The fixture adds two transfer
// collection types and a third register to what CaixaTest provides. A test opens the form with
// Tela, types a transfer with Digita, queues the message it expects and clicks save, then compares
// the database. EmEntrada tells the outcomes apart: it stays true after a refusal and turns false
// after a save. The form is reached through the global FormTransfCaixa, which TearDown empties
// between tests.
constexpr int Gaveta = 7603;

class FormTransfCaixaTest : public CaixaTest
{
protected:
    // These rows are inserted once for the suite and left in place, hence "on conflict do
    // nothing". A test that alters them has to put them back itself.
    static void SetUpTestSuite()
    {
        CaixaTest::SetUpTestSuite();
        CriaTiposTransferencia();
        for (const char *sql :
             {"insert into tc (tccod, tcdes, tctdoc, tctransf) values (8611, 'DINHEIRO', 'DH', "
              "'S'), (8612, 'CHEQUE', 'CH', 'S') on conflict do nothing",
              "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) values (7603, 5001, "
              "'GAVETA', 'A', 'CAIXA') on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        CaixaTest::SetUp();
        // The cheque assertions read the whole table without a filter, so a leftover cheque would
        // change their counts.
        ExecutaSQL(QStringLiteral("delete from cheque"));
        // The last cheque starts at 100, so finding 123 later shows that the save moved it.
        ExecutaSQL(QStringLiteral("update cx set cxcheque = 100, cxag = '0123', cxcc = '45678' "
                                  "where cxcod = 7602"));
        // ClienteB is code 5602, which the tests expect as the user on the history rows and as
        // cheq_funparcod on the cheque.
        Sessao.CodigoUsuario = ClienteB;
    }

    void TearDown() override
    {
        // The form goes before the base fixture is torn down. If a test never opened it, the
        // pointer is null and the delete does nothing.
        delete FormTransfCaixa.data();
        CaixaTest::TearDown();
    }

    // A failed opening is recorded here but does not stop the test, so callers assert the returned
    // pointer before using it.
    TFormTransfCaixa *Tela()
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formtransf")));
        return FormTransfCaixa.data();
    }

    // "&Novo" and the transfer typed: origin, destination (chosen, filling the observations),
    // the two accounts, the value.
    static void Digita(TFormTransfCaixa *f, int origem, int destino, const QString &valor,
                       int contaD = 8664, int contaC = 8663)
    {
        // Zero for a register or an account leaves its box empty, which is how the refusal cases
        // omit one.
        f->tbNovoClick(f->tbNovo);
        f->EditCxDCod->SetText(origem ? QString::number(origem) : QString());
        f->EditCxCCod->SetText(destino ? QString::number(destino) : QString());
        // Runs after both registers are typed because the observations quote them, as in
        // "Deb.Transf-Cx.Dest:7601".
        f->PreencheObservacoes();
        f->EditContaD->SetText(contaD ? QString::number(contaD) : QString());
        f->EditContaC->SetText(contaC ? QString::number(contaC) : QString());
        f->EditValor->SetText(valor);
        // The halves get different dates so that a swapped date shows in Movimentos and a closing
        // can block one side alone.
        f->DTPDConcD->SetDate(D6);
        f->DTPDConcC->SetDate(D7);
    }

    // Flattens the "TR" movements into one string, in code order. The last two fields are the
    // register of the movement that cxmvdoccod points to and the number of open history rows by
    // user 5602. concat_ws skips nulls, so a missing value shortens the row and breaks the
    // comparison. With no movements the result is empty.
    static QString Movimentos()
    {
        return RetornaValorSQL(
                   QStringLiteral(
                       "select string_agg(concat_ws(':', cxmvtipo, cxmvcxcod, cxmvnumdoc, cxmvv, "
                       "cxmv_conta_id, cxmv_d_conc, cxmvobs, cxmv_cheq_id_transf > 0, (select "
                       "m.cxmvcxcod from cxmv m where m.cxmvcod = x.cxmvdoccod), (select "
                       "count(*) from cxmvs where cxmvscxmvcod = x.cxmvcod and cxmvsdhf is null "
                       "and cxmvsparcod = 5602)), ',' order by cxmvcod) from cxmv x join tcxmv on "
                       "tcxmvcod = cxmvtcxmvcod and tcxmvsigla = 'TR'"))
            .AsString();
    }
};

} // namespace

// The save's checks in their order, each writing nothing; the destination listing never offers
// the origin.
TEST_F(FormTransfCaixaTest, VerificacoesDaGravacao)
{
    // Loja's closing on 05-06 reaches the debit date D6 but not the credit date D7, so Loja is
    // refused as origin yet passes as destination in the later cases. Gaveta's closing on 05-07
    // reaches D7.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (5001, "
                              "7601, '2026-05-06'), (5001, 7603, '2026-05-07')"));
    TFormTransfCaixa *f = Tela();
    ASSERT_TRUE(f);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormTransfCaixa.png")).isEmpty());
    struct Caso
    {
        int origem, destino;
        const char *valor;
        int contaD, contaC;
        const char *mensagem;
    };
    // Each row breaks a single rule and is valid otherwise, so the message identifies the check
    // that stopped it.
    const Caso casos[] = {
        {0, Banco, "10", 8664, 8663, "Informe de qual caixa saíra a transferência."},
        {Loja, Banco, "10", 8664, 8663,
         "Data de Lançamento não permitida. Caixa de envio fechado."},
        {Banco, 0, "10", 8664, 8663, "Informe para qual caixa irá a transferência."},
        {Banco, Gaveta, "10", 8664, 8663,
         "Data de Lançamento não permitida. Caixa de destino fechado."},
        {Banco, Banco, "10", 8664, 8663, "A transferência deve ser feita entre caixas distintos."},
        {Banco, Loja, "10", 8664, 0, "Informe a Conta Crédito de Transferência."},
        {Banco, Loja, "10", 0, 8663, "Informe a Conta Débito de Transferência."},
        {Banco, Loja, "", 8664, 8663, "Informe o valor."},
    };
    for (const Caso &c : casos) {
        Digita(f, c.origem, c.destino, QString::fromLatin1(c.valor), c.contaD, c.contaC);
        // Queued before the click, because the message appears while the save is still running.
        EsperaMensagem(QString::fromUtf8(c.mensagem));
        f->tbGravar->Click();
        EXPECT_TRUE(f->EmEntrada()) << c.mensagem;
    }
    EXPECT_EQ(Movimentos(), QString());
    f->EditCxDCod->SetText(QString::number(Loja));
    QString sql;
    // The lookup hands back its statement in sql. It is wrapped as a subquery limited to the three
    // test registers, with '%' bound to its parameter; with Loja (7601) as origin, only 7602 and
    // 7603 remain.
    f->RetornaSQLLookup(f->bbCxC, 2, sql);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(cxcod::text, ',' order by cxcod) "
                                             "from (") +
                                  sql + QStringLiteral(") l where cxcod between 7601 and 7603"),
                              Variant(QStringLiteral("%")))
                  .AsString(),
              QStringLiteral("7602,7603"));
}

// A money transfer: the first transferable money type proposed, no cheque and link 0, the debit
// naming the destination and the credit the origin, each half pointing at the other, a history
// row each; the observations stay for the next transfer.
TEST_F(FormTransfCaixaTest, TransferenciaEmDinheiro)
{
    TFormTransfCaixa *f = Tela();
    ASSERT_TRUE(f);
    Digita(f, Banco, Loja, QStringLiteral("1.250,50"));
    // Digita never types a collection type, so 8611 is the form's own proposal.
    EXPECT_EQ(f->EditTCCod->Text(), QStringLiteral("8611"));
    EXPECT_FALSE(f->TipoCheque());
    f->tbGravar->Click();
    EXPECT_FALSE(f->EmEntrada());
    // In the debit row, 7602 is the origin, the first 7601 is the destination kept as document
    // number, "f" means no cheque is linked, and the closing 7601:1 is the other half's register
    // and one history row. The credit row mirrors it.
    EXPECT_EQ(Movimentos().toStdString(),
              std::string("D:7602:7601:1250.50:8664:2026-05-06:Deb.Transf-Cx.Dest:7601:f:"
                          "7601:1,C:7601:7602:1250.50:8663:2026-05-07:Cred.Transf-Cx.Orig:"
                          "7602:f:7602:1"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cheque")).AsInteger(), 0);
    // A null link would not match "= 0", so a count of 2 shows that both halves store a real zero.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cxmv where "
                                             "cxmv_cheq_id_transf = 0"))
                  .AsInteger(),
              2);
    f->tbNovoClick(f->tbNovo);
    EXPECT_EQ(f->EditObsDeb->Text(), QStringLiteral("Deb.Transf-Cx.Dest:7601"));
    EXPECT_EQ(f->EditCxDCod->Text(), QString());
}

// A cheque transfer writes the cheque (the number's digits, the origin's bank, branch and
// account) and moves the account's last cheque; a second transfer with the same number, from
// another workstation holding the account meanwhile, is refused and writes nothing.
TEST_F(FormTransfCaixaTest, TransferenciaComCheque)
{
    TFormTransfCaixa *f = Tela();
    ASSERT_TRUE(f);
    Digita(f, Banco, Loja, QStringLiteral("300"));
    f->EditTCCod->SetText(QStringLiteral("8612"));
    EXPECT_TRUE(f->TipoCheque());
    // Number and account are typed with stray characters on purpose: "1-2a3" must be stored as 123
    // and "45.678" as 45678, while branch 0123 keeps its leading zero.
    f->EditNCheque->SetText(QStringLiteral("1-2a3"));
    f->EditAg->SetText(QStringLiteral("0123"));
    f->EditCC->SetText(QStringLiteral("45.678"));
    f->EditEmitente->SetText(QStringLiteral("EMPRESA TESTE"));
    f->tbGravar->Click();
    EXPECT_FALSE(f->EmEntrada());
    // The final 2 counts the movements linked to the cheque, the debit and the credit.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(concat_ws(':', cheq_numero, "
                                             "cheq_valor, cheq_agencia, cheq_ccorr, "
                                             "cheq_emitente, cheq_funparcod, (select count(*) "
                                             "from cxmv where cxmv_cheq_id_transf = cheq_id)), "
                                             "',') from cheque"))
                  .AsString(),
              QStringLiteral("123:300.00:0123:45678:EMPRESA TESTE:5602:2"));
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select cxcheque from cx where cxcod = 7602")).AsInteger(),
        123);

    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.StartTransaction();
    // The other session holds the origin's row and adds cheque 124 without committing. Until it
    // commits, that cheque is invisible to the form, so the refusal can only come after the form
    // has waited.
    outra.Execute(QStringLiteral("select cxcod from cx where cxcod = 7602 for no key update"));
    outra.Execute(QStringLiteral("insert into cheque (cheq_id, cheq_numero, cheq_agencia, "
                                 "cheq_ccorr) values (nextval('seq_cheque'), '124', '0123', "
                                 "'45678')"));
    // The commit needs its own thread because the click below blocks this one. The 400 ms must
    // outlast the typing; an earlier commit would still give the refusal but would not exercise
    // the wait. The connection is left to this thread until the join.
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        outra.Commit();
    });
    Digita(f, Banco, Loja, QStringLiteral("80"));
    f->EditTCCod->SetText(QStringLiteral("8612"));
    f->EditNCheque->SetText(QStringLiteral("124"));
    EsperaMensagem(QStringLiteral("Cheque número 124 já emitido para esta conta."));
    f->tbGravar->Click();
    // Joining comes before the checks, since destroying a thread that is still joinable ends the
    // program.
    confirma.join();
    EXPECT_TRUE(f->EmEntrada());
    // The two movements are those of the first transfer, and the last cheque stays at 123 rather
    // than 124.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cxmv")).AsInteger(), 2);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select cxcheque from cx where cxcod = 7602")).AsInteger(),
        123);
}

// Without a movement type of sigla "TR" the transfer is refused before anything is written.
TEST_F(FormTransfCaixaTest, SemTipoDeTransferencia)
{
    // Renames the type in both directions; the expected message names the credit one.
    ExecutaSQL(QStringLiteral("update tcxmv set tcxmvsigla = 'T9' where tcxmvsigla = 'TR'"));
    TFormTransfCaixa *f = Tela();
    ASSERT_TRUE(f);
    Digita(f, Banco, Loja, QStringLiteral("10"));
    EsperaMensagem(QStringLiteral("Não foi possível encontrar um Tipo de Movimentação de Crédito "
                                  "para transferência."));
    f->tbGravar->Click();
    // Restored before the result checks, because the types are created once per suite and
    // Movimentos selects by "TR".
    ExecutaSQL(QStringLiteral("update tcxmv set tcxmvsigla = 'TR' where tcxmvsigla = 'T9'"));
    EXPECT_TRUE(f->EmEntrada());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cxmv")).AsInteger(), 0);
}
