// The movement entry TFormLancCXMV, opened by its key and driven offscreen against the test
// database: the nature from the account, the closed-day, transfer, settlement and
// reconciliation refusals, the history row of every save, and the reversal through the
// deletion dialog (a transfer half takes its pair along).
#include "finance/cash/tests/CaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/cash/FormLancCXMV.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "sales/FormExc.h"
#include "shell/MenuDispatcher.h"

namespace {

// Drives the cash movement form as a user would and reads the outcome back from cxmv and its
// history table cxmvs. A test seeds rows with Mov or types one with Novo, opens the form through
// Tela and clicks its buttons. The messages a click will raise must be queued with EsperaMensagem
// before that click. After it, the state of QueryCxMv tells whether the action was accepted:
// dsBrowse after a save or a refused alteration, dsInsert when a new movement was refused. The
// tests share the global form pointer and Sessao, so SetUp and TearDown bracket each one.
class FormLancCXMVTest : public CaixaTest
{
protected:
    static void SetUpTestSuite()
    {
        CaixaTest::SetUpTestSuite();
        CriaTiposTransferencia();
        // Reason 9611 is what the reversal test types into the deletion dialog and later reads
        // back from cxmvtmecod. The conflict clause lets the suite run again on a database that
        // already holds the row.
        for (const char *sql :
             {"insert into tme (tmecod, tmedes, tmettme) values (9611, 'ERRO DE DIGITACAO', 'L') "
              "on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        // The session values come after the base's SetUp, so they are the ones in force when the
        // test opens the form.
        CaixaTest::SetUp();
        Sessao.CodigoUsuario = ClienteB;
        Sessao.NivelMaximoCentroCusto = 3;
    }

    void TearDown() override
    {
        // A test may end with the form still in edit, as RecusasDaAlteracao does, so the pending
        // record is dropped before the form is destroyed. The check is needed because a test that
        // failed to open the form leaves no query to cancel.
        if (FormLancCXMV)
            FormLancCXMV->QueryCxMv->CancelUpdates();
        delete FormLancCXMV.data();
        CaixaTest::TearDown();
    }

    TFormLancCXMV *Tela()
    {
        // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns
        // a value. Callers therefore check the returned pointer themselves before using it.
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formlanccx")));
        return FormLancCXMV.data();
    }

    // A new movement of the register on `conc` with that account, saved.
    static void Novo(TFormLancCXMV *f, int conta, const QDate &conc, double valor = 25)
    {
        f->tbNovo->Click();
        TQuery *q = f->QueryCxMv;
        // The fields are written straight into the record being inserted, while the reconciliation
        // date further down goes through its picker on the form.
        q->FieldByName(QStringLiteral("cxmvtcxmvcod")).SetAsInteger(9601);
        q->FieldByName(QStringLiteral("cxmvcxcod")).SetAsInteger(Loja);
        q->FieldByName(QStringLiteral("cxmv_conta_id")).SetAsInteger(conta);
        q->FieldByName(QStringLiteral("cxmv_cc_id")).SetAsInteger(8671);
        q->FieldByName(QStringLiteral("cxmvv")).SetAsFloat(valor);
        f->Dtconc->SetDate(conc);
        // The outcome is left to the caller, because DataDeConciliacaoFechada uses this helper for
        // a save that must be refused.
        f->tbGravar->Click();
    }

    static QString Historico(int codigo)
    {
        // Each history row becomes status, observation, user and whether it is still open, joined
        // by colons. Ordering by start and then by end with nulls last keeps the open row at the
        // end even when two rows share a start moment.
        return RetornaValorSQL(QStringLiteral("select string_agg(cxmvscxmvsta || ':' || cxmvsobs "
                                              "|| ':' || cxmvsparcod || ':' || (cxmvsdhf is null), "
                                              "',' order by cxmvsdhi, cxmvsdhf nulls last) from "
                                              "cxmvs where cxmvscxmvcod = :0"),
                               Variant(codigo))
            .AsString();
    }
};

} // namespace

// Kinds "E" and "R" save "C", the others "D"; each save writes the history row at the server's
// moment, closing the previous one, and the observation only when it changed.
TEST_F(FormLancCXMVTest, NaturezaPelaContaEHistorico)
{
    TFormLancCXMV *f = Tela();
    ASSERT_TRUE(f);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormLancCXMV.png")).isEmpty());
    for (const auto &[conta, tipo] : std::initializer_list<std::pair<int, const char *>>{
             {8661, "C"}, {8663, "C"}, {8662, "D"}, {8664, "D"}}) {
        Novo(f, conta, D5);
        EXPECT_EQ(f->QueryCxMv->State(), dsBrowse) << conta;
        const int codigo = f->QueryCxMv->FieldByName(QStringLiteral("cxmvcod")).AsInteger();
        EXPECT_GT(codigo, 0);
        // The columns are run together without separators: for account 8661 the text
        // "CB500156022026-05-05" is type C, status B, company 5001, user 5602 and the date
        // 2026-05-05.
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select cxmvtipo || cxmvsta || cxmvempparcod || "
                                                 "cxmvfunparcod || cxmv_d_conc from cxmv where "
                                                 "cxmvcod = :0"),
                                  Variant(codigo))
                      .AsString(),
                  QString::fromLatin1(tipo) + QStringLiteral("B500156022026-05-05"))
            << conta;
    }
    // The form still shows the loop's last movement, the one on account 8664, and the two
    // alterations below act on it.
    const int codigo = f->QueryCxMv->FieldByName(QStringLiteral("cxmvcod")).AsInteger();
    f->tbAlterar->Click();
    f->Mcxmvobs->SetText(QStringLiteral("PAGO EM DINHEIRO"));
    f->tbGravar->Click();
    // A second alteration with nothing typed still has to add a history row.
    f->tbAlterar->Click();
    f->tbGravar->Click();
    // Three saves give three rows: the first two have an end moment (false) and the last is still
    // open (true). The typed observation does not reach the history, whose text stays the same.
    EXPECT_EQ(Historico(codigo),
              QStringLiteral("B:Lancamento no Caixa:5602:false,B:Lancamento no Caixa:5602:false,"
                             "B:Lancamento no Caixa:5602:true"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select cxmvobs from cxmv where cxmvcod = :0"),
                              Variant(codigo))
                  .AsString(),
              QStringLiteral("PAGO EM DINHEIRO"));
}

