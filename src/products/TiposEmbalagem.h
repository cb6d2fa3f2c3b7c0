#pragma once

#include <QString>

// The kind of a packaging (uve.uvetipo): "P" the product's principal packaging, "A" an
// alternative one.
enum TTipoEmbalagem { tePrincipal, teAlternativa };

// "P" or "A"; an ordinal outside the two gives ''.
QString TipoEmbalagemParaTexto(TTipoEmbalagem tipo);
