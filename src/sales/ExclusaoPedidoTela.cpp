/*
 * Lets a deletion go on to the reason dialog only when no other user is editing the order, and
 * otherwise names that user in a message.
 */
#include "sales/ExclusaoPedidoTela.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Form.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/FormExc.h"
#include "sales/RotinasPedido.h"

bool ExcluiPedidoPeloDialogo(TDataSource *pedido, int pvcod)
{
    if (!PedidoLivreParaEdicao(pvcod)) {
        // The holder's code comes from the edit record and is turned into a name through par.
        MostraMensagem(
            QStringLiteral("Exclusão Rejeitada. Pedido está sendo manipulado pelo usuário :") +
                RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                UsuarioEditandoRegistro(QStringLiteral("pedido"), pvcod))
                    .AsString() +
                QStringLiteral("!"),
            MENS_INFORMACAO);
        return false;
    }
    MostraExclusaoComMotivo(QStringLiteral("formpv"), pedido);
    return true;
}
