#pragma once

#include <QString>

#include <memory>

class TListagemRelatorio;

// The sales listings: "ov_venda_acumulada", "ov_mapa_venda" and "ov_mapa_venda_filial",
// "ov_lista_venda_endereco" (and its "_analitico" and "_produto" forms),
// "ov_evolucao_preco_venda", "ov_produto_sem_venda", "ov_apuracao_desconto",
// "ov_entrega_futura".
std::shared_ptr<TListagemRelatorio> ListagemVendaAcumulada();
std::shared_ptr<TListagemRelatorio> ListagemMapaVenda(bool filial);
// 0 per invoice, 1 per invoice and item, 2 per product.
std::shared_ptr<TListagemRelatorio> ListagemListaVendaEndereco(int forma);
std::shared_ptr<TListagemRelatorio> ListagemEvolucaoPrecoVenda();
std::shared_ptr<TListagemRelatorio> ListagemProdutoSemVenda();
std::shared_ptr<TListagemRelatorio> ListagemApuracaoDesconto();
std::shared_ptr<TListagemRelatorio> ListagemEntregaFutura();
void RegistrarRelatoriosVenda();
