#pragma once

#include "platform/rtl/Variant.h"

#include <QChar>

#include <memory>

class TDataSource;
class TPoliticaCusto;
class TTaxasCustoFornecedor;

// The pricing and cost policies for callers that do not want to know their objects: goods
// receipt, freight-bill entry, import invoices and the purchase-order items.

// Price indicators of one product and price book: six results, then nineteen inputs, in the
// order of TPoliticaPreco's fields (the commercial expense before the outbound freight).
// Purchase cost, other sale expenses, sale IPI and ST index stay 0.
void CalculaIndicadoresPreco(double &percPisCofins, double &vlPMZ, double &vlPrecoIdeal,
                             double &percMargemFuturo, double &percMargemAtual,
                             double &vlPrecoFinalIdeal, double percPis, double percCofins,
                             double vlCustoContabil, double percComissao, double percComercial,
                             double percFreteSaida, double percICMS, double percDespFixa,
                             double percMargemIdeal, double vlPrecoFuturo, double vlPrecoAtual,
                             double percIRPJ, double percCSLL, double percIBSMun,
                             double percRedIBSMun, double percIBSUF, double percRedIBSUF,
                             double percCBS, double percRedCBS);

// Cost of one line of an entry invoice. With dsNF given and open, the supplier is the header's
// nfparcod and the line values are the current record of dsNFI's dataset; otherwise both are
// read from the database (nf, nfi of the current company). Kind 'C' puts the purchase cost into
// `resultado`, 'R' the accounting cost, 'T' the array [purchase cost, accounting cost]; any
// other kind leaves `resultado` alone. Values are totals of the line. `flag` is not read. Read
// from the database, the line is the product's in packaging `uvecod` when one is given (above
// 0), else the product's first line. A caller costing many lines opens them once in one
// dataset holding nfparcod beside the line columns and passes it as both sources. With `taxas`
// (the supplier's rates and the cost flags read once for all the lines, see
// TTaxasCustoFornecedor) nothing more is read for a line of that supplier and its products.
void CalculaCustoEntradaItem(TDataSource *dsNF, TDataSource *dsNFI, int nfcod, int procod,
                             QChar tipo, int flag, Variant &resultado, int uvecod = 0,
                             const TTaxasCustoFornecedor *taxas = nullptr);

// The steps of CalculaCustoEntradaItem, for callers that need the policy itself.
std::unique_ptr<TPoliticaCusto> CriaPoliticaCusto(TDataSource *dsNF, TDataSource *dsNFI, int nfcod,
                                                  int procod, int uvecod = 0,
                                                  const TTaxasCustoFornecedor *taxas = nullptr);
void CarregaCustoDosDataSets(TPoliticaCusto &politica, TDataSource *dsNFI);
void CarregaCustoPorSQL(TPoliticaCusto &politica, int nfcod, int procod, int uvecod = 0);
