/*
 * Holds the out-of-line helpers: one escapes a value into an element, the other parses a reply
 * down to its root.
 */
#include "documents/core/nfe_model/LeituraRespostas.h"

#include "documents/core/FormatacaoCampoXml.h"
#include "documents/core/fis/EFisException.h"

namespace LeituraRespostas {

QString Elemento(const QString &tag, const QString &valor)
{
    return u'<' + tag + u'>' + EscapaTextoXml(valor) + QStringLiteral("</") + tag + u'>';
}

// The node belongs to documento, which must outlive its use.
const TFisXmlNode *CarregarRaiz(TFisXmlDocument &documento, const QString &xml)
{
    documento.LoadFromString(xml);
    const TFisXmlNode *raiz = documento.Root();
    if (!raiz)
        throw EFisException(QStringLiteral("Documento XML sem elemento raiz."));
    return raiz;
}

} // namespace LeituraRespostas
