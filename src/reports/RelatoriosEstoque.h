#pragma once

#include <memory>

class TListagemRelatorio;

// The stock listings: "ov_posicao_estoque" (and its "_lote", "_cont" and "_broker" forms),
// "ov_valor_estoque", "ov_giro_estoque", "ov_saldo_prod_armaz", "ov_controle_armazenagem",
// "ov_corte_produto", "ov_mov_produto", "ov_conversao_estoque".

enum class TFormaPosicaoEstoque { Produto, Lote, Contabil, Broker };

std::shared_ptr<TListagemRelatorio> ListagemPosicaoEstoque(TFormaPosicaoEstoque forma);
std::shared_ptr<TListagemRelatorio> ListagemValorEstoque();
std::shared_ptr<TListagemRelatorio> ListagemGiroEstoque();
std::shared_ptr<TListagemRelatorio> ListagemSaldoProdArmaz();
std::shared_ptr<TListagemRelatorio> ListagemControleArmazenagem();
std::shared_ptr<TListagemRelatorio> ListagemCorteProduto();
std::shared_ptr<TListagemRelatorio> ListagemMovProduto();
std::shared_ptr<TListagemRelatorio> ListagemConversaoEstoque();
void RegistrarRelatoriosEstoque();
