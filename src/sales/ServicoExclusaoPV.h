#pragma once

#include <QString>

#include <functional>

class TDatabase;

// A screen's own refusal of a stored status (empty: the status allows it).
using TRecusaStatusPV = std::function<QString(const QString &sta)>;

// Deleting a saved desk order with a reason, without the screen: the checks the order screen
// makes before asking ("&Excluir") and the deletion the dialog "Confirma Exclusão" confirms.
class TServicoExclusaoPV
{
public:
    // The refusals on the stored status: "MP" without ALTERAR_PEDIDO_MAPEADO, "MT" without
    // ALTERAR_PEDIDO_MONTADO, "FT", and an order that a live order refers to. Raises Exception
    // with the screen's text; an order that does not exist or is already deleted is refused too.
    static void VerificaExclusao(int pedido, int empresa);

    // One transaction (the caller's when it holds one) on `banco` (the shared connection when
    // null): locks the order, its client and its products' stock rows in the program's order
    // (TTravasPedido), repeats the refusals on the status stored now (an order mapped, loaded or
    // billed meanwhile is refused), marks the order deleted with the reason and the text
    // (AdicionaExclusaoPedidoVenda: client's last order, discount requests) and releases what its
    // lines held from the kept reservation of its products. A failure writes nothing and raises; a
    // deadlock or serialization refusal of a transaction of its own is repeated once.
    // `recusaStatus`, when given, is the calling screen's rule on the stored status in place of
    // the desk's ("MP", "MT", "FT"); a missing, deleted or referred-to order is refused always.
    static void Excluir(int pedido, int empresa, int motivo, const QString &texto,
                        TDatabase *banco = nullptr, const TRecusaStatusPV &recusaStatus = {});
};
