#pragma once

// TfrlDANFeRLEtiqueta: the label DANFE, 110 mm wide: emitter with the DANFE box, the key band,
// the recipient and the additional information; no items, totals, invoice or instalments.

#include "documents/nfe/danfe/frlDANFeRLEstreito.h"

class TfrlDANFeRLEtiqueta : public TfrlDANFeRLEstreito
{
public:
    TfrlDANFeRLEtiqueta();

    void RLNFeBeforePrint() override;
    void RLb02_EmitenteBeforePrint();
    void RLb04_DestinatarioBeforePrint();
    void RLBand1BeforePrint();
};
