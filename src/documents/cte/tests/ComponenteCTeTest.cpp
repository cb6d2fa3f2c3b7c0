// The CT-e component and its configuration: defaults, folder rules, the INI round trip, the
// authority a service goes to, addresses and versions from the services table, the QR-code URL
// (signed for EPEC and FSDA), schema names, status, and the two-way DACTE link.

#include "documents/cte/component/FisCTe.h"
#include "documents/cte/dacte/FisCTeDACTEClass.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "platform/system/IniFile.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fiscte {

namespace {

// A services table with the QR-code address of SP and the reception of SP, SVC-RS and SVC-SP.
QStringList TabelaServicosCTeTeste()
{
    QStringList linhas;
    for (const char *secao : {"CTe_SP_H", "CTe_SVC-RS_H", "CTe_SVC-SP_H"}) {
        const QString s = QString::fromLatin1(secao);
        // Two versions of the same service stand in each section, 4.00 first and 3.00 with "/v3"
        // at the end. A lookup that ignored the layout version would return the wrong one of the
        // two and be seen by its address.
        linhas << u'[' + s + u']' << QStringLiteral("CTeRecepcaoSinc_4.00=https://ws.teste/") + s
               << QStringLiteral("CTeRecepcaoSinc_3.00=https://ws.teste/") + s +
                      QStringLiteral("/v3");
        if (s == u"CTe_SP_H")
            linhas << QStringLiteral("URL-QRCode=https://qr.teste/cte/qrcode");
    }
    // RS has no reception service, just a QR-code address that already carries a query, for the
    // case where the document's parameters must be joined with "&" instead of "?".
    linhas << QStringLiteral("[CTe_RS_H]")
           << QStringLiteral("URL-QRCode=https://qr.teste/rs/qrcode?uf=RS");
    return linhas;
}

// The Base64 signature of a text verified by OpenSSL with the test certificate's public key.
bool AssinaturaConfere(const QString &texto, const QString &assinaturaBase64)
{
    // The three files live in a folder removed on return. The check runs the openssl program,
    // which must be on the path, so it does not depend on the signing code under test. It returns
    // false both for a wrong signature and when openssl cannot do its work, so a false result
    // means something only beside a true one.
    QTemporaryDir pasta;
    const QString chave = pasta.filePath(QStringLiteral("pub.pem"));
    const QString dados = pasta.filePath(QStringLiteral("dados"));
    const QString assinatura = pasta.filePath(QStringLiteral("sig"));
    QProcess p;
    // The first run takes the public key out of the certificate into a PEM file, because "dgst
    // -verify" wants a key and not a certificate; "-noout" keeps the certificate itself out of the
    // output.
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("x509"), QStringLiteral("-in"), PkiTeste().ClienteCert,
             QStringLiteral("-pubkey"), QStringLiteral("-noout"), QStringLiteral("-out"), chave});
    if (!p.waitForFinished() || p.exitCode() != 0)
        return false;
    QFile d(dados);
    QFile s(assinatura);
    if (!d.open(QIODevice::WriteOnly) || !s.open(QIODevice::WriteOnly))
        return false;
    // The text is written without a line end: the digest covers every byte of the file, so one
    // extra byte would make a good signature fail.
    d.write(texto.toUtf8());
    s.write(QByteArray::fromBase64(assinaturaBase64.toLatin1()));
    // Both files are closed before openssl starts, so that buffered bytes are on disk when the
    // other process reads them.
    d.close();
    s.close();
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"), chave,
             QStringLiteral("-signature"), assinatura, dados});
    // "dgst -verify" ends with exit code 0 when the signature matches and with another code when
    // it does not.
    return p.waitForFinished() && p.exitCode() == 0;
}

class ComponenteCTe : public ::testing::Test
{
protected:
    // Runs before each test on a new component, so a test may change the configuration without
    // affecting the next one. The certificate is needed by the signed QR codes, the services table
    // by the address lookups.
    void SetUp() override
    {
        TConfiguracoesCTe &conf = cte.Configuracoes();
        conf.Arquivos().SetPathSalvar(pasta.path());
        conf.Arquivos().SetPathSchemas(PastaSchemasCTeTeste());
        conf.WebServices().Params = TabelaServicosCTeTeste();
        conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
    }

