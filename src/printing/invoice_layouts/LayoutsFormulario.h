#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

#include <QHash>
#include <QPair>

// The pre-printed invoice forms of 88 lines with the number line at the foot.

// Layout 13: the header down to line 15, three instalment lines from 18 whatever the count,
// items from line 23 each followed by the classification lines of its batches, the footer from
// line 57 and the number line at 83. The form's carrier is the invoice's (nftranspcod, else the
// driver nfmotcod) within its loading.
TQuadroNota QuadroLayout13();

class TLayoutNota13 : public TLayoutNota
{
public:
    TLayoutNota13();

protected:
    void AoLerSelecao() override;
    // "Classificacao: " and the classification of each batch of the current item.
    QStringList LinhasAposItem() override;

private:
    // By invoice and item line, the batches' classifications.
    QHash<QPair<int, int>, QStringList> classificacoes_;
};

// The entry of layout code 13.
void ImprimeNFLayout13(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
