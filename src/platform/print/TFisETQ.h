#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

// The printer language of a label printer.
enum TFisETQModelo { etqNenhum, etqPpla, etqPplb, etqZPLII, etqEpl2 };

// The rotation of a text or barcode, clockwise as the label leaves the printer.
enum TFisETQOrientacao { orNormal, or270, or180, or90 };

// Whether a barcode prints its code in readable text under the bars (becPadrao: the
// language's default, which is none).
enum TFisETQBarraExibeCodigo { becPadrao, becSIM, becNAO };

// The caption of a model ("Nenhum", "Ppla", "Pplb", "ZPLII", "Epl2"); empty for another value.
QString NomeModeloETQ(int modelo);

// A thermal label printer reached through a raw port (TRawPrinter: a mapped port, a queue, a
// device or a file). Labels are built as commands of the model's language and delivered by
// Imprimir, one delivery per call. Only ZPL II and EPL2 are spoken: Ativar refuses the others
// ("Modelo de impressora de etiquetas não suportado: " + the model's caption).
// Measures (positions, sizes, thicknesses, bar widths and heights) are whole tenths of a
// millimetre and go to the printer in dots at 203 dpi (8 dots per millimetre); fonts,
// multipliers and barcode types are the language's own codes, sent as given. The methods are
// virtual so that a caller's test can record the calls.
class TFisETQ
{
public:
    TFisETQ();
    virtual ~TFisETQ();
    TFisETQ(const TFisETQ &) = delete;
    TFisETQ &operator=(const TFisETQ &) = delete;

    TFisETQModelo Modelo() const { return modelo_; }
    virtual void SetModelo(TFisETQModelo modelo);
    QString Porta() const { return porta_; }
    virtual void SetPorta(const QString &porta);
    // Milliseconds the port is given between two deliveries (Imprimir waits out the rest).
    int SendBytesInterval() const { return intervalo_; }
    virtual void SetSendBytesInterval(int milissegundos);
    // Ativar first tells the printer to clear its image memory after every label.
    bool LimparMemoria() const { return limparMemoria_; }
    virtual void SetLimparMemoria(bool limpar);

    bool Ativo() const { return ativo_; }
    void SetAtivo(bool ativo);
    // Checks the model and the port (an unknown port raises EInOutError) and starts a new
    // command buffer. Nothing reaches the printer before Imprimir.
    virtual void Ativar();
    // Drops what was not delivered.
    virtual void Desativar();

    virtual void IniciarEtiqueta();
    virtual void ImprimirTexto(TFisETQOrientacao orientacao, int fonte, int multiplicadorH,
                               int multiplicadorV, int vertical, int horizontal,
                               const QString &texto, int subFonte = 0,
                               bool imprimirReverso = false);
    // The bar widths come as the layout stores them (texts holding whole numbers). ZPL II takes
    // a type whose parameters begin with orientation, height and readable line ("C" Code 128,
    // "E" EAN-13, "8" EAN-8, "U" UPC-A, "2" interleaved 2 of 5); EPL2 any of its types ("1"
    // Code 128, "E30" EAN-13 ...).
    virtual void ImprimirBarras(TFisETQOrientacao orientacao, const QString &tipoBarras,
                                const QString &larguraBarraLarga, const QString &larguraBarraFina,
                                int vertical, int horizontal, const QString &texto,
                                int alturaCodBarras,
                                TFisETQBarraExibeCodigo exibeCodigo = becPadrao);
    // A box whose horizontal sides are espessuraHorizontal thick and vertical sides
    // espessuraVertical; a box no larger than its sides is one filled bar (a line). The corner
    // is square whatever `canto` asks.
    virtual void ImprimirCaixa(int vertical, int horizontal, int largura, int altura,
                               int espessuraVertical, int espessuraHorizontal, int canto = 0);
    // Closes the label with the number of copies. The feed after a label is the printer's own
    // media setting: `avancoEtq` does not change it.
    virtual void FinalizarEtiqueta(int copias = 1, int avancoEtq = 0);
    // Delivers the labels built since the last delivery to the port, `copias` times over.
    virtual void Imprimir(int copias = 1, int avancoEtq = 0);

    // The commands waiting for Imprimir.
    QByteArray Buffer() const { return buffer_; }

private:
    void ExigeAtivo() const;
    void Barra(int x, int y, int largura, int altura);
    QByteArray TextoComando(const QString &texto) const;

    TFisETQModelo modelo_ = etqEpl2;
    QString porta_ = QStringLiteral("LPT1");
    int intervalo_ = 0;
    bool limparMemoria_ = false;
    bool ativo_ = false;
    QByteArray buffer_;
    QByteArray entregue_; // what a port mapped to a file received since Ativar
    bool arquivo_ = false;
    QElapsedTimer ultimaEntrega_;
};
