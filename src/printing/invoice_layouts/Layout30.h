#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 30: a 12-pitch form with an 18-column margin, the number in double width at the top
// and in the stub at line 81, accent-free names and addresses, four instalments two by two at
// lines 20 and 21, items from line 26 followed by a blank line outside the count, the footer
// from line 56 with the order, its date, the CFOPs of a mixed invoice and the seller. Page heads
// and form feeds go to the file ("Notas.txt") as well.
TQuadroNota QuadroLayout30();

class TLayoutNota30 : public TLayoutNota
{
public:
    TLayoutNota30();

protected:
    // The recipient's texts without accents; the CFOP list of a mixed invoice.
    void AoAbrirItens() override;
    // The carrier's, the trade name's and the seller's texts without accents.
    void ImprimeRodape(int modo) override;
    // The blank line after the last item, outside the fit test and the line count.
    void ImprimeListasProprias() override;
};

// The entry of layout code 30.
void ImprimeNFLayout30(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
