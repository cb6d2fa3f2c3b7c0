#pragma once

#include <memory>

class TListagemRelatorio;

// The anticipation screen's lists of one kind of title (0 cheque, 1 bank slip, 2 card), as its
// tabs select them: "ov_ant_tit_antecipar_<kind>" the open titles that can be anticipated,
// "ov_ant_tit_antecipado_<kind>" the anticipated ones with their rate, days, interest, card fee
// and net value.
std::shared_ptr<TListagemRelatorio> ListagemAntecipacao(int tipoTitulo, bool antecipados);
// The six reports of the anticipation screen.
void RegistrarRelatoriosAntecipacao();
