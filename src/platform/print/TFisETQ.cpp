/*
 * Builds label commands in ZPL II or EPL2 and sends them as raw bytes to a printer port. Ativar
 * checks the model and port and empties the buffer. After that each label runs from
 * IniciarEtiqueta through the text, barcode and box calls to FinalizarEtiqueta, all appending to
 * buffer_. Imprimir alone writes to the port, opening it for one delivery, and then empties the
 * buffer. The command methods choose their syntax from modelo_ at each call, with EPL2 as the
 * branch for whatever is not ZPL II.
 */
#include "platform/print/TFisETQ.h"

#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"

#include <QThread>

#include <algorithm>

namespace {

// Tenths of a millimetre in dots at 203 dpi.
int Pontos(int decimos)
{
    // 203 dpi is about 8 dots per millimetre, so 0.8 per tenth: 25 tenths give 20 dots. Small
    // measures can round to 0, which is why callers raise sizes to at least 1 but leave positions
    // alone.
    return qRound(decimos * 0.8);
}

QByteArray Numero(int n)
{
    return QByteArray::number(n);
}

char OrientacaoZPL(TFisETQOrientacao o)
{
    switch (o) {
    case or270:
        return 'B';
    case or180:
        return 'I';
    case or90:
        return 'R';
    case orNormal:
        break;
    }
    return 'N';
}

int OrientacaoEPL(TFisETQOrientacao o)
{
    switch (o) {
    case or270:
        return 3;
    case or180:
        return 2;
    case or90:
        return 1;
    case orNormal:
        break;
    }
    return 0;
}

// ZPL names fonts by one character: codes 0 to 9 the digits, 10 to 35 the letters.
char FonteZPL(int fonte)
{
    if (fonte >= 0 && fonte <= 9)
        return char('0' + fonte);
    // Code 12 gives 'C'. A code outside 0 to 35 falls back to font '0'.
    if (fonte >= 10 && fonte <= 35)
        return char('A' + fonte - 10);
    return '0';
}

// The language's codes of a model; false for a model this device does not speak.
bool ModeloFalado(TFisETQModelo modelo)
{
    return modelo == etqZPLII || modelo == etqEpl2;
}

} // namespace

QString NomeModeloETQ(int modelo)
{
    static const char *const nomes[] = {"Nenhum", "Ppla", "Pplb", "ZPLII", "Epl2"};
    // The captions are indexed by the enum's value, so both lists must keep the same order and the
    // bound must follow the last entry.
    return modelo >= 0 && modelo <= 4 ? QString::fromLatin1(nomes[modelo]) : QString();
}

TFisETQ::TFisETQ() = default;
TFisETQ::~TFisETQ() = default;

void TFisETQ::SetModelo(TFisETQModelo modelo)
{
    modelo_ = modelo;
}

void TFisETQ::SetPorta(const QString &porta)
{
    porta_ = porta;
}

void TFisETQ::SetSendBytesInterval(int milissegundos)
{
    intervalo_ = std::max(0, milissegundos);
}

void TFisETQ::SetLimparMemoria(bool limpar)
{
    limparMemoria_ = limpar;
}

void TFisETQ::SetAtivo(bool ativo)
{
    if (ativo)
        Ativar();
    else
        Desativar();
}

void TFisETQ::Ativar()
{
    // A second call while active keeps the labels already in the buffer.
    if (ativo_)
        return;
    if (!ModeloFalado(modelo_))
        throw Exception(QStringLiteral("Modelo de impressora de etiquetas não suportado: ") +
                        NomeModeloETQ(modelo_));
    // Resolving the port refuses an unknown one before any label is built.
    TRawPrinter porta(porta_);
    // Cleared only once the model and port have been accepted, so a refusal leaves the object
    // inactive.
    buffer_.clear();
    entregue_.clear();
    arquivo_ = porta.IsFile();
    // This prefix waits in buffer_ and leaves with the first delivery. With it, Imprimir has
    // something to send even before a label is built.
    if (limparMemoria_)
        buffer_ += modelo_ == etqZPLII ? QByteArray("^XA^MCY^XZ\r\n") : QByteArray("\r\nN\r\n");
    // An invalid timer lets the first delivery after activation go without waiting.
    ultimaEntrega_.invalidate();
    ativo_ = true;
}