    // Declared before the component and therefore destroyed after it: the folder is still there
    // while the component is being freed.
    QTemporaryDir pasta;
    TFisCTe cte;
};

} // namespace

TEST_F(ComponenteCTe, NewConfigurationAndTheModelCodes)
{
    TConfiguracoesCTe &conf = cte.Configuracoes();
    EXPECT_EQ(conf.SecaoIni, QStringLiteral("CTe"));
    EXPECT_EQ(conf.WebServices().NomeRecursoServicos, QStringLiteral("FisCTeServicos"));
    EXPECT_EQ(conf.Geral().ModeloDF(), TModeloCTe::moCTe);
    EXPECT_EQ(conf.Geral().ModeloDFCodigo(), 57);
    EXPECT_EQ(conf.Geral().VersaoDF(), TVersaoCTe::ve400);
    EXPECT_TRUE(conf.Geral().ExibirErroSchema);
    EXPECT_FALSE(conf.Arquivos().EmissaoPathCTe || conf.Arquivos().SalvarEvento ||
                 conf.Arquivos().SalvarApenasCTeProcessados ||
                 conf.Arquivos().NormatizarMunicipios);
    EXPECT_TRUE(conf.Arquivos().PathCTe.isEmpty() && conf.Arquivos().PathInu.isEmpty() &&
                conf.Arquivos().PathEvento.isEmpty() &&
                conf.Arquivos().PathArquivoMunicipios.isEmpty());
    EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);

    // Code 57 belongs to two models, moCTeSimp and moCTe, so the number alone does not identify
    // the model. That is why the name is compared as well.
    const struct
    {
        TModeloCTe modelo;
        int codigo;
        const char *nome;
    } casos[] = {{TModeloCTe::moCTeOS, 67, "CTeOS"},
                 {TModeloCTe::moGTVe, 64, "GTVe"},
                 {TModeloCTe::moCTeSimp, 57, "CTeSimp"},
                 {TModeloCTe::moCTe, 57, "CTe"}};
    for (const auto &c : casos) {
        conf.Geral().SetModeloDF(c.modelo);
        EXPECT_EQ(conf.Geral().ModeloDFCodigo(), c.codigo) << c.nome;
        EXPECT_EQ(cte.GetNomeModeloDFe(), QLatin1String(c.nome));
    }
    EXPECT_EQ(cte.GetNameSpaceURI(), QStringLiteral("http://www.portalfiscal.inf.br/cte"));
}

