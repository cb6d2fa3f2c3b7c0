#pragma once

// The program's one XML parse: libxml2 with explicit safe options. No entity substitution, no
// DTD loading or default attributes, no network, no "huge" mode; a document carrying a DOCTYPE
// is refused as soon as the parser meets it (no document the program reads has one), and the
// input has a size limit. Errors come from the parser of this call (line, column and text), never
// from libxml2's global last error. libxml2's global defaults are never changed.

#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <libxml/tree.h>
#include <memory>

// A refused XML text; Kind() says why, Line()/Column() where the parser stopped (0 when unknown).
class EXmlError : public Exception
{
public:
    enum class TKind {
        Malformed, // "XML inválido (linha L, coluna C): " + the parser's text
        Doctype,   // "XML com DOCTYPE não é aceito."
        TooLarge   // "XML maior que o limite de N MiB.", or one of libxml2's caps: an
                   // attribute or name over 10 MB, more than 256 levels (in Portuguese)
    };

    EXmlError(const QString &message, TKind kind, int line = 0, int column = 0);

    TKind Kind() const { return kind_; }
    int Line() const { return line_; }
    int Column() const { return column_; }
    QString ClassName() const override;

private:
    TKind kind_;
    int line_;
    int column_;
};

struct TXmlDocDeleter
{
    void operator()(xmlDoc *doc) const;
};
using TXmlDocPtr = std::unique_ptr<xmlDoc, TXmlDocDeleter>;

inline constexpr qsizetype LimiteXmlPadrao = 32 * 1024 * 1024;

// Initialises libxml2 once per process (thread-safe); ParseXml calls it.
void InicializaLibXml2();

// Parses bytes into a document. encoding overrides the document's declaration (pass "UTF-8" for
// text that was converted from a QString); nullptr follows the declaration. Raises EXmlError.
TXmlDocPtr ParseXml(const QByteArray &bytes, const char *encoding = nullptr,
                    qsizetype limite = LimiteXmlPadrao);
// Text converted to UTF-8 and parsed as such, whatever encoding its declaration names.
TXmlDocPtr ParseXml(const QString &texto, qsizetype limite = LimiteXmlPadrao);

// The rest of an open XML file, refused with the parse's size text before anything is read when
// it holds more than the limit (a device of unknown size is read only up to the limit).
QByteArray LeArquivoXml(QIODevice &arquivo, qsizetype limite = LimiteXmlPadrao);
