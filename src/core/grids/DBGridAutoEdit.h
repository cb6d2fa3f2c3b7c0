#pragma once

#include "platform/ui/Colors.h"

#include <QList>
#include <QObject>
#include <QPointer>

class TDBGrid;

// One grid column as it was when the switch was created.
class TInfoColuna
{
public:
    TInfoColuna(int indice, TColor cor, bool somenteLeitura)
        : Indice(indice), SomenteLeitura(somenteLeitura), Cor(cor)
    {
    }

    int Indice;
    bool SomenteLeitura;
    TColor Cor;
};

// Switches a data grid between browsing (every column read-only, in clInfoBk) and in-place
// editing that starts on typing (each column's own read-only flag and colour back). Owned by
// the grid.
class TDBGridAutoEdit : public QObject
{
    Q_OBJECT
public:
    explicit TDBGridAutoEdit(TDBGrid *grid);
    static TDBGridAutoEdit *Create(TDBGrid *grid) { return new TDBGridAutoEdit(grid); }

    TDBGrid *Grid() const { return grid_; }
    const QList<TInfoColuna> &InfoColunas() const { return infoColunas_; }

    void PermitirEdicao(bool permitir);

private:
    void GuardaColunas();

    QPointer<TDBGrid> grid_;
    QList<TInfoColuna> infoColunas_;
};
