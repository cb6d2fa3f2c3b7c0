#pragma once

#include <memory>

class TListagemRelatorio;

// The product, purchase and production listings: "ov_relacao_produto", "ov_sugestao_compra",
// "ov_compra_acumulada", "ov_lista_fornecedor", "ov_relacao_perdas",
// "ov_consumo_materia_prima", "ov_entrada_producao".

enum class TRelatorioProducao { Perdas, Consumo, Entrada };

std::shared_ptr<TListagemRelatorio> ListagemRelacaoProduto();
std::shared_ptr<TListagemRelatorio> ListagemSugestaoCompra();
std::shared_ptr<TListagemRelatorio> ListagemCompraAcumulada();
std::shared_ptr<TListagemRelatorio> ListagemListaFornecedor();
std::shared_ptr<TListagemRelatorio> ListagemProducao(TRelatorioProducao tipo);
void RegistrarRelatoriosCompra();
