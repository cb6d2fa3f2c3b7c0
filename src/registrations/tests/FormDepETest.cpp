/*
 * Drives the department screen with clicks and key presses and checks the result in its widgets,
 * in the shared dataset and in the database. Each test opens the screen through its menu key, then
 * queues the answer a dialog is to receive before the action that raises that dialog. The dataset
 * belongs to dmcomp and not to the form, so it can still be examined after the screen is
 * destroyed. Rows are also read back by separate SQL, which tells a saved change from one that
 * only shows on screen.
 */
#include "registrations/FormDepE.h"
#include "TelaDMCompTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/RegistroTelasCadastros.h"
#include "shell/DMComp.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "shell/tests/ShellTestSupport.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>

namespace {

class FormDepETest : public TelaDMCompTest<TFormDepE>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Sections go before departments because their rows refer to them. Of fun, only rows with
        // funparcod from 9000 up are removed.
        Inicia({"delete from fun where funparcod >= 9000", "delete from sece", "delete from depe"},
               RegistrarTelasCadastros);
    }

    // A QPointer becomes null by itself when the form is destroyed, which is what the isNull
    // checks after closing rely on.
    QPointer<TFormDepE> &Instancia() override { return FormDepE; }

    TFormDepE &AbreTela() { return AbreTelaAtiva(QStringLiteral("formdepe"), FormDepE); }

    TQuery *Query() const { return dmcomp->QueryDepE; }

    // Loads one department straight into the screen's query, without the search dialog. The query
    // is closed first so that Open runs again with the new code; an unknown code leaves it open
    // and empty.
    void Busca(int codigo)
    {
        Query()->Close();
        Query()->Params()[0].SetValue(Variant(codigo));
        Query()->Open();
    }

    // The inner select sits inside coalesce, so one row comes back even when the department does
    // not exist, and a deleted code reads as "(nenhum)".
    static QString Descricao(int codigo)
    {
        return Valor(QStringLiteral("select coalesce((select depedes from depe where depecod = "
                                    ":0), '(nenhum)')"),
                     Variant(codigo))
            .AsString();
    }

    // Call it before the click or key that raises the message, since the answer must already be
    // waiting when the dialog opens.
    void Responde(const QString &texto, TModalResult resultado)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    // The descriptions run in the opposite order to the codes, so a listing sorted by code cannot
    // pass for one sorted by description.
    static void InsereDepartamentos()
    {
        Outro().Execute(QStringLiteral("insert into depe values (901, 'VENDAS'), (902, "
                                       "'COMPRAS'), (903, 'ADMINISTRATIVO')"));
    }
};

TEST_F(FormDepETest, TelaAbertaPeloMenuComSeusTextos)
{
    InsereDepartamentos();
    TFormDepE &f = AbreTela();
    EXPECT_TRUE(
        f.Caption().startsWith(QStringLiteral("Manutenção de Departamentos de Empresas - [")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("Departamentos da Empresa"));
    EXPECT_TRUE(Query()->Active());
    // Three departments exist, yet none is loaded until one is searched for.
    EXPECT_TRUE(Query()->IsEmpty());
    EXPECT_EQ(f.DBEditDesc->DataSource(), dmcomp->DsDepE);

    struct Botao
    {
        TToolButton *botao;
        const char *caption;
        const char *hint;
        bool habilitado;
    };
    // With no department loaded, the buttons that need a current record or a pending edit are
    // disabled: Alterar, Gravar and Excluir.
    for (const Botao &b :
         std::vector<Botao>{{f.tbNovo, "&Novo", "Insere novo registro", true},
                            {f.tbAlterar, "&Alterar", "Altera dados do registro", false},
                            {f.tbGravar, "&Gravar", "Grava as alterações", false},
                            {f.tbExcluir, "&Excluir", "Exclui registro", false},
                            {f.tbBuscar, "&Buscar", "Busca registro", true},
                            {f.tbListagem, "&Listar", "Listagem de Departamentos da Empresa", true},
                            {f.tbAjuda, "A&juda", "Conteúdo de Ajudas", true},
                            {f.tbSair, "&Sair", "Retorna", true}}) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.botao->Caption(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.botao->property("balaoCorpo").toString(), QString::fromUtf8(b.hint));
        EXPECT_EQ(b.botao->Enabled(), b.habilitado);
    }

    // One instance: the key brings the open screen back.
    TFormDepE *primeira = &f;
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formdepe")));
    EXPECT_EQ(FormDepE.data(), primeira);

    // Every department, by description.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Departamentos de Empresas"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(0).AsString() + u' ' + impr.Query1->Fields(1).AsString();
        EXPECT_EQ(linhas, QStringList({"903 ADMINISTRATIVO", "902 COMPRAS", "901 VENDAS"}));
        return mrCancel;
    });
    Clica(f.tbListagem);

    // The search by description (no limit) opens the chosen department; its code shows.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        // Puts the grid on COMPRAS, so that the Enter sent next picks that row and not the first.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("depecod"), Variant(902)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        // No result is given here because the Enter key above makes the choice.
        return mrNone;
    });
    Clica(f.tbBuscar);
    EXPECT_EQ(f.DBEditDesc->Text(), QStringLiteral("COMPRAS"));
    // The code is padded to four digits: 902 shows as 0902.
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => 0902"));
    EXPECT_TRUE(f.tbAlterar->Enabled());
    EXPECT_TRUE(f.tbExcluir->Enabled());

    // Closed: the variable is cleared and the main data module has its own handlers back.
    Clica(f.tbSair);
    // Qt carries out deleteLater only when this event is delivered, so it is forced here. From
    // this point f and primeira refer to a destroyed form and must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormDepE.isNull());
    EXPECT_FALSE(Query()->Active());
    EXPECT_FALSE(dmcomp->DsDepE->OnStateChange);
    EXPECT_FALSE(Query()->AfterScroll);
    EXPECT_TRUE(Query()->AfterDelete);
}

