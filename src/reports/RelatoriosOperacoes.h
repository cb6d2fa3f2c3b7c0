#pragma once

#include <memory>

class TListagemRelatorio;

// The listings of the operation screens' "Imprimir": the purchase orders the order query lists
// ("ov_relacao_pedido_compra"), the documents of a loading being effectivated
// ("ov_demonstrativo_efetivacao"), the separation map of one invoice ("ov_mapa_sep_nf", from the
// other-invoices and the future-delivery screens) and the chart of managerial accounts
// ("ov_contas_gerenciais").

std::shared_ptr<TListagemRelatorio> ListagemRelacaoPedidoCompra();
std::shared_ptr<TListagemRelatorio> ListagemDemonstrativoEfetivacao();
std::shared_ptr<TListagemRelatorio> ListagemMapaSeparacaoNota();
std::shared_ptr<TListagemRelatorio> ListagemContasGerenciais();
void RegistrarRelatoriosOperacoes();
