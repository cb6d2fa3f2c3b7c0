/*
 * Exercises the send and certificate loading of TDFeSSL against a loopback mock server, using
 * certificates from a shared test PKI. Each test starts its own mock, takes a configured client
 * from one helper, and then checks both ends: the reply or exception text on the client, and the
 * requests the mock recorded. Failures are provoked by switching the mock's mode between calls, so
 * the order of steps inside a test matters. Sends that outlive their deadline stay counted by a
 * static counter, which the tests drain while the mock still exists.
 */
#include "documents/core/FisDFeSSL.h"
#include "documents/core/tests/MensagemExcecaoDFe.h"
#include "testsupport/TaxAuthorityMock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TDFeSSL> NovoSSLTransporte()
{
    const TTestPki &pki = PkiTeste();
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl->SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl->SetArquivoPFX(pki.PfxLegado);
    ssl->SetSenha(QString::fromLatin1(TTestPki::Senha));
    ssl->SetPastaCA(pki.PastaCA);
    return ssl;
}

// Wraps the request body instead of returning a fixed text, so a match proves the body went both
// ways unchanged: "<a/>" comes back as "<retorno><a/></retorno>".
TTestHttpAnswer Eco(const TTestHttpRequest &req)
{
    TTestHttpAnswer r;
    r.Headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/soap+xml; charset=utf-8")));
    r.Body = "<retorno>" + req.Body + "</retorno>";
    return r;
}

