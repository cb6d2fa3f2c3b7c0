#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TDataSet;
class TImpressaoMatricial;

// Duplicatas (the commercial bill of one receivable instalment) in text mode for dot-matrix
// printers, one bill per row of the bill dataset, written line by line through
// TImpressaoMatricial. Four layouts, numbered as in the duplicata print screen's list:
//   0 continuous blank form 240x140 mm, the whole bill drawn with frames (32 lines, form feed);
//   1 pre-printed form (39 lines, form feed);
//   2 pre-printed form (47 lines, no form feed);
//   3 pre-printed form (45 lines, no form feed).
//
// The bill dataset, read by name: `dlan`, `dvenc`, `documento` (number-series/instalment),
// `valor`, `nfnum`, `nfvc` (the invoice's total), `cod_parcela`, `cprcod`, `pardes`, `parcod`,
// `cliruacob`, `clibaicob`, `clifonecob`, `clicepcob`, `mundes`, `munufsigla`, `locdes`,
// `parcnpjcpf`, `parierg`. A column a layout reads and the dataset lacks ends the print with the
// dataset's error. Layout 0 also reads the current company's party row.

// The printer set-up of a layout (written once per file, before its first bill, never to the
// text file); empty outside 0 to 3.
QByteArray ControleDuplicata(int layout);

// The amount in words on the pre-printed forms, broken at spaces: layout 2 over two lines of 47
// characters, layout 3 without accents over three lines of 30; a missing line is empty. An
// amount that does not fit the form's lines raises an Exception naming it ("O valor por extenso
// não cabe no formulário da duplicata …"), and so does one beyond layout 0's line of 130: the
// print is refused whole, never a bill with part of its amount.
QStringList QuebraExtensoDuplicata2(const QString &extenso);
QStringList QuebraExtensoDuplicata3(const QString &extenso);

// One bill of the dataset's current row.
void ImprimeDuplicataFormularioContinuo(TImpressaoMatricial &saida, TDataSet &duplicatas);
void ImprimeDuplicataPreImpresso1(TImpressaoMatricial &saida, TDataSet &duplicatas);
void ImprimeDuplicataPreImpresso2(TImpressaoMatricial &saida, TDataSet &duplicatas);
void ImprimeDuplicataPreImpresso3(TImpressaoMatricial &saida, TDataSet &duplicatas);

// Walks the dataset from its first row to the end and prints each row on `layout`: every row
// with an empty `colunaMarca`, otherwise those whose mark column holds "X". The layout's set-up
// goes to a printer before the first bill printed (once per call). A layout outside 0 to 3
// prints nothing.
void ImprimeDuplicatasTexto(TImpressaoMatricial &saida, TDataSet &duplicatas,
                            const QString &colunaMarca, int layout);

// The bills onto `destino` (a port, or "<Arquivo>": "Duplicata.txt" on the Desktop, opened for
// the user once written), delivered whole.
void ImprimeDuplicatasArquivo(TDataSet &duplicatas, const QString &colunaMarca, int layout,
                              const QString &destino);
