#pragma once

// The database side of the fiscal confrontation: the current company's notes of the run's period
// turned into summaries of ListaBanco through AcumulaNota.

#include "NotaConfronto.h"

#include "platform/rtl/Variant.h"

// The run's period as the statements compare it (:0 the first day at 00:00:00, :1 the last at
// 23:59:59) and the current company (:2).
Variant ParametrosPeriodo(const TConfrontoFiscal &confronto);

// Entry notes item by item (values from the item's columns, the ICMS value computed from the
// rate, in ascending order of the items' other amounts), then the company's freight bills.
void LeBancoEntradas(TConfrontoFiscal &confronto);

// Exit notes item by item: the items of a note by rate descending and product, an item without
// ICMS in the summary of the note's highest rate. PRN leaves cancelled notes out; RTF reads them
// with status "EX", with the day and the partner's state ("Lendo Banco de Dados...").
void LeBancoSaidasPRN(TConfrontoFiscal &confronto);
void LeBancoSaidasRTF(TConfrontoFiscal &confronto);
