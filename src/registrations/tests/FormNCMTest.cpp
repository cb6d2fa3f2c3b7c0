/*
 * Drives the NCM maintenance screen as a user would, by menu key, typed text and button clicks,
 * against a test database. Each test starts from the same three rows, then checks both sides of an
 * action: the state of the screen's query and the rows read back with separate SQL. Message boxes
 * and modal forms open inside a click, so their answers are queued before it. The open screen is
 * reached through the shared FormNCM pointer, which teardown empties so that the next test opens a
 * screen of its own.
 */
#include "registrations/FormNCM.h"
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
#include "platform/ui/DBEdit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/RegistroTelasCadastros.h"
#include "shell/MenuClassico.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FormNCMTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so all its tests share the connection.
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        // The rights row goes first because one left behind would change which buttons are
        // enabled. Clearing proncm on every product leaves no number in use, so a refusal for use
        // can only come from a product the test inserts itself.
        IniciaSessaoTeste();
        ExecutaSQL(QStringLiteral("delete from priv where privmenuform = 'formncm'"));
        ExecutaSQL(QStringLiteral("update pro set proncm = null"));
        ExecutaSQL(QStringLiteral("delete from ncm"));
        ExecutaSQL(QStringLiteral("insert into ncm (ncmnum, ncmdes) values "
                                  "('22021000', 'AGUAS MINERAIS'), "
                                  "('04012010', 'LEITE UHT'), "
                                  "('19053100', 'BISCOITOS')"));
    }

    void TearDown() override
    {
        // A test that stops before closing the screen leaves it open, so it is deleted here; after
        // a normal close the pointer is already null.
        if (FormNCM)
            delete FormNCM.data();
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // SetUp clears the product's number but keeps its row, so the row itself has to be removed
        // here.
        ExecutaSQL(QStringLiteral("delete from pro where procod = 990001"));
        ExecutaSQL(QStringLiteral("delete from priv where privmenuform = 'formncm'"));
        Application().OnException = nullptr;
        ReiniciaSessao();
    }

    // Opened as the menu opens it, active so that focus and keys behave as with a user.
    TFormNCM &AbreTela() { return AbreTelaAtiva(QStringLiteral("formncm"), FormNCM); }

    // Loads one row by its number without the search dialog. The query is closed first so that
    // reopening it runs with the new parameter; a number not in the table leaves it open and
    // empty.
    static void Busca(TFormNCM &f, const QString &numero)
    {
        f.QueryNCM->Close();
        f.QueryNCM->Params()[0].SetValue(Variant(numero));
        f.QueryNCM->Open();
    }

    // Hides any free function of the same name inside the fixture and its tests, so every edit
    // here goes through DigitaOuApaga, including the case that types an empty number.
    static void Digita(TDBEdit *edit, const QString &texto) { DigitaOuApaga(edit, texto); }

    // Reads the table rather than the screen's query, so it shows only what was really written. A
    // missing number gives "(nenhum)", and so would a row whose description is null.
    static QString Descricao(const QString &numero)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce((select ncmdes from ncm where ncmnum = :0), "
                           "'(nenhum)')"),
            Variant(numero)));
    }

    static int Quantidade()
    {
        return RetornaValorSQL(QStringLiteral("select count(*) from ncm")).AsInteger();
    }

    void Responde(const QString &texto, TModalResult resultado)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    // GoogleTest builds a new fixture object for each test, so unused answers cannot leak into the
    // next one. Checking that none are pending at the end of a test proves that every expected
    // message appeared.
    TScriptedDialogs dialogs;
};

