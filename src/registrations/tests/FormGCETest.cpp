/*
 * Drives the screen for category managers and its data module against a real test database, with
 * clicks, keystrokes and scripted dialog answers in place of a user. The suite seeds two companies
 * and two employees once; before each test the session is reset, the screens are registered again
 * and the category tables are rebuilt, so a test sees only the managers it creates. Two tests open
 * the screen by its registered name and compare the dataset state, the description edits and the
 * rows stored in gce. The third works on the data module alone. An answer to a dialog has to be
 * queued before the click or key that brings the dialog up.
 */
#include "registrations/FormGCE.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMGCE.h"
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

// These codes are repeated as literals in the SQL of SetUpTestSuite and SetUp, so a change here
// has to be made there as well.
constexpr int Empresa = 7001;
constexpr int OutraEmpresa = 7002;
constexpr int GerenteAna = 5001;
constexpr int GerenteBruno = 5002;
constexpr int Colas = 1;
constexpr int Guaranas = 2;

class FormGCETest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The connection has to be open, and the transaction control pointed at it, before the
        // inserts below run.
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        // par holds the names of companies and employees alike; the rows in emp and fun decide
        // which code is which. They are inserted once per suite and SetUp does not clear them, so
        // the tests must leave them unchanged.
        ExecutaSQL(QStringLiteral(
            "insert into par (parcod, pardes, parcnpjcpf) values (7001, 'DISTRIBUIDORA SUL', "
            "'*'), (7002, 'DISTRIBUIDORA NORTE', '*'), (5001, 'ANA LIMA', '11111111111'), "
            "(5002, 'BRUNO COSTA', '22222222222')"));
        ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (7001), (7002)"));
        ExecutaSQL(QStringLiteral("insert into fun (funparcod) values (5001), (5002)"));
    }

    void SetUp() override
    {
        // Turns a failure reported by the scripted dialogs into a failure of the running test,
        // with its text in the output.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        ReiniciaSessao();
        Sessao.Login = LoginSuporte; // every right
        DefineEmpresaSessao(Empresa);
        // Clearing before registering starts every test from the same registry, in which AbreTela
        // finds the screen by the name "formgce".
        LimpaRegistroTelas();
        RegistrarTelasCadastros();
        // Rows go from the most dependent table up to the departments and come back in the
        // opposite order. The tables are emptied whole, so counts and listings depend only on the
        // rows a test adds. Both categories sit in section 1, which sits in department 1.
        ExecutaSQL(QStringLiteral("delete from gce"));
        ExecutaSQL(QStringLiteral("delete from cat"));
        ExecutaSQL(QStringLiteral("delete from secp"));
        ExecutaSQL(QStringLiteral("delete from depp"));
        ExecutaSQL(QStringLiteral("insert into depp values (1, 'BEBIDAS')"));
        ExecutaSQL(QStringLiteral("insert into secp values (1, 'REFRIGERANTES', 1)"));
        ExecutaSQL(QStringLiteral("insert into cat values (1, 'COLAS', 1), (2, 'GUARANAS', 1)"));
    }

    void TearDown() override
    {
        // A test may end without having opened the screen, as ExclusaoGravadaNaHora does, hence
        // the check before the delete.
        if (FormGCE)
            delete FormGCE.data();
        EncerraTelasTeste();
    }

    TFormGCE &AbreTela() { return AbreTelaAtiva(QStringLiteral("formgce"), FormGCE); }

    // Inserts the row directly, past the screen and its one-manager check. The 30 ends up in
    // gceddvcat, which the search test reads back.
    static void Gerente(int empresa, int funcionario, int categoria)
    {
        ExecutaSQL(QStringLiteral("insert into gce (gceempparcod, gcefunparcod, gcecatcod, "
                                  "gceddvcat, gcemgprevcat) values (:0, :1, :2, 30, 12.5)"),
                   VarArrayOf({Variant(empresa), Variant(funcionario), Variant(categoria)}));
    }

    // Loads one manager into the screen's own dataset without going through the search dialog. The
    // parameters go by position: employee, category, company. The query is closed first so that
    // reopening it runs with the new values, and the company is fixed to Empresa.
    static void Busca(TFormGCE &f, int funcionario, int categoria)
    {
        TQuery *q = f.DMGCE()->QGCE;
        q->Close();
        q->Params()[0].SetValue(Variant(funcionario));
        q->Params()[1].SetValue(Variant(categoria));
        q->Params()[2].SetValue(Variant(Empresa));
        q->Open();
    }

    // Types into the edit and leaves it for the next one, as a user tabbing through.
    static void Digita(TDBEdit *edit, const QString &texto, QWidget *proximo)
    {
        edit->SetFocus();
        edit->SelectAll();
        // Backspace over the full selection removes the old value, so the typed text replaces it
        // rather than being added to it.
        QKeyEvent apaga(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QApplication::sendEvent(edit, &apaga);
        TypeText(edit, texto);
        // Leaving the edit is part of the input: the tests read the description edits right after
        // this call, with no other step in between.
        proximo->setFocus();
    }

    // The managers of the company by category: "category:employee" in category order.
    static QString Gerentes(int empresa = Empresa)
    {
        // string_agg gives null when no row matches, so coalesce turns "no managers" into an empty
        // string that can be compared. The order inside the aggregate makes the text stable, for
        // example "1:5001 2:5001" when employee 5001 has both categories.
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce(string_agg(gcecatcod || ':' || gcefunparcod, ' ' "
                           "order by gcecatcod, gcefunparcod), '') from gce where "
                           "gceempparcod = :0"),
            empresa));
    }

    void Responde(const QString &texto, TModalResult resultado = mrOk)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    // Holds the queued answers. A PendingAnswers of 0 at the end of a test proves that every
    // expected dialog really came up.
    TScriptedDialogs dialogs;
};

