#pragma once

#include <QString>

// What an approved basket proposal writes outside its own tables, for both the proposal screen
// and the approval screen: a new basket product registered from its items ("C") or the
// reference basket's composition and price replaced (any other value), and a production order
// of the basket. The proposal and its items are read from the database (what was saved), so the
// caller writes the header first, in the same transaction. Every routine runs inside the
// caller's transaction on dbvux() and raises on failure: the caller rolls it all back.
class TServicoCestaProposta
{
public:
    // The difference between the two screens: the proposal screen registers the main packaging
    // with volume 1 and the weights summed from the items, and recomputes the reference
    // basket's weights; the approval screen writes volume 0, weights 0 and leaves them.
    struct TOpcoes
    {
        bool PesosDaProposta = true;
    };

    // A quantity as a whole number: the nearest, halves to even (2.5 → 2, 3.5 → 4).
    static double QtdeInteira(double qtde);

    // "C": CadastrarCesta, otherwise AtualizarCestaReferencia. Returns the basket's code.
    static int RegistrarCesta(int proposta, int empresa, TOpcoes opcoes);
    // A new basket product from the company's basket defaults (the company's configuration is
    // required), its composition, the price row of the proposal's book (both sale prices the
    // items' list value × whole quantity) and the proposal naming it. Returns its code.
    static int CadastrarCesta(int proposta, int empresa, TOpcoes opcoes);
    // The reference basket's composition replaced by the items and its price in the proposal's
    // book set to their value. Returns its code.
    static int AtualizarCestaReferencia(int proposta, TOpcoes opcoes);

    // The production order ("AA") of `quantidade` baskets of the proposal's basket, its items
    // per basket at whole quantities, then the items' stock rows locked in product order and
    // their reservation recomputed (the open order now holds them). Returns the order's code.
    static int GerarOrdemProducao(int proposta, int empresa, double quantidade);

    // Proposal screen, "Produzir", in one transaction of its own: the proposal's row locked
    // and re-checked (approved, no live order), the items' stock rows locked in product order,
    // the stock critique under those locks and, when nothing is short, the order. A refusal or
    // a short stock writes nothing.
    struct TResultadoProducao
    {
        int Ordem = 0;
        QString Recusa;  // "Proposta ainda não foi aprovada." / "Proposta já enviada …"
        QString Critica; // the short items' lines
    };
    static TResultadoProducao Produzir(int proposta, int empresa, int quantidade);

    // Approval screen, one proposal in one transaction of its own: the row locked and still
    // pending (else "Proposta já aprovada ou excluída por outro usuário."), status "A" with the
    // user, the server's time and the action text, the basket, and the order when `produzir`
    // is above 0. Raises on failure with nothing written.
    static void AprovarProposta(int proposta, int empresa, int produzir, const QString &acao);

    static const QString MensagemJaEnviada;
};
