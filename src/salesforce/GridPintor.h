#pragma once

#include "platform/db/DBTypes.h"
#include "platform/ui/DBGrid.h"

#include <QObject>
#include <QString>

// Highlights the current record's row of a grid while the grid has the focus: the row in teal
// with yellow text, its selected cell in navy with text in the window colour; numbers written
// right-aligned (8 pixels from the right edge with a bold column font, 2 otherwise), other
// values 2 pixels from the left. Every other cell is drawn by the grid's previous handler.
// The grid's cell-drawing handler and the dataset's after-scroll handler it found are kept and
// still run. A child of the grid.
class TGridPintor : public QObject
{
    Q_OBJECT
public:
    TGridPintor(TDBGrid *grid, TDataSet *dataSet);

    // The key field of a row; the painting starts once it is set.
    void DefinirCampoChave(const QString &campo);
    // The key of the current record (−1 before the first scroll).
    qint64 ChaveAtual() const { return chaveAtual_; }
    // Whether the cell being painted would be highlighted now (the painted row's key field).
    bool Destaca() const;

private:
    void DesenhaCelula(QObject *sender, const QRect &rect, int dataCol, TColumn *coluna,
                       TGridDrawState estado);
    void AposRolagem(TDataSet &dataSet);

    TDBGrid *grid_;
    TDataSet *dataSet_;
    QString campoChave_;
    qint64 chaveAtual_ = -1;
    TDrawColumnCellEvent desenhoAnterior_;
    TDataSetNotifyEvent rolagemAnterior_;
};
