#pragma once

#include "printing/drafts/RascunhoLayout.h"

// The draft invoices of the 66-line page at 10 cpi, as descriptions for the layout engine:
// "lay0003" (a "RASCUNHO" title, the walk-in client's name, the invoice's lines and payment
// plan), "LAY_RASCUNHO_KALPERIS" (the order of the items, the guarantor, the unit price from the
// line value, no set-up before the drafts), "LAY_RASCUNHO_CARVU" (the delivery and separation
// sheet: no prices, the receipt block naming the current company) and "LAY_RASCUNHO_MERIDALE"
// (prices, the short totals line).
TQuadroRascunho QuadroRascunhoLay0003();
TQuadroRascunho QuadroRascunhoKalperis();
TQuadroRascunho QuadroRascunhoCarvu();
TQuadroRascunho QuadroRascunhoMeridale();

void ImprimeRascunhoLay0003(const QString &selecao, const QString &porta, bool mostraTotal,
                            bool imprimeAutorizacao, const Variant &parametros = Variant());
void ImprimeRascunhoKalperis(const QString &selecao, const QString &porta, bool mostraTotal,
                             bool imprimeAutorizacao, const Variant &parametros = Variant());
void ImprimeRascunhoCarvu(const QString &selecao, const QString &porta, bool mostraTotal,
                          bool imprimeAutorizacao, const Variant &parametros = Variant());
void ImprimeRascunhoMeridale(const QString &selecao, const QString &porta, bool mostraTotal,
                             bool imprimeAutorizacao, const Variant &parametros = Variant());
