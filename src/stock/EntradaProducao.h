#pragma once

#include <QString>

#include <vector>

// The production entry, GUI-free: what the plant made for an open production order (batches
// produced now and lost so far, per item, optionally split into lotes) goes into stock in one
// transaction, and a produced order can be reversed. The entry screen (TFormNFEP) and any other
// caller build the items and call these functions; refusals are raised as exceptions with
// their texts, and a refusal or an error leaves nothing written.

// The banner of the entry screen: the origin every movement of an entry or reversal records.
extern const QString OrigemEntradaProducao;

// A lote the batches produced now go into, with the packaging of the item.
struct TLoteEntradaProducao
{
    int Lote = 0;
    double Qtde = 0; // batches put into the lote in this entry
};

// One item of the order in this entry: the batches produced now and the item's loss after the
// entry (never below the stored loss), its lotes, and the texts of the refusals.
struct TItemEntradaProducao
{
    int Produto = 0;
    double Qtde = 0;
    double Perda = 0;
    std::vector<TLoteEntradaProducao> Lotes;
};

// The refusals of an entry, checked on what the screen holds before anything is asked and again
// on what is stored under the order's lock. `descricao` is product + " - " + packaging.
QString MensagemQtdeAcimaRestante(const QString &descricao);
// Batches produced now (or a lote's) below 0.
QString MensagemQtdeNegativa(const QString &descricao);
QString MensagemLotesDiferentes(const QString &produto, double qtde, double qtdeLotes);
QString MensagemPerdaDiminuida(const QString &produto, double anterior, double informada);

// The cost of one finished unit of an order's item as the entry shows it ("Custo Cont."): its
// cost items and its raw materials at their current real cost in the company (the parameter
// `parametroEmpresa`, ":0" for instance), per unit of yield, rounded to 2 decimals; `i` the
// alias of the opi row.
QString SqlCustoItemEntradaProducao(const QString &parametroEmpresa);

// Saves an entry of the order (of the session's company): the order's row locked and its status
// checked ("AA" or "SP"), the stock rows of the items' finished products and raw materials locked
// in product order; each item checked against what is stored (produced now not above the
// remaining batches, the lotes adding up to the batches produced now for a lote-controlled
// product, the loss not decreased); then the observation (when `observacao` is not null), per
// item the cost update of a completed item, the finished units in, the raw materials of the
// produced and lost batches out, the produced and lost batches, the production movement row and
// the lotes; "PD" when every item of the order is complete; the movements of this entry released
// and the reservation of every product moved recounted. True when the order became "PD".
bool GravaEntradaProducao(int opcod, const std::vector<TItemEntradaProducao> &itens,
                          const QString *observacao = nullptr);

// Reverses a produced order: under the same locks, with "PD" checked again ("Ordem de Produção já
// estornada" otherwise) and production entries recorded for it (an order born produced, by a
// stock conversion or the basket line, is refused: "Esta Ordem de Produção não foi produzida pela
// entrada de produção e não pode ser estornada."), the finished units produced leave stock (refused
// with "Estoque disponível insuficiente para estornar o produto: " + code + "." when the available
// stock no longer covers them), the raw materials of the produced and lost batches come back, the
// lotes leave, the order's lotes are zeroed, each item gets a production movement row with the
// produced batches reversed, the order returns to "AA" with nothing produced or lost and its
// raw materials are reserved again. Costs stay as they are.
void EstornaEntradaProducao(int opcod);
