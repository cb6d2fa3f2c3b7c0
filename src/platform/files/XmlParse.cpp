#include "platform/files/XmlParse.h"

#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <mutex>

EXmlError::EXmlError(const QString &message, TKind kind, int line, int column)
    : Exception(message), kind_(kind), line_(line), column_(column)
{
}

QString EXmlError::ClassName() const
{
    return QStringLiteral("EXmlError");
}

void TXmlDocDeleter::operator()(xmlDoc *doc) const
{
    if (doc)
        xmlFreeDoc(doc);
}

void InicializaLibXml2()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

namespace {

// What one parse saw: its first error and whether it met a DOCTYPE.
struct TEstadoParse
{
    bool doctype = false;
    bool temErro = false;
    QString mensagem;
    int linha = 0;
    int coluna = 0;
};

void ErroEstruturado(void *, xmlError *erro)
{
    if (!erro || erro->level < XML_ERR_ERROR || !erro->ctxt)
        return;
    auto *ctxt = static_cast<xmlParserCtxtPtr>(erro->ctxt);
    auto *estado = static_cast<TEstadoParse *>(ctxt->_private);
    if (!estado || estado->temErro)
        return;
    estado->temErro = true;
    estado->mensagem = QString::fromUtf8(erro->message ? erro->message : "").trimmed();
    estado->linha = erro->line;
    estado->coluna = erro->int2;
}

// Called by the parser when it reads "<!DOCTYPE name ...", before any declaration inside it.
void SubconjuntoInterno(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (auto *estado = static_cast<TEstadoParse *>(ctxt->_private))
        estado->doctype = true;
    xmlStopParser(ctxt);
}

struct TCtxtDeleter
{
    void operator()(xmlParserCtxt *c) const { xmlFreeParserCtxt(c); }
};

[[noreturn]] void LevantaTamanho(qsizetype limite)
{
    throw EXmlError(QStringLiteral("XML maior que o limite de %1 MiB.").arg(limite / (1024 * 1024)),
                    EXmlError::TKind::TooLarge);
}

} // namespace

