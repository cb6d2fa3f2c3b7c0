#pragma once

#include "fiscal/listings/ListagemCFOP.h"

#include <map>
#include <tuple>

// "REGISTRO DE SAÍDAS - POR ITEM E CFOP": the exits of a company in a period summed by month of
// issue, CFOP and item (the item text, so "10" comes before "9"), with the ICMS base and the
// ICMS at the TARE rate, and a grand total; 122 wide, no margin. Items of CFOP 5201, 5202,
// 6201 and 6202 are left out, and so is an invoice whose party has no municipality row (a
// client's delivery municipality, another party's own).
class TListagemItemCFOP : public TListagemPeriodo
{
protected:
    void LeDados() override;
    QStringList LinhasCabecalho() const override;
    void ImprimeCorpo() override;
    QStringList LinhasTotal() const override;
    void Libera() override;

private:
    struct TValores
    {
        double Base = 0;
        double ICMSTare = 0;
    };
    // Year, month, CFOP, item.
    using TChave = std::tuple<int, int, int, QString>;

    std::map<TChave, TValores> grupos_;
    TValores total_;
};