void TFisETQ::Desativar()
{
    buffer_.clear();
    entregue_.clear();
    ativo_ = false;
}

// Run first by the public methods that build or deliver commands. Barra and TextoComando do not
// repeat the check and count on their callers.
void TFisETQ::ExigeAtivo() const
{
    if (!ativo_)
        throw Exception(QStringLiteral("A impressora de etiquetas não está ativa."));
}

QByteArray TFisETQ::TextoComando(const QString &texto) const
{
    QByteArray bytes = TRawPrinter::Encode(texto);
    if (modelo_ == etqEpl2) {
        // Backslashes must be doubled before quotes are escaped, or the backslash added to each
        // quote would be doubled too. The text a"b becomes "a\"b" with its enclosing quotes.
        bytes.replace('\\', "\\\\");
        bytes.replace('"', "\\\"");
        return '"' + bytes + '"';
    }
    // ZPL: the command characters of the text go as hexadecimal escapes of ^FH.
    if (!bytes.contains('^') && !bytes.contains('~') && !bytes.contains('_'))
        return "^FD" + bytes;
    // After ^FH the underscore introduces a hexadecimal code, so a literal underscore needs
    // escaping as well. The text 10^2 becomes ^FH^FD10_5E2.
    QByteArray escapado;
    for (char c : std::as_const(bytes)) {
        if (c == '^' || c == '~' || c == '_')
            escapado += '_' + QByteArray(1, c).toHex().toUpper();
        else
            escapado += c;
    }
    return "^FH^FD" + escapado;
}

void TFisETQ::IniciarEtiqueta()
{
    ExigeAtivo();
    // The leading line break in EPL2 ends any unfinished command line, so that N, which clears the
    // image buffer, is read as a command of its own.
    buffer_ += modelo_ == etqZPLII ? QByteArray("^XA\r\n") : QByteArray("\r\nN\r\n");
}

void TFisETQ::ImprimirTexto(TFisETQOrientacao orientacao, int fonte, int multiplicadorH,
                            int multiplicadorV, int vertical, int horizontal, const QString &texto,
                            int, bool imprimirReverso)
{
    ExigeAtivo();
    const int h = std::max(1, multiplicadorH);
    const int v = std::max(1, multiplicadorV);
    if (modelo_ == etqZPLII) {
        // Both languages take the horizontal position first, the reverse of the parameter order.
        // ZPL has sizes in place of multipliers: 10 dots for each step, height before width, so v
        // = 2 and h = 1 give ",20,10".
        buffer_ += "^FO" + Numero(Pontos(horizontal)) + ',' + Numero(Pontos(vertical)) + "^A" +
                   FonteZPL(fonte) + OrientacaoZPL(orientacao) + ',' + Numero(10 * v) + ',' +
                   Numero(10 * h) + (imprimirReverso ? "^FR" : "") + TextoComando(texto) +
                   "^FS\r\n";
        return;
    }
    buffer_ += 'A' + Numero(Pontos(horizontal)) + ',' + Numero(Pontos(vertical)) + ',' +
               Numero(OrientacaoEPL(orientacao)) + ',' + Numero(fonte) + ',' + Numero(h) + ',' +
               Numero(v) + ',' + (imprimirReverso ? 'R' : 'N') + ',' + TextoComando(texto) + "\r\n";
}

