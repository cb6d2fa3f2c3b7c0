#pragma once

#include <QString>

#include <optional>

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

// The header check of the order (ValidarCabecalho: the item line, Enter in the consumer edits,
// the last header check of the save), on values, so that the screen and the save service ask
// the same rule. A refusal names the order's field it concerns.
struct TRecusaCabecalhoPV
{
    QString Mensagem;
    QString Campo; // pvrcaparcod, pvcliparcod, pvopnfcod, pvplpgcod, pvtccod
};

// Seller, client, operation, plan and collection type filled (above 0), in that order; the
// seller's refusal is "Informe o " + the seller's label + ".".
std::optional<TRecusaCabecalhoPV> RecusaCamposCabecalhoPV(int vendedor, int cliente, int operacao,
                                                          int plano, int tipoCobranca,
                                                          const QString &rotuloVendedor);
// For an operation that issues an NF-e: the client's delivery street, delivery district and a
// CNPJ/CPF other than "*" (refused on the client field).
std::optional<TRecusaCabecalhoPV> RecusaEntregaNFePV(const QString &rua, const QString &bairro,
                                                     const QString &cnpjCpf);
