/*
 * Gives columns of a TDBGrid a code lookup, keeping one TColunaLookup per added column. Entering a
 * cell or scrolling the dataset stores the selected text in CodigoLookupAtual, and leaving the
 * cell compares against it to decide whether BuscaCodigoGrid has to run. A space opens the
 * column's listing, and Enter moves on through the grid. The dataset is read from the grid once,
 * at creation, so the grid's data source must be connected by then.
 */
#include "core/listings/CriadorLookupGrid.h"

#include "core/grids/NavegacaoGrid.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrid.h"

// Fields are kept as dataset and name and looked up again at each use, so a field recreated later
// is still found. Null entries are dropped here.
TColunaLookup::TColunaLookup(TDBGrid *grid, int indiceColuna, const QList<TField *> &campos,
                             TSQLLookupGridEvent sql)
    : grid_(grid), indiceColuna_(indiceColuna), sql_(std::move(sql))
{
    for (TField *campo : campos)
        if (campo)
            campos_.append({campo->DataSet(), campo->FieldName()});
}

// The index is checked each time because the grid's columns can change. A lookup added without a
// column has index -1 and gives null.
TColumn *TColunaLookup::Coluna() const
{
    if (!grid_ || indiceColuna_ < 0 || indiceColuna_ >= grid_->Columns().Count())
        return nullptr;
    return grid_->Columns()[indiceColuna_];
}

QList<TField *> TColunaLookup::Campos() const
{
    QList<TField *> campos;
    // A field that cannot be found stays in the list as null, so the others keep their positions.
    for (const auto &[dataSet, nome] : campos_)
        campos.append(dataSet ? dataSet->FindField(nome) : nullptr);
    return campos;
}

QString TColunaLookup::Sql(int tipo) const
{
    QString sql;
    if (sql_)
        sql_(grid_, indiceColuna_, tipo, sql);
    return sql;
}

TCriadorLookupGrid::TCriadorLookupGrid(TDBGrid *grid) : QObject(grid), grid_(grid)
{
    TDataSource *fonte = grid->DataSource();
    dataSet_ = fonte ? fonte->DataSet() : nullptr;

    QPointer<TCriadorLookupGrid> self(this);
    // A handler the screen already set stays in force; the lookup only takes over events that are
    // free.
    if (grid->OnColEnter)
        colEnterTela_ = grid->OnColEnter;
    else
        grid->OnColEnter = [self](QObject *sender) {
            if (self)
                self->GridColEnter(sender);
        };
    if (grid->OnColExit)
        colExitTela_ = grid->OnColExit;
    else
        grid->OnColExit = [self](QObject *sender) {
            if (self)
                self->GridColExit(sender);
        };
    if (grid->OnKeyPress)
        keyPressTela_ = grid->OnKeyPress;
    else
        grid->OnKeyPress = [self](QObject *sender, QChar &key) {
            if (self)
                self->GridKeyPress(sender, key);
        };

    // Unlike the grid's events, AfterScroll is wrapped even when it has a handler. The previous
    // one runs at the end of DataSetAfterScroll, and the lambda keeps its own copy to call once
    // the lookup is gone.
    if (dataSet_) {
        afterScrollTela_ = dataSet_->AfterScroll;
        dataSet_->AfterScroll = [self, anterior = afterScrollTela_](TDataSet &dataSet) {
            if (self)
                self->DataSetAfterScroll(dataSet);
            else if (anterior)
                anterior(dataSet);
        };
    }
}

TCriadorLookupGrid::~TCriadorLookupGrid()
{
    // The dataset may belong to a data module that outlives the grid: its own handler comes
    // back.
    if (dataSet_)
        dataSet_->AfterScroll = afterScrollTela_;
}

// The lookup owns the column; the returned pointer is for adjustments only and must not be
// deleted. The index is taken at this moment, so moving the grid's columns later is not followed.
TColunaLookup *TCriadorLookupGrid::AdicionarColuna(TColumn *coluna, const QList<TField *> &campos,
                                                   TSQLLookupGridEvent sql)
{
    colunas_.push_back(std::make_unique<TColunaLookup>(grid_, coluna ? coluna->Index() : -1, campos,
                                                       std::move(sql)));
    return colunas_.back().get();
}

TColunaLookup *TCriadorLookupGrid::ColunaSelecionada() const
{
    if (!grid_)
        return nullptr;
    for (const auto &coluna : colunas_)
        if (coluna->IndiceColuna() == grid_->SelectedIndex())
            return coluna.get();
    return nullptr;
}

// The stored text has to follow the record. Otherwise GridColExit would compare the new row's cell
// with the text of the previous row.
void TCriadorLookupGrid::DataSetAfterScroll(TDataSet &dataSet)
{
    if (grid_)
        if (TField *campo = grid_->SelectedField())
            CodigoLookupAtual = campo->Text();
    if (afterScrollTela_)
        afterScrollTela_(dataSet);
}

void TCriadorLookupGrid::GridColEnter(QObject *)
{
    if (!grid_)
        return;
    for (const auto &coluna : colunas_) {
        // The text is registered here only after GridColExit has skipped an unchanged cell.
        if (coluna->IndiceColuna() != grid_->SelectedIndex() || !ignorouSaida_)
            continue;
        TField *campo = grid_->SelectedField();
        CodigoLookupAtual = campo ? campo->Text() : QString();
        LookupConcluido = false;
    }
}

void TCriadorLookupGrid::GridColExit(QObject *)
{
    if (!grid_ || !dataSet_)
        return;
    for (const auto &coluna : colunas_) {
        TField *selecionado = grid_->SelectedField();
        // Outside an insert, a cell whose value and text are both unchanged needs no search: 15
        // registered and still 15 is skipped, while 15 changed to 20 goes on. In an insert the
        // search runs even for an untouched cell.
        if (dataSet_->State() != dsInsert && selecionado &&
            selecionado->OldValue() == selecionado->Value() &&
            selecionado->Text() == CodigoLookupAtual) {
            ignorouSaida_ = true;
            continue;
        }
        // Relies on the grid still having the column being left as its selected one.
        if (coluna->IndiceColuna() != grid_->SelectedIndex())
            continue;
        const QString sqlCodigo = coluna->Sql(1);
        const QString sqlLista = coluna->Sql(2);
        BuscaCodigoGrid(grid_, coluna->Campos(), true, sqlLista, sqlCodigo, coluna->Parametros());
    }
}

void TCriadorLookupGrid::GridKeyPress(QObject *, QChar &key)
{
    if (!grid_)
        return;
    if (key == QLatin1Char('\r')) {
        // A copy is passed so that whatever the navigation does to the key does not reach the
        // grid's own key.
        QChar tecla = key;
        AvancaColunaGrid(grid_, tecla);
        return;
    }
    if (key != QLatin1Char(' '))
        return;
    TColunaLookup *coluna = ColunaSelecionada();
    TColumn *colunaGrid = coluna ? coluna->Coluna() : nullptr;
    // A read-only column, or one without a lookup, does not open a listing.
    if (!colunaGrid || colunaGrid->ReadOnly())
        return;
    MostraListagemGrid(grid_, coluna->Campos(), true, true, coluna->Sql(2), coluna->Parametros());
}
