/*
 * Drives the credit protection screen through its own buttons and fields against a test database,
 * then compares what the screen shows with what is stored. SetUp refills table pcred before a
 * test, so codes 1 to 3 and the position of seq_pcred are known. The screen is reached through the
 * global pointer FormPCred, while its query sits in DMVen and is still there after the screen
 * closes. Answers to dialogs are queued in the fixture before the click that brings the dialog up.
 */
#include "registrations/FormPCred.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"
#include "registrations/RegistroTelasCadastros.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FormPCredTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        // Called before a test body runs, since Busca and the tests dereference DMVen without
        // checking it.
        ObtemDMVen();
        ExecutaSQL(QStringLiteral("delete from pcred"));
        ExecutaSQL(QStringLiteral("insert into pcred values (1, 'SPC BRASIL', 'PR'), "
                                  "(2, 'CADIN', 'GO'), (3, 'SERASA', 'PR')"));
        // The rows above carry explicit codes, so the sequence is moved past them: after setval to
        // 3 the next number is 4, which does not collide with a stored code.
        ExecutaSQL(QStringLiteral("select setval('seq_pcred', 3)"));
    }

    void TearDown() override
    {
        // The pointer reads null once the screen has closed itself, as in the first test. A test
        // that leaves the screen open has it deleted here, before the common teardown.
        if (FormPCred)
            delete FormPCred.data();
        EncerraTelasTeste();
    }

    TFormPCred &AbreTela() { return AbreTelaAtiva(QStringLiteral("formpcred"), FormPCred); }

    // Loads one row without going through the search window. The query is closed first so that the
    // new parameter value is used when it opens again.
    static void Busca(int codigo)
    {
        TQuery *q = DMVen->QueryPCred;
        q->Close();
        q->Params()[0].SetValue(Variant(codigo));
        q->Open();
    }

    // Reads the stored row by its own SQL, so unsaved changes in the screen's query do not show.
    // The inner coalesce matters: a null pcredorg would make the whole concatenation null, and an
    // existing row would come back as '(nenhum)'. Code 2 gives "CADIN/GO".
    static QString Linha(int codigo)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce((select pcreddes || '/' || coalesce(pcredorg, '') "
                           "from pcred where pcredcod = :0), '(nenhum)')"),
            codigo));
    }

    void Responde(const QString &texto, TModalResult resultado)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    TScriptedDialogs dialogs;
};

TEST_F(FormPCredTest, TelaAbertaPeloMenuListaBuscaSemExclusao)
{
    TFormPCred &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Proteções ao Crédito")));
    EXPECT_TRUE(DMVen->QueryPCred->Active());
    // The query is open but holds no row until something is searched or inserted.
    EXPECT_TRUE(DMVen->QueryPCred->IsEmpty());
    EXPECT_TRUE(f.tbNovo->Enabled());
    EXPECT_FALSE(f.tbGravar->Enabled());

    // The callback runs on the print window, reads the rows that would be listed and cancels. The
    // expected order 2, 3, 1 is by description, which differs from the order of the codes.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Proteção ao Crédito"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(0).AsString() + u' ' + impr.Query1->Fields(1).AsString();
        EXPECT_EQ(linhas, QStringList({"2 CADIN", "3 SERASA", "1 SPC BRASIL"}));
        return mrCancel;
    });
    f.tbListagem->Click();

    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("pcredcod"), Variant(2)));
        // Return on the grid row picks it, as a user would; the callback therefore gives mrNone
        // instead of a result of its own.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.DBEdit1->Text(), QStringLiteral("CADIN"));
    // Row 2 is stored with 'GO', so index 0 stands for GO; the next test presses button 1 and gets
    // PR.
    EXPECT_EQ(f.DBRadioGroupOrg->ItemIndex(), 0);
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => 2"));
    EXPECT_TRUE(f.tbExcluir->Enabled());

    // The delete button does nothing: no question, the body stays.
    f.tbExcluir->Click();
    EXPECT_EQ(Linha(2), QStringLiteral("CADIN/GO"));
    EXPECT_EQ(DMVen->QueryPCred->FieldByName(QStringLiteral("pcredcod")).AsInteger(), 2);

    f.tbSair->Click();
    // The screen is released by a deferred delete. No event loop runs here, so the event is
    // delivered by hand; otherwise the pointer would not be null yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormPCred.isNull());
    EXPECT_FALSE(DMVen->QueryPCred->Active());
}

