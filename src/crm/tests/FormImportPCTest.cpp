// The import request against a line service on the loopback: the two lines of each choice,
// the answer shown as it comes (CR dropped, empty lines skipped) up to "fim", and each failure
// in our words with the memo keeping what came.
#include "crm/FormImportPC.h"
#include "platform/ui/Memo.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "salesforce/tests/MetaTestSupport.h"
#include "testsupport/TestServers.h"

#include <QTest>
#include <QTimer>

namespace {

class FormImportPCTest : public MetaTest
{
protected:
    void SetUp() override
    {
        MetaTest::SetUp();
        ExecutaSQL(
            QStringLiteral("insert into conf (confempparcod, conf_importpc_host) values (%1, "
                           "'127.0.0.1') on conflict (confempparcod) do update set "
                           "conf_importpc_host = excluded.conf_importpc_host")
                .arg(Fx::Empresa));
        ASSERT_TRUE(servidor.Listen());
        f = new TFormImportPC;
        f->ClienteTCP.SetPort(servidor.Port());
        f->show();
    }

    void TearDown() override
    {
        delete f.data();
        MetaTest::TearDown();
    }

    TTestLineServer servidor;
    QPointer<TFormImportPC> f;
};

TEST_F(FormImportPCTest, LinhasDeCadaEscolhaERespostaAteFim)
{
    const char *esperadas[] = {"ImportarCliente|69", "ImportarProduto|69", "ImportarPreco2|69",
                               "ImportarPreco2|73", "ImportarEstoque|69"};
    servidor.Answers.insert("69", "Importando\r\n\r\nlinha 2\nfim\ndepois\n");
    servidor.Answers.insert("73", "fim\r\n");
    for (int i = 0; i < 5; ++i) {
        servidor.Received.clear();
        f->RGOpcao->SetItemIndex(i);
        f->tbExecutar->Click();
        QStringList recebidas;
        for (const QByteArray &l : servidor.Received)
            recebidas << QString::fromLatin1(l);
        EXPECT_EQ(recebidas.join(u'|'), QString::fromLatin1(esperadas[i])) << i;
        // "Preço 73" is answered only "fim": nothing shown.
        EXPECT_EQ(f->Memo1->Lines().Text().trimmed(),
                  i == 3 ? QString() : QStringLiteral("Importando\r\nlinha 2"))
            << i;
        EXPECT_TRUE(f->tbExecutar->Enabled());
    }
    GuardaImagemTela(*f, QStringLiteral("FormImportPC"));
}

// Each failure with its text; the memo keeps what came before it.
TEST_F(FormImportPCTest, FalhasEmNossasPalavras)
{
    // A silent service.
    f->ClienteTCP.SetTimeout(300);
    Aviso(QString::fromUtf8("O serviço de importação não respondeu."));
    f->tbExecutar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // Esc while it waits ("&Executar" disabled meanwhile).
    f->ClienteTCP.SetTimeout(10000);
    bool desabilitado = false;
    QTimer::singleShot(200, f, [this, &desabilitado] {
        desabilitado = !f->tbExecutar->Enabled();
        QTest::keyClick(f, Qt::Key_Escape);
    });
    Aviso(QString::fromUtf8("Importação cancelada."));
    f->tbExecutar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(desabilitado);
    EXPECT_TRUE(f->tbExecutar->Enabled());
    EXPECT_TRUE(f->isVisible());

    // Closed before "fim".
    TTestLineServer fecha;
    fecha.Greeting = {"parcial\n"};
    fecha.CloseAfterGreeting = true;
    ASSERT_TRUE(fecha.Listen());
    f->ClienteTCP.SetPort(fecha.Port());
    Aviso(QString::fromUtf8("A importação terminou sem a confirmação do serviço."));
    f->tbExecutar->Click();
    EXPECT_EQ(f->Memo1->Lines().Text().trimmed(), QStringLiteral("parcial"));

    // Nothing listening.
    const quint16 livre = UnusedLocalPort();
    f->ClienteTCP.SetPort(livre);
    Aviso(QString::fromUtf8("Não foi possível conectar ao serviço de importação em 127.0.0.1:") +
          QString::number(livre) + u'.');
    f->tbExecutar->Click();

    // No host: nothing sent.
    ExecutaSQL(QStringLiteral("update conf set conf_importpc_host=null"));
    f->ClienteTCP.SetPort(servidor.Port());
    Aviso(QString::fromUtf8("Informe o endereço do serviço de importação na configuração."));
    f->tbExecutar->Click();
    EXPECT_EQ(servidor.Received.size(), 4); // the silent and the canceled exchanges' lines
}

} // namespace
