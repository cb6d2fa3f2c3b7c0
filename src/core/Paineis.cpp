/*
 * Keeps a linked list of panels keyed by name. Adding looks the name up first, so names stay
 * unique and the head changes just for a new name.
 */
#include "core/Paineis.h"

#include "platform/ui/Panel.h"

TipoPainel *LocalizaPainel(TipoPainel *lista, TPanel *painel)
{
    if (!painel)
        return nullptr;
    const QString nome = painel->Name();
    for (TipoPainel *entrada = lista; entrada; entrada = entrada->proximo)
        if (entrada->nome == nome)
            return entrada;
    return nullptr;
}

void AdicionaPainel(TipoPainel *&lista, TPanel *painel)
{
    if (!painel)
        return;
    if (TipoPainel *entrada = LocalizaPainel(lista, painel)) {
        // The entry can outlive its panel, leaving a null QPointer, so a new panel of that name
        // takes its place.
        entrada->painel = painel;
        entrada->nome = painel->Name();
        return;
    }
    auto *entrada = new TipoPainel;
    entrada->painel = painel;
    entrada->nome = painel->Name();
    entrada->proximo = lista;
    lista = entrada;
}
