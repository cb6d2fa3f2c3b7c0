// The CT-e document list: starting values, generate / sign / validate / save of the reference
// road CT-e with the test PKI and our schemas, splitting texts into documents, file names, and
// the failures of validation, signing, reading and printing.

#include "documents/cte/component/FisCTe.h"
#include "documents/cte/dacte/FisCTeDACTEClass.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fiscte {

namespace {

// The declaration the document texts are expected to carry. Comparisons are character by
// character, so the quotes, the upper case and the absence of a line break after it all count.
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

class Conhecimentos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TConfiguracoesCTe &conf = cte.Configuracoes();
        conf.Arquivos().SetPathSalvar(pasta.path());
        conf.Arquivos().PathCTe = pasta.filePath(QStringLiteral("cte"));
        // Separation by month without separation by year gives a single "yyyyMM" folder, which the
        // expected file paths below are built with.
        conf.Arquivos().SetSepararPorMes(true);
        conf.Arquivos().SetPathSchemas(PastaSchemasCTeTeste());
        // Saving is off so that a test leaves no files unless it asks for them; those that check
        // the folder turn it on.
        conf.Arquivos().Salvar = false;
        // Signing also fills in the QR code of the document, so even tests that do not look at it
        // need an address for SP in the table.
        conf.WebServices().Params = {QStringLiteral("[CTe_SP_H]"),
                                     QStringLiteral("URL-QRCode=https://qr.teste/cte")};
        conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        conf.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
    }

    // The list owns the document; the reference returned ends with Clear. The road reference is
    // complete enough to be signed and validated as it stands, with number 1001.
    Conhecimento &NovoRodoviario()
    {
        Conhecimento &item = *cte.Conhecimentos().Add();
        PrepararCTeRodoviario400(item.CTe());
        return item;
    }

    // The raised text of a validation (empty when valid).
    static QString FalhaValidacao(Conhecimento &item)
    {
        // Just the CT-e exception is turned into text. Another type passes through and fails the
        // test, so a different kind of error is not mistaken for a refused document.
        try {
            item.Validar();
        } catch (const EFisCTeException &e) {
            return e.Message();
        }
        return QString();
    }

    // Writes a document outside the list, to serve as input for loading. A number of 0 keeps the
    // one the reference brings; others replace it, so that several documents in one text can be
    // told apart.
    static QString Escrito(void (*preparar)(TCTe &), int nCT = 0)
    {
        TCTe c;
        preparar(c);
        if (nCT)
            c.ide.nCT = nCT;
        return EscreverCTe(c).xml;
    }

    // Declared before the component, so the folder outlives it.
    QTemporaryDir pasta;
    TFisCTe cte;
};

} // namespace

TEST_F(Conhecimentos, NewDocumentTakesTheStartingValues)
{
    TConfiguracoesCTe &conf = cte.Configuracoes();
    // All the settings are made before Add, because a document takes them when it is created: the
    // model gives mod 67, ve300 gives version 3.0, and the print type comes from the linked DACTE.
    conf.Geral().SetModeloDF(TModeloCTe::moCTeOS);
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
    conf.WebServices().SetAmbiente(TFisTipoAmbiente::taProducao);
    conf.Geral().SetFormaEmissao(TFisTipoEmissao::teSVCSP);
    TFisCTeDACTEClass dacte;
    dacte.TipoDACTE = TFisTipoImpressao::tiPaisagem;
    cte.SetDACTE(&dacte);
    const TCTe &c = cte.Conhecimentos().Add()->CTe();
    EXPECT_EQ(c.ide.tpCTe, TtpCTe::ctNormal);
    EXPECT_EQ(c.ide.verProc, QStringLiteral("FisCTe"));
    EXPECT_EQ(c.ide.indGlobalizado, TIndicador::indNao);
    EXPECT_EQ(c.infCTeNorm.infCteSub.indAlteraToma, TIndicador::indNao);
    EXPECT_EQ(c.ide.mod, 67);
    EXPECT_EQ(c.infCte.versao, 3.0);
    EXPECT_EQ(c.ide.tpAmb, TFisTipoAmbiente::taProducao);
    EXPECT_EQ(c.ide.tpEmis, TFisTipoEmissao::teSVCSP);
    EXPECT_EQ(c.ide.tpImp, TFisTipoImpressao::tiPaisagem);
}

