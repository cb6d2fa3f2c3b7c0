/*
 * Checks schema validation against real files written to a temporary folder. Before each test the
 * fixture writes one set of schemas inside a registered folder and one schema beside it, then
 * registers the folder. The tests then validate small documents and look at the returned error
 * list, or at the EXmlError raised when the schema may not be read or the XML does not parse.
 */
#include "platform/files/XmlSchema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The file is closed, and so flushed, when f goes out of scope, so a schema is complete on disk
// before the next step reads it. A failed ASSERT leaves only this function, not the caller.
void Grava(const QString &arquivo, const QByteArray &texto)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

class XmlSchema : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(raiz.path()).mkpath("schemas"));
        pasta = raiz.filePath("schemas");
        Grava(pasta + "/tipos.xsd",
              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
              "<xs:simpleType name=\"TCnpj\"><xs:restriction base=\"xs:string\">"
              "<xs:pattern value=\"[0-9]{14}\"/></xs:restriction></xs:simpleType></xs:schema>");
        // Includes tipos.xsd by a relative name, so a valid result also shows that includes inside
        // the registered folder are resolved.
        Grava(pasta + "/nota.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                   "<xs:include schemaLocation=\"tipos.xsd\"/>"
                                   "<xs:element name=\"nota\"><xs:complexType><xs:sequence>"
                                   "<xs:element name=\"CNPJ\" type=\"TCnpj\"/>"
                                   "<xs:element name=\"vNF\" type=\"xs:decimal\"/>"
                                   "</xs:sequence></xs:complexType></xs:element></xs:schema>");
        // Written in the root, one level above the registered folder, so that both a direct use
        // and an include through "../" lead outside it.
        Grava(raiz.filePath("fora.xsd"),
              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
              "<xs:simpleType name=\"TFora\"><xs:restriction base=\"xs:string\"/>"
              "</xs:simpleType></xs:schema>");
        Grava(pasta + "/inclui-fora.xsd",
              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
              "<xs:include schemaLocation=\"../fora.xsd\"/>"
              "<xs:element name=\"a\" type=\"TFora\"/></xs:schema>");
        // The address belongs to a range reserved for documentation, so an attempt to connect
        // would usually hang rather than fail at once.
        Grava(pasta + "/importa-rede.xsd",
              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
              "<xs:import namespace=\"urn:rede\" schemaLocation=\"http://203.0.113.1/rede.xsd\"/>"
              "<xs:element name=\"a\" type=\"xs:string\"/></xs:schema>");
        RegistrarPastaSchemas(pasta);
    }

    QTemporaryDir raiz;
    QString pasta;
};

TEST_F(XmlSchema, ValidaEApontaLinhaElementoEMensagem)
{
    EXPECT_TRUE(
        ValidarXmlSchema(QStringLiteral("<nota><CNPJ>12345678000195</CNPJ><vNF>1.50</vNF></nota>"),
                         pasta + "/nota.xsd")
            .isEmpty());
    const auto erros = ValidarXmlSchema(
        QStringLiteral("<nota>\n<CNPJ>1234</CNPJ>\n<vNF>x</vNF>\n</nota>"), pasta + "/nota.xsd");
    ASSERT_EQ(erros.size(), 2);
    EXPECT_EQ(erros[0].Linha, 2);
    EXPECT_EQ(erros[0].Elemento, "CNPJ");
    EXPECT_FALSE(erros[0].Mensagem.isEmpty());
    EXPECT_EQ(erros[1].Linha, 3);
    EXPECT_EQ(erros[1].Elemento, "vNF");
    EXPECT_TRUE(DescreverErrosSchema(erros).startsWith("Linha 2, elemento CNPJ: "));
}

TEST_F(XmlSchema, ArquivosForaDaPastaOuNaRedeNaoSaoLidos)
{
    for (const char *schema : {"/inclui-fora.xsd", "/importa-rede.xsd"}) {
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_THROW(ValidarXmlSchema(QStringLiteral("<a>x</a>"), pasta + schema), EXmlError)
            << schema;
        // The exception alone would not tell a refusal from a failed download; finishing within a
        // second shows that no network wait took place.
        EXPECT_LT(relogio.elapsed(), 1000) << schema;
    }
    EXPECT_THROW(ValidarXmlSchema(QStringLiteral("<a>x</a>"), raiz.filePath("fora.xsd")),
                 EXmlError);
}

TEST_F(XmlSchema, XmlMalformadoDaAMensagemDoParse)
{
    try {
        ValidarXmlSchema(QStringLiteral("<nota><CNPJ>"), pasta + "/nota.xsd");
        // Reached only when no exception came, which would otherwise let the test pass unnoticed.
        FAIL();
    } catch (const EXmlError &e) {
        EXPECT_TRUE(e.Message().startsWith("XML inválido (linha 1, coluna "))
            << e.Message().toStdString();
    }
}

} // namespace
