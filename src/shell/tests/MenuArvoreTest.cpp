/*
 * Checks the tree menu from filling to opening. The fixture adds menu rows to those already
 * seeded; a test grants keys to a login, has PesquisarMenu fill the form's tree for that login and
 * a search text, and compares the tree as lines of text. Grants and extra rows must be in place
 * before that call, since the expected tree depends on them. The last two tests go on to open
 * entries by description and shortcut, and read hist_acesso to see what was recorded.
 */
#include "MenuTestSupport.h"

#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "shell/MenuArvore.h"
#include "shell/MenuDados.h"

namespace {

// The main form's parts the tree menu fills.
class FormMenuTeste : public TForm
{
public:
    FormMenuTeste()
    {
        // PesquisarMenu is handed only the tree, yet the tests expect the panel and labels to
        // change too. Keep these object names and the nesting of the labels in the panel when
        // editing the form.
        setObjectName(QStringLiteral("FormPrincipal"));
        Arvore = new TTreeView(this);
        Arvore->SetName(QStringLiteral("TreeMenu"));
        Info = new TPanel(this);
        Info->SetName(QStringLiteral("PanelInfoPesquisa"));
        Texto = new TLabel(Info);
        Texto->SetName(QStringLiteral("Label_texto_da_pesquisa"));
        Erro = new TLabel(Info);
        Erro->SetName(QStringLiteral("Label_texto_erro_pesquisa"));
    }
    TTreeView *Arvore;
    TPanel *Info;
    TLabel *Texto;
    TLabel *Erro;
};

} // namespace

class MenuArvoreTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // A row whose menugrupo equals its own menucod is a group heading (90000, 91000); the
        // others hang under the heading they name. Headings have an empty menuform, so there is no
        // key to grant for them.
        Executa(QStringLiteral(
            "insert into menu (menucod, menudes, menugrupo, menuatalho, menuform, menuativo, "
            "menu_secreto) values "
            "(90000, 'Área Teste', 90000, '90000', '', 'S', 'N'),"
            "(90001, 'Clientes Teste', 90000, '90001', 'formcli', 'S', 'N'),"
            "(90003, 'Secreto Teste', 90000, '90003', 'formsecretoteste', 'S', 'S'),"
            "(90004, 'Inativo Teste', 90000, '90004', 'forminativoteste', 'N', 'N'),"
            "(90005, 'Sem Tela Teste', 90000, '90005', 'formcat', 'S', 'N'),"
            "(91000, 'Ações de Cobrança', 91000, '91000', '', 'S', 'N'),"
            "(91001, 'Régua', 91000, '91001', 'formreguateste', 'S', 'N')"));
    }

    // GoogleTest builds a new fixture object for each test, so the form starts out fresh; within a
    // test the same tree is filled repeatedly.
    FormMenuTeste form;
};

TEST_F(MenuArvoreTest, UsuarioVeSoOQueOPrivConcede)
{
    // The secret and inactive keys are granted on purpose: their absence from the tree then comes
    // from the row's flags, not from a missing right.
    for (const char *chave : {"formcli", "formsecretoteste", "forminativoteste"})
        Concede(QStringLiteral("ana"), QString::fromLatin1(chave));
    Concede(QStringLiteral("bia"), QStringLiteral("formreguateste"));

    PesquisarMenu(QStringLiteral("ana"), form.Arvore, QString());
    // Secret and inactive items are left out; "formcli" is also the seeded "Clientes" item.
    EXPECT_EQ(TextoArvore(*form.Arvore),
              QStringList({"CLIENTES", "  8001-Clientes", "AREA TESTE", "  90001-Clientes Teste"}));
    // With an empty search text the information panel is collapsed.
    EXPECT_EQ(form.Info->Height(), 0);
    auto *grupo = static_cast<TTreeNode *>(form.Arvore->topLevelItem(0));
    EXPECT_EQ(grupo->ImageIndex(), 1);
    EXPECT_EQ(grupo->Item(0)->ImageIndex(), 3);

    // The tree still holds ana's nodes here, so this also checks that a new fill replaces the old
    // one. Group titles come out in capitals without accents, while item texts keep theirs.
    PesquisarMenu(QStringLiteral("bia"), form.Arvore, QString());
    EXPECT_EQ(TextoArvore(*form.Arvore), QStringList({"ACOES DE COBRANCA", "  91001-Régua"}));

    PesquisarMenu(QStringLiteral("ninguem"), form.Arvore, QString());
    EXPECT_TRUE(TextoArvore(*form.Arvore).isEmpty());
}

