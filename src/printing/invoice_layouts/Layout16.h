#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// Layout 16: the condensed 10-pitch form with the header down to line 26, items from line 28,
// the instalments three by three from line 21 and the footer from line 70 to 89; grouped
// products print one line per grouping after the other items, and a "VV" sale tells its
// unconditional discount before the observation.
TQuadroNota QuadroLayout16();

class TLayoutNota16 : public TLayoutNota
{
public:
    TLayoutNota16();

    // The "VV" discount: what the items were sold for above their invoiced totals.
    double CalculaDesconto();
    // The current item into its grouping, at its "VV" values.
    bool AcumulaAgrupamento();
    using TLayoutNota::AcumulaAgrupamento;

protected:
    // A form of the same rules (grouped lines, the "VV" discount) on its own description.
    explicit TLayoutNota16(TQuadroNota quadro);
    // The empty line and " Desconto Incondicional : " with the discount; none without discount.
    QStringList LinhasDesconto() const;
    void AoAbrirItens() override;
    QStringList LinhasAntesObservacao() override;
    int ContaItemProprio() override;
    void ImprimeListasProprias() override;
    int LinhasListasProprias() const override;
    void LiberaListasProprias() override;

private:
    double desconto_ = 0;
};

// The entry of layout code 16.
void ImprimeNFLayout16(const TSQLNotasLayout &sql, const QString &observacao,
                       const QString &destino, bool avisar);
