#pragma once

#include <QByteArray>
#include <QString>

class TRawPrinter;

// The receipt of a cancelled invoice on a text printer: the printer set-up bytes (ESC "x" NUL,
// ESC "P", ESC SI, ESC "2", ESC "O", ESC "+" "B"), then the page — the invoice, its operation and
// loading, the client (bound by its code), the debtor and the cancelled instalments of its
// receivable title with their total — each line after 8 spaces, lines with a fixed place on the
// page reached with blank lines (" "), a form feed at the end. Text goes in Windows-1252 with
// CR LF (TRawPrinter).

// The page of invoice `nfcod`, written to `saida` (`copias` times, at least once). Reads on
// the shared connection; does not check the invoice's status.
void EscreveComprovanteCancelamentoNF(TRawPrinter &saida, int nfcod, int copias = 1);

// Whether the invoice is cancelled ("EX"), read by its number, series, party and company as the
// receipt reads it.
bool NotaCanceladaParaComprovante(int nfcod);

// The file a receipt printed "to file" goes to: "CancelamentoNF.txt" on the desktop.
QString ArquivoComprovanteCancelamentoNF();
