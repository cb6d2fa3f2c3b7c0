// The main road on the demonstration company, as its user walks it: a desk order typed on the
// order screen for the demo supermarket under the sale with NF-e and saved (approved), billed on
// "Faturar Pedido", effectivated, and authorised by the NF-e sender the billing screen starts.
// Only what the demo leaves to each installation is set here: the folders of the company's files,
// automatic effectivation, the certificate and the authority (the test PKI and the mock).
#include "../../tests/PedidoBalcaoTestSupport.h"
#include "NFeTestSupport.h"
#include "PercursoNFeTestSupport.h"
#include "testsupport/CaminhosTeste.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/validation/Excecoes.h"
#include "invoicing/RegistroFaturamento.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestPki.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

constexpr int EmpresaDemo = 1;
constexpr int UsuarioDemo = 2;
constexpr int VendedorDemo = 22; // the route's representative
constexpr int ClienteDemo = 30;  // SUPERMERCADO BOA COMPRA LTDA
constexpr int VendaComNFe = 2;   // VENDA DE MERCADORIA COM NF-E
constexpr int ArrozDemo = 9101;  // ARROZ TIPO 1 5KG
constexpr int FeijaoDemo = 9102; // FEIJAO CARIOCA 1KG

QString TextoDemo(const QString &sql, const Variant &p = Variant())
{
    return RetornaValorSQL(sql, p).AsString();
}

class PercursoNFeDemoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        TestDatabase::CarregaDemo();
    }

    void SetUp() override
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = [](QObject *, const Exception &e) {
            MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        };
        ReiniciaSessao();
        DefineEmpresaSessao(EmpresaDemo);
        Sessao.CodigoUsuario = UsuarioDemo;
        Sessao.Login = QStringLiteral("demo");
        LimpaRegistroTelas();
        RegistrarParesColunasFaturamento();
        RegistrarTelasFaturamento();
    }

    void TearDown() override
    {
        if (FormPV)
            delete FormPV.data();
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application().OnException = nullptr;
        ReiniciaSessao();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }

    // The company's NF-e folders in the program folder, made and set as scripts/run does.
    void DefinePastasNFe()
    {
        const QDir programa(pasta.path());
        for (const char *p : {"NFe/XML", "NFe/PDF"})
            ASSERT_TRUE(programa.mkpath(QString::fromLatin1(p)));
        ExecutaSQL(QStringLiteral("update conf set confdirinst = :0, conf_dir_arq_xml = :1, "
                                  "conf_dir_arq_pdf = :2 where confempparcod = :3"),
                   VarArrayOf({programa.filePath(QStringLiteral("NFe")),
                               programa.filePath(QStringLiteral("NFe/XML")),
                               programa.filePath(QStringLiteral("NFe/PDF")), EmpresaDemo}));
    }

    QTemporaryDir pasta;
    TScriptedDialogs dialogs; // no message expected on the road
};

