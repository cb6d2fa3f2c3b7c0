/*
 * Tests TDFeSSL: loading certificates, signing XML and verifying the result, validating against
 * schemas, hashing, and searching the certificate store. NovoSSL prepares an object with OpenSSL,
 * libxml2 and the test authority, and the certificate is read later, when a call first needs it.
 * Many tests run a table of cases, with errors compared by text. Failure takes two forms: wrong
 * settings and unusable input raise, while a signature or document that does not pass returns
 * false with the reason in erro. Signatures are also checked with the xmlsec1 program, so that the
 * signer is not judged by its own library alone.
 */
#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisXmlBase.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/tests/MensagemExcecaoDFe.h"
#include "documents/core/tests/NFeTeste.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

QString Schemas()
{
    return PastaSchemasNFeTeste();
}

// Only stores settings: a missing or damaged file is noticed by CarregarCertificado or by the
// first call that needs the certificate, such as AssinarXml. An empty pfx leaves the source open,
// for callers that go on to set DadosPFX or a serial number.
std::unique_ptr<TDFeSSL> NovoSSL(const QString &pfx = PkiTeste().Pfx)
{
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl->SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl->SetArquivoPFX(pfx);
    ssl->SetPastaCA(PkiTeste().PastaCA); // the authority the verifier trusts
    ssl->SetSenha(QString::fromLatin1(TTestPki::Senha));
    return ssl;
}

