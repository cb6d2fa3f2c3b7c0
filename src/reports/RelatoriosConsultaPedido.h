#pragma once

// The sales-order query's reports: "ov_consulta_pedido_sintetico" (one line per order),
// "ov_consulta_pedido_analitico" (each order with its lines) and "ov_lista_pv_agrup_produto"
// (the lines summed by product and packaging), over the screen's own statements for the
// filters it sends.
void RegistrarRelatoriosConsultaPedido();
