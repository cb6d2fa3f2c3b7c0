#pragma once

#include <QString>

// Names and a key the NF-e message tests write into their documents.
inline const QString AtributoNsNFe = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
inline const QString AtributoNsCTe = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/cte\"");
inline const QString UriNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
inline const QString ChaveNFeTeste = QStringLiteral("35241212345678000195550010000000011123456780");

// A key of the state's code followed by 42 times the digit (only its state matters to the reader).
inline QString ChaveDaUf(int uf, QChar digito = u'7')
{
    return QString::number(uf) + QString(42, digito);
}
