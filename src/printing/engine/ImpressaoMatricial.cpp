/*
 * Writes text layouts to a printer or a file while counting lines and pages. Iniciar opens the
 * output, the printing methods write through Porta or Escreve, and Finalizar closes it. The
 * counters also advance in a counting-only run, so both passes of a layout break their pages at
 * the same places.
 */
#include "printing/engine/ImpressaoMatricial.h"

#include "core/system/UtilSistema.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Processes.h"

#include <QDir>
#include <QFileInfo>

const QString TImpressaoMatricial::DestinoArquivo = QStringLiteral("<Arquivo>");

QByteArray TImpressaoMatricial::ControlePadrao()
{
    return QByteArrayLiteral("\x1b\x78\x00\x1b\x4d\x1b\x0f\x1b\x32\x1b\x4f\x1b\x2b\x42");
}

QString TImpressaoMatricial::ArquivoNaAreaDeTrabalho(const QString &nome)
{
    return QDir(PastaDesktop()).filePath(nome);
}

TImpressaoMatricial::TImpressaoMatricial(const QString &destino, const QString &arquivo)
    : Destino(destino), Arquivo(arquivo)
{
}

// Defined here because the header only declares TRawPrinter, and unique_ptr needs the complete
// type to delete it.
TImpressaoMatricial::~TImpressaoMatricial() = default;

void TImpressaoMatricial::Iniciar()
{
    // Releases the previous output before the new one opens, possibly on the same destination.
    saida_.reset();
    saida_ = std::make_unique<TRawPrinter>(Destino, Arquivo);
    if (!EmArquivo())
        ImprimirControle(ControleInicial, TModoSaida::SoImpressora);
    Pagina = 1;
}

void TImpressaoMatricial::Escreve(const QByteArray &bytes, TModoSaida modo)
{
    if (SomenteContar || bytes.isEmpty())
        return;
    if (modo == TModoSaida::SoImpressora && EmArquivo())
        return;
    Porta().Write(bytes);
}

TRawPrinter &TImpressaoMatricial::Porta() const
{
    if (!saida_)
        throw EInOutError(QStringLiteral("A saída da impressão não foi aberta."));
    return *saida_;
}

void TImpressaoMatricial::ImprimirLinha(const QString &texto)
{
    if (GuardaPagina > 0 && Linha > GuardaPagina)
        QuebraPagina(ModoQuebraGuarda, FimDeLinhaQuebraGuarda);
    if (!SomenteContar)
        Porta().WriteLine(texto);
    ++Linha;
}

void TImpressaoMatricial::ImprimirControle(const QByteArray &bytes, TModoSaida modo)
{
    Escreve(bytes, modo);
}

void TImpressaoMatricial::QuebraPagina(TModoSaida modo, bool fimDeLinha)
{
    Escreve(fimDeLinha ? QByteArrayLiteral("\x0c\r\n") : QByteArrayLiteral("\x0c"), modo);
    ++Pagina;
    Linha = 1;
    if (AoNovaPagina)
        AoNovaPagina();
}

void TImpressaoMatricial::NovaPagina()
{
    QuebraPagina(TModoSaida::SoImpressora, false);
}

bool TImpressaoMatricial::TemEspaco(int n)
{
    // With 62 lines a page and Linha at 60, n = 2 fits and n = 3 breaks.
    if (Linha + n <= LinhasPorPagina)
        return true;
    NovaPagina();
    return false;
}

QString TImpressaoMatricial::TextoExpandido(const QString &texto) const
{
    if (EmArquivo())
        return texto;
    return QChar(0x0e) + texto + QChar(0x14);
}

void TImpressaoMatricial::Finalizar()
{
    if (!saida_)
        return;
    // Taking the output out of the member first makes a second call return early, even if Close
    // throws.
    const std::unique_ptr<TRawPrinter> saida = std::move(saida_);
    if (SomenteContar)
        return;
    saida->Close();
    if (EmArquivo() && AbreVisualizador)
        OpenDocument(QFileInfo(Arquivo).absoluteFilePath());
}

QByteArray TImpressaoMatricial::Dados() const
{
    return saida_ ? saida_->Data() : QByteArray();
}