TEST_F(FormNCMTest, TelaAbertaPeloMenuListagemEBusca)
{
    TFormNCM &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de NCM")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("NCM [V13.06.25.1]"));
    EXPECT_TRUE(f.QueryNCM->Active());
    EXPECT_TRUE(f.QueryNCM->IsEmpty());
    EXPECT_TRUE(f.tbNovo->Enabled());
    // The query is open but holds no row, so there is nothing to alter or delete, and nothing is
    // being edited that could be saved.
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_EQ(f.QueryNCM->FieldByName(QStringLiteral("ncmcod")).DisplayLabel(),
              QStringLiteral("ID"));
    EXPECT_EQ(f.QueryNCM->FieldByName(QStringLiteral("ncmnum")).DisplayLabel(),
              QStringLiteral("Código"));
    EXPECT_EQ(f.QueryNCM->FieldByName(QStringLiteral("ncmdes")).DisplayLabel(),
              QStringLiteral("Descrição"));

    // One instance, whether from the form key or the classic menu's item.
    TFormNCM *primeira = &f;
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formncm")));
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("cancm")), TResultadoAbertura::Aberta);
    EXPECT_EQ(FormNCM.data(), primeira);

    // The listing of NCM: number and description of every row, by description.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        // The cast to a reference throws if another form opens, so the wrong dialog cannot pass
        // unnoticed.
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de NCM"));
        EXPECT_EQ(impr.Query1->FieldCount(), 2);
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(0).AsString() + u' ' + impr.Query1->Fields(1).AsString();
        // The expected order tells sorting by description from the alternatives: by number
        // 04012010 would come first, and in insertion order LEITE UHT would be second.
        EXPECT_EQ(linhas, QStringList({"22021000 AGUAS MINERAIS", "19053100 BISCOITOS",
                                       "04012010 LEITE UHT"}));
        return mrCancel;
    });
    f.tbListagem->Click();

    // The search by description reopens the screen on the chosen number.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        // This row is last in the order by description, so a search that ignored the cursor and
        // took the first row would show AGUAS MINERAIS instead.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("ncmnum"), Variant("04012010")));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack. Enter makes the choice in the grid, which is why the handler returns mrNone.
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.QueryNCM->FieldByName(QStringLiteral("ncmdes")).AsString(),
              QStringLiteral("LEITE UHT"));
    EXPECT_TRUE(f.tbAlterar->Enabled());
    EXPECT_TRUE(f.tbExcluir->Enabled());

    // Closed, the screen's variable is cleared.
    f.tbSair->Click();
    // Qt runs deferred deletions from the event loop, which the test never enters, so they are
    // flushed by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormNCM.isNull());
}

