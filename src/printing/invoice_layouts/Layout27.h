#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 27: layout 22's run and queries on an 88-line form with a 3-column margin. A paper
// advance at every page head (also in the file), operation 214 without exit date and time,
// instalments three by three in fixed columns, the orders' note closing the observation, the
// continuation at line 71 below the totals, "Pedido.txt" for the file with the print state and
// the page-break form feeds (the printer alone gets the set-up and the feed after an invoice).
TQuadroNota QuadroLayout27();

// The entry of layout code 27.
void ImprimeNFLayout27(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
