#pragma once

#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "platform/rtl/Exceptions.h"

// A screen handler's work, its errors shown as warnings (an abort stays silent); the order
// screens' header handlers run their lookups and checks through it.
template <class Acao> void Protegido(Acao acao)
{
    try {
        acao();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}
