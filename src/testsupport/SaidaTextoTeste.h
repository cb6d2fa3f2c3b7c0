#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

// The kit of the text-layout tests: golden files of the bytes a layout writes, a readable dump of
// such bytes, a reader by page, line and column, and the pinned surroundings of a printout (the
// server's clock, the desktop folder, the program that opens the text file).

// The bytes as a reader sees them: CR LF ends a line; ESC, SO, SI, DC2, DC4, FF, CR and LF alone
// are written <ESC>, <SO>, <SI>, <DC2>, <DC4>, <FF>, <CR>, <LF>; any other byte below 32 (and
// 127) as two hex digits in angle brackets (<00>); the rest decoded from Windows-1252.
// "1B 78 00" reads "<ESC>x<00>".
QString DumpSaidaTexto(const QByteArray &bytes);

// The golden file of a layout's case, stored beside the tests of `pasta` (relative to the
// checkout, e.g. "src/printing/tests"): <pasta>/dados/golden/<layout>-<caso>.prn.
QString ArquivoGoldenTexto(const QString &pasta, const QString &layout, const QString &caso);

// Compares `bytes` with the golden file, byte for byte. With ORV_UPDATE_GOLDEN=1 in the
// environment the golden file is written from `bytes` first (review it in the diff). Empty when
// equal; otherwise the first difference: page (pages end at form feeds), line and column, all
// from 1, and both lines dumped (DumpSaidaTexto), or the missing file.
QString ComparaComGoldenTexto(const QByteArray &bytes, const QString &golden);
// The same comparison between two byte outputs (the kit's own message, no file).
QString DiferencaSaidaTexto(const QByteArray &esperado, const QByteArray &obtido);

// A printed text read back as the paper shows it: pages split at form feeds, lines at CR LF,
// printer codes left out (ESC with its parameter bytes, SO, SI, DC2, DC4 and the other control
// bytes), text decoded from Windows-1252. Pages, lines and columns count from 1.
class TLeitorSaidaTexto
{
public:
    explicit TLeitorSaidaTexto(const QByteArray &bytes);

    int Paginas() const { return int(paginas_.size()); }
    QStringList Linhas(int pagina) const;
    // The line's text; empty past the page's end.
    QString Linha(int pagina, int linha) const;
    // `tamanho` characters of the line from `coluna` (the rest of the line when -1).
    QString Texto(int pagina, int linha, int coluna, int tamanho = -1) const;
    // Where `texto` first appears (page, line, column); {0, 0, 0} when nowhere.
    struct TPosicao
    {
        int Pagina = 0;
        int Linha = 0;
        int Coluna = 0;
    };
    TPosicao Procura(const QString &texto) const;

private:
    QList<QStringList> paginas_;
};

// DataHoraServidor answers `momento` while this lives.
class TRelogioServidorFixo
{
public:
    explicit TRelogioServidorFixo(const QDateTime &momento);
    ~TRelogioServidorFixo();
    TRelogioServidorFixo(const TRelogioServidorFixo &) = delete;
    TRelogioServidorFixo &operator=(const TRelogioServidorFixo &) = delete;

private:
    std::function<QDateTime()> anterior_;
};

// HOME on a temporary folder while this lives, so that PastaDesktop is a fresh folder of its own.
class TAreaDeTrabalhoTeste
{
public:
    TAreaDeTrabalhoTeste();
    ~TAreaDeTrabalhoTeste();
    TAreaDeTrabalhoTeste(const TAreaDeTrabalhoTeste &) = delete;
    TAreaDeTrabalhoTeste &operator=(const TAreaDeTrabalhoTeste &) = delete;

    // The desktop folder PastaDesktop gives now.
    QString Pasta() const;
    // A file of that folder.
    QString Arquivo(const QString &nome) const;

private:
    QTemporaryDir casa_;
    QByteArray casaAnterior_;
};

// Records the files and links the program opens (OpenDocument, OpenUrl) instead of opening them.
class TAbridorGravado
{
public:
    TAbridorGravado();
    ~TAbridorGravado();
    TAbridorGravado(const TAbridorGravado &) = delete;
    TAbridorGravado &operator=(const TAbridorGravado &) = delete;

    // Local files by path, other links as text, in order.
    QStringList Abertos;

private:
    std::function<bool(const QUrl &)> anterior_;
};
