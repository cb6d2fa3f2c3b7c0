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
// - "ov_relacao_venda_financeiro" and (`carregamento`) "ov_relacao_venda_carregamento": the
//   invoices of the two date groups (the invoice's; its titles' due or payment) with their
//   titles open and settled; a title settled ("P_STANF" 1) or open (2) keeps the invoice; grouped
//   by "P_AGRUP" (client, client group, or the lines' product or class, each invoice once per
//   key with the value of those lines), or by loading.
std::shared_ptr<TListagemRelatorio> ListagemClienteSemVenda();
std::shared_ptr<TListagemRelatorio> ListagemRelacaoVenda(bool carregamento);
// - "ov_ord_prod_cb_consolidado": the production orders listed ("P_OPCOD" "0,15,17") of the
//   company, by product with its quantity summed, its raw materials summed under it.
std::shared_ptr<TListagemRelatorio> ListagemOrdProdConsolidado();
// - "ov_comissao_motorista": the invoices of the period that went on a loading, by driver; each
//   trip paid once (value plus fixed value of `comissaoviagem`) by the band (`comissaoregiao`)
//   of its farthest client's distance for the vehicle's fleet category, on that invoice.
std::shared_ptr<TListagemRelatorio> ListagemComissaoMotorista();
std::shared_ptr<TListagemRelatorio> ListagemLivroPreco();
void RegistrarRelatoriosSolicitacoes();
