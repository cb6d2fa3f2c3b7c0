#pragma once

#include "printing/invoice_layouts/Layout23.h"

// Layout 29: an 88-line form without margin on 23's run. The number in double width at lines 1
// and 83 (on a printer) and the invoice total in double width in both modes, the run's exit
// time, one bill block (the first instalment with the client's punctual-payment discount) and
// the reference line, items with their IPI rate and value, the vehicle's plate, who supplies the
// client on the last page.
TQuadroNota QuadroLayout29();

class TLayoutNota29 : public TLayoutNota23
{
public:
    TLayoutNota29();
    ~TLayoutNota29() override;

protected:
    // The vehicles of the selection ("vei").
    void AoLerSelecao() override;
    // The invoice's vehicle and its supply responsibility.
    void AoAbrirItens() override;
    // The bill block and the reference line (ImprimeDuplicatas of this form).
    void AposCabecalho() override;
    // The item's IPI rate and value.
    void ImprimeItem() override;

private:
    std::unique_ptr<TQuery> veiculo_;
};

// "Resp. Abast.: " by the client's supply responsibility (none counts as the client).
QString ResponsavelAbastecimentoNota(int nfparcod);

// The entry of layout code 29.
void ImprimeNFLayout29(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
