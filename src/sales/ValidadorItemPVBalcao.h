#pragma once

#include "sales/ValidadorItemPV.h"

#include <QString>

// The counter order's own item rules (TFormPVBalcao), beside the desk's TValidadorItemPV whose
// line (TLinhaItemPV), bands, flexible-balance check and texts they share. GUI-free: the
// screen gathers the line and asks, shows the text, focuses the edit.
//
// In TLinhaItemPV the counter reads: EstoqueGerencial "Est. Loja 1", EstoqueContabil "Est. Loja
// 2", EstoqueReservado what the order already serves of the product and packaging,
// TravaSemEstoque / TravaSemEstoqueCont the two store rules as the company's conf row holds
// them now, StatusPedido the status chosen for the order, StatusOperacao the operation's stock
// status ("G" Loja I, "C" Loja II, "GC" both).

// A pre-authorised discount (descontopv) available to the order: code 0 when none.
struct TDescontoEspecialPV
{
    int Codigo = 0;
    double Percentual = 0;
};

// The available ('D') pre-authorised discount for client, seller and plan: a row whose code is
// 0 matches any; the row naming the most of the three comes first, the newest on a tie.
TDescontoEspecialPV DescontoEspecialDisponivel(int cliente, int vendedor, int plano);

struct TDescontoItemBalcao
{
    bool NaoPermitido = false;
    QString Aviso;            // a band's warning, shown before the refusal
    int DescontoEspecial = 0; // the pre-authorised discount that allows it (pvdescpvcod)
};

class TValidadorItemPVBalcao
{
public:
    // The applied discount against the allowed one, or the band of the quantity when the line
    // carries one (DescQtdeCod > 0). `especial` is consulted only without a band and above the
    // allowed discount.
    static TDescontoItemBalcao DescontoNaoPermitido(const TLinhaItemPV &linha,
                                                    const TDescontoEspecialPV &especial);
    // An increase (negative applied discount) beyond "%Aum".
    static bool AumentoNaoPermitido(const TLinhaItemPV &linha);
    // "%Desc.Permitido", "%Desc.Aplicado", the two prices and the minimum and maximum prices.
    static QString TextoLimitesDesconto(const TLinhaItemPV &linha);
    // "OK" or the store's text: the quantity less what the order already serves against the
    // store of the operation, with the rules as the conf row holds them now; a quotation passes.
    static QString VerificaRegraEstoqueLoja(const TLinhaItemPV &linha);
    // Empty, or "Este produto precisa ter estoque!" / "Estoque insuficiente!" (information, on
    // the quantity): the store's stock against the whole quantity, skipped with cuts and for a
    // quotation.
    static QString VerificaEstoqueDisponivel(const TLinhaItemPV &linha);
    // Empty or the store's text: the whole quantity against the stores with the rules read when
    // the screen was created (`regraLoja1`, `regraLoja2`); a quotation passes.
    static QString ValidaEstoqueLoja(const TLinhaItemPV &linha, bool regraLoja1, bool regraLoja2);

    static const QString TextoLoja1;
    static const QString TextoLoja2;
};
