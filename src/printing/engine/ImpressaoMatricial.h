#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TRawPrinter;

// Where a control byte sequence or a form feed goes: to a printer only (a text file never gets
// it) or to both a printer and the text file.
enum class TModoSaida { SoImpressora, Ambos };

// The writer under every text layout: lines of text to a dot-matrix printer or to a text file
// that is opened for the user afterwards. It keeps the page and line count, breaks pages with a
// form feed and tells the layout when a block no longer fits.
//
// `Destino` "<Arquivo>" (exact) writes the file `Arquivo`; any other text is a printer port,
// queue, device or path as TRawPrinter takes it (an unknown one is refused with EInOutError when
// the output is opened). Text goes through TRawPrinter: composed, in Windows-1252, lines ended by
// CR LF, and delivered whole by Finalizar (a file appears complete or not at all).
//
// Use: construct, Iniciar, any number of TemEspaco / ImprimirLinha / TextoExpandido /
// NovaPagina, then Finalizar. A layout that fails leaves Finalizar out: the writer is destroyed
// and nothing is delivered or opened.
class TImpressaoMatricial
{
public:
    // "<Arquivo>"
    static const QString DestinoArquivo;
    // Draft quality, 12 cpi, condensed, 1/6" lines, no skip over perforation, 66/360" lines:
    // 1B 78 00 1B 4D 1B 0F 1B 32 1B 4F 1B 2B 42.
    static QByteArray ControlePadrao();
    // The desktop folder's file of that name ("Mapa.txt" ...): the `Arquivo` of a layout.
    static QString ArquivoNaAreaDeTrabalho(const QString &nome);

    // Stores both; opens nothing.
    TImpressaoMatricial(const QString &destino, const QString &arquivo);
    ~TImpressaoMatricial();
    TImpressaoMatricial(const TImpressaoMatricial &) = delete;
    TImpressaoMatricial &operator=(const TImpressaoMatricial &) = delete;

    QString Destino;
    QString Arquivo;
    // Counts lines and pages and writes nothing (the counting pass of a two-pass layout): no
    // set-up bytes, lines, control bytes or form feeds, and Finalizar delivers and opens nothing.
    bool SomenteContar = false;
    int Pagina = 1;
    // The next line to be written on the page (1 on an empty page).
    int Linha = 1;
    int LinhasPorPagina = 62;
    // Finalizar opens the delivered text file with the system's viewer (a layout that tells its
    // count first opens it itself).
    bool AbreVisualizador = true;
    // Called after every page break.
    std::function<void()> AoNovaPagina;

    // The bytes Iniciar sends a printer first (ControlePadrao unless the layout sets its own;
    // empty sends none). Never sent to the text file.
    QByteArray ControleInicial = ControlePadrao();

    // Page guard: when above 0, a page holds at most that many lines; ImprimirLinha on line
    // GuardaPagina + 1 first breaks the page with QuebraPagina(ModoQuebraGuarda,
    // FimDeLinhaQuebraGuarda). 0: no guard (the layout breaks its pages itself).
    int GuardaPagina = 0;
    TModoSaida ModoQuebraGuarda = TModoSaida::SoImpressora;
    bool FimDeLinhaQuebraGuarda = false;

    // True when the output is the text file.
    bool EmArquivo() const { return Destino == DestinoArquivo; }

    // Opens the output (a previous one is dropped undelivered: the run starts over), writes the
    // set-up bytes to a printer, sets Pagina to 1; Linha stays as it is.
    void Iniciar();
    // `texto` and CR LF; Linha grows by 1 also when nothing is written (SomenteContar).
    void ImprimirLinha(const QString &texto = QString());
    // A form feed (printer only, no line end); Pagina + 1, Linha 1, AoNovaPagina.
    void NovaPagina();
    // The page break of layouts that say where their form feed goes: one form feed byte in the
    // outputs of `modo`, followed there by CR LF when `fimDeLinha`; then as NovaPagina.
    void QuebraPagina(TModoSaida modo, bool fimDeLinha);
    // Control bytes with no line end, in the outputs of `modo`; no line is counted.
    void ImprimirControle(const QByteArray &bytes, TModoSaida modo = TModoSaida::SoImpressora);
    // True when Linha + n is at most LinhasPorPagina; otherwise breaks the page (NovaPagina)
    // and gives false, so the layout prints its header and then the block.
    bool TemEspaco(int n);
    // For a printer SO + texto + DC4 (double width for one line); for the file texto as it is.
    QString TextoExpandido(const QString &texto) const;
    // Delivers the output and, for the file, opens it with the system's viewer. Once; nothing
    // after a counting-only run.
    void Finalizar();

    // The bytes written so far (what Finalizar would deliver).
    QByteArray Dados() const;

private:
    void Escreve(const QByteArray &bytes, TModoSaida modo);
    // The open output; "A saída da impressão não foi aberta." before Iniciar.
    TRawPrinter &Porta() const;

    std::unique_ptr<TRawPrinter> saida_;
};
