#pragma once

// The reader's run over a text, as the reader tests use it.

#include "documents/nfe/xml/reader/NFeXmlReader.h"

#include <QString>

inline void LerNFe(TNFe &nfe, const QString &xml)
{
    TNFeXmlReader r(&nfe);
    r.Arquivo = xml;
    r.LerXml();
}

// The message of the exception the read raises; "<nenhuma>" when it reads.
inline QString ErroDaLeitura(const QString &xml)
{
    TNFe nfe;
    try {
        LerNFe(nfe, xml);
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<nenhuma>");
}
