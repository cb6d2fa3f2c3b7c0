#pragma once

// The query screens' reports, over the screens' own statements for the filters they send: the
// sales-order query's "ov_consulta_pedido_sintetico" (one line per order),
// "ov_consulta_pedido_analitico" (each order with its lines) and "ov_lista_pv_agrup_produto"
// (the lines summed by product and packaging); the invoice query's "ov_consulta_nf" (one line
// per invoice) and "ov_consulta_nf_itens" (each invoice with its lines); the supplier
// registration's "ov_relacao_fornecedor" (every supplier, by name).
void RegistrarRelatoriosConsultas();