TEST_F(FormGCETest, TelaSemExclusaoComListagemEBusca)
{
    Gerente(Empresa, GerenteAna, Colas);
    Gerente(OutraEmpresa, GerenteBruno, Guaranas);
    TFormGCE &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Gerentes de Categorias")));
    EXPECT_TRUE(f.DMGCE()->objectName().isEmpty());
    // A manager for this company already exists, yet the screen opens with no row loaded; one
    // appears only after a search.
    EXPECT_TRUE(f.DMGCE()->QGCE->IsEmpty());
    EXPECT_EQ(f.findChild<QObject *>(QStringLiteral("tbExcluir")), nullptr);
    EXPECT_EQ(f.tbListagem->property("balaoCorpo").toString(),
              QStringLiteral("Listagem de Gerentes de Categorias"));
    EXPECT_EQ(f.bbFun->property("balaoCorpo").toString(),
              QStringLiteral("Listagem de Funcionários"));
    EXPECT_EQ(f.bbCat->property("balaoCorpo").toString(),
              QStringLiteral("Listagem de Categorias dos Produtos"));
    // Consulting: no list buttons, the category code cannot be typed.
    EXPECT_FALSE(f.bbFun->Enabled());
    EXPECT_FALSE(f.bbCat->Enabled());
    EXPECT_TRUE(f.DBEdit3->ReadOnly());

    // The printed list is expected to hold both employees, including Bruno, whose only category
    // belongs to the other company.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Gerentes de Categorias"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(0).AsString() + u' ' + impr.Query1->Fields(1).AsString();
        EXPECT_EQ(linhas, QStringList({"5001 ANA LIMA", "5002 BRUNO COSTA"}));
        return mrCancel;
    });
    f.tbListagem->Click();

    // The search lists the current company's managers only and opens the chosen one with
    // its category's department, section and name.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        // Two rows exist in gce, one per company, so a count of 1 shows that the search is limited
        // to company 7001.
        EXPECT_EQ(d.Consulta()->RecordCount(), 1);
        EXPECT_EQ(d.Consulta()->FieldByName(QStringLiteral("Departamento")).AsString(),
                  QStringLiteral("BEBIDAS"));
        // The row is chosen by pressing Enter in the grid, as a user would, so the handler returns
        // mrNone instead of a result of its own.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    TQuery *q = f.DMGCE()->QGCE;
    EXPECT_EQ(q->FieldByName(QStringLiteral("gcefunparcod")).AsInteger(), GerenteAna);
    EXPECT_EQ(q->FieldByName(QStringLiteral("pardes")).AsString(), QStringLiteral("ANA LIMA"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("gceddvcat")).AsInteger(), 30);
    EXPECT_EQ(f.EditGCEDes->Text(), QStringLiteral("ANA LIMA"));
    EXPECT_EQ(f.EditCatDes->Text(), QStringLiteral("COLAS"));
    EXPECT_EQ(f.EditSecPDes->Text(), QStringLiteral("REFRIGERANTES"));
    EXPECT_EQ(f.EditDepPDes->Text(), QStringLiteral("BEBIDAS"));
    EXPECT_TRUE(f.tbAlterar->Enabled());

    f.tbAlterar->Click();
    EXPECT_TRUE(f.bbFun->Enabled());
    EXPECT_TRUE(f.bbCat->Enabled());
    EXPECT_FALSE(f.DBEdit3->ReadOnly());
    // Escape during an edit asks for confirmation. After a yes the screen is back in consultation
    // and the category description still matches the row.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.EstadoAtual(), tetConsulta);
    EXPECT_EQ(f.EditCatDes->Text(), QStringLiteral("COLAS"));
}

