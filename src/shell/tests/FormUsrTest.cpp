/*
 * Drives the user form through its buttons, tree, check list and grids, then checks the database
 * rows, the message boxes and the state the form is left in. The fixture opens the form with
 * LoginSuporte and company 5001 as the session; a test then starts a user with Novo, or inserts
 * one by SQL and loads it with CarregaUsuario. Clicking tbGravar turns tree marks and ticks into
 * priv rows and company marks into usuemp rows. Answers to message boxes and dialogs have to be
 * set up before the click that opens them; the boxes shown collect in vistas.
 */
#include "shell/FormUsr.h"

#include "UsuarioTestSupport.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/listings/FormL2.h"
#include "platform/db/TField.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "shell/ArvorePrivilegios.h"
#include "shell/FormUsrCopiarPermissoes.h"
#include "shell/Login.h"
#include "shell/MenuArvore.h"

#include <QTest>

namespace {

// Flattens two levels of the tree into lines, each group followed by its items indented by two
// blanks, so a comparison also checks grouping and order. Deeper levels would not show up in the
// result.
QStringList TextoMenu(TTreeView &arvore)
{
    QStringList linhas;
    for (int i = 0; i < arvore.topLevelItemCount(); ++i) {
        // The cast is unchecked: it relies on every top-level item being a TTreeNode.
        auto *grupo = static_cast<TTreeNode *>(arvore.topLevelItem(i));
        linhas << grupo->Text();
        for (int j = 0; j < grupo->Count(); ++j)
            linhas << QStringLiteral("  ") + grupo->Item(j)->Text();
    }
    return linhas;
}

} // namespace

class FormUsrTest : public UsuarioTest
{
protected:
    void SetUp() override
    {
        // The order matters: base set-up first, then the session values, and the form last, so
        // that it is created with login and company already in place.
        UsuarioTest::SetUp();
        Sessao.Login = LoginSuporte;
        Sessao.CodigoUsuario = 100;
        DefineEmpresaSessao(5001);
        form = CreateForm<TFormUsr>();
        form->Show();
    }

    void TearDown() override
    {
        // The QPointer is null once the form has been destroyed, and deleting null does nothing,
        // so a test may end with the form already gone.
        delete form.data();
        ProcessaLiberacoes();
        UsuarioTest::TearDown();
    }

    // A user of the tests: employee, login, password, companies (no screen rights).
    void InsereUsuarioFuncionario(int codigo, const QString &login, const QString &senha,
                                  const QList<int> &empresas)
    {
        // The code is the employee's key, written to fun.funparcod. It is also what usuemp,
        // privesp and hist_acesso rows refer to in these tests, unlike usuid.
        InsereUsuario(codigo, login, senha, empresas);
        Outro().Execute(QStringLiteral("insert into fun (funparcod) values (:0)"), Variant(codigo));
    }
    // Conta reads the single integer of the query, here an id and not a count. CarregaUsuario and
    // the EditUsuCod box take this usuid, not an employee code such as 5102.
    int IdUsuario(const QString &login)
    {
        return Conta(QStringLiteral("select usuid from usu where usulogin = :0"), Variant(login));
    }

    // Starts a new user on the screen.
    void Novo(int funcionario, const QString &login, const QString &senha,
              const QString &confirmacao)
    {
        // The click has to come first, because the fields below are written to a dataset in insert
        // state. A failing ASSERT leaves only this helper; the calling test goes on.
        form->tbNovo->Click();
        ASSERT_EQ(form->QueryUsu->State(), dsInsert);
        form->QueryUsu->FieldByName(QStringLiteral("usufunparcod")).SetAsInteger(funcionario);
        form->QueryUsu->FieldByName(QStringLiteral("usulogin")).SetAsString(login);
        // The password goes into the edit boxes, not into a dataset field; the form derives
        // ususenha from them when it saves.
        form->EditSenha->SetText(senha);
        form->EditConfSenha->SetText(confirmacao);
    }
    void MarcaEmpresa(int empresa)
    {
        // ToggleMark is told no company, so Locate must first put QueryEmp on the right row.
        ASSERT_TRUE(form->QueryEmp->Locate(QStringLiteral("parcod"), Variant(empresa)));
        form->DBGridEmp->ToggleMark();
    }
    // Selects the node and marks or unmarks its branch, as space on the tree does.
    void Alterna(const QString &texto)
    {
        // Two calls on the same item cancel each other out. The node is also left selected, which
        // is what a following Marca needs, since the check list belongs to the selected node.
        TTreeNode *no = No(*form->TreeView1, texto);
        ASSERT_TRUE(no) << texto.toStdString();
        form->TreeView1->SetSelected(no);
        form->AlternaMarcaNo(no);
    }
    // Ticks the rights of the selected node's branch as a user does in the check list.
    void Marca(const char *aie)
    {
        // Position 1 of the string (counting from 0) is the insert right: "NSN" later reads back
        // as Incluir true, Alterar and Excluir false. Any letter but S unticks, and the string
        // needs at least three characters.
        for (int i = 0; i < 3; ++i)
            form->CheckListPriv->item(i)->setCheckState(aie[i] == 'S' ? Qt::Checked
                                                                      : Qt::Unchecked);
    }
    bool Marcado(const QString &texto) { return NoMarcado(No(*form->TreeView1, texto)); }

