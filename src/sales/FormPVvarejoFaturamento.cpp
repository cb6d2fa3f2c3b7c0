// TFormPVvarejo after a save: the approved order billed and printed, the screen shown again.
#include "sales/FormPVvarejo.h"

#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/FaturamentoPVVarejo.h"

void TFormPVvarejo::FaturaPedidoGravado(const TResultadoGravacaoPVVarejo &resultado)
{
    TPedidoFaturamentoPVVarejo p;
    p.Empresa = Sessao.CodigoEmpresa;
    p.Pedido = resultado.Pedido;
    p.Usuario = Sessao.CodigoUsuario;
    p.Status = resultado.Status;
    if (QueryPV->Active() && !QueryPV->IsEmpty() &&
        QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() == resultado.Pedido) {
        p.Status = QueryPV->FieldByName(QStringLiteral("pvsta")).AsString();
        p.Cliente = QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
        p.TipoCobranca = QueryPV->FieldByName(QStringLiteral("pvtccod")).AsInteger();
        p.Plano = QueryPV->FieldByName(QStringLiteral("pvppcod")).AsInteger();
    }
    p.StatusOperacao = OperacaoPedido.Status;
    p.EspecieOperacao = OperacaoPedido.Especie;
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
