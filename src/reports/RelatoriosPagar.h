#pragma once

#include <memory>

class TListagemRelatorio;

// The payables listings: "ov_conta_pag_quitada", "ov_conta_pag_centro_custo" and
// "ov_conta_pag_grupo_conta".
std::shared_ptr<TListagemRelatorio> ListagemCPagQuitada();
// "ov_conta_pag_aberto": the payables not settled, by date type, partner, launching user,
// situation on the server's date, account, collection, cost centre and approval; the numbers,
// value and observation looked for as typed.
std::shared_ptr<TListagemRelatorio> ListagemCPagAberto();
// By the payables' split: by cost centre, or (`grupo`) by account group.
std::shared_ptr<TListagemRelatorio> ListagemCPagRateio(bool grupo);
// "ov_cpag_resumo": the payables' count and value per presentation.
std::shared_ptr<TListagemRelatorio> ListagemCPagResumo();
void RegistrarRelatoriosPagar();
