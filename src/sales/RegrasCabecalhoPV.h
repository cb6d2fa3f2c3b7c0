#pragma once

#include <QString>

// Rules of the desk order's header that more than one step asks.

// The collection type suits the plan: the plan's average term lies between the type's minimum
// and maximum terms. The save (before writing) and the cancel of an altered order ask it; the
// refusal's text is CobrancaInvalidaParaPlano().
bool CobrancaValidaParaPlano(int tipoCobranca, int plano);
QString CobrancaInvalidaParaPlano();

// The state of the client's delivery municipality against the price book's state: empty when
// they are the same, else the refusal "UF Venda difere da UF Livro de Preço." with both states.
QString RecusaUFLivro(int cliente, int livro);

// The repricing's statement for one item: its price row of f_preco and the ST of f_retornar_st
// on the value the item takes when it keeps its ratio of sale to table price. Parameters, in the
// order they first appear: :0 book, :1 seller, :2 client, :3 plan, :4 collection type, :5 the
// product as text (f_preco's search text), :6 company, :7 product, :8 quantity, :9 the ratio,
// :10 packaging. Columns: table price, table discount, sale price, discount, increase,
// promotion, price origin, ST index, IPI index, the item's ST.
QString SQLPrecoItemRecalculo();
