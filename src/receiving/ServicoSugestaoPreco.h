#pragma once

#include <QString>

class TCommandBatch;

// The sale-price suggestions of an entry (nfisugpr): one row per item at its last save. Created
// for an entry, it removes the rows of its earlier saves; the save writes the new ones item by
// item (InsereSugestao).
class TServicoLancarSugestaoPreco
{
public:
    explicit TServicoLancarSugestaoPreco(int nfcod);

    // The suggestion of one item: the costs before the entry (stock row), the current margin and
    // price of price book 1 and the price that keeps that margin with the item's new accounting
    // unit cost. No row for a product without a stock row or a price in book 1. Added to
    // `lote` when given, else run at once.
    static void InsereSugestao(int nfcod, int seq, int produto, int uvecod,
                               double custoRealUnitario, int empresa,
                               TCommandBatch *lote = nullptr);

private:
    int nfcod_;
};
