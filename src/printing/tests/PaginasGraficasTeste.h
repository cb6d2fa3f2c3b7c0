#pragma once

// What the tests of the graphic printouts read back from their PDFs: a word's box, the golden
// picture of a page and the line advance of the Verdana the printouts use.

#include "platform/print/TReportCanvas.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/PdfProbe.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

namespace paginas_graficas {

// The first word of the page that is `texto` (a failure when there is none).
inline PdfProbe::Word Palavra(const QString &pdf, int pagina, const QString &texto)
{
    for (const PdfProbe::Word &w : PdfProbe::Words(pdf, pagina))
        if (w.Text == texto)
            return w;
    ADD_FAILURE() << "sem a palavra " << texto.toStdString();
    return {};
}

// The golden picture "<prefixo>-<nome>-p<pagina>.png" of the print tests.
inline QString Golden(const QString &prefixo, const QString &nome, int pagina)
{
    return QDir(CaminhoNoCheckout(QStringLiteral("src/printing/tests/dados/golden")))
        .filePath(QStringLiteral("%1-%2-p%3.png").arg(prefixo, nome).arg(pagina));
}

// One line of advance of Verdana at that size, in the units given.
inline double AlturaLinha(double tamanho, TReportUnits unidades)
{
    TReportCanvas canvas;
    canvas.SetUnits(unidades);
    canvas.SetFont(QStringLiteral("verdana"), tamanho);
    return canvas.LineHeight();
}

} // namespace paginas_graficas