TEST_F(ComponenteCTe, IniSavedAndLoadedBack)
{
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.Geral().SetModeloDF(TModeloCTe::moCTeOS);
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
    TArquivosConfCTe &a = conf.Arquivos();
    // All four switches start as false, as the test of the new configuration shows, so setting
    // them to true makes a lost key visible after loading.
    a.EmissaoPathCTe = a.SalvarEvento = a.SalvarApenasCTeProcessados = a.NormatizarMunicipios =
        true;
    a.PathCTe = QStringLiteral("/dados/cte");
    a.PathInu = QStringLiteral("/dados/inu");
    a.PathEvento = QStringLiteral("/dados/evento");
    a.PathArquivoMunicipios = QStringLiteral("/dados/ibge");
    const QString arquivo = pasta.filePath(QStringLiteral("cte.ini"));
    {
        // The block ends the first INI object before the file is opened again, and UpdateFile
        // comes before that, so what is loaded later has passed through the file.
        TMemIniFile ini(arquivo);
        conf.SalvarNoIni(ini);
        ini.UpdateFile();
        const QStringList linhas = ini.GetStrings();
        // The CT-e keys of the file part, in their order.
        const QStringList ordem = {"SalvarEvento",   "SalvarApenasCTeProcessados",
                                   "EmissaoPathCTe", "NormatizarMunicipios",
                                   "PathCTe",        "PathInu",
                                   "PathEvento",     "PathArquivoMunicipios"};
        // Starting at -1 makes one comparison serve two checks. A key that is absent leaves i at
        // -1, which is not above any earlier position, and a key out of order has an index below
        // the previous one; both fail.
        qsizetype anterior = -1;
        for (const QString &chave : ordem) {
            qsizetype i = -1;
            // The match is anchored at the start of the line and includes "=", so "PathCTe" is not
            // found inside "EmissaoPathCTe=1".
            for (qsizetype n = 0; n < linhas.size(); ++n)
                if (linhas[n].startsWith(chave + u'='))
                    i = n;
            EXPECT_GT(i, anterior) << chave.toStdString();
            anterior = i;
        }
    }

    // A second component with its own starting configuration: the values checked below can come
    // from nowhere but the file.
    TFisCTe outro;
    TMemIniFile ini(arquivo);
    outro.Configuracoes().CarregarDoIni(ini);
    TConfiguracoesCTe &lida = outro.Configuracoes();
    EXPECT_EQ(lida.Geral().ModeloDF(), TModeloCTe::moCTeOS);
    // Loading must bring the code along with the model: 67 goes with moCTeOS, while a new
    // configuration has 57.
    EXPECT_EQ(lida.Geral().ModeloDFCodigo(), 67);
    EXPECT_EQ(lida.Geral().VersaoDF(), TVersaoCTe::ve300);
    const TArquivosConfCTe &b = lida.Arquivos();
    EXPECT_TRUE(b.EmissaoPathCTe && b.SalvarEvento && b.SalvarApenasCTeProcessados &&
                b.NormatizarMunicipios);
    EXPECT_EQ(b.PathCTe, a.PathCTe);
    EXPECT_EQ(b.PathInu, a.PathInu);
    EXPECT_EQ(b.PathEvento, a.PathEvento);
    EXPECT_EQ(b.PathArquivoMunicipios, a.PathArquivoMunicipios);
}

TEST(ConfiguracoesCTe, FoldersByModelLiteralAndDate)
{
    QTemporaryDir pasta;
    const QDateTime data(QDate(2024, 12, 10), QTime(10, 0));
    struct Caso
    {
        const char *nome;
        bool literal, ano, mes, cnpj;
        int modelo;
        TModeloCTe configurado;
        // The expected part ends with a slash, or is empty when no rule adds a folder; then the
        // result is the base folder followed by a single slash.
        const char *esperado; // under the base folder
    };
    // The parts come in the order CNPJ, date, literal, as the last case shows. A model of 0 falls
    // back to the configured model, while 99 is a given but unknown model and gets no literal even
    // though moCTe is configured. The month switch gives "202412" alone, but "2024/12" when the
    // year has its own folder.
    const Caso casos[] = {
        {"GTV-e literal", true, false, false, false, 64, TModeloCTe::moCTe, "GTVe/"},
        {"unknown model: no literal", true, false, false, false, 99, TModeloCTe::moCTe, ""},
        {"the component's model", true, false, false, false, 0, TModeloCTe::moCTeOS, "CTeOS/"},
        {"month alone: yyyymm", false, false, true, false, 57, TModeloCTe::moCTe, "202412/"},
        {"year and month", false, true, true, false, 57, TModeloCTe::moCTe, "2024/12/"},
        {"CNPJ, month, literal", true, false, true, true, 67, TModeloCTe::moCTe,
         "12345678000195/202412/CTeOS/"},
    };
    // A new component for each case keeps the switches of one from reaching the next.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFisCTe cte;
        TArquivosConfCTe &a = cte.Configuracoes().Arquivos();
        cte.Configuracoes().Geral().SetModeloDF(c.configurado);
        a.PathCTe = pasta.filePath(QStringLiteral("cte"));
        a.AdicionarLiteral = c.literal;
        a.SepararPorAno = c.ano;
        a.SetSepararPorMes(c.mes);
        a.SepararPorCNPJ = c.cnpj;
        const QString p =
            a.GetPathCTe(data, QString::fromLatin1(TTestPki::Cnpj), QString(), c.modelo);
        EXPECT_EQ(p, a.PathCTe + u'/' + QLatin1String(c.esperado));
        // Asking for the path also creates the folder, so a caller can write into it at once.
        EXPECT_TRUE(QDir(p).exists());
    }

    TFisCTe cte;
    TArquivosConfCTe &a = cte.Configuracoes().Arquivos();
    // PathInu and PathEvento stay empty here, so both results are built from the general save
    // folder. The date comes before the literal: "/202412/Inu/".
    a.SetPathSalvar(pasta.path());
    a.AdicionarLiteral = true;
    a.SetSepararPorMes(true);
    EXPECT_EQ(a.GetPathInu(QString(), QString(), data),
              pasta.path() + QStringLiteral("/202412/Inu/"));
    const QString evento =
        a.GetPathEvento(TTipoEventoDFe::tevCancelamento, QString(), QString(), data);
    EXPECT_TRUE(evento.startsWith(pasta.path() + QStringLiteral("/202412/Evento/")))
        << evento.toStdString();
    // The event path has one more part after "Evento/", which depends on the event type. The test
    // asks that it is there without fixing its name.
    EXPECT_GT(evento.size(), (pasta.path() + QStringLiteral("/202412/Evento/")).size());
    EXPECT_TRUE(QDir(evento).exists());
}

