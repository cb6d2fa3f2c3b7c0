#include "MenuTestSupport.h"

#include "platform/ui/TreeView.h"
#include "shell/MenuArvore.h"
#include "shell/MenuDados.h"
#include "shell/ModeloPrivAcaoUsuario.h"

// A screen reads the rights of its own key, wherever the menu rows happen to be.
TEST_F(MenuTest, TelaLeOsDireitosDaPropriaChave)
{
    Concede(QStringLiteral("ana"), QStringLiteral("formcli"), "N", "S", "N");
    Concede(QStringLiteral("ana"), QStringLiteral("formcbo"), "S", "S", "S");
    RegistraTela(QStringLiteral("formcli"), FormTelaTeste);

    // Opened from the tree.
    TTreeView arvore;
    PesquisarMenu(QStringLiteral("ana"), &arvore, QString());
    ASSERT_TRUE(AbrirRotinaMenu(QStringLiteral("Clientes"), QStringLiteral("8001")));
    ASSERT_TRUE(FormTelaTeste);
    EXPECT_EQ(FormTelaTeste->ChaveCriacao, QStringLiteral("formcli"));
    EXPECT_TRUE(FormTelaTeste->Incluir);
    EXPECT_FALSE(FormTelaTeste->Alterar);
    EXPECT_FALSE(FormTelaTeste->Excluir);
    delete FormTelaTeste.data();

    // Opened by another screen while the menu rows stand on an item with every right.
    ASSERT_TRUE(MenuDados().Localiza(QStringLiteral("C.B.O.s - Códigos Brasileiros de Ocupações"),
                                     QStringLiteral("1001")));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("FormCli")));
    EXPECT_TRUE(FormTelaTeste->Incluir);
    EXPECT_FALSE(FormTelaTeste->Alterar);
    EXPECT_FALSE(FormTelaTeste->Excluir);
    delete FormTelaTeste.data();

    // Shown by a classic-menu handler through MostrarForm: the class's key.
    MostrarForm(FormTelaTeste);
    EXPECT_EQ(FormTelaTeste->ChaveCriacao, QStringLiteral("formcli"));
    EXPECT_TRUE(FormTelaTeste->Incluir);
    EXPECT_FALSE(FormTelaTeste->Alterar);
    delete FormTelaTeste.data();

    // Without a priv row the screen opens (from another screen) with no rights.
    Sessao.Login = QStringLiteral("bia");
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formcli")));
    EXPECT_FALSE(FormTelaTeste->Incluir || FormTelaTeste->Alterar || FormTelaTeste->Excluir);
}

TEST_F(MenuTest, RestricoesESuporte)
{
    Concede(QStringLiteral("ana"), QStringLiteral("formcli"), "N", "S", "N");
    Concede(QStringLiteral("ana"), QStringLiteral("formconf"), "S", "S", "S");
    struct Caso
    {
        const char *login;
        const char *chave;
        const char *restricoes;
        bool i, a, e;
    } casos[] = {
        {"ana", "formcli", "", true, false, false},
        {"ana", "formcli", "ie", false, false, false},
        {"ana", "formconf", "ie", false, true, false},
        {"ana", "formconf", "xyz", true, true, true},
        {"ana", "formsemdireito", "", false, false, false},
        {"plumvex", "formcli", "a", true, false, true},
        {"plumvex", "", "", true, true, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.login) + " " + c.chave + " " + c.restricoes);
        Sessao.Login = QString::fromLatin1(c.login);
        bool i = !c.i, a = !c.a, e = !c.e;
        {
            TEscopoAberturaTela escopo(QString::fromLatin1(c.chave));
            LePrivilegiosTela(i, a, e, QString::fromLatin1(c.restricoes));
        }
        EXPECT_EQ(i, c.i);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(e, c.e);
    }
}

TEST_F(MenuTest, PrivilegiosGlobaisDosManipuladoresDoMenuClassico)
{
    Concede(QStringLiteral("ana"), QStringLiteral("formimprnf"), "N", "S", "N");
    // Outside an opening, another login keeps the triple as it is.
    DireitoIncluir = DireitoAlterar = DireitoExcluir = true;
    DefinePrivilegiosGlobais(QStringLiteral("e"));
    EXPECT_TRUE(DireitoIncluir && DireitoAlterar);
    EXPECT_FALSE(DireitoExcluir);

    // Run by the dispatcher for its key: the key's rights, not the last screen's.
    RegistraItemMenuClassico(QStringLiteral("venfatimprnf"), [] { DefinePrivilegiosGlobais(); });
    DireitoIncluir = DireitoAlterar = DireitoExcluir = true;
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formimprnf")));
    EXPECT_TRUE(DireitoIncluir);
    EXPECT_FALSE(DireitoAlterar);
    EXPECT_FALSE(DireitoExcluir);

    Sessao.Login = LoginSuporte;
    DefinePrivilegiosGlobais(QStringLiteral("i"));
    EXPECT_FALSE(DireitoIncluir);
    EXPECT_TRUE(DireitoAlterar && DireitoExcluir);
}

TEST_F(MenuTest, DireitosDeAcaoLidosAQualquerMomento)
{
    Executa(QStringLiteral("insert into privesp values (5001, 'PERMITIR_CANCELAR_NF   ')"));
    EXPECT_TRUE(ModeloPrivAcaoUsuario::PermitirCancelarNF());
    EXPECT_TRUE(ModeloPrivAcaoUsuario::PossuiAcao(QStringLiteral("PERMITIR_CANCELAR_NF")));
    EXPECT_FALSE(ModeloPrivAcaoUsuario::PermitirVerCustoProduto());

    // Granted from another workstation: applies at once.
    Executa(QStringLiteral("insert into privesp values (5001, 'PERMITIR_VER_CUSTO_PRODUTO')"));
    EXPECT_TRUE(ModeloPrivAcaoUsuario::PermitirVerCustoProduto());

    // Another user's rows do not count; the support login holds every action.
    Sessao.CodigoUsuario = 5002;
    EXPECT_FALSE(ModeloPrivAcaoUsuario::PermitirCancelarNF());
    Sessao.Login = LoginSuporte;
    EXPECT_TRUE(ModeloPrivAcaoUsuario::PermitirCancelarNF());
    EXPECT_TRUE(ModeloPrivAcaoUsuario::AlterarDadoGerencialCliente());
}

TEST_F(MenuTest, VendaDeTerceirosLiberadaParaQuemNaoEVendedor)
{
    EXPECT_TRUE(ModeloPrivAcaoUsuario::VisualizarVendaDeTerceiros());
    Executa(QStringLiteral("insert into par (parcod, pardes, parfan, parcnpjcpf, parsit) values "
                           "(5001, 'ANA', 'ANA', '*', 'A')"));
    Executa(QStringLiteral("insert into rca (rcaparcod) values (5001)"));
    EXPECT_FALSE(ModeloPrivAcaoUsuario::VisualizarVendaDeTerceiros());
    Executa(QStringLiteral("insert into privesp values (5001, 'VISUALIZAR_VENDA_DE_TERCEIROS')"));
    EXPECT_TRUE(ModeloPrivAcaoUsuario::VisualizarVendaDeTerceiros());
}