// A new number takes its key from the sequence; it must have eight characters (any) and be
// new; the refused save stays in insert with what was typed.
TEST_F(FormNCMTest, InclusaoExigeOitoCaracteresENumeroNovo)
{
    TFormNCM &f = AbreTela();
    TQuery *q = f.QueryNCM;

    // A stale lookup code is planted so that the check after the click proves that starting a new
    // row clears it.
    CodigoLookupAtual = QStringLiteral("999");
    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEdit2);
    EXPECT_TRUE(CodigoLookupAtual.isEmpty());
    EXPECT_EQ(q->FieldByName(QStringLiteral("ncmcod")).AsInteger(), 0);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Incluindo"));
    // Typed once, before the loop: each refused save must leave it in the row, which is checked on
    // every pass.
    Digita(f.DBEdit2, QStringLiteral("REFRIGERANTES"));

    struct Caso
    {
        const char *numero;
        const char *mensagem;
    };
    // Lengths 0, 7 and 9 surround the accepted 8, and the last case has the right length but is
    // taken. The nine-character number begins with 22021000, so cutting it to eight would bring
    // the duplicate message instead of the length one.
    for (const Caso &c : std::vector<Caso>{
             {"", "O código deve possuir 8 dígitos."},
             {"2202100", "O código deve possuir 8 dígitos."},
             {"220210000", "O código deve possuir 8 dígitos."},
             {"22021000", "NCM 22021000 já cadastrado."},
         }) {
        SCOPED_TRACE(c.numero);
        Digita(f.DBEdit1, QString::fromUtf8(c.numero));
        Responde(QString::fromUtf8(c.mensagem), mrOk);
        f.tbGravar->Click();
        EXPECT_EQ(q->State(), dsInsert);
        EXPECT_EQ(Quantidade(), 3);
        EXPECT_EQ(q->FieldByName(QStringLiteral("ncmdes")).AsString(),
                  QStringLiteral("REFRIGERANTES"));
    }

    // Read just before the accepted save, so numbers drawn earlier do not matter. It relies on the
    // sequence having been used already, since a never-used one hands out last_value itself, and
    // on nobody else drawing from it meanwhile.
    const int proximo =
        RetornaValorSQL(QStringLiteral("select last_value + 1 from ncm_codigo_seq")).AsInteger();
    Digita(f.DBEdit1, QStringLiteral("22021010"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Descricao(QStringLiteral("22021010")), QStringLiteral("REFRIGERANTES"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select ncmcod from ncm where ncmnum = '22021010'"))
                  .AsInteger(),
              proximo);
    // The row on screen must also carry the real key, replacing the 0 it showed while being
    // inserted.
    EXPECT_EQ(q->FieldByName(QStringLiteral("ncmcod")).AsInteger(), proximo);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));

    // The same number saved twice is refused the second time.
    f.tbNovo->Click();
    // No description is typed for this row, and the save is still accepted: only the number is
    // checked.
    Digita(f.DBEdit1, QStringLiteral("12345678"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    f.tbNovo->Click();
    Digita(f.DBEdit1, QStringLiteral("12345678"));
    Responde(QStringLiteral("NCM 12345678 já cadastrado."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    // Three initial rows plus 22021010 and one 12345678. The refused row stays in insert and is
    // reused below with another number.
    EXPECT_EQ(Quantidade(), 5);

    // Eight characters that are not all digits are accepted.
    Digita(f.DBEdit1, QStringLiteral("ABCD.123"));
    Digita(f.DBEdit2, QStringLiteral("OUTROS"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Descricao(QStringLiteral("ABCD.123")), QStringLiteral("OUTROS"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// An unused number can be altered, its description and its number, never into another row's
// number; a number a product uses is neither put in edit nor deleted.
TEST_F(FormNCMTest, AlteracaoEExclusaoRecusadasQuandoUsadoEmProduto)
{
    ExecutaSQL(QStringLiteral(
        "insert into pro (procod, prodes, proncm) values (990001, 'AGUA 500ML', '22021000')"));
    TFormNCM &f = AbreTela();
    TQuery *q = f.QueryNCM;
    // The same text is expected for altering and for deleting, although it speaks only of
    // deletion.
    const QString emUso =
        QStringLiteral("Exclusão Rejeitada. NCM está sendo utilizado em Produto!");

    Busca(f, QStringLiteral("22021000"));
    Responde(emUso, mrOk);
    f.tbAlterar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    // Only the refusal is queued, with no answer to a confirmation, so the check for use comes
    // before the question.
    Responde(emUso, mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(QStringLiteral("22021000")), QStringLiteral("AGUAS MINERAIS"));
    EXPECT_FALSE(q->IsEmpty());

    Busca(f, QStringLiteral("04012010"));
    f.tbAlterar->Click();
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    Digita(f.DBEdit1, QStringLiteral("19053100"));
    Responde(QStringLiteral("NCM 19053100 já cadastrado."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsEdit);
    Digita(f.DBEdit1, QStringLiteral("0401201"));
    Responde(QStringLiteral("O código deve possuir 8 dígitos."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsEdit);
    Digita(f.DBEdit1, QStringLiteral("04012090"));
    Digita(f.DBEdit2, QStringLiteral("LEITE LONGA VIDA"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    // The old number is gone, the new one is there and the count is still 3, so the row was
    // changed in place and not inserted again.
    EXPECT_EQ(Descricao(QStringLiteral("04012010")), QStringLiteral("(nenhum)"));
    EXPECT_EQ(Descricao(QStringLiteral("04012090")), QStringLiteral("LEITE LONGA VIDA"));
    EXPECT_EQ(Quantidade(), 3);

    // A description alone changes without the duplicate refusal.
    f.tbAlterar->Click();
    // The row's own number is already in the table at this point, so the duplicate check must not
    // count the row against itself.
    Digita(f.DBEdit2, QStringLiteral("LEITE UHT INTEGRAL"));
    f.tbGravar->Click();
    EXPECT_EQ(Descricao(QStringLiteral("04012090")), QStringLiteral("LEITE UHT INTEGRAL"));

    // Answered No nothing goes; answered Sim the unused number goes at once.
    const QString pergunta =
        QStringLiteral("tem certeza que deseja excluir NCM\r\n\"LEITE UHT INTEGRAL\"?");
    // The question quotes the saved description, not the number. After a No the row stays loaded,
    // so the second click needs no new search.
    Responde(pergunta, mrNo);
    f.tbExcluir->Click();
    EXPECT_EQ(Quantidade(), 3);
    Responde(pergunta, mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(QStringLiteral("04012090")), QStringLiteral("(nenhum)"));
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The buttons follow the rights the login holds on the screen.
TEST_F(FormNCMTest, BotoesSeguemOsDireitosDaTela)
{
    Sessao.Login = QStringLiteral("ana");
    // Of the three flags only privi is S, and only the button for a new row is expected to be
    // enabled among those for inserting, altering and deleting.
    ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, privmenuform) "
                              "values ('ana', 'N', 'S', 'N', 'formncm')"));
    TFormNCM &f = AbreTela();
    // With a row loaded, altering and deleting would normally be enabled, as the first test shows,
    // so finding them disabled here can only come from the rights.
    Busca(f, QStringLiteral("19053100"));
    EXPECT_TRUE(f.tbNovo->Enabled());
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_TRUE(f.tbBuscar->Enabled());
}

} // namespace
