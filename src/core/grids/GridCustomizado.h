#pragma once

#include "core/grids/PainelGRID.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class TColumn;
class TField;
class TForm;

// A grid whose rows can be ticked in a marking column ("X" marked, empty or " " not), with
// totals over the ticked rows, a search by column title and a command that gives one value to
// every row. Takes over the grid's double click, title click and key press, each only when the
// screen left it free. Belongs to the grid.
class TGridCustomizado : public QObject
{
    Q_OBJECT
public:
    explicit TGridCustomizado(TDBGrid *grid);
    ~TGridCustomizado() override;
    static TGridCustomizado *Create(TDBGrid *grid) { return new TGridCustomizado(grid); }

    // Marking mode on: the column's title is emptied and its field is the marking field.
    void DefinirColunaMarcacao(TColumn *coluna);
    // Totals over the marked rows.
    void AdicionarTotal(TField &campo, int tipo);

    // The current row's mark is switched ("X" / empty), the totals follow, the row is posted.
    void InverterMarcacao();
    // Space on the first column (marking mode) switches the row's mark.
    void GridKeyPress(QObject *sender, QChar &key);
    void GridDblClick(QObject *sender);
    // On the marking column: every row marked ("X") or unmarked (" "), the title showing the
    // new mark, the totals over the rows now marked. Other columns: LocalizaPorColuna.
    void GridTitleClick(TColumn *coluna);
    // "Mesmo valor": one typed value into the selected column's field of every row.
    void AtribuirMesmoValor();
    void ZerarTotais();
    // Every total counted again over the rows marked now (after values of marked rows changed).
    void RecalcularTotais();
    // The title search's box and its answer when no row matches (LocalizaPorColuna).
    void DefinirBusca(const QString &titulo, const QString &naoEncontrado);

    TDBGrid *Grid() const { return grid_; }
    bool Marcando() const { return marcando_; }
    QString CampoMarcacao() const { return campoMarcacao_; }
    TGerenciadorTotais &Totais() { return totais_; }

    TTotaisAlteradosEvent OnTotaisAlterados;
    // The rows the title click may mark (every row when unset); the others are left unmarked.
    std::function<bool(TDataSet &)> PodeMarcar;
    // Runs with the row in edit after its mark changed and before it is posted, for one row and
    // for each row of the title click: what marking means for the screen (dates filled …).
    std::function<void(TDataSet &, bool marcado)> AoMarcar;

private:
    TDataSet *DataSet() const;
    TField *FieldMarcacao() const;
    void NotificaTotais();

    QPointer<TDBGrid> grid_;
    bool marcando_ = false;
    QString campoMarcacao_;
    QString tituloBusca_ = QStringLiteral("Busca");
    QString naoEncontrado_ = QStringLiteral("Registro não encontrado.");
    TGerenciadorTotais totais_;
};

// The title-click search: asks (`titulo`, "Informe (o/a) " + label + ".") for a value and moves
// to the first row whose field starts with it, whatever the case; `naoEncontrado` when none
// does. Only data fields are searched.
void LocalizaPorColuna(TColumn *coluna, const QString &titulo = QStringLiteral("Busca"),
                       const QString &naoEncontrado = QStringLiteral("Registro não encontrado."));

// Paints one cell from a grid's cell-drawing event: the font in `cor` (white on the selected
// cell of a focused grid), the cell filled with the brush, numbers right-aligned with the
// field's edit format (8 pixels from the right edge under a bold column font, else 2), other
// values 2 pixels from the left.
void DesenhaCelulaGrid(TDBGrid *grid, TColor cor, const QRect &rect, TForm *form,
                       TGridDrawState estado, TColumn *coluna);
