#pragma once

#include <QString>

class QTextBrowser;

// The HTML views of the screens that show a log or a document as a page (progress logs of
// long runs, imported invoices). In this program the view is a QTextBrowser: the text is loaded
// from memory, nothing is fetched and no file is written.

// Shows the HTML text as the view's document (an empty view when the text is empty).
void CarregaHTMLNavegador(QTextBrowser *navegador, const QString &html);
// Scrolls the view to the end of its document.
void RolaNavegadorFim(QTextBrowser *navegador);