    QPointer<TFormUsr> form;
};

TEST_F(FormUsrTest, NovoUsuarioEntraEVeSoAsTelasEEmpresaConcedidas)
{
    InsereFuncionario(5101, QStringLiteral("JOAO DA SILVA"));
    Novo(5101, QStringLiteral("joao"), QStringLiteral("Segredo9"), QStringLiteral("Segredo9"));
    // While a new user is being entered there is no saved user to duplicate or copy to, and the
    // password box is open for typing, unlike after loading a user.
    EXPECT_FALSE(form->tbDuplicar->Enabled());
    EXPECT_FALSE(form->tbCopiar->Enabled());
    EXPECT_FALSE(form->EditSenha->ReadOnly());

    // "Tela Um": insert only; "Tela Dois": everything. The space key marks the branch.
    TTreeNode *um = No(*form->TreeView1, QStringLiteral("90001-Tela Um"));
    ASSERT_TRUE(um);
    form->TreeView1->SetSelected(um);
    // A real key press, so the tree's own key handling is covered here; later marks go through
    // Alterna, which calls AlternaMarcaNo directly.
    QTest::keyClick(form->TreeView1, Qt::Key_Space);
    EXPECT_TRUE(Marcado(QStringLiteral("90001-Tela Um")));
    // Marking one item marks its group as well.
    EXPECT_TRUE(Marcado(QStringLiteral("Área Teste")));
    EXPECT_TRUE(form->GroupBoxPriv->Visible());
    Marca("NSN");
    Alterna(QStringLiteral("90002-Tela Dois"));
    Marca("SSS");
    // Marked and unmarked again: nothing of it is saved.
    Alterna(QStringLiteral("90003-Tela Tres"));
    Alterna(QStringLiteral("90003-Tela Tres"));
    EXPECT_FALSE(form->GroupBoxPriv->Visible());
    MarcaEmpresa(5001);

    form->tbGravar->Click();
    EXPECT_TRUE(vistas.isEmpty()) << TextosVistos().join(u'|').toStdString();
    EXPECT_EQ(form->QueryUsu->State(), dsBrowse);
    EXPECT_TRUE(form->tbDuplicar->Enabled());

    // Rows are expected in key order, formtestedois before formtesteum, although Tela Um was
    // marked first. formtestetres must have no row.
    EXPECT_EQ(Privilegios(QStringLiteral("joao")),
              QStringList({"formtestedois SSS", "formtesteum NSN"}));
    EXPECT_EQ(Linhas(QStringLiteral("select usuempempparcod from usuemp where "
                                    "usuempfunparcod = 5101")),
              QStringList({"5001"}));
    // The digest comparison runs in the database, so the test never handles the stored value.
    EXPECT_TRUE(Valor(QStringLiteral("select ususenha = md5('Segredo9') from usu where "
                                     "usulogin = 'joao'"))
                    .AsBoolean());
    EXPECT_TRUE(form->EditSenha->Text().isEmpty());

    // The new user logs in through the login check and sees exactly those screens.
    EXPECT_EQ(ConfereLogin(QStringLiteral("joao"), QStringLiteral("Segredo9"), nullptr), 5101);
    // PrivilegiosTela below receives only the screen key, so the user it answers for has to be set
    // here first.
    DefineUsuarioLogado(QStringLiteral("joao"));
    TTreeView arvore;
    PesquisarMenu(QStringLiteral("joao"), &arvore, QString());
    // The menu shows the group as AREA TESTE while the form's tree shows Área Teste, so the two
    // texts are not interchangeable in lookups.
    EXPECT_EQ(TextoMenu(arvore),
              QStringList({"AREA TESTE", "  90001-Tela Um", "  90002-Tela Dois"}));
    const TPrivilegiosTela um_ = PrivilegiosTela(QStringLiteral("formtesteum"));
    EXPECT_TRUE(um_.Incluir);
    EXPECT_FALSE(um_.Alterar);
    EXPECT_FALSE(um_.Excluir);
    EXPECT_FALSE(PrivilegiosTela(QStringLiteral("formtestetres")).Incluir);

    // Only the marked company.
    Outro().Execute(QStringLiteral("delete from usuonline"));
    // The same login and password were accepted under 5001; joao has no usuemp row for 5002.
    DefineEmpresaSessao(5002);
    EXPECT_THROW(ConfereLogin(QStringLiteral("joao"), QStringLiteral("Segredo9"), nullptr),
                 Exception);
}

