/*
 * Decides whether an order may be deleted and carries the deletion out. The same refusal routine
 * serves an early check without locks and the real deletion, which repeats the decision on values
 * read after its locks. The deletion then releases the reserved stock around the order's own
 * writes and commits, and a conflict restarts the whole attempt.
 */
#include "sales/ServicoExclusaoPV.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "sales/ReservaEstoque.h"
#include "sales/RotinasPedido.h"
#include "sales/TravasPedido.h"
#include "shell/ModeloPrivAcaoUsuario.h"

namespace {

const QString SqlStatus =
    QStringLiteral("select coalesce(pvsta, '') from pv where pvcod = :0 and pvempparcod = :1");
// One live referring order is enough to refuse, and its code goes into the message, hence the
// limit of 1.
const QString SqlReferente =
    QStringLiteral("select pvcod from pv where pvsta <> 'EX' and pvrefpvcod = :0 limit 1");

// The refusals on the stored status (Null: no such order) and on a live order referring to it.
void Recusa(const Variant &status, int referente, const TRecusaStatusPV &recusaStatus = {})
{
    if (status.IsNull() || status.IsEmpty())
        throw Exception(QStringLiteral("Pedido não encontrado."));
    const QString sta = status.AsString();
    if (sta == QLatin1String("EX"))
        throw Exception(QStringLiteral("Pedido já foi excluído."));
    // A caller's rule replaces the status tests below instead of adding to them. With the
    // counter's rule an 'MT' order passes without the privilege asked for here, while a missing or
    // already deleted order is refused in both cases.
    if (recusaStatus) {
        if (const QString recusa = recusaStatus(sta); !recusa.isEmpty())
            throw Exception(recusa);
    } else {
        if (sta == QLatin1String("MP") &&
            !ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoAlterarPedidoMapeado))
            throw Exception(QStringLiteral(
                "Pedido já foi Separado. Solicite ao supervisor a exclusão do pedido."));
        if (sta == QLatin1String("MT") &&
            !ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoAlterarPedidoMontado))
            throw Exception(QStringLiteral(
                "Pedido já foi Carregado. Solicite ao supervisor a exclusão do pedido."));
        if (sta == QLatin1String("FT"))
            throw Exception(QStringLiteral("Pedido já foi Faturado."));
    }
    // 0 stands for no referring order. This comes after the status tests, so a billed order that
    // is also referred to reports the billing.
    if (referente > 0)
        throw Exception(QStringLiteral("Este pedido esta referenciado ao pedido: ") +
                        QString::number(referente) +
                        QStringLiteral("\r\nÉ necessário primeiro excluir o pedido referenciado."));
}

// One attempt: the begin and the locks (the order, its client, its products' stock rows) with
// what is decided under them in one round trip; the writes and the commit in another.
void ExcluiUmaVez(TDatabase &banco, int pedido, int empresa, int motivo, const QString &texto,
                  const TRecusaStatusPV &recusaStatus)
{
    TEscopoTransacaoEm transacao(banco);
    TCommandBatch leitura(banco);
    TTravasPedido travas;
    travas.Empresa = empresa;
    travas.Pedidos = {pedido};
    travas.ClientesDosPedidos = true;
    travas.ProdutosDosPedidos = true;
    // The locks must be queued before the reads: a status or reference read ahead of them could
    // change before the writes.
    travas.Adiciona(leitura);
    const Variant chave = VarArrayOf({Variant(pedido), Variant(empresa)});
    const int iStatus = leitura.Add(SqlStatus, chave);
    const int iReferente = leitura.Add(SqlReferente, pedido);
    const int iProdutos = leitura.Add(
        QStringLiteral("select count(*) from pvi where pvipvcod = :0 and pvipvempparcod = :1"),
        chave);
    leitura.Read();
    Recusa(leitura.Value(iStatus),
           leitura.Value(iReferente).IsNull() ? 0 : leitura.Value(iReferente).AsInteger(),
           recusaStatus);
    // What the order's lines held of the kept reservation is released by difference.
    TCommandBatch escrita(banco);
    // An order without lines holds no reservation, so guard and adjustment are both left out. They
    // work as a pair around the deletion: the first needs the state before it, the second the
    // state after it.
    const bool temLinhas = leitura.Value(iProdutos).AsInteger() > 0;
    if (temLinhas)
        AdicionaGuardaReservaPedido(escrita, empresa, pedido);
    AdicionaExclusaoPedidoVenda(escrita, pedido, empresa, motivo, texto, Sessao.CodigoUsuario);
    if (temLinhas)
        AdicionaAjusteReservaPedido(escrita, empresa, pedido);
    escrita.Execute();
    transacao.Confirmar();
}

} // namespace

void TServicoExclusaoPV::VerificaExclusao(int pedido, int empresa)
{
    const Variant status = RetornaValorSQL(
        QStringLiteral("select coalesce(pvsta, '') as pvsta, 1 from pv where pvcod = :0 and "
                       "pvempparcod = :1"),
        VarArrayOf({Variant(pedido), Variant(empresa)}));
    // The constant 1 in the second column tells a found row from no row, whatever the status
    // holds.
    const bool existe = status[1].AsInteger() == 1;
    // No rule is passed, so the default status tests apply. Nothing is locked here, so the answer
    // may be out of date by the time Excluir runs and decides again.
    Recusa(existe ? status[0] : Variant::Null(), RetornaValorSQL(SqlReferente, pedido).AsInteger());
}

void TServicoExclusaoPV::Excluir(int pedido, int empresa, int motivo, const QString &texto,
                                 TDatabase *banco, const TRecusaStatusPV &recusaStatus)
{
    TDatabase &b = banco ? *banco : dbvux();
    // Each retry calls `recusaStatus` again with the newly read status, so the rule should have no
    // side effects.
    RepeteSeConflito(b, [&] { ExcluiUmaVez(b, pedido, empresa, motivo, texto, recusaStatus); });
}