TEST_F(ComponenteCTe, AuthorityOfTheServiceByEmissionForm)
{
    // The authority depends on two settings, the emission form and the state. Normal emission
    // stays with the state itself; the SVC forms name their authority directly; EPEC (teDPEC)
    // chooses between SVC-RS and SVC-SP by the state.
    struct Caso
    {
        TFisTipoEmissao forma;
        const char *uf;
        const char *esperado;
    };
    // SP, PE and MT send their EPEC to SVC-RS and the other states listed to SVC-SP. RS is among
    // those others, so its EPEC does not go to the authority that RS itself runs.
    const Caso casos[] = {
        {TFisTipoEmissao::teNormal, "MG", "MG"},    {TFisTipoEmissao::teSVCAN, "MG", "SVC-AN"},
        {TFisTipoEmissao::teSVCRS, "MG", "SVC-RS"}, {TFisTipoEmissao::teSVCSP, "MG", "SVC-SP"},
        {TFisTipoEmissao::teDPEC, "SP", "SVC-RS"},  {TFisTipoEmissao::teDPEC, "PE", "SVC-RS"},
        {TFisTipoEmissao::teDPEC, "MT", "SVC-RS"},  {TFisTipoEmissao::teDPEC, "RJ", "SVC-SP"},
        {TFisTipoEmissao::teDPEC, "RO", "SVC-SP"},  {TFisTipoEmissao::teDPEC, "DF", "SVC-SP"},
        {TFisTipoEmissao::teDPEC, "RS", "SVC-SP"},
    };
    TConfiguracoesCTe &conf = cte.Configuracoes();
    for (const Caso &c : casos) {
        conf.Geral().SetFormaEmissao(c.forma);
        conf.WebServices().SetUF(QString::fromLatin1(c.uf));
        EXPECT_EQ(cte.ObterUFServico(), QLatin1String(c.esperado)) << c.uf;
    }

    // The EPEC of SP is addressed to SVC-RS; the version is the table's at or below the layout.
    conf.Geral().SetFormaEmissao(TFisTipoEmissao::teDPEC);
    conf.WebServices().SetUF(QStringLiteral("SP"));
    // The version is an output of ObterURLServico. It starts at 0 so that the 4.0 checked
    // afterwards must have been written by the call.
    double versao = 0;
    EXPECT_EQ(cte.ObterURLServico(TServicoWebCTe::swRecepcaoSinc, versao),
              QStringLiteral("https://ws.teste/CTe_SVC-RS_H"));
    EXPECT_DOUBLE_EQ(versao, 4.0);
    conf.Geral().SetFormaEmissao(TFisTipoEmissao::teNormal);
    // Under layout 3.00 the table's 4.00 entry is above the layout and is passed over, so the 3.00
    // entry answers. The emission is back to normal, so the section is that of SP and the address
    // ends in "/v3".
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
    EXPECT_EQ(cte.LerVersaoServico(TServicoWebCTe::swRecepcaoSinc), QStringLiteral("3.00"));
    EXPECT_EQ(cte.ObterURLServico(TServicoWebCTe::swRecepcaoSinc, versao),
              QStringLiteral("https://ws.teste/CTe_SP_H/v3"));
}

