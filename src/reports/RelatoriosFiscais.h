#pragma once

#include <memory>

class TListagemRelatorio;

// The fiscal, transport and other listings: "ov_apura_piscofins_resumo",
// "ov_apuracao_icms_analitico", "ov_apuracao_ipi", "ov_fiscal_entradasaida_produto",
// "ov_rel_nf_serv", "ov_cte_saida", "ov_relacao_frete", "ov_posicao_carregamento",
// "ov_mapa_sep_consolidado", "ov_controle_acesso", "ov_contrato_verba"; "ov_anual_lavra" says it
// is not available yet.
std::shared_ptr<TListagemRelatorio> ListagemApuracaoPISCOFINS();
std::shared_ptr<TListagemRelatorio> ListagemApuracaoICMSAnalitico();
std::shared_ptr<TListagemRelatorio> ListagemApuracaoIPI();
std::shared_ptr<TListagemRelatorio> ListagemEntradaSaidaProduto();
std::shared_ptr<TListagemRelatorio> ListagemNFServico();
std::shared_ptr<TListagemRelatorio> ListagemCTeSaida();
std::shared_ptr<TListagemRelatorio> ListagemRelacaoFrete();
std::shared_ptr<TListagemRelatorio> ListagemPosicaoCarregamento();
std::shared_ptr<TListagemRelatorio> ListagemMapaSepConsolidado();
std::shared_ptr<TListagemRelatorio> ListagemControleAcesso();
std::shared_ptr<TListagemRelatorio> ListagemContratoVerba();
void RegistrarRelatoriosFiscais();
