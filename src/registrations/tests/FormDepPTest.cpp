/*
 * Drives the department screen the way a user does and checks each step against the depp table.
 * Each test starts from the same two departments and a sequence set to a known value, opens the
 * screen, clicks its toolbar buttons and reads the result back through the screen's query or with
 * SQL. Dialogs run modally inside a click, so the answer to each one has to be queued in the
 * shared `dialogs` member before the click that opens it. Deletions are judged by the departments
 * left in the table.
 */
#include "registrations/FormDepP.h"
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
#include "platform/ui/DBEdit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMDepp.h"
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

class FormDepPTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        ExecutaSQL(QStringLiteral("delete from secp"));
        ExecutaSQL(QStringLiteral("delete from depp"));
        // The codes are fixed because the tests look the rows up as 1 and 2. secp is emptied
        // before depp because a section holds the code of its department.
        ExecutaSQL(QStringLiteral("insert into depp values (1, 'BEBIDAS'), (2, 'LIMPEZA')"));
        // After setval to 40 the next nextval gives 41, so codes drawn by a test stand well apart
        // from the two rows above.
        ExecutaSQL(QStringLiteral("select setval('seq_depp', 40)"));
    }

    void TearDown() override
    {
        // A screen the test left open is deleted here, before the common teardown; a test that
        // opened none has nothing to delete.
        if (FormDepP)
            delete FormDepP.data();
        EncerraTelasTeste();
    }

    TFormDepP &AbreTela() { return AbreTelaAtiva(QStringLiteral("formdepp"), FormDepP); }

    // Loads one department into the screen without going through the search dialog. The query has
    // to be closed and opened again for the new parameter value to take effect; a code not in the
    // table leaves it empty.
    static void Busca(TFormDepP &f, int codigo)
    {
        TQuery *q = f.DMDepp()->QDepp;
        q->Close();
        q->Params()[0].SetValue(Variant(codigo));
        q->Open();
    }

    // Every department as "code:description", by code.
    static QString Departamentos()
    {
        // string_agg over no rows gives null, which coalesce turns into an empty string. With the
        // rows of SetUp the result is "1:BEBIDAS 2:LIMPEZA".
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce(string_agg(deppcod || ':' || deppdes, ' ' order by "
                           "deppcod), '') from depp")));
    }

    void Responde(const QString &texto, TModalResult resultado = mrOk)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    // gtest builds a new fixture for each test, so each test queues its answers in an object of
    // its own.
    TScriptedDialogs dialogs;
};

TEST_F(FormDepPTest, TelaComListagemEBusca)
{
    TFormDepP &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Departamentos de Produtos")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("DEPARTAMENTOS"));
    EXPECT_TRUE(f.DMDepp()->objectName().isEmpty());
    EXPECT_TRUE(f.DMDepp()->QDepp->IsEmpty());
    EXPECT_FALSE(f.tbCopiar->Enabled()); // nothing to copy yet
    EXPECT_FALSE(f.tbExcluir->Enabled());

    // The lambda runs while the listing is open, inside the click below. It reads the report's own
    // query from first row to last, which checks the order as well as the content, and then
    // cancels.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Departamentos"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(0).AsString() + u' ' + impr.Query1->Fields(1).AsString();
        EXPECT_EQ(linhas, QStringList({"1 BEBIDAS", "2 LIMPEZA"}));
        return mrCancel;
    });
    f.tbListagem->Click();

    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("deppcod"), Variant(2)));
        // sendEvent delivers the key at once and does not take ownership, so the event can live on
        // the stack. Enter on the located row is what makes the choice; the mrNone returned below
        // carries none.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.DMDepp()->QDepp->FieldByName(QStringLiteral("deppdes")).AsString(),
              QStringLiteral("LIMPEZA"));
    EXPECT_EQ(QApplication::focusWidget(), f.DBEdit3);
    EXPECT_TRUE(f.tbExcluir->Enabled());
    EXPECT_TRUE(f.tbCopiar->Enabled());
}

