/*
 * Runs the fiscal-operation-code screen against a real database through its menu key, mouse clicks
 * and typed text, from opening to deletion and a save that fails halfway. The fixture rebuilds the
 * session, the screen registry, the error handler and three known rows before each test, and
 * undoes the global part afterwards. Dialogs are scripted ahead of the action that opens them, and
 * most tests end by checking that no script is left over. Stored values are read by a separate
 * select, apart from what the controls show, because the description, the return code and the row
 * itself can each go wrong on their own.
 */
#include "registrations/FormCFOP.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/RegistroTelasCadastros.h"
#include "shell/DMComp.h"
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

// Much of what the tests touch is global: the session, the registry, the open-forms list, the
// application's handler and the database. SetUp therefore starts from a reset instead of trusting
// the previous test, and TearDown puts the shared parts back.
class FormCFOPTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        // Turns a scripting failure, reported as text, into a test failure. It is non-fatal, so
        // the test goes on and its later checks still report.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        // The main data module's handler, as the program has it until the main form opens.
        Application().OnException = [](QObject *, const Exception &e) {
            // The exception's text becomes a message with its flag, shown in the same kind of
            // dialog the tests script. A database error after a click can thus be answered like
            // any other message.
            const TTraducaoExcecao t = TraduzExcecao(e.Message());
            MostraMensagem(t.Mensagem, t.Flag);
        };
        ReiniciaSessao();
        // Set after the session is reset and before a screen is opened, so the rights the screen
        // reads belong to this login.
        Sessao.Login = LoginSuporte; // every right
        // Emptied before being filled, so that a registration left by another test does not mix
        // with these.
        LimpaRegistroTelas();
        RegistrarTelasCadastros();
        // Dropped here as well as in TearDown, because a run cut short would leave the trigger in
        // the database and affect the updates of later tests.
        ExecutaSQL(QStringLiteral("drop trigger if exists cfop_falha on cfop"));
        // gt rows name a CFOP in gtcfopcod, so they go before the rows they refer to.
        ExecutaSQL(QStringLiteral("delete from gt"));
        ExecutaSQL(QStringLiteral("delete from cfop"));
        // Of the three rows only 5102 has a return CFOP, 1202, so it shows a filled return
        // description and 6102 an empty one. 6102 is the row most tests alter.
        ExecutaSQL(QStringLiteral(
            "insert into cfop (cfopcod, cfopnat, cfoporig, cfopdes, cfop_devolucao) values "
            "(5102, 'S', 'E', 'VENDA DE MERCADORIA', 1202), "
            "(1202, 'E', 'E', 'DEVOLUCAO DE VENDA', null), "
            "(6102, 'S', 'I', 'VENDA INTERESTADUAL', null)"));
    }

    void TearDown() override
    {
        // The screen goes while the list of forms and the registry still exist. The pointer is
        // null here if the test closed the screen and ran its deferred deletion.
        if (FormCFOP)
            delete FormCFOP.data();
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        // Runs the deletions still waiting, so that no form from this test lives on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ExecutaSQL(QStringLiteral("drop trigger if exists cfop_falha on cfop"));
        // The application object outlives the fixture, so the handler is removed to keep it from
        // acting in other suites.
        Application().OnException = nullptr;
        ReiniciaSessao();
    }

    // Opened as the menu opens it, active so that focus and keys behave as with a user.
    TFormCFOP &AbreTela() { return AbreTelaAtiva(QStringLiteral("formcfop"), FormCFOP); }

    // Loads a code directly, without the search dialog. The query is closed first because a new
    // parameter value counts only from the next opening.
    static void Busca(TFormCFOP &f, int codigo)
    {
        TQuery *q = f.QueryCFOP;
        q->Close();
        q->Params()[0].SetValue(Variant(codigo));
        q->Open();
    }

    // A user's click: an error goes to the application's handler.
    // A click on the item's circle.
    static void Escolhe(TDBRadioGroup *grupo, int item)
    {
        // Items count from 0 in the order they are shown: item 1 of Natureza is "Saída" and item 2
        // of Origem is "Fora do País".
        QRadioButton *botao = grupo->Buttons(item);
        // The point is given because a click without one lands in the widget's centre, and in a
        // wide radio button that may lie beyond the text, where Qt does not react.
        QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(6, botao->height() / 2));
    }

    // Replaces a control's content as a user would. Taking the focus also makes the previous
    // control lose it, which can trigger that control's lookup. The old text is selected so that
    // typing overwrites it: 7101 typed over 5102 gives 7101, where otherwise it would meet the
    // four-character limit. A control of another type gets the text with no selection.
    static void Digita(QWidget *controle, const QString &texto)
    {
        controle->setFocus();
        if (auto *memo = dynamic_cast<TMemo *>(controle))
            memo->selectAll();
        else if (auto *edit = dynamic_cast<TDBEdit *>(controle))
            edit->SelectAll();
        TypeText(controle, texto);
    }

    // Reads one stored column as text. A column name cannot be a query parameter, so it is put
    // into the statement, and callers pass fixed names. The cast lets numeric columns share
    // coalesce with the '(nenhum)' text. That text stands for a missing row and for a null column
    // alike: Coluna("cfop_devolucao", 7101) gives it although row 7101 exists.
    static QString Coluna(const char *coluna, int codigo)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce((select %1::text from cfop where cfopcod = :0), "
                           "'(nenhum)')")
                .arg(QString::fromLatin1(coluna)),
            codigo));
    }

    void Responde(const QString &texto, TModalResult resultado, int flag = 0)
    {
        // The script runs later, during the click, so text, result and flag are captured by value.
        // Only the end of the message is compared, which leaves room for words before it.
        dialogs.AnswerForm("TFormMens", [texto, resultado, flag](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(texto)) << mens.DialogText().toStdString();
            // The caption is checked only when a warning was announced; with the default flag 0 it
            // goes unchecked.
            if (flag == MENS_ADVERTENCIA) {
                EXPECT_EQ(mens.Caption(), QStringLiteral("Mensagem de Advertência"));
            }
            return resultado;
        });
    }

    // The codes a listing dialog offers.
    void CodigosListagem(QStringList &codigos)
    {
        // The list is captured by reference and filled when the dialog opens, so it has to outlive
        // that moment. Codes are appended, so a caller using it again clears it first. Cancelling
        // makes no choice.
        dialogs.AnswerForm("TFormL", [&codigos](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL &>(form);
            for (d.QueryLoc->First(); !d.QueryLoc->Eof(); d.QueryLoc->Next())
                codigos << d.QueryLoc->Fields(0).AsString();
            return mrCancel;
        });
    }

    // Belongs to the fixture object, which is new for each test, so answers are not shared between
    // tests.
    TScriptedDialogs dialogs;
};

