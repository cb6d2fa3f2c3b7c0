// TFormPVvarejo after a save: the approved order billed and printed, the screen shown again.
#include "sales/FormPVvarejo.h"

#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/FaturamentoPVVarejo.h"
#include "sales/GravacaoPVVarejoTela.h"

void TFormPVvarejo::FaturaPedidoGravado(const TResultadoGravacaoPVVarejo &resultado)
{
    const TPedidoFaturamentoPVVarejo p = FaturamentoPedidoGravadoPVVarejo(
        resultado, *QueryPV, OperacaoPedido, Sessao.CodigoEmpresa, Sessao.CodigoUsuario);
    TFaturamentoPVVarejo faturamento(p);
    faturamento.AoFaturar = [this, &p](const TChaveNotaPV &) {
        UltimoPedidoFaturado = p.Pedido;
        if (UsaEfetivacao)
            AbreEfetivacaoPedido();
    };
    faturamento.LimpaTela = [this] { AbrePedido(0, Sessao.CodigoEmpresa); };
    const TResultadoFaturamentoPVVarejo r = faturamento.Executa();
    MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), resultado.Pedido, Sessao.CodigoUsuario);
    // An order whose billing failed is shown back in "AA".
    if (r.Finalizado && !r.Faturado)
        AbrePedido(resultado.Pedido, Sessao.CodigoEmpresa);
}
