#pragma once

#include <QList>
#include <QString>

// Barcode symbologies drawn by the report canvas. The encoders are ours and GUI-free: they turn
// a value into the module sequence of the symbol, one character per module, '1' for a bar
// module and '0' for a space module, without quiet zones (the caller leaves the blank margins
// the reader needs: ten modules on each side for Code 128 and Interleaved 2 of 5, eleven and
// seven for EAN-13).
// Invalid values raise Exception with a Portuguese message naming the symbology.
enum class TBarcodeKind {
    Code128,        // subsets A, B and C chosen automatically (shortest usual encoding)
    Code128C,       // subset C only: an even number of digits (access keys of fiscal documents)
    Ean13,          // 12 digits (check digit added) or 13 digits (check digit verified)
    Interleaved2of5 // an even number of digits; wide elements three modules wide
};

class TBarcode
{
public:
    // Symbol values of a Code 128 symbol: start code, data (with subset switches), check
    // symbol and stop (106), in order.
    static QList<int> Code128Values(const QString &value, bool subsetCOnly = false);
    // Modules of a Code 128 symbol built from the values above.
    static QString Code128Modules(const QString &value, bool subsetCOnly = false);

    // EAN-13 check digit of 12 digits (0-9).
    static int Ean13CheckDigit(const QString &twelveDigits);
    // The 13 digits of the symbol: 12 digits get their check digit; 13 are verified.
    static QString Ean13Digits(const QString &digits);
    static QString Ean13Modules(const QString &digits);

    static QString Interleaved2of5Modules(const QString &digits);

    // Modules of any kind, and the text printed under the bars (the value itself; the 13
    // digits for EAN-13).
    static QString Modules(TBarcodeKind kind, const QString &value);
    static QString HumanReadable(TBarcodeKind kind, const QString &value);
};
