/*
 * Checks how payment plans are kept, first in the function that averages the days and then on the
 * screen. The centre of it is the condition, a list of days such as "0;30;30;60": when the field
 * receives it, it is put in order and the number of instalments and the average term are worked
 * out from it. Tests read unsaved values from the query with Campo and stored ones from the
 * database with Plano. The screen must be open before a plan is loaded, because the query belongs
 * to its data module.
 */
#include "registrations/FormPlpg.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMPlpg.h"
#include "registrations/PrazoMedioDias.h"
#include "registrations/RegistroTelasCadastros.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Needs neither the database nor the screen, so it stands outside the fixture.
TEST(CalculaPrazoMedioDias, MediaInteiraDosDias)
{
    struct Caso
    {
        const char *prazos;
        int media;
    };
    // The average drops the fraction: "10;11" adds up to 21, and 21 / 2 gives 10. A day 0 counts
    // as an instalment, so "0;30;30;60" is 120 / 4 = 30 and not 120 / 3 = 40. Empty text gives 0.
    for (const Caso &c : std::vector<Caso>{
             {"", 0}, {"0", 0}, {"28", 28}, {"30;60;90", 60}, {"10;11", 10}, {"0;30;30;60", 30}})
        EXPECT_EQ(CalculaPrazoMedioDias(QString::fromUtf8(c.prazos)), c.media) << c.prazos;
    // An empty item is an error here, although wholly empty text is not. The field is more
    // lenient: it drops empty items before the average is taken, as the condition tests show.
    for (const char *invalido : {"30;", "30;x", ";"})
        EXPECT_THROW(CalculaPrazoMedioDias(QString::fromUtf8(invalido)), EConvertError) << invalido;
}

class FormPlpgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        // Orders and clients can use a plan, so they are deleted before the plans. The two plans
        // have explicit codes, and the sequence is then set to 10, which makes 11 the code of the
        // next new plan.
        for (const char *sql :
             {"delete from pv", "delete from cli", "delete from plpg",
              "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, "
              "plpgcol, plpgtipo, plpgpercfin, plpgdisp, plpgnegociado, plpgdispfv) values "
              "(1, 'A VISTA', '0', 1, 0, 1, 'P', 0, 'S', 'N', 'N'), "
              "(2, '28 DIAS', '28', 1, 28, 5, 'P', 0, 'S', 'N', 'S')",
              "select setval('plpg_plpgcod_seq', 10)"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        // Reached with the screen still open in the tests that do not press tbSair; the pointer is
        // null in the one that does.
        if (FormPlpg)
            delete FormPlpg.data();
        EncerraTelasTeste();
    }

    // Opened as the menu opens it, active so that focus and keys behave as with a user.
    TFormPlpg &AbreTela() { return AbreTelaAtiva(QStringLiteral("formpp"), FormPlpg); }

    // Reopens the query on one plan, which also puts the screen back in browse after an earlier
    // case.
    static void Busca(TFormPlpg &f, int codigo)
    {
        TQuery *q = f.DMPlpg()->QPlpg;
        q->Close();
        q->Params()[0].SetValue(Variant(codigo));
        q->Open();
    }

    // Gives the stored plan as one text, with the three flags joined at the end without
    // separators. Plan 2 starts as "28 DIAS|28|1|28|5|P|0|SNS". A missing row gives '(nenhum)',
    // and so would a null in one of the columns.
    static QString Plano(int codigo)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral(
                "select coalesce((select plpgdes || '|' || plpgcondicao || '|' || plpgnumparc || "
                "'|' || plpgpzmedio || '|' || plpgcol || '|' || plpgtipo || '|' || plpgpercfin "
                "|| '|' || plpgdisp || plpgnegociado || plpgdispfv from plpg where plpgcod = "
                ":0), '(nenhum)')"),
            codigo));
    }

    // Reads the value held by the query, so a change shows here before it is saved.
    static QString Campo(TFormPlpg &f, const char *nome)
    {
        return f.DMPlpg()->QPlpg->FieldByName(QString::fromUtf8(nome)).AsString();
    }

    // The default suits messages that just inform; questions pass mrYes or mrNo. It must be called
    // before the click that raises the message.
    void Responde(const QString &texto, TModalResult resultado = mrOk)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    TScriptedDialogs dialogs;
};

