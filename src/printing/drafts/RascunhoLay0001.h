#pragma once

#include "printing/layouts/DescricaoLayout.h"

// The draft invoices of the 44-line condensed page, "lay0001" and "lay0002" (which differs in
// the walk-in client lines, the address without number and the line discount), as
// descriptions for the layout engine.
//
// Datasets the run names: "nf" (the selection), "pv" (the order data), "cli" (the client),
// "opnf" (the operation), "nfi" (the items), "cprpg" (the instalments), "tc" (the payment
// condition). Values: "hora" (run time), "digito" (operation digit), "cnpjcpf" (the formatted
// CPF/CNPJ), "respabast" (the stocking responsibility line), "qtdeitens" (the item count, masked).
// Conditions: "autorizacao", "rascunho", "abastecimento", and for "lay0002" "avulso" (a walk-in
// client name in the order) and "cadastrado" (its opposite).
TDescricaoLayout DescricaoRascunhoLay0001();
TDescricaoLayout DescricaoRascunhoLay0002();
