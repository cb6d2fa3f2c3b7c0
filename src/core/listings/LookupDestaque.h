#pragma once

#include "platform/ui/Colors.h"

#include <QString>

// The highlight of a lookup's listing: a row whose column Campo, as text, equals Valor is drawn
// with its text in Cor (order screens show blocked clients, "clibloq" = "S", in red).
class TLookupDestaque
{
public:
    TLookupDestaque(const QString &campo, const QString &valor, TColor cor)
        : campo_(campo), valor_(valor), cor_(cor)
    {
    }

    QString Campo() const { return campo_; }
    void SetCampo(const QString &campo) { campo_ = campo; }
    QString Valor() const { return valor_; }
    void SetValor(const QString &valor) { valor_ = valor; }
    TColor Cor() const { return cor_; }
    void SetCor(TColor cor) { cor_ = cor; }

private:
    QString campo_;
    QString valor_;
    TColor cor_;
};