TEST(DFeSSL, CertificatesFromPfxFiles)
{
    const TTestPki &pki = PkiTeste();
    QTemporaryDir pasta;
    const QString danificado = pasta.filePath(QStringLiteral("danificado.pfx"));
    {
        // The first 700 bytes of a good pfx: it begins correctly but its structure is cut short,
        // and that must be reported as an invalid file and not as a wrong password. The inner
        // block closes the file before it is loaded.
        QFile f(danificado);
        f.open(QIODevice::WriteOnly);
        f.write(TTestPki::Ler(pki.Pfx).left(700));
    }
    const QString ausente = pasta.filePath(QStringLiteral("ausente.pfx"));
    struct TCaso
    {
        const char *nome;
        QString arquivo;
        QString senha;
        QString erro; // empty: loads
        // Tells which exception type is expected, since a missing private key has a type of its
        // own that callers can catch apart from the rest.
        bool semChave;
    } casos[] = {
        {"moderno", pki.Pfx, TTestPki::Senha, {}, false},
        {"legado", pki.PfxLegado, TTestPki::Senha, {}, false},
        {"senha errada", pki.Pfx, "1234", "Senha do certificado digital incorreta.", false},
        {"danificado", danificado, TTestPki::Senha, "Arquivo de certificado digital inválido.",
         false},
        {"ausente", ausente, TTestPki::Senha, "Arquivo: " + ausente + " não encontrado", false},
        {"sem chave", pki.PfxSemChave, TTestPki::Senha, "Certificado digital sem chave privada.",
         true},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto ssl = NovoSSL(caso.arquivo);
        ssl->SetSenha(caso.senha);
        if (caso.erro.isEmpty()) {
            ssl->CarregarCertificado();
            EXPECT_TRUE(ssl->CertificadoLido());
            // The subject's CN holds the company name and the CNPJ, separated by a colon. The
            // getters must return the two apart, while SubjectName keeps them together.
            TDadosCertificado &d = ssl->DadosCertificado();
            EXPECT_EQ(d.CNPJ(), QStringLiteral("12345678000195"));
            EXPECT_EQ(d.RazaoSocial(), QStringLiteral("EMPRESA TESTE LTDA"));
            EXPECT_EQ(d.Certificadora(), QStringLiteral("AC TESTE LOCAL"));
            EXPECT_EQ(d.SubjectName(),
                      QStringLiteral("CN=EMPRESA TESTE LTDA:12345678000195, O=ICP-Brasil, C=BR"));
            EXPECT_EQ(d.Tipo(), 1);
            // 40 hexadecimal digits are 20 bytes, the length of a SHA-1 digest.
            EXPECT_EQ(d.ThumbPrint().size(), 40);
            EXPECT_FALSE(d.NumeroSerie().isEmpty());
            EXPECT_FALSE(d.DERBase64().isEmpty());
            // The validity is checked with wide bounds, because the exact times depend on when the
            // test certificates were made.
            EXPECT_GT(d.DataVenc(), QDateTime::currentDateTime().addDays(300));
            EXPECT_LT(d.DataInicioValidade(), QDateTime::currentDateTime());
            continue;
        }
        try {
            ssl->CarregarCertificado();
            ADD_FAILURE() << "carregou";
        } catch (const EFisDFeExceptionNoPrivateKey &e) {
            // The handler for the particular type stands before the general one, so a missing key
            // is recognised by its type as well as by its text.
            EXPECT_TRUE(caso.semChave);
            EXPECT_EQ(e.Message(), caso.erro);
        } catch (const EFisDFeException &e) {
            EXPECT_FALSE(caso.semChave);
            EXPECT_EQ(e.Message(), caso.erro);
        }
        // A failed load must leave no half-read certificate behind: neither the flag nor any data
        // such as the serial number.
        EXPECT_FALSE(ssl->CertificadoLido());
        EXPECT_TRUE(ssl->DadosCertificado().NumeroSerie().isEmpty());
    }

    // An expired certificate still loads, so that its date can be read and shown. The validity is
    // judged when a signature is verified. DataVencimento loads the certificate by itself, without
    // a call to CarregarCertificado.
    auto vencido = NovoSSL(pki.PfxVencido);
    EXPECT_LT(vencido->DataVencimento(), QDateTime::currentDateTime());
    EXPECT_GT(vencido->DataVencimento(), QDateTime::currentDateTime().addDays(-2));

    auto dados = NovoSSL(QString());
    // The pfx can also be given as bytes. CNPJCertificado loads on demand too, here from memory
    // and with no file name set.
    dados->SetDadosPFX(TTestPki::Ler(pki.PfxLegado));
    EXPECT_EQ(dados->CNPJCertificado(), QStringLiteral("12345678000195"));

    TDFeSSL vazio;
    // The library is chosen so that the error is about the missing source and not about a missing
    // crypto library.
    vazio.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(MensagemDe([&] { vazio.CarregarCertificado(); }),
              QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
}

TEST(DFeSSL, SourceSettersAndBackEndChoices)
{
    TDFeSSL ssl;
    // The sources exclude one another: setting one clears those set before, so after these three
    // calls just the serial number is left. It is normalised on the way in, " 0a 1b c2 " becoming
    // "0A1BC2", without blanks and in upper case.
    ssl.SetArquivoPFX(QStringLiteral("a.pfx"));
    ssl.SetURLPFX(QStringLiteral("https://127.0.0.1/a.pfx"));
    ssl.SetNumeroSerie(QStringLiteral(" 0a 1b c2 "));
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("0A1BC2"));
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    EXPECT_TRUE(ssl.URLPFX().isEmpty());
    ssl.SetDadosPFX("x");
    EXPECT_TRUE(ssl.NumeroSerie().isEmpty());
    ssl.SetArquivoPFX(QStringLiteral("b.pfx"));
    EXPECT_TRUE(ssl.DadosPFX().isEmpty());

    // The base classes raise with their names.
    EXPECT_EQ(MensagemDe([&] { ssl.CalcularHashTexto(QStringLiteral("a"), TSSLDgst::dgstSHA1); }),
              QStringLiteral("\"CalcHash\" não suportado em: TDFeSSLCryptClass"));
    EXPECT_EQ(MensagemDe([&] { ssl.AssinarXml(QStringLiteral("<a/>"), "a", "a"); }),
              QStringLiteral("TDFeSSLXmlSignClass.Assinar, não implementado"));

    // A refused choice does not keep the earlier state: signing now reports that no library is
    // defined, until a supported one is set.
    EXPECT_EQ(MensagemDe([&] { ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsXmlSec); }),
              QStringLiteral("Suporte a \"XmlSec\" foi desativado por compilação"));
    EXPECT_EQ(MensagemDe([&] { ssl.AssinarXml(QStringLiteral("<a/>"), "a", "a"); }),
              QStringLiteral("Biblioteca de assinatura XML não definida"));
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(ssl.SSLXmlSignClass().ClassName(), QStringLiteral("TDFeSSLXmlSignLibXml2"));

    // Both Windows choices are refused with one and the same message, which names WinHttp.
    const QString winInet = MensagemDe([&] { ssl.SetSSLHttpLib(TSSLHttpLib::httpWinINet); });
    EXPECT_EQ(winInet, MensagemDe([&] { ssl.SetSSLHttpLib(TSSLHttpLib::httpWinHttp); }));
    EXPECT_TRUE(winInet.startsWith(QStringLiteral("Suporte a \"WinHttp\"")));
    // httpIndy is still accepted as a setting but is served by the curl class, so the class name
    // does not follow the name of the option.
    ssl.SetSSLHttpLib(TSSLHttpLib::httpIndy);
    EXPECT_EQ(ssl.SSLHttpClass().ClassName(), QStringLiteral("TDFeSSLHttpCurl"));
    EXPECT_TRUE(MensagemDe([&] {
                    ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
                }).startsWith(QStringLiteral("Suporte a \"WinCrypt\"")));
}

