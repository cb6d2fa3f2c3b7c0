#pragma once

#include <QString>

// Fiscal operation types: the two-letter codes of opnf.opnftopnfcod (table topnf), value 0 first.
enum class TTipoOperacao {
    BO,
    MP,
    SE,
    SR,
    AJ,
    CI,
    DC,
    DF,
    DO,
    AI,
    CF,
    VE,
    CO,
    VI,
    BE,
    TR,
    VV,
    EP,
    DB,
    CT,
    TF,
    ST,
    AV,
    EF,
    IM,
    IC
};

// The code of a type's value (0 … 25); empty outside that range. There is no way back from text.
QString TipoOperacaoParaTexto(int valor);
inline QString TipoOperacaoParaTexto(TTipoOperacao tipo)
{
    return TipoOperacaoParaTexto(static_cast<int>(tipo));
}
