#pragma once

#include <memory>

class TListagemRelatorio;

// The reports of the web-report base and of the payables, sales-list, trip-commission,
// production-order and price-book requests:
// - "ov_cliente_sem_venda": the clients of the client filters (supervisor, representative and
//   its category, client group, locality, sales area) that bought nothing in the last "P_DIA"
//   days ("P_DIAS" taken too) under the sale filters (company, supplier, classification, brand,
//   family), with their last purchase under those filters and its value; by representative.
// - "ov_livro_preco": each product of the books listed with its price in each, its promotion
//   price and stock; its parameters may come as one blank-separated text ("P_LP=101,201
//   P_FORN=0 …"), as the print manager hands them.
std::shared_ptr<TListagemRelatorio> ListagemClienteSemVenda();
std::shared_ptr<TListagemRelatorio> ListagemLivroPreco();
void RegistrarRelatoriosSolicitacoes();
