#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 22: an 88-line form in condensed pitch without margin, one destination whatever it is
// (the set-up bytes, every form feed and the print state also for the text file). The header
// down to line 21 with the exit time, instalments as free text four by four at lines 23 and 24,
// items from line 29 at the invoiced unit value and the sold total, the observation with the
// tax messages of ICMS payers only, the loading, order and seller at the foot and the receipt
// stub at line 83 on every page. Its queries are those of the forms built on it (27, 38).
TQuadroNota QuadroLayout22();

// The entry of layout code 22.
void ImprimeNFLayout22(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
