#pragma once

#include <QByteArray>
#include <QString>

class TDataSet;
class TImpressaoMatricial;

// Promissory notes in text mode, for dot-matrix printers on continuous paper: one note per
// row of a dataset with the columns `empcod`, `clicod`, `nfnum`, `dtvenc`, `valor`, `rcacod`
// and `rcafan` (the promissory note print screen's selection).

// The printer set-up, sent once per call before the first note and never to the text file:
// draft, 12 cpi, 1/8" lines, a page of 29 lines, no skip over perforation.
QByteArray ControlePromissorias();

// Walks `notas` from the first row: a row marked "X" in `colunaMarca` (every row when the name
// is empty) is printed with ImprimePromissoria when `layout` is 0; other layouts print nothing.
void ImprimePromissoriasTexto(TImpressaoMatricial &saida, TDataSet &notas,
                              const QString &colunaMarca, int layout);

// The note of the current row: a frame of 95 columns, 21 lines and one per wrapped line of the
// amount in words, then a form feed on a printer.
void ImprimePromissoria(TImpressaoMatricial &saida, TDataSet &notas);

// The notes onto `destino`: a printer port, or "<Arquivo>" for "Promissoria.txt" in the Desktop
// folder, opened for the user when done. The output is delivered whole or not at all.
void ImprimePromissoriasArquivo(int layout, const QString &destino, TDataSet &notas,
                                const QString &colunaMarca);
