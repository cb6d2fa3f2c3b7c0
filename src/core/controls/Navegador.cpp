/*
 * Shows HTML text in a text browser, scrolls it to the end, and saves a downloaded page to a file.
 */
#include "core/controls/Navegador.h"

#include "platform/net/HttpClient.h"

#include <QSaveFile>
#include <QScrollBar>
#include <QTextBrowser>

void CarregaHTMLNavegador(QTextBrowser *navegador, const QString &html)
{
    if (!navegador)
        return;
    // Keeps a clicked link from replacing the loaded page.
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

bool BaixaArquivoURL(const QString &url, const QString &fileName)
{
    try {
        THttpClient cliente;
        const THttpResponse resposta = cliente.Get(url);
        // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed
        // write leaves an existing file untouched.
        QSaveFile arquivo(fileName);
        if (!arquivo.open(QIODevice::WriteOnly))
            return false;
        if (arquivo.write(resposta.Body) != resposta.Body.size()) {
            arquivo.cancelWriting();
            return false;
        }
        return arquivo.commit();
    } catch (...) {
        return false;
    }
}