TEST(DFeSSL, SignedNFeIsAcceptedByBothVerifiersAndTheSchema)
{
    const TTestPki &pki = PkiTeste();
    const QString xsd = Schemas() + QStringLiteral("/nfe_v4.00.xsd");
    ASSERT_TRUE(QFile::exists(xsd)) << "scripts/install-deps busca os schemas";
    // XmlSecVerifica depends on this program. Asserting it here makes a missing tool fail with its
    // own cause and not as a bad signature.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty());
    const QString nfe50 = GerarNFeTeste(50);
    const QString comQuebra = GerarNFeTeste(3, QStringLiteral("LINHA UM\nLINHA DOIS"));
    // xml points at one of the two local texts above. The loop compares the pointer, not the
    // content, to know which of them it is working on.
    struct TCaso
    {
        QString pfx;
        TSSLDgst dgst;
        TSSLC14NMode c14n;
        const QString *xml;
    } casos[] = {
        {pki.Pfx, TSSLDgst::dgstSHA1, TSSLC14NMode::cmC14N_1_0, &nfe50},
        {pki.Pfx, TSSLDgst::dgstSHA256, TSSLC14NMode::cmC14N_EXCLUSIVE, &nfe50},
        {pki.PfxLegado, TSSLDgst::dgstSHA256, TSSLC14NMode::cmC14N_1_0, &nfe50},
        {pki.PfxLegado, TSSLDgst::dgstSHA1, TSSLC14NMode::cmC14N_EXCLUSIVE, &nfe50},
        {pki.Pfx, TSSLDgst::dgstSHA1, TSSLC14NMode::cmC14N_1_0, &comQuebra},
        {pki.Pfx, TSSLDgst::dgstSHA256, TSSLC14NMode::cmC14N_EXCLUSIVE, &comQuebra},
    };
    int n = 0;
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(++n);
        auto ssl = NovoSSL(caso.pfx);
        ssl->SetSSLDgst(caso.dgst);
        ssl->SetSSLC14NMode(caso.c14n);
        const QString assinado = ssl->AssinarXml(*caso.xml, "NFe", "infNFe");
        EXPECT_TRUE(assinado.startsWith(QStringLiteral("<NFe xmlns=")));
        // The blank after the name matters: without it, SignatureMethod and SignatureValue would
        // be counted as well.
        EXPECT_EQ(assinado.count(QStringLiteral("<Signature ")), 1);
        // The digest is read back from the signed text, so this shows that the option set above
        // really reached the signature.
        EXPECT_EQ(ssl->SSLXmlSignClass().ObterDigestDoXml(assinado), caso.dgst);
        QString erro;
        EXPECT_TRUE(ssl->ValidarAssinaturaXml(assinado, erro)) << erro.toStdString();
        QString saida;
        EXPECT_TRUE(XmlSecVerifica(assinado, QStringLiteral("infNFe"), &saida))
            << saida.toStdString();
        // Signed as the writer holds it: the same text.
        EXPECT_EQ(caso.xml == &nfe50
                      ? GerarAssinarNFeTeste(*ssl, 50)
                      : GerarAssinarNFeTeste(*ssl, 3, QStringLiteral("LINHA UM\nLINHA DOIS")),
                  assinado);
        // The schema fixes RSA-SHA1 and Canonical XML 1.0, and takes no line break in a value.
        if (caso.dgst == TSSLDgst::dgstSHA1 && caso.c14n == TSSLC14NMode::cmC14N_1_0 &&
            caso.xml == &nfe50) {
            EXPECT_TRUE(ssl->ValidarSchemaXml(assinado, xsd, erro)) << erro.toStdString();
        }

        // The "<" after the number keeps the replacement to product 2; otherwise 20 to 29 in the
        // long document would change too.
        QString alterado = assinado;
        alterado.replace(QStringLiteral("PRODUTO DE TESTE 2<"),
                         QStringLiteral("PRODUTO DE TESTE 3<"));
        // Starts again from the signed text, so the line break is the sole change. Turning it into
        // a blank must break the signature, which shows that the break itself is covered by the
        // digest.
        if (caso.xml == &comQuebra)
            alterado = QString(assinado).replace(QStringLiteral("LINHA UM\nLINHA"),
                                                 QStringLiteral("LINHA UM LINHA"));
        // If the text searched for were absent, nothing would be altered and the two refusals
        // below would fail for a misleading reason.
        ASSERT_NE(alterado, assinado);
        EXPECT_FALSE(ssl->ValidarAssinaturaXml(alterado, erro));
        EXPECT_FALSE(XmlSecVerifica(alterado, QStringLiteral("infNFe")));

        // Signing again replaces the signature.
        const QString reassinado = ssl->AssinarXml(assinado, "NFe", "infNFe");
        EXPECT_EQ(reassinado.count(QStringLiteral("<Signature ")), 1);
        EXPECT_TRUE(ssl->ValidarAssinaturaXml(reassinado, erro)) << erro.toStdString();
    }
}

