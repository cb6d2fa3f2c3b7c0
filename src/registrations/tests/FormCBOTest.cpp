/*
 * Runs the occupation-code screen against a real database, opening it by its menu key and working
 * it with clicks and typed text. Before each test the fixture resets the two tables involved, so
 * the tests do not depend on one another's rows. Outcomes are checked both in the screen's query
 * and by a separate select, which tells a change held in the dataset from one that was written.
 * Dialogs are answered by scripts that have to be registered before the click that opens them,
 * because the click does not come back until the dialog has closed.
 */
#include "registrations/FormCBO.h"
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
#include "registrations/DMCBO.h"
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

class FormCBOTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        // func rows name a cbo code in funccbocod, so the referring table is emptied first, which
        // works with or without a foreign key between the two.
        ExecutaSQL(QStringLiteral("delete from func"));
        ExecutaSQL(QStringLiteral("delete from cbo"));
        // The tests rely on these two codes: 252105 is the one altered and deleted, 411005 the one
        // a func row is attached to.
        ExecutaSQL(QStringLiteral("insert into cbo values (252105, 'ADMINISTRADOR'), (411005, "
                                  "'AUXILIAR DE ESCRITORIO')"));
    }

    void TearDown() override
    {
        // A test that closed the screen leaves this pointer null; one that ends with it open needs
        // the deletion here, before the shared cleanup runs.
        if (FormCBO)
            delete FormCBO.data();
        EncerraTelasTeste();
    }

    // Opened as the menu opens it, active so that focus and keys behave as with a user.
    TFormCBO &AbreTela() { return AbreTelaAtiva(QStringLiteral("formcbo"), FormCBO); }

    // Puts a code on the screen without the search dialog. The parameter takes effect only when
    // the query is opened, hence the close first; an unknown code would leave it open with no row.
    static void Busca(TFormCBO &f, int codigo)
    {
        TQuery *q = f.DMCBO()->QCBO;
        q->Close();
        q->Params()[0].SetValue(Variant(codigo));
        q->Open();
    }

    // Reads the stored description past the screen's own query. The inner select yields null when
    // no row matches and coalesce turns that into text, so one value comes back either way: after
    // 252105 is deleted, Descricao(252105) gives "(nenhum)".
    static QString Descricao(int codigo)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce((select cbodes from cbo where cbocod = :0), "
                           "'(nenhum)')"),
            codigo));
    }

    // Scripts the answer to one message. Where an action shows two messages, call it twice
    // beforehand, in the order they appear.
    void Responde(const QString &texto, TModalResult resultado)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    TScriptedDialogs dialogs;
};

// Walks through the screen's life in one go: opening, reopening, listing, search and closing. The
// steps share the same instance, so their order matters.
TEST_F(FormCBOTest, TelaAbertaPeloMenuComSeusTextos)
{
    TFormCBO &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(
        QStringLiteral("Manutenção de C.B.O.s - Códigos Brasileiros de Ocupações")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("Código Brasileiro de Ocupações"));
    EXPECT_TRUE(f.DMCBO()->objectName().isEmpty());
    // The query is already open but holds no row until a code is searched or a new one started.
    EXPECT_TRUE(f.DMCBO()->QCBO->Active());
    EXPECT_TRUE(f.DMCBO()->QCBO->IsEmpty());

    struct Botao
    {
        TToolButton *botao;
        const char *caption;
        const char *hint;
    };
    for (const Botao &b : std::vector<Botao>{
             {f.tbNovo, "&Novo", "Insere novo registro"},
             {f.tbAlterar, "&Alterar", "Altera dados do registro"},
             {f.tbGravar, "&Gravar", "Grava as alterações"},
             {f.tbExcluir, "&Excluir", "Exclui registro"},
             {f.tbBuscar, "&Buscar", "Busca registro"},
             {f.tbListagem, "&Listar", "Listagem de Códigos Brasileiros de Ocupações"},
             {f.tbAjuda, "A&juda", "Conteúdo de Ajudas"},
             {f.tbSair, "&Sair", "Retorna"}}) {
        // The captions and hints are UTF-8 literals with accents, so they are decoded before being
        // compared.
        EXPECT_EQ(b.botao->Caption(), QString::fromUtf8(b.caption));
        // Shown, the hints are balloons; their text stays the hint's.
        EXPECT_EQ(b.botao->property("balaoCorpo").toString(), QString::fromUtf8(b.hint));
    }
    EXPECT_EQ(f.DBEditCBOCod->MaxLength(), 6);

    // One instance: the key brings the open screen back.
    TFormCBO *primeira = &f;
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formcbo")));
    EXPECT_EQ(FormCBO.data(), primeira);

    // The listing of every code by description.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        // A cast to a reference throws if another kind of form turns up, instead of giving a null
        // pointer.
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem,
                  QStringLiteral("Listagem de Códigos Brasileiros de Ocupações"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(0).AsString() + u' ' + impr.Query1->Fields(1).AsString();
        EXPECT_EQ(linhas, QStringList({"252105 ADMINISTRADOR", "411005 AUXILIAR DE ESCRITORIO"}));
        return mrCancel;
    });
    f.tbListagem->Click();

    // The search by description reopens the screen on the chosen code.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        // Locate only moves the listing's cursor; the Enter sent to the grid below makes the
        // choice.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("cbocod"), Variant(411005)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        // The Enter was delivered synchronously and the form has already dealt with it, so no
        // result is imposed here.
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.DMCBO()->QCBO->FieldByName(QStringLiteral("cbodes")).AsString(),
              QStringLiteral("AUXILIAR DE ESCRITORIO"));
    EXPECT_TRUE(f.tbAlterar->Enabled());

    // Closed, the screen's variable is cleared.
    f.tbSair->Click();
    // A deletion posted for later waits for an event loop, which the test does not run; it is
    // carried out here so that the pointer can be null on the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormCBO.isNull());
}

