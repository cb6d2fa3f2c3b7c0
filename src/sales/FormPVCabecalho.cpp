#include "sales/FormPV.h"

// The header's lookups and selections, and the information pages (seller's balance, client's
// statement, purchase history).

void TFormPV::MontaPaginasInformacao() {}
