#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 19: a form whose printing starts after a 22-column margin. The number at line 2, then a
// line feed the page's line count leaves out, so the rest of the page lands one physical line
// lower; the delivery address, exit date and time in the header, instalments three by three at
// lines 16 and 17, items from line 25 with their discount, the observation as one accent-free
// paragraph, and the order, client and representative at the foot. Form feeds go to the file
// ("Notas.txt") as well.
TQuadroNota QuadroLayout19();

// The frame's items, every item on its own line, with the invoiced value per unit (vun), the
// line's total at its sold value (nfivt) and the `colunas` a form adds.
QString SqlItensLayout19(const QString &colunas = QString());
// The frame's receivable instalments with their collection type ("CH/DH" for a cheque: fpgto).
QString SqlParcelasLayout19();

class TLayoutNota19 : public TLayoutNota
{
public:
    TLayoutNota19();

protected:
    // The discount's share of the sold total ("descontopct"; blank for a total of 0).
    void ImprimeItem() override;
    // The blank line between the last item and the observation, outside the fit test.
    void ImprimeListasProprias() override;
};

// The entry of layout code 19.
void ImprimeNFLayout19(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
