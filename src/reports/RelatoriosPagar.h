#pragma once

#include <memory>

class TListagemRelatorio;

// The payables listings: "ov_conta_pag_quitada", "ov_conta_pag_centro_custo" and
// "ov_conta_pag_grupo_conta".
std::shared_ptr<TListagemRelatorio> ListagemCPagQuitada();
// By the payables' split: by cost centre, or (`grupo`) by account group.
std::shared_ptr<TListagemRelatorio> ListagemCPagRateio(bool grupo);
// "ov_cpag_resumo": the payables' count and value per presentation.
std::shared_ptr<TListagemRelatorio> ListagemCPagResumo();
void RegistrarRelatoriosPagar();
