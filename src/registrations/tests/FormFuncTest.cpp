/*
 * Runs the functions screen against a real test database and checks both what the screen shows and
 * what ends up in the func table. A test opens the form by its menu key, drives it through
 * simulated clicks and typing, then reads the row back with SQL. Dialogs are modal, so their
 * answers are queued before the click that raises them. Errors that reach the application handler
 * gather in a list the tests inspect. SetUp resets session, screen registry and table rows, so a
 * test relies on no rows left by another one.
 */
#include "registrations/FormFunc.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/FormL2.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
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

class FormFuncTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    // Runs before every test. The session is reset before the login is set, and the screen
    // registry is emptied before the screens are registered again, so each test starts from the
    // same state.
    void SetUp() override
    {
        // Turns a failure reported by the scripted dialogs into a test failure that does not stop
        // the test.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        // Errors that reach the application's handler are kept for the test to look at.
        erros.clear();
        // The handler captures this fixture, and gtest builds a new fixture for each test, so it
        // has to be installed again every time.
        Application().OnException = [this](QObject *, const Exception &e) { erros << e.Message(); };
        ReiniciaSessao();
        Sessao.Login = LoginSuporte; // every right
        LimpaRegistroTelas();
        RegistrarTelasCadastros();
        // Order matters because of the foreign keys: fun refers to func, and func refers to cbo,
        // so the referring rows go first. Codes from 9000 up in par and fun are the ones the tests
        // use; func and cbo are emptied whole. The two occupations inserted last are the only
        // valid ones in these tests.
        for (const char *sql :
             {"delete from fun where funparcod >= 9000", "delete from par where parcod >= 9000",
              "delete from func", "delete from cbo", "delete from priv where privusulogin = 'bia'",
              "insert into cbo values (252105, 'ADMINISTRADOR'), (782310, 'MOTORISTA DE "
              "CAMINHAO')"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        // A test may end with the screen still open, even in the middle of an edit. The pointer
        // clears itself when the form is destroyed, so a screen already closed by the test is not
        // deleted twice.
        if (FormFunc)
            delete FormFunc.data();
        EncerraTelasTeste();
    }

    TFormFunc &AbreTela() { return AbreTelaAtiva(QStringLiteral("formfunc"), FormFunc); }

    // Loads one function by putting its code in the query's first parameter. The query is closed
    // first and reopened afterwards so that it runs with the new value; a code with no row leaves
    // it empty.
    static void Busca(TFormFunc &f, int codigo)
    {
        f.QueryFunc->Close();
        f.QueryFunc->Params()[0].SetValue(Variant(codigo));
        f.QueryFunc->Open();
    }

    // A new function typed in and saved; the occupation code is left by Tab so that the
    // lookup fills its description.
    void IncluiFuncao(TFormFunc &f, const QString &descricao, const QString &sigla,
                      const QString &cbo, const QString &desconto = QString())
    {
        Clica(f.tbNovo);
        Digita(f.DBEditDesc, descricao);
        Digita(f.DBEditSigla, sigla);
        Digita(f.DBEditCBOCod, cbo);
        // Moving the focus is what makes the occupation field lose it and run its lookup before
        // the save. With an unknown code the listing opens here, so its answer must already be
        // queued.
        f.DBEditDesconto->SetFocus();
        // With no discount given the field is left untouched, and the column is stored as null.
        if (!desconto.isEmpty())
            Digita(f.DBEditDesconto, desconto);
        Clica(f.tbGravar);
    }

    // Reads the stored row straight from the database, not from the form, as
    // description|initials|occupation|discount. Null columns after the first become empty text, so
    // a function without discount gives "MOTORISTA|M|782310|". When no row matches, the inner
    // select yields null and the result is "(nenhuma)".
    static QString Linha(int codigo)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce((select funcdes || '|' || coalesce(funcsigla, '') || "
                           "'|' || coalesce(funccbocod::text, '') || '|' || "
                           "coalesce(func_desconto::text, '') from func where funccod = :0), "
                           "'(nenhuma)')"),
            codigo));
    }

    // Code of the row the form is on; during an insert it is still 0.
    static int Codigo(TFormFunc &f)
    {
        return f.QueryFunc->FieldByName(QStringLiteral("funccod")).AsInteger();
    }

    // Queues the answer to a message with this text; call it before the action that shows the
    // message.
    void Responde(const QString &texto, TModalResult resultado)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    // Messages of the exceptions that reached the application handler, in order of arrival.
    QStringList erros;
    // Queue of scripted answers; a PendingAnswers of 0 at the end proves that each expected dialog
    // did appear.
    TScriptedDialogs dialogs;
};