// What a verified signature proves: the element a reader reads is the signed one, signed by a
// certificate of a trusted authority, valid at the signing time and of the expected company.
TEST(DFeSSL, VerificationProvesTheElementTheAuthorityTheTimeAndTheCompany)
{
    const TTestPki &pki = PkiTeste();
    const QString cnpj = QString::fromLatin1(TTestPki::Cnpj);
    auto ssl = NovoSSL();
    const QString assinado = ssl->AssinarXml(GerarNFeTeste(2), "NFe", "infNFe");
    // Cuts the signed text into pieces for the cases below: abre is everything before <infNFe, inf
    // the signed element and assinatura what follows it up to </NFe>. The 9 is the length of
    // "</infNFe>", so inf includes its end tag.
    const qsizetype ini = assinado.indexOf(QStringLiteral("<infNFe "));
    const qsizetype fim = assinado.indexOf(QStringLiteral("</infNFe>")) + 9;
    const QString inf = assinado.mid(ini, fim - ini);
    const QString abre = assinado.left(ini);
    const QString assinatura =
        assinado.mid(fim, assinado.lastIndexOf(QStringLiteral("</NFe>")) - fim);
    // The forged copy changes a product and also gets another Id. With the same Id the document
    // would hold it twice; with "NFe9..." the signature's reference still leads to the original
    // element.
    QString forjado = inf;
    forjado.replace(QStringLiteral("PRODUTO DE TESTE 1<"), QStringLiteral("PRODUTO FORJADO<"));
    forjado.replace(QStringLiteral("Id=\"NFe"), QStringLiteral("Id=\"NFe9"));
    ASSERT_NE(forjado, inf);

    // In the two cases that carry the forged copy, the signed element is still there unchanged and
    // its digest still matches. What must fail is its position: a reader that takes the first
    // infNFe would read the forged one. So the signature has to stand beside the element being
    // read and refer to that very element. The certificate cases sign a fresh document with
    // another pfx and differ in issuer, company or validity.
    struct TCaso
    {
        const char *nome;
        QString pfx;        // signs the document again when given
        QString xml;        // else this text
        QString cnpj;       // expected company
        QDateTime quando;   // signing time
        QString erroContem; // empty: accepted
    } casos[] = {
        {"assinado", {}, assinado, cnpj, {}, {}},
        {"filial da mesma empresa",
         {},
         assinado,
         QString::fromLatin1(TTestPki::CnpjFilial),
         {},
         {}},
        {"forjado lido antes, o assinado em infNFeSupl",
         {},
         abre + forjado + QStringLiteral("<infNFeSupl>") + inf + QStringLiteral("</infNFeSupl>") +
             assinatura + QStringLiteral("</NFe>"),
         cnpj,
         {},
         QStringLiteral("não está assinado: nenhuma assinatura a seu lado")},
        {"assinado embrulhado com sua assinatura",
         {},
         abre + forjado + QStringLiteral("<infNFeSupl>") + inf + assinatura +
             QStringLiteral("</infNFeSupl></NFe>"),
         cnpj,
         {},
         QStringLiteral("<infNFe> (Id \"NFe")},
        {"outra empresa",
         pki.PfxOutraRaiz,
         {},
         cnpj,
         {},
         QStringLiteral("pertence a 11222333000181 (OUTRA EMPRESA LTDA), não a 12345678000195.")},
        {"feito pelo próprio com o CNPJ do emitente",
         pki.PfxAutoassinado,
         {},
         cnpj,
         {},
         QStringLiteral("não foi emitido por uma autoridade certificadora confiável (emissor: "
                        "EMPRESA TESTE LTDA:12345678000195).")},
        {"autoridade estranha",
         pki.PfxEstranho,
         {},
         cnpj,
         {},
         QStringLiteral("(emissor: AC ESTRANHA DE TESTE).")},
        {"vencido", pki.PfxVencido, {}, cnpj, {}, QStringLiteral("não era válido em")},
        {"assinado antes da validade",
         {},
         assinado,
         cnpj,
         QDateTime::currentDateTime().addDays(-3),
         QStringLiteral("não era válido em")},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Another object signs with the certificate of the case, while ssl, with the test
        // authority in PastaCA, does the verifying in all of them.
        const QString xml = caso.pfx.isEmpty()
                                ? caso.xml
                                : NovoSSL(caso.pfx)->AssinarXml(GerarNFeTeste(2), "NFe", "infNFe");
        QString erro;
        // The element's name is passed so that the verifier checks what a reader will use and not
        // just whatever the signature happens to cover.
        const bool aceito = ssl->ValidarAssinaturaXml(xml, erro, QStringLiteral("infNFe"),
                                                      QString(), caso.cnpj, caso.quando);
        if (caso.erroContem.isEmpty()) {
            EXPECT_TRUE(aceito) << erro.toStdString();
        } else {
            EXPECT_FALSE(aceito);
            // Only a part of the message is compared, since some of the texts include an Id or a
            // time that changes.
            EXPECT_TRUE(erro.contains(caso.erroContem)) << erro.toStdString();
        }
    }

    QString erro;
    // The signature itself is good, but it says nothing about an element that is not there, so
    // asking for one is a refusal.
    EXPECT_FALSE(ssl->ValidarAssinaturaXml(assinado, erro, QStringLiteral("infEvento")));
    EXPECT_EQ(erro, QStringLiteral("Elemento <infEvento> não encontrado no XML."));

    // The trusted authorities are installation data: none installed refuses every signature,
    // and a PEM file serves as well as a folder.
    QTemporaryDir vazia;
    ssl->SetPastaCA(vazia.path());
    EXPECT_FALSE(ssl->ValidarAssinaturaXml(assinado, erro, QStringLiteral("infNFe")));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Nenhuma autoridade certificadora confiável")))
        << erro.toStdString();
    // The folder set before is empty, so acceptance here can come from the PEM file alone.
    ssl->SetArquivoCA(pki.CaPem);
    EXPECT_TRUE(
        ssl->ValidarAssinaturaXml(assinado, erro, QStringLiteral("infNFe"), QString(), cnpj))
        << erro.toStdString();
}

