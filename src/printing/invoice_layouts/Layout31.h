#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 31: layout 37's queries and observation with the stored item total, on a 90-line form in
// 12-pitch condensed print without margin, its lines led by runs of 15, 16 or 35 blanks; "XX"
// for an outgoing invoice in 93–94, else in 111–112; the product code "#000000"; four instalments
// on one row at 26 from column 40; no continuation line of its own: the continued footer carries
// " Continua"; the page, trade name and references on every page, the stub at 89 and a line of one
// blank at 91 (one past the page, as the form has it).
TQuadroNota QuadroLayout31();

// The entry of layout code 31.
void ImprimeNFLayout31(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
