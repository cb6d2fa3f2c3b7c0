#pragma once

#include <memory>

class TListagemRelatorio;

// The receivables reports the program draws: documents open (plain, and for collection with
// its spreadsheet form) and paid (plain, and by managerial account).
std::shared_ptr<TListagemRelatorio> ListagemCRecebAberto(bool cobranca, bool excel);
std::shared_ptr<TListagemRelatorio> ListagemCRecebQuitada(bool contabil);
void RegistrarRelatoriosReceber();