TEST(DFeSSL, DeclarationAndBeforeSigningHandler)
{
    auto ssl = NovoSSL();
    const QString nfe = GerarNFeTeste(1);
    // A declaration that names UTF-8 is kept as typed, with its quotes, case and standalone. One
    // that names ISO-8859-1 is dropped, and the signed text then begins at the root.
    struct TCaso
    {
        QString declaracao;
        QString esperada;
    } casos[] = {
        {"", ""},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {"<?xml version='1.0' encoding='utf-8' standalone='no'?>",
         "<?xml version='1.0' encoding='utf-8' standalone='no'?>"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", ""},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.declaracao.toStdString());
        const QString assinado = ssl->AssinarXml(caso.declaracao + nfe, "NFe", "infNFe");
        // Everything before the root element, which is the declaration, or nothing.
        EXPECT_EQ(assinado.left(assinado.indexOf(QStringLiteral("<NFe"))), caso.esperada);
        QString erro;
        EXPECT_TRUE(ssl->ValidarAssinaturaXml(assinado, erro)) << erro.toStdString();
    }

    // A document in memory: its save options give the declaration; a formatted one is signed as
    // its text (the blanks are part of it).
    for (int opcoes : {int(xsoNoDecl), int(xsoAsXml), xsoFormat | xsoAsXml}) {
        SCOPED_TRACE(opcoes);
        TFisXmlDocument documento;
        documento.LoadFromString(nfe);
        documento.SetSaveOptions(opcoes);
        // Taken before the document is signed, because that call can add the signature to the
        // document itself, and the text would then no longer be the unsigned one.
        const QString texto = documento.SaveToString();
        EXPECT_EQ(ssl->AssinarXml(documento, "NFe", "infNFe"),
                  ssl->AssinarXml(texto, "NFe", "infNFe"));
    }

    QString visto;
    // The handler gets the text by reference and may sign it by other means. When it changes the
    // text, that result is returned as it is: the replacement has no <r> element and still comes
    // back without an error. When it leaves the text alone, the normal signing goes on, as the NFe
    // below shows.
    ssl->AntesDeAssinar = [&](QString &xml, const QString &doc, const QString &inf, const QString &,
                              const QString &, const QString &) {
        visto = doc + u'/' + inf;
        if (xml.contains(QStringLiteral("<troca/>")))
            xml = QStringLiteral("<assinado-por-fora/>");
    };
    EXPECT_EQ(ssl->AssinarXml(QStringLiteral("<r><troca/></r>"), "r", "r"),
              QStringLiteral("<assinado-por-fora/>"));
    EXPECT_EQ(visto, QStringLiteral("r/r"));
    EXPECT_TRUE(ssl->AssinarXml(nfe, "NFe", "infNFe").contains(QStringLiteral("<SignatureValue>")));

    // Tags that do not match are refused before signing. The wording comes from the parser, so
    // just the presence of a message is checked.
    EXPECT_FALSE(MensagemDe([&] {
                     ssl->AssinarXml(QStringLiteral("<NFe><infNFe>"), "NFe", "infNFe");
                 }).isEmpty());
    EXPECT_EQ(MensagemDe([&] { ssl->AssinarXml(nfe, "CTe", "infCte"); }),
              QStringLiteral("Elemento CTe não encontrado no XML"));
}

// A document is signed in place only when its text reads back as the same tree; otherwise it is
// signed through its text, with the text's result or the parser's refusal.
TEST(DFeSSL, DocumentSignedInPlaceOnlyWhenItsTextReadsBackTheSame)
{
    auto ssl = NovoSSL();
    ssl->SetSSLC14NMode(TSSLC14NMode::cmC14N_EXCLUSIVE);
    // Each case builds a tree that the in-memory route must not simply sign as it stands. The
    // functions fill a document given by the caller, so the save options set on it beforehand
    // apply.
    const struct
    {
        const char *descricao;
        std::function<void(TFisXmlDocument &)> monta;
    } casos[] = {
        {"prefixo no nome",
         [](TFisXmlDocument &d) {
             // The prefix is typed as part of the names, and the namespace is added separately. A
             // parser reading the text would see a prefix bound to that namespace.
             auto raiz = d.CreateElement("nfe:NFe");
             raiz->AppendNamespace("http://www.portalfiscal.inf.br/nfe", "nfe");
             TFisXmlNode *inf = raiz->CreateChild("nfe:infNFe");
             inf->PutAttribute("Id", "NFe1");
             inf->CreateChild("nfe:x")->SetTextContent("v");
             d.SetRoot(std::move(raiz));
         }},
        {"atributo xmlns",
         [](TFisXmlDocument &d) {
             // In memory this is an ordinary attribute, but its text reads back as a namespace
             // declaration, which puts the elements in "urn:x". That changes the canonical form
             // and therefore the digest.
             auto raiz = d.CreateElement("NFe");
             raiz->PutAttribute("xmlns", "urn:x");
             raiz->CreateChild("infNFe")->PutAttribute("Id", "NFe1");
             d.SetRoot(std::move(raiz));
         }},
        {"caractere de controle",
         [](TFisXmlDocument &d) {
             auto raiz = d.CreateElement("NFe", "http://www.portalfiscal.inf.br/nfe");
             TFisXmlNode *inf = raiz->CreateChild("infNFe");
             inf->PutAttribute("Id", "NFe1");
             // XML 1.0 does not allow the character U+0001. The tree can hold it, but its text
             // cannot be parsed again, so both routes must end in the same refusal.
             inf->CreateChild("x")->SetTextContent(QStringLiteral("a\u0001b"));
             d.SetRoot(std::move(raiz));
         }},
        {"já assinado",
         [&](TFisXmlDocument &d) {
             // The text already carries a signature, so this case signs a document for the second
             // time.
             d.LoadFromString(ssl->AssinarXml(GerarNFeTeste(1), "NFe", "infNFe"));
         }},
    };
    // The signed text, or the refusal's message.
    auto resultado = [](auto &&assinar) {
        // Turns a refusal into text, so that one comparison covers both outcomes: the same signed
        // document or the same message. Other exception types are not caught and fail the test.
        try {
            return assinar();
        } catch (const EFisDFeException &e) {
            return QStringLiteral("recusado: ") + e.Message();
        }
    };
    for (const auto &c : casos) {
        TFisXmlDocument documento;
        documento.SetSaveOptions(xsoNoDecl);
        c.monta(documento);
        const QString texto = documento.SaveToString();
        const QString peloTexto =
            resultado([&] { return ssl->AssinarXml(texto, "NFe", "infNFe"); });
        const QString doDocumento =
            resultado([&] { return ssl->AssinarXml(documento, "NFe", "infNFe"); });
        EXPECT_EQ(doDocumento, peloTexto) << c.descricao;
        // Signing through the text works on a copy, so the caller's tree must not gain a signature
        // or lose the one it had.
        EXPECT_EQ(documento.SaveToString(), texto) << c.descricao; // left as it was
        QString erro;
        if (!peloTexto.startsWith(QStringLiteral("recusado"))) {
            EXPECT_TRUE(ssl->ValidarAssinaturaXml(doDocumento, erro))
                << c.descricao << erro.toStdString();
        }
    }

    // Signed in place: the signature shows in the child list, the wrappers handed out stay.
    TFisXmlDocument documento("NFe", "http://www.portalfiscal.inf.br/nfe");
    // A namespace given at construction and plain names make a tree whose text reads back the
    // same, so this document is signed in place.
    documento.SetSaveOptions(xsoNoDecl | xsoNoEmpty);
    TFisXmlNode *inf = documento.Root()->CreateChild("infNFe");
    inf->PutAttribute("Id", "NFe1");
    inf->CreateChild("x")->SetTextContent("v");
    ASSERT_EQ(documento.Root()->Childs().Count(), 1);
    const QString assinado = ssl->AssinarXml(documento, "NFe", "infNFe");
    ASSERT_EQ(documento.Root()->Childs().Count(), 2);
    // Compares the pointers, not the content: inf was obtained before signing and must still be
    // the node in the list. The signature comes after it as a sibling under the root.
    EXPECT_EQ(documento.Root()->Childs()[0], inf);
    EXPECT_EQ(documento.Root()->Childs()[1]->GetLocalName(), "Signature");
    TSignature lida;
    LerSignature(documento.Root()->Childs().FindByLocalName("Signature"), lida);
    // The reference is "#" followed by the Id given above, so NFe1 becomes "#NFe1".
    EXPECT_EQ(lida.URI, "#NFe1");
    EXPECT_TRUE(assinado.contains(lida.SignatureValue));
}

TEST(DFeSSL, SchemaValidationStaysInsideItsFolder)
{
    auto ssl = NovoSSL();
    QTemporaryDir raiz;
    QDir(raiz.path()).mkpath(QStringLiteral("schemas"));
    QDir(raiz.path()).mkpath(QStringLiteral("fora"));
    auto gravar = [](const QString &arquivo, const QByteArray &texto) {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(texto);
    };
    // A valid schema that really exists in the folder beside "schemas". The import that leads to
    // it must therefore fail because of where the file is, not because it is missing or broken.
    const QByteArray tipo = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                            "targetNamespace=\"urn:t\" xmlns=\"urn:t\" "
                            "elementFormDefault=\"qualified\"><xs:element name=\"t\" "
                            "type=\"xs:int\"/></xs:schema>";
    gravar(raiz.filePath(QStringLiteral("fora/t.xsd")), tipo);
    // The element r uses nothing from the imported namespace, so <r/> would be valid if a refused
    // import were merely skipped. The two refusals below show that it makes the validation fail.
    auto importando = [](const QByteArray &local) {
        return "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
               "targetNamespace=\"urn:r\"><xs:import namespace=\"urn:t\" schemaLocation=\"" +
               local + "\"/><xs:element name=\"r\"/></xs:schema>";
    };
    const QString rede = raiz.filePath(QStringLiteral("schemas/rede.xsd"));
    const QString foraXsd = raiz.filePath(QStringLiteral("schemas/fora.xsd"));
    // One import points to the network, the other leaves the schema folder through "..".
    gravar(rede, importando("http://127.0.0.1:9/t.xsd"));
    gravar(foraXsd, importando("../fora/t.xsd"));
    QString erro;
    EXPECT_FALSE(ssl->ValidarSchemaXml(QStringLiteral("<r xmlns=\"urn:r\"/>"), rede, erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(ssl->ValidarSchemaXml(QStringLiteral("<r xmlns=\"urn:r\"/>"), foraXsd, erro));
    EXPECT_FALSE(erro.isEmpty());

    const QString xsd = Schemas() + QStringLiteral("/nfe_v4.00.xsd");
    EXPECT_FALSE(ssl->ValidarSchemaXml(QStringLiteral("<NFe><infNFe></NFe>"), xsd, erro));
    // Text that is not well formed is reported as an XML error with its line, before any schema
    // rule is applied.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("XML inválido (linha 1"))) << erro.toStdString();
    EXPECT_FALSE(ssl->ValidarSchemaXml(GerarNFeTeste(1), xsd, erro)); // not signed
    // The schema demands the signature, so a document has to be signed before it is validated.
    EXPECT_TRUE(erro.contains(QStringLiteral("Signature"))) << erro.toStdString();

    // A missing or empty schema path is a mistake in the call and raises. False is kept for
    // documents that do not pass.
    EXPECT_EQ(MensagemDe([&] { ssl->ValidarSchemaXml(QStringLiteral("<a/>"), QString(), erro); }),
              QStringLiteral("Arquivo de Schema não especificado"));
    EXPECT_EQ(
        MensagemDe([&] { ssl->ValidarSchemaXml(QStringLiteral("<a/>"), "/nao/ha.xsd", erro); }),
        QStringLiteral("Arquivo \r\n/nao/ha.xsd\r\nNão encontrado"));
}

TEST(DFeSSL, HashesAndCnpjCheck)
{
    auto ssl = NovoSSL();
    // The last argument selects the output: 0 gives hexadecimal in lower case, 1 gives Base64.
    EXPECT_EQ(ssl->CalcularHashTexto(QStringLiteral("abc"), TSSLDgst::dgstSHA1, 0),
              QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(ssl->CalcularHashTexto(QStringLiteral("abc"), TSSLDgst::dgstMD5, 1),
              QStringLiteral("kAFQmDzST7DWlj99KOF/cg=="));
    EXPECT_TRUE(ssl->ValidarHashTexto(QStringLiteral("abc"), TSSLDgst::dgstMD5,
                                      QStringLiteral("kAFQmDzST7DWlj99KOF/cg==")));
    EXPECT_FALSE(ssl->ValidarHashTexto(QStringLiteral("abd"), TSSLDgst::dgstMD5,
                                       QStringLiteral("kAFQmDzST7DWlj99KOF/cg==")));
    // With the extra true the digest is signed with the certificate's private key, so the result
    // is a signature and not a plain hash. It has to be checked with the same flag, and a change
    // of one letter's case is enough to fail.
    const QString assinado =
        ssl->CalcularHashTexto(QStringLiteral("abc"), TSSLDgst::dgstSHA256, 1, true);
    EXPECT_TRUE(ssl->ValidarHashTexto(QStringLiteral("abc"), TSSLDgst::dgstSHA256, assinado, true));
    EXPECT_FALSE(
        ssl->ValidarHashTexto(QStringLiteral("abC"), TSSLDgst::dgstSHA256, assinado, true));

    QByteArray vazio;
    QBuffer buffer(&vazio);
    // A null stream and an empty one have separate messages. An empty hash to compare with raises
    // too, since returning false would look like a real mismatch.
    EXPECT_EQ(MensagemDe([&] { ssl->CalcularHash(nullptr, TSSLDgst::dgstSHA1); }),
              QStringLiteral("Stream inválido"));
    EXPECT_EQ(MensagemDe([&] { ssl->CalcularHash(&buffer, TSSLDgst::dgstSHA1); }),
              QStringLiteral("Stream vazio"));
    EXPECT_EQ(MensagemDe([&] {
                  ssl->ValidarHashTexto(QStringLiteral("a"), TSSLDgst::dgstSHA1, QString());
              }),
              QStringLiteral("Hash vazio"));

    // Neither call may raise, and an exception would fail the test. Only the first eight digits
    // are compared: 12.345.678/0002-76 and the certificate's 12345678000195 share 12345678. Text
    // of another length is not a CNPJ and passes unchecked.
    ssl->ConferirCNPJCertificado(QStringLiteral("12.345.678/0002-76")); // another branch
    ssl->ConferirCNPJCertificado(QStringLiteral("123456"));             // not 14 characters
    EXPECT_EQ(MensagemDe([&] { ssl->ConferirCNPJCertificado(QStringLiteral("11222333000181")); }),
              QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
    // The first eight digits match, but the check digits for 123456780001 are 95 and not 00. The
    // number itself is therefore reported as wrong, with a different message from that for another
    // company.
    EXPECT_TRUE(MensagemDe([&] {
                    ssl->ConferirCNPJCertificado(QStringLiteral("12345678000100"));
                }).startsWith(QStringLiteral("Erro CNPJ Documento: ")));
}

TEST(DFeSSL, DigestOfSignedXml)
{
    TDFeSSL ssl;
    // Reading the digest needs neither a signing library nor a certificate: the base class does it
    // from the text alone, and the SignatureMethod element is enough.
    const TDFeSSLXmlSignClass &sign = ssl.SSLXmlSignClass();
    EXPECT_EQ(
        sign.ObterDigestDoXml(QStringLiteral(
            "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512\"/>")),
        TSSLDgst::dgstSHA512);
    EXPECT_EQ(MensagemDe([&] { sign.ObterDigestDoXml(QStringLiteral("<a/>")); }),
              QStringLiteral("Não foi possivel recuperar o \"Digest Algorithm\" do XML"));
    // The message shows the part after "#". The whole name counts, so dsa-sha1 is refused although
    // it ends in a digest that is supported with RSA.
    EXPECT_EQ(
        MensagemDe([&] {
            sign.ObterDigestDoXml(QStringLiteral(
                "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#dsa-sha1\"/>"));
        }),
        QStringLiteral("Digest Algorithm, \"dsa-sha1\" não suportado"));
}

TEST(DFeSSL, SerialNumberFindsTheCertificateInTheStoreFolder)
{
    const TTestPki &pki = PkiTeste();
    QTemporaryDir home;
    // The variable belongs to the whole process, so its value is kept and put back at the end for
    // the tests that follow.
    const QByteArray antes = qgetenv("ORVALEK_HOME");
    qputenv("ORVALEK_HOME", home.path().toUtf8());
    // The store is a folder under ORVALEK_HOME with the name given to SetStoreName, holding pfx
    // files.
    QDir(home.path()).mkpath(QStringLiteral("Loja"));
    // Two certificates, so that the search has to compare serial numbers and cannot succeed by
    // taking the first file.
    QFile::copy(pki.PfxFilial, home.filePath(QStringLiteral("Loja/filial.pfx")));
    QFile::copy(pki.Pfx, home.filePath(QStringLiteral("Loja/matriz.pfx")));

    auto referencia = NovoSSL(pki.Pfx);
    referencia->CarregarCertificado();
    // The serial number is read from the certificate loaded directly, so the test does not depend
    // on a fixed value.
    const QString serie = referencia->DadosCertificado().NumeroSerie();
    auto ssl = NovoSSL(QString());
    ssl->SetStoreName(QStringLiteral("Loja"));
    // Lower case with a blank after the second digit, so "0A1BC2" would be typed as "0a 1bc2". The
    // setter has to undo both before the search compares the numbers.
    ssl->SetNumeroSerie(serie.toLower().insert(2, u' '));
    ssl->CarregarCertificado();
    EXPECT_EQ(ssl->DadosCertificado().NumeroSerie(), serie);
    // Listing reads the whole store, so both files are expected although the search above needed
    // one.
    ssl->SSLCryptClass().LerCertificadosStore();
    EXPECT_EQ(ssl->SSLCryptClass().ListaCertificados().Count(), 2);

    // A number that neither file has. The search must raise and name it, and not fall back on the
    // certificate loaded before.
    ssl->SetNumeroSerie(QStringLiteral("ABCDEF"));
    EXPECT_TRUE(
        MensagemDe([&] {
            ssl->CarregarCertificado();
        }).startsWith(QStringLiteral("Certificado com número de série ABCDEF não encontrado")));
    qputenv("ORVALEK_HOME", antes);
}

} // namespace