TEST_F(Conhecimentos, ReferenceDocumentGeneratedSignedValidatedAndSaved)
{
    // The certificate chosen by its serial number in the folder that stands for the store, as
    // the transport services configure it.
    QTemporaryDir home;
    // The variable belongs to the whole process, so its earlier value is kept and put back at the
    // end for the tests that follow.
    const QByteArray homeAntes = qgetenv("ORVALEK_HOME");
    qputenv("ORVALEK_HOME", home.path().toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("My"));
    // Two certificates are placed in the store folder, one of another CNPJ root, so taking
    // whichever comes first is not enough: the serial number has to decide.
    QFile::copy(PkiTeste().PfxOutraRaiz, home.filePath(QStringLiteral("My/outra.pfx")));
    QFile::copy(PkiTeste().Pfx, home.filePath(QStringLiteral("My/empresa.pfx")));
    // A separate SSL object opens the certificate by its file just to learn its serial number.
    TDFeSSL referencia;
    referencia.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    referencia.SetArquivoPFX(PkiTeste().Pfx);
    referencia.SetSenha(QString::fromLatin1(TTestPki::Senha));
    referencia.CarregarCertificado();
    // The fixture's PFX path is cleared, so the certificate has to be found through its serial
    // number in the store folder.
    cte.Configuracoes().Certificados().SetArquivoPFX(QString());
    cte.Configuracoes().Certificados().SetNumeroSerie(referencia.DadosCertificado().NumeroSerie());

    cte.Configuracoes().Arquivos().Salvar = true;
    Conhecimento &item = NovoRodoviario();
    // Generation fills the plain text and leaves the signed one empty; the signature and the QR
    // code come with Assinar.
    cte.Conhecimentos().GerarCTe();
    EXPECT_TRUE(item.TextoXml().startsWith(kDeclaracao));
    EXPECT_TRUE(item.TextoXmlAssinado().isEmpty());
    EXPECT_TRUE(item.Alertas.isEmpty()) << item.Alertas.toStdString();
    // Not signed yet: the schema asks for the signature.
    EXPECT_THROW(cte.Conhecimentos().Validar(), EFisCTeException);
    // The message names the document by its number, 1001 in the reference.
    EXPECT_TRUE(item.MensagemValidacao.startsWith(
        QStringLiteral("Falha na validação dos dados do Conhecimento: 1001")));

    cte.Conhecimentos().Assinar();
    const QString chave = item.ChaveNumerica();
    ASSERT_EQ(chave.size(), 44);
    // After signing, the plain text is replaced by the signed one, so the two getters return the
    // same.
    EXPECT_EQ(item.TextoXmlAssinado(), item.TextoXml());
    QString relatorio;
    EXPECT_TRUE(XmlSecVerifica(item.TextoXmlAssinado(), QStringLiteral("infCte"), &relatorio))
        << relatorio.toStdString();
    // The signature and the QR code are in the model and in the regenerated text.
    EXPECT_FALSE(item.CTe().signature.DigestValue.isEmpty());
    EXPECT_TRUE(item.TextoXml().contains(item.CTe().signature.SignatureValue));
    EXPECT_EQ(item.CTe().infCTeSupl.qrCodCTe,
              QStringLiteral("https://qr.teste/cte?chCTe=") + chave + QStringLiteral("&tpAmb=2"));
    // Inside CDATA the "&" of the URL stays as it is, without being written as an entity.
    EXPECT_TRUE(item.TextoXml().contains(
        QStringLiteral("<qrCodCTe><![CDATA[https://qr.teste/cte?chCTe=") + chave));
    EXPECT_EQ(item.ObterXmlAssinado(), item.TextoXml());
    cte.Conhecimentos().Validar();
    EXPECT_TRUE(item.MensagemValidacao.isEmpty());

    // Saved under the key in the month folder of the CT-e path.
    const QString arquivo = cte.Configuracoes().Arquivos().PathCTe + u'/' +
                            QDate::currentDate().toString(QStringLiteral("yyyyMM")) + u'/' + chave +
                            QStringLiteral("-cte.xml");
    // The month in the expected path is today's, because EmissaoPathCTe is off; with it on, the
    // folder follows the emission date.
    ASSERT_TRUE(QFile::exists(arquivo)) << arquivo.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is verified again from its bytes, since a change made while saving, even in blanks
    // within the signed part, would break the signature.
    EXPECT_TRUE(XmlSecVerifica(QString::fromUtf8(f.readAll()), QStringLiteral("infCte")));
    qputenv("ORVALEK_HOME", homeAntes);
}

