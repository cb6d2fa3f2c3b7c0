/*
 * Drives the sales registers through their screens with clicks and keystrokes, then reads the
 * outcome back from the test database and the bound datasets. SetUp empties and reseeds the tables
 * and sets the sequences before each test, so the codes the screens generate are known beforehand.
 * Screens are opened by menu key through Abre, and the dialogs they raise are answered by a
 * script. An answer has to be queued before the click or key that raises its dialog, and each test
 * ends by checking that no queued answer was left over.
 */
#include "registrations/FormCadastroVenda.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"
#include "registrations/FormPrac.h"
#include "registrations/FormRA.h"
#include "registrations/FormReg.h"
#include "registrations/FormRota.h"
#include "registrations/RegistroTelasCadastros.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int Ana = 5101;    // supervisor, free
constexpr int Bruno = 5102;  // supervisor heading region 1
constexpr int Carlos = 5103; // seller: never a supervisor

// One of the three description registers: its key, screen, table and texts.
struct Registro
{
    const char *chave;
    // A function rather than a pointer, because the screen's global pointer is null until the menu
    // opens it and null again once it has closed. Calling it each time reads the current value.
    std::function<TFormCadastroVenda *()> tela;
    const char *caption;
    const char *tabela;
    const char *codigo;
    const char *descricao;
    // Expected twice: inside the hint of the listing button and as the title handed to the print
    // dialog.
    const char *titulo;
    // The record with its article, as the delete confirmation words it. The tests recognise that
    // dialog by this fragment.
    const char *oQue;
    const char *rejeicao; // empty: deleted after the confirmation alone
    // The padding differs by register: six digits for routes and places, five for activity
    // branches.
    const char *codigo3;  // code 3 as the code panel shows it
};

// The order matters: DesistenciaEFechamento takes entry 0 as the route register.
const Registro Registros[] = {
    {"formrota", [] { return static_cast<TFormCadastroVenda *>(FormRota.data()); },
     "Manutenção de Rotas", "rota", "rotacod", "rotades", "Listagem de Rotas", "a Rota",
     "Exclusão Rejeitada. Rota está sendo usada em Localidades!", "000003"},
    {"formpraca", [] { return static_cast<TFormCadastroVenda *>(FormPrac.data()); },
     "Manutenção de Praças", "prac", "praccod", "pracdes", "Listagem de Praças", "a Praça",
     "Exclusão Rejeitada. Praça está sendo usada em Localidades!", "000003"},
    {"formra", [] { return static_cast<TFormCadastroVenda *>(FormRA.data()); },
     "Manutenção de Ramos de Atividades", "ra", "racod", "rades", "Listagem de Ramos de Atividades",
     "o Ramo de Atividade", "", "00003"},
};

class FormCadastroVendaTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite. The people and job functions inserted here are not touched by
    // SetUp, so every test relies on them staying unchanged: two people with function 901 (SP) and
    // one with 902 (VE).
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        ExecutaSQL(QStringLiteral("insert into func (funccod, funcdes, funcsigla) values "
                                  "(901, 'SUPERVISOR', 'SP'), (902, 'VENDEDOR', 'VE')"));
        ExecutaSQL(QStringLiteral(
            "insert into par (parcod, pardes, parcnpjcpf) values (5101, 'ANA LIMA', '1'), "
            "(5102, 'BRUNO COSTA', '2'), (5103, 'CARLOS DIAS', '3')"));
        ExecutaSQL(QStringLiteral("insert into fun (funparcod, funfunccod) values (5101, 901), "
                                  "(5102, 901), (5103, 902)"));
    }

    // Brings the registers back to two rows each and one region, whatever the previous test did.
    // DMVen is obtained here because tests read its queries directly.
    void SetUp() override
    {
        IniciaSessaoTeste();
        ObtemDMVen();
        // Rows that refer to others go first (cli, then loc) and the inserts run the other way
        // round, with loc last. The mun and lp rows are not deleted, so from the second test on
        // they already exist and the conflict clause lets the insert pass. A sequence set to 2
        // yields 3 next, and seq_reg set to 1 yields 2, which are the codes the tests expect.
        for (const char *sql :
             {"delete from cli where cliparcod = 5201", "delete from loc", "delete from prac",
              "delete from rota", "delete from ra", "delete from reg",
              "insert into prac values (1, 'CENTRO'), (2, 'NORTE')",
              "insert into rota values (1, 'ROTA SUL'), (2, 'ROTA LESTE')",
              "insert into ra values (1, 'MERCEARIA'), (2, 'FARMACIA')",
              "insert into reg values (1, 5102)",
              "insert into mun values (5300108, 'BRASILIA', 'DF') on conflict do nothing",
              "insert into lp (lpcod, lpdes, lpuf) values (1, 'LIVRO DF', 'DF') on conflict do "
              "nothing",
              "insert into loc values (1, 'ASA SUL', 1, 5300108, 1, 1, 1, 12)",
              "select setval('seq_prac', 2)", "select setval('seq_rota', 2)",
              "select setval('seq_ra', 2)", "select setval('seq_reg', 1)"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // Some tests leave their screen open and others close it. A closed screen has left its pointer
    // null, and deleting null does nothing, so the same loop serves both.
    void TearDown() override
    {
        for (QWidget *w : std::initializer_list<QWidget *>{FormRota, FormPrac, FormRA, FormReg})
            delete w;
        EncerraTelasTeste();
    }

    // The pointer is fetched after the menu call, since it is null before. The window is then made
    // active, because keyboard focus and the checks on focusWidget depend on an active window. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value, so a
    // caller may receive null and has to test for it.
    template <class T> T *Abre(const QString &chave, const std::function<T *()> &tela)
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(chave));
        T *f = tela();
        EXPECT_NE(f, nullptr);
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        return f;
    }

    // Selecting all first makes the typed text replace what the field holds. Without it "zona
    // oeste ii" would be added to the existing "zona oeste".
    static void Digita(QWidget *edit, const QString &texto)
    {
        edit->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(edit))
            e->selectAll();
        TypeText(edit, texto);
    }

    // Reads the table itself, not the screen's dataset. The inner select gives null when the row
    // is missing and coalesce turns that into "(nenhum)", so a deleted row can be told from an
    // empty description. Table and column names are put into the text because SQL cannot bind
    // them; the code is bound.
    static QString Descricao(const Registro &r, int codigo)
    {
        return VarToStr(
            RetornaValorSQL(QStringLiteral("select coalesce((select %1 from %2 "
                                           "where %3 = :0), '(nenhum)')")
                                .arg(QString::fromUtf8(r.descricao), QString::fromUtf8(r.tabela),
                                     QString::fromUtf8(r.codigo)),
                            codigo));
    }

    // Queues the answer to a message dialog and checks that its text contains the given fragment.
    // Answers are used in the order they were queued, so two calls in a row script two successive
    // dialogs.
    void Responde(const QString &texto, TModalResult resultado)
    {
        dialogs.AnswerForm("TFormMens", [texto, resultado](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return resultado;
        });
    }

    // Searches the register by description and chooses the row of the code.
    void Busca(TFormCadastroVenda &f, const char *campo, int codigo)
    {
        // The handler returns mrNone because it does not close the dialog by a result: Enter sent
        // to the grid makes the choice, as it would for a user. The event may live on the stack
        // since sendEvent delivers it before returning.
        dialogs.AnswerForm("TFormL2", [campo, codigo](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_TRUE(d.Consulta()->Locate(QString::fromUtf8(campo), Variant(codigo)));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        f.tbBuscar->Click();
    }

    // The framework builds a new fixture for each test, so answers left by one test cannot reach
    // the next.
    TScriptedDialogs dialogs;
};

// Routes, places and activity branches: the key from the table's sequence, the description
// required and upper-cased, the change written at once, listing and search by description,
// and the delete refused while a locality uses the route or place.
TEST_F(FormCadastroVendaTest, RegistrosDeDescricao)
{
    for (const Registro &r : Registros) {
        SCOPED_TRACE(r.chave);
        TFormCadastroVenda *f = Abre<TFormCadastroVenda>(QString::fromUtf8(r.chave), r.tela);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->Caption().startsWith(QString::fromUtf8(r.caption)));
        EXPECT_TRUE(f->tbListagem->Hint().contains(QString::fromUtf8(r.titulo)));
        // Kept in a variable because it is examined again after the screen is gone. The dataset
        // starts empty: the screen shows no record until one is searched for or inserted.
        TDataSet *q = f->DBEdit1->DataSource()->DataSet();
        EXPECT_TRUE(q->IsEmpty());
        EXPECT_TRUE(f->tbNovo->Enabled());
        EXPECT_FALSE(f->tbGravar->Enabled());
        EXPECT_FALSE(f->tbExcluir->Enabled());

        f->tbNovo->Click();
        EXPECT_EQ(q->State(), dsInsert);
        EXPECT_EQ(QApplication::focusWidget(), f->DBEdit1);
        EXPECT_FALSE(f->tbNovo->Enabled());
        // Saving with an empty description has to be refused with the dataset still in insert, so
        // the user can go on typing in the same record.
        Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\""), mrOk);
        f->tbGravar->Click();
        EXPECT_EQ(q->State(), dsInsert);
        Digita(f->DBEdit1, QStringLiteral("zona oeste"));
        f->tbGravar->Click();
        EXPECT_EQ(q->State(), dsBrowse);
        // The seeded rows hold codes 1 and 2 and the sequence stands at 2, so the new record gets
        // 3. The refused save just before did not use up a number.
        EXPECT_EQ(q->Fields(0).AsInteger(), 3);
        EXPECT_EQ(Descricao(r, 3), QStringLiteral("ZONA OESTE"));
        EXPECT_EQ(f->PanelCodigo->Caption(),
                  QStringLiteral(" Código => ") + QString::fromUtf8(r.codigo3));
        EXPECT_TRUE(f->tbExcluir->Enabled());

        f->tbAlterar->Click();
        Digita(f->DBEdit1, QStringLiteral("zona oeste ii"));
        f->tbGravar->Click();
        EXPECT_EQ(q->State(), dsBrowse);
        EXPECT_EQ(Descricao(r, 3), QStringLiteral("ZONA OESTE II"));

        // The listing covers the whole register, not the record on screen: the two seeded rows and
        // the one just inserted make 3. Returning mrCancel leaves the dialog without printing.
        dialogs.AnswerForm("TFormImpr", [&r](TForm &form) -> TModalResult {
            auto &impr = dynamic_cast<TFormImpr &>(form);
            EXPECT_EQ(impr.TituloListagem, QString::fromUtf8(r.titulo));
            QStringList linhas;
            for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
                linhas << impr.Query1->Fields(0).AsString();
            EXPECT_EQ(linhas.size(), 3);
            return mrCancel;
        });
        f->tbListagem->Click();

        // Code 1 is the one the locality uses (route and place); activity branches have none.
        Busca(*f, r.codigo, 1);
        EXPECT_EQ(q->Fields(0).AsInteger(), 1);
        const QString primeiro = f->DBEdit1->Text();
        // An empty text means no refusal is expected here and the step is skipped. For routes and
        // places only the refusal is queued, so the check for use has to come before any delete
        // confirmation; a confirmation shown first would meet this answer and fail its text check.
        if (*r.rejeicao) {
            Responde(QString::fromUtf8(r.rejeicao), mrOk);
            f->tbExcluir->Click();
            EXPECT_EQ(Descricao(r, 1), primeiro);
        }

        // Code 2 is used by no locality. It is deleted twice over: answered No, the row must stay;
        // answered Yes, it must go.
        Busca(*f, r.codigo, 2);
        const QString segundo = f->DBEdit1->Text();
        Responde(QString::fromUtf8(r.oQue), mrNo);
        f->tbExcluir->Click();
        EXPECT_EQ(Descricao(r, 2), segundo);
        // The confirmation has to name the record by its quoted description as well as its kind.
        // Capturing by reference works because the dialog is answered during the click below,
        // while these variables still exist.
        dialogs.AnswerForm("TFormMens", [&](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(QString::fromUtf8(r.oQue)));
            EXPECT_TRUE(mens.DialogText().contains(u'"' + segundo + u'"'))
                << mens.DialogText().toStdString();
            return mrYes;
        });
        f->tbExcluir->Click();
        EXPECT_EQ(Descricao(r, 2), QStringLiteral("(nenhum)"));
        EXPECT_FALSE(dbvux().InTransaction());

        f->tbSair->Click();
        // The closed form is destroyed by a deferred delete, which normally waits for the event
        // loop. Sending these events by hand lets the next line see the pointer already null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(r.tela(), nullptr);
        EXPECT_FALSE(q->Active());
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// Esc while inserting asks before giving up; closing while editing asks whether to save.
TEST_F(FormCadastroVendaTest, DesistenciaEFechamento)
{
    TFormRota *f = Abre<TFormRota>(QStringLiteral("formrota"), [] { return FormRota.data(); });
    TQuery *q = DMVen->QueryRota;
    f->tbNovo->Click();
    Digita(f->DBEdit1, QStringLiteral("x"));
    // The two answers cover both outcomes of Esc: No keeps the insert with its text, Yes drops it
    // and returns to browse.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    QTest::keyClick(f->DBEdit1, Qt::Key_Escape);
    EXPECT_EQ(q->State(), dsInsert);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(f->DBEdit1, Qt::Key_Escape);
    EXPECT_EQ(q->State(), dsBrowse);

    Busca(*f, "rotacod", 2);
    f->tbAlterar->Click();
    Digita(f->DBEdit1, QStringLiteral("rota norte"));
    // Answering Yes has to save first and close afterwards. The form no longer exists by then, so
    // the new name is read from the database.
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrYes);
    f->tbSair->Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormRota.isNull());
    EXPECT_EQ(Descricao(Registros[0], 2), QStringLiteral("ROTA NORTE"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A region takes a supervisor (job function "SP") who heads no region yet, by code or from the
// list, and is named after him; it is deleted after the confirmation alone.
TEST_F(FormCadastroVendaTest, RegionalDoSupervisor)
{
    TFormReg *f = Abre<TFormReg>(QStringLiteral("formreg"), [] { return FormReg.data(); });
    TQuery *q = DMVen->QueryReg;
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Manutenção de Regionais")));
    // The supervisor button follows the dataset's state: off while browsing, on during an insert
    // and off again after the save.
    EXPECT_FALSE(f->bbSup->Enabled());

    f->tbNovo->Click();
    EXPECT_EQ(QApplication::focusWidget(), f->DBEdit1);
    EXPECT_TRUE(f->bbSup->Enabled());

    // Neither the seller nor the supervisor of region 1 is found; the list offers only Ana.
    for (int codigo : {Carlos, Bruno}) {
        SCOPED_TRACE(codigo);
        // Queued anew for each code, since an unknown code opens the list once. Carlos is out
        // because his function is VE and Bruno because he heads region 1, which leaves Ana alone.
        dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL &>(form);
            QList<int> codigos;
            for (d.QueryLoc->First(); !d.QueryLoc->Eof(); d.QueryLoc->Next())
                codigos << d.QueryLoc->Fields(0).AsInteger();
            EXPECT_EQ(codigos, QList<int>({Ana}));
            return mrCancel;
        });
        Digita(f->DBEdit1, QString::number(codigo));
        // Moving the focus away from the code field is what starts the lookup. The list is then
        // cancelled, so both names have to stay empty.
        f->EditRegDes->setFocus();
        EXPECT_EQ(f->EditSupDes->Text(), QString());
        EXPECT_EQ(f->EditRegDes->Text(), QString());
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }

    // The code left after the list was closed without a choice is not saved.
    EXPECT_EQ(f->DBEdit1->Text(), QString::number(Bruno));
    // Bruno's code is still in the field, so the save has to check the supervisor again instead of
    // relying on the lookup. The insert stays open and region 1 remains the sole row.
    Responde(QStringLiteral("Supervisor não encontrado ou já responsável por outra Regional."),
             mrOk);
    f->tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from reg")).AsInteger(), 1);

    // The button opens the same list as a failed lookup. Here a row is chosen by the grid's
    // double-click handler, which fills the code and both names.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(form);
        EXPECT_TRUE(d.QueryLoc->Locate(QStringLiteral("funparcod"), Variant(Ana)));
        d.DBGridBDblClick(d.DBGridB);
        return mrNone;
    });
    QTest::mouseClick(f->bbSup, Qt::LeftButton);
    EXPECT_EQ(f->DBEdit1->Text(), QString::number(Ana));
    EXPECT_EQ(f->EditSupDes->Text(), QStringLiteral("ANA LIMA"));
    EXPECT_EQ(f->EditRegDes->Text(), QStringLiteral("REGIONAL ANA LIMA"));
    f->tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(q->FieldByName(QStringLiteral("regcod")).AsInteger(), 2);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select regfunparcod from reg where regcod = 2"))
                  .AsInteger(),
              Ana);
    EXPECT_FALSE(f->bbSup->Enabled());

    // The search finds the regions by their names.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        // Ana's region has code 2 and Bruno's code 1, yet hers is expected first, so the list goes
        // by name and not by code.
        auto &d = dynamic_cast<TFormL2 &>(form);
        QStringList nomes;
        for (d.Consulta()->First(); !d.Consulta()->Eof(); d.Consulta()->Next())
            nomes << d.Consulta()->Fields(1).AsString();
        EXPECT_EQ(nomes, QStringList({"REGIONAL ANA LIMA", "REGIONAL BRUNO COSTA"}));
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("regcod"), Variant(1)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f->tbBuscar->Click();
    EXPECT_EQ(f->EditRegDes->Text(), QStringLiteral("REGIONAL BRUNO COSTA"));
    EXPECT_EQ(f->EditSupDes->Text(), QStringLiteral("BRUNO COSTA"));

    // Deleting a region asks only for the confirmation, naming it.
    Busca(*f, "regcod", 2);
    EXPECT_EQ(f->EditRegDes->Text(), QStringLiteral("REGIONAL ANA LIMA"));
    // The kind and the quoted name stand on two lines, hence the CR LF inside the expected text.
    Responde(QStringLiteral("a Regional\r\n\"REGIONAL ANA LIMA\""), mrYes);
    f->tbExcluir->Click();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from reg")).AsInteger(), 1);

    // Ana is free again: found by code.
    f->tbNovo->Click();
    Digita(f->DBEdit1, QString::number(Ana));
    f->EditRegDes->setFocus();
    EXPECT_EQ(f->EditSupDes->Text(), QStringLiteral("ANA LIMA"));
    EXPECT_EQ(f->EditRegDes->Text(), QStringLiteral("REGIONAL ANA LIMA"));
    f->tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from reg")).AsInteger(), 2);

    // Altered and saved with its own supervisor: no refusal.
    f->tbAlterar->Click();
    EXPECT_EQ(q->State(), dsEdit);
    f->tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A branch a client uses: the database refuses its delete, the user reads why in Portuguese
// and the branch stays.
TEST_F(FormCadastroVendaTest, RamoUsadoPorClienteNaoEExcluido)
{
    // SetUp removes this client from cli but not from par, so the person may already be there on a
    // repeated run.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (5201, "
                              "'MERCADO', '4') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod, cliracod) values (5201, 1)"));
    TFormCadastroVenda *f = Abre<TFormCadastroVenda>(
        QStringLiteral("formra"), [] { return static_cast<TFormCadastroVenda *>(FormRA.data()); });
    ASSERT_NE(f, nullptr);
    Busca(*f, "racod", 1);
    // Two dialogs in order: the confirmation comes first and the refusal second. Routes and places
    // work the other way, because there the use is found before asking, while here it is the
    // database that rejects the delete.
    Responde(QStringLiteral("o Ramo de Atividade"), mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. Registro está sendo utilizado em Clientes!"),
             mrOk);
    f->tbExcluir->Click();
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select count(*) from ra where racod = 1")).AsInteger(), 1);
    // The screen still stands on the branch, and the failed delete has left no transaction open.
    EXPECT_EQ(f->DBEdit1->DataSource()->DataSet()->FieldByName(QStringLiteral("racod")).AsInteger(),
              1);
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