// Altering a credit movement offers only accounts of kinds "R" and "E"; a new movement any.
TEST_F(FormLancCXMVTest, ContasDaMesmaNatureza)
{
    Mov(1, Loja, 40, D5);
    TFormLancCXMV *f = Tela();
    ASSERT_TRUE(f);
    f->AbreMovimento(1, EmpresaTeste);
    const auto contas = [f] {
        QString sql;
        // The form's own lookup SQL is wrapped as a subquery, with "%" bound as its parameter, so
        // the test sees the restriction the form applies. It is asked for again on each call
        // because it depends on whether a movement is being altered or created.
        f->RetornaSQLLookup(f->bbConta, 2, sql);
        return RetornaValorSQL(QStringLiteral("select string_agg(conta_id::text, ',' order by "
                                              "conta_id) from (") +
                                   sql + QStringLiteral(") l where conta_id between 8661 and 8664"),
                               Variant(QStringLiteral("%")))
            .AsString();
    };
    // These are the two accounts that save as "C" in NaturezaPelaContaEHistorico, so an alteration
    // cannot turn the credit into a debit.
    EXPECT_EQ(contas(), QStringLiteral("8661,8663"));
    EXPECT_EQ(f->EditContaDes->Text(), QStringLiteral("VENDAS"));
    f->tbNovo->Click();
    EXPECT_EQ(contas(), QStringLiteral("8661,8662,8663,8664"));
}

// The closing: the last closed day refused on save ("Data de Conciliação …"), the next day
// accepted; an alteration of a movement of a closed day refused before it starts.
TEST_F(FormLancCXMVTest, DataDeConciliacaoFechada)
{
    Mov(1, Loja, 40, D5);
    // The register is closed through 6 May: movement 1 of 5 May lies inside the closed period, and
    // 7 May is the first open day.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (5001, "
                              "7601, '2026-05-06')"));
    TFormLancCXMV *f = Tela();
    ASSERT_TRUE(f);
    EsperaMensagem(QStringLiteral("Data de Conciliação não permitida. Caixa fechado."));
    Novo(f, 8661, D6);
    // The refused record stays in insert with its values, so correcting the date alone is enough
    // for the next save.
    EXPECT_EQ(f->QueryCxMv->State(), dsInsert);
    f->Dtconc->SetDate(D7);
    f->tbGravar->Click();
    EXPECT_EQ(f->QueryCxMv->State(), dsBrowse);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cxmv where cxmv_d_conc = "
                                             "'2026-05-07'"))
                  .AsInteger(),
              1);
    // This time the stored date is tested and not a typed one, so the refusal comes from
    // "&Alterar" itself and the query never enters edit.
    f->AbreMovimento(1, EmpresaTeste);
    EsperaMensagem(QStringLiteral("Data de Conciliação não permitida. Caixa fechado."));
    f->tbAlterar->Click();
    EXPECT_EQ(f->QueryCxMv->State(), dsBrowse);
}

