#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 20: layout 19's queries on an 88-line form with a 3-column margin. The header down to
// line 23 (operation 214 prints no exit date and time), instalments with their collection type
// three by three at lines 26 and 27, items from line 33, the observation as one paragraph with
// the tax messages of ICMS payers only, a shorter continuation before an observation line, the
// page number at line 56 on every page and the loading, order and representative at the foot.
// The print state is written in both modes; page heads and form feeds go to the file as well.
TQuadroNota QuadroLayout20();

class TLayoutNota20 : public TLayoutNota
{
public:
    TLayoutNota20();

protected:
    // A form of the same run on its own description (layout 21).
    explicit TLayoutNota20(TQuadroNota quadro);
};

// The entry of layout code 20.
void ImprimeNFLayout20(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
