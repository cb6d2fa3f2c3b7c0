#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layouts 35 and 36 (one routine: it does not know which code it serves; each code's printer and
// elqinf come from its own rows): layout 34's queries on an 88-line form with a margin of one
// blank and an ESC J 5 feed at every page head in both modes; no exit time; every instalment,
// three a row on two rows at 22, entries " | " code-instalment, payment form, due date and value;
// the "CFOP" heading on line 25, items from 27; the transport party is the invoice's carrier, or
// its driver without one, in or out of a loading; the last page's references "Car:", "RCA:",
// "MOT:", the last item's order, trade name, client's order number and contact.
TQuadroNota QuadroLayout35e36();

// The entry of layout codes 35 and 36.
void ImprimeNFLayout35e36(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                          bool avisar);