// Loading, saving without a new password and marking by group run on one user in sequence. Each
// step starts from the rows the previous save left, so the steps cannot be reordered.
TEST_F(FormUsrTest, AlterarSemTocarNaSenhaMantemODigestEGravaSoOQueEstaMarcado)
{
    InsereUsuarioFuncionario(5102, QStringLiteral("bia"), QStringLiteral("Velha1"), {5001});
    // Concede without letters grants SSS, as the rows checked after the first save show.
    for (const char *chave : {"formtesteum", "formsecretoteste", "forminativoteste"})
        Concede(QStringLiteral("bia"), QString::fromLatin1(chave));
    // A row with three N still marks the screen in the tree: the mark comes from the row's
    // existence, and the letters only set the ticks.
    Concede(QStringLiteral("bia"), QStringLiteral("formtestedois"), "N", "N", "N");
    Outro().Execute(QStringLiteral("insert into hist_acesso values (5102, 'formtesteum', now())"));

    form->CarregaUsuario(IdUsuario(QStringLiteral("bia")));
    // The stored digest never reaches the boxes.
    EXPECT_TRUE(form->EditSenha->Text().isEmpty());
    EXPECT_TRUE(form->EditConfSenha->Text().isEmpty());
    EXPECT_TRUE(form->EditSenha->ReadOnly());
    EXPECT_TRUE(Marcado(QStringLiteral("90001-Tela Um")));
    EXPECT_TRUE(Marcado(QStringLiteral("90002-Tela Dois")));
    EXPECT_TRUE(Marcado(QStringLiteral("Área Teste")));
    EXPECT_FALSE(Marcado(QStringLiteral("90004-Secreto Teste"))); // listed, never marked
    // No returns null for a text the tree does not hold. With no node, the inactive screen cannot
    // be marked or unmarked here.
    EXPECT_FALSE(No(*form->TreeView1, QStringLiteral("90005-Inativo Teste")));
    // The selected item's rights are ticked.
    form->TreeView1->SetSelected(No(*form->TreeView1, QStringLiteral("90002-Tela Dois")));
    EXPECT_TRUE(form->GroupBoxPriv->Visible());
    EXPECT_FALSE(form->CheckListPriv->Checked(0));
    // Browsing: the tree cannot be changed.
    Alterna(QStringLiteral("90001-Tela Um"));
    // Without tbAlterar the toggle has no effect, so the mark from loading is still there.
    EXPECT_TRUE(Marcado(QStringLiteral("90001-Tela Um")));

    form->tbAlterar->Click();
    EXPECT_TRUE(form->DBEditLogin->ReadOnly());
    Alterna(QStringLiteral("90002-Tela Dois"));
    EXPECT_TRUE(Marcado(QStringLiteral("Área Teste"))); // "Tela Um" still marked
    form->tbGravar->Click();
    EXPECT_TRUE(vistas.isEmpty()) << TextosVistos().join(u'|').toStdString();
    // The secret item loses its row, the inactive one keeps it.
    EXPECT_EQ(Privilegios(QStringLiteral("bia")),
              QStringList({"forminativoteste SSS", "formtesteum SSS"}));
    // Empty password boxes on an existing user mean "unchanged", so the digest of Velha1 stays.
    // For a new user the same empty boxes are refused.
    EXPECT_TRUE(Valor(QStringLiteral("select ususenha = md5('Velha1') from usu where usulogin "
                                     "= 'bia'"))
                    .AsBoolean());
    EXPECT_EQ(Linhas(QStringLiteral("select usuempempparcod from usuemp where "
                                    "usuempfunparcod = 5102")),
              QStringList({"5001"}));

    // Unmarking the last item of the group unmarks the group; marking the group marks every
    // item with the ticked rights.
    form->tbAlterar->Click();
    // The first save left Tela Um as the only marked item, so this one toggle empties the group.
    Alterna(QStringLiteral("90001-Tela Um"));
    EXPECT_FALSE(Marcado(QStringLiteral("Área Teste")));
    form->TreeView1->SetSelected(No(*form->TreeView1, QStringLiteral("Área Teste")));
    // The group is still unmarked, so the ticks are set before the toggle; the branch then takes
    // SNN for all three items.
    Marca("SNN");
    Alterna(QStringLiteral("Área Teste"));
    for (const char *item : {"90001-Tela Um", "90002-Tela Dois", "90003-Tela Tres"})
        EXPECT_TRUE(Marcado(QString::fromUtf8(item))) << item;
    form->tbGravar->Click();
    const QStringList gravados = Privilegios(QStringLiteral("bia"));
    // Checks for membership rather than equality, because the list can hold other rows, such as
    // that of the inactive screen.
    for (const char *linha : {"formtesteum SNN", "formtestedois SNN", "formtestetres SNN"})
        EXPECT_TRUE(gravados.contains(QString::fromLatin1(linha))) << linha;

    // Emptying the shown user's access history.
    EsperaMensagem(mrYes);
    // The handler is called directly with the label as sender, and the mrYes queued above answers
    // its question.
    form->LabelLimparHistClick(form->LabelLimparHist);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from hist_acesso where ha_usuparcod = 5102")),
              0);
}

