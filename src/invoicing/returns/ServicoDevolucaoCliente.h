#pragma once

#include <QString>

#include <functional>
#include <vector>

// A client's return as the clerk typed it on the return screen: the sale it returns, the return
// operation and reason, for a return the client issued its key, number and series, and what
// comes back of each item (damaged and reprocessing parts among it) and of each lot.
struct TItemDevolucaoCliente
{
    int Produto = 0;
    int Embalagem = 0;
    double Qtde = 0;
    double QtdePendente = 0;   // damaged parts, to the pending stock
    double QtdeReprocesso = 0; // parts to the reprocessing stock
};

struct TLoteDevolucaoCliente
{
    int Produto = 0;
    int Embalagem = 0;
    int Lote = 0;
    double Qtde = 0;
    double QtdePendente = 0;
};

struct TDevolucaoCliente
{
    int Venda = 0;    // nfcod of the sale
    int Operacao = 0; // the return operation
    QString OperacaoDescricao;
    int Motivo = 0; // tdvnf
    // Issued by the client: its access key, number and series.
    QString Chave;
    int Numero = 0;
    QString Serie;
    QString Observacao;
    QString Titulo; // the screen's title, origin of the stock movements
    std::vector<TItemDevolucaoCliente> Itens;
    std::vector<TLoteDevolucaoCliente> Lotes;
};

struct TDevolucaoGravada
{
    int Nfcod = 0;
    int Numero = 0;
    QString Serie;
    double Credito = 0; // what the return credited on its sale
};

// Saving and cancelling a client's return, without the screen (the screen, tests and the
// benchmark drive it alike), on the shared connection.
//
// Grava checks the return (operation, reason, quantities, the operation against the sale's,
// the client's key, number and series, lot sums), then in one transaction and in the program's
// lock order: the sale's row locked and what is still returnable of its items and lots read
// again under it; the key, and for own issue number and series from the operation's sequence;
// the header, items scaled from the sale items, lots and NF-e row; the stock movements (the
// products' rows locked in product order by the first); the item details; the credit on the
// sale (stored on the return too); the blocked stock of the products. Refusals raise with the
// clerk's text (Abort when the clerk said No); a refusal or failure leaves nothing written and
// the number sequence as it was.
//
// Money columns of an item are the sale item's scaled to the returned quantity, to the cent
// with halves to even; a return that takes everything still returnable of an item receives
// the sale's values less those of the returns stored before, so the shares add up.
class TServicoDevolucaoCliente
{
public:
    TDevolucaoGravada Grava(const TDevolucaoCliente &devolucao);

    // Cancels the return `nfcod` in one transaction: the sale's row locked, the return's status
    // read again under it ("Esta nota fical já está cancelada"), the credit it gave asked of
    // ValidaCreditoDevolucaoNF (false, nothing done, when it was used), the return cancelled by
    // f_cancelar_nf (stock, pending, reprocessing and lots put back) and exactly that credit
    // taken back from the sale.
    bool Cancela(int nfcod);

    // Called by Grava once per returned item as it is written (a screen's progress bar).
    std::function<void()> AoGravarItem;
};
