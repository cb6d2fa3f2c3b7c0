#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 33: layout 32's run and data on an 86-line form at 12 characters per inch with a
// 1-column margin. A paper advance at every page head (also in the file), bank-slip
// instalments three by three in three rows at most, characters 2 and 3 of the CST, neither the
// tax-substitute IE nor the exit time, the observation at 98 columns.
TQuadroNota QuadroLayout33();

// The entry of layout code 33.
void ImprimeNFLayout33(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
