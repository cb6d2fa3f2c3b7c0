/*
 * Feeds ParseXml and LeArquivoXml good, broken, hostile and oversized input, and checks the tree
 * that comes back or the EXmlError thrown. An error is judged by its kind and its Portuguese
 * message, and for syntax errors by its position too. Inputs are built in memory or in a temporary
 * folder for each test, so the tests can run in any order. Several sit just inside or outside a
 * limit, so changing a limit in the parser means changing the sizes here.
 */
#include "platform/files/XmlParse.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <sys/stat.h>
#include <thread>

namespace {

TEST(XmlParse, DocumentoValido)
{
    // The content of the root joins the text of its descendants: the entity in b becomes a plain
    // ampersand, and the CDATA section gives its characters unparsed. xmlNodeGetContent returns a
    // copy that the caller must release with xmlFree.
    auto doc = ParseXml(QStringLiteral("<a x='1'><b>ção &amp; 5</b><![CDATA[<c>]]></a>"));
    ASSERT_TRUE(doc);
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    ASSERT_NE(raiz, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char *>(raiz->name), "a");
    xmlChar *conteudo = xmlNodeGetContent(raiz);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(conteudo)), "ção & 5<c>");
    xmlFree(conteudo);
}

TEST(XmlParse, TextoComDeclaracaoDeOutraCodificacaoLidoComoUtf8)
{
    // A QString is already decoded, so the declaration no longer describes it. If it were
    // believed, the UTF-8 bytes C3 A9 of é would come back as two Latin-1 characters.
    auto doc = ParseXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>é</a>"));
    xmlChar *conteudo = xmlNodeGetContent(xmlDocGetRootElement(doc.get()));
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(conteudo)), "é");
    xmlFree(conteudo);
}

// Every refused input: its kind and the beginning of its message, within a second, and no file
// named by an entity is read.
TEST(XmlParse, EntradasRecusadas)
{
    QTemporaryDir pasta;
    // The file holds a marker word; finding it in an error message would prove that an entity had
    // been followed. The inner block closes the file, so the marker is on disk before the parsing
    // starts.
    const QString segredo = pasta.filePath("segredo.txt");
    {
        QFile f(segredo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SEGREDO");
    }
    const QByteArray arquivo = QUrl::fromLocalFile(segredo).toEncoded();
    // Nested entities: lol3 is 8 times lol2, which is 8 times lol1, which is 10 times lol, so 640
    // copies or 1920 characters. The expected refusal is for the DOCTYPE, not for the size of the
    // expansion.
    const QByteArray risos = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                             "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                             "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
                             "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
                             "]><lolz>&lol3;</lolz>";
    const struct
    {
        const char *descricao;
        QByteArray bytes;
        EXmlError::TKind tipo;
        QString inicio;
    } casos[] = {
        {"truncado", "<a><b>1</b", EXmlError::TKind::Malformed, "XML inválido (linha 1, coluna "},
        {"tag sem fechamento", "<a>\n<b>1</a>", EXmlError::TKind::Malformed,
         "XML inválido (linha 2, coluna "},
        {"vazio", "", EXmlError::TKind::Malformed, "XML inválido (linha "},
        {"bytes fora da codificação", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\x28</a>",
         EXmlError::TKind::Malformed, "XML inválido (linha 1, coluna "},
        {"entidade externa", "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + arquivo + "\">]><a>&x;</a>",
         EXmlError::TKind::Doctype, "XML com DOCTYPE não é aceito."},
        {"DTD externa", "<!DOCTYPE a SYSTEM \"" + arquivo + "\"><a/>", EXmlError::TKind::Doctype,
         "XML com DOCTYPE não é aceito."},
        {"entidade de parâmetro", "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + arquivo + "\"> %p;]><a/>",
         EXmlError::TKind::Doctype, "XML com DOCTYPE não é aceito."},
        {"DTD pela rede", "<!DOCTYPE a SYSTEM \"http://203.0.113.1/x.dtd\"><a/>",
         EXmlError::TKind::Doctype, "XML com DOCTYPE não é aceito."},
        {"bilhão de risos", risos, EXmlError::TKind::Doctype, "XML com DOCTYPE não é aceito."},
        {"100 MB", QByteArray(100 * 1024 * 1024, 'a'), EXmlError::TKind::TooLarge,
         "XML maior que o limite de 32 MiB."},
    };
    for (const auto &c : casos) {
        QElapsedTimer relogio;
        // Wall-clock time, measured separately for each case; it covers the DTD at a network
        // address, where waiting for a connection could use up the second.
        relogio.start();
        try {
            ParseXml(c.bytes);
            ADD_FAILURE() << c.descricao << ": aceito";
        } catch (const EXmlError &e) {
            EXPECT_EQ(e.Kind(), c.tipo) << c.descricao;
            EXPECT_TRUE(e.Message().startsWith(c.inicio))
                << c.descricao << ": " << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains("SEGREDO")) << c.descricao;
        }
        EXPECT_LT(relogio.elapsed(), 1000) << c.descricao;
    }
}

