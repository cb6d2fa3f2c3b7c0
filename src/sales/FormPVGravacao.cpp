#include "sales/FormPV.h"

// The order's save and the page "Plano Negociado".

void TFormPV::MontaPaginaPlanoNegociado() {}
