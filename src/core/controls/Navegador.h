#pragma once

#include <QString>

class QTextBrowser;

// The HTML views of the screens that show a log or a document as a page (progress logs of
// long runs, imported invoices), and the download of a page to a file. In this program the view is
// a QTextBrowser: the text is loaded from memory, nothing is fetched and no file is written.

// Shows the HTML text as the view's document (an empty view when the text is empty).
void CarregaHTMLNavegador(QTextBrowser *navegador, const QString &html);
// Scrolls the view to the end of its document.
void RolaNavegadorFim(QTextBrowser *navegador);

// Downloads the address (http or https) into the file, which is written whole or not at all.
// True on success; false when the download fails in any way (an invalid address, no answer,
// an answer of 400 or more, a file that cannot be written).
bool BaixaArquivoURL(const QString &url, const QString &fileName);
