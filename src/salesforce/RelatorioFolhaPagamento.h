#pragma once

// The simple payroll's report "ov_folha_pagamento" (parameter P_FCOD, the payroll code), drawn by
// the program: the header's fields (description as the title; month and year, due date, charge
// type and status on the filter line), one line per marked employee (code, name, the five values,
// the net pay, the observation) and the totals of the six values, which are the screen's totals.
// A payroll that does not exist refuses the report ("Folha de Pagamento não encontrada.").
void RegistrarRelatorioFolhaPagamento();