TEST_F(PercursoNFeDemoTest, PedidoDoBalcaoAutorizadoPeloEnvio)
{
    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{PastaSchemasNFeTeste()};
    nfe_teste::PreparaFiscoEPastas(fisco, consultas, pasta.path(), EmpresaDemo);
    ExecutaSQL(QStringLiteral("update conf set confefetivarauto = 'S' where confempparcod = :0"),
               EmpresaDemo);

    const int pvcod = faturamento_teste::DigitaPedidoBalcao(VendedorDemo, ClienteDemo, VendaComNFe,
                                                            {{ArrozDemo, 2}, {FeijaoDemo, 3}});
    ASSERT_GT(pvcod, 0);
    EXPECT_EQ(TextoDemo(QStringLiteral("select concat_ws(' ', pvsta, pvsit, pvopnfcod) from pv "
                                       "where pvcod = :0"),
                        pvcod),
              QStringLiteral("AA APROVADO 2"));
    delete FormPV.data();

    const int nfcod = nfe_teste::FaturaNaTelaComEnvio(pvcod, pasta.path());
    ASSERT_GT(nfcod, 0);
    // The invoice carries the order's goods; one title per term of the client's plan.
    EXPECT_EQ(TextoDemo(QStringLiteral("select string_agg(nfiprocod || ':' || nfiqtde, ',' order "
                                       "by nfiprocod) from nfi where nfinfcod = :0"),
                        nfcod),
              QStringLiteral("9101:2,9102:3"));
    EXPECT_EQ(nfe_teste::TitulosDaNota(nfcod),
              RetornaValorSQL(QStringLiteral("select plpgnumparc from plpg join pv on pvplpgcod = "
                                             "plpgcod where pvcod = :0"),
                              pvcod)
                  .AsInteger());
    nfe_teste::ConfereAnaliseDoCliente(ClienteDemo, nfcod);
    // The demo company's certificate: the test PKI's A1 of its CNPJ.
    ASSERT_EQ(
        TextoDemo(QStringLiteral("select parcnpjcpf from par where parcod = :0"), EmpresaDemo),
        QString::fromLatin1(TTestPki::CnpjOutraRaiz));
    nfe_teste::ConfereAutorizacaoPeloEnvio(fisco.Url(QString()), pasta.path(), nfcod,
                                           QStringLiteral("EnvioNFePercursoDemo"),
                                           PkiTeste().PfxOutraRaiz);
}

// A new user's road on the demo company's defaults: a desk order under the operation the company
// offers by default, marked on "Faturar Pedido" with a click on its mark cell and Space (a second
// Space unmarks, a third marks again) and billed; the loading the billing made for it is billed
// too. The sender, with the folders scripts/run makes, lists the invoice, and "Enviar" stops only
// on the missing certificate, saying what its status bar says.
TEST_F(PercursoNFeDemoTest, OperacaoPadraoFaturadaListadaNoEnvio)
{
    DefinePastasNFe();
    const int operacao =
        RetornaValorSQL(QStringLiteral("select conf_opnf_pvvarejo from conf where confempparcod "
                                       "= :0"),
                        EmpresaDemo)
            .AsInteger();
    const int pvcod = faturamento_teste::DigitaPedidoBalcao(VendedorDemo, ClienteDemo, operacao,
                                                            {{ArrozDemo, 1}});
    ASSERT_GT(pvcod, 0);
    delete FormPV.data();

    nfe_teste::TPartidaEnvioGravada partida(pasta.path());
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formfatped")));
    TFormFatPed &fatura = *FormFatPed;
    QApplication::setActiveWindow(&fatura);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fatura));
    fatura.bbImprimir->Click();
    ASSERT_TRUE(fatura.QPv->Locate(QStringLiteral("pvcod"), pvcod));
    QCoreApplication::processEvents();
    QTest::mouseClick(fatura.DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      fatura.DBGrid1->CellRect(fatura.QPv->RecNo() - 1, 0).center());
    EXPECT_EQ(fatura.QtdeTotal(), 1);
    EXPECT_EQ(fatura.DBGrid1->SelectedIndex(), 0);
    for (const int marcados : {0, 1}) {
        QTest::keyClick(fatura.DBGrid1, Qt::Key_Space);
        EXPECT_EQ(fatura.QtdeTotal(), marcados);
    }
    fatura.bbFaturar->Click();
    const int nfcod = nfe_teste::NotaDoPedidoNFe(pvcod);
    ASSERT_GT(nfcod, 0) << fatura.MemoLog->Lines().Text().toStdString();
    delete FormFatPed.data();
    EXPECT_EQ(TextoDemo(QStringLiteral("select carsta || ' ' || (select string_agg(carscarsta || "
                                       "':' || carsobs, ',' order by carscod) from cars where "
                                       "carscarcod = carcod) from car join pv on pvcarcod = "
                                       "carcod where pvcod = :0"),
                        pvcod),
              QStringLiteral("FT FT:Carregamento faturado."));

    TFormEnvioNFe envio;
    ASSERT_TRUE(envio.QNotas->Locate(QStringLiteral("nfcod"), nfcod))
        << envio.StatusBar1->SimpleText().toStdString();
    const QString certificado =
        QStringLiteral("o certificado digital da empresa não está definido.");
    dialogs.AnswerForm("TFormMens", [&certificado](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(certificado)) << mens.DialogText().toStdString();
        return mrOk;
    });
    envio.tbEnviar->Click();
    EXPECT_TRUE(envio.StatusBar1->SimpleText().contains(certificado))
        << envio.StatusBar1->SimpleText().toStdString();
    EXPECT_TRUE(envio.QNotas->Locate(QStringLiteral("nfcod"), nfcod));
}

