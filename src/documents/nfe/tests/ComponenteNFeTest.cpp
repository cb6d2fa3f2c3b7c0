/*
 * Checks the NF-e component from the outside: schema names and files, service addresses, status
 * notifications, the NFC-e QR code and the contingency key. The fixture gives each test a fresh
 * component set up with the test certificate and an address table that points at one mock server
 * shared by the suite. Expected hashes, signatures and check digits are worked out again here, by
 * openssl and base64 processes or by a local sum, so the component is not compared with itself.
 * Those two commands must therefore be on the path. The contingency key tests need no fixture,
 * since they call a static function on a note filled by hand.
 */
#include "documents/core/FisDFeUtil.h"
#include "documents/core/tests/MensagemExcecaoDFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "documents/nfe/webservices/NFeWebServices.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Evaluated during static initialisation, before main, so it cannot depend on anything a fixture
// sets. It is used without a trailing slash: the tests append "/nfe_v4.00.xsd" and the like.
const QString kPastaSchemas = PastaSchemasNFeTeste();
// Goes at the end of the hashed text in QR code versions 1 and 2, and is not part of any expected
// address.
const QString kCSC = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// One run of a command; its standard output.
QByteArray Executar(const QString &programa, const QStringList &argumentos,
                    const QByteArray &entrada = QByteArray())
{
    QProcess p;
    p.start(programa, argumentos);
    p.write(entrada);
    // End of input. openssl dgst reads standard input until it closes, so without this the process
    // would wait until the timeout below.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // A failing command is reported with its error text, but the test goes on with whatever was
    // written to standard output.
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(programa) << " "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// SHA-1 of the text by the openssl command, as 40 upper-case hexadecimal digits.
QString Sha1Openssl(const QString &texto)
{
    const QByteArray saida =
        Executar(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha1")},
                 texto.toUtf8());
    // openssl writes a label before the digest, such as "(stdin)= ". Taking the last
    // space-separated piece makes the result independent of that label.
    return QString::fromLatin1(saida.trimmed().split(' ').last()).toUpper();
}

// RSA-SHA1 signature of the text with the test certificate's key, by openssl and base64.
QString AssinaturaOpenssl(const QString &texto)
{
    // The folder is deleted when the function returns, so the signature file has to be read back
    // before then.
    QTemporaryDir pasta;
    const QString assinatura = pasta.filePath(QStringLiteral("assinatura.bin"));
    // The signature is binary, so it goes to a file rather than through standard output, and
    // base64 turns it into text in a second step.
    Executar(QStringLiteral("openssl"),
             {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-sign"),
              PkiTeste().ClienteChave, QStringLiteral("-out"), assinatura},
             texto.toUtf8());
    // -w0 keeps the Base64 on one line. The default wraps long output, and a line break inside it
    // would make the comparison with the address fail.
    return QString::fromLatin1(
        Executar(QStringLiteral("base64"), {QStringLiteral("-w0"), assinatura}).trimmed());
}

// True when the Base64 signature of the text verifies with the test certificate.
bool AssinaturaConfere(const QString &texto, const QString &base64)
{
    QTemporaryDir pasta;
    const QString publica = pasta.filePath(QStringLiteral("publica.pem"));
    const QString assinatura = pasta.filePath(QStringLiteral("assinatura.bin"));
    // openssl dgst -verify wants a public key, not a certificate, so the key is first extracted
    // from the certificate into a file of its own.
    QFile chave(publica);
    chave.open(QIODevice::WriteOnly);
    chave.write(
        Executar(QStringLiteral("openssl"),
                 {QStringLiteral("x509"), QStringLiteral("-pubkey"), QStringLiteral("-noout"),
                  QStringLiteral("-in"), PkiTeste().ClienteCert}));
    chave.close();
    QFile sig(assinatura);
    sig.open(QIODevice::WriteOnly);
    sig.write(QByteArray::fromBase64(base64.toLatin1()));
    // Closing flushes the bytes to disk. The openssl process started next would otherwise read an
    // incomplete file.
    sig.close();
    // Executar is not used here because openssl exits with a non-zero code when a signature does
    // not match. That is an answer of this function, not a failed command.
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"), publica,
             QStringLiteral("-signature"), assinatura});
    p.write(texto.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.exitCode() == 0;
}

