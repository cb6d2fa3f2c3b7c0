#pragma once

#include <QString>

// The kind of a product's supplier in a company (fpe.fpetipo): "P" principal, "A" alternative.
enum TTipoFPE { tfPrincipal, tfAlternativo };

// "P" or "A"; an ordinal outside the two gives ''.
QString TipoFPEParaTexto(TTipoFPE tipo);
// The kind of "P"/"A" in any case; an unknown text gives tfPrincipal with encontrado false.
TTipoFPE TextoParaTipoFPE(const QString &texto, bool &encontrado);
// The ordinal: 0 or 1.
int TipoFPEParaInteiro(TTipoFPE tipo);
// 0 and 1 give the two kinds; any other integer tfPrincipal with encontrado false.
TTipoFPE InteiroParaTipoFPE(int valor, bool &encontrado);
