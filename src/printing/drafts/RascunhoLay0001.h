#pragma once

#include "printing/drafts/RascunhoLayout.h"
#include "printing/layouts/DescricaoLayout.h"

// The draft invoices of the 44-line condensed page, "lay0001" and "lay0002" (which differs in
// the walk-in client lines, the address without number and the line discount), as
// descriptions for the layout engine.
//
// Datasets the run names: "nf" (the selection), "pv" (the order data), "cli" (the client with
// its locality), "opnf" (the operation), "nfi" (the items), "cprpg" (the instalments), "tc" (the
// payment condition), "obs" (the order's observation). Values: "hora" (run time), "digito"
// (operation digit), "cnpjcpf" (the client's formatted CPF/CNPJ), "cnpjcpfavulso" (the walk-in
// client's), "respabast" (the stocking responsibility line), "qtdeitens" (the invoice's item
// count, masked). Conditions: "autorizacao", "rascunho", "abastecimento", and for "lay0002"
// "avulso" (a walk-in client name in the order) and "cadastrado" (its opposite).
TDescricaoLayout DescricaoRascunhoLay0001();
TDescricaoLayout DescricaoRascunhoLay0002();

// The same with the frame's numbers and queries: 10 items a page, rules of 129.
TQuadroRascunho QuadroRascunhoLay0001();
TQuadroRascunho QuadroRascunhoLay0002();

// The layouts' entries (the fifth argument of the callers is not read by these layouts).
void ImprimeRascunhoLay0001(const QString &selecao, const QString &porta, bool mostraTotal,
                            bool imprimeAutorizacao, const Variant &parametros = Variant());
void ImprimeRascunhoLay0002(const QString &selecao, const QString &porta, bool mostraTotal,
                            bool imprimeAutorizacao, const Variant &parametros = Variant());

// What the 44-line drafts share: the header of "lay0001" (the address with its number), of
// "lay0002" (the walk-in client's lines) or of VIRONEZA (`porNumero`: the number-keyed columns,
// no operation digit, the guarantor line); the payment line at `alvo`; the instalment cell.
QList<TLinhaLayout> CabecalhoRascunho44(bool comNumero, bool comAvulso, bool porNumero);
QList<TLinhaLayout> PagamentoRascunho44(int alvo);
TCelulaParcela ParcelaRascunho44();