// Each character as two hexadecimal digits (the test's own conversion).
QString Hex(const QString &texto, bool minusculo)
{
    QString r;
    // Padding to two digits covers codes below 0x10. A character above 0xFF would give more than
    // two digits; the texts converted here are plain ASCII. Example: "Wm" gives "576d" in lower
    // case and "576D" in upper case.
    for (QChar c : texto)
        r += QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    return minusculo ? r.toLower() : r.toUpper();
}

// Fixture with a configured component per test. Only the mock server is shared, so a change to the
// configuration in one test does not reach the next.
class ComponenteNFe : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. Base() dereferences this pointer, so it must
    // not be called outside the suite's lifetime.
    static void SetUpTestSuite() { fisco = new TTaxAuthorityMock(); }
    static void TearDownTestSuite()
    {
        delete fisco;
        fisco = nullptr;
    }

    void SetUp() override
    {
        // The members are constructed before SetUp runs, so nfe already exists here and only what
        // it reads from now on sees this folder. The variable belongs to the whole process and
        // each test overwrites it.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        TConfiguracoesNFe &conf = nfe.Configuracoes();
        // Every address in the table starts with the mock's, so the expected addresses below can
        // be written as Base() plus a path.
        conf.WebServices().Params = TabelaServicosNFeTeste(Base());
        conf.Arquivos().SetPathSchemas(kPastaSchemas);
        conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        // The same test PKI provides the key and certificate given to openssl in the helpers
        // above, which is why signatures made by the component can be compared with theirs.
        conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
    }

    // The last character of the address is cut off so that paths beginning with a slash can be
    // appended, as in Base() + "/nfce/consulta".
    static QString Base() { return fisco->Url(QString()).chopped(1); }

    // An NFC-e 4.00 of the state, issued on 05/03/2024 10:20:30, with its key.
    static void PrepararNFCe(TNFe &n, int cUF, int tpEmis)
    {
        n.infNFe.versao = 4.0;
        n.ide.cUF = cUF;
        n.ide.mod = 65;
        n.ide.tpAmb = TFisTipoAmbiente::taHomologacao;
        n.ide.dhEmi = QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC);
        // The id is "NFe" followed by the access key, so the tests get the key with mid(3). tpEmis
        // goes only into the key and ide.tpEmis keeps its default: the offline texts expected for
        // 9 therefore depend on the key.
        n.infNFe.Id =
            QStringLiteral("NFe") + MontarChaveAcesso(cUF, QString::fromLatin1(TTestPki::Cnpj), 1,
                                                      n.ide.dhEmi, 123, tpEmis, 12345678, 65);
        // Punctuated on purpose for the expectations: the QR code must carry 12345678909.
        n.dest.CNPJCPF = QStringLiteral("123.456.789-09");
        n.total.ICMSTot.vNF = Currency(1234.5);
        n.total.ICMSTot.vICMS = Currency(18.75);
        // The QR code carries the characters of this text in hexadecimal, not the bytes that the
        // Base64 stands for.
        n.Signature.DigestValue = QStringLiteral("Wm9kaWdlc3RvZGVzdGVzdGU=");
    }

    static inline TTaxAuthorityMock *fisco = nullptr;
    // Declared before nfe and so destroyed after it: the folder still exists while the component
    // is being torn down.
    QTemporaryDir pasta;
    TFisNFe nfe;
};

// Names, schemas and versions ------------------------------------------------------------------

