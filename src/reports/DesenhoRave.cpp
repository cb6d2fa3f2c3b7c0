/*
 * Keeps the writing position of a listing drawn line by line and breaks the page when a text
 * reaches the limit. Inicia must run first; Texto then prints and moves Y down on request, calling
 * QuebraPagina by itself.
 */
#include "reports/DesenhoRave.h"

#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/SysUtils.h"

namespace {

const QString Verdana = QStringLiteral("verdana");

} // namespace

TDesenhoRave::TDesenhoRave(TReportCanvas &canvas, double limite, double fimSeparador)
    : Canvas(canvas), Limite(limite), FimSeparador(fimSeparador)
{
}

void TDesenhoRave::Inicia()
{
    Pagina = 1;
    Y = 0.3;
    if (Cabecalho)
        Cabecalho();
}

void TDesenhoRave::Texto(const QString &texto, double x, QChar alinhamento, double tamanho,
                         bool negrito, bool proxima, int largura, bool cortar)
{
    if (Y >= Limite)
        QuebraPagina();
    const QString t = largura > 0 ? AlinhaTexto(texto, largura, QLatin1Char('e'), cortar) : texto;
    ImprimeTextoRelatorio(Canvas, t, Verdana, Y, x, tamanho, 0, negrito, alinhamento, Qt::white);
    if (proxima)
        Linha();
}

void TDesenhoRave::Linha(double menos)
{
    Y += Canvas.LineHeight() - menos;
}

void TDesenhoRave::Traco()
{
    // pen 2: two dots of a 96 dpi device
    Canvas.SetPen(Canvas.FromMm(2 * 25.4 / 96), Qt::black);
    Canvas.Line(0.3, Y, FimSeparador, Y);
}

void TDesenhoRave::Separador(bool dupla)
{
    Traco();
    if (dupla) {
        Y += 0.05;
        Traco();
        Y += 0.07;
    }
    Linha();
}

// The closing separator is drawn before NewPage so that it lands on the old page, and the number
// rises before the header prints it. The header must end above Limite: if it prints through Texto
// beyond that line, it breaks the page again without end.
void TDesenhoRave::QuebraPagina()
{
    Separador();
    ++Pagina;
    Canvas.NewPage();
    Y = 0.3;
    if (Cabecalho)
        Cabecalho();
}

QString TDesenhoRave::TextoPagina() const
{
    return QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), Pagina);
}
