#pragma once

#include <QString>

// Discount authorisation requests (table descpv): a seller who gives more discount than the
// price rules allow files a request for the whole order ("P") or for one item ("I"); the order
// is saved blocked until an authoriser gives an opinion, or a supervisor grants them on the
// spot. A request is open while it is pending (no opinion user) or denied.
class TServicoAutorizacaoDesconto
{
public:
    enum TTipoAutorizacao { taPedido = 0, taItem = 1 };

    // Replaces the order's order-level requests by a new one; returns its code.
    static int RequisitarDescontoPedido(int pedido, double descontoPermitido,
                                        double descontoSolicitado, double valorMinimo,
                                        double valorMinimoSolicitado);
    // Replaces the order's request for the item (product and sequence) by a new one; returns its
    // code.
    static int RequisitarDescontoItem(int pedido, int produto, int sequencia,
                                      double descontoPermitido, double descontoSolicitado);
    // Writes one pending request stamped with the logged user and the workstation's date and
    // time; the action text tells what it is for. Returns its code; a database error is raised
    // again as a plain error with the same text.
    static int InserirRequisicao(TTipoAutorizacao tipo, int pedido, int produto, int sequencia,
                                 double descontoPermitido, double descontoSolicitado,
                                 double valorMinimo, double valorMinimoSolicitado);
    // The supervisor's concession on every request of the order ("CONCESSAO").
    static void Conceder(int pedido, int usuario);
    static void ExcluirRequisicoesPedido(int pedido);
    static void ExcluirRequisicoesItem(int pedido, int produto);
    // Code of an open order-level request; 0 when none.
    static int RequisicaoPendentePedido(int pedido);
    // An open item request whose line is still on the order.
    static bool ExisteRequisicaoPendenteItem(int pedido);
    // Their statements (":0" the order; a request code, no row when none), for callers that
    // read them in a batch of their own.
    static QString SqlRequisicaoPendentePedido();
    static QString SqlRequisicaoPendenteItem();
    // 2 some request pending, 1 none pending but some denied, 0 clear; item requests count only
    // while their product is still an item of the order.
    static int SituacaoAutorizacao(int pedido);
    // "P" for taPedido, "I" for taItem.
    static QString TipoAutorizacaoParaTexto(int tipo);
};
