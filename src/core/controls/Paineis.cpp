/*
 * Finds and registers panels in the caller's list, matching them by name and not by pointer.
 */
#include "core/controls/Paineis.h"

#include "platform/ui/Panel.h"

TipoPainel *LocalizaPainel(TListaPaineis &lista, TPanel *painel)
{
    if (!painel)
        return nullptr;
    const QString nome = painel->Name();
    for (TipoPainel &entrada : lista)
        if (entrada.nome == nome)
            return &entrada;
    return nullptr;
}

void AdicionaPainel(TListaPaineis &lista, TPanel *painel)
{
    if (!painel)
        return;
    if (TipoPainel *entrada = LocalizaPainel(lista, painel)) {
        // Updated in place, so a panel recreated under the same name keeps its position and gets
        // no second entry.
        entrada->painel = painel;
        entrada->nome = painel->Name();
        return;
    }
    lista.push_front(TipoPainel{painel, painel->Name()});
}