TEST_F(FormPlpgTest, TelaAbertaPeloMenuComListagemEBusca)
{
    TFormPlpg &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Planos de Pagamento")));
    EXPECT_TRUE(f.DMPlpg()->objectName().isEmpty());
    // With AutoEdit off, a plan is opened for change through tbAlterar, as the later tests do.
    EXPECT_FALSE(f.DMPlpg()->DsPlpg->AutoEdit());
    EXPECT_TRUE(f.DMPlpg()->QPlpg->Active());
    EXPECT_TRUE(f.DMPlpg()->QPlpg->IsEmpty());
    EXPECT_TRUE(f.DBEdit6->ReadOnly());
    // The columns start at 1 and the list index at 0, so index 9 is column 10. The test of a new
    // plan relies on the same shift.
    EXPECT_EQ(f.DBComboBoxColuna->Items().Count(), 10);
    EXPECT_EQ(f.DBComboBoxColuna->Items()[9], QStringLiteral("10"));
    EXPECT_EQ(f.DBRadioGroupTipo->Caption(), QStringLiteral("Tipo **"));
    EXPECT_TRUE(
        f.LabelLegendaColuna->Caption().contains(QStringLiteral("10 para prazo médio 63 Dias")));
    EXPECT_EQ(f.tbListagem->property("balaoCorpo").toString(),
              QStringLiteral("Listagem de Condições de Pagamento"));

    // Asking the menu for the same screen again must bring back the window already open; comparing
    // pointers shows that no second one was created.
    TFormPlpg *primeira = &f;
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formpp")));
    EXPECT_EQ(FormPlpg.data(), primeira);

    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Condições de Pagamento"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(0).AsString() + u' ' + impr.Query1->Fields(1).AsString();
        // Digits sort before letters, so "28 DIAS" comes ahead of "A VISTA" although its code is
        // higher.
        EXPECT_EQ(linhas, QStringList({"2 28 DIAS", "1 A VISTA"}));
        return mrCancel;
    });
    f.tbListagem->Click();

    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("plpgcod"), Variant(2)));
        // The located row is chosen by the key press, so mrNone is returned and the search window
        // closes by its own handling.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(Campo(f, "plpgdes"), QStringLiteral("28 DIAS"));
    EXPECT_EQ(f.DBComboBoxColuna->Text(), QStringLiteral("5"));
    EXPECT_EQ(f.DBRadioGroupTipo->Value(), QStringLiteral("P"));
    // Plan 2 is stored with 'S' for the sales force and 'N' for negotiated, so the pair covers
    // both states of a check box.
    EXPECT_TRUE(f.DBCheckBoxDispFV->isChecked());
    EXPECT_FALSE(f.DBCheckBoxNegociado->isChecked());

    f.tbSair->Click();
    // Lets the deferred delete of the closed screen take place before the pointer is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormPlpg.isNull());
}

// A new plan starts available, not negotiated, not for the sales force, of type "P" without
// financing; the condition takes digits and ";" only and is stored sorted, with its number of
// instalments and average term; the column is required; the code comes from the sequence.
TEST_F(FormPlpgTest, NovoPlanoComCondicaoOrdenada)
{
    TFormPlpg &f = AbreTela();
    TQuery *q = f.DMPlpg()->QPlpg;

    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEdit1);
    EXPECT_EQ(Campo(f, "plpgcod"), QStringLiteral("0"));
    EXPECT_EQ(Campo(f, "plpgdisp") + Campo(f, "plpgnegociado") + Campo(f, "plpgdispfv"),
              QStringLiteral("SNN"));
    EXPECT_EQ(Campo(f, "plpgtipo"), QStringLiteral("P"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("plpgpercfin")).AsFloat(), 0.0);
    // Reading 0.0 does not by itself rule out a null field, hence this second check.
    EXPECT_FALSE(q->FieldByName(QStringLiteral("plpgpercfin")).IsNull());
    EXPECT_TRUE(f.DBCheckBoxDisp->isChecked());

    Digita(f.DBEdit1, QStringLiteral("30/60 DIAS"));
    // The box filters while typing: letters and blanks disappear, but the doubled ";" stays until
    // the text reaches the field.
    Digita(f.DBEdit3, QStringLiteral("3a0;b0; 60;;30x"));
    EXPECT_EQ(f.DBEdit3->Text(), QStringLiteral("30;0;60;;30"));
    // Leaving the box hands the text to the field. The empty item goes, the days are put in order
    // and the repeated 30 is kept, which gives 4 instalments and an average of 120 / 4 = 30.
    f.DBEdit4->SetFocus();
    EXPECT_EQ(Campo(f, "plpgcondicao"), QStringLiteral("0;30;30;60"));
    EXPECT_EQ(f.DBEdit3->Text(), QStringLiteral("0;30;30;60"));
    EXPECT_EQ(Campo(f, "plpgnumparc"), QStringLiteral("4"));
    EXPECT_EQ(Campo(f, "plpgpzmedio"), QStringLiteral("30"));

    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Coluna\""));
    f.tbGravar->Click();
    // The missing column stops the save but keeps the insert and what was typed.
    EXPECT_EQ(q->State(), dsInsert);

    f.DBComboBoxColuna->SetFocus();
    // Index 5 is column 6, the value found in the stored plan below. Setting the index and then
    // clicking stands for the choice a user makes.
    f.DBComboBoxColuna->SetItemIndex(5);
    f.DBComboBoxColuna->Click();
    f.DBRadioGroupTipo->SetValue(QStringLiteral("D"));
    f.DBRadioGroupTipo->Click();
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    const int codigo = q->FieldByName(QStringLiteral("plpgcod")).AsInteger();
    // The sequence stood at 10. Getting 11 also shows that the refused save before it used up no
    // number.
    EXPECT_EQ(codigo, 11);
    EXPECT_EQ(Plano(codigo), QStringLiteral("30/60 DIAS|0;30;30;60|4|30|6|D|0|SNN"));
}