TEST_F(FormUsrTest, GravacaoRecusadaNaoEscreveNada)
{
    InsereUsuarioFuncionario(5102, QStringLiteral("bia"), QStringLiteral("Velha1"), {5001});
    InsereFuncionario(5103, QStringLiteral("CAIO"));
    struct Caso
    {
        const char *login;
        const char *senha;
        const char *confirmacao;
        bool empresa;
        const char *mensagem;
    };
    // Each case breaks one rule and satisfies the others, so exactly one message is expected. The
    // second, for example, has a free login and matching passwords but no company.
    const Caso casos[] = {
        {"bia", "x1", "x1", true, "Login já cadastrado. Escolha outro."},
        {"caio", "x1", "x1", false, "Selecione pelo menos um empresa"},
        // A new user without a password is refused.
        {"caio", "", "", true, "Informe a senha do usuário."},
        {"caio", "x1", "x2", true, "Senha não confere."},
    };
    for (const Caso &caso : casos) {
        // vistas keeps growing, so without this the second case would compare two texts with one.
        vistas.clear();
        Novo(5103, QString::fromLatin1(caso.login), QString::fromLatin1(caso.senha),
             QString::fromLatin1(caso.confirmacao));
        if (caso.empresa)
            MarcaEmpresa(5001);
        Alterna(QStringLiteral("90001-Tela Um"));
        EsperaMensagem();
        form->tbGravar->Click();
        EXPECT_EQ(TextosVistos(), QStringList{QString::fromUtf8(caso.mensagem)}) << caso.mensagem;
        EXPECT_EQ(vistas.value(0).Titulo, QStringLiteral("Mensagem de Advertência"));
        // A refusal leaves the dataset in insert state, so the entry can be corrected and saved
        // again.
        EXPECT_EQ(form->QueryUsu->State(), dsInsert);
        if (!caso.empresa) {
            EXPECT_EQ(form->PageControl1->ActivePage(), form->TabEmpresas);
        }
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from usu where usufunparcod = 5103")), 0);
        // Counting without a filter works because bia was inserted with no screen rights; any row
        // would come from the refused save.
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from priv")), 0);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from usuemp where usuempfunparcod = "
                                       "5103")),
                  0);
        // Leaves insert state, so the next case starts its own new record.
        form->QueryUsu->Cancel();
    }
}

