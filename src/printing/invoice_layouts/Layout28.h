#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 28: a 68-line form without margin and without instalment rows. Items from line 22 by
// segment and packaging description, the observation right after them counted with the items,
// " Continua " at 31, the footer from line 34 with the order's payment plan and collection type
// and, when an item's stock row is flagged (estsif 'S'), the company's inspection text.
TQuadroNota QuadroLayout28();

class TLayoutNota28 : public TLayoutNota
{
public:
    TLayoutNota28();

protected:
    // The company's inspection text ("textosif") when a product of the invoice is flagged.
    void AoAbrirItens() override;
};

// The entry of layout code 28.
void ImprimeNFLayout28(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
