#pragma once

#include <memory>

class TListagemRelatorio;

// "ov_extrato_caixa_sorvani": the cash movements of the company "P_EMP" over the period
// "P_DTDE"–"P_DTATE" (value date), as the cash statement lists them, per account.
std::shared_ptr<TListagemRelatorio> ListagemExtratoCaixaSorvani();
// The fiscal environment screens' reports the program draws itself.
void RegistrarRelatoriosAmbienteFiscal();