void TFisETQ::ImprimirBarras(TFisETQOrientacao orientacao, const QString &tipoBarras,
                             const QString &larguraBarraLarga, const QString &larguraBarraFina,
                             int vertical, int horizontal, const QString &texto,
                             int alturaCodBarras, TFisETQBarraExibeCodigo exibeCodigo)
{
    ExigeAtivo();
    // Text that is not a whole number converts to 0 and ends as a one-dot bar. The wide bar is
    // never narrower than the thin one.
    const int fina = std::max(1, Pontos(larguraBarraFina.trimmed().toInt()));
    const int larga = std::max(fina, Pontos(larguraBarraLarga.trimmed().toInt()));
    const int altura = std::max(1, Pontos(alturaCodBarras));
    const bool legivel = exibeCodigo == becSIM;
    const QByteArray tipo = TRawPrinter::Encode(tipoBarras.trimmed());
    if (modelo_ == etqZPLII) {
        // ZPL takes the wide bar as a ratio from 2.0 to 3.0, not as a width. The cast keeps the
        // fraction: 5 dots over 2 give 2.5. EPL2 below receives both widths in dots.
        const double razao = std::clamp(double(larga) / fina, 2.0, 3.0);
        buffer_ += "^FO" + Numero(Pontos(horizontal)) + ',' + Numero(Pontos(vertical)) + "^BY" +
                   Numero(std::min(fina, 10)) + ',' + QByteArray::number(razao, 'f', 1) + ',' +
                   Numero(altura) + "^B" + tipo + OrientacaoZPL(orientacao) + ',' + Numero(altura) +
                   ',' + (legivel ? 'Y' : 'N') + ",N" + TextoComando(texto) + "^FS\r\n";
        return;
    }
    buffer_ += 'B' + Numero(Pontos(horizontal)) + ',' + Numero(Pontos(vertical)) + ',' +
               Numero(OrientacaoEPL(orientacao)) + ',' + tipo + ',' + Numero(fina) + ',' +
               Numero(larga) + ',' + Numero(altura) + ',' + (legivel ? 'B' : 'N') + ',' +
               TextoComando(texto) + "\r\n";
}

// Takes dots, already converted by the caller. In ZPL a box whose border is as thick as its
// smaller side comes out filled, which makes it a solid bar.
void TFisETQ::Barra(int x, int y, int largura, int altura)
{
    if (modelo_ == etqZPLII)
        buffer_ += "^FO" + Numero(x) + ',' + Numero(y) + "^GB" + Numero(largura) + ',' +
                   Numero(altura) + ',' + Numero(std::min(largura, altura)) + "^FS\r\n";
    else
        buffer_ += "LO" + Numero(x) + ',' + Numero(y) + ',' + Numero(largura) + ',' +
                   Numero(altura) + "\r\n";
}

void TFisETQ::ImprimirCaixa(int vertical, int horizontal, int largura, int altura,
                            int espessuraVertical, int espessuraHorizontal, int)
{
    ExigeAtivo();
    const int x = Pontos(horizontal);
    const int y = Pontos(vertical);
    const int w = std::max(1, Pontos(largura));
    const int h = std::max(1, Pontos(altura));
    const int ev = std::max(1, Pontos(espessuraVertical));
    const int eh = std::max(1, Pontos(espessuraHorizontal));
    // Opposite sides would touch or overlap, leaving no interior. A box of 400 by 4 dots with
    // sides 2 thick is drawn as one bar of 400 by 4.
    if (w <= 2 * ev || h <= 2 * eh) {
        Barra(x, y, w, h);
        return;
    }
    // The far sides start one thickness inside the edge, so the outer size stays w by h: with x =
    // 0, w = 80 and ev = 2 the right side starts at 78.
    Barra(x, y, w, eh);
    Barra(x, y + h - eh, w, eh);
    Barra(x, y, ev, h);
    Barra(x + w - ev, y, ev, h);
}

void TFisETQ::FinalizarEtiqueta(int copias, int)
{
    ExigeAtivo();
    // The printer repeats the label this many times, while Imprimir repeats the bytes, so the two
    // counts multiply: 2 here and 3 there print 6.
    const QByteArray n = Numero(std::max(1, copias));
    buffer_ += modelo_ == etqZPLII ? "^PQ" + n + "\r\n^XZ\r\n" : 'P' + n + "\r\n";
}

void TFisETQ::Imprimir(int copias, int)
{
    ExigeAtivo();
    if (buffer_.isEmpty())
        return;
    if (ultimaEntrega_.isValid() && ultimaEntrega_.elapsed() < intervalo_)
        QThread::msleep(quint64(intervalo_ - ultimaEntrega_.elapsed()));
    QByteArray envio;
    for (int i = 0; i < std::max(1, copias); ++i)
        envio += buffer_;
    TRawPrinter porta(porta_);
    // A file stands for the port: it holds everything the port was sent since Ativar.
    if (arquivo_)
        porta.Write(entregue_);
    porta.Write(envio);
    porta.Close();
    // Recorded for the next delivery, which rewrites the file from the start: deliveries A and
    // then B write A, then A followed by B.
    if (arquivo_)
        entregue_ += envio;
    // Reached only when the port raised nothing; after an exception the labels stay in the buffer
    // for another Imprimir.
    buffer_.clear();
    ultimaEntrega_.start();
}
