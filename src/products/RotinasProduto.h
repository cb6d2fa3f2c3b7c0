#pragma once

#include <QString>

class QObject;
class TDataSet;
class TEdit;

// The routines the product data module (TDMProduto) and the wholesale (TFormPro) and retail
// (TFormProduto) product screens share, over the product (`pro`) and its stock row in the
// current company (`est`).

// The defaults of a new stock row of product `procod` in the current company: available for
// sale and for the sales force, minimum, reorder and purchase quantities 0, no lot control and
// the ICMS credit as the company's tax regime says.
void IniciaEstoqueNovo(TDataSet &est, int procod);

// The stock row's calculated real cost (`custorealCalculado`): the accounting cost of its last
// entry, with the ICMS credit when the row uses it and the PIS/COFINS credit as given.
void CalculaCustoRealEstoque(TDataSet &est, bool aproveitaCredPisCofins);

// Refuses the code typed for a new product when another product has it.
void VerificaCodigoProdutoLivre(int procod);

// The product of a barcode typed into the quick search; 0 (after telling the user) when no
// packaging has it.
int ProcuraProdutoBuscaRapida(const QString &texto);

// The quick search edit: showing the hint "F3 para busca rápida.", cleared on entry, the hint
// shown again on exit (after the typed text, when there is one).
void LigaTextoBuscaRapida(QObject *dono, TEdit *edit);

// The product's units per main packaging, the "quantity per package" the older screens and
// printouts read as `proqem` (`pro` has no such column): the multiplier of the packaging
// `pro.prossegcod`, 1 when the product has none. An SQL expression over the alias `pro`.
QString ExprQtdeEmbalagemProduto();