// Follows one instance from opening to closing. The initial state is checked before the search
// loads a row, because the search changes which buttons are enabled.
TEST_F(FormCFOPTest, TelaAbertaPeloMenuComSeusTextosListagemEBusca)
{
    TFormCFOP &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(
        QStringLiteral("Manutenção de C.F.O.P.s - Códigos Fiscais de Operações")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("Cadastro de CFOP"));
    EXPECT_TRUE(f.QueryCFOP->Active());
    EXPECT_TRUE(f.QueryCFOP->IsEmpty());
    // With AutoEdit off, typing in a bound control does not start an edit; the Alter button has to
    // do it.
    EXPECT_FALSE(f.DsCFOP->AutoEdit());
    // All three rights are held, so a button found disabled below is disabled by the state of the
    // query, not by a lack of rights.
    EXPECT_TRUE(f.DireitoIncluirTela() && f.DireitoAlterarTela() && f.DireitoExcluirTela());

    struct Botao
    {
        TToolButton *botao;
        const char *caption;
        // Expected state with no row loaded: there is nothing to alter, delete or save, while New,
        // Search, List, Help and Exit work.
        bool habilitado;
    };
    for (const Botao &b : std::vector<Botao>{{f.tbNovo, "&Novo", true},
                                             {f.tbAlterar, "&Alterar", false},
                                             {f.tbGravar, "&Gravar", false},
                                             {f.tbExcluir, "&Excluir", false},
                                             {f.tbBuscar, "&Buscar", true},
                                             {f.tbListagem, "&Listar", true},
                                             {f.tbAjuda, "A&juda", true},
                                             {f.tbSair, "&Sair", true}}) {
        EXPECT_EQ(b.botao->Caption(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.botao->Enabled(), b.habilitado) << b.caption;
    }
    EXPECT_EQ(f.GroupBoxCodigo->Caption(), QStringLiteral("Código"));
    EXPECT_EQ(f.GroupBoxDescricao->Caption(), QStringLiteral("Descrição"));
    EXPECT_EQ(f.GroupBoxCFOPDev->Caption(), QStringLiteral("CFOP de Devolução"));
    EXPECT_EQ(f.DBRadioGroupNatureza->Caption(), QStringLiteral("Natureza"));
    // The order of the items fixes the index of the stored letter: 'E' is 0 and 'S' is 1. The
    // list's text ends each item with a line break, the last one included.
    EXPECT_EQ(f.DBRadioGroupNatureza->Items().Text(), QStringLiteral("Entrada\r\nSaída\r\n"));
    EXPECT_EQ(f.DBRadioGroupOrigem->Caption(), QStringLiteral("Origem"));
    EXPECT_EQ(f.DBRadioGroupOrigem->Items().Text(),
              QStringLiteral("Estadual\r\nInterestadual\r\nFora do País\r\n"));
    EXPECT_EQ(f.DBEdit2->MaxLength(), 4);
    EXPECT_EQ(f.DBEdit7->MaxLength(), 9);
    EXPECT_EQ(f.bbCFOPDev->property("balaoCorpo").toString(),
              QStringLiteral("Listagem de CFOP's de devolução"));
    // Outside an insert or an edit the lookup button is off and the memo is closed to typing; both
    // open once the user starts one.
    EXPECT_FALSE(f.bbCFOPDev->Enabled());
    EXPECT_TRUE(f.MemoDes->ReadOnly());
    EXPECT_TRUE(f.EditCFOPDevDes->ReadOnly());

    // One instance: the key brings the open screen back.
    TFormCFOP *primeira = &f;
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formcfop")));
    EXPECT_EQ(FormCFOP.data(), primeira);

    // Help context 29, by the button and by F1.
    Responde(QStringLiteral("Ajuda não disponível para este tópico (29)."), mrOk);
    Clica(f.tbAjuda);
    Responde(QStringLiteral("Ajuda não disponível para este tópico (29)."), mrOk);
    // The key goes to the form itself, so the help has to come from there and not from a focused
    // button.
    QTest::keyClick(&f, Qt::Key_F1);

    // The listing of every code by description.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Códigos Fiscais de Operações"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(0).AsString() + u' ' + impr.Query1->Fields(1).AsString();
        // The rows are expected in order of description, code first in each line.
        EXPECT_EQ(linhas, QStringList({"1202 DEVOLUCAO DE VENDA", "5102 VENDA DE MERCADORIA",
                                       "6102 VENDA INTERESTADUAL"}));
        return mrCancel;
    });
    Clica(f.tbListagem);

    // The search by description reopens the screen on the chosen code: its description in
    // the memo, its return CFOP's beside the code.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        // Locate places the cursor on 5102 and the Enter sent to the grid chooses it; returning
        // mrNone leaves the outcome to the form.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("cfopcod"), Variant(5102)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    Clica(f.tbBuscar);
    EXPECT_EQ(f.QueryCFOP->FieldByName(QStringLiteral("cfopcod")).AsInteger(), 5102);
    EXPECT_EQ(f.DBEdit2->Text(), QStringLiteral("5102"));
    EXPECT_EQ(f.MemoDes->Text(), QStringLiteral("VENDA DE MERCADORIA"));
    EXPECT_TRUE(f.MemoDes->ReadOnly());
    // This text belongs to another row: 5102 stores 1202 as its return code, and the description
    // shown is that of 1202.
    EXPECT_EQ(f.EditCFOPDevDes->Text(), QStringLiteral("DEVOLUCAO DE VENDA"));
    // The stored 'S' and 'E' of 5102 appear as items 1 and 0.
    EXPECT_EQ(f.DBRadioGroupNatureza->ItemIndex(), 1);
    EXPECT_EQ(f.DBRadioGroupOrigem->ItemIndex(), 0);
    EXPECT_TRUE(f.tbAlterar->Enabled());
    EXPECT_TRUE(f.tbExcluir->Enabled());

    // Another code: the memo and the return description follow it.
    Busca(f, 6102);
    EXPECT_EQ(f.MemoDes->Text(), QStringLiteral("VENDA INTERESTADUAL"));
    // 6102 has no return code, so the description shown for 5102 must be cleared and not left
    // behind.
    EXPECT_TRUE(f.EditCFOPDevDes->Text().isEmpty());

    // Closed, the screen's variable is cleared.
    Clica(f.tbSair);
    // Carries out a deletion posted by the closing, which would otherwise wait for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormCFOP.isNull());
}

