#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Control.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TColumn;
class TDBGrid;
class TDataSet;
class TField;

// The statement callback of a grid column lookup: (the grid, the column's index in the grid's
// Columns, tipo 1 for the statement by code or 2 for the listing, the statement).
using TSQLLookupGridEvent = std::function<void(QObject *grid, int coluna, int tipo, QString &sql)>;

// One code column of an editable grid with its lookup: the fields that receive the
// descriptions (Campos) and the statement callback.
class TColunaLookup
{
public:
    TColunaLookup(TDBGrid *grid, int indiceColuna, const QList<TField *> &campos,
                  TSQLLookupGridEvent sql);

    // The column, found by its index in the grid's Columns (so default columns, remade on
    // every open, are still found).
    TColumn *Coluna() const;
    int IndiceColuna() const { return indiceColuna_; }
    // The fields, found again by name in their datasets (fields made from the columns are
    // remade on every open).
    QList<TField *> Campos() const;

    QString Sql(int tipo) const;
    // The values of the statements' :1, :2 … when they have more than the code (bound, as :0
    // is), asked each time a statement runs.
    void SetParametros(std::function<QList<Variant>()> parametros)
    {
        parametros_ = std::move(parametros);
    }
    QList<Variant> Parametros() const { return parametros_ ? parametros_() : QList<Variant>(); }

private:
    QPointer<TDBGrid> grid_;
    int indiceColuna_;
    QList<QPair<TDataSet *, QString>> campos_;
    TSQLLookupGridEvent sql_;
    std::function<QList<Variant>()> parametros_;
};

// The lookups of code columns inside an editable grid: leaving a code cell whose value
// changed looks it up (BuscaCodigoGrid) and fills the column's fields; a space in a code cell
// opens its listing; Enter moves to the next editable column. The grid's column-enter,
// column-exit and key events are taken over only when the screen left them without a
// handler; the dataset's AfterScroll is always taken over, the screen's own running after it
// (and put back when the builder goes). The builder belongs to the grid, which needs a data
// source with its dataset.
class TCriadorLookupGrid : public QObject
{
    Q_OBJECT
public:
    explicit TCriadorLookupGrid(TDBGrid *grid);
    ~TCriadorLookupGrid() override;
    static TCriadorLookupGrid *Create(TDBGrid *grid) { return new TCriadorLookupGrid(grid); }

    TColunaLookup *AdicionarColuna(TColumn *coluna, const QList<TField *> &campos,
                                   TSQLLookupGridEvent sql);

    TDBGrid *Grid() const { return grid_; }
    TDataSet *DataSet() const { return dataSet_; }
    int Quantidade() const { return int(colunas_.size()); }
    TColunaLookup *Colunas(int i) const { return colunas_.at(size_t(i)).get(); }
    bool IgnorouSaida() const { return ignorouSaida_; }

    void DataSetAfterScroll(TDataSet &dataSet);
    void GridColEnter(QObject *sender);
    void GridColExit(QObject *sender);
    void GridKeyPress(QObject *sender, QChar &key);

private:
    TColunaLookup *ColunaSelecionada() const;

    QPointer<TDBGrid> grid_;
    TDataSet *dataSet_ = nullptr;
    std::vector<std::unique_ptr<TColunaLookup>> colunas_;
    bool ignorouSaida_ = false;

    TNotifyEvent colEnterTela_;
    TNotifyEvent colExitTela_;
    TKeyPressEvent keyPressTela_;
    TDataSetNotifyEvent afterScrollTela_;
};
