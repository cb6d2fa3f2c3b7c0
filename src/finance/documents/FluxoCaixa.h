#pragma once

#include <QString>

// The two statements of the cash flow: the days of a month (31 columns, vl_01 … vl_31) and the
// months of a year (12 columns, vl_01 … vl_12), over the view sd.vw_fluxo_caixa and the
// registers' balances of f_retornar_saldo_anterior. Parameters: :0 the reference day (the
// server's date on the screen), :1 the company. Rows (ordem, tipo, descricao, then the values),
// ordered by ordem, tipo and descricao descending:
//   1 SALDO_INICIAL         opening balance plus the net of every column before;
//   2 ENTRADA               one row per inflow caption, the column's sum (empty when none);
//   3 TOTAL_ENTRADA         every inflow of the column;
//   4 SAIDA                 one row per outflow caption;
//   5 TOTAL_SAIDA           every outflow of the column;
//   6 SALDO_OPERACIONAL     inflows minus outflows of the column (empty without either);
//   7 SALDO_ACUMULADO       opening balance plus the net up to and including the column;
//   8 TOTAL_INADIMPLENTE    the overdue inflows of the column;
//   9 ACUMULADO_INADIMPLENTE the overdue inflows up to and including the column.
// The opening balance is the company's registers' balance before the period's first day, 0
// when it has none. Overdue inflows count only in rows 8 and 9.
enum class TPeriodoFluxo { Diario, Mensal };

int ColunasFluxo(TPeriodoFluxo periodo);
QString SQLFluxoCaixa(TPeriodoFluxo periodo);
// "vl_01" … for column 1 …
QString CampoColunaFluxo(int coluna);