TEST_F(FormUsrTest, ExcluirLevaPermissoesEEmpresas)
{
    InsereUsuarioFuncionario(5104, QStringLiteral("caio"), QStringLiteral("c1"), {5001, 5002});
    Concede(QStringLiteral("caio"), QStringLiteral("formtesteum"));
    Outro().Execute(QStringLiteral("insert into privesp values (5104, 'TESTE_A')"));
    form->CarregaUsuario(IdUsuario(QStringLiteral("caio")));

    // The logged login cannot be deleted.
    Sessao.Login = QStringLiteral("caio");
    // Only the session login is changed; its match with the loaded user is what triggers the
    // refusal.
    EsperaMensagem();
    form->tbExcluir->Click();
    EXPECT_EQ(TextosVistos(),
              QStringList{QStringLiteral("Não se pode excluir este usuário porque ele está logado "
                                         "nesta sessão.")});
    // With caio still as the session login, the second attempt would be refused like the first.
    Sessao.Login = LoginSuporte;

    vistas.clear();
    EsperaMensagem(mrYes);
    form->tbExcluir->Click();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from usu where usulogin = 'caio'")), 0);
    // A later user of the same login or employee inherits nothing.
    EXPECT_TRUE(Privilegios(QStringLiteral("caio")).isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from privesp where privespusucod = 5104")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from usuemp where usuempfunparcod = 5104")), 0);
    // No user is shown after the deletion, so the tree must be empty too.
    EXPECT_EQ(form->TreeView1->Items().Count(), 0);
    EXPECT_FALSE(dbvux().InTransaction());
}

TEST_F(FormUsrTest, DuplicarLevaAcoesLimitesEPermissoesDeTelas)
{
    InsereUsuarioFuncionario(5105, QStringLiteral("dani"), QStringLiteral("d1"), {5001});
    Outro().Execute(QStringLiteral("update usu set usu_ger_cli = 'S', usu_ren_ef_desc = 5 "
                                   "where usulogin = 'dani'"));
    Concede(QStringLiteral("dani"), QStringLiteral("formtesteum"), "S", "N", "S");
    // TESTE_B carries trailing blanks on purpose of the later check, which expects the copied
    // action without them.
    for (const char *acao : {"TESTE_A", "TESTE_B  ", "TESTE_C"})
        Outro().Execute(QStringLiteral("insert into privesp values (5105, :0)"),
                        Variant(QString::fromLatin1(acao)));
    InsereFuncionario(5106, QStringLiteral("EDU"));

    form->CarregaUsuario(IdUsuario(QStringLiteral("dani")));
    ASSERT_TRUE(form->tbDuplicar->Enabled());
    // Duplicating opens an insert that takes over flags, limits and marks but leaves the login
    // empty. Employee, login and password have to be supplied before saving.
    form->tbDuplicar->Click();
    EXPECT_EQ(form->QueryUsu->State(), dsInsert);
    EXPECT_EQ(form->QueryUsu->FieldByName(QStringLiteral("usu_ger_cli")).AsString(), "S");
    EXPECT_EQ(form->QueryUsu->FieldByName(QStringLiteral("usu_ren_ef_desc")).AsFloat(), 5.0);
    EXPECT_TRUE(form->QueryUsu->FieldByName(QStringLiteral("usulogin")).AsString().isEmpty());
    EXPECT_TRUE(Marcado(QStringLiteral("90001-Tela Um")));
    form->QueryUsu->FieldByName(QStringLiteral("usufunparcod")).SetAsInteger(5106);
    form->QueryUsu->FieldByName(QStringLiteral("usulogin")).SetAsString(QStringLiteral("edu"));
    form->EditSenha->SetText(QStringLiteral("e1"));
    form->EditConfSenha->SetText(QStringLiteral("e1"));
    // Companies are not carried over: dani has 5001, and the saved copy ends with 5002 alone.
    MarcaEmpresa(5002);
    form->tbGravar->Click();
    EXPECT_TRUE(vistas.isEmpty()) << TextosVistos().join(u'|').toStdString();

    EXPECT_EQ(Linhas(QStringLiteral("select privespacao from privesp where privespusucod = 5106 "
                                    "order by 1")),
              QStringList({"TESTE_A", "TESTE_B", "TESTE_C"}));
    EXPECT_EQ(Privilegios(QStringLiteral("edu")), QStringList{"formtesteum SNS"});
    // The source user must keep its own rights.
    EXPECT_EQ(Privilegios(QStringLiteral("dani")), QStringList{"formtesteum SNS"});
    EXPECT_EQ(
        Valor(QStringLiteral("select usu_ger_cli from usu where usulogin = 'edu'")).AsString(),
        QStringLiteral("S"));
    EXPECT_EQ(Linhas(QStringLiteral("select usuempempparcod from usuemp where "
                                    "usuempfunparcod = 5106")),
              QStringList({"5002"}));
}

