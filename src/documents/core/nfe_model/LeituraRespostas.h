#pragma once

// Shared by the readers of the service replies (internal to the library): children by local
// name, values through ObterConteudoNo, and the text of a request element with its value
// escaped.

#include "documents/core/FisXmlBase.h"
#include "documents/core/FisXmlDocument.h"

#include <QDateTime>
#include <QString>

namespace LeituraRespostas {

inline const QString NamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
inline const QString AtributoNamespaceNFe =
    QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

inline const TFisXmlNode *Filho(const TFisXmlNode *no, const QString &nome)
{
    return no ? no->Childs().FindByLocalName(nome) : nullptr;
}

inline QString Texto(const TFisXmlNode *no, const QString &nome)
{
    return ObterConteudoNo(Filho(no, nome), TTipoCampoXml::ctTexto).AsString();
}

inline int Inteiro(const TFisXmlNode *no, const QString &nome)
{
    return ObterConteudoNo(Filho(no, nome), TTipoCampoXml::ctInteiro).AsInteger();
}

inline double Decimal(const TFisXmlNode *no, const QString &nome,
                      TTipoCampoXml tipo = TTipoCampoXml::ctDecimal2)
{
    return ObterConteudoNo(Filho(no, nome), tipo).AsFloat();
}

inline QDateTime DataHora(const TFisXmlNode *no, const QString &nome)
{
    return ObterConteudoNo(Filho(no, nome), TTipoCampoXml::ctDataHora).AsDateTime();
}

inline QString Atributo(const TFisXmlNode *no, const QString &nome)
{
    return no ? ObterConteudoAtributo(no->Attributes().FindByName(nome)) : QString();
}

// "<tag>" + value with the markup characters escaped + "</tag>".
QString Elemento(const QString &tag, const QString &valor);

// The root of the parsed reply; raises when the text is refused (malformed, DOCTYPE, too large).
const TFisXmlNode *CarregarRaiz(TFisXmlDocument &documento, const QString &xml);

} // namespace LeituraRespostas