// The condition as the field receives it, whatever control or code sets it.
TEST_F(FormPlpgTest, CondicaoNormalizadaECalculada)
{
    TFormPlpg &f = AbreTela();
    TQuery *q = f.DMPlpg()->QPlpg;
    Busca(f, 2);
    f.tbAlterar->Click();
    // Stops the test if the plan is not in edit, since the values set below would then prove
    // nothing.
    ASSERT_EQ(q->State(), dsEdit);
    TField &condicao = q->FieldByName(QStringLiteral("plpgcondicao"));

    struct Caso
    {
        const char *digitado;
        const char *gravado;
        int parcelas;
        int media;
    };
    // Blanks around a day and empty items are dropped, as in ";90; 30 ;60". For "15;10" the
    // average is 25 / 2 = 12, without the fraction. The cases run on the same record, so the
    // derived fields must be replaced, not added to. The last case leaves "0", which the refusals
    // below start from.
    for (const Caso &c : std::vector<Caso>{{"30;0;60;;30", "0;30;30;60", 4, 30},
                                           {";90; 30 ;60", "30;60;90", 3, 60},
                                           {"15;10", "10;15", 2, 12},
                                           {"0", "0", 1, 0}}) {
        condicao.SetText(QString::fromUtf8(c.digitado));
        EXPECT_EQ(condicao.AsString(), QString::fromUtf8(c.gravado)) << c.digitado;
        EXPECT_EQ(q->FieldByName(QStringLiteral("plpgnumparc")).AsInteger(), c.parcelas)
            << c.digitado;
        EXPECT_EQ(q->FieldByName(QStringLiteral("plpgpzmedio")).AsInteger(), c.media) << c.digitado;
    }

    // Text that is not a list of days (pasted, say) is refused; the condition stays.
    for (const char *invalido : {"30;x", "trinta", "30' or 1=1 --"}) {
        // The refusal comes as an exception and the field keeps its former value, so the derived
        // fields still match the condition.
        EXPECT_THROW(condicao.SetText(QString::fromUtf8(invalido)), Exception) << invalido;
        EXPECT_EQ(condicao.AsString(), QStringLiteral("0"));
    }

    // Saved straight after typing, with no move to another box first; the stored plan must still
    // have the ordered list, 2 instalments and (30 + 60) / 2 = 45.
    Digita(f.DBEdit3, QStringLiteral("60;30"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Plano(2), QStringLiteral("28 DIAS|30;60|2|45|5|P|0|SNS"));
}

// "30/60/90" typed where only digits and ";" go in would be one instalment of 306090 days: a day
// count above 999 is refused with the way to write the days; the box says how.
TEST_F(FormPlpgTest, DiasAcimaDoMaximoRecusados)
{
    TFormPlpg &f = AbreTela();
    TQuery *q = f.DMPlpg()->QPlpg;
    EXPECT_TRUE(f.DBEdit3->placeholderText().contains(QStringLiteral("\";\"")));
    Busca(f, 2);
    f.tbAlterar->Click();
    ASSERT_EQ(q->State(), dsEdit);
    TField &condicao = q->FieldByName(QStringLiteral("plpgcondicao"));
    // 999 itself is accepted, so the limit is inclusive.
    condicao.SetText(QStringLiteral("30;999"));
    EXPECT_EQ(condicao.AsString(), QStringLiteral("30;999"));
    // The first is a single number far over the limit; the second is one above it and comes after
    // a valid day, so the limit has to be applied to the items and not just to the first.
    for (const char *acima : {"306090", "30;1000"}) {
        try {
            condicao.SetText(QString::fromUtf8(acima));
            // Reached when no exception was thrown. A try block is used because the text of the
            // message is checked as well.
            ADD_FAILURE() << acima;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("999"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("separados por \";\"")));
        }
        EXPECT_EQ(condicao.AsString(), QStringLiteral("30;999"));
    }
    // The slashes are filtered out while typing, which runs the three terms together into one
    // number.
    Digita(f.DBEdit3, QStringLiteral("30/60/90"));
    EXPECT_EQ(f.DBEdit3->Text(), QStringLiteral("306090"));
    // Drops the edit, so the screen is not closed with the unaccepted text still in the box.
    q->Cancel();
}

