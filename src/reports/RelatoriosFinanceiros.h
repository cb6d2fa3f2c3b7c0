#pragma once

#include <memory>

class TListagemRelatorio;

// "ov_historico_titulos": the documents of the filters with their status history.
std::shared_ptr<TListagemRelatorio> ListagemHistoricoTitulos();
// "ov_consulta_faturado_x_financeiro": invoices of the period beside their receivable titles.
std::shared_ptr<TListagemRelatorio> ListagemFaturadoXFinanceiro();
// "ov_demonstrativo_fluxo_caixa": realised and forecast in and out by day, month or year, and
// the balance carried.
std::shared_ptr<TListagemRelatorio> ListagemFluxoCaixa();
// "ov_debito_credito": each representative's debit/credit over the period (f_calc_debcred).
std::shared_ptr<TListagemRelatorio> ListagemDebitoCredito();
// "ov_demonstrativo_conta": credits, debits and balance of the cash movements per account.
std::shared_ptr<TListagemRelatorio> ListagemDemonstrativoConta();
void RegistrarRelatoriosFinanceiros();