// New departments are numbered by seq_depe; an alteration is saved; Esc while editing asks
// before giving up.
TEST_F(FormDepETest, InclusaoEAlteracao)
{
    TFormDepE &f = AbreTela();
    // Reads the next number without consuming it, as nextval would. A sequence at 1 and not yet
    // called gives 1; one at 7 and already called gives 8.
    const int proximo = Valor(QStringLiteral("select last_value + (case when is_called then 1 "
                                             "else 0 end) from seq_depe"))
                            .AsInteger();

    Clica(f.tbNovo);
    EXPECT_EQ(Query()->State(), dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditDesc);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Incluindo"));
    EXPECT_FALSE(f.tbNovo->Enabled());
    EXPECT_TRUE(f.tbGravar->Enabled());
    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\""), mrOk);
    Clica(f.tbGravar);
    // The refused save leaves the insert open, and the same record is completed below.
    EXPECT_EQ(Query()->State(), dsInsert);

    Digita(f.DBEditDesc, QStringLiteral("FINANCEIRO"));
    Clica(f.tbGravar);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(Query()->State(), dsBrowse);
    EXPECT_FALSE(Query()->UpdatesPending());
    EXPECT_EQ(Descricao(proximo), QStringLiteral("FINANCEIRO"));
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));
    EXPECT_TRUE(f.tbAlterar->Enabled());

    Clica(f.tbAlterar);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    Digita(f.DBEditDesc, QStringLiteral("FINANCEIRO E CONTABIL"));
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    QTest::keyClick(f.DBEditDesc, Qt::Key_Escape);
    // Answering No keeps the edit open with its text, which the next Gravar then saves.
    EXPECT_EQ(Query()->State(), dsEdit);
    Clica(f.tbGravar);
    EXPECT_EQ(Descricao(proximo), QStringLiteral("FINANCEIRO E CONTABIL"));

    Clica(f.tbAlterar);
    Digita(f.DBEditDesc, QStringLiteral("OUTRO"));
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(f.DBEditDesc, Qt::Key_Escape);
    EXPECT_EQ(Query()->State(), dsBrowse);
    // Answering Yes brings back the last saved description, and OUTRO never reaches the table.
    EXPECT_EQ(f.DBEditDesc->Text(), QStringLiteral("FINANCEIRO E CONTABIL"));
    EXPECT_EQ(Descricao(proximo), QStringLiteral("FINANCEIRO E CONTABIL"));
    EXPECT_TRUE(f.tbAlterar->Enabled());
    // An answer left over would mean that an expected message never appeared.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A department a section uses stays, said without a question; another goes after the
// question answered Sim.
TEST_F(FormDepETest, Exclusao)
{
    InsereDepartamentos();
    // The first value ties the section to department 901, which blocks its deletion.
    Outro().Execute(QStringLiteral("insert into sece values (901, 1, 'BALCAO')"));
    TFormDepE &f = AbreTela();

    Busca(901);
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(QStringLiteral(
            "Exclusão Rejeitada. Departamento está sendo utilizado em Seções da Empresa!")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    Clica(f.tbExcluir);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Descricao(901), QStringLiteral("VENDAS"));

    Busca(902);
    Responde(QStringLiteral("tem certeza que deseja excluir o Departamento da Empresa\r\n"
                            "\"COMPRAS\"?"),
             mrNo);
    Clica(f.tbExcluir);
    EXPECT_EQ(Descricao(902), QStringLiteral("COMPRAS"));

    // COMPRAS is still loaded after the No, so the second attempt needs no new Busca.
    Responde(QStringLiteral("tem certeza que deseja excluir o Departamento da Empresa\r\n"
                            "\"COMPRAS\"?"),
             mrYes);
    Clica(f.tbExcluir);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(Descricao(902), QStringLiteral("(nenhum)"));
    // The query held only department 902, so its deletion leaves nothing loaded and both record
    // buttons go off.
    EXPECT_TRUE(Query()->IsEmpty());
    EXPECT_FALSE(Query()->UpdatesPending());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Closing during an insert asks whether to save: Cancelar keeps the screen open with what was
// typed; Não closes without saving.
TEST_F(FormDepETest, FecharDuranteInclusao)
{
    TFormDepE &f = AbreTela();
    Clica(f.tbNovo);
    Digita(f.DBEditDesc, QStringLiteral("LOGISTICA"));

    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrCancel);
    Clica(f.tbSair);
    // Pending deletions are run here too, so the next check proves that the form survived and is
    // not merely waiting to be destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An ASSERT, because the lines below use f, which would dangle if the form were gone.
    ASSERT_FALSE(FormDepE.isNull());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Query()->State(), dsInsert);
    EXPECT_EQ(f.DBEditDesc->Text(), QStringLiteral("LOGISTICA"));

    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    Clica(f.tbSair);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormDepE.isNull());
    // Zero is exact because SetUp empties depe and this test adds no departments of its own.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from depe")), 0);
    // The dataset outlives the form, so the abandoned insert must not stay pending in it.
    EXPECT_FALSE(Query()->UpdatesPending());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
