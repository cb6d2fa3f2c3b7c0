/*
 * Turns the filled-in lists and flags into select-for-update statements whose rows are of no
 * interest, only their locks. Adiciona queues both halves in a batch and Trava sends that batch
 * itself. The halves called separately must keep the same sequence, orders first and stock last,
 * or two writers could wait on each other. Within each statement the order by fixes the sequence
 * among rows of one table.
 */
#include "sales/TravasPedido.h"

#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "sales/ParecerDesconto.h"

#include <algorithm>

// The code lists go as text cast to integer[]: a parameter typed integer[] itself would be
// planned again at every run (the prepared statement's plans for a known one-element list look
// cheaper than the generic plan), the same lock by key each time.
void TTravasPedido::Adiciona(TCommandBatch &lote) const
{
    AdicionaAntesDoEstoque(lote);
    AdicionaEstoque(lote);
}

void TTravasPedido::AdicionaAntesDoEstoque(TCommandBatch &lote) const
{
    const Variant pedidos(ListaInteirosSQL(Pedidos));
    const bool temPedidos = !Pedidos.empty();
    if (temPedidos)
        lote.Add(
            QStringLiteral(
                "select 1 from pv where pvcod = any (cast(cast(:0 as text) as integer[])) order "
                "by pvcod for update"),
            pedidos);
    if (temPedidos && Linhas)
        lote.Add(QStringLiteral(
                     "select 1 from pvi where pvipvempparcod = :0 and pvipvcod = any "
                     "(cast(cast(:1 as text) as integer[])) order by pvipvcod, pviseq for update"),
                 VarArrayOf({Empresa, pedidos}));
    if ((temPedidos && ClientesDosPedidos) || !Clientes.empty() || !ClientesARearmar.empty()) {
        std::vector<int> clientes = Clientes;
        clientes.insert(clientes.end(), ClientesARearmar.begin(), ClientesARearmar.end());
        // Clients present only in the re-arm list get the conditional lock; one that is also in
        // Clientes is locked whatever its flag. With Clientes {5} and ClientesARearmar {5, 8},
        // this list ends as {8}.
        std::vector<int> soParaRearmar;
        for (int c : ClientesARearmar)
            if (std::find(Clientes.begin(), Clientes.end(), c) == Clientes.end())
                soParaRearmar.push_back(c);
        // The third list limits the clibloqauto test to the re-arm clients: for a client outside
        // it, "<> all" is already true. "is distinct from" also locks a client whose flag is null,
        // which a plain "<>" would skip. Without ClientesDosPedidos the "{}" makes the subselect
        // find no order.
        lote.Add(QStringLiteral(
                     "select 1 from cli where cliparcod = any (cast(cast(:0 as text) as integer[]) "
                     "|| array(select pvcliparcod from pv where pvcod = any (cast(cast(:1 "
                     "as text) as integer[])))) and (cliparcod <> all (cast(cast(:2 as text) as "
                     "integer[])) "
                     "or clibloqauto is distinct from 'S') order by cliparcod for "
                     "update"),
                 VarArrayOf({ListaInteirosSQL(clientes),
                             ClientesDosPedidos ? pedidos : Variant(QStringLiteral("{}")),
                             ListaInteirosSQL(soParaRearmar)}));
    }
    if (!Vendedores.empty())
        lote.Add(
            QStringLiteral(
                "select 1 from rca where rcaparcod = any (cast(cast(:0 as text) as integer[])) "
                "order by rcaparcod for update"),
            ListaInteirosSQL(Vendedores));
}

void TTravasPedido::AdicionaEstoque(TCommandBatch &lote) const
{
    const Variant pedidos(ListaInteirosSQL(Pedidos));
    const bool temPedidos = !Pedidos.empty();
    // Either source is enough for the statement. A product both listed and on an order's line is
    // still one stock row, locked once.
    if ((temPedidos && ProdutosDosPedidos) || !Produtos.empty())
        lote.Add(
            QStringLiteral(
                "select 1 from est where estempparcod = :0 and estprocod = any "
                "(cast(cast(:1 as text) as integer[]) || array(select pviprocod from pvi where "
                "pvipvempparcod = :0 and pvipvcod = any (cast(cast(:2 as text) as integer[])))) "
                "order by estprocod for update"),
            VarArrayOf({Empresa, ListaInteirosSQL(Produtos),
                        ProdutosDosPedidos ? pedidos : Variant(QStringLiteral("{}"))}));
}

void TTravasPedido::Trava(TDatabase &banco) const
{
    TCommandBatch lote(banco);
    Adiciona(lote);
    // With nothing to lock, no round trip is made.
    if (lote.Count() > 0)
        lote.Read();
}