TEST_F(MenuArvoreTest, SuporteVeTodosOsItensAtivosInclusiveSecretos)
{
    // No key is granted in this test: this login sees items without grants, secret ones included,
    // but inactive ones stay hidden.
    PesquisarMenu(LoginSuporte, form.Arvore, QString());
    const QStringList arvore = TextoArvore(*form.Arvore);
    EXPECT_TRUE(arvore.contains(QStringLiteral("  90003-Secreto Teste")));
    EXPECT_TRUE(arvore.contains(QStringLiteral("  24010-Valida Query")));
    EXPECT_FALSE(arvore.contains(QStringLiteral("  90004-Inativo Teste")));
    int itens = 0;
    // Items are told from groups by the two-space indent that TextoArvore puts before them.
    for (const QString &linha : arvore)
        itens += linha.startsWith(QStringLiteral("  ")) ? 1 : 0;
    // The self-join keeps only items whose menugrupo points to a real heading, and the last
    // condition drops the headings themselves. Of the fixture's seven rows, four count: 90001,
    // 90003, 90005 and 91001.
    EXPECT_EQ(itens, Inteiro(QStringLiteral(
                         "select count(*) from menu m join menu g on g.menucod = m.menugrupo and "
                         "g.menugrupo = g.menucod where m.menuativo = 'S' and m.menucod <> "
                         "m.menugrupo")));
}

TEST_F(MenuArvoreTest, PesquisaPorDescricaoDoItemOuDoGrupoSemAcentos)
{
    for (const char *chave : {"formcli", "formreguateste", "formsecretoteste"})
        Concede(QStringLiteral("ana"), QString::fromLatin1(chave));
    // A match on a group's title ("acoes") brings its granted items, and a match on an item alone
    // ("regu") brings its group along. "secreto" finds nothing although its key is granted.
    struct Caso
    {
        const char *texto;
        QStringList arvore;
        // Panel height after the search: 35 when something was found, 170 when nothing was.
        int altura;
        const char *erro;
    } casos[] = {
        {"CLIÉNTE",
         {"CLIENTES", "  8001-Clientes", "AREA TESTE", "  90001-Clientes Teste"},
         35,
         ""},
        {"acoes", {"ACOES DE COBRANCA", "  91001-Régua"}, 35, ""},
        {"regu", {"ACOES DE COBRANCA", "  91001-Régua"}, 35, ""},
        {"secreto", {}, 170, "\"secreto\""},
        {"50%", {}, 170, "\"50%\""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        // The form is shared by all cases, so text left by an earlier search must not reach this
        // comparison.
        form.Erro->SetCaption(QString());
        PesquisarMenu(QStringLiteral("ana"), form.Arvore, QString::fromUtf8(c.texto));
        EXPECT_EQ(TextoArvore(*form.Arvore), c.arvore);
        EXPECT_EQ(form.Info->Height(), c.altura);
        EXPECT_EQ(form.Erro->Caption(), QString::fromUtf8(c.erro));
        // This label shows the text as TextoPesquisaMenu returns it, while the error label is
        // expected to quote it as typed.
        EXPECT_EQ(form.Texto->Caption(), QLatin1Char('"') +
                                             TextoPesquisaMenu(QString::fromUtf8(c.texto)) +
                                             QLatin1Char('"'));
        // After a search without results there are no groups, so the loop checks nothing.
        for (int i = 0; i < form.Arvore->topLevelItemCount(); ++i)
            EXPECT_TRUE(form.Arvore->topLevelItem(i)->isExpanded());
    }
}

TEST_F(MenuArvoreTest, RelatoriosPersonalizadosNoGrupoProprioOuNoSintetico)
{
    Executa(QStringLiteral("insert into relatorio (relatoriocod, relatoriodes, relatorioarqjasper) "
                           "values (12, 'Vendas', 'ov_vendas'), (13, 'Custos', 'ov_custos')"));
    // A null or 0 menugrupo puts the report under the synthetic group; 90000 puts it under that
    // menu group. menurelatoriocod links to the relatorio rows above.
    Executa(QStringLiteral(
        "insert into menurel (menucod, menudes, menugrupo, menuatalho, menuform, menu_secreto, "
        "menurelatoriocod) values "
        "(1, 'Vendas por Região', null, '501', 'relvendas', 'N', 12),"
        "(2, 'Relatório Secreto', 0, '502', 'relsecreto', 'S', 12),"
        "(3, 'Custos da Área', 90000, '503', 'relcustos', 'N', 13),"
        "(4, 'Sem Direito', null, '504', 'relsemdireito', 'N', 13)"));
    // "relsemdireito" is left ungranted and "relsecreto" is granted but secret, so ana should see
    // neither.
    for (const char *chave : {"relvendas", "relsecreto", "relcustos"})
        Concede(QStringLiteral("ana"), QString::fromLatin1(chave));

    PesquisarMenu(QStringLiteral("ana"), form.Arvore, QString());
    EXPECT_EQ(TextoArvore(*form.Arvore),
              QStringList({"AREA TESTE", "  503-Custos da Área", "RELATORIOS PERSONALIZADOS",
                           "  501-Vendas por Região"}));

    // "relat" matches the synthetic group's title, so its reports appear even when their own text
    // lacks the word. Report 503 sits in another group and matches neither way.
    PesquisarMenu(LoginSuporte, form.Arvore, QStringLiteral("relat"));
    const QStringList arvore = TextoArvore(*form.Arvore);
    const qsizetype sintetico = arvore.indexOf(QStringLiteral("RELATORIOS PERSONALIZADOS"));
    // indexOf gives -1 when the group is missing, so the test stops before mid uses that value.
    ASSERT_GE(sintetico, 0);
    // Other matching groups may come first; comparing from here to the end also proves that the
    // synthetic group is last.
    EXPECT_EQ(arvore.mid(sintetico),
              QStringList({"RELATORIOS PERSONALIZADOS", "  501-Vendas por Região",
                           "  502-Relatório Secreto", "  504-Sem Direito"}));
    EXPECT_FALSE(arvore.contains(QStringLiteral("  503-Custos da Área")));

    // A report found by its own description.
    PesquisarMenu(QStringLiteral("ana"), form.Arvore, QStringLiteral("regiao"));
    EXPECT_EQ(TextoArvore(*form.Arvore),
              QStringList({"RELATORIOS PERSONALIZADOS", "  501-Vendas por Região"}));

    // Chosen in the tree: opened through the dispatcher and recorded.
    QStringList abertos;
    // The callback holds a reference to the local list, so it must not be called after this test
    // ends.
    RegistraAberturaRelatorioPersonalizado(
        [&abertos](const QString &chave, int codigo, const QString &) {
            abertos << chave + QString::number(codigo);
        });
    // Only description and shortcut are passed: the row with shortcut 501 supplies the key
    // "relvendas" and report code 12, hence "relvendas12".
    EXPECT_TRUE(AbrirRotinaMenu(QStringLiteral("Vendas por Região"), QStringLiteral("501")));
    EXPECT_EQ(abertos, QStringList({"relvendas12"}));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from hist_acesso where ha_usuparcod = 5001 "
                                     "and ha_menuform = 'relvendas'")),
              1);
}

