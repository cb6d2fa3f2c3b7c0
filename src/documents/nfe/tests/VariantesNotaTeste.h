#pragma once

// Variants of the reference notes shared by the writer's schema tests and the reader's round
// trip: one per item tax group, one per note group, and the protocol of an authorised note.

#include "documents/core/nfe_model/FisNFeClasses.h"

#include <functional>
#include <vector>

struct TVariante
{
    const char *nome;
    void (*preparar)(TNFe &, int);
    std::function<void(TNFe &, TImposto &)> ajuste; // on the first item's taxes
};

struct TVarianteNota
{
    const char *nome;
    void (*preparar)(TNFe &, int);
    std::function<void(TNFe &)> ajuste;
};

std::vector<TVariante> VariantesDosImpostos();
std::vector<TVarianteNota> VariantesDaNota();
// The protocol of an authorised note: the writer then makes nfeProc the root. Defined in the
// kit with the reference notes (the complement import tests write authorised notes too).
void Autorizar(TNFe &nfe);
