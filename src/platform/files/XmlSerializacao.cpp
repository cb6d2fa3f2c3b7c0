/*
 * Turns a libxml2 tree into UTF-8 XML bytes with a walk of its own, and leaves to libxml2's
 * serialiser what that walk does not cover. The walk recurses from No into Elemento and back,
 * appending to one TSaidaXml. An option, node kind or namespace it cannot reproduce makes it
 * return false through every level, and the bytes written so far are then worthless. The two entry
 * functions at the end try the walk first and build the result afresh through libxml2 when it
 * gives up.
 */
#include "platform/files/XmlSerializacao.h"

#include "platform/files/XmlParse.h"

#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>

// The destination is sized ahead and filled in place, so it must outlive this object. The minimum
// of 64 gives the doubling in Cresce something to start from.
TSaidaXml::TSaidaXml(QByteArray &destino, qsizetype capacidade) : destino_(destino)
{
    destino_.resize(qMax(capacidade, qsizetype(64)));
}

// Cuts off the unwritten tail. Until this runs the destination is longer than its content, so it
// may be read only after this object is gone.
TSaidaXml::~TSaidaXml()
{
    destino_.resize(tamanho_);
}

// Doubling keeps the number of reallocations low, and the second term covers a single large write:
// with 65536 bytes, 65000 of them used and n = 100000, the new size is 165000 rather than 131072.
void TSaidaXml::Cresce(qsizetype n)
{
    destino_.resize(qMax(2 * destino_.size(), tamanho_ + n));
}