TEST_F(FormFuncTest, TelaAbertaPeloMenuComSeusTextos)
{
    TFormFunc &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Funções - [")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("FUNÇÕES [v17.02.10.01]"));
    EXPECT_TRUE(f.QueryFunc->Active());
    EXPECT_TRUE(f.QueryFunc->IsEmpty());
    EXPECT_FALSE(f.DsFunc->AutoEdit());

    // No listing and no help button.
    EXPECT_EQ(f.FindComponent(QStringLiteral("tbListagem")), nullptr);
    EXPECT_EQ(f.FindComponent(QStringLiteral("tbAjuda")), nullptr);
    EXPECT_TRUE(f.tbNovo->Enabled());
    // With no function loaded there is nothing to alter, save or delete, so only New and Search
    // are available.
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_TRUE(f.tbBuscar->Enabled());
    EXPECT_EQ(f.tbSair->Caption(), QStringLiteral("&Sair"));

    EXPECT_EQ(f.DBEditCBOCod->MaxLength(), 6);
    EXPECT_EQ(f.DBEditCBOCod->HelpContext(), 27);
    EXPECT_EQ(f.DBEditSigla->MaxLength(), 2);
    EXPECT_EQ(f.DBEditDesc->MaxLength(), 40);
    EXPECT_TRUE(f.EditCboDes->ReadOnly());
    EXPECT_EQ(f.bbCBO->property("balaoCorpo").toString(),
              QStringLiteral("Listagem de Códigos Brasileiros de Ocupações"));

    // One instance: the key brings the open screen back; closed, its variable is cleared.
    TFormFunc *primeira = &f;
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formfunc")));
    EXPECT_EQ(FormFunc.data(), primeira);
    Clica(f.tbSair);
    // The closed form is released through a deferred delete, which would otherwise wait for the
    // event loop. Sending those events now destroys it, and f and primeira must not be used
    // afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormFunc.isNull());
}

// Codes come from seq_func, one after the other; the occupation code's description comes
// from the lookup and comes back when the function is browsed again.
TEST_F(FormFuncTest, InclusaoComCodigoDaSequenciaEDescricaoDoCBO)
{
    TFormFunc &f = AbreTela();
    // Works out the next code without drawing it from the sequence. last_value is the next one
    // only while is_called is false: a new sequence at 1 gives 1, and once 1 has been drawn the
    // result is 2.
    const int proximo =
        RetornaValorSQL(QStringLiteral("select last_value + (case when is_called then 1 else 0 "
                                       "end) from seq_func"),
                        QString())
            .AsInteger();

    Clica(f.tbNovo);
    EXPECT_EQ(f.QueryFunc->State(), dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditDesc);
    EXPECT_EQ(Codigo(f), 0);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Incluindo"));
    // The abandoned insert must not use up a code: the function saved next is still expected to
    // get proximo.
    f.QueryFunc->Cancel();

    // The discount is typed with a decimal comma and comes back from the database as 2.5.
    IncluiFuncao(f, QStringLiteral("GERENTE"), QStringLiteral("GR"), QStringLiteral("252105"),
                 QStringLiteral("2,5"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(f.QueryFunc->State(), dsBrowse);
    EXPECT_FALSE(f.QueryFunc->UpdatesPending());
    EXPECT_EQ(Codigo(f), proximo);
    EXPECT_EQ(Linha(proximo), QStringLiteral("GERENTE|GR|252105|2.5"));
    EXPECT_EQ(f.EditCboDes->Text(), QStringLiteral("ADMINISTRADOR"));

    IncluiFuncao(f, QStringLiteral("MOTORISTA"), QStringLiteral("M"), QStringLiteral("782310"));
    EXPECT_EQ(Codigo(f), proximo + 1);
    EXPECT_EQ(Linha(proximo + 1), QStringLiteral("MOTORISTA|M|782310|"));
    EXPECT_TRUE(f.tbAlterar->Enabled());
    EXPECT_TRUE(f.tbExcluir->Enabled());

    // Going back to the first function shows that the description follows the loaded row and is
    // not left over from MOTORISTA.
    Busca(f, proximo);
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(proximo));
    EXPECT_EQ(f.EditCboDes->Text(), QStringLiteral("ADMINISTRADOR"));

    // Altered: only what changed is written.
    Clica(f.tbAlterar);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    Digita(f.DBEditSigla, QStringLiteral("GE"));
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryFunc->State(), dsBrowse);
    EXPECT_EQ(Linha(proximo), QStringLiteral("GERENTE|GE|252105|2.5"));
    // Only the initials were changed, so the generated update must not mention the description
    // column.
    EXPECT_FALSE(f.UsFunc->ModifySQL().Text().contains(QStringLiteral("funcdes")));
}

// Each required field left empty is named, nothing is saved and the row stays in insert.
// After a save the code panel shows the key the row was saved with, not the 0 it started with.
TEST_F(FormFuncTest, PainelDeCodigoMostraAChaveGravada)
{
    TFormFunc &f = AbreTela();
    IncluiFuncao(f, QStringLiteral("CONFERENTE"), QStringLiteral("CF"), QStringLiteral("252105"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    ASSERT_EQ(f.QueryFunc->State(), dsBrowse);
    EXPECT_GT(Codigo(f), 0);
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(Codigo(f)));
}

TEST_F(FormFuncTest, CamposObrigatorios)
{
    TFormFunc &f = AbreTela();
    struct Caso
    {
        const char *descricao;
        const char *sigla;
        const char *cbo;
        const char *campo;
    };
    // Each case leaves exactly one required field blank, so the message can only name that field.
    const Caso casos[] = {
        {"", "GR", "252105", "Descrição"},
        {"GERENTE", "", "252105", "Sigla"},
        {"GERENTE", "GR", "", "CBO"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.campo);
        Responde(QStringLiteral("É obrigatório o preenchimento do campo \"%1\"")
                     .arg(QString::fromUtf8(caso.campo)),
                 mrOk);
        IncluiFuncao(f, QString::fromUtf8(caso.descricao), QString::fromUtf8(caso.sigla),
                     QString::fromUtf8(caso.cbo));
        EXPECT_EQ(f.QueryFunc->State(), dsInsert);
        EXPECT_EQ(
            RetornaValorSQL(QStringLiteral("select count(*) from func"), QString()).AsInteger(), 0);
        // Drops the rejected insert, so the next case starts again from browse.
        f.QueryFunc->Cancel();
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A code that is not in cbo: the listing opens, and given up it leaves the description
// empty; saving it is refused by the database and the typed row stays in edit, so the code
// can be corrected and the function saved.
TEST_F(FormFuncTest, CBOInexistente)
{
    TFormFunc &f = AbreTela();
    // Answers the occupation listing that opens when the focus leaves the field with a code not
    // found in cbo.
    dialogs.AnswerForm("TFormL", mrCancel);
    IncluiFuncao(f, QStringLiteral("AJUDANTE"), QStringLiteral("AJ"), QStringLiteral("999999"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f.EditCboDes->Text().isEmpty());
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("func_funccbocod_fkey")))
        << erros[0].toStdString();
    // After the refused save the row is in edit, not insert, although the database holds no row
    // for its code, as the next checks show.
    EXPECT_EQ(f.QueryFunc->State(), dsEdit);
    EXPECT_EQ(f.DBEditDesc->Text(), QStringLiteral("AJUDANTE"));
    EXPECT_EQ(Linha(Codigo(f)), QStringLiteral("(nenhuma)"));
    // The failed save must not leave its transaction open, or the corrected save would start
    // inside it.
    EXPECT_FALSE(dbvux().InTransaction());

    Digita(f.DBEditCBOCod, QStringLiteral("782310"));
    f.DBEditDesconto->SetFocus();
    EXPECT_EQ(f.EditCboDes->Text(), QStringLiteral("MOTORISTA DE CAMINHAO"));
    Clica(f.tbGravar);
    // Still the single error from the first attempt, so the second save raised none.
    EXPECT_EQ(erros.size(), 1);
    EXPECT_EQ(f.QueryFunc->State(), dsBrowse);
    EXPECT_EQ(Linha(Codigo(f)), QStringLiteral("AJUDANTE|AJ|782310|"));

    // Refused again and given up with Esc: nothing of it stays.
    dialogs.AnswerForm("TFormL", mrCancel);
    IncluiFuncao(f, QStringLiteral("CONFERENTE"), QStringLiteral("CF"), QStringLiteral("999999"));
    // Esc is only worth testing on a refused row still in edit, so the test stops here if the save
    // went otherwise.
    ASSERT_EQ(f.QueryFunc->State(), dsEdit);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(f.DBEditDesc, Qt::Key_Escape);
    EXPECT_EQ(f.QueryFunc->State(), dsBrowse);
    EXPECT_FALSE(f.QueryFunc->UpdatesPending());
    // Giving up brings back the function saved before, along with its occupation description.
    EXPECT_EQ(f.QueryFunc->FieldByName(QStringLiteral("funcdes")).AsString(),
              QStringLiteral("AJUDANTE"));
    EXPECT_EQ(f.EditCboDes->Text(), QStringLiteral("MOTORISTA DE CAMINHAO"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from func"), QString()).AsInteger(),
              1);
}

// Deleted after the question, with no check of its own; a function an employee holds is kept
// by the database, and the screen keeps showing it.
TEST_F(FormFuncTest, Exclusao)
{
    // Rows are inserted directly with fixed codes, without using the sequence. The function has to
    // exist before the employee row that points to it, and both need the occupations seeded in
    // SetUp.
    ExecutaSQL(QStringLiteral("insert into func (funccod, funcdes, funcsigla, funccbocod) values "
                              "(901, 'VENDEDOR', 'VD', 252105), (902, 'AJUDANTE', 'AJ', "
                              "782310)"));
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (9001, 'JOAO')"));
    ExecutaSQL(QStringLiteral("insert into fun (funparcod, funfunccod) values (9001, 901)"));
    TFormFunc &f = AbreTela();

    Busca(f, 902);
    // Answering No must leave the row in the table.
    Responde(QStringLiteral("tem certeza que deseja excluir a função\r\n\"AJUDANTE\"?"), mrNo);
    Clica(f.tbExcluir);
    EXPECT_EQ(Linha(902), QStringLiteral("AJUDANTE|AJ|782310|"));

    Responde(QStringLiteral("tem certeza que deseja excluir a função\r\n\"AJUDANTE\"?"), mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(Linha(902), QStringLiteral("(nenhuma)"));
    // The query holds a single function, so deleting it leaves the screen empty and the delete
    // button disabled.
    EXPECT_TRUE(f.QueryFunc->IsEmpty());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_TRUE(erros.isEmpty());

    Busca(f, 901);
    Responde(QStringLiteral("tem certeza que deseja excluir a função\r\n\"VENDEDOR\"?"), mrYes);
    Clica(f.tbExcluir);
    // The confirmation is accepted, but the employee row still refers to function 901 and the
    // foreign key refuses the delete.
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("fun_funfunccod_fkey"))) << erros[0].toStdString();
    EXPECT_EQ(Linha(901), QStringLiteral("VENDEDOR|VD|252105|"));
    // The refused delete must not stay pending in the query, or a later save could try it again.
    EXPECT_FALSE(f.QueryFunc->UpdatesPending());
    EXPECT_EQ(Codigo(f), 901);
    EXPECT_TRUE(f.tbExcluir->Enabled());
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The search by description reopens the screen on the chosen function.
TEST_F(FormFuncTest, Busca)
{
    ExecutaSQL(QStringLiteral("insert into func (funccod, funcdes, funcsigla, funccbocod) values "
                              "(901, 'VENDEDOR', 'VD', 252105), (902, 'AJUDANTE', 'AJ', "
                              "782310)"));
    TFormFunc &f = AbreTela();
    // Runs when the search listing opens: moves to function 902 and presses Enter on the grid, as
    // a user would. The cast to a reference throws if another kind of form appears.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("funccod"), Variant(902)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        // No result is given here, so the choice has to come from the Enter key handled by the
        // listing itself.
        return mrNone;
    });
    Clica(f.tbBuscar);
    EXPECT_EQ(Codigo(f), 902);
    EXPECT_EQ(f.DBEditDesc->Text(), QStringLiteral("AJUDANTE"));
    EXPECT_EQ(f.EditCboDes->Text(), QStringLiteral("MOTORISTA DE CAMINHAO"));
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => 902"));
}

// The toolbar follows the rights the login holds on the screen's key.
TEST_F(FormFuncTest, DireitosDaTela)
{
    ExecutaSQL(QStringLiteral("insert into func (funccod, funcdes, funcsigla, funccbocod) values "
                              "(901, 'VENDEDOR', 'VD', 252105)"));
    // Grants 'bia' only the first of the three rights on this screen's key. The checks below show
    // it to be the one for altering, while New and Delete stay disabled.
    ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, privmenuform) "
                              "values ('bia', 'S', 'N', 'N', 'formfunc')"));
    // Replaces the support login from SetUp, and does so before the screen opens.
    Sessao.Login = QStringLiteral("bia");
    TFormFunc &f = AbreTela();
    EXPECT_FALSE(f.tbNovo->Enabled());
    // A loaded row is needed here: without one, Delete would be disabled whatever the rights.
    Busca(f, 901);
    EXPECT_TRUE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    // Once editing starts, Alter gives way to Save, so the right to alter is enough to save the
    // change.
    Clica(f.tbAlterar);
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_TRUE(f.tbGravar->Enabled());
}

} // namespace
