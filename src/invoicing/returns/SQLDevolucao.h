#pragma once

#include <QString>

// The statements' pieces the client-return screens share.

// The company of the database session, as an SQL expression (set by the login).
QString SQLEmpresaSessao();

// A derived table `dev` of the quantities already returned from the sale invoice `venda` (an
// SQL expression: a parameter or a column): per product and packaging (`devprocod`,
// `devuvecod`), the sum of the items' quantities (`devqtde`) over the returns that refer to the
// sale and are not cancelled. `vinculo` is the column by which those documents refer to the
// sale (a future sale's deliveries: "nfvendfutnfcod").
QString SQLDevolvidoItens(const QString &venda,
                          const QString &vinculo = QStringLiteral("nfdevolnfcod"));

// The same per lot (`devprocod`, `devuvecod`, `devlotecod`, `devqtde`).
QString SQLDevolvidoLotes(const QString &venda,
                          const QString &vinculo = QStringLiteral("nfdevolnfcod"));

// The return CFOP of a sale item (alias vi of nfi, v its invoice) under the operation :op: the
// operation's own CFOP by the client's contribution and state when it uses them (opnfcfop
// 'S'), else the sale CFOP's return CFOP; with the joins it reads.
QString SQLCFOPDevolucao();
QString SQLJuncoesCFOP();

// "CFOP de devolução não configurado. Verificar: …", what to check when an item has none.
QString MensagemCFOPDevolucao();

// The lots of an item that do not add up to it: " A quantitdade devolvida do produto está
// inferior às somas …" with the product, the lots' sum and the item's quantity.
QString MensagemSomaLotes(int produto, double lotes, double item);
