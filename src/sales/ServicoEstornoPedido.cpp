/*
 * Turns an order back into a quotation in one transaction that is retried on conflict. The first
 * batch takes the locks and then reads the status, so the decision holds until the commit; the
 * second batch does all the writing.
 */
#include "sales/ServicoEstornoPedido.h"

#include "core/data/Conexao.h"
#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "sales/ReservaEstoque.h"
#include "sales/TravasPedido.h"

void EstornaPedidoVenda(int pedido, int empresa, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    RepeteSeConflito(b, [&] {
        TEscopoTransacaoEm transacao(b);
        TCommandBatch leitura(b);
        TTravasPedido travas;
        travas.Empresa = empresa;
        travas.Pedidos = {pedido};
        travas.Linhas = true;
        travas.ProdutosDosPedidos = true;
        travas.Adiciona(leitura);
        const Variant chave = VarArrayOf({Variant(empresa), Variant(pedido)});
        const int iStatus = leitura.Add(
            QStringLiteral("select coalesce(pvsta, '') from pv where pvempparcod = :0 and pvcod = "
                           ":1"),
            chave);
        leitura.Read();
        const Variant status = leitura.Value(iStatus);
        // The query coalesces a NULL status to '', so Null here can only mean that no row was
        // found.
        if (status.IsNull())
            throw Exception(QStringLiteral("Pedido não encontrado."));
        if (status.AsString() == QLatin1String("FT"))
            throw Exception(QStringLiteral("Pedido já foi Faturado."));
        TCommandBatch escrita(b);
        // The guard goes in before the order changes and the adjustment after it, because the
        // reservation is corrected by the difference between the two states. Moving either call
        // across the updates would lose that difference.
        AdicionaGuardaReservaPedido(escrita, empresa, pedido);
        escrita.Add(QStringLiteral("delete from pvs where pvspvempparcod =:0 and pvspvcod =:1 and "
                                   "(pvspvsta not in ('AP','NC','FT'))"),
                    chave);
        escrita.Add(QStringLiteral("update pv set pvsta='AP' where pvempparcod =:0 and pvcod =:1 "
                                   "and pvsta<>'FT' "),
                    chave);
        AdicionaAjusteReservaPedido(escrita, empresa, pedido);
        escrita.Execute();
        transacao.Confirmar();
    });
}
