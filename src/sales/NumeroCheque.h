#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

class TField;

// The document-number column of the grids where a cashier types the documents of an
// effectivation or a renegotiation: for a cheque it takes a six-digit number or the whole CMC7
// line of a cheque reader, which fills bank, agency, account and number at once.

// The last text typed into a document-number field, for the whole run of the program: each of
// those grids' number field stores its typed text here from its OnValidate (the field's
// EditLimit lets the whole 34-character line through although the field holds fewer).
extern QString UltimoDocumentoDigitado;

// The check run when the cursor leaves the number column. Nothing typed yet, or a collection
// type whose kind ("select tctdoc from tc where tccod=:0") is not "CH": nothing. A CMC7 line
// (34 characters; "." or "<" at 1 and 10, "." or ">" at 21, one of ".:<?C" at 34) fills bank,
// agency, account and number from DecodificaCMC7, or, when it decodes to nothing (its check
// digits do not match: a misread band), shows TextoBandaCMC7Invalida, clears the number and
// aborts. Any other text must be a number other than 0 of exactly 6 characters, else the
// information "O Número do cheque deve ter um formato de 6 dígitos - 000000.", the number
// cleared and a silent abort.
inline const QString TextoBandaCMC7Invalida =
    QStringLiteral("Banda CMC7 inválida: os dígitos verificadores não conferem.\r\nPasse o "
                   "cheque na leitora novamente ou digite o número do cheque.");
void ValidaNumeroCheque(TField &numero, const Variant &tipoCobranca, TField &banco, TField &agencia,
                        TField &conta);
