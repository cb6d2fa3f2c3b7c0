#pragma once

#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// Fixed-width fiscal files (Sintegra, ROI, the parties export): one record is one line whose
// fields each take a fixed number of bytes. TLinhaFiscal composes such a line field by field, in
// the bytes the file will hold (TRawPrinter::Encode: composed, Windows-1252, "?" for the rest),
// so widths are counted as the reader of the file counts them:
//   N            digits, zero-padded on the left
//   X            text, left-aligned, blank-padded, cut to the width (control characters blank)
//   Valor        an amount with two implied decimals (× 100)
//   Quantidade   three implied decimals (× 1000)
//   Percentual   a rate or percentage with two implied decimals (× 100)
//   Data         yyyymmdd
// Scaled values are rounded to the nearest integer, halves away from zero, the half decided on
// the decimal value (1.005 gives 101 hundredths although its binary value lies just below).
// A value wider than its field, or a negative value in a numeric field, is never cut nor shifted:
// it raises EArquivoFiscal naming the record, the field and the value, and the run stops.

// A fiscal file that cannot be written as its layout demands (a field overflow, a validation
// finding); the message is the user's text.
ORV_DECLARE_EXCEPTION(EArquivoFiscal, Exception)

// `valor` × 10^casas rounded to the nearest integer, halves away from zero (see above).
qint64 EscalaArredondada(double valor, int casas);

class TLinhaFiscal
{
public:
    // `registro` names the record in the errors ("50", "60M"); `largura`, when not 0, is the
    // width every line of this record has (checked by Bytes()).
    explicit TLinhaFiscal(const QString &registro, int largura = 0);

    TLinhaFiscal &N(const char *campo, int largura, qint64 valor);
    // The digits of `texto` read as a number (leading zeros dropped, no digit gives 0).
    TLinhaFiscal &NDigitos(const char *campo, int largura, const QString &texto);
    TLinhaFiscal &X(const char *campo, int largura, const QString &texto);
    TLinhaFiscal &Valor(const char *campo, int largura, double valor);
    TLinhaFiscal &Quantidade(const char *campo, int largura, double valor);
    TLinhaFiscal &Percentual(const char *campo, int largura, double valor);
    TLinhaFiscal &Data(const char *campo, const QDate &data);
    // Bytes already in the file's code page, taken as they are (a record's fixed type).
    TLinhaFiscal &Literal(const char *campo, const QByteArray &bytes);
    TLinhaFiscal &Brancos(const char *campo, int largura);

    // The line (without its line end); raises when the record's width was given and the fields
    // do not fill it exactly (a layout written wrong).
    const QByteArray &Bytes() const;

private:
    TLinhaFiscal &Escalado(const char *campo, int largura, double valor, int casas);
    TLinhaFiscal &Digitos(const char *campo, int largura, const QByteArray &digitos,
                          const QString &mostrado);
    [[noreturn]] void Falha(const char *campo, const QString &problema) const;

    QString registro_;
    int largura_ = 0;
    QByteArray linha_;
};
