#pragma once

#include <memory>

class TListagemRelatorio;

// "ov_ext_conc_cartao_nao_conciliado" / "ov_ext_conc_cartao_conciliado": the card
// reconciliation's pending or reconciled documents, the same statement as the screen's page
// (ConsultaConcCartao) from the page's request, with the value, fee and net totals.
std::shared_ptr<TListagemRelatorio> ListagemConcCartao(bool conciliados);
// "ov_relacao_desconto_especial": the open discount requests the authorisation screen lists
// (by order and by item), narrowed by the request's period (the request's date), company,
// supervisor, seller, client group, sales area and locality.
std::shared_ptr<TListagemRelatorio> ListagemDescontoEspecial();
// "ov_fiscal_icms_credito_outorg": the granted ICMS credit of the period's exits, per invoice,
// CFOP and rate: the goods value of the lines whose tax group grants a credit
// (gtperccredicmsbenef above 0) and the credit at that rate.
std::shared_ptr<TListagemRelatorio> ListagemCreditoOutorgado();
// "ov_caixa_balcao", the print manager's "CAIXA_BALCAO": the documents the effectivation wrote
// on the day "P_DT" for the company "P_EMP", per collection type.
std::shared_ptr<TListagemRelatorio> ListagemCaixaBalcao();

void RegistrarRelatoriosConciliacao();
