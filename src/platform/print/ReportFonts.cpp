/*
 * Swaps four common font names for their replacements by exact lower-case comparison, and returns
 * any other name trimmed, in its own case.
 */
#include "platform/print/ReportFonts.h"

QString ReportFontFamily(const QString &name)
{
    const QString nome = name.trimmed();
    const QString chave = nome.toLower();
    if (chave == u"times new roman")
        return QStringLiteral("Liberation Serif");
    if (chave == u"arial")
        return QStringLiteral("Liberation Sans");
    if (chave == u"courier new")
        return QStringLiteral("Liberation Mono");
    if (chave == u"verdana")
        return QStringLiteral("DejaVu Sans");
    return nome;
}
