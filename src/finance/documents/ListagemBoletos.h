#pragma once

#include "core/listings/CriadorSQL.h"

#include <QList>
#include <QString>

class QGridLayout;
class QVBoxLayout;
class QWidget;
class TDataSet;
class TColumn;
class TDataSource;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TStatusBar;
struct TColunaGradeBaixa;
class TSpeedButton;

// What the slip print screen (TFormImprBol) and the slip listing (TFrmRelBol) share: the loading
// look-up, the marking grid of their selection and their two stored listings.

// The loadings a slip run may take: invoiced (a status row "FT") and not excluded nor expedited
// ("EX", "AT", "ET", "AE", "EF"), of the current company. By code: the assembly date ("MT"), the
// value and count of its orders with a loaded value, and its status; the listing adds the code and
// orders by code, newest first.
TSQLLookupEvent ConsultasCarregamentoBoletos();
QString SQLCarregamentoBoletosPorCodigo();

// The loading's code edit with its list button beside it, labelled, at (linha, coluna) of the
// grid (three grid columns).
TEdit *CodigoCarregamentoBoletos(QWidget *pai, QGridLayout *grade, int linha, int coluna,
                                 const char *rotulo, TSpeedButton *&botao);
// The selection's grid "DBGrid1" on `fonte` with its columns and its marking on column
// `marca` (the title search in "Busca de Documentos"), then the status bar "StatusBar1" with the
// count's panel, both added to `layout`. The screen wires the clicks.
TGridCustomizado *CriaGradeBoletos(QWidget *pai, QVBoxLayout *layout, TDataSource *fonte,
                                   const QList<TColunaGradeBaixa> &colunas, int marca,
                                   TDBGrid *&grid, TStatusBar *&status);
// After a selection: with rows the grid moves cell by cell, read-only (marks change by double
// click and by the mark column's title), columns no wider than a listing's field needs; the
// mark column's title shows "X" again.
void ConfiguraGradeBoletos(TDBGrid *grid, int marca, bool comLinhas);
// The double click flips the current row's mark; the mark column's title flips every row (with
// the wait window), another title searches its column.
void DuploCliqueGradeBoletos(TGridCustomizado *grade);
void TituloGradeBoletos(TGridCustomizado *grade, int marca, TColumn *coluna);

// The stored projects "ListBol.RAV" (the slips of the print screen, connection "RvQBol") and
// "ListBolDoc.RAV" (the documents of the listing, "RvQBolDoc"): the company header with "Data",
// one line per row and "Qtde" at the end.
extern const QString ProjetoListBol;
extern const QString ProjetoListBolDoc;
void RegistrarProjetosListagemBoletos();
