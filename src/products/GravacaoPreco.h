#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <vector>

class TCommandBatch;
class TDataSet;
class TField;

// What one pricing screen writes of its changed price rows beyond what both write.
struct TColunasGravacaoPreco
{
    // The stock-row columns written from the row, in this order.
    QStringList Estoque;
    // The ideal markup (precomarkupideal) is compared, updated and inserted.
    bool MarkupIdeal = false;
    // An update that changes the current price keeps the price it replaces in precoantvlvenda
    // (the row's field of that name, the price as selected) and the moment in precoanthorario.
    bool PrecoAnterior = false;
};

// The save of the pricing screens' price rows (the price grid and the price-book screen): the
// rows of one dataset with the fields of both screens' selections (lpcod, procod, lpempparcod,
// chk, the price percentages and prices, the last-entry and cost columns, the five supplier
// kinds, atualizado). A row whose tracked fields changed since it was loaded is marked
// (atualizado 'N'); "Gravar" writes the marked rows in one transaction.
class TGravacaoPreco
{
public:
    TGravacaoPreco(TDataSet &precos, TColunasGravacaoPreco colunas, int casasPreco);

    // Before a post: when a tracked field differs from its loaded value, atualizado := 'N' and
    // true; a row back to its loaded values has nothing to save ('S'). The mark reads "X", ""
    // or " ": only marked against unmarked is a change.
    bool MarcaSeAlterada(const QStringList &rastreados);

    // The stored preco rows of the (book, product) pairs, keyed by ChaveLivroProduto: per row
    // the product, the stored mark, the compared values (a null read as 0, the fixed expense
    // as the company's when empty), the company's fixed expense and the ideal markup.
    QHash<qint64, Variant> LePrecosGravados(const QList<QPair<int, int>> &linhas) const;
    // The writes of the current row, added to the save's batch: the price row against its
    // stored values (nothing when equal: prices compared at the price mask's decimals,
    // percentages at two), then the stock row and the supplier-product row.
    void GravaPreco(const QDateTime &agora, const QHash<qint64, Variant> &gravados,
                    TCommandBatch &lote) const;
    void GravaEstoque(TCommandBatch &lote) const;
    void GravaFPE(TCommandBatch &lote) const;

    // The save: `percorre` makes each marked row current in turn, in the grid's order, and
    // calls its argument; `aCadaLinha` runs before each row's writes (the progress line).
    // One transaction: the stored rows read with one statement, every write sent together;
    // the stock and supplier-product rows of a product in a company are written once (all
    // its book rows carry the same costs). Raises the database's error with nothing written.
    void Grava(const std::function<void(const std::function<void()> &)> &percorre,
               const std::function<void()> &aCadaLinha);
    // After the save: atualizado := 'S' on every row `percorre` visits (posted; the caller
    // turns its change tracking off meanwhile) and the cache forgets the changes.
    void MarcaGravadas(const std::function<void(const std::function<void()> &)> &percorre);

    // After a post of a row whose cost columns changed: the other book rows of the product in
    // the same company take the same values (they are next to it: the rows come by product),
    // each posted (so the dataset's before-post rule marks it). The current row stays current.
    // The caller keeps its after-post handler from running this again meanwhile.
    void PropagaCustos();

private:
    TDataSet &d_;
    TColunasGravacaoPreco colunas_;
    int casasPreco_;
    std::vector<TField *> rastreados_;
};

// The key of a price row in LePrecosGravados.
inline qint64 ChaveLivroProduto(int livro, int produto)
{
    return qint64(livro) << 32 | quint32(produto);
}

// A PostgreSQL integer array literal of the values, "{1,5}".
QString ListaInteiros(const QList<int> &valores);
