#pragma once

#include <QString>

// The commission by representative, as the commission screen shows it and its reports print
// it, over the invoicing view (sales "VE", "VI", "VV" and returns "DC" of the period, cancelled
// invoices left out) and the receivables view (the open vouchers "CRV" due in the period).
// Both statements bind their values: ":0" and ":1" the period's first and last days, ":2" the
// company (0: all); then ":3" the supervisor (0: all) for the summary, the representative for
// his invoices.

// One row per representative: invoiced value less returns, commission on sales (4 places), on
// returns with the return reason's penalty (2 places), open vouchers and the commission to pay;
// each with its total over all the representatives (columns "t_…").
QString SQLComissaoVendedor();
// One representative's invoices: value, rate and commission of the sale or of the return.
QString SQLComissaoVendedorDoc();
