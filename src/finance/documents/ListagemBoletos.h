#pragma once

#include "core/listings/CriadorSQL.h"

#include <QString>

class QGridLayout;
class QWidget;
class TDataSet;
class TDBGrid;
class TEdit;
class TSpeedButton;

// What the slip print screen (TFormImprBol) and the slip listing (TFrmRelBol) share: the loading
// look-up and their two stored listings.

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
// The grid's columns no wider than a listing's field needs to show.
void LimitaColunasBoletos(TDBGrid *grid);

// The stored projects "ListBol.RAV" (the slips of the print screen, connection "RvQBol") and
// "ListBolDoc.RAV" (the documents of the listing, "RvQBolDoc"): the company header with "Data",
// one line per row and "Qtde" at the end.
extern const QString ProjetoListBol;
extern const QString ProjetoListBolDoc;
void RegistrarProjetosListagemBoletos();