TEST_F(FormUsrTest, CopiarPermissoesDeOutroUsuarioPeloDialogo)
{
    InsereUsuarioFuncionario(5107, QStringLiteral("fabi"), QStringLiteral("f1"), {5001});
    InsereUsuarioFuncionario(5108, QStringLiteral("gil"), QStringLiteral("g1"), {5001});
    Concede(QStringLiteral("fabi"), QStringLiteral("formtestetres"));
    Concede(QStringLiteral("gil"), QStringLiteral("formtesteum"), "N", "S", "N");
    const int fabi = IdUsuario(QStringLiteral("fabi"));
    const int gil = IdUsuario(QStringLiteral("gil"));
    form->CarregaUsuario(fabi);

    // The lambda runs while the dialog is open, that is inside tbCopiar->Click() below, so the
    // locals it captures by reference are still alive.
    dialogs.AnswerForm(QStringLiteral("TFormUsrCopiarPermissoes"), [&](TForm &tela) {
        auto &f = static_cast<TFormUsrCopiarPermissoes &>(tela);
        EXPECT_EQ(f.LoginDestino(), QStringLiteral("fabi"));
        // The destination itself is not a source.
        QString sql;
        // The returned SQL has one parameter, the usuid to leave out. Wrapped in a count, it must
        // find nobody when bound to fabi and one user when bound to gil.
        f.SQLUsuario(nullptr, 1, sql);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from (") + sql + QStringLiteral(") x"),
                        Variant(fabi)),
                  0);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from (") + sql + QStringLiteral(") x"),
                        Variant(gil)),
                  1);
        f.EditUsuCod->SetText(QString::number(gil));
        // SetText alone does not leave the box, so the exit handler that fills in the login is
        // called by hand.
        f.EditUsuCod->OnExit(f.EditUsuCod);
        EXPECT_EQ(f.EditUsuLogin->Text(), QStringLiteral("gil"));
        // The answers are queued in the order of the boxes: first the question about replacing,
        // then the success notice.
        EsperaMensagem(mrYes);
        EsperaMensagem(mrOk);
        f.btnSubstituir->Click();
        return mrNone;
    });
    form->tbCopiar->Click();
    // Must be fatal, as the next lines index both entries.
    ASSERT_EQ(vistas.size(), 2);
    EXPECT_TRUE(vistas[0].Texto.contains(QStringLiteral("pelas permissões do usuário GIL?")));
    EXPECT_TRUE(vistas[1].Texto.endsWith(QStringLiteral("Permissões copiadas com sucesso")));
    // The copy replaces and does not merge: the formtestetres right fabi had before is gone.
    EXPECT_EQ(Privilegios(QStringLiteral("fabi")), QStringList{"formtesteum NSN"});
    // The screen shows the copied rights.
    EXPECT_TRUE(Marcado(QStringLiteral("90001-Tela Um")));
    EXPECT_FALSE(Marcado(QStringLiteral("90003-Tela Tres")));
}

// The user search lists the fields' labels as headers, never the column names.
TEST_F(FormUsrTest, BuscaDeUsuariosComRotulosNosTitulos)
{
    InsereUsuarioFuncionario(5109, QStringLiteral("hugo"), QStringLiteral("h1"), {5001});
    QStringList titulos;
    // The titles are read while the search dialog is open; returning mrCancel then closes it
    // without choosing a user.
    dialogs.AnswerForm(QStringLiteral("TFormL2"), [&titulos](TForm &tela) -> TModalResult {
        TDBGridColumns &colunas = static_cast<TFormL2 &>(tela).DBGridB->Columns();
        for (int i = 0; i < colunas.Count(); ++i)
            titulos << colunas[i]->Title().Caption();
        return mrCancel;
    });
    form->tbBuscar->Click();
    EXPECT_EQ(titulos, (QStringList{"Código", "Login", "Descrição", "CPF"}));
}