// One manager per category and company: a second one is refused whether inserted or moved in
// from another category; the same employee may manage several categories, and a category
// passes to another employee by altering its row.
TEST_F(FormGCETest, UmGerentePorCategoriaNaEmpresa)
{
    Gerente(OutraEmpresa, GerenteBruno, Colas); // another company's manager does not count
    TFormGCE &f = AbreTela();
    TQuery *q = f.DMGCE()->QGCE;

    // A leftover lookup code is planted here so that the check after the click proves that
    // starting a new row clears it.
    CodigoLookupAtual = QStringLiteral("99");
    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(q->FieldByName(QStringLiteral("gceempparcod")).AsInteger(), Empresa);
    EXPECT_TRUE(CodigoLookupAtual.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f.DBEdit6);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Incluindo"));

    // Nothing typed: the employee is asked for first.
    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Funcionário\""));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);

    Digita(f.DBEdit6, QStringLiteral("5001"), f.DBEdit3);
    EXPECT_EQ(f.EditGCEDes->Text(), QStringLiteral("ANA LIMA"));
    Digita(f.DBEdit3, QStringLiteral("1"), f.DBEdit4);
    EXPECT_EQ(f.EditCatDes->Text(), QStringLiteral("COLAS"));
    EXPECT_EQ(f.EditSecPDes->Text(), QStringLiteral("REFRIGERANTES"));
    EXPECT_EQ(f.EditDepPDes->Text(), QStringLiteral("BEBIDAS"));
    // The letter is dropped while typing, so "4a5" becomes 45; on the next line "12,5x" becomes
    // 12,5 and is stored as 12.5.
    Digita(f.DBEdit4, QStringLiteral("4a5"), f.DBEdit5); // digits only
    Digita(f.DBEdit5, QStringLiteral("12,5x"), f.DBEdit6);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    // Checks that no change is left waiting in the dataset; the queries that follow then read the
    // table itself.
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Gerentes(), QStringLiteral("1:5001"));
    EXPECT_EQ(VarToStr(RetornaValorSQL(
                  QStringLiteral("select gceddvcat || ' ' || gcemgprevcat from gce where "
                                 "gceempparcod = :0"),
                  Empresa)),
              QStringLiteral("45 12.5"));

    // A second manager for the same category: refused, nothing saved, still inserting.
    f.tbNovo->Click();
    Digita(f.DBEdit6, QStringLiteral("5002"), f.DBEdit3);
    Digita(f.DBEdit3, QStringLiteral("1"), f.DBEdit4);
    Responde(QStringLiteral("Categoria já possui gerente cadastrado."));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(Gerentes(), QStringLiteral("1:5001"));

    // The same employee takes another category.
    Digita(f.DBEdit6, QStringLiteral("5001"), f.DBEdit3);
    // The refused insert is still open, so this retypes the same row: 5001 over 5002, and now
    // category 2 over 1.
    Digita(f.DBEdit3, QStringLiteral("2"), f.DBEdit4);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Gerentes(), QStringLiteral("1:5001 2:5001"));

    // Moving the second category onto the first one is refused like a second manager.
    f.tbAlterar->Click();
    // The dataset still stands on the row just saved, 2:5001, so this tries to turn it into a
    // second row for category 1.
    Digita(f.DBEdit3, QStringLiteral("1"), f.DBEdit4);
    Responde(QStringLiteral("Categoria já possui gerente cadastrado."));
    f.tbGravar->Click();
    // A refusal keeps the row in edit with the typed value, which is why the edit must be
    // abandoned before another row is loaded.
    EXPECT_EQ(q->State(), dsEdit);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(Gerentes(), QStringLiteral("1:5001 2:5001"));

    // The colas pass to GerenteBruno by altering their row.
    Busca(f, GerenteAna, Colas);
    f.tbAlterar->Click();
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    // Only the employee changes. Category 1 already has a manager, but in the very row being
    // edited, which must not count against itself.
    Digita(f.DBEdit6, QStringLiteral("5002"), f.DBEdit4);
    EXPECT_EQ(f.EditGCEDes->Text(), QStringLiteral("BRUNO COSTA"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Gerentes(), QStringLiteral("1:5002 2:5001"));
    // The other company's manager of the same category has to come through every step untouched.
    EXPECT_EQ(Gerentes(OutraEmpresa), QStringLiteral("1:5002"));
    EXPECT_EQ(f.EditGCEDes->Text(), QStringLiteral("BRUNO COSTA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The screen has no delete; the data module's delete is written and committed at once.
TEST_F(FormGCETest, ExclusaoGravadaNaHora)
{
    Gerente(Empresa, GerenteAna, Colas);
    TDMGCE dm;
    // Same parameter order as in Busca: employee, category, company.
    dm.QGCE->Params()[0].SetValue(Variant(GerenteAna));
    dm.QGCE->Params()[1].SetValue(Variant(Colas));
    dm.QGCE->Params()[2].SetValue(Variant(Empresa));
    dm.QGCE->Open();
    // Stops the test if the row was not found, since the delete would then prove nothing.
    ASSERT_FALSE(dm.QGCE->IsEmpty());
    dm.QGCE->Delete();
    // The test makes no call to apply the change, so an empty pending state and an empty table
    // show that Delete alone wrote it.
    EXPECT_FALSE(dm.QGCE->UpdatesPending());
    EXPECT_EQ(Gerentes(), QString());
}

} // namespace
