#pragma once

#include "printing/drafts/RascunhoLayout.h"

// The draft invoices of the 44-line condensed page read by the invoice's number key:
// "LAY_RASCUNHO_TESMORAL" (margin 1, the payment block at line 7 on every page, 27 items a page,
// the subtotal and discount of the items, two observation lines, no authorization copies) and
// "LAY_RASCUNHO_VIRONEZA" (margin 8, one header per invoice, the page guard of 83 lines and a
// new page after every invoice), as descriptions for the layout engine.
TQuadroRascunho QuadroRascunhoTesmoral();
TQuadroRascunho QuadroRascunhoVironeza();

void ImprimeRascunhoTesmoral(const QString &selecao, const QString &porta, bool mostraTotal,
                             bool imprimeAutorizacao = false,
                             const Variant &parametros = Variant());
void ImprimeRascunhoVironeza(const QString &selecao, const QString &porta, bool mostraTotal,
                             bool imprimeAutorizacao, const Variant &parametros = Variant());
