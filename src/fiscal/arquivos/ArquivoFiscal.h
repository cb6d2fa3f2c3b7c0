#pragma once

#include "platform/print/TRawPrinter.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TLinhaFiscal;

// Our own check of one kind of fiscal file, run on the file's bytes before they are delivered:
// the authorities' validation programs are Windows programs, so this is what stands between a
// run and a file the authority refuses. A validator reads the bytes back with a layout table of
// its own (never the writer's code), so a writer's mistake shows as a finding.
class TValidadorArquivoFiscal
{
public:
    virtual ~TValidadorArquivoFiscal() = default;
    // The first finding, as a text for the user (where and what); empty when the file passes.
    virtual QString Valida(const QByteArray &dados) = 0;
};

// One fiscal file being written. The lines go to a TRawPrinter on the file destination, which
// keeps them until Close(): the file's validator then reads the collected bytes, and only a file
// that passes is delivered (written under a temporary name and renamed over the final one). A
// run that fails before, or a finding, leaves no file, and an earlier file of that name as it
// was. Lines end with CR LF.
class TArquivoFiscal
{
public:
    TArquivoFiscal(const QString &caminho, std::unique_ptr<TValidadorArquivoFiscal> validador);
    ~TArquivoFiscal();
    TArquivoFiscal(const TArquivoFiscal &) = delete;
    TArquivoFiscal &operator=(const TArquivoFiscal &) = delete;

    // One record: a fixed-width line, a text (composed and encoded as the printer does) or bytes
    // already in the file's code page.
    void WriteLine(const TLinhaFiscal &linha);
    void WriteLine(const QString &texto);
    void WriteBytesLine(const QByteArray &bytes);

    int Linhas() const { return linhas_; }
    QByteArray Data() const { return impressora_.Data(); }
    QString Caminho() const { return caminho_; }

    // Validates the collected bytes and delivers the file. A finding raises EArquivoFiscal with
    // "Arquivo recusado na validação: " and the finding; nothing is written then.
    void Close();

private:
    QString caminho_;
    TRawPrinter impressora_;
    std::unique_ptr<TValidadorArquivoFiscal> validador_;
    int linhas_ = 0;
};
