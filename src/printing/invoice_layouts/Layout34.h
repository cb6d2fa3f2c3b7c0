#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 34: layout 32's form and queries with the number a line higher (line 1) and the
// municipality line at 17, an ESC J 5 feed at every page head in both modes, the items from 29;
// the bank slips three a row at 22, the first row after 2 blanks and the others after 4, four
// rows at most; the carrier's CNPJ as FormataCPFCNPJ gives it, also for no carrier. The text file
// gets no set-up, no form feed and no print state. 35 to 40 start from it.
TQuadroNota QuadroLayout34();

// The entry of layout code 34.
void ImprimeNFLayout34(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
