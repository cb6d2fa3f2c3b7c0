#pragma once

#include <QString>

// Deleting a saved desk order with a reason, without the screen: the checks the order screen
// makes before asking ("&Excluir") and the deletion the dialog "Confirma Exclusão" confirms.
class TServicoExclusaoPV
{
public:
    // The refusals on the stored status: "MP" without ALTERAR_PEDIDO_MAPEADO, "MT" without
    // ALTERAR_PEDIDO_MONTADO, "FT", and an order that a live order refers to. Raises Exception
    // with the screen's text; an order that does not exist or is already deleted is refused too.
    static void VerificaExclusao(int pedido, int empresa);

    // One transaction (the caller's when it holds one): locks the pv row, repeats the refusals on
    // the status stored now (an order mapped, loaded or billed meanwhile is refused), marks the
    // order deleted with the reason and the text (ExcluirPedidoVenda: client's last order,
    // discount requests) and recomputes the reservation of its products under the stock locks.
    // A failure writes nothing and raises.
    static void Excluir(int pedido, int empresa, int motivo, const QString &texto);
};
