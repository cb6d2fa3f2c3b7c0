#include "platform/files/JvAppXMLFileStorage.h"

#include "platform/files/XmlParse.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "testsupport/ArquivoTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace armazenamento_xml_teste {

bool SoAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// Every byte a Windows-1252 value can hold, and wide texts with line breaks, tabs, control
// characters, blanks at both ends and characters beyond Windows-1252, go to the file as plain
// ASCII and come back unchanged.
TEST(JvAppXMLFileStorage, TodoByteVoltaComoFoiGravado)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("valores.xml");
    QByteArray bytesTodos;
    for (int b = 1; b < 256; ++b)
        bytesTodos += char(b);
    const QString todos = FromWindows1252(bytesTodos);
    const QStringList largos = {
        QStringLiteral("A\r\nB\nC\rD\r\n"), QStringLiteral("\t x \u0001\u001f "),
        QStringLiteral("ação 中文 \U0001F600"), QStringLiteral("]]> &#x41;")};
    {
        TJvAppXMLFileStorage s(arquivo);
        s.WriteString(QStringLiteral("A/Todos"), todos);
        s.WriteString(QStringLiteral("A/Nulo"), QString(QChar(0)) + QStringLiteral("x"));
        for (int i = 0; i < largos.size(); ++i)
            s.WriteWideString(TJvAppXMLFileStorage::ListItemPath("B", "Item", i), largos.at(i));
        s.Flush();
    }
    const QByteArray bytes = LeBytesTeste(arquivo);
    EXPECT_TRUE(SoAscii(bytes));
    EXPECT_TRUE(bytes.contains("<Nulo>&#x00;x</Nulo>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<Item0>A\r\nB\nC\rD\r\n</Item0>")) << bytes.constData();

    const TJvAppXMLFileStorage lido(arquivo);
    EXPECT_EQ(lido.ReadString(QStringLiteral("A/Todos")), todos);
    EXPECT_EQ(lido.ReadString(QStringLiteral("A/Nulo")), QString(QChar(0)) + QStringLiteral("x"));
    for (int i = 0; i < largos.size(); ++i)
        EXPECT_EQ(lido.ReadWideString(TJvAppXMLFileStorage::ListItemPath("B", "Item", i)),
                  largos.at(i))
            << i;
    EXPECT_EQ(lido.Documento(), bytes);
}

// A document written by hand: blanks before the declaration, elements in another order, an
// entity and decimal references, a raw Windows-1252 byte, CDATA and comments; absent values
// give the default, present empty ones the empty text.
TEST(JvAppXMLFileStorage, LeDocumentoEscritoAMao)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("mao.xml");
    GravaBytesTeste(
        arquivo,
        "\r\n  <?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n"
        "<Configuration><!-- nota -->\n"
        "<B><Count>2</Count><Item1>x&#13;&#10;y</Item1><Item0>\x80 &#233;&#x2;</Item0></B>\n"
        "<A><Vazio></Vazio><Dados><![CDATA[<b>&amp;]]></Dados></A>\n"
        "</Configuration>\n");
    const TJvAppXMLFileStorage s(arquivo);
    EXPECT_EQ(s.ReadStringList(QStringLiteral("B")),
              QStringList({QStringLiteral("€ é\u0002"), QStringLiteral("x\r\ny")}));
    EXPECT_EQ(s.ReadString(QStringLiteral("A/Dados")), QStringLiteral("<b>&amp;"));
    EXPECT_EQ(s.ReadString(QStringLiteral("A/Vazio"), QStringLiteral("padrão")), QString());
    EXPECT_EQ(s.ReadString(QStringLiteral("A/Ausente"), QStringLiteral("padrão")),
              QStringLiteral("padrão"));
    EXPECT_EQ(s.ReadListCount(QStringLiteral("Ausente")), 0);
}

// Lists shrink in place: the entries past the new count go, the other elements stay where they
// were; a count larger than the element's children reads no more entries than it holds.
TEST(JvAppXMLFileStorage, ListaEncolheNoLugar)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("lista.xml");
    GravaBytesTeste(arquivo,
                    "<?xml version=\"1.0\"?>\r\n<Configuration><L><Outro>o</Outro><Item0>a</Item0>"
                    "<Item1>b</Item1><Item2>c</Item2><Item01>d</Item01><Count>3</Count>"
                    "</L><Z>z</Z></Configuration>");
    TJvAppXMLFileStorage s(arquivo);
    s.WriteStringList(QStringLiteral("L"), {QStringLiteral("A")});
    EXPECT_EQ(s.ChildNames(QStringLiteral("L")),
              QStringList({"Outro", "Item0", "Item01", "Count"}));
    EXPECT_EQ(s.ReadStringList(QStringLiteral("L")), QStringList({"A"}));
    s.WriteString(QStringLiteral("L/Count"), QStringLiteral("1000000000"));
    EXPECT_EQ(s.ReadStringList(QStringLiteral("L")).size(), 4);
    s.WriteString(QStringLiteral("L/Count"), QStringLiteral("x"));
    EXPECT_EQ(s.ReadListCount(QStringLiteral("L")), -1);
    EXPECT_TRUE(s.ReadStringList(QStringLiteral("L")).isEmpty());
}

// Refusals: a file that is not there, a cut or doctype-bearing document, and a character the
// Windows-1252 file cannot hold, each with its Portuguese message; the file untouched.
TEST(JvAppXMLFileStorage, Recusas)
{
    QTemporaryDir pasta;
    const QString ausente = pasta.filePath("nao.xml");
    TJvAppXMLFileStorage vazio(ausente);
    try {
        vazio.Reload();
        ADD_FAILURE() << "sem erro";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith("Não foi possível abrir o arquivo \"" + ausente))
            << e.Message().toStdString();
    }

    const struct
    {
        const char *Conteudo;
        EXmlError::TKind Tipo;
    } casos[] = {
        {"<?xml version=\"1.0\"?>\r\n<Configuration>\r\n  <A>", EXmlError::TKind::Malformed},
        {"", EXmlError::TKind::Malformed},
        {"<!DOCTYPE x [<!ENTITY e \"e\">]><Configuration/>", EXmlError::TKind::Doctype},
    };
    for (const auto &c : casos) {
        const QString arquivo = pasta.filePath("ruim.xml");
        GravaBytesTeste(arquivo, c.Conteudo);
        try {
            TJvAppXMLFileStorage s(arquivo);
            ADD_FAILURE() << c.Conteudo;
        } catch (const EXmlError &e) {
            EXPECT_EQ(e.Kind(), c.Tipo) << c.Conteudo;
            EXPECT_TRUE(e.Message().startsWith("Arquivo \"" + arquivo + "\" inválido: "))
                << e.Message().toStdString();
        }
        EXPECT_EQ(LeBytesTeste(arquivo), QByteArray(c.Conteudo));
    }

    const QString arquivo = pasta.filePath("a.xml");
    TJvAppXMLFileStorage s(arquivo);
    s.WriteString(QStringLiteral("A"), QStringLiteral("a"));
    s.Flush();
    const QByteArray antes = LeBytesTeste(arquivo);
    try {
        s.WriteString(QStringLiteral("A"), QStringLiteral("Ωmega"));
        ADD_FAILURE() << "sem erro";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("\"Ω\"")) << e.Message().toStdString();
    }
    EXPECT_EQ(s.ReadString(QStringLiteral("A")), QStringLiteral("a"));
    EXPECT_EQ(LeBytesTeste(arquivo), antes);
}

} // namespace armazenamento_xml_teste
