#pragma once

#include "stock/MovimentoEstoque.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TUpdateSQL;

// The data of a stock adjustment (TFormAjusteEst): the header QAjuste (ajusteest, one row by
// number and company) and its items QAjusteItem (ajusteesti), both cached, with the items'
// product description, reference, barcode and stock figures in packages as calculated fields.
class TDMAjusteEst : public QObject
{
    Q_OBJECT
public:
    explicit TDMAjusteEst(QObject *parent = nullptr);
    ~TDMAjusteEst() override;

    static inline const QString Banner = QStringLiteral("AJUSTE DE ESTOQUE [v24.01.17.01]");

    TQuery *QAjuste = nullptr;
    TUpdateSQL *UsAjuste = nullptr;
    TDataSource *DsAjuste = nullptr;
    TQuery *QAjusteItem = nullptr;
    TUpdateSQL *UsAjusteItem = nullptr;
    TDataSource *DsAjusteItem = nullptr;

    // Run when a new adjustment begins (the screen focuses the reason).
    std::function<void()> AoNovoAjuste;

    void DataModuleCreate(QObject *sender);
    void QAjusteNewRecord(TDataSet &dataSet);
    void QAjusteBeforePost(TDataSet &dataSet);
    void QAjusteAfterScroll(TDataSet &dataSet);
    void QAjusteAfterDelete(TDataSet &dataSet);
    void QAjusteItemBeforePost(TDataSet &dataSet);
    void QAjusteItemCalcFields(TDataSet &dataSet);
    void QAjusteItemajusteestiqtdeValidate(TField &sender);

    // The item's stock check in base units: the stock after the item (stock ± quantity ×
    // multiplier) must not fall below reserved + blocked + pending; otherwise a TExcecaoDataSet
    // on the quantity with the figures.
    void ConfereEstoqueAjuste(const TSaldoEstoque &saldo, double multiplicador,
                              const QString &natureza, double quantidade);

    // The save: in one transaction owned by `dono` (joining one already open) the header and
    // the items are posted and the stock rows of the items' products locked in product order and
    // read again; every item is checked against them; then header, items and one "f_insert_estmv"
    // per item go to the server in one batch and the transaction commits. Any failure rolls all
    // of it back and passes on (a stock refusal as a TExcecaoDataSet on that item's quantity).
    void Gravar(const void *dono);

    // Forgets the cached product figures (after the stock may have changed).
    void LimpaCacheProdutos() { produtos_.clear(); }

private:
    struct TDadosProduto
    {
        QString Descricao, Referencia, CodigoBarras;
        double Estoque = 0, Disponivel = 0; // base units
    };
    const TDadosProduto &DadosProduto(int produto, int embalagem);
    void ReabreItens();

    QHash<QPair<int, int>, TDadosProduto> produtos_;
    bool gravando_ = false;
};
