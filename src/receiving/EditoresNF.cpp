/*
 * Converts an editor's trimmed text to a number, or raises EConvertError naming the field by
 * `rotulo`, so an empty or malformed text does not pass as 0.
 */
#include "receiving/EditoresNF.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Edit.h"

#include <QLocale>

#include <cmath>

int InteiroEditor(const TEdit *edit, const QString &rotulo)
{
    bool ok = false;
    const int valor = edit->Text().trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Valor inválido: ") + rotulo);
    return valor;
}

double ValorEditor(const TEdit *edit, const QString &rotulo)
{
    QString texto = edit->Text().trimmed();
    bool ok = false;
    // The Brazilian reading wins: "1.234" is 1234, while "1234.56" fails here because of its
    // grouping and is read by the plain conversion below.
    double valor = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto, &ok);
    if (!ok)
        valor = texto.toDouble(&ok);
    // The conversions can accept "inf" and "nan", which are no amounts.
    if (!ok || !std::isfinite(valor))
        throw EConvertError(QStringLiteral("Valor inválido: ") + rotulo);
    return valor;
}