TEST_F(ComponenteNFe, SchemaNamesFollowTheServiceKinds)
{
    // Several services can share a schema, as the two that give "Nfe". A service without a schema
    // and an unknown name both give an empty string instead of an error.
    const struct
    {
        const char *servico;
        const char *schema;
    } casos[] = {
        {"RecepcaoEvento", "envEvento"},
        {"NfeRecepcao", "Nfe"},
        {"NfeAutorizacao", "Nfe"},
        {"NfeRetRecepcao", "consReciNFe"},
        {"NfeRetAutorizacao", "retEnviNFe"},
        {"NfeInutilizacao", "InutNFe"},
        {"NFeDistribuicaoDFe", "distDFeInt"},
        {"EventoEPEC", "eventoEPEC"},
        {"URL-QRCode", ""},
        {"ServicoDesconhecido", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(nfe.ObterNomeSchema(QString::fromLatin1(c.servico)),
                  QString::fromLatin1(c.schema))
            << c.servico;

    EXPECT_EQ(nfe.GetNameSpaceURI(), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    EXPECT_EQ(nfe.GetNomeModeloDFe(), QStringLiteral("NFe"));
    // The name is worked out from the configured model at the time of the call, so the same
    // component now answers differently.
    nfe.Configuracoes().Geral().SetModeloDF(TfisModeloDF::moNFCe);
    EXPECT_EQ(nfe.GetNomeModeloDFe(), QStringLiteral("NFCe"));
}

TEST_F(ComponenteNFe, AuthorisationServiceByVersionModelAndState)
{
    using V = TfisVersaoDF;
    using M = TfisModeloDF;
    // Neighbouring rows differ so that each condition is seen alone. With 3.10 and NFC-e, state 13
    // gives false and 35 true; state 13 turns true with the NF-e model or with 4.00. The rows
    // below 3.10 give false for either model.
    const struct
    {
        V versao;
        M modelo;
        int uf;
        bool esperado;
    } casos[] = {
        {V::ve310, M::moNFCe, 13, false}, {V::ve310, M::moNFCe, 35, true},
        {V::ve310, M::moNFe, 13, true},   {V::ve300, M::moNFe, 35, false},
        {V::ve200, M::moNFCe, 35, false}, {V::ve400, M::moNFCe, 13, true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TFisNFe::EhServicoAutorizacao(c.versao, c.modelo, c.uf), c.esperado)
            << int(c.versao) << " " << int(c.modelo) << " " << c.uf;
}

TEST_F(ComponenteNFe, QRCodeVersionByLayout)
{
    using Q = TfisVersaoQrCode;
    using V = TfisVersaoDF;
    // Layout 4.00 keeps the configured version, except that veqr000 is raised to veqr100. The
    // older layouts give veqr000 whatever was configured.
    const struct
    {
        Q configurada;
        V layout;
        Q esperada;
    } casos[] = {
        {Q::veqr000, V::ve400, Q::veqr100}, {Q::veqr200, V::ve400, Q::veqr200},
        {Q::veqr300, V::ve400, Q::veqr300}, {Q::veqr200, V::ve310, Q::veqr000},
        {Q::veqr300, V::ve200, Q::veqr000},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TFisNFe::ObterVersaoQRCode(c.configurada, c.layout), c.esperada)
            << int(c.configurada) << " " << int(c.layout);
}

TEST_F(ComponenteNFe, SchemaFilesOfServicesAndEvents)
{
    // The schema name "Nfe" finds the file nfe_v4.00.xsd: names are compared without case.
    EXPECT_EQ(nfe.ObterArquivoSchema(TServicoNFe::snAutorizacao, 4.0),
              kPastaSchemas + QStringLiteral("/nfe_v4.00.xsd"));
    // Again a match that ignores case: the schema name is "InutNFe" and the file starts with
    // "inutNFe".
    EXPECT_EQ(nfe.ObterArquivoSchema(TServicoNFe::snInutilizacao, 4.0),
              kPastaSchemas + QStringLiteral("/inutNFe_v4.00.xsd"));
    // 4.10 asked: the highest version below it.
    EXPECT_EQ(nfe.ObterArquivoSchema(TServicoNFe::snStatusServico, 4.10),
              kPastaSchemas + QStringLiteral("/consStatServ_v4.00.xsd"));
    // The QR code address has an empty schema name, so there is no file to look for and the result
    // is empty.
    EXPECT_EQ(nfe.ObterArquivoSchema(TServicoNFe::snURLQRCode, 4.0), QString());

    EXPECT_EQ(nfe.ObterArquivoSchemaEvento(TSchemaNFe::schEnvCCe, 1.0),
              kPastaSchemas + QStringLiteral("/e110110_v1.00.xsd"));
    // The file name is built from the event code, and for this event it also has "NFe" after the
    // code.
    EXPECT_EQ(nfe.ObterArquivoSchemaEvento(TSchemaNFe::schEnvEPEC, 1.0),
              kPastaSchemas + QStringLiteral("/e110140NFe_v1.00.xsd"));
    // Version 0 matches no file, since only versions up to the one asked for are candidates. The
    // result is an empty string, not an exception.
    EXPECT_EQ(nfe.ObterArquivoSchemaEvento(TSchemaNFe::schEnvCCe, 0), QString());
}

// Address table ---------------------------------------------------------------------------------

TEST_F(ComponenteNFe, ServiceAddressFollowsTheEmissionType)
{
    TConfiguracoesNFe &conf = nfe.Configuracoes();
    // SP has a path of its own and RS is sent to /svrs. With teSVCAN and teSVCRS the emission type
    // decides and the state's own path is left aside, while teContingencia keeps the state's
    // normal address.
    const struct
    {
        const char *uf;
        TFisTipoEmissao forma;
        const char *caminho;
    } casos[] = {
        {"SP", TFisTipoEmissao::teNormal, "/ws/NFeStatusServico4"},
        {"RS", TFisTipoEmissao::teNormal, "/svrs/ws/NFeStatusServico4"},
        {"SP", TFisTipoEmissao::teSVCAN, "/svc-an/ws/NFeStatusServico4"},
        {"RS", TFisTipoEmissao::teSVCRS, "/svc-rs/ws/NFeStatusServico4"},
        {"SP", TFisTipoEmissao::teContingencia, "/ws/NFeStatusServico4"},
    };
    for (const auto &c : casos) {
        conf.WebServices().SetUF(QString::fromLatin1(c.uf));
        conf.Geral().SetFormaEmissao(c.forma);
        double versao = -1;
        // Started with "x", and versao with -1, so that the empty strings and 4.0 expected below
        // prove that the call wrote to each of them.
        QString acao = QStringLiteral("x"), servico = QStringLiteral("x"), url;
        nfe.LerServicoDeParams(TServicoNFe::snStatusServico, versao, acao, servico, url);
        EXPECT_EQ(url, Base() + QString::fromLatin1(c.caminho)) << c.uf << int(c.forma);
        EXPECT_DOUBLE_EQ(versao, 4.0);
        EXPECT_EQ(acao, QString());
        EXPECT_EQ(servico, QString());
    }

    // The loop leaves teContingencia behind, so the normal type is restored before the versions
    // are read.
    conf.Geral().SetFormaEmissao(TFisTipoEmissao::teNormal);
    // As text the version has two decimals, and it belongs to the service: 4.00 for the status
    // service and 1.00 for the event, with the same state and emission type.
    EXPECT_EQ(nfe.LerVersaoServico(TServicoNFe::snStatusServico), QStringLiteral("4.00"));
    EXPECT_EQ(nfe.LerVersaoServico(TServicoNFe::snRecepcaoEvento1), QStringLiteral("1.00"));

    // A state the table does not know: the core's message.
    conf.WebServices().SetUF(QStringLiteral("AC"));
    EXPECT_EQ(MensagemDe([&] { nfe.LerVersaoServico(TServicoNFe::snStatusServico); }),
              QStringLiteral("Sessão \"NFe_AC_H\", não encontrada no arquivo \"FisNFeServicos\""));
}

TEST_F(ComponenteNFe, ConsultationUrlByStateAndLayout)
{
    // State and environment come from the arguments, not from the configuration: 35 gives the
    // plain path, and 43 the one under /rs.
    EXPECT_EQ(nfe.ObterURLConsultaNFCe(35, TFisTipoAmbiente::taHomologacao, 4.0),
              Base() + QStringLiteral("/nfce/consulta"));
    EXPECT_EQ(nfe.ObterURLConsultaNFCe(43, TFisTipoAmbiente::taProducao, 4.0),
              Base() + QStringLiteral("/rs/nfce/consulta"));
}

// Status and mail ------------------------------------------------------------------------------

TEST_F(ComponenteNFe, StatusChangesAreReportedOnce)
{
    QList<int> vistos;
    // The handler reads Status() itself, so the list also proves that the new value is stored
    // before the handler is called.
    nfe.OnStatusChange = [&](QObject *sender) {
        EXPECT_EQ(sender, &nfe);
        vistos << int(nfe.Status());
    };
    nfe.SetStatus(TEstadoServicoNFe::stNFeStatusServico);
    // Setting the value it already has must not call the handler: three calls, two entries.
    nfe.SetStatus(TEstadoServicoNFe::stNFeStatusServico);
    nfe.SetStatus(TEstadoServicoNFe::stIdle);
    EXPECT_EQ(vistos, (QList<int>{1, 0}));

    // Mail without a mail component: the base's message, and the status back to idle.
    vistos.clear();
    EXPECT_EQ(MensagemDe([&] {
                  nfe.EnviarPorEmail(QStringLiteral("a@b.com.br"), QStringLiteral("NF-e"));
              }),
              QStringLiteral("Componente ZORaRezi não associado"));
    EXPECT_EQ(nfe.Status(), TEstadoServicoNFe::stIdle);
    // 9 is reported when the sending starts and 0 when it ends. The return to idle must also
    // happen when the sending throws, or the component would stay in the mail status.
    EXPECT_EQ(vistos, (QList<int>{9, 0}));
}

TEST_F(ComponenteNFe, ProtocolStatusGroups)
{
    // A confirmed status counts as processed too, so both functions are asked about the same
    // codes.
    for (int c : {100, 120, 150}) {
        EXPECT_TRUE(TFisNFe::StatusConfirmado(c));
        EXPECT_TRUE(TFisNFe::StatusProcessado(c));
    }
    for (int c : {101, 135, 151, 155})
        EXPECT_TRUE(TFisNFe::StatusCancelado(c));
    // Codes that belong to neither group. A status that is not a confirmation must not be taken
    // for a cancellation either.
    for (int c : {0, 104, 110, 301}) {
        EXPECT_FALSE(TFisNFe::StatusConfirmado(c));
        EXPECT_FALSE(TFisNFe::StatusCancelado(c));
    }
    // The groups do not overlap here: 100 is confirmed and therefore not cancelled.
    EXPECT_FALSE(TFisNFe::StatusCancelado(100));
}

TEST_F(ComponenteNFe, OwnedRequestsLiveWithTheComponent)
{
    // Values are written through one call of the accessor and read back through another. This
    // works only if the accessors return references to objects kept by the component, not copies.
    nfe.EventoNFe().idLote = 7;
    nfe.CartaCorrecao().CCe.idLote = 8;
    nfe.InutNFe().nNFIni = 1;
    // New() both creates the note and adds it to the list, hence the count of 1 below.
    nfe.NotasFiscais().New()->NFe().ide.nNF = 5;
    EXPECT_EQ(nfe.NotasFiscais().Count(), 1);
    // The list and the web services point back to the component that owns them. They must not
    // outlive it.
    EXPECT_EQ(nfe.NotasFiscais().FisNFe(), &nfe);
    EXPECT_EQ(nfe.WebServices().FisNFe(), &nfe);
    EXPECT_EQ(nfe.EventoNFe().idLote, 7);
    EXPECT_EQ(nfe.CartaCorrecao().CCe.idLote, 8);
}

// NFC-e QR code -----------------------------------------------------------------------------------

TEST_F(ComponenteNFe, QRCodeTextsMatchAnIndependentComputation)
{
    TGeralConfNFe &geral = nfe.Configuracoes().Geral();
    // Stored as "000001". Version 2 writes it as "1" and version 1 with all six digits, and the
    // hash uses the same form as the text.
    geral.SetIdCSC(QStringLiteral("1"));
    geral.SetCSC(kCSC);
    const QString digest = QStringLiteral("Wm9kaWdlc3RvZGVzdGVzdGU=");

    for (int cUF : {35, 43}) {
        // The two states differ in the case of the hexadecimal digits: lower for 35, upper for 43.
        // As the hash is taken over these digits, the case changes it too.
        const bool minusculo = cUF == 35;
        const QString base =
            cUF == 35 ? Base() + QStringLiteral("/nfce") : Base() + QStringLiteral("/rs/nfce");
        for (int tpEmis : {1, 9}) {
            SCOPED_TRACE(QStringLiteral("UF %1 tpEmis %2").arg(cUF).arg(tpEmis).toStdString());
            TNFe n;
            PrepararNFCe(n, cUF, tpEmis);
            // Drops the "NFe" prefix and leaves the key.
            const QString chave = n.infNFe.Id.mid(3);

            // Version 2: online, and offline with day, total and digest.
            geral.VersaoQRCode = TfisVersaoQrCode::veqr200;
            // Key, QR code version and environment. Offline, the text goes on as "05|1234.50|" and
            // the digest in hexadecimal. The hash covers p, the token id and the CSC, but not the
            // bar written between the token id and the hash.
            QString p = chave + QStringLiteral("|2|2|");
            if (tpEmis == 9)
                p += QStringLiteral("05|1234.50|") + Hex(digest, minusculo) + u'|';
            // "?p=" once, whether the address holds it (RS) or not (SP).
            EXPECT_EQ(nfe.ObterURLQRCode(n), base + QStringLiteral("/qrcode?p=") + p +
                                                 QStringLiteral("1|") +
                                                 Sha1Openssl(p + u'1' + kCSC));

            // Version 1.
            geral.VersaoQRCode = TfisVersaoQrCode::veqr100;
            // The note's time is held as UTC, yet 10:20:30 is expected unchanged with -03:00 after
            // it: the offset is appended, not converted. This version has one form, so online and
            // offline notes give the same fields.
            const QString p1 = QStringLiteral("chNFe=") + chave +
                               QStringLiteral("&nVersao=100&tpAmb=2&cDest=12345678909&dhEmi=") +
                               Hex(QStringLiteral("2024-03-05T10:20:30-03:00"), minusculo) +
                               QStringLiteral("&vNF=1234.50&vICMS=18.75&digVal=") +
                               Hex(digest, minusculo) + QStringLiteral("&cIdToken=");
            // The address of RS already has a query, so the text is joined with "&" instead of
            // "?". The hash starts at chNFe, and "uf=RS&" stays outside it.
            const QString url1 = cUF == 35 ? base + QStringLiteral("/qrcode?")
                                           : base + QStringLiteral("/qrcode?uf=RS&");
            EXPECT_EQ(nfe.ObterURLQRCode(n), url1 + p1 + QStringLiteral("000001&cHashQRCode=") +
                                                 Sha1Openssl(p1 + QStringLiteral("000001") + kCSC));

            // Version 3: no CSC; offline, the recipient and a signature of the text, which
            // verifies with the test certificate.
            geral.VersaoQRCode = TfisVersaoQrCode::veqr300;
            // The online text ends here, with no token id and no hash.
            QString p3 = chave + QStringLiteral("|3|2");
            if (tpEmis == 9) {
                p3 += QStringLiteral("|05|1234.50|2|12345678909");
                // Base64 has no bar, so the piece after the last bar is the whole signature.
                const QString texto3 = nfe.ObterURLQRCode(n);
                EXPECT_TRUE(AssinaturaConfere(p3, texto3.section(u'|', -1)));
                // The right side is evaluated before the append, so the signature covers the text
                // without the bar that precedes it. RSA signatures with this padding are
                // deterministic, so an equal text and key give equal Base64 and the whole address
                // can be compared.
                p3 += u'|' + AssinaturaOpenssl(p3);
            }
            EXPECT_EQ(nfe.ObterURLQRCode(n), base + QStringLiteral("/qrcode3?p=") + p3);
        }
    }
}

TEST_F(ComponenteNFe, QRCodeRulesForOlderLayoutsRecipientsAndMissingCSC)
{
    TGeralConfNFe &geral = nfe.Configuracoes().Geral();
    // Only the id is set and no CSC, which sends the component to the token made from the key.
    geral.SetIdCSC(QStringLiteral("000002"));
    TNFe n;
    PrepararNFCe(n, 35, 1);
    const QString chave = n.infNFe.Id.mid(3);

    // Without a CSC, version 2 takes the token made from the key: CNPJ root, year of issue and
    // characters 3 to 6 of the id as the version writes it (here "2": nothing).
    geral.VersaoQRCode = TfisVersaoQrCode::veqr200;
    const QString p = chave + QStringLiteral("|2|2|");
    EXPECT_EQ(nfe.ObterURLQRCode(n),
              Base() + QStringLiteral("/nfce/qrcode?p=") + p + QStringLiteral("2|") +
                  Sha1Openssl(p + QStringLiteral("2") + QStringLiteral("12345678") +
                              QStringLiteral("2024")));

    // A 3.10 note gets the version-1 text whatever the configuration; a foreign recipient
    // is identified by its foreign id; the version-1 token keeps "0002".
    n.infNFe.versao = 3.10;
    // The CPF from PrepararNFCe is still in the note, so this also shows that the foreign id takes
    // precedence.
    n.dest.idEstrangeiro = QStringLiteral("AB123");
    const QString texto = nfe.ObterURLQRCode(n);
    EXPECT_TRUE(texto.startsWith(Base() + QStringLiteral("/nfce/qrcode?chNFe=") + chave +
                                 QStringLiteral("&nVersao=100&tpAmb=2&cDest=AB123&dhEmi=")))
        << qPrintable(texto);
    // Cuts out the hashed part: from after the "?" up to and including "&cIdToken=", which is 10
    // characters long. The token id that follows is added again in the expectation.
    const QString p1 =
        texto.mid(texto.indexOf(u'?') + 1,
                  texto.indexOf(QStringLiteral("&cIdToken=")) + 10 - texto.indexOf(u'?') - 1);
    // Counted from 1, characters 3 to 6 of "000002" are "0002". In the version-2 text above the id
    // is "2", which has no third character, so nothing was added.
    EXPECT_EQ(texto.section(QStringLiteral("&cHashQRCode="), 1),
              Sha1Openssl(p1 + QStringLiteral("000002") + QStringLiteral("12345678") +
                          QStringLiteral("2024") + QStringLiteral("0002")));

    // Version 3 offline: the id type follows the recipient (3 foreign, 1 CNPJ).
    n.infNFe.versao = 4.0;
    // Puts the CPF back and changes the key to emission type 9, which is why the recipient's
    // fields are set again below.
    PrepararNFCe(n, 35, 9);
    geral.VersaoQRCode = TfisVersaoQrCode::veqr300;
    n.dest.CNPJCPF.clear();
    n.dest.idEstrangeiro = QStringLiteral("AB123");
    EXPECT_TRUE(nfe.ObterURLQRCode(n).contains(QStringLiteral("|05|1234.50|3|AB123|")));
    // The foreign id has to go first, since it would win over the CNPJ.
    n.dest.idEstrangeiro.clear();
    n.dest.CNPJCPF = QStringLiteral("11222333000181");
    EXPECT_TRUE(nfe.ObterURLQRCode(n).contains(QStringLiteral("|05|1234.50|1|11222333000181|")));
}

// Contingency key ---------------------------------------------------------------------------------

// The check digit the Part's way: weights 4,3,2,9,8,…,2 over the 35 digits.
int DigitoContingencia(const QString &prefixo)
{
    // From the right the weights run 2 to 9 and start again, which leaves 4 for the first of the
    // 35 digits.
    static const int pesos[35] = {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3,
                                  2, 9, 8, 7, 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 35; ++i)
        soma += prefixo.at(i).digitValue() * pesos[i];
    // Example, the first case below: the products add up to 424, 424 % 11 is 6 and the digit is 11
    // - 6 = 5. A rest of 0 or 1 would give 11 or 10, which is not one digit, so both become 0.
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

TEST(ChaveContingencia, BuiltFromTheNoteAlone)
{
    // One note and the parts of its expected key, kept apart so that a wrong part is easy to find
    // in the table.
    struct TCaso
    {
        const char *uf; // recipient's UF
        int cMunDest;
        int cMunEmit;
        TtpNF tpNF;
        TFisTipoEmissao tpEmis;
        const char *documento;
        double vNF, vICMS, vST;
        // Expected: UF, emission type, document, total, ICMS and ST flags (the day is "22").
        const char *esperado[5];
    };
    using E = TFisTipoEmissao;
    // The two municipality codes point at different states to show which one is used: the outgoing
    // note takes 35 from the recipient's 3550308, the incoming one has 41 as in the emitter's
    // 4106902. "EX" gives 99 without any municipality. Totals are in cents, so 0.5 becomes
    // 00000000000050, and 999999999999.99 just fills the 14 digits. A tax flag is 1 for a value
    // and 2 for zero, so ICMS 10 and ST 0 give "12". Normal emission is written as 0.
    const TCaso casos[] = {
        {"SP",
         3550308,
         4106902,
         TtpNF::tpNFSaida,
         E::teFSDA,
         "12345678000195",
         1234.56,
         10,
         0,
         {"35", "5", "12345678000195", "00000000123456", "12"}},
        {"PR",
         3550308,
         4106902,
         TtpNF::tpNFEntrada,
         E::teContingencia,
         "123.456.789-09",
         0.5,
         0,
         2,
         {"41", "2", "00012345678909", "00000000000050", "21"}},
        {"EX",
         0,
         3550308,
         TtpNF::tpNFSaida,
         E::teSVCAN,
         "",
         99.99,
         0,
         0,
         {"99", "6", "00000000000000", "00000000009999", "22"}},
        {"RJ",
         3304557,
         3550308,
         TtpNF::tpNFSaida,
         E::teNormal,
         "1",
         999999999999.99,
         1,
         1,
         {"33", "0", "00000000000001", "99999999999999", "11"}},
        {"MG",
         3106200,
         3550308,
         TtpNF::tpNFSaida,
         E::teSVCRS,
         "987",
         7,
         0,
         0,
         {"31", "7", "00000000000987", "00000000000700", "22"}},
    };
    for (const TCaso &c : casos) {
        QString prefixo;
        for (const char *parte : c.esperado)
            prefixo += QString::fromLatin1(parte);
        prefixo += QStringLiteral("22");
        SCOPED_TRACE(prefixo.toStdString());
        // Stops before the check digit is worked out, because DigitoContingencia reads positions 0
        // to 34 of the text.
        ASSERT_EQ(prefixo.size(), 35);
        TNFe n;
        n.dest.enderDest.UF = QString::fromLatin1(c.uf);
        n.dest.enderDest.cMun = c.cMunDest;
        n.emit.enderEmit.cMun = c.cMunEmit;
        n.ide.tpNF = c.tpNF;
        n.ide.tpEmis = c.tpEmis;
        // The same in every case, while the expected keys start with 35, 41, 99, 33 and 31: the
        // state of the key does not come from this field.
        n.ide.cUF = 35;
        n.ide.dhEmi = QDateTime(QDate(2024, 3, 22), QTime(9, 0), Qt::UTC);
        n.dest.CNPJCPF = QString::fromLatin1(c.documento);
        n.total.ICMSTot.vNF = Currency(c.vNF);
        n.total.ICMSTot.vICMS = Currency(c.vICMS);
        n.total.ICMSTot.vST = Currency(c.vST);
        EXPECT_EQ(TFisNFe::MontarChaveContingencia(n),
                  prefixo + QString::number(DigitoContingencia(prefixo)));
    }
}

TEST(ChaveContingencia, FieldsThatGiveNo35DigitsAreNamed)
{
    // One note is repaired step by step: each correction lets the check reach the next bad field,
    // and the message names that field and quotes its value.
    TNFe n;
    n.ide.tpNF = TtpNF::tpNFSaida;
    n.ide.dhEmi = QDateTime(QDate(2024, 3, 22), QTime(9, 0), Qt::UTC);
    n.dest.enderDest.UF = QStringLiteral("SP");
    n.dest.CNPJCPF = QStringLiteral("12345678000195");
    // No municipality code.
    EXPECT_EQ(MensagemDe([&] { TFisNFe::MontarChaveContingencia(n); }),
              QStringLiteral("Não foi possível montar a chave de contingência: código do "
                             "município do destinatário inválido (\"0\")."));
    n.dest.enderDest.cMun = 3550308;
    // A total of 13 integer digits.
    n.total.ICMSTot.vNF = Currency(1000000000000.0);
    // In cents this total has 15 digits, one more than its place in the key.
    EXPECT_EQ(MensagemDe([&] { TFisNFe::MontarChaveContingencia(n); }),
              QStringLiteral("Não foi possível montar a chave de contingência: valor total da "
                             "nota (vNF) inválido (\"1000000000000.00\")."));
    n.total.ICMSTot.vNF = Currency(10);
    // A recipient document that is not digits.
    n.dest.CNPJCPF = QStringLiteral("12ABC34501DE35");
    // Punctuation is accepted, as in the CPF case above, but letters are not dropped: the document
    // is refused and quoted as it was given.
    EXPECT_EQ(MensagemDe([&] { TFisNFe::MontarChaveContingencia(n); }),
              QStringLiteral("Não foi possível montar a chave de contingência: CNPJ/CPF do "
                             "destinatário inválido (\"12ABC34501DE35\")."));
}

} // namespace
