#pragma once

// What the tests of the entry screen share whatever their data: a product's box packing and
// closing the screen a test left open.
#include "core/tests/ValidacaoTestSupport.h"

#include "platform/db/TQuery.h"
#include "receiving/FormNF.h"

namespace entrada_teste {

// A new box packing of `produto` holding `mult` units, sold and received in; its code.
inline int EmbalagemCaixa(int produto, int mult)
{
    return RetornaValorSQL(
               QStringLiteral("insert into uve_base (uveprocod, uvetipo, uvedes, uveun, "
                              "uvemult, uvedispven, uvedispentr) values (:0, 'P', "
                              "'CX', 'CX', :1, 'S', 'S') returning uvecod"),
               VarArrayOf({produto, mult}))
        .AsInteger();
}

// The entry screen a test left open, closed without saving what it was editing.
inline void FechaTelaNF()
{
    if (FormNF && FormNF->QueryNF->State() != dsBrowse)
        FormNF->QueryNF->Cancel();
    delete FormNF.data();
}

} // namespace entrada_teste