// AutorizadorEPEC is static and works from the numeric state code, so no component or table is
// needed. The codes 35, 26, 50 and 51 lead to SVC-RS, other states to SVC-SP, and a number that is
// no state (99, 18, 30, 0) gives an empty text instead of a default authority.
TEST(ComponenteCTeUF, EpecAuthorityOfEachStateCode)
{
    const struct
    {
        int uf;
        const char *esperado;
    } casos[] = {{35, "SVC-RS"}, {26, "SVC-RS"}, {50, "SVC-RS"}, {51, "SVC-RS"}, {33, "SVC-SP"},
                 {11, "SVC-SP"}, {17, "SVC-SP"}, {29, "SVC-SP"}, {43, "SVC-SP"}, {53, "SVC-SP"},
                 {99, ""},       {18, ""},       {30, ""},       {0, ""}};
    for (const auto &c : casos)
        EXPECT_EQ(TFisCTe::AutorizadorEPEC(c.uf), QLatin1String(c.esperado)) << c.uf;
}

TEST_F(ComponenteCTe, QrCodeUrlSignedOnlyForEpecAndFsda)
{
    TCTe c;
    PrepararCTeRodoviario400(c);
    EscreverCTe(c); // sets the key
    // The Id is "CTe" followed by the key, 47 characters in all, so dropping three leaves the 44
    // digits.
    const QString chave = c.infCte.Id.mid(3);
    ASSERT_EQ(chave.size(), 44);
    EXPECT_EQ(cte.ObterURLQRCode(c), QStringLiteral("https://qr.teste/cte/qrcode?chCTe=") + chave +
                                         QStringLiteral("&tpAmb=2"));

    // The form is changed in the document and not in the configuration, because the URL follows
    // the document's own tpEmis. The text is not written again, so the key in the expected URL
    // stays the same.
    for (TFisTipoEmissao forma : {TFisTipoEmissao::teDPEC, TFisTipoEmissao::teFSDA}) {
        c.ide.tpEmis = forma;
        const QString url = cte.ObterURLQRCode(c);
        const QString inicio = QStringLiteral("https://qr.teste/cte/qrcode?chCTe=") + chave +
                               QStringLiteral("&tpAmb=2&sign=");
        ASSERT_TRUE(url.startsWith(inicio)) << url.toStdString();
        // What is signed is the text of the 44-digit key, not the URL. Everything after "sign=" is
        // taken as the Base64 signature.
        EXPECT_TRUE(AssinaturaConfere(chave, url.mid(inicio.size())));
        // The same signature against the key with one more digit must fail, which shows that the
        // positive result above is not given to any text at all.
        EXPECT_FALSE(AssinaturaConfere(chave + u'0', url.mid(inicio.size())));
    }

    // An address with a query of its own: the document's query follows after "&".
    c.ide.tpEmis = TFisTipoEmissao::teNormal;
    // The state code of the document chooses the table section, here CTe_RS_H; the component's
    // configured state is left alone.
    c.ide.cUF = 43;
    EXPECT_EQ(cte.ObterURLQRCode(c), QStringLiteral("https://qr.teste/rs/qrcode?uf=RS&chCTe=") +
                                         chave + QStringLiteral("&tpAmb=2"));
}