// Every new department, typed or copied, takes the next code of seq_depp when it is saved.
TEST_F(FormDepPTest, InclusaoECopiaComCodigoDaSequencia)
{
    TFormDepP &f = AbreTela();
    TQuery *q = f.DMDepp()->QDepp;

    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    // A new row shows 0 until it is saved, since the real code is drawn from the sequence at that
    // point.
    EXPECT_EQ(q->FieldByName(QStringLiteral("deppcod")).AsInteger(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEdit3);
    EXPECT_FALSE(f.tbCopiar->Enabled());
    // Saving without a description must be refused, and the row must stay in insert state so that
    // the user can go on typing.
    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\""));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);

    Digita(f.DBEdit3, QStringLiteral("HIGIENE"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    // 41 and not 42: the refused attempt above must not use up a number of the sequence.
    EXPECT_EQ(q->FieldByName(QStringLiteral("deppcod")).AsInteger(), 41);
    EXPECT_EQ(Departamentos(), QStringLiteral("1:BEBIDAS 2:LIMPEZA 41:HIGIENE"));

    // The copy starts from the row on the screen, so department 1 is loaded first. Its description
    // gains " - COPIA", and the copy draws 42 while the original stays as it was.
    Busca(f, 1);
    f.tbCopiar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(q->FieldByName(QStringLiteral("deppdes")).AsString(),
              QStringLiteral("BEBIDAS - COPIA"));
    Digita(f.DBEdit3, QStringLiteral("BEBIDAS QUENTES"));
    f.tbGravar->Click();
    EXPECT_EQ(q->FieldByName(QStringLiteral("deppcod")).AsInteger(), 42);
    EXPECT_EQ(Departamentos(), QStringLiteral("1:BEBIDAS 2:LIMPEZA 41:HIGIENE 42:BEBIDAS QUENTES"));

    // Changing a saved row keeps its code: 42 goes from BEBIDAS QUENTES to DESTILADOS and no 43
    // appears.
    f.tbAlterar->Click();
    Digita(f.DBEdit3, QStringLiteral("DESTILADOS"));
    f.tbGravar->Click();
    EXPECT_EQ(Departamentos(), QStringLiteral("1:BEBIDAS 2:LIMPEZA 41:HIGIENE 42:DESTILADOS"));
}

// A department with sections stays; one without goes at once, after the question.
TEST_F(FormDepPTest, ExclusaoRecusadaQuandoUsadoEmSecoes)
{
    // The last value ties the section to department 1, which makes that department the one in use.
    ExecutaSQL(QStringLiteral("insert into secp values (1, 'REFRIGERANTES', 1)"));
    TFormDepP &f = AbreTela();
    TQuery *q = f.DMDepp()->QDepp;

    struct Caso
    {
        int codigo;
        TModalResult resposta;
        const char *recusa; // message after a Yes, or none
        const char *restantes;
    };
    // The order of the cases matters because they share the table: department 2 is first kept by a
    // No and then deleted by a Yes, and `restantes` is what remains after each step.
    for (const Caso &c :
         std::vector<Caso>{{1, mrYes,
                            "Exclusão Rejeitada. Departamento está sendo utilizado em Seções do "
                            "Produto!",
                            "1:BEBIDAS 2:LIMPEZA"},
                           {2, mrNo, nullptr, "1:BEBIDAS 2:LIMPEZA"},
                           {2, mrYes, nullptr, "1:BEBIDAS"}}) {
        Busca(f, c.codigo);
        const QString descricao = q->FieldByName(QStringLiteral("deppdes")).AsString();
        Responde(QStringLiteral("tem certeza que deseja excluir  o Departamento\r\n\"") +
                     descricao + QStringLiteral("\"?"),
                 c.resposta);
        // The question comes before the check for use, so the refused case needs two answers in
        // this order: Yes to the question, then OK to the rejection.
        if (c.recusa)
            Responde(QString::fromUtf8(c.recusa));
        f.tbExcluir->Click();
        EXPECT_EQ(Departamentos(), QString::fromUtf8(c.restantes)) << c.codigo;
        EXPECT_FALSE(q->UpdatesPending());
    }
    // The last case deleted the one row the query held, so the screen is left without a
    // department.
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
