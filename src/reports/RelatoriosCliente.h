#pragma once

#include <memory>

class TListagemRelatorio;

// The client and representative lists: "ov_lista_cliente" (clients by location, group,
// representative, registration and last-purchase periods and what they bought; grouped by
// locality, state and municipality or weekday of the last purchase) and "ov_lista_rca"
// (representatives by supervisor, category, state and situation, grouped by supervisor).
std::shared_ptr<TListagemRelatorio> ListagemListaCliente();
std::shared_ptr<TListagemRelatorio> ListagemListaRCA();
void RegistrarRelatoriosCliente();