// A new code is typed by the user; a code already registered is refused, whether new or
// changed into; a change of the description alone saves without that refusal.
TEST_F(FormCBOTest, CodigoDigitadoUnico)
{
    TFormCBO &f = AbreTela();
    TQuery *q = f.DMCBO()->QCBO;

    // Given a value beforehand so that the clearing done by the New button can be seen.
    CodigoLookupAtual = QStringLiteral("999");
    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditCBODes);
    EXPECT_TRUE(CodigoLookupAtual.isEmpty());
    EXPECT_EQ(q->FieldByName(QStringLiteral("cbocod")).AsInteger(), 0);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Incluindo"));
    Digita(f.DBEditCBOCod, QStringLiteral("252105"));
    Digita(f.DBEditCBODes, QStringLiteral("GERENTE"));
    Responde(QStringLiteral("Código Brasileiro de Ocupação já cadastrado."), mrOk);
    f.tbGravar->Click();
    // The refusal leaves the insert open with its data: below only the code is retyped, and
    // GERENTE is stored under 141205.
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(Descricao(252105), QStringLiteral("ADMINISTRADOR"));

    Digita(f.DBEditCBOCod, QStringLiteral("141205"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Descricao(141205), QStringLiteral("GERENTE"));
    // Nothing pending means the change went to the database rather than staying in the dataset.
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));

    Busca(f, 252105);
    f.tbAlterar->Click();
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    // No answer is scripted for this save, since the code is unchanged and no message is expected.
    Digita(f.DBEditCBODes, QStringLiteral("ADMINISTRADOR GERAL"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Descricao(252105), QStringLiteral("ADMINISTRADOR GERAL"));

    f.tbAlterar->Click();
    Digita(f.DBEditCBOCod, QStringLiteral("411005"));
    Responde(QStringLiteral("Código Brasileiro de Ocupação já cadastrado."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsEdit);
    Digita(f.DBEditCBOCod, QStringLiteral("252106"));
    f.tbGravar->Click();
    // The row changes its key instead of being copied: 252105 disappears and 252106 carries its
    // description.
    EXPECT_EQ(Descricao(252105), QStringLiteral("(nenhum)"));
    EXPECT_EQ(Descricao(252106), QStringLiteral("ADMINISTRADOR GERAL"));
}

// A code a job function uses stays; an unused one goes at once, after the question.
TEST_F(FormCBOTest, ExclusaoRecusadaQuandoUsadoEmFuncoes)
{
    ExecutaSQL(
        QStringLiteral("insert into func (funcdes, funccbocod) values ('ASSISTENTE', 411005)"));
    TFormCBO &f = AbreTela();
    TQuery *q = f.DMCBO()->QCBO;
    const QString pergunta =
        QStringLiteral("tem certeza que deseja excluir o C.B.O.\r\n\"AUXILIAR DE ESCRITORIO\"?");

    Busca(f, 411005);
    // The question comes first and the refusal only after Yes, so the two answers are scripted in
    // that order.
    Responde(pergunta, mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. C.B.O está sendo utilizado em Funções!"), mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(411005), QStringLiteral("AUXILIAR DE ESCRITORIO"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("cbocod")).AsInteger(), 411005);

    // Answered No: nothing happens.
    Busca(f, 252105);
    Responde(QStringLiteral("tem certeza que deseja excluir o C.B.O.\r\n\"ADMINISTRADOR\"?"), mrNo);
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(252105), QStringLiteral("ADMINISTRADOR"));

    // An answer serves one dialog, so the same question is scripted again for the second attempt.
    Responde(QStringLiteral("tem certeza que deseja excluir o C.B.O.\r\n\"ADMINISTRADOR\"?"),
             mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(252105), QStringLiteral("(nenhum)"));
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_FALSE(q->UpdatesPending());
    // A script left over would mean that an expected message never appeared.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
