#pragma once

// Typed reading of XML tree nodes, the signature record and the XML writer's text filter.

#include "documents/core/FisXmlDocument.h"
#include "documents/core/TipoCampoXml.h"
#include "platform/rtl/Variant.h"

#include <QString>

// The node's trimmed content converted by type; a null node reads as empty (0, false, the zero
// date or an empty text). Raises Exception "Node <nome> com conteúdo inválido. <valor>" for a
// type outside the enumeration.
Variant ObterConteudoNo(const TFisXmlNode *no, TTipoCampoXml tipo);
QString ObterConteudoAtributo(const TFisXmlAttribute *atributo);
// The content of the child "CNPJ", or of "CPF" when that is blank.
QString ObterCNPJCPF(const TFisXmlNode *no);
QString ConverterTextoBooleano(const QString &texto);
// The value filter of the XML writer (libxml2 escapes on output).
QString TratarTextoXml(bool retirarEspacos, const QString &texto, bool retirarAcentos = true,
                       bool tratarQuebra = true, const QString &quebraLinha = QString());

// Date-time from the texts of the document layouts: "2024-05-06T10:11:12-03:00",
// "2024-05-06 10:11:12", "20240506", "202405", "06/05/2024" (ordem "DMA"), "05/06/2024" ("MDA").
// Empty text and the year 0000 give the zero date.
QDateTime TextoParaDataHoraXml(const QString &texto, const QString &ordem = QStringLiteral("AMD"));

class TSignature
{
public:
    QString URI;
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;
    QString IdSignature;
    QString IdSignatureValue;

    void Assign(const TSignature &outra) { *this = outra; }
    QString MontarTextoXml() const;
};

// Fills the signature from a Signature element; a null node changes nothing.
void LerSignature(const TFisXmlNode *no, TSignature &signature);

namespace xmldsig {
inline const QString Namespace = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
inline const QString C14N = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
inline const QString RsaSha1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1");
inline const QString Sha1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1");
inline const QString Enveloped =
    QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature");
} // namespace xmldsig
