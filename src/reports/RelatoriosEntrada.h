#pragma once

#include <memory>

class TListagemRelatorio;
class TRelatorioPrograma;

// "ov_sugestao_preco": the items of one entry ("P_NFCOD", of the company "P_EMP") as the entry
// update screen shows them, with their unit costs before and after the entry and the price
// suggestion recorded at its save.
std::shared_ptr<TListagemRelatorio> ListagemSugestaoPreco();
// "ov_levantamento_st": the same items with their tax substitution (ICMS-ST) figures.
std::shared_ptr<TListagemRelatorio> ListagemLevantamentoST();
// "ov_proposta_importacao": the items of one import proposal ("P_PICOD") under its heading,
// totalled as the proposal screen totals them.
std::shared_ptr<TListagemRelatorio> ListagemPropostaImportacao();
// "ov_atualizacao_preco_produto": the prices of the products and books of the pricing filters;
// the list ("P_ALT" "N") or only the prices altered ("P_ALT" "S"), each from its listing below.
std::shared_ptr<TListagemRelatorio> ListagemPrecosProduto(bool alteracao);
std::shared_ptr<const TRelatorioPrograma> RelatorioAtualizacaoPrecoProduto();
// The receiving, import and pricing reports the program draws itself.
void RegistrarRelatoriosEntrada();