// A new code starts as entry within the state; a code already registered is refused; the
// memo is written with the row.
TEST_F(FormCFOPTest, InclusaoComCodigoDigitadoUnico)
{
    TFormCFOP &f = AbreTela();
    TQuery *q = f.QueryCFOP;

    // Filled on purpose, so that finding it empty after the click proves that New cleared it.
    CodigoLookupAtual = QStringLiteral("999");
    Clica(f.tbNovo);
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEdit2);
    EXPECT_TRUE(CodigoLookupAtual.isEmpty());
    EXPECT_EQ(q->FieldByName(QStringLiteral("cfopnat")).AsString(), QStringLiteral("E"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("cfoporig")).AsString(), QStringLiteral("E"));
    EXPECT_EQ(f.DBRadioGroupNatureza->ItemIndex(), 0);
    EXPECT_EQ(f.DBRadioGroupOrigem->ItemIndex(), 0);
    EXPECT_FALSE(f.MemoDes->ReadOnly());
    EXPECT_TRUE(f.MemoDes->Text().isEmpty());
    EXPECT_TRUE(f.bbCFOPDev->Enabled());
    EXPECT_TRUE(f.tbGravar->Enabled());
    // While a row is being inserted a second one cannot be started.
    EXPECT_FALSE(f.tbNovo->Enabled());
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Incluindo"));

    Digita(f.DBEdit2, QStringLiteral("5102"));
    Escolhe(f.DBRadioGroupNatureza, 1);
    Escolhe(f.DBRadioGroupOrigem, 2);
    // Typed in small letters and stored as EXPORTACAO below, so the test also covers the change to
    // capitals.
    Digita(f.MemoDes, QStringLiteral("exportacao"));
    Responde(QStringLiteral("Código Fiscal de Operação já cadastrado."), mrOk, MENS_ADVERTENCIA);
    Clica(f.tbGravar);
    // The insert survives the refusal. Only the code is typed again, and the nature, origin and
    // description chosen before are saved with 7101.
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(Coluna("cfopdes", 5102), QStringLiteral("VENDA DE MERCADORIA"));

    Digita(f.DBEdit2, QStringLiteral("7101"));
    Clica(f.tbGravar);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Coluna("cfopnat", 7101), QStringLiteral("S"));
    EXPECT_EQ(Coluna("cfoporig", 7101), QStringLiteral("F"));
    EXPECT_EQ(Coluna("cfopdes", 7101), QStringLiteral("EXPORTACAO"));
    // The row exists, so here "(nenhum)" means that the return code was left null.
    EXPECT_EQ(Coluna("cfop_devolucao", 7101), QStringLiteral("(nenhum)"));
    EXPECT_TRUE(f.MemoDes->ReadOnly());
    EXPECT_FALSE(f.bbCFOPDev->Enabled());
    // The description the screen keeps aside has to follow the one just saved.
    EXPECT_EQ(f.DescricaoMemorizada(), QStringLiteral("EXPORTACAO"));
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));

    // Without a code the post stops at the required field.
    Clica(f.tbNovo);
    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Código\""), mrOk);
    Clica(f.tbGravar);
    // The required field stops the save before anything is written, and the row stays open for the
    // user to complete.
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Altering without changing the code saves without the duplicate check (any message would
// fail the test); a description changed alone is saved; changing the code into an existing one
// is refused, into a new one moves the row with its description.
TEST_F(FormCFOPTest, AlteracaoDoCodigoEDaDescricao)
{
    TFormCFOP &f = AbreTela();
    TQuery *q = f.QueryCFOP;
    Busca(f, 6102);

    Clica(f.tbAlterar);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    EXPECT_FALSE(f.MemoDes->ReadOnly());
    // Only the memo changes here, and the save still has to notice it and write the description.
    Digita(f.MemoDes, QStringLiteral("venda fora do estado"));
    Clica(f.tbGravar);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Coluna("cfopdes", 6102), QStringLiteral("VENDA FORA DO ESTADO"));

    Clica(f.tbAlterar);
    // The opposite case: only a bound field changes, and the description has to come through the
    // save unaltered.
    Escolhe(f.DBRadioGroupNatureza, 0);
    Clica(f.tbGravar);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Coluna("cfopnat", 6102), QStringLiteral("E"));
    EXPECT_EQ(Coluna("cfopdes", 6102), QStringLiteral("VENDA FORA DO ESTADO"));

    Clica(f.tbAlterar);
    Digita(f.DBEdit2, QStringLiteral("5102"));
    Responde(QStringLiteral("Código Fiscal de Operação já cadastrado."), mrOk, MENS_ADVERTENCIA);
    Clica(f.tbGravar);
    // Refused, the row stays in edit, so another code can be typed at once without pressing Alter
    // again.
    EXPECT_EQ(q->State(), dsEdit);
    Digita(f.DBEdit2, QStringLiteral("6108"));
    Clica(f.tbGravar);
    EXPECT_EQ(q->State(), dsBrowse);
    // The row moves from 6102 to 6108 and no copy stays under the old code.
    EXPECT_EQ(Coluna("cfopdes", 6102), QStringLiteral("(nenhum)"));
    EXPECT_EQ(Coluna("cfopdes", 6108), QStringLiteral("VENDA FORA DO ESTADO"));
    // The refused attempt to become 5102 must not have touched the real 5102.
    EXPECT_EQ(Coluna("cfopdes", 5102), QStringLiteral("VENDA DE MERCADORIA"));

    // Given up, the memo shows the saved description again.
    Clica(f.tbAlterar);
    Digita(f.MemoDes, QStringLiteral("descartado"));
    // Escape during an edit asks first; the answer Yes drops the change.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(q->State(), dsBrowse);
    // The memo has to be reloaded with the saved text, since "descartado" was still in it when the
    // edit was given up.
    EXPECT_EQ(f.MemoDes->Text(), QStringLiteral("VENDA FORA DO ESTADO"));
    EXPECT_TRUE(f.MemoDes->ReadOnly());
    EXPECT_EQ(Coluna("cfopdes", 6108), QStringLiteral("VENDA FORA DO ESTADO"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The return CFOP is looked up by code and listed, never offering the CFOP being edited.
TEST_F(FormCFOPTest, CFOPDeDevolucaoNuncaOfereceOProprio)
{
    TFormCFOP &f = AbreTela();
    TQuery *q = f.QueryCFOP;
    Busca(f, 6102);
    Clica(f.tbAlterar);

    Digita(f.DBEdit7, QStringLiteral("1202"));
    // Typing alone looks nothing up. The description appears only when the focus leaves the field,
    // which the next line causes.
    EXPECT_TRUE(f.EditCFOPDevDes->Text().isEmpty());
    f.MemoDes->setFocus();
    EXPECT_EQ(f.EditCFOPDevDes->Text(), QStringLiteral("DEVOLUCAO DE VENDA"));

    // Its own code is not found: the listing opens, without it.
    QStringList codigos;
    // Scripted before the code is typed, because the listing opens as soon as the focus leaves the
    // field.
    CodigosListagem(codigos);
    Digita(f.DBEdit7, QStringLiteral("6102"));
    f.MemoDes->setFocus();
    // Of the three rows, 6102 is the one being edited, which leaves 1202 and 5102 to offer.
    EXPECT_EQ(codigos, QStringList({"1202", "5102"}));

    // The button and a space open the same listing.
    for (const bool espaco : {false, true}) {
        // The helper appends, so without this the second pass would see the codes of the first as
        // well.
        codigos.clear();
        CodigosListagem(codigos);
        if (espaco) {
            f.DBEdit7->setFocus();
            QTest::keyClick(f.DBEdit7, Qt::Key_Space);
        } else {
            QTest::mouseClick(f.bbCFOPDev, Qt::LeftButton);
        }
        EXPECT_EQ(codigos, QStringList({"1202", "5102"})) << espaco;
    }

    // Chosen in the listing, the code and its description come back.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(form);
        // In this listing the code column goes by its heading, "Código", and not by the table's
        // column name.
        EXPECT_TRUE(d.QueryLoc->Locate(QStringLiteral("Código"), Variant(5102)));
        // Calls the grid's double-click handler directly on the located row, which chooses it and
        // lets the form set its own result.
        d.DBGridBDblClick(d.DBGridB);
        return mrNone;
    });
    QTest::mouseClick(f.bbCFOPDev, Qt::LeftButton);
    EXPECT_EQ(f.DBEdit7->Text(), QStringLiteral("5102"));
    EXPECT_EQ(f.EditCFOPDevDes->Text(), QStringLiteral("VENDA DE MERCADORIA"));
    Clica(f.tbGravar);
    EXPECT_EQ(q->State(), dsBrowse);
    // Shows that the chosen code was bound to the row and saved, not only displayed.
    EXPECT_EQ(Coluna("cfop_devolucao", 6102), QStringLiteral("5102"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A return CFOP whose lookup found nothing (the list closed without a choice) is refused on
// saving with the "inexistente" message; the row stays in edit and nothing is written.
TEST_F(FormCFOPTest, CFOPDeDevolucaoInexistenteRecusadoAoGravar)
{
    TFormCFOP &f = AbreTela();
    TQuery *q = f.QueryCFOP;
    Busca(f, 6102);
    // Kept for comparison after the refusal; for 6102 it is "(nenhum)", as the row starts without
    // a return code.
    const QString antes = Coluna("cfop_devolucao", 6102);
    Clica(f.tbAlterar);
    // Closing the listing without a choice leaves the unknown code in the field, which is the
    // state the save has to refuse.
    dialogs.AnswerForm("TFormL", [](TForm &) -> TModalResult { return mrCancel; });
    Digita(f.DBEdit7, QStringLiteral("9999"));
    f.MemoDes->setFocus();
    EXPECT_EQ(f.DBEdit7->Text(), QStringLiteral("9999"));
    QString mensagem;
    try {
        // Click is called directly so that the exception reaches this try. Clica would hand it to
        // the application's handler and show a message instead.
        f.tbGravar->Click();
        ADD_FAILURE() << "saved";
    } catch (const Exception &e) {
        mensagem = e.Message();
    }
    EXPECT_TRUE(mensagem.contains(QStringLiteral("inexistente"))) << mensagem.toStdString();
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(Coluna("cfop_devolucao", 6102), antes);
    // Ends the edit before TearDown, so the screen is not deleted with a change still open.
    q->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A CFOP a tax group uses stays (no question asked); an unused one goes after the question.
TEST_F(FormCFOPTest, ExclusaoRecusadaQuandoUsadoEmGrupoDeTributacao)
{
    ExecutaSQL(QStringLiteral("insert into gt (gtcfopcod) values (5102)"));
    TFormCFOP &f = AbreTela();
    TQuery *q = f.QueryCFOP;

    Busca(f, 5102);
    // Written out instead of using Responde because the caption checked is that of an information
    // message. With this single script, a question before the refusal would not match.
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(QStringLiteral(
            "Exclusão Rejeitada. C.F.O.P. está sendo utilizado em Grupos de Tributações!")))
            << mens.DialogText().toStdString();
        EXPECT_EQ(mens.Caption(), QStringLiteral("Mensagem de Informação"));
        return mrOk;
    });
    Clica(f.tbExcluir);
    EXPECT_EQ(Coluna("cfopdes", 5102), QStringLiteral("VENDA DE MERCADORIA"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("cfopcod")).AsInteger(), 5102);

    const QString pergunta = QStringLiteral(
        "tem certeza que deseja excluir o Código Fiscal de Operação\r\n\"VENDA INTERESTADUAL\"?");
    Busca(f, 6102);
    // After No, the same row is still loaded, so the second attempt needs no new search.
    Responde(pergunta, mrNo);
    Clica(f.tbExcluir);
    EXPECT_EQ(Coluna("cfopdes", 6102), QStringLiteral("VENDA INTERESTADUAL"));

    Responde(pergunta, mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(Coluna("cfopdes", 6102), QStringLiteral("(nenhum)"));
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_FALSE(q->UpdatesPending());
    // The description has to leave the memo along with its row.
    EXPECT_TRUE(f.MemoDes->Text().isEmpty());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A save that fails while writing the description leaves nothing of the row in the database:
// the error reaches the application's handler and the row stays in insert, typed data kept,
// to be saved again or given up.
TEST_F(FormCFOPTest, FalhaAoGravarDesfazTudoEMantemOsDados)
{
    // The failure is set off by the text 'FALHA', in capitals because the memo stores what is
    // typed that way. "or replace" lets the function be created again, as the fixture drops only
    // the trigger.
    ExecutaSQL(QStringLiteral(
        "create or replace function cfop_falha() returns trigger language plpgsql as $$ "
        "begin if new.cfopdes = 'FALHA' then raise exception 'descricao recusada'; end if; "
        "return new; end $$"));
    // It fires on update and not on insert. The row is therefore already inserted when its
    // description is refused, and only a rollback can remove it again.
    ExecutaSQL(QStringLiteral("create trigger cfop_falha before update on cfop for each row "
                              "execute function cfop_falha()"));
    TFormCFOP &f = AbreTela();
    TQuery *q = f.QueryCFOP;

    Clica(f.tbNovo);
    Digita(f.DBEdit2, QStringLiteral("5405"));
    Digita(f.MemoDes, QStringLiteral("falha"));
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        // The database's own text is expected inside the message, turned to capitals.
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Ocorreu o seguinte erro:")) &&
                    mens.DialogText().contains(QStringLiteral("DESCRICAO RECUSADA")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    Clica(f.tbGravar);
    EXPECT_EQ(Coluna("cfopcod", 5405), QStringLiteral("(nenhum)"));
    // The query is expected in edit, with the code and description just typed still on the screen.
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(f.DBEdit2->Text(), QStringLiteral("5405"));
    EXPECT_EQ(f.MemoDes->Text(), QStringLiteral("FALHA"));
    EXPECT_FALSE(f.MemoDes->ReadOnly());
    // The failed save has to let go of the transaction, so that the next save can open its own.
    EXPECT_FALSE(TControleTransacao::Dono());

    // The trigger is still in place; this save passes because the description is no longer the
    // refused one.
    Digita(f.MemoDes, QStringLiteral("substituicao tributaria"));
    Clica(f.tbGravar);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Coluna("cfopdes", 5405), QStringLiteral("SUBSTITUICAO TRIBUTARIA"));
    // The first attempt also tried to insert 5405, so the count shows that the retry did not store
    // it twice.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cfop where cfopcod = 5405"))
                  .AsInteger(),
              1);

    // Failed and given up: nothing stays pending and nothing is written later.
    Clica(f.tbNovo);
    Digita(f.DBEdit2, QStringLiteral("5949"));
    Digita(f.MemoDes, QStringLiteral("falha"));
    // This form of the script gives only the result. The message itself was already checked in the
    // first failure.
    dialogs.AnswerForm("TFormMens", mrOk);
    Clica(f.tbGravar);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(q->State(), dsBrowse);
    // An insert still pending here could be written by a later save, so giving up has to empty the
    // pending changes too.
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Coluna("cfopcod", 5949), QStringLiteral("(nenhum)"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
