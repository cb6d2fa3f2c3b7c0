#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 37: layout 34's queries (the transport party as 35's, the invoice's vehicle) on an
// 88-line form in 12-pitch condensed print with a margin of six blanks; no page-start bytes and
// no number at the head; the order's payment plan beside the operation; four compact
// right-aligned instalments on one row at 26; items from 31; the plate and its state in the
// transport line; the last page's references packed into one line at 79 (the returned invoice in
// place of the client's order and contact); the number in plain format at 86; `nfobs` last in the
// observation for every operation type; " Continua" after 136 asterisks at 63.
TQuadroNota QuadroLayout37();

// The entry of layout code 37.
void ImprimeNFLayout37(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
