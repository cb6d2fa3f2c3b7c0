#pragma once

#include "printing/drafts/RascunhoLayout.h"

// The draft invoices of the 66-line page at 10 cpi, "lay0003" (a "RASCUNHO" title, the walk-in
// client's name, the invoice's lines and payment plan) and "LAY_RASCUNHO_KALPERIS" (the order
// of the items, the guarantor, the unit price from the line value and no set-up before the
// drafts), as descriptions for the layout engine.
TQuadroRascunho QuadroRascunhoLay0003();
TQuadroRascunho QuadroRascunhoKalperis();

void ImprimeRascunhoLay0003(const QString &selecao, const QString &porta, bool mostraTotal,
                            bool imprimeAutorizacao, const Variant &parametros = Variant());
void ImprimeRascunhoKalperis(const QString &selecao, const QString &porta, bool mostraTotal,
                             bool imprimeAutorizacao, const Variant &parametros = Variant());
