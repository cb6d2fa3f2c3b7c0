#pragma once

// The desk order screen's tests. TelaPVTest: the session of ANA (party 30) on company 1, the
// sales screens registered, the screen closed after each test. FormPVTestBase adds the database
// of the header and lifecycle tests: the sales fixture, users ANA (rights on "formpvtl" and
// "formpv"), BETO and the supervisor CAIO, company 1's conf row.
#include "VendasTestSupport.h"

#include "core/tests/EstacaoTestSupport.h"
#include "core/tests/FormsTestSupport.h"
#include "sales/FormExc.h"
#include "sales/FormExt.h"
#include "sales/FormPV.h"
#include "sales/FormPVBusca.h"
#include "sales/RegistroTelasVendas.h"
#include "sales/RegistroVendas.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/system/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/RegistroProdutos.h"
#include "shell/FormLogin.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

inline constexpr int Usuario = 30;
inline constexpr int OutroUsuario = 31;
inline constexpr int Supervisor = 32;

// The order screens' workstation settings in a store of this test program's own (never the
// user's, shared by every program and run), with the product-search mode `modo` written: a screen
// opened next starts from it whatever ran before.
inline void IniciaModoBuscaProdutoPV(const QString &modo = QStringLiteral("Pro."))
{
    static QTemporaryDir pasta;
    TRegistry::SetStoreFileName(pasta.filePath(QStringLiteral("registry.ini")));
    GravaRegistro(QStringLiteral("pv_bbpro_Caption"), modo);
    ASSERT_EQ(LeRegistro(QStringLiteral("pv_bbpro_Caption")), modo);
}

// The screen made the active window, so that focus and keys behave as with a user.
inline void AtivaJanela(QWidget &tela)
{
    QApplication::setActiveWindow(&tela);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&tela));
}

// The desk order screen opened from the menu with a new order of the sales fixture's seller,
// plan, collection type and operation for `cliente`, its header written (on the header page).
inline TFormPV &NovoPedidoFixture(int cliente = TFixtureVendas::Cliente)
{
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvpvoa")), TResultadoAbertura::Aberta);
    TFormPV &tela = *FormPV;
    tela.tbNovo->Click();
    for (const auto &[campo, valor] : std::initializer_list<std::pair<const char *, int>>{
             {"pvcliparcod", cliente},
             {"pvrcaparcod", TFixtureVendas::Vendedor},
             {"pvopnfcod", TFixtureVendas::Operacao},
             {"pvplpgcod", TFixtureVendas::PlanoColuna1},
             {"pvtccod", TFixtureVendas::TipoCobranca}})
        tela.QueryPV->FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor);
    CarregaOpnf(TFixtureVendas::Operacao, tela.OperacaoAtual);
    tela.GravarCabecalhoPedido();
    return tela;
}

// The same on the items page: the fixture's book loaded, the product search by code.
inline TFormPV &NovoPedidoNosItens()
{
    TFormPV &tela = NovoPedidoFixture();
    tela.LivroPreco = TFixtureVendas::Livro;
    tela.PageControl1->SetActivePageIndex(1);
    tela.bbPro->SetCaption(QStringLiteral("Pro."));
    return tela;
}

// The session of ANA on the fixture's company, the sales screens registered as at start-up.
inline void IniciaSessaoTelasVendas()
{
    ReiniciaSessao();
    DefineEmpresaSessao(TFixtureVendas::Empresa);
    Sessao.CodigoUsuario = Usuario;
    Sessao.Login = QStringLiteral("ANA");
    LimpaRegistroTelas();
    RegistrarTelasVendas();
}

// A workstation of a test run as a child process of the test program: dbvux() on the test's
// database `banco`, the transactions bound to it and the column pairs registered as at start-up.
inline void ConectaEstacaoVendas(const QByteArray &banco)
{
    estacoes_teste::ConectaEstacao(banco);
    RegistrarParesColunasProdutos();
    RegistrarParesColunasVendas();
}

class TelaPVTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        IniciaSessaoTelasVendas();
    }

    void TearDown() override
    {
        if (FormPV) {
            FormPV->QueryPV->Close();
            delete FormPV.data();
        }
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReiniciaSessao();
    }

    // Statements run in a row (what a test's database needs, what an earlier test left).
    static void Executa(std::initializer_list<const char *> comandos)
    {
        for (const char *sql : comandos)
            ExecutaSQL(QString::fromLatin1(sql));
    }
};

class FormPVTestBase : public TelaPVTest
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoVendas();
        TFixtureVendas(dbvux()).Monta();
        ExecutaSQL(QStringLiteral(
            "insert into par (parcod, pardes) values (30, 'VENDEDORA ANA'), (31, 'OPERADOR "
            "BETO'), (32, 'SUPERVISOR CAIO')"));
        ExecutaSQL(QStringLiteral("insert into usu (usulogin, ususenha, usufunparcod) values "
                                  "('ANA', md5('1'), 30), ('BETO', md5('2'), 31), ('CAIO', "
                                  "md5('3'), 32)"));
        ExecutaSQL(QStringLiteral("insert into usuemp values (30, 1), (32, 1)"));
        ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, "
                                  "privmenuform) values ('ANA', 'S', 'S', 'S', 'formpvtl'), "
                                  "('ANA', 'S', 'S', 'S', 'formpv')"));
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from conf where confempparcod = 1")))
            ExecutaSQL(QStringLiteral("insert into conf (confempparcod) values (1)"));
        // The fixture's collection type suits every plan term.
        ExecutaSQL(QStringLiteral("update tc set tcpzmediomin = 0, tcpzmediomax = 999"));
    }

    void SetUp() override
    {
        TelaPVTest::SetUp();
        Executa({"delete from descpv", "delete from pvi", "delete from pvplpg", "delete from pv",
                 "delete from privesp", "delete from inventario",
                 "update conf set conf_usa_pv_orc = 'N', conf_cli_pvvarejo = null, "
                 "conf_rca_pvvarejo = null, conf_opnf_pvvarejo = null"});
    }

    // An order of company 1 for the fixture's client, seller, plan and operation, typed by
    // another user unless told (so it is never offered back as this user's unfinished order).
    static int Pedido(const QString &sta, const QString &sit = QStringLiteral("APROVADO"),
                      int cadastro = OutroUsuario)
    {
        const int pvcod =
            RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral(
                       "insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                       "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvcadusuparcod, "
                       "pvcadhorario, pvvltotal, pvbloq) values (1, :0, :0, :1, :2, 'TL', 20, "
                       "10, 1, 1, 1, :3, now(), 150.5, 'N')"),
                   VarArrayOf({pvcod, sta, sit, cadastro}));
        return pvcod;
    }

    static TFormPV &Abre(const char *item = "venpvpvoa")
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QString::fromLatin1(item)), TResultadoAbertura::Aberta);
        EXPECT_FALSE(FormPV.isNull());
        return *FormPV;
    }

    static int Marca(int pvcod)
    {
        return RetornaValorSQL(
                   QStringLiteral("select pvusuparcodalterando from pv where pvcod = :0"), pvcod)
            .AsInteger();
    }

    static void Tecla(TFormPV &tela, int tecla)
    {
        int k = tecla;
        tela.FormKeyDown(&tela, k, {});
    }
};
