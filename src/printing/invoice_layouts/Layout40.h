#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 40: layout 37's reading, observation and pages on a 90-line form without margin; the
// number on line 7 with the X beside it for an outgoing invoice, alone on line 9 for any other;
// quantity and unit before the description; the plate state and the transport state one
// letter per 5-column box (their first two characters); the page, trade name and references on
// lines 79 to 81 (the returned invoice on 81 for a return); the number in plain format at 85 from
// column 1; four instalments on one row at 25.
TQuadroNota QuadroLayout40();

// The entry of layout code 40.
void ImprimeNFLayout40(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