// A new body takes its code from seq_pcred and is written at once; the description is
// required; a change is written at once too.
TEST_F(FormPCredTest, InclusaoEAlteracaoGravadasNaHora)
{
    TFormPCred &f = AbreTela();
    TQuery *q = DMVen->QueryPCred;
    // Looks at the sequence without taking a number, which nextval would do. SetUp left it at 3,
    // so the expected code is 4.
    const int proximo =
        RetornaValorSQL(QStringLiteral("select last_value + 1 from seq_pcred")).AsInteger();

    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    // The code stays 0 while inserting; the real one is checked after the save.
    EXPECT_EQ(q->FieldByName(QStringLiteral("pcredcod")).AsInteger(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEdit1);
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.tbNovo->Enabled());

    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\""), mrOk);
    f.tbGravar->Click();
    // The refused save leaves the insert open, so the test goes on typing in the same record.
    EXPECT_EQ(q->State(), dsInsert);

    TypeText(f.DBEdit1, QStringLiteral("boa vista"));
    QTest::mouseClick(f.DBRadioGroupOrg->Buttons(1), Qt::LeftButton);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->FieldByName(QStringLiteral("pcredcod")).AsInteger(), proximo);
    EXPECT_EQ(Linha(proximo), QStringLiteral("BOA VISTA/PR"));
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => ") + QString::number(proximo));

    // Row 3 is stored as PR, so pressing button 0 is a real change, to GO.
    Busca(3);
    f.tbAlterar->Click();
    QTest::mouseClick(f.DBRadioGroupOrg->Buttons(0), Qt::LeftButton);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Linha(3), QStringLiteral("SERASA/GO"));
    // A queued answer that no dialog used would still be counted here, so zero shows that the
    // expected message did appear.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A write the server refuses keeps the typed row in edit; given up, the screen shows the stored
// row and nothing stays pending.
TEST_F(FormPCredTest, GravacaoRecusadaMantemDigitacao)
{
    ExecutaSQL(QStringLiteral(
        "create function pcred_recusa() returns trigger language plpgsql as $$ begin "
        "if new.pcreddes = 'RECUSADA' then raise exception 'descricao recusada'; end if; "
        "return new; end $$"));
    // The trigger works before the update and raises an error just for the exact text 'RECUSADA'.
    // The row already stored as 'SPC BRASIL' and other descriptions pass through.
    ExecutaSQL(QStringLiteral("create trigger pcred_recusa before update on pcred for each row "
                              "execute function pcred_recusa()"));
    TFormPCred &f = AbreTela();
    TQuery *q = DMVen->QueryPCred;

    Busca(1);
    f.tbAlterar->Click();
    f.DBEdit1->setFocus();
    // Selecting the old text makes the typing replace it. Appended to "SPC BRASIL" it would not
    // match the text the trigger refuses.
    f.DBEdit1->SelectAll();
    TypeText(f.DBEdit1, QStringLiteral("recusada"));
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("descricao recusada")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(f.DBEdit1->Text(), QStringLiteral("RECUSADA"));
    EXPECT_EQ(Linha(1), QStringLiteral("SPC BRASIL/PR"));
    // PostgreSQL rejects further commands in a failed transaction until it is rolled back, so a
    // refused save must not leave one open.
    EXPECT_FALSE(dbvux().InTransaction());

    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    // Escape asks before dropping the edit, which is why the mrYes answer is queued first.
    QTest::keyClick(f.DBEdit1, Qt::Key_Escape);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(f.DBEdit1->Text(), QStringLiteral("SPC BRASIL"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
