#pragma once

// The simple payroll's report "ov_folha_pagamento" (parameter P_FCOD, the payroll code), drawn by
// the program: the header's fields (description as the title; month and year, due date, charge
// type and status on the filter line), one line per marked employee (code, name, the five values,
// the net pay, the observation) and the totals of the six values, which are the screen's totals.
// A payroll that does not exist refuses the report ("Folha de Pagamento não encontrada.").
void RegistrarRelatorioFolhaPagamento();

// The full payroll's report "ov_folha_pagamento_completa" (parameter P_FOLHACOD): the header as
// above without a charge type; per marked employee the salary, earnings, deductions, IRRF,
// advances, net pay and the employer's costs (INSS, the three vouchers, FGTS), worked out from
// the saved items as the screen works them out; the totals, among them the screen's five.
void RegistrarRelatorioFolhaPagamentoCompleta();
