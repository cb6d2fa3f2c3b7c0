#pragma once

#include <QChar>
#include <QString>

#include <functional>

class TReportCanvas;

// What the listings drawn in code on the A4 canvas (centimetres, margins 0) share: the current
// line, the page number, the texts in "verdana" through ImprimeTextoRelatorio (black on white),
// the separators and the page break. A text placed when the line has reached the page's limit
// first breaks the page (a separator, the page number plus one, a new page, the header), then
// prints at the new page's current line.
class TDesenhoRave
{
public:
    // `limite`: the line at which a text breaks the page; the separators run from 0.3 to
    // `fimSeparador`.
    TDesenhoRave(TReportCanvas &canvas, double limite, double fimSeparador);

    TReportCanvas &Canvas;
    const double Limite;
    const double FimSeparador;
    double Y = 0.3;
    int Pagina = 1;
    // Draws the page header; called with Y back at 0.3 by Inicia and QuebraPagina.
    std::function<void()> Cabecalho;

    // Page 1, Y at 0.3 and the header.
    void Inicia();
    // A text at (x, Y) aligned 'e' (starting at x) or 'd' (ending at x). With a width above 0
    // it first goes through AlinhaTexto 'e' (blanks on its right up to the width; cut to it
    // when `cortar`). With `proxima` Y moves down one line of the font after it.
    void Texto(const QString &texto, double x, QChar alinhamento, double tamanho, bool negrito,
               bool proxima = false, int largura = 0, bool cortar = false);
    // Y moves down one line height of the current font, less `menos`.
    void Linha(double menos = 0);
    // The separator at Y (pen 2, black); the double one moves 0.05 down and draws again, then
    // 0.07 down; both end one line further down.
    void Separador(bool dupla = false);
    void QuebraPagina();
    // The page number as the headers print it: "Pagina: 0001".
    QString TextoPagina() const;

private:
    void Traco();
};