// "&Alterar" refuses a reconciled movement (accepted once the reconciliation is undone), a
// settlement's movement and a transfer half.
TEST_F(FormLancCXMVTest, RecusasDaAlteracao)
{
    Mov(1, Loja, 40, D5, ClienteA, QDate(), true);
    Mov(2, Loja, 40, D5);
    Mov(3, Loja, 40, D5);
    ExecutaSQL(QStringLiteral("update cxmv set cxmvdoccod = 77 where cxmvcod = 2"));
    // Movements 2 and 3 both carry a cxmvdoccod. The transfer type 9602 makes it a link to the
    // other half, where movement 2 is taken for a settlement.
    ExecutaSQL(QStringLiteral("update cxmv set cxmvdoccod = 2, cxmvtcxmvcod = 9602 where cxmvcod "
                              "= 3"));
    TFormLancCXMV *f = Tela();
    ASSERT_TRUE(f);
    struct Caso
    {
        int codigo;
        const char *mensagem;
    };
    // Each case expects its own text, which proves which rule refused the alteration and not
    // merely that one did.
    for (const Caso &c : {Caso{1, "Não é possível alterar movimentos que já foram conciliados!\r\n"
                                  "Se necessário faça o estorno da conciliação."},
                          Caso{2, "Não será permitido alterar o caixa do movimento pois o mesmo "
                                  "pertence a um lançamento de contas pagar/receber.\r\nSe "
                                  "necessário faça o estorno de baixa"},
                          Caso{3, "Não é possível alterar movimentos de transferência entre "
                                  "caixas"}}) {
        f->AbreMovimento(c.codigo, EmpresaTeste);
        EsperaMensagem(QString::fromUtf8(c.mensagem));
        f->tbAlterar->Click();
        EXPECT_EQ(f->QueryCxMv->State(), dsBrowse) << c.codigo;
    }
    // Clearing cxmvcheckdt undoes the reconciliation, and the movement is opened again so that the
    // form reads the changed row.
    ExecutaSQL(QStringLiteral("update cxmv set cxmvcheckdt = null where cxmvcod = 1"));
    f->AbreMovimento(1, EmpresaTeste);
    f->tbAlterar->Click();
    EXPECT_EQ(f->QueryCxMv->State(), dsEdit);
    EXPECT_TRUE(f->DBEditParCod->ReadOnly());
}

// "&Estornar" of a transfer half asks and reverses both halves; a movement without pair is
// reversed alone, without the question.
TEST_F(FormLancCXMVTest, EstornoComEsemPar)
{
    Mov(1, Loja, -40, D5);
    Mov(2, Banco, 40, D5);
    Mov(3, Loja, 15, D5);
    // The expression 3 - cxmvcod links the halves to each other: movement 1 gets 2 and movement 2
    // gets 1. Movement 3 keeps no link.
    ExecutaSQL(QStringLiteral("update cxmv set cxmvtcxmvcod = 9602, cxmvdoccod = 3 - cxmvcod "
                              "where cxmvcod in (1, 2)"));
    TFormLancCXMV *f = Tela();
    ASSERT_TRUE(f);
    // The answers are queued in the order the dialogs appear, since the click at the end runs them
    // all before it returns.
    const auto estorna = [this, f](bool pergunta) {
        if (pergunta)
            EsperaMensagem(QStringLiteral("Este movimento é referente a uma transferência entre "
                                          "caixas.\r\nSe estornado, o outro movimento referente a "
                                          "essa transferência entre caixa também será "
                                          "estornado.\r\nDeseja continuar?"),
                           MENS_CONFIRMACAO, mrYes);
        dialogs.AnswerForm(QStringLiteral("TFormExc"), [](TForm &t) {
            auto &exc = static_cast<TFormExc &>(t);
            EXPECT_EQ(exc.Chave, QStringLiteral("formlanccx"));
            exc.EditMotivoCod->SetText(QStringLiteral("9611"));
            exc.EditMotivoDes->SetText(QStringLiteral("ERRO DE DIGITACAO"));
            exc.MemoObs->SetText(QStringLiteral("LANCADO NO CAIXA ERRADO"));
            exc.tbConfirmar->Click();
            // The dialog closes with mrOk only if the deletion really took place, so a failed one
            // reaches the form as a cancel.
            return exc.Excluiu() ? mrOk : mrCancel;
        });
        EsperaMensagem(QStringLiteral("Exclusão efetuada."), MENS_INFORMACAO);
        f->tbExcluir->Click();
    };
    f->AbreMovimento(3, EmpresaTeste);
    // No question is queued here, so one raised for a movement without pair would find no answer
    // prepared.
    estorna(false);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(cxmvcod::text, ',' order by "
                                             "cxmvcod) from cxmv where cxmvsta = 'X'"))
                  .AsString(),
              QStringLiteral("3"));
    f->AbreMovimento(1, EmpresaTeste);
    estorna(true);
    // Each item is a movement code followed by its reason: "19611" is movement 1 with reason 9611.
    // Opening half 1 alone also reversed half 2, with the same reason, while 3 comes from the
    // earlier step.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(cxmvcod::text || cxmvtmecod, ',' "
                                             "order by cxmvcod) from cxmv where cxmvsta = 'X'"))
                  .AsString(),
              QStringLiteral("19611,29611,39611"));
}