TEST_F(ComponenteCTe, SchemaNamesAndFiles)
{
    // The schema name is derived from the service name. A name that is not a CT-e service, or a
    // service that has no schema, gives an empty text and no exception.
    EXPECT_EQ(cte.ObterNomeSchema(ConverteServicoCTeParaNome(TServicoWebCTe::swRecepcaoOS)),
              QStringLiteral("CTeOS"));
    EXPECT_EQ(cte.ObterNomeSchema(QStringLiteral("NfeAutorizacao")), QString());
    EXPECT_EQ(cte.ObterNomeSchema(ConverteServicoCTeParaNome(TServicoWebCTe::swURLQRCode)),
              QString());

    // Each modal's schema file, and the document's own schema found in the folder.
    const QString pastaSchemas = cte.Configuracoes().Arquivos().PathSchemas();
    for (const TReferenciaCTe &r : kReferenciasCTe) {
        TCTe c;
        r.preparar(c);
        const QString xml = EscreverCTe(c).xml;
        const TParteModal modal = ParteModalCTe(xml);
        // A document kind without a modal schema has no file to compare and is passed over.
        if (modal.schema.isEmpty())
            continue;
        SCOPED_TRACE(r.nome);
        EXPECT_EQ(cte.ObterArquivoSchemaModal(xml, c.infCte.versao), pastaSchemas + modal.schema);
        if (c.infCte.versao >= 3) { // our schemas start with layout 3.00
            EXPECT_TRUE(QFile::exists(cte.ObterArquivoSchemaModal(xml, c.infCte.versao)));
        }
    }
    // The road modal comes with the reference documents; these variants bring in the others, and
    // the component must agree with the free functions that read the modal from the XML.
    for (const char *variante : {"aereo", "aquav", "ferrov", "duto", "multimodal"}) {
        TCTe c;
        PrepararCTeRodoviario400(c);
        AplicarVarianteCTe(c, variante);
        const QString xml = EscreverCTe(c).xml;
        EXPECT_EQ(cte.ObterSchemaModal(xml), ObterSchemaModal(xml));
        EXPECT_EQ(cte.ObterArquivoSchemaModal(xml, 4), pastaSchemas + ParteModalCTe(xml).schema)
            << variante;
    }
    // With version 0 there is no layout to name a file for, so the result is empty, even though
    // the text names a modal.
    EXPECT_EQ(cte.ObterArquivoSchemaModal(QStringLiteral("<infModal><rodo>"), 0), QString());
    // The version enters the file name with two decimals: 4 becomes "_v4.00.xsd". The QR-code
    // service has no schema and gives an empty path, not the bare folder.
    EXPECT_EQ(cte.ObterArquivoSchema(TServicoWebCTe::swRecepcao, 4),
              pastaSchemas + QStringLiteral("CTe_v4.00.xsd"));
    EXPECT_EQ(cte.ObterArquivoSchema(TServicoWebCTe::swURLQRCode, 4), QString());
    EXPECT_EQ(cte.ObterArquivoSchemaEvento(TSchemaCTe::schcteModalAereo, 3),
              pastaSchemas + QStringLiteral("cteModalAereo_v3.00.xsd"));
    EXPECT_EQ(cte.ObterArquivoSchemaEvento(TSchemaCTe::schcteModalAereo, 0), QString());
}

TEST_F(ComponenteCTe, StatusTestsAndChanges)
{
    for (int cStat : {100, 150})
        EXPECT_TRUE(TFisCTe::CStatConfirmado(cStat) && TFisCTe::CStatProcessado(cStat));
    // The "or" inside EXPECT_FALSE demands that both tests refuse the code. Among these are 101, a
    // cancellation, and 135, an event result, neither of which confirms a document.
    for (int cStat : {0, 101, 103, 110, 135, 204})
        EXPECT_FALSE(TFisCTe::CStatConfirmado(cStat) || TFisCTe::CStatProcessado(cStat));
    for (int cStat : {101, 151, 155})
        EXPECT_TRUE(TFisCTe::CStatCancelado(cStat));
    for (int cStat : {100, 135, 150})
        EXPECT_FALSE(TFisCTe::CStatCancelado(cStat));

    QList<TStatusCTe> vistos;
    // The handler reads the status during the call, so it also proves that the new value is in
    // place before the event is raised.
    cte.OnStatusChange = [&](QObject *sender) {
        EXPECT_EQ(sender, &cte);
        vistos << cte.Status();
    };
    cte.AlterarStatus(TStatusCTe::scConsulta);
    // Setting the current status again raises no event: scConsulta appears once in the expected
    // list although it is set twice.
    cte.AlterarStatus(TStatusCTe::scConsulta);
    cte.AlterarStatus(TStatusCTe::scInativo);
    // Without a mail component the base refuses; the status goes back all the same.
    EXPECT_THROW(cte.EnviarPorEmail(QStringLiteral("a@b.com"), QStringLiteral("CT-e")),
                 EFisDFeException);
    EXPECT_EQ(vistos, (QList<TStatusCTe>{TStatusCTe::scConsulta, TStatusCTe::scInativo,
                                         TStatusCTe::scEmail, TStatusCTe::scInativo}));
    // The numeric values are fixed here, so a status inserted in the middle of the enumeration,
    // which would shift those after it, fails the test.
    EXPECT_EQ(int(TStatusCTe::scEmail), 9);
    EXPECT_EQ(int(TStatusCTe::scEnvioWebService), 13);
}

