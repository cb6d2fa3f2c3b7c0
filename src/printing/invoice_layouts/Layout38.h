#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 38: layout 22's run and queries on a narrower 88-line form with a 1-column margin (most
// lines with a blank of their own after it). No instalments, neither the tax-substitute IE nor
// the exit time, a paper advance at the end of the set-up, capacity elqinf − 1, the
// continuation at line 51, "Pedido.txt" for the file with the print state and the page-break
// form feeds (the printer alone gets the set-up and the feed after an invoice).
TQuadroNota QuadroLayout38();

// The entry of layout code 38.
void ImprimeNFLayout38(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