TEST_F(MenuArvoreTest, AberturaPelaArvoreRegistraSoOQueAbriu)
{
    // The keys that fail to open below are granted too, so a missing grant can't explain the
    // failures.
    for (const char *chave : {"formcli", "formreguateste", "formcat"})
        Concede(QStringLiteral("ana"), QString::fromLatin1(chave));
    RegistraTela(QStringLiteral("formcli"), FormTelaTeste);
    PesquisarMenu(QStringLiteral("ana"), form.Arvore, QString());

    // The main form splits the node's text at its first "-".
    QString atalho;
    QString descricao;
    // The shortcut comes out first ("90001") and the description second, but AbrirRotinaMenu takes
    // them the other way round. Both are QString, so a swap would still compile.
    SeparaTextoRotina(QStringLiteral("90001-Clientes Teste"), atalho, descricao);
    EXPECT_TRUE(AbrirRotinaMenu(descricao, atalho));
    EXPECT_TRUE(FormTelaTeste);

    // A key that names nothing.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
    EXPECT_FALSE(AbrirRotinaMenu(QStringLiteral("Régua"), QStringLiteral("91001")));
    EXPECT_TRUE(
        dialogs.LastShown().contains(QStringLiteral("Tela não encontrada: formreguateste")));
    // A known key whose screen is not built: said so, not recorded.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
    EXPECT_FALSE(AbrirRotinaMenu(QStringLiteral("Sem Tela Teste"), QStringLiteral("90005")));
    EXPECT_TRUE(dialogs.LastShown().contains(MensagemTelaIndisponivel));
    // A text that no longer matches a row: nothing happens.
    EXPECT_FALSE(AbrirRotinaMenu(QStringLiteral("Clientes Teste"), QStringLiteral("1")));

    // Four openings were tried and one succeeded, so a total of 1 shows that the failed ones left
    // no row.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from hist_acesso")), 1);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from hist_acesso where ha_usuparcod = 5001 "
                                     "and ha_menuform = 'formcli'")),
              1);
}
