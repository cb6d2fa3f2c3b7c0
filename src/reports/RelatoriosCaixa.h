#pragma once

#include <memory>

class TListagemRelatorio;

// "ov_extrato_caixa": the cash statement's movements by register, with credits, debits and the
// register's running balance from its balance before the period.
std::shared_ptr<TListagemRelatorio> ListagemExtratoCaixa();
// "ov_extrato_caixa_resumo": the same movements summed per register and account.
std::shared_ptr<TListagemRelatorio> ListagemExtratoCaixaResumo();
// "ov_extrato_cx_layout_II": the same movements by account group, optionally only the debits or
// only the credits ("P_VISAO").
std::shared_ptr<TListagemRelatorio> ListagemExtratoCaixaLayout2();
// "ov_creceb_resumo": the open receivables of the request counted and summed per presentation.
std::shared_ptr<TListagemRelatorio> ListagemCRecebResumo();
// The cash and finance reports the program draws itself.
void RegistrarRelatoriosCaixa();