// A plan in use by a client is refused with the client message, also when an order uses it;
// one used only by an order with the order message; an unused plan goes after the question.
TEST_F(FormPlpgTest, ExclusaoRecusadaQuandoEmUso)
{
    // Parties go in before the company and the client that refer to them, and orders come last.
    // Plan 1 ends up used by a client and by order 1, plan 2 by order 2 alone.
    for (const char *sql :
         {"insert into par (parcod, pardes) values (7001, 'DISTRIBUIDORA'), (5000, 'MERCADO')",
          "insert into emp (empparcod) values (7001)",
          "insert into cli (cliparcod, cli_plano_pagamento) values (5000, 1)",
          "insert into pv (pvempparcod, pvcod, pvplpgcod) values (7001, 1, 1), (7001, 2, 2)"})
        ExecutaSQL(QString::fromUtf8(sql));
    TFormPlpg &f = AbreTela();
    TQuery *q = f.DMPlpg()->QPlpg;
    // Builds the exact question, with the description of the plan on a second line.
    const auto pergunta = [](const char *des) {
        return QStringLiteral("tem certeza que deseja excluir o Plano de Pagamento\r\n\"%1\"?")
            .arg(QString::fromUtf8(des));
    };

    struct Caso
    {
        int codigo;
        const char *descricao;
        const char *recusa;
    };
    // Both plans are refused after the question has been answered with yes. Plan 1 has both kinds
    // of use and must give the client message, so use by a client takes precedence over use by an
    // order.
    for (const Caso &c : std::vector<Caso>{
             {1, "A VISTA",
              "Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Cliente!"},
             {2, "28 DIAS",
              "Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Pedidos de "
              "Venda!"}}) {
        Busca(f, c.codigo);
        Responde(pergunta(c.descricao), mrYes);
        Responde(QString::fromUtf8(c.recusa));
        f.tbExcluir->Click();
        // The first piece of the text is the description; it would be '(nenhum)' had the plan been
        // deleted.
        EXPECT_EQ(Plano(c.codigo).section(u'|', 0, 0), QString::fromUtf8(c.descricao));
        EXPECT_EQ(q->FieldByName(QStringLiteral("plpgcod")).AsInteger(), c.codigo);
    }

    // With its order gone, plan 2 is tied to the client through table cliplpg instead of the
    // client's own plan column. That kind of use must be refused with the same client message.
    ExecutaSQL(QStringLiteral("delete from pv where pvcod = 2"));
    ExecutaSQL(
        QStringLiteral("insert into cliplpg (cliplpgcliparcod, cliplpgplpgcod) values (5000, 2)"));
    Busca(f, 2);
    Responde(pergunta("28 DIAS"), mrYes);
    Responde(
        QStringLiteral("Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Cliente!"));
    f.tbExcluir->Click();
    EXPECT_NE(Plano(2), QStringLiteral("(nenhum)"));
    // Removing the link leaves plan 2 unused, so what happens next depends on the answer alone.
    ExecutaSQL(QStringLiteral("delete from cliplpg"));
    Busca(f, 2);
    Responde(pergunta("28 DIAS"), mrNo);
    f.tbExcluir->Click();
    EXPECT_NE(Plano(2), QStringLiteral("(nenhum)"));
    // No new search is needed: answering no left the plan loaded, and the same click can be tried
    // again with yes.
    Responde(pergunta("28 DIAS"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Plano(2), QStringLiteral("(nenhum)"));
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_FALSE(q->UpdatesPending());
    // Shows that the questions and refusals queued in the test were all used.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
