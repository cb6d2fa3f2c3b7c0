#pragma once

#include <memory>

class TListagemRelatorio;

// The commission listings: "ov_comissao_vendedor" (the commission screen's summary, by
// representative), "ov_comissao_vendedor_doc" (one representative's invoices, by issue date),
// "ov_comissao_vendedor_doc_quitado" and its "_resumo" (the receivable documents of invoices
// settled in the period, paid at the invoice's rate, per document or per representative).
std::shared_ptr<TListagemRelatorio> ListagemComissaoVendedor();
std::shared_ptr<TListagemRelatorio> ListagemComissaoVendedorDoc();
std::shared_ptr<TListagemRelatorio> ListagemComissaoQuitado(bool resumo);
void RegistrarRelatoriosComissao();
