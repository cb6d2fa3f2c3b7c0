#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;
class TField;

// Export of a dataset's rows to a ";"-separated text file or to a spreadsheet. Every field is
// exported, in field order, visible or not; the header is made of the display labels.

// Text of a field's current value in an export:
//   text kinds and blobs: the text ('' for NULL);
//   integer kinds and Boolean: the field's text ("0" for NULL; "True"/"False");
//   float, currency and BCD: "#0.00" with the decimal comma ("0.00" for NULL);
//   date "MM/dd/yyyy" ("01/01/1500" for NULL); time "hh:mm:ss" ("00:00:00");
//   date-time "MM/dd/yyyy hh:mm:ss" ("01/01/1500 00:00" for NULL);
//   any other kind: ''.
QString FormataCampoExportacao(const TField &field);

// One line of the text export: each value followed by ";". A value holding ";", a double
// quote or a line break is written between double quotes, inner quotes doubled, so that the
// line keeps one column per field.
QString LinhaExportacao(const QStringList &valores);

// Writes the text export of the whole dataset (Windows-1252, CR LF, header line then one line
// per record); a pending edit or insert is posted first and the dataset is left on its last
// record. The file is written whole or not at all: a failure raises EInOutError and leaves any
// earlier file of that name as it was. No message.
void ExportaArquivoTexto(TDataSet &dataSet, const QString &fileName);

// ExportaArquivoTexto, then "Exportação Concluída!\r\nArquivo gerado: " + the file name.
void ExportaDataSetCSV(TDataSet &dataSet, const QString &fileName);

// Each master record as its header and data line, followed by every detail dataset (in the
// order given) as its header and data lines. The details are expected to follow the master
// (reopened or filtered by the master's AfterScroll); they are written as they stand.
// No message.
void ExportaMestreDetalheCSV(TDataSet &master, const QList<TDataSet *> &details,
                             const QString &fileName);

// Writes the dataset into a new .xlsx workbook with one sheet "Teste": row 1 the display
// labels, then one row per record with the FormataCampoExportacao text of each field (every
// cell is text); columns sized to their contents. Written whole or not at all (EInOutError).
// No message; nothing is opened.
void GravaPlanilhaExportacao(TDataSet &dataSet, const QString &fileName);

struct TOpcoesPlanilha
{
    // Numeric fields (integers, floats, currency) as number cells; an empty one stays empty.
    bool Numeros = false;
    // The fields written, in this order (their display labels head the columns); empty: every
    // field.
    QStringList Campos;
    // The text of a cell that is not written as a number (the column's index among those
    // written, its field); empty: FormataCampoExportacao. An empty text leaves the cell empty.
    std::function<QString(int coluna, const TField &campo)> Texto;
};
// The same with options.
void GravaPlanilhaExportacao(TDataSet &dataSet, const QString &fileName,
                             const TOpcoesPlanilha &opcoes);

// GravaPlanilhaExportacao, then opens the workbook with the desktop's spreadsheet program and
// shows "Exportação Concluída!\r\nArquivo gerado: " + the file name.
void ExportaDataSetExcel(TDataSet &dataSet, const QString &fileName);

// The export dialog of list screens: an empty dataset gives the warning "Não há o que ser
// Exportado!"; otherwise TFormExportaArq offers the spreadsheet (baseName + ".xlsx") and the
// text file (baseName + ".txt"). Declared here, built with the dialog (FormExportaArq.cpp).
// True when a file was written ("Sair", or an empty dataset, write none).
bool ExportaParaArquivo(TDataSet &dataSet, const QString &baseName);