// The sender started on the demo company before the installation set anything: each fault is
// reported once, in the log and the status bar (the setting's name and where it is set), never in
// a dialog, however many cycles run; the note waits. Completed one by one, the folders (as
// scripts/run makes them), then the certificate (the .ini), it stops at the authority's
// addresses, which the demo never has: nothing is sent anywhere.
TEST_F(PercursoNFeDemoTest, EnvioSemConfiguracaoAvisaUmaVezSemDialogo)
{
    ExecutaSQL(QStringLiteral("update conf set confdirinst = null, conf_dir_arq_xml = null, "
                              "conf_dir_arq_pdf = null where confempparcod = :0"),
               EmpresaDemo);
    const int nfcod = nfe_teste::NotaNFe(EmpresaDemo, ClienteDemo, 990001, VendaComNFe);
    nfe_teste::ItemNFe(nfcod, 1, ArrozDemo,
                       RetornaValorSQL(QStringLiteral("select min(uvecod) from uve_base where "
                                                      "uveprocod = :0"),
                                       ArrozDemo)
                           .AsInteger());

    TFormEnvioNFe envio;
    ASSERT_TRUE(envio.QNotas->Locate(QStringLiteral("nfcod"), nfcod));
    const auto ciclos = [&envio](int n) {
        for (int i = 0; i < n; ++i)
            envio.Timer1Timer(nullptr);
    };
    const auto confere = [&envio](const QString &trecho) {
        const QString log = envio.MemoLog->toPlainText();
        EXPECT_EQ(log.count(trecho), 1) << log.toStdString();
        EXPECT_TRUE(envio.StatusBar1->SimpleText().contains(trecho))
            << envio.StatusBar1->SimpleText().toStdString();
    };
    ciclos(3);
    confere(QStringLiteral("\"Diretório de Instalação\" (confdirinst) não está definido. "
                           "Defina-o na tela Configurações do Sistema, aba \"Configurações\", "
                           "grupo \"Instalação\"."));
    EXPECT_EQ(envio.MemoLog->toPlainText().count(QStringLiteral("ENVIO PARADO")), 1);

    DefinePastasNFe();
    ciclos(2);
    confere(QStringLiteral("o certificado digital da empresa não está definido. Informe o "
                           "\"Certificado (número de série)\" (conf_cert_num_serie) na tela "
                           "Configurações do Sistema, aba \"Notas Fiscais - Saída\""));

    QFile ini(TDMNFe::ArquivoIni());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QStringLiteral("[Certificado]\nArquivoPFX=%1\nSenha=%2\n")
                  .arg(PkiTeste().PfxOutraRaiz, QString::fromLatin1(TTestPki::Senha))
                  .toUtf8());
    ini.close();
    ciclos(2);
    confere(QStringLiteral("os endereços dos serviços da autoridade fiscal (NfeAutorizacao de SP, "
                           "ambiente de produção) não estão definidos. Informe-os no arquivo ") +
            ProgramFile(QStringLiteral("FisNFeServicos.ini")));
    EXPECT_EQ(envio.MemoLog->toPlainText().count(QStringLiteral("ENVIO PARADO")), 3);

    // The note waits, never generated nor sent.
    EXPECT_EQ(TextoDemo(QStringLiteral("select coalesce(max(nfechave), '') from nfe where "
                                       "nfenfcod = :0"),
                        nfcod),
              QString());
    EXPECT_TRUE(envio.QNotas->Locate(QStringLiteral("nfcod"), nfcod));
}

} // namespace
