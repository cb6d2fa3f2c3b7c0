#pragma once

class TFormCestaProp;

// "Salv.Como" of the basket proposal screen: a new proposal as a copy of the one shown, on the
// screen's own datasets. The header is left inserting with the source's values (code 0) and the
// items cached, repriced at today's prices for the copied price book, user, client (0 for a
// prospective one), payment plan and collection type; an item whose main sales unit is not for
// sale or that has no stock row in the company is left out. Nothing is written until the user
// saves the new proposal.
class TServicoCestaPropCopiarProposta
{
public:
    // Refuses a header being inserted or edited and a proposal without items (Exception).
    explicit TServicoCestaPropCopiarProposta(TFormCestaProp *tela);

    void Executar();

private:
    TFormCestaProp *tela_;
    int proposta_;
};