TEST(ComponenteCTeDACTE, LinkBothWaysMovedAndFreedInEitherOrder)
{
    // Held by pointer so that the test decides when it is freed, first after its component and
    // later before it.
    auto dacte = std::make_unique<TFisCTeDACTEClass>();
    {
        TFisCTe primeiro;
        TFisCTe segundo;
        primeiro.SetDACTE(dacte.get());
        // Setting the same DACTE must not go through the unlinking of the old one and leave either
        // side empty.
        primeiro.SetDACTE(dacte.get()); // the same again: nothing changes
        EXPECT_EQ(dacte->FisCTE(), &primeiro);
        // The DACTE taken by another component leaves the first.
        segundo.SetDACTE(dacte.get());
        EXPECT_EQ(dacte->FisCTE(), &segundo);
        EXPECT_EQ(primeiro.DACTE(), nullptr);
        // From the DACTE's side.
        dacte->SetFisCTE(&primeiro);
        EXPECT_EQ(primeiro.DACTE(), dacte.get());
        EXPECT_EQ(segundo.DACTE(), nullptr);
        // Another DACTE set on the component unlinks the first.
        TFisCTeDACTEClass segundoDacte;
        primeiro.SetDACTE(&segundoDacte);
        EXPECT_EQ(dacte->FisCTE(), nullptr);
        EXPECT_EQ(segundoDacte.FisCTE(), &primeiro);
        // Links the first DACTE back, which must clear the second one's side. It also leaves the
        // first DACTE attached when the block ends, so the components are destroyed with a live
        // link.
        primeiro.SetDACTE(dacte.get());
        EXPECT_EQ(segundoDacte.FisCTE(), nullptr);
        // Another component is refused and the link kept.
        TFisDFe outro;
        // The setter takes the general base type, so the wrong kind of component is caught at run
        // time, and before the existing link is touched.
        EXPECT_THROW(dacte->SetFisCTE(&outro), Exception);
        EXPECT_EQ(dacte->FisCTE(), &primeiro);
    }
    EXPECT_EQ(dacte->FisCTE(), nullptr); // the component freed first

    auto cte = std::make_unique<TFisCTe>();
    cte->SetDACTE(dacte.get());
    // Freeing the DACTE must clear the component's pointer, otherwise the Add below, which looks
    // at the DACTE for the print type, would read freed memory.
    dacte.reset(); // the DACTE freed first
    EXPECT_EQ(cte->DACTE(), nullptr);
    // The new document takes no print type without a DACTE.
    EXPECT_EQ(cte->Conhecimentos().Add()->CTe().ide.tpImp, TFisTipoImpressao{});
}

TEST(ComponenteCTeMembros, ListRefusesAnOwnerThatIsNotTheComponent)
{
    // The base component is a valid object of the wrong kind, so the constructor has to check the
    // owner's real type and not just that there is one. A null owner is refused further down with
    // the same exception class.
    TFisDFe dfe;
    try {
        TConhecimentos lista(&dfe);
        FAIL();
    } catch (const EFisCTeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("AOwner deve ser do tipo TFisCTe"));
    }
    EXPECT_THROW(TConhecimentos(nullptr), EFisCTeException);
    TFisCTe cte;
    EXPECT_EQ(cte.Conhecimentos().GetNamePath(), QStringLiteral("Conhecimento"));
    EXPECT_EQ(&cte.Conhecimentos().FisCTe(), &cte);
}

} // namespace fiscte
