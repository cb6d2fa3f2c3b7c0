#pragma once

// Internal to the XML writers: how a value is formatted by field type and which alert its size
// and presence raise. Shared by TGerador and TFisXmlWriter.

#include "documents/core/TipoCampoXml.h"
#include "platform/rtl/Variant.h"

#include <QString>

struct TCampoXmlFormatado
{
    QString texto;
    bool vazio = false;            // counts as empty for presence and output
    bool digitosInvalidos = false; // ctDigitos holding something other than digits
};

// Formats the value. min and max are widened by 1 for decimals unless suprimirDecimais.
TCampoXmlFormatado FormataCampoXml(TTipoCampoXml tipo, const Variant &valor, int ocorrencia,
                                   int &min, int &max, QChar decimalChar, bool suprimirDecimais);

// The size or presence message (empty when none). minimoUmCaractere: a one-character text
// shorter than min raises "Tamanho menor que o mínimo permitido" too.
QString MensagemCampoXml(const TCampoXmlFormatado &campo, const Variant &valor, int ocorrencia,
                         int min, int max, bool minimoUmCaractere);

// The value filter of the XML writers: accents, optional escaping of the markup characters,
// runs of blanks, line breaks, trimming.
QString FiltraTextoXml(const QString &texto, bool retirarEspacos, bool retirarAcentos, bool escapar,
                       bool tratarQuebra, const QString &quebraLinha);

// Escapes "&", "<", ">", double quote and apostrophe.
QString EscapaTextoXml(const QString &texto);

// A decimal read from XML text: "." and "," both separate decimals and all but the last
// separator are dropped ("1.234,56" and "1,234.56" give 1234.56); empty or unconvertible text
// gives 0.
double TextoParaDecimalXml(const QString &texto);

// Named entities and decimal and hexadecimal character references decoded; a reference that
// does not convert stays as written.
QString DecodificaEntidadesXml(const QString &texto);
