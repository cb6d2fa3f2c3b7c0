#pragma once

#include <memory>

class TListagemRelatorio;

// The listings the stock and transport screens request: the inventory of a stock count
// ("ov_inventario", its counts beside the stock) and its count sheet
// ("ov_contagem_estoque_inventario", the products to count with a blank column to write in).

std::shared_ptr<TListagemRelatorio> ListagemInventario();
// A product's raw materials and cost items ("ov_composicao_pro").
std::shared_ptr<TListagemRelatorio> ListagemComposicaoProduto();
// The products with stock pending release ("ov_relacao_estoque_pendente").
std::shared_ptr<TListagemRelatorio> ListagemEstoquePendente();
// The goods transferred between two companies in a period ("ov_consulta_transf_mercadoria").
std::shared_ptr<TListagemRelatorio> ListagemConsultaTransferencia();
// The mirror of a blind check of a received invoice ("ov_ficha_entrada_cega").
std::shared_ptr<TListagemRelatorio> ListagemFichaEntradaCega();
// A stock adjustment's items ("ov_ajuste_estoque").
std::shared_ptr<TListagemRelatorio> ListagemAjusteEstoque();
std::shared_ptr<TListagemRelatorio> ListagemContagemInventario();
void RegistrarRelatoriosEstoqueTransporte();