namespace {

// The options the walk can honour; any other bit, such as XML_SAVE_FORMAT, sends the document to
// libxml2.
constexpr int OpcoesProprias = XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY | XML_SAVE_AS_XML;

// Surrogates (D800 to DFFF), FFFE, FFFF and most control characters fall outside, so ValorAtributo
// does not write them as decoded characters.
bool EhCaractereXml(int c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The walk of libxml2's serialiser (xmlsave.c), for the node kinds a document of ours holds.
class TSerializador
{
public:
    // docComEncoding matters to attribute values alone: when false, their non-ASCII characters
    // become character references.
    TSerializador(int opcoes, bool docComEncoding, TSaidaXml &saida)
        : semVazios_((opcoes & XML_SAVE_NO_EMPTY) != 0)
        , docComEncoding_(docComEncoding)
        , saida_(saida)
    {
    }

    bool No(xmlNode *no)
    {
        switch (no->type) {
        case XML_ELEMENT_NODE:
            return Elemento(no);
        case XML_TEXT_NODE:
            if (no->content == nullptr)
                return true;
            // libxml2 marks text that must not be escaped by giving the node this shared name, so
            // the pointers are compared and not the strings.
            if (no->name == xmlStringTextNoenc)
                saida_.Escreve(no->content);
            else
                Texto(no->content);
            return true;
        case XML_CDATA_SECTION_NODE:
            CData(no->content);
            return true;
        case XML_COMMENT_NODE:
            if (no->content != nullptr) {
                saida_.Escreve("<!--");
                saida_.Escreve(no->content);
                saida_.Escreve("-->");
            }
            return true;
        case XML_PI_NODE:
            saida_.Escreve("<?");
            saida_.Escreve(no->name);
            if (no->content != nullptr) {
                saida_.Escreve(" ");
                saida_.Escreve(no->content);
            }
            saida_.Escreve("?>");
            return true;
        // The reference is written back by name and not expanded.
        case XML_ENTITY_REF_NODE:
            saida_.Escreve("&");
            saida_.Escreve(no->name);
            saida_.Escreve(";");
            return true;
        // A kind not listed here ends the whole walk, and the caller falls back on libxml2.
        default:
            return false;
        }
    }

private:
    void Nome(const xmlNode *e)
    {
        if (e->ns != nullptr && e->ns->prefix != nullptr) {
            saida_.Escreve(e->ns->prefix);
            saida_.Escreve(":");
        }
        saida_.Escreve(e->name);
    }

    bool Elemento(xmlNode *e)
    {
        saida_.Escreve("<");
        Nome(e);
        for (const xmlNs *ns = e->nsDef; ns != nullptr; ns = ns->next) {
            // The "xml" prefix is bound by the XML standard itself and needs no declaration.
            if (ns->type != XML_LOCAL_NAMESPACE || ns->href == nullptr ||
                xmlStrEqual(ns->prefix, BAD_CAST "xml"))
                continue;
            // A name holding a double quote is quoted otherwise by libxml2.
            if (xmlStrchr(ns->href, '"') != nullptr)
                return false;
            if (ns->prefix != nullptr) {
                saida_.Escreve(" xmlns:");
                saida_.Escreve(ns->prefix);
                saida_.Escreve("=\"");
            } else {
                saida_.Escreve(" xmlns=\"");
            }
            saida_.Escreve(ns->href);
            saida_.Escreve("\"");
        }
        for (const xmlAttr *a = e->properties; a != nullptr; a = a->next)
            Atributo(a);
        // An element without children is "<a/>", or "<a></a>" under XML_SAVE_NO_EMPTY.
        if (e->children == nullptr) {
            if (!semVazios_) {
                saida_.Escreve("/>");
            } else {
                saida_.Escreve("></");
                Nome(e);
                saida_.Escreve(">");
            }
            return true;
        }
        saida_.Escreve(">");
        // A child whose parent link names another node, or one that No refuses, stops the walk
        // here.
        for (xmlNode *f = e->children; f != nullptr; f = f->next)
            if (f->parent != e || !No(f))
                return false;
        saida_.Escreve("</");
        Nome(e);
        saida_.Escreve(">");
        return true;
    }

    // Writes the pending run from inicio up to p, then troca in place of the single byte at p, and
    // restarts the run after it. For "a<b" with p at "<" this gives "a&lt;" and leaves inicio at
    // "b".
    void Substitui(const char *&inicio, const char *p, const char *troca)
    {
        saida_.Acrescenta(inicio, std::size_t(p - inicio));
        saida_.Escreve(troca);
        inicio = p + 1;
    }

    // Element text: < > & and CR escaped, everything else (UTF-8) as it is.
    void Texto(const xmlChar *texto)
    {
        saida_.EscreveTrocando(texto, [](char c) -> const char * {
            switch (c) {
            case '<':
                return "&lt;";
            case '>':
                return "&gt;";
            case '&':
                return "&amp;";
            // A bare CR would come back as LF when the output is parsed; the reference survives.
            case '\r':
                return "&#13;";
            default:
                return nullptr;
            }
        });
    }

    // A CDATA section is cut after each "]]" that precedes ">".
    void CData(const xmlChar *conteudo)
    {
        if (conteudo == nullptr || *conteudo == '\0') {
            saida_.Escreve("<![CDATA[]]>");
            return;
        }
        const char *inicio = reinterpret_cast<const char *>(conteudo);
        const char *fim = inicio;
        for (; *fim != '\0'; ++fim) {
            // For "a]]>b" the first section holds "a]]" and the next starts at ">", giving
            // "<![CDATA[a]]]]><![CDATA[>b]]>", so no section contains its own terminator. The
            // tests run left to right and stop at the final zero, so nothing past it is read.
            if (fim[0] == ']' && fim[1] == ']' && fim[2] == '>') {
                fim += 2;
                saida_.Escreve("<![CDATA[");
                saida_.Acrescenta(inicio, std::size_t(fim - inicio));
                saida_.Escreve("]]>");
                inicio = fim;
            }
        }
        if (inicio != fim) {
            saida_.Escreve("<![CDATA[");
            saida_.Escreve(inicio);
            saida_.Escreve("]]>");
        }
    }

    void Atributo(const xmlAttr *a)
    {
        saida_.Escreve(" ");
        if (a->ns != nullptr && a->ns->prefix != nullptr) {
            saida_.Escreve(a->ns->prefix);
            saida_.Escreve(":");
        }
        saida_.Escreve(a->name);
        saida_.Escreve("=\"");
        // A value may be split into text and entity reference nodes, which are joined in order; no
        // children gives an empty value.
        for (const xmlNode *f = a->children; f != nullptr; f = f->next) {
            if (f->type == XML_TEXT_NODE) {
                if (f->content != nullptr)
                    ValorAtributo(f->content);
            } else if (f->type == XML_ENTITY_REF_NODE) {
                saida_.Escreve("&");
                saida_.Escreve(f->name);
                saida_.Escreve(";");
            }
        }
        saida_.Escreve("\"");
    }

    void Hexadecimal(int valor)
    {
        char texto[16];
        int n = 0;
        texto[n++] = '&';
        texto[n++] = '#';
        texto[n++] = 'x';
        char digitos[8];
        int d = 0;
        // Digits come out lowest first and are copied back in reverse: 0xE9 yields "9", "E" and is
        // written "&#xE9;". The loop runs at least once, so zero gives one digit. The largest
        // character, 10FFFF, needs ten bytes in texto.
        do {
            digitos[d++] = "0123456789ABCDEF"[valor & 0xF];
            valor >>= 4;
        } while (valor != 0);
        while (d > 0)
            texto[n++] = digitos[--d];
        texto[n++] = ';';
        saida_.Acrescenta(texto, std::size_t(n));
    }

    // Attribute value: < > & " LF CR TAB escaped; in a document without a declared encoding,
    // non-ASCII characters are written as character references.
    void ValorAtributo(const xmlChar *valor)
    {
        // inicio marks the first byte not yet written and p the one being examined; plain bytes
        // pile up between them and are written in one go.
        const char *inicio = reinterpret_cast<const char *>(valor);
        const auto *p = valor;
        while (*p != '\0') {
            const char *troca = nullptr;
            switch (*p) {
            case '\n':
                troca = "&#10;";
                break;
            case '\r':
                troca = "&#13;";
                break;
            case '\t':
                troca = "&#9;";
                break;
            case '"':
                troca = "&quot;";
                break;
            case '<':
                troca = "&lt;";
                break;
            case '>':
                troca = "&gt;";
                break;
            case '&':
                troca = "&amp;";
                break;
            default:
                break;
            }
            if (troca != nullptr) {
                Substitui(inicio, reinterpret_cast<const char *>(p), troca);
                ++p;
                continue;
            }
            // The test of p[1] also ensures that the decoding below has a second byte to read.
            if (*p < 0x80 || p[1] == '\0' || docComEncoding_) {
                ++p;
                continue;
            }
            saida_.Acrescenta(inicio, std::size_t(reinterpret_cast<const char *>(p) - inicio));
            int valorChar = 0;
            int n = 1;
            if (*p < 0xC0) {
                n = 1;
            } else if (*p < 0xE0) {
                // "é" is C3 A9: 3 shifted by 6 is C0, and with 29 that makes E9.
                valorChar = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
                n = 2;
            } else if (*p < 0xF0 && p[2] != '\0') {
                // "€" is E2 82 AC: 2000, 80 and 2C make 20AC. A sequence cut short by the final
                // zero fails these tests and keeps n at 1.
                valorChar = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
                n = 3;
            } else if (*p < 0xF8 && p[2] != '\0' && p[3] != '\0') {
                valorChar = ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                            (p[3] & 0x3F);
                n = 4;
            }
            if (n == 1 || !EhCaractereXml(valorChar)) {
                Hexadecimal(*p); // not UTF-8: the byte itself
                ++p;
            } else {
                Hexadecimal(valorChar);
                p += n;
            }
            // The new run starts after the bytes just replaced, else they would be written twice.
            inicio = reinterpret_cast<const char *>(p);
        }
        saida_.Acrescenta(inicio, std::size_t(reinterpret_cast<const char *>(p) - inicio));
    }

    bool semVazios_;
    bool docComEncoding_;
    TSaidaXml &saida_;
};

bool DeclaracaoPropria(const xmlDoc *doc, TSaidaXml &saida)
{
    // The quote test comes before the first write. A standalone value other than 0 or 1 leaves the
    // attribute out.
    const xmlChar *versao = doc->version != nullptr ? doc->version : BAD_CAST "1.0";
    if (xmlStrchr(versao, '"') != nullptr)
        return false;
    saida.Escreve("<?xml version=\"");
    saida.Escreve(versao);
    saida.Escreve("\" encoding=\"UTF-8\"");
    if (doc->standalone == 0)
        saida.Escreve(" standalone=\"no\"");
    else if (doc->standalone == 1)
        saida.Escreve(" standalone=\"yes\"");
    saida.Escreve("?>\n");
    return true;
}

} // namespace

bool SerializarXmlProprio(xmlDoc *doc, xmlNode *no, int opcoes, QByteArray &saida)
{
    // libxml2's global switch counts as the option, so both ways of writing agree on empty
    // elements.
    if (xmlSaveNoEmptyTags)
        opcoes |= XML_SAVE_NO_EMPTY;
    if ((opcoes & ~OpcoesProprias) != 0 || doc == nullptr || doc->type != XML_DOCUMENT_NODE)
        return false;
    // From here on saida is resized and filled even when the result is false.
    TSaidaXml escrita(saida, 65536);
    if (no != nullptr) {
        if (no->type != XML_ELEMENT_NODE || no->doc != doc)
            return false;
        // A subtree follows the document: with no encoding set, "é" in an attribute becomes
        // "&#xE9;", whereas the whole document below keeps it as it is.
        TSerializador serializador(opcoes, doc->encoding != nullptr, escrita);
        return serializador.No(no);
    }
    // The whole document is written with its encoding set to the one asked for.
    if ((opcoes & XML_SAVE_NO_DECL) == 0 && !DeclaracaoPropria(doc, escrita))
        return false;
    TSerializador serializador(opcoes, true, escrita);
    for (xmlNode *filho = doc->children; filho != nullptr; filho = filho->next) {
        if (filho->type == XML_DTD_NODE || !serializador.No(filho))
            return false;
        // Each top-level node, comments and processing instructions included, ends its line.
        escrita.Escreve("\n");
    }
    return true;
}

QByteArray SerializarXmlLibXml2(xmlDoc *doc, xmlNode *no, int opcoes)
{
    // Doubled when short: a large document is not reallocated once per written chunk.
    xmlBufferPtr buffer = xmlBufferCreateSize(65536);
    xmlBufferSetAllocationScheme(buffer, XML_BUFFER_ALLOC_DOUBLEIT);
    xmlSaveCtxtPtr contexto = xmlSaveToBuffer(buffer, "UTF-8", opcoes);
    long resultado = -1;
    if (contexto) {
        resultado = no != nullptr ? xmlSaveTree(contexto, no) : xmlSaveDoc(contexto, doc);
        // Closing flushes what is still pending into the buffer, so it comes before the content is
        // read, and a failure here counts as a failed write.
        if (xmlSaveClose(contexto) < 0)
            resultado = -1;
    }
    QByteArray bytes;
    if (resultado != -1)
        bytes = QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                           xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    // Raised only after the buffer is freed, which would otherwise leak.
    if (resultado == -1)
        throw EXmlError(QStringLiteral("Erro ao gravar o documento XML."),
                        EXmlError::TKind::Malformed);
    return bytes;
}

QByteArray SerializarNoXml(xmlNode *no, int opcoes)
{
    QByteArray saida;
    if (no != nullptr && SerializarXmlProprio(no->doc, no, opcoes, saida))
        return saida;
    return SerializarXmlLibXml2(no != nullptr ? no->doc : nullptr, no, opcoes);
}

QByteArray SerializarDocumentoXml(xmlDoc *doc, int opcoes)
{
    QByteArray saida;
    if (SerializarXmlProprio(doc, nullptr, opcoes, saida))
        return saida;
    return SerializarXmlLibXml2(doc, nullptr, opcoes);
}
