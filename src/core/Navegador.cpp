/*
 * Fills a text browser from HTML in memory and scrolls it; a null view is ignored.
 */
#include "core/Navegador.h"

#include <QScrollBar>
#include <QTextBrowser>

void CarregaHTMLNavegador(QTextBrowser *navegador, const QString &html)
{
    if (!navegador)
        return;
    // With this off, a clicked link does not replace the loaded page; the browser just emits
    // anchorClicked.
    navegador->setOpenLinks(false);
    navegador->setHtml(html);
}

void RolaNavegadorFim(QTextBrowser *navegador)
{
    if (!navegador || navegador->document()->isEmpty())
        return;
    QScrollBar *barra = navegador->verticalScrollBar();
    barra->setValue(barra->maximum());
}
