#pragma once

// The notice a collection type gets when chosen on an order or a service note: for a bank slip
// ("BO"), the client's bank-slip charge (clidespbol) times the plan's instalments, when above
// zero, as information ("Valor mínimo para boleto: " + the value as "#,#00.00"). Nothing for
// another type.
// The plan's instalments are its plpgnumparc.
void AvisaValorMinimoBoleto(int tipoCobranca, int cliente, int plano);
// The same with the plan's instalments given (the counter orders count the plan's terms,
// QuantidadeParcelasPlano).
void AvisaValorMinimoBoletoParcelas(int tipoCobranca, int cliente, int parcelas);
