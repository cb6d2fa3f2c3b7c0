#pragma once

// The signature block of the messages the CT-e services write with the tag generator (the
// voiding request): the four values of an enveloped XML-DSig signature written as the
// "Signature" element. A class of its own, apart from the document core's TSignature that the
// documents hold and the readers fill; the two share the value names.

#include "documents/core/FisGerador.h"

#include <QString>

namespace fisSignature {

class TSignature
{
public:
    TGerador Gerador; // its ArquivoFormatoXML receives the block
    QString URI;      // "#" + the signed element's Id
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;

    // Writes the block into Gerador.ArquivoFormatoXML (emptied first, alerts too); true when
    // the generator recorded no alert. Empty values are written as empty elements; a value
    // over 999 characters is written whole with a size alert.
    bool GerarXml();
    // The four values; the generator stays this object's own.
    void Assign(const TSignature &origem);
};

} // namespace fisSignature
