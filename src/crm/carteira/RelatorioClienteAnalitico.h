#pragma once

#include <memory>

class TListagemRelatorio;

// "ov_lista_cliente_analitico": for each client of "P_CLI" ("0,12,34"), a group headed by his
// code and name with his registration, the three addresses, phones and e-mail, principal and
// alternative sellers, area, group, portfolio, credit limit, minimums, last purchase and largest
// delay, one line each.
std::shared_ptr<TListagemRelatorio> ListagemClienteAnalitico();
void RegistrarRelatorioClienteAnalitico();
