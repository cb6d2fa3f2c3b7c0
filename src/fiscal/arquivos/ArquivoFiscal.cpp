/*
 * Passes each record to the printer and then counts it, so a write that throws is not counted.
 * Fixed-width lines take the byte path, which adds its own CR LF, while text uses the printer's
 * line call. Close comes after the last record.
 */
#include "fiscal/arquivos/ArquivoFiscal.h"

#include "fiscal/arquivos/LinhaFiscal.h"

TArquivoFiscal::TArquivoFiscal(const QString &caminho,
                               std::unique_ptr<TValidadorArquivoFiscal> validador)
    : caminho_(caminho)
    , impressora_(TRawPrinter::FileDestination, caminho)
    , validador_(std::move(validador))
{
}

TArquivoFiscal::~TArquivoFiscal() = default;

void TArquivoFiscal::WriteLine(const TLinhaFiscal &linha)
{
    WriteBytesLine(linha.Bytes());
}

void TArquivoFiscal::WriteLine(const QString &texto)
{
    impressora_.WriteLine(texto);
    ++linhas_;
}

void TArquivoFiscal::WriteBytesLine(const QByteArray &bytes)
{
    impressora_.Write(bytes);
    impressora_.Write(QByteArrayLiteral("\r\n"));
    ++linhas_;
}

void TArquivoFiscal::Close()
{
    // With a null validator the check is skipped and the file is delivered as collected.
    if (validador_) {
        const QString achado = validador_->Valida(impressora_.Data());
        if (!achado.isEmpty())
            throw EArquivoFiscal(QStringLiteral("Arquivo recusado na validação: ") + achado);
    }
    impressora_.Close();
}