// Within the 32 MiB limit a reply of 31 MiB is read, as bytes and as text alike, whether its
// bulk is many elements or one text; an attribute over libxml2's own cap of 10 MB, or elements
// nested deeper than 256 levels, are refused in Portuguese.
TEST(XmlParse, LimitesDoLeitorDentroDos32MiBEmPortugues)
{
    const qsizetype tamanho = 31 * 1024 * 1024;
    QByteArray muitos = "<r>";
    while (muitos.size() < tamanho)
        muitos += "<protNFe><nProt>135240000000001</nProt></protNFe>";
    muitos += "</r>";
    // The declaration says ISO-8859-1 but the bytes are UTF-8, as the é at the end shows. The
    // caller's "UTF-8" has to win over it, and so does the text overload.
    const QByteArray umTexto = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><docZip>" +
                               QByteArray(tamanho, 'Q') + "</docZip><x>é</x></r>";
    for (const QByteArray &bytes : {muitos, umTexto}) {
        EXPECT_NO_THROW(ParseXml(bytes, "UTF-8"));
        TXmlDocPtr doc;
        EXPECT_NO_THROW(doc = ParseXml(QString::fromUtf8(bytes)));
        ASSERT_TRUE(doc);
        // The tree from the text overload must be labelled UTF-8, even for the input that declares
        // another encoding.
        EXPECT_STREQ(reinterpret_cast<const char *>(doc->encoding), "UTF-8");
    }

    const QString valor = QStringLiteral("XML com um texto, atributo ou nome maior que 10 MB não é "
                                         "aceito (o limite de 32 MiB vale para o documento "
                                         "inteiro).");
    // Both inputs are far below 32 MiB, so another limit has to stop them: 11 MiB in one attribute
    // is over 10 MB, and 300 levels take just 2100 bytes but exceed 256. Both still come out as
    // TooLarge.
    const struct
    {
        const char *descricao;
        QByteArray bytes;
        QString mensagem;
    } casos[] = {
        {"atributo de 11 MiB", "<r a=\"" + QByteArray(11 * 1024 * 1024, 'Q') + "\"/>", valor},
        {"300 níveis", QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300),
         QStringLiteral("XML com mais de 256 níveis de elementos não é aceito.")},
    };
    for (const auto &c : casos) {
        try {
            ParseXml(c.bytes);
            ADD_FAILURE() << c.descricao << ": aceito";
        } catch (const EXmlError &e) {
            EXPECT_EQ(e.Kind(), EXmlError::TKind::TooLarge) << c.descricao;
            EXPECT_EQ(e.Message(), c.mensagem) << c.descricao;
        }
    }
}

TEST(XmlParse, ErroTrazLinhaEColunaDoParser)
{
    try {
        ParseXml(QByteArray("<a>\n  <b></c>\n</a>"));
        FAIL();
    } catch (const EXmlError &e) {
        // The closing tag that does not match b is on the second line. The column need only be
        // positive, which leaves its exact value to libxml2.
        EXPECT_EQ(e.Line(), 2);
        EXPECT_GT(e.Column(), 0);
        EXPECT_TRUE(e.Message().contains("(linha 2, coluna ")) << e.Message().toStdString();
    }
}

TEST(XmlParse, LimiteMenorEscolhidoPeloChamador)
{
    // The third argument is the limit in bytes: the first document has 12 and is refused, the
    // second has 4 and fits in 5.
    EXPECT_THROW(ParseXml(QByteArray("<a>12345</a>"), nullptr, 5), EXmlError);
    EXPECT_NO_THROW(ParseXml(QByteArray("<a/>"), nullptr, 5));
}

// A file over the limit is refused by its size, nothing of it read; a pipe, whose size is
// unknown, is read only up to the limit.
TEST(XmlParse, ArquivoAlemDoLimiteRecusadoSemSerLido)
{
    QTemporaryDir pasta;
    // Creates a file of the given size and returns its path; the file is closed on return, so the
    // test can open it again for reading.
    const auto arquivo = [&](const char *nome, qint64 tamanho) {
        QFile f(pasta.filePath(QString::fromLatin1(nome)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(tamanho)); // sparse: no disk, no time
        return f.fileName();
    };
    // 4 GiB is 2 to the power 32, a size that would become 0 if cut to 32 bits and so slip under
    // the limit.
    const QString enorme = arquivo("enorme.xml", qint64(4) * 1024 * 1024 * 1024);
    QFile f(enorme);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    try {
        LeArquivoXml(f);
        FAIL() << "4 GiB aceitos";
    } catch (const EXmlError &e) {
        EXPECT_EQ(e.Kind(), EXmlError::TKind::TooLarge);
        EXPECT_EQ(e.Message(), QStringLiteral("XML maior que o limite de 32 MiB."));
    }
    EXPECT_EQ(f.pos(), 0) << "nothing read";

    // Exactly the limit is accepted: 2048 bytes under a limit of 2048 come back whole.
    QFile exato(arquivo("exato.xml", 2048));
    ASSERT_TRUE(exato.open(QIODevice::ReadOnly));
    EXPECT_EQ(LeArquivoXml(exato, 2048).size(), 2048);

    const QString fifo = pasta.filePath(QStringLiteral("fifo.xml"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a pipe for reading blocks until someone opens it for writing, so the writer needs
    // its own thread; in one thread the test would hang at the open.
    std::thread escritor([&] {
        QFile w(fifo);
        if (w.open(QIODevice::WriteOnly))
            w.write(QByteArray(8192, 'x'));
    });
    QFile cano(fifo);
    ASSERT_TRUE(cano.open(QIODevice::ReadOnly));
    // 8192 bytes wait in the pipe against a limit of 4096, so the refusal has to come from
    // counting what is read. The reading end stays open until after the join, so the writer does
    // not lose its reader halfway.
    EXPECT_THROW(LeArquivoXml(cano, 4096), EXmlError);
    escritor.join(); // its 8 KiB fit the pipe: it never waits for the reader
}

} // namespace
