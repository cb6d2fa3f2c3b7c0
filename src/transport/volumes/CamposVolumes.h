#pragma once

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"

#include <QString>

// Volumes and weights as the volumes screens show them ("0.####") and read them back from an
// edit (',' or '.' as the decimal separator).
inline QString TextoVolume(double valor)
{
    return FormatFloat(QStringLiteral("0.####"), valor);
}

inline double NumeroDigitado(const TEdit *edit)
{
    QString texto = edit->Text().trimmed();
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    return texto.toDouble();
}
