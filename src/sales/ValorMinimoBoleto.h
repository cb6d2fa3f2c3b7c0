#pragma once

// The notice a collection type gets when chosen on an order or a service note: for a bank slip
// ("BO"), the client's bank-slip charge (clidespbol) times the plan's instalments, when above
// zero, as information ("Valor mínimo para boleto: " + the value as "#,#00.00"). Nothing for
// another type.
void AvisaValorMinimoBoleto(int tipoCobranca, int cliente, int plano);
