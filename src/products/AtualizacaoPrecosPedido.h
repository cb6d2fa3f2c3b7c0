#pragma once

#include <QString>

#include <functional>
#include <vector>

// The open orders' repricing ("Atualização de Preços de Pedido"): every line of the current
// company's listed orders gets today's unit price of RetornaPrecoItemTabela (the client's book
// by "f_livro_do_cliente", the plan's column for the client by RetornaColunaPrecoPlano, the
// order's channel with "TA" and "TP" priced as "TL", the order's plan and seller, promotions
// applied), written into pvivv, pvivlven (pvivvate) and pvi_val_vendido at four decimals, with
// the line total (pviqtde × price, cents) and its ST ("f_retornar_st" on that value) following;
// then the order's totals by the order screen's rule (AtualizaTotaisPedidoVenda), every line
// counting whether repriced or not. A line whose product has no brand or whose packaging is
// unknown, or that the book does not price (0), keeps its values.
//
// Everything runs in one transaction (the caller's when one is open): the listed orders are
// locked first, in code order, and each is repriced only while its status is still "AA", "MP" or
// "FN" and no other user holds its in-use mark (pvusuparcodalterando); otherwise it is logged
// ("Pedido N não atualizado: em uso por NOME." / "… situação alterada.") and left. Any failure
// rolls every order back and raises; the log keeps what was done up to it. The prices are read
// order by order and the writes of every order sent together at the end.
struct TResultadoPrecosPedido
{
    int Atualizados = 0;
    int Ignorados = 0;
};

using TRegistroLog = std::function<void(const QString &)>;

// `pedidos` in the order they are to be processed (the grid's); `log` receives each line of the
// processing log as it is produced.
TResultadoPrecosPedido AtualizaPrecosPedidos(const std::vector<int> &pedidos,
                                             const TRegistroLog &log, const void *dono = nullptr);

// The statement that writes an order's repriced lines (unit values, line total, ST), for a caller
// that inspects it (the repricing benchmark): company, book, sequences and prices as array texts
// ("{1,2}", "{10.5,3}"), order — in that order.
QString SQLPrecosLinhasPedido();

// The channel the repricing prices an order's channel with: "TA" and "TP" as "TL".
QString CanalPrecoPedido(const QString &canal);
