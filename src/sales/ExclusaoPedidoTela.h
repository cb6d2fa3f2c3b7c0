#pragma once

class TDataSource;

// "&Excluir" of the order screens that delete through the reason dialog (the approval and the
// counter/wholesale screens): an order another user holds is refused ("Exclusão Rejeitada.
// Pedido está sendo manipulado pelo usuário :" + his name + "!"); a free one goes to the
// dialog with key "formpv", which deletes it under its lock (the stored-status refusals, the
// reservation released) in one transaction. False when the order was refused before the
// dialog; the caller then shows the order as it is.
bool ExcluiPedidoPeloDialogo(TDataSource *pedido, int pvcod);