// The signed document is saved by its validation: one the schema refuses is not in the folder,
// and does not replace the valid file an earlier run saved under the same key.
TEST_F(Conhecimentos, DocumentRefusedByTheSchemaIsNeverSaved)
{
    cte.Configuracoes().Arquivos().Salvar = true;
    Conhecimento &item = NovoRodoviario();
    item.Assinar();
    // The name is built from the key, so it is asked for after signing has generated the document.
    const QString arquivo = item.CalcularNomeArquivoCompleto();
    EXPECT_FALSE(QFile::exists(arquivo)) << "signed, not yet validated";
    item.Validar();
    QFile valido(arquivo);
    ASSERT_TRUE(valido.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    const QByteArray bytesValidos = valido.readAll();
    valido.close();

    // The same document with an invoice key one digit short, signed again.
    ASSERT_GT(item.CTe().infCTeNorm.infDoc.infNFe.Count(), 0);
    // A reference into the model, so the chop changes the document itself; the key goes from 44 to
    // 43 digits, which the schema refuses.
    QString &chaveNota = item.CTe().infCTeNorm.infDoc.infNFe.GetItem(0)->chave;
    chaveNota.chop(1);
    // Signing again regenerates the text from the changed model, replacing the text and signature
    // that were valid.
    item.Assinar();
    // The invoice keys are not part of the CT-e key, so the file name is the same as before. This
    // is what makes an overwrite possible and the comparison below meaningful.
    ASSERT_EQ(item.CalcularNomeArquivoCompleto(), arquivo);
    EXPECT_FALSE(FalhaValidacao(item).isEmpty());
    ASSERT_TRUE(valido.open(QIODevice::ReadOnly));
    // The content is compared, not just the existence of the file: a refused text written over it
    // would leave a file there too.
    EXPECT_EQ(valido.readAll(), bytesValidos) << "the refused text was saved over it";

    Conhecimento &novo = NovoRodoviario();
    // Another number gives another key and so a file name not yet used, which tests the case where
    // no valid file came before.
    novo.CTe().ide.nCT += 1;
    novo.CTe().infCTeNorm.infDoc.infNFe.GetItem(0)->chave.chop(1);
    novo.Assinar();
    EXPECT_FALSE(FalhaValidacao(novo).isEmpty());
    EXPECT_FALSE(QFile::exists(novo.CalcularNomeArquivoCompleto()));
}

TEST_F(Conhecimentos, EveryKindSignedUnderItsRootAndValidated)
{
    // Each kind has its own root element but the same signed element, infCte. The plain CT-e runs
    // with the 3.00 reference, so the older layout is covered as well.
    const struct
    {
        TModeloCTe modelo;
        void (*preparar)(TCTe &);
        const char *raiz;
    } casos[] = {{TModeloCTe::moCTeOS, PrepararCTeOS, "<CTeOS "},
                 {TModeloCTe::moGTVe, PrepararGTVe, "<GTVe "},
                 {TModeloCTe::moCTeSimp, PrepararCTeSimp, "<CTeSimp"},
                 {TModeloCTe::moCTe, PrepararCTe300, "<CTe"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.raiz);
        // The list is emptied and the model set before Add, since the new document takes its model
        // from the configuration.
        cte.Conhecimentos().Clear();
        cte.Configuracoes().Geral().SetModeloDF(c.modelo);
        Conhecimento &item = *cte.Conhecimentos().Add();
        c.preparar(item.CTe());
        AplicarVarianteCTe(item.CTe(), "ICMS20"); // the references of these kinds go untaxed
        // The issuer becomes the holder of the test certificate, because Assinar refuses a
        // document of another CNPJ root.
        item.CTe().emit.CNPJCPF = QString::fromLatin1(TTestPki::Cnpj);
        item.Assinar();
        EXPECT_TRUE(item.TextoXml().contains(QLatin1String(c.raiz)));
        QString relatorio;
        EXPECT_TRUE(XmlSecVerifica(item.TextoXml(), QStringLiteral("infCte"), &relatorio))
            << relatorio.toStdString();
        EXPECT_NO_THROW(item.Validar()) << item.MensagemValidacaoCompleta.toStdString();
    }
}

TEST_F(Conhecimentos, DocumentWithAProtocolSignedInsideItsWrapper)
{
    Conhecimento &item = NovoRodoviario();
    // With a protocol in the model, the writer wraps the document in cteProc. The signing then has
    // to find infCte one level deeper and put the signature inside the CT-e, not at the end of the
    // wrapper.
    item.CTe().procCTe.nProt = QStringLiteral("135240000000001");
    item.CTe().procCTe.cStat = 100;
    item.Assinar();
    EXPECT_TRUE(item.TextoXml().contains(QStringLiteral("</cteProc>")));
    EXPECT_FALSE(item.CTe().signature.SignatureValue.isEmpty());
    EXPECT_TRUE(item.TextoXml().contains(item.CTe().signature.SignatureValue));
    EXPECT_TRUE(XmlSecVerifica(item.TextoXml(), QStringLiteral("infCte")));
}

TEST_F(Conhecimentos, SigningRefusesAnotherCnpjRootAndSavesNothingUnprocessed)
{
    TArquivosConfCTe &arquivos = cte.Configuracoes().Arquivos();
    arquivos.Salvar = true;
    // With this switch only documents already processed by the authority may be saved, and this
    // one has no protocol. The folder check covers any file, as not even the folder is created.
    arquivos.SalvarApenasCTeProcessados = true;
    Conhecimento &item = NovoRodoviario();
    item.Assinar();
    EXPECT_FALSE(item.TextoXmlAssinado().isEmpty());
    EXPECT_FALSE(QDir(arquivos.PathCTe).exists()) << "nothing saved";

    Conhecimento &outro = NovoRodoviario();
    outro.CTe().emit.CNPJCPF = QString::fromLatin1(TTestPki::CnpjOutraRaiz);
    try {
        outro.Assinar();
        FAIL();
    } catch (const EFisDFeException &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
    }
    // The refusal comes before a text is kept, so the document is left without one.
    EXPECT_TRUE(outro.TextoXml().isEmpty());
    // A branch of the same root is accepted.
    outro.CTe().emit.CNPJCPF = QString::fromLatin1(TTestPki::CnpjFilial);
    EXPECT_NO_THROW(outro.Assinar());
    // With a before-signing handler the issuer is the handler's business: no check here.
    bool chamado = false;
    // The handler takes whatever arguments the event passes and just records that it was called.
    // Setting it turns off the root check, so the issuer refused above is now accepted.
    cte.SetOnAntesDeAssinar([&](auto &&...) { chamado = true; });
    outro.CTe().emit.CNPJCPF = QString::fromLatin1(TTestPki::CnpjOutraRaiz);
    EXPECT_NO_THROW(outro.Assinar());
    EXPECT_TRUE(chamado);
}

TEST_F(Conhecimentos, ValidationFailuresOfTheModalAndOfTheDocument)
{
    Conhecimento &item = NovoRodoviario();
    item.CTe().ide.nCT = 4321;
    item.Assinar();
    // The signed text is kept as the starting point, so each case breaks one thing and does not
    // pile on the one before.
    const QString assinado = item.TextoXmlAssinado();

    struct Caso
    {
        const char *nome;
        QString de, para;
        const char *titulo;
    };
    // The first case breaks an element within the modal, the second one outside it. The modal is
    // validated in a step of its own, so the title tells which of the two steps refused the text.
    const Caso casos[] = {
        {"modal", QStringLiteral("<RNTRC>"), QStringLiteral("<RNTRCX>"),
         "Falha na validação do Modal do Conhecimento: 4321"},
        {"document", QStringLiteral("<CFOP>"), QStringLiteral("<CFOPX>"),
         "Falha na validação dos dados do Conhecimento: 4321"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QString texto = assinado;
        texto.replace(c.de, c.para);
        // Renames the closing tag too: inserting "/" at position 1 turns "<RNTRC>" into
        // "</RNTRC>". The text stays well-formed, so it is the schema that refuses it and not the
        // parser.
        texto.replace(QString(c.de).insert(1, u'/'), QString(c.para).insert(1, u'/'));
        item.DefinirTextoXml(texto);
        // The writer's warnings are set by hand to see where they go: after the title, and before
        // the schema's errors in the complete message.
        item.Alertas = QStringLiteral("alerta do escritor");
        // The switch chooses which message is raised, the complete one with the schema's errors or
        // the short one. The first pass asks for the complete one, the second for the short one.
        cte.Configuracoes().Geral().ExibirErroSchema = true;
        const QString completa = FalhaValidacao(item);
        EXPECT_TRUE(completa.startsWith(QString::fromUtf8(c.titulo) +
                                        QStringLiteral("\nalerta do escritor\n")))
            << completa.toStdString();
        EXPECT_GT(completa.size(), item.MensagemValidacao.size());
        EXPECT_EQ(completa, item.MensagemValidacaoCompleta);
        cte.Configuracoes().Geral().ExibirErroSchema = false;
        EXPECT_EQ(FalhaValidacao(item), item.MensagemValidacao);
        EXPECT_EQ(item.MensagemValidacao,
                  QString::fromUtf8(c.titulo) + QStringLiteral("\nalerta do escritor"));
        EXPECT_EQ(item.TextoXml(), texto); // a failing validation leaves the texts
    }

    // A text without infModal fails the modal step, never passes empty.
    QString semModal = assinado;
    // The opening tag is matched without its ">" because attributes may follow the name. Both tags
    // are renamed, so the text is still well-formed and merely lacks the modal.
    semModal.replace(QStringLiteral("<infModal"), QStringLiteral("<outroModal"));
    semModal.replace(QStringLiteral("</infModal>"), QStringLiteral("</outroModal>"));
    item.DefinirTextoXml(semModal);
    EXPECT_TRUE(FalhaValidacao(item).startsWith(
        QStringLiteral("Falha na validação do Modal do Conhecimento: 4321")));
}

TEST_F(Conhecimentos, ValuablesCTeOSSkipsTheModalStep)
{
    cte.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
    Conhecimento &item = *cte.Conhecimentos().Add();
    PrepararCTeOS(item.CTe());
    AplicarVarianteCTe(item.CTe(), "ICMS20");
    // For the transport of valuables the modal step is skipped, and this field of the model is
    // what decides it.
    item.CTe().ide.tpServ = TtpServ::svTranspValores;
    item.CTe().emit.CNPJCPF = QString::fromLatin1(TTestPki::Cnpj);
    item.Assinar();
    // The modal part broken: only the document's schema is asked, and it takes any rodoOS.
    QString texto = item.TextoXmlAssinado();
    texto.replace(QStringLiteral("<TAF>"), QStringLiteral("<TAFX>"))
        .replace(QStringLiteral("</TAF>"), QStringLiteral("</TAFX>"));
    item.DefinirTextoXml(texto);
    EXPECT_EQ(FalhaValidacao(item), QString());
    // The same text as a passenger service is refused by its modal schema.
    item.CTe().ide.tpServ = TtpServ::svTranspPessoas;
    EXPECT_TRUE(FalhaValidacao(item).startsWith(QStringLiteral("Falha na validação do Modal")));
}

TEST_F(Conhecimentos, LoadsEveryDocumentOfATextByKind)
{
    TConhecimentos &lista = cte.Conhecimentos();
    // Two CT-e separated by a line break, with a declaration.
    const QString um = Escrito(PrepararCTeRodoviario400, 11);
    const QString dois = Escrito(PrepararCTeRodoviario400, 12);
    EXPECT_TRUE(lista.LoadFromString(um + u'\n' + dois));
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.Items(0)->CTe().ide.nCT, 11);
    EXPECT_EQ(lista.Items(1)->CTe().ide.nCT, 12);
    // Each document taken from the text gets its own declaration, and the line break that stood
    // between the two is dropped.
    EXPECT_TRUE(lista.Items(1)->TextoXml().startsWith(kDeclaracao + QStringLiteral("<CTe")));

    // A cteProc: one signed item holding the whole wrapper.
    lista.Clear();
    TCTe proc;
    PrepararCTeRodoviario400(proc);
    proc.procCTe.nProt = QStringLiteral("135240000000001");
    proc.procCTe.cStat = 100;
    const QString cteProc = EscreverCTeAssinado(proc);
    ASSERT_TRUE(cteProc.contains(QStringLiteral("</cteProc>")));
    EXPECT_TRUE(lista.LoadFromString(cteProc));
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_TRUE(lista.Items(0)->TextoXml().contains(QStringLiteral("</cteProc>")));
    // A loaded text that carries a signature counts as the signed text without being signed again.
    EXPECT_EQ(lista.Items(0)->TextoXmlAssinado(), lista.Items(0)->TextoXml());
    // Both answers come from the status 100 read from the protocol inside the wrapper.
    EXPECT_TRUE(lista.Items(0)->Confirmado() && lista.Items(0)->Processado());

    // CT-e OS and GTV-e texts split by their own closing tags.
    struct Caso
    {
        const char *nome;
        void (*preparar)(TCTe &);
        int mod;
    };
    const Caso casos[] = {{"CT-e OS", PrepararCTeOS, 67},
                          {"GTV-e", PrepararGTVe, 64},
                          {"CT-e simplificado", PrepararCTeSimp, 57}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        lista.Clear();
        // Blanks before the first document, a CR LF between the two and a line feed at the end
        // must not add a document or spoil the split.
        EXPECT_TRUE(lista.LoadFromString(QStringLiteral("  ") + Escrito(c.preparar, 1) +
                                         QStringLiteral("\r\n") + Escrito(c.preparar, 2) +
                                         QStringLiteral("\n")));
        ASSERT_EQ(lista.Count(), 2);
        EXPECT_EQ(lista.Items(0)->CTe().ide.mod, c.mod);
        EXPECT_EQ(lista.Items(1)->CTe().ide.nCT, 2);
    }

    // The kind is the first of CT-e OS, GTV-e, simplified CT-e whose closing tag the text holds,
    // whatever else it holds: a document of another kind after them is not taken.
    const struct
    {
        QString texto;
        // Number 8 is the document of the recognised kind and 7 the ordinary CT-e after it, so a
        // count of one with number 8 shows that the second was left out.
        int mod;
    } misturas[] = {{Escrito(PrepararCTeOS, 8) + u'\n' + Escrito(PrepararCTeRodoviario400, 7), 67},
                    {Escrito(PrepararGTVe, 8) + u'\n' + Escrito(PrepararCTeRodoviario400, 7), 64}};
    for (const auto &m : misturas) {
        lista.Clear();
        EXPECT_TRUE(lista.LoadFromString(m.texto));
        ASSERT_EQ(lista.Count(), 1);
        EXPECT_EQ(lista.Items(0)->CTe().ide.mod, m.mod);
        EXPECT_EQ(lista.Items(0)->CTe().ide.nCT, 8);
    }

    // Nothing recognised: nothing added, and the result tells whether the list holds any.
    lista.Clear();
    const QString nenhum = QStringLiteral("<?xml version=\"1.0\"?><NFe></NFe>");
    EXPECT_FALSE(lista.LoadFromString(nenhum));
    EXPECT_EQ(lista.Count(), 0);
    lista.Add();
    // The same unrecognised text now gives true, since the result looks at the list, which holds
    // the empty document just added. A caller cannot take it as proof that something was read.
    EXPECT_TRUE(lista.LoadFromString(nenhum));
    EXPECT_EQ(lista.Count(), 1);

    // From a file (the BOM dropped): each document takes the file's name; generated on request.
    const QString arquivo = pasta.filePath(QStringLiteral("lote.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The two documents follow each other without a separator here, so the split has to rest on
    // the closing tag and not on a line break.
    f.write(QByteArray("\xEF\xBB\xBF") + (um + dois).toUtf8());
    f.close();
    EXPECT_TRUE(lista.LoadFromFile(arquivo, true));
    // One document was in the list already, and loading adds two without clearing it.
    ASSERT_EQ(lista.Count(), 3);
    EXPECT_TRUE(lista.Items(0)->NomeArquivo.isEmpty()); // only those the file added
    EXPECT_EQ(lista.Items(1)->NomeArquivo, arquivo);
    EXPECT_EQ(lista.Items(2)->NomeArquivo, arquivo);
    // The second argument of LoadFromFile asked for generation, and the regenerated text equals
    // what the writer first produced, so reading and writing lose nothing.
    EXPECT_EQ(lista.Items(2)->TextoXml(),
              kDeclaracao + dois.mid(dois.indexOf(QStringLiteral("<CTe"))));
}

TEST_F(Conhecimentos, GenerationTakesTheConfiguredWriterOptions)
{
    Conhecimento &item = NovoRodoviario();
    item.CTe().emit.xNome = QStringLiteral("TRANSPORTES SÃO JOÃO LTDA");
    const QString padrao = item.GerarXml();
    EXPECT_TRUE(padrao.contains(QStringLiteral("<xNome>TRANSPORTES SAO JOAO LTDA<")));
    TConfiguracoesCTe &conf = cte.Configuracoes();
    // The option is read at each generation, so a change in the configuration reaches a document
    // already in the list. Accents are removed unless this is turned off.
    conf.Geral().RetirarAcentos = false;
    const QString texto = item.GerarXml();
    EXPECT_TRUE(texto.contains(QStringLiteral("<xNome>TRANSPORTES SÃO JOÃO LTDA<")));
}

TEST_F(Conhecimentos, FileInAnotherEncodingReadByItsDeclaration)
{
    TCTe c;
    PrepararCTeRodoviario400(c);
    c.emit.xNome = QStringLiteral("TRANSPORTES SÃO JOÃO LTDA");
    QString texto = EscreverCTe(c, [](TCTeXmlWriter &w) { w.Opcoes().RetirarAcentos = false; }).xml;
    // The writer's UTF-8 declaration is cut off so that the file can begin with one that matches
    // its bytes.
    texto = texto.mid(texto.indexOf(QStringLiteral("<CTe")));
    const QString arquivo = pasta.filePath(QStringLiteral("latin1.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // In ISO-8859-1 the "Ã" of "SÃO" is the single byte C3 followed by 4F, which is not valid
    // UTF-8. The name survives only if the file is decoded by its declaration; the text in memory
    // then gets the UTF-8 declaration.
    f.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" + texto.toLatin1());
    f.close();
    ASSERT_TRUE(cte.Conhecimentos().LoadFromFile(arquivo));
    const Conhecimento &item = *cte.Conhecimentos().Items(0);
    EXPECT_EQ(item.CTe().emit.xNome, QStringLiteral("TRANSPORTES SÃO JOÃO LTDA"));
    EXPECT_TRUE(item.TextoXml().startsWith(kDeclaracao + QStringLiteral("<CTe")));
}

// A file beyond the reading limit is refused by its size, before a byte of it is read.
TEST_F(Conhecimentos, HugeFileRefusedBeforeItIsRead)
{
    const QString arquivo = pasta.filePath(QStringLiteral("enorme.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sixteen times the limit of 32 MiB. Resizing sets the length without writing the content.
    ASSERT_TRUE(f.resize(qint64(512) * 1024 * 1024)); // sparse: no disk, no time
    f.close();
    QElapsedTimer relogio;
    relogio.start();
    try {
        cte.Conhecimentos().LoadFromFile(arquivo);
        ADD_FAILURE() << "lido";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("XML maior que o limite de 32 MiB."));
    }
    // The time bound is what tells a refusal by size from one made after reading 512 MiB.
    EXPECT_LT(relogio.elapsed(), 1000);
    EXPECT_EQ(cte.Conhecimentos().Count(), 0);
}

TEST_F(Conhecimentos, FailedReadLeavesTheDocumentAsItWas)
{
    Conhecimento &item = NovoRodoviario();
    item.GerarXml();
    const QString texto = item.TextoXml();
    QString quebrado = texto;
    // Without the Id attribute the text is still well-formed XML but has no key, so the failure
    // comes from the reading of the document and not from the parser.
    quebrado.remove(QStringLiteral(" Id=\"") + item.CTe().infCte.Id + u'"');
    EXPECT_ANY_THROW(item.LerTextoXml(quebrado));
    // The number and the text are both the old ones: a failed read must not leave the model half
    // filled or out of step with the text.
    EXPECT_EQ(item.CTe().ide.nCT, 1001);
    EXPECT_EQ(item.TextoXml(), texto);
    EXPECT_TRUE(item.LerTextoXml(texto));
    EXPECT_EQ(item.CTe().ide.nCT, 1001);

    // In a text of several documents, the one that fails is not left in the list.
    TConhecimentos &lista = cte.Conhecimentos();
    lista.Clear();
    // The first document was read before the failure and stays; the second fails and is removed;
    // the third is not reached. Hence a count of one, with an Id of 47 characters, "CTe" and 44
    // digits.
    EXPECT_ANY_THROW(lista.LoadFromString(texto + u'\n' + quebrado + u'\n' + texto));
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista.Items(0)->CTe().infCte.Id.size(), 47);
}

TEST_F(Conhecimentos, FileNamesFollowTheKeyAndTheFolderRule)
{
    Conhecimento &item = NovoRodoviario();
    // The file name is the key, and a document not yet generated has none, so an exception is
    // raised instead of returning a name without it.
    EXPECT_THROW(item.CalcularNomeArquivo(), EFisCTeException);
    item.GerarXml();
    EXPECT_TRUE(item.NomeArquivo.isEmpty()); // stays empty when it was
    const QString chave = item.ChaveNumerica();
    EXPECT_EQ(item.CalcularNomeArquivo(), chave + QStringLiteral("-cte.xml"));

    // A name with a folder keeps it; a given folder gets its delimiter; none: the CT-e rule.
    EXPECT_EQ(item.CalcularNomeArquivoCompleto(QStringLiteral("/x/a.xml"), QStringLiteral("/y")),
              QStringLiteral("/x/a.xml"));
    EXPECT_EQ(item.CalcularNomeArquivoCompleto(QString(), QStringLiteral("/y")),
              QStringLiteral("/y/") + chave + QStringLiteral("-cte.xml"));
    // Now the month folder follows the emission date of the reference document, December 2024,
    // instead of today's date.
    cte.Configuracoes().Arquivos().EmissaoPathCTe = true;
    EXPECT_EQ(item.CalcularNomeArquivoCompleto(), cte.Configuracoes().Arquivos().PathCTe +
                                                      QStringLiteral("/202412/") + chave +
                                                      QStringLiteral("-cte.xml"));

    // Saved under a folder, then a new number: the name follows the new key in that folder.
    const QString outra = pasta.filePath(QStringLiteral("outra"));
    // An empty name with a folder given: the name comes from the key and is kept in NomeArquivo
    // with its folder, which the next generation relies on.
    ASSERT_TRUE(item.GravarXml(QString(), outra));
    EXPECT_EQ(item.NomeArquivo, outra + u'/' + chave + QStringLiteral("-cte.xml"));
    EXPECT_TRUE(QFile::exists(item.NomeArquivo));
    // The number is part of the key, so generating again gives a new key. Because NomeArquivo is
    // already filled, it is updated with the new key; an empty one would have stayed empty.
    item.CTe().ide.nCT = 999;
    item.GerarXml();
    EXPECT_NE(item.ChaveNumerica(), chave);
    EXPECT_EQ(item.NomeArquivo, outra + u'/' + item.ChaveNumerica() + QStringLiteral("-cte.xml"));
}

TEST_F(Conhecimentos, TextDeclarationsAndPrinting)
{
    Conhecimento &item = *cte.Conhecimentos().Add();
    // The declared encoding is replaced, because the text in memory is no longer in it and a later
    // write as UTF-8 would contradict it.
    item.DefinirTextoXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><CTe/>"));
    EXPECT_EQ(item.TextoXml(), kDeclaracao + QStringLiteral("<CTe/>"));
    // A UTF-8 declaration is kept as given, in lower case and with single quotes; changing it
    // would alter a text that is already right.
    const QString utf8 = QStringLiteral("<?xml version='1.0' encoding='utf-8'?><CTe/>");
    item.DefinirTextoXml(utf8);
    EXPECT_EQ(item.TextoXml(), utf8);
    // The presence of a Signature element makes this the signed text as well.
    item.DefinirTextoXml(QStringLiteral("<CTe><Signature/></CTe>"));
    EXPECT_EQ(item.TextoXmlAssinado(), item.TextoXml());

    try {
        item.ImprimirDACTE();
        FAIL();
    } catch (const EFisCTeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Componente DACTE não associado."));
    }
    TFisCTeDACTEClass dacte;
    // With a DACTE linked, the call gets past the check above and reaches the print method of the
    // base class, which raises its own name because it does not print.
    cte.SetDACTE(&dacte);
    try {
        item.ImprimirDACTE();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ImprimirDACTE")); // the base's own, reached
    }
}

} // namespace fiscte
