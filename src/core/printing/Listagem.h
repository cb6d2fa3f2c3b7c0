#pragma once

#include "platform/db/DBTypes.h"
#include "platform/print/TReportDocument.h"

#include <QDateTime>
#include <QString>

class TDataSet;
class TDataSource;

// The listing of a registration screen's "Listar" button: the rows of a query in a window
// (TFormImpr) from which they are printed as a simple paginated listing or exported.

// Display label of a field of the source's dataset; when the source or the field is missing,
// the name with its first letter upper-cased and every "_" replaced by a space
// ("data_cadastro" -> "Data cadastro").
QString RetornaRotuloCampo(TDataSource *fonte, const QString &nomeCampo);
// Display width (characters) of a field of the source's dataset; 0 when missing.
int RetornaLarguraCampo(TDataSource *fonte, const QString &nomeCampo);
// Default width of a listing column by field kind, in characters: text kinds 35; integer,
// float, currency and date kinds 15; Boolean 5; time 8; date-time 22; others 10.
int LarguraPadraoTipoCampo(TFieldType tipo);

// The heading's date line: "<city>, 10 de dezembro de 2026" (only the date when there is no
// city).
QString DataPorExtensoListagem(const QString &cidade, const QDateTime &data);

// The printed listing of a dataset on A4, in centimetres. Each page starts with the title (bold,
// at 0,3 / 0,5), the city and date ending at 20, "Pagina: 0001", a rule and the column headings
// (labels without accents, upper case; columns placed while they start before 15 cm, each as
// wide as the field's display width + 2 characters); then the rows in font size 8, 66 to a page
// (70 lines counted from the heading's first); after the last row a rule, "Total de registros: "
// with the count, and a rule. The dataset's controls are suspended while it is walked from the
// first row; it is left on its last row.
TReportDocument ImprimeListagem(TDataSet &dados, const QString &titulo, const QString &cidade,
                                const QDateTime &data);

// Shows the listing window of a screen's rows: the query of `sql` on the shared connection, its
// columns titled and sized after the fields of the screen's data source (`fonte`), heading with
// the company's name and "Listagem de " + title. Modal; released when closed.
void VisualizaListagem(TDataSource *fonte, const QString &titulo, const QString &sql);