namespace {

// The encoding the XML declaration at the start of the bytes names (empty when none).
QByteArray EncodingDeclarado(const QByteArray &bytes)
{
    QByteArray inicio = bytes.left(256);
    if (inicio.startsWith("\xEF\xBB\xBF"))
        inicio.remove(0, 3);
    if (!inicio.startsWith("<?xml"))
        return QByteArray();
    const qsizetype fim = inicio.indexOf("?>");
    if (fim >= 0)
        inicio.truncate(fim);
    static const QRegularExpression encoding(
        QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = encoding.match(QString::fromLatin1(inicio));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

// The parse, with options beyond the fixed ones (extra).
TXmlDocPtr Analisa(const QByteArray &bytes, const char *encoding, qsizetype limite, int extra)
{
    if (bytes.size() > limite)
        LevantaTamanho(limite);
    InicializaLibXml2();
    std::unique_ptr<xmlParserCtxt, TCtxtDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw EXmlError(QStringLiteral("XML inválido (linha 0, coluna 0): memória insuficiente"),
                        EXmlError::TKind::Malformed);
    TEstadoParse estado;
    ctxt->_private = &estado;
    ctxt->userData = ctxt.get();
    ctxt->sax->serror = ErroEstruturado;
    ctxt->sax->internalSubset = SubconjuntoInterno;
    ctxt->sax->externalSubset = nullptr;
    // Explicit options: no network; never NOENT, DTDLOAD, DTDATTR or HUGE.
    const int opcoes = XML_PARSE_NONET | XML_PARSE_COMPACT | extra;
    TXmlDocPtr doc(xmlCtxtReadMemory(ctxt.get(), bytes.constData(), int(bytes.size()), nullptr,
                                     encoding, opcoes));
    if (estado.doctype)
        throw EXmlError(QStringLiteral("XML com DOCTYPE não é aceito."), EXmlError::TKind::Doctype);
    if (!doc || !ctxt->wellFormed || estado.temErro) {
        if (!estado.temErro) {
            const xmlError *ultimo = xmlCtxtGetLastError(ctxt.get());
            estado.mensagem = ultimo && ultimo->message
                                  ? QString::fromUtf8(ultimo->message).trimmed()
                                  : QStringLiteral("documento malformado");
            estado.linha = ultimo ? ultimo->line : 0;
            estado.coluna = ultimo ? ultimo->int2 : 0;
        }
        // libxml2's own caps (a value of 10 MB, 256 levels) are refused in our words, so that
        // a reply within the 32 MiB limit is never turned away in English.
        if (estado.mensagem.contains(QLatin1String("Excessive depth"))) {
            throw EXmlError(QStringLiteral("XML com mais de 256 níveis de elementos não é aceito."),
                            EXmlError::TKind::TooLarge, estado.linha, estado.coluna);
        }
        for (const char *aviso : {"Huge input lookup", "huge text node", "length too long",
                                  "Name too long", "too big"}) {
            if (estado.mensagem.contains(QLatin1String(aviso), Qt::CaseInsensitive)) {
                throw EXmlError(
                    QStringLiteral("XML com um texto, atributo ou nome maior que 10 MB não é "
                                   "aceito (o limite de %1 MiB vale para o documento inteiro).")
                        .arg(limite / (1024 * 1024)),
                    EXmlError::TKind::TooLarge, estado.linha, estado.coluna);
            }
        }
        throw EXmlError(QStringLiteral("XML inválido (linha %1, coluna %2): %3")
                            .arg(estado.linha)
                            .arg(estado.coluna)
                            .arg(estado.mensagem),
                        EXmlError::TKind::Malformed, estado.linha, estado.coluna);
    }
    return doc;
}

} // namespace

TXmlDocPtr ParseXml(const QByteArray &bytes, const char *encoding, qsizetype limite)
{
    if (encoding == nullptr || QByteArray(encoding).compare("UTF-8", Qt::CaseInsensitive) != 0)
        return Analisa(bytes, encoding, limite, 0);
    // UTF-8 whatever the declaration says. libxml2 is told to ignore the declared encoding
    // rather than given one to switch to: a switch copies the input through a converter whose
    // look-ahead libxml2 caps at 10 MB, so a text value of that size within the 32 MiB limit was
    // refused as text and read as bytes. The document's encoding is then set as the switch sets
    // it (the serialiser writes by it): the declared name when it is UTF-8, else "UTF-8".
    TXmlDocPtr doc = Analisa(bytes, nullptr, limite, XML_PARSE_IGNORE_ENC);
    if (doc && doc->encoding == nullptr) {
        const QByteArray declarado = EncodingDeclarado(bytes);
        const QByteArray nome =
            declarado.compare("UTF-8", Qt::CaseInsensitive) == 0 ? declarado : QByteArray("UTF-8");
        doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar *>(nome.constData()));
    }
    return doc;
}

TXmlDocPtr ParseXml(const QString &texto, qsizetype limite)
{
    // A text longer than the limit is refused before it is converted.
    if (texto.size() > limite)
        LevantaTamanho(limite);
    return ParseXml(texto.toUtf8(), "UTF-8", limite);
}

QByteArray LeArquivoXml(QIODevice &arquivo, qsizetype limite)
{
    if (!arquivo.isSequential()) {
        if (arquivo.size() - arquivo.pos() > limite)
            LevantaTamanho(limite);
        const QByteArray bytes = arquivo.readAll();
        if (bytes.size() > limite) // grown since its size was read
            LevantaTamanho(limite);
        return bytes;
    }
    // A pipe or the like: read in blocks (each read waits for data; none left is the end).
    QByteArray bytes;
    for (QByteArray parte; !(parte = arquivo.read(64 * 1024)).isEmpty();) {
        bytes += parte;
        if (bytes.size() > limite)
            LevantaTamanho(limite);
    }
    return bytes;
}