// Lets the loopback server and detached threads finish their work.
void Esperar(int ms)
{
    // Pumps this thread's event loop while waiting; a plain sleep would leave its queued events
    // undelivered. The time is checked only between passes, so the wait can run somewhat past ms.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

TEST(DFeSSLTransporte, ClientCertificateIsPresentedAndDemanded)
{
    TTaxAuthorityMock fisco;
    fisco.Servicos["/ws/autorizacao"] = &Eco;
    auto ssl = NovoSSLTransporte();
    // The ç takes two bytes in UTF-8, so a wrong conversion in either direction would break the
    // comparison below.
    QString xml = QStringLiteral("<consulta>ç</consulta>");
    QString resposta;
    ssl->Enviar(xml, fisco.Url(QStringLiteral("/ws/autorizacao")),
                QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4"),
                QString(), QString(), true, resposta);
    EXPECT_EQ(resposta, QStringLiteral("<retorno><consulta>ç</consulta></retorno>"));
    EXPECT_EQ(ssl->CodigoRetornoHTTP(), 200);
    ASSERT_EQ(fisco.Requisicoes().size(), 1);
    // The third argument of Enviar ends up as the action parameter of the Content-Type header, in
    // quotes.
    EXPECT_EQ(fisco.Requisicoes()[0].Header("Content-Type"),
              "application/soap+xml; charset=utf-8; "
              "action=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\"");
    ASSERT_EQ(fisco.CertificadosCliente().size(), 1);
    EXPECT_TRUE(fisco.CertificadosCliente()[0]
                    .subjectInfo(QSslCertificate::CommonName)
                    .value(0)
                    .contains(QStringLiteral("12345678000195")));

    // Same client and server, now without presenting the certificate. The request count must stay
    // at 1, which shows the second message was not taken in by the service.
    ssl->SetUseCertificateHTTP(false);
    const QString erro = MensagemDe([&] {
        ssl->Enviar(xml, fisco.Url(QStringLiteral("/ws/autorizacao")), QString(), QString(),
                    QString(), true, resposta);
    });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro Interno: "))) << erro.toStdString();
    EXPECT_EQ(fisco.Requisicoes().size(), 1);
}

TEST(DFeSSLTransporte, ServersOfAForeignAuthorityOrAnotherNameAreRefused)
{
    for (auto tipo :
         {TTaxAuthorityMock::TServidor::AcEstranha, TTaxAuthorityMock::TServidor::OutroHost}) {
        // A new mock for each kind of server, so the empty request list below speaks for that kind
        // alone.
        TTaxAuthorityMock fisco(tipo);
        fisco.Servicos["/ws"] = &Eco;
        auto ssl = NovoSSLTransporte();
        QString xml = QStringLiteral("<a/>"), resposta;
        const QString erro = MensagemDe([&] {
            ssl->Enviar(xml, fisco.Url(QStringLiteral("/ws")), QString(), QString(), QString(),
                        true, resposta);
        });
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro Interno: "))) << erro.toStdString();
        EXPECT_TRUE(fisco.Requisicoes().isEmpty());
        EXPECT_TRUE(resposta.isEmpty());
    }
}

TEST(DFeSSLTransporte, ErrorStatusAndSilence)
{
    TTaxAuthorityMock fisco;
    fisco.Servicos["/ws"] = &Eco;
    auto ssl = NovoSSLTransporte();
    const QString url = fisco.Url(QStringLiteral("/ws"));
    QString xml = QStringLiteral("<a/>"), resposta;

    fisco.Modo = TTaxAuthorityMock::TModo::Erro500;
    // The internal code is 0 because the exchange itself worked and only the status is bad. The
    // server's body closes the message, so its explanation reaches the caller.
    EXPECT_EQ(
        MensagemDe([&] { ssl->Enviar(xml, url, QString(), QString(), QString(), true, resposta); }),
        QStringLiteral("Erro Interno: 0\r\nErro HTTP: 500\r\nURL: ") + url +
            QStringLiteral("\r\nRetorno diferente de 200-202\r\n<erro>falha interna</erro>"));
    // With false as the sixth argument the same 500 raises nothing, and the error body is handed
    // over as an ordinary reply.
    ssl->Enviar(xml, url, QString(), QString(), QString(), false, resposta);
    EXPECT_EQ(resposta, QStringLiteral("<erro>falha interna</erro>"));

    fisco.Modo = TTaxAuthorityMock::TModo::Cortada;
    EXPECT_TRUE(MensagemDe([&] {
                    ssl->Enviar(xml, url, QString(), QString(), QString(), true, resposta);
                }).startsWith(QStringLiteral("Erro Interno: ")));

    fisco.Modo = TTaxAuthorityMock::TModo::Silencio;
    // With 700 ms set, the failure must come between 600 and 3000 ms: not at once, and not after
    // some longer wait. The HTTP status stays 0 because no answer arrived.
    ssl->SetTimeOut(700);
    QElapsedTimer relogio;
    relogio.start();
    const QString erro =
        MensagemDe([&] { ssl->Enviar(xml, url, QString(), QString(), QString(), true, resposta); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro Interno: 10060\r\nErro HTTP: 0\r\nURL: ")))
        << erro.toStdString();
    EXPECT_EQ(ssl->CodigoErroInterno(), 10060);
    EXPECT_GE(relogio.elapsed(), 600);
    EXPECT_LT(relogio.elapsed(), 3000);
}

TEST(DFeSSLTransporte, SendThreadGivesUpAtTheTimeOut)
{
    TTaxAuthorityMock fisco;
    fisco.Servicos["/ws"] = &Eco;
    auto ssl = NovoSSLTransporte();
    ssl->SetTimeOutPorThread(true);
    // a loaded machine can take longer than the deadline below for the first exchange
    ssl->SetTimeOut(30000);
    const QString url = fisco.Url(QStringLiteral("/ws"));
    QString xml = QStringLiteral("<a/>"), resposta;

    ssl->Enviar(xml, url, QString(), QString(), QString(), true, resposta);
    EXPECT_EQ(resposta, QStringLiteral("<retorno><a/></retorno>"));

    fisco.Modo = TTaxAuthorityMock::TModo::Erro500;
    // A failure inside the thread reaches the caller with the usual text behind an extra prefix.
    EXPECT_TRUE(
        MensagemDe([&] { ssl->Enviar(xml, url, QString(), QString(), QString(), true, resposta); })
            .startsWith(
                QStringLiteral("Erro na thread de envio: Erro Interno: 0\r\nErro HTTP: 500")));

    fisco.Modo = TTaxAuthorityMock::TModo::Silencio;
    ssl->SetTimeOut(800); // under a second: the deadline is kept in milliseconds
    QElapsedTimer relogio;
    relogio.start();
    // Here the message carries no codes or URL, unlike the timeout of a send without the thread.
    EXPECT_EQ(
        MensagemDe([&] { ssl->Enviar(xml, url, QString(), QString(), QString(), true, resposta); }),
        QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
    EXPECT_GE(relogio.elapsed(), 750);
    EXPECT_LT(relogio.elapsed(), 2500);
    // The caller has given up, but the send may still be running. Waiting here keeps fisco alive
    // until it ends and keeps it out of the next test's count; the 20 s cap stops a stuck thread
    // from hanging the run.
    while (TDFeSendThread::EmAndamento() > 0 && relogio.elapsed() < 20000)
        Esperar(20);
}

TEST(DFeSSLTransporte, FreeingDuringADetachedSendIsClean)
{
    TTaxAuthorityMock fisco;
    fisco.Modo = TTaxAuthorityMock::TModo::Silencio;
    {
        // The block destroys ssl, xml and resposta while the send may still be running, so the
        // thread must not depend on them. fisco is declared outside so that the server outlives
        // them.
        auto ssl = NovoSSLTransporte();
        ssl->SetTimeOutPorThread(true);
        ssl->SetTimeOut(300);
        QString xml = QStringLiteral("<a/>"), resposta;
        EXPECT_THROW(ssl->Enviar(xml, fisco.Url(QStringLiteral("/ws")), QString(), QString(),
                                 QString(), true, resposta),
                     EFisDFeExceptionTimeOut);
    }
    // The aborted thread ends on its own, soon after the deadline.
    QElapsedTimer relogio;
    relogio.start();
    while (TDFeSendThread::EmAndamento() > 0 && relogio.elapsed() < 20000)
        Esperar(20);
    // The loop also ends when its 20 s run out, so the count has to be checked again.
    EXPECT_EQ(TDFeSendThread::EmAndamento(), 0);
}

TEST(DFeSSLTransporte, CertificateByUrl)
{
    const TTestPki &pki = PkiTeste();
    TTaxAuthorityMock site(TTaxAuthorityMock::TServidor::Valido, false);
    site.Arquivos["/a1.pfx"] = TTestPki::Ler(pki.Pfx);
    site.Arquivos["/vencendo.pfx"] = TTestPki::Ler(pki.PfxVencendo);
    site.Arquivos["/outra.pfx"] = TTestPki::Ler(pki.PfxOutraRaiz);
    site.Arquivos["/vazio.pfx"] = QByteArray();
    QTemporaryDir pasta;
    const QString local = pasta.filePath(QStringLiteral("a1.pfx"));

    auto ssl = NovoSSLTransporte();
    ssl->SetURLPFX(site.Url(QStringLiteral("/vencendo.pfx")));
    // Replaces the path set by the helper. The download is written to this path, so leaving it out
    // would aim the download at the shared fixture. The file does not exist yet, which forces the
    // first download.
    ssl->SetArquivoPFX(local);
    ssl->CarregarCertificado();
    EXPECT_EQ(ssl->CNPJCertificado(), QStringLiteral("12345678000195"));
    EXPECT_EQ(TTestPki::Ler(local), TTestPki::Ler(pki.PfxVencendo));
    // The file holds a private key, so group and others may neither read nor write it.
    EXPECT_EQ(QFileInfo(local).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(site.Requisicoes().size(), 1);

    // The same day: the local copy is used even with ten days left.
    ssl->DescarregarCertificado();
    ssl->CarregarCertificado();
    EXPECT_EQ(site.Requisicoes().size(), 1);

    // An older file with 15 days or fewer left is downloaded again.
    auto envelhecer = [&] {
        // Setting a file time needs an open file. ReadWrite does not truncate, so only the
        // modification time changes, to two days ago.
        QFile f(local);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
    };
    envelhecer();
    ssl->SetURLPFX(site.Url(QStringLiteral("/a1.pfx")));
    ssl->CarregarCertificado();
    EXPECT_EQ(site.Requisicoes().size(), 2);
    EXPECT_EQ(TTestPki::Ler(local), TTestPki::Ler(pki.Pfx));
    EXPECT_GT(ssl->DataVencimento(), QDateTime::currentDateTime().addDays(300));

    // More than 15 days left: no download even for an old file.
    envelhecer();
    // Unloading first makes the next load start from the file. The count staying at 2 shows that
    // age alone does not trigger a download.
    ssl->DescarregarCertificado();
    ssl->CarregarCertificado();
    EXPECT_EQ(site.Requisicoes().size(), 2);

    // Failures leave the local copy whole (replace it with the expiring one first).
    auto falha = [&](const char *caminho, TTaxAuthorityMock::TModo modo) {
        // QFile::copy refuses to overwrite, so the old file must go first. The copy is then aged,
        // because a file from the same day would be used without contacting the site and the
        // failure would never occur.
        QFile::remove(local);
        QFile::copy(pki.PfxVencendo, local);
        envelhecer();
        site.Modo = modo;
        const QString url = site.Url(QString::fromLatin1(caminho));
        ssl->SetURLPFX(url);
        const QString erro = MensagemDe([&] { ssl->CarregarCertificado(); });
        // Back to Normal so that a mode such as Cortada does not leak into later downloads.
        site.Modo = TTaxAuthorityMock::TModo::Normal;
        EXPECT_EQ(TTestPki::Ler(local), TTestPki::Ler(pki.PfxVencendo)) << caminho;
        EXPECT_FALSE(ssl->CertificadoLido());
        return std::make_pair(erro, url);
    };
    auto [e404, u404] = falha("/nao-ha.pfx", TTaxAuthorityMock::TModo::Normal);
    EXPECT_EQ(e404, QStringLiteral("Http erro 404, baixando Certificado de ") + u404);
    // The path exists but holds no bytes, so the refusal comes from the content and not from a
    // 404.
    auto [eVazio, uVazio] = falha("/vazio.pfx", TTaxAuthorityMock::TModo::Normal);
    EXPECT_EQ(eVazio, QStringLiteral("Certificado obtido de %1 é inválido").arg(uVazio));
    // The local copy belongs to 12345678000195; a certificate with another CNPJ must not replace
    // it.
    auto [eOutra, uOutra] = falha("/outra.pfx", TTaxAuthorityMock::TModo::Normal);
    EXPECT_EQ(
        eOutra,
        QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual").arg(uOutra));
    auto [eCortada, uCortada] = falha("/a1.pfx", TTaxAuthorityMock::TModo::Cortada);
    EXPECT_FALSE(eCortada.isEmpty());

    // The download checks the server like every exchange.
    TTaxAuthorityMock estranho(TTaxAuthorityMock::TServidor::AcEstranha, false);
    estranho.Arquivos["/a1.pfx"] = TTestPki::Ler(pki.Pfx);
    // With no local copy a download is required, and the file's absence afterwards shows that the
    // refused server left nothing behind.
    QFile::remove(local);
    ssl->SetURLPFX(estranho.Url(QStringLiteral("/a1.pfx")));
    EXPECT_THROW(ssl->CarregarCertificado(), EFisDFeException);
    EXPECT_TRUE(estranho.Requisicoes().isEmpty());
    EXPECT_FALSE(QFile::exists(local));
}

} // namespace
