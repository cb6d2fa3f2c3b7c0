/*
 * Keeps a tree of named elements in memory and moves it to and from an XML file. Loading runs
 * PreparaLeitura over the raw bytes, parses the result and rebuilds the tree with LeElemento;
 * saving walks it with EscreveNo and replaces the file. In between, the path methods work on the
 * tree alone, through Find, which never creates, or FindOrCreate, which does. Writes therefore
 * stay in memory until Flush, and a successful Reload drops the unflushed ones. Values are held as
 * raw bytes, so the caller picks the encoding at each read and write.
 */
#include "platform/files/JvAppXMLFileStorage.h"

#include "platform/files/GravacaoArquivo.h"
#include "platform/files/XmlParse.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <QFile>
#include <QStringConverter>

#include <algorithm>
#include <cctype>

// Children are held by unique_ptr, so an element keeps its address when its parent's vector grows.
// Once an element has children, its valor is no longer written.
struct TJvAppXMLFileStorage::TNo
{
    QByteArray nome;
    QByteArray valor; // the value's bytes (Windows-1252 or UTF-8), for an element without children
    std::vector<std::unique_ptr<TNo>> filhos;

    // The first match wins. A later child with the same name stays in the tree and is written
    // back, but no path reaches it.
    TNo *Filho(const QByteArray &n) const
    {
        for (const auto &f : filhos)
            if (f->nome == n)
                return f.get();
        return nullptr;
    }
};

namespace {

using TNo = TJvAppXMLFileStorage::TNo;

const QByteArray Raiz = QByteArrayLiteral("Configuration");
const QByteArray Declaracao =
    QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"Windows-1252\" standalone=\"no\"?>\r\n");

// The bytes XML 1.0 does not allow in a document, written as references by the format; while
// reading they (and the CR bytes inside values, which a parser would turn into LF) travel as
// the private characters U+F700 + byte.
constexpr char32_t BaseMarca = 0xF700;

bool ByteProibido(uint b)
{
    return b <= 8 || b == 11 || b == 12 || (b >= 14 && b <= 31);
}

bool EspacoBranco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Byte 13 gives "&#xf70d;". The mark is itself a reference in plain ASCII, so it does not depend
// on the encoding of the text around it.
QByteArray Marca(uint byte)
{
    return QByteArrayLiteral("&#x") + QByteArray::number(uint(BaseMarca) + byte, 16) + ';';
}

// A character reference at `i` ("&#x1f;", "&#31;"): its value and length; false when there is
// none (or it is longer than any reference of a character).
bool LeReferencia(const QByteArray &s, qsizetype i, uint &valor, qsizetype &tamanho)
{
    qsizetype j = i + 2;
    int base = 10;
    if (j < s.size() && (s.at(j) == 'x' || s.at(j) == 'X')) {
        base = 16;
        ++j;
    }
    const qsizetype inicio = j;
    // Up to nine digits are taken; a tenth stands where the ";" must be, and the reference is
    // refused. Hex digits in a decimal reference, as in "&#1f;", pass here and fail in toUInt, as
    // does a number too big for 32 bits.
    while (j < s.size() && j - inicio <= 8 && std::isxdigit(static_cast<unsigned char>(s.at(j))))
        ++j;
    if (j == inicio || j >= s.size() || s.at(j) != ';')
        return false;
    bool ok = false;
    valor = s.mid(inicio, j - inicio).toUInt(&ok, base);
    tamanho = j + 1 - i;
    return ok;
}

// The document as the parser gets it: white space before the declaration skipped; inside the
// root element, the CR bytes of texts and the references to forbidden bytes turned into marks.
// Comments, CDATA sections, processing instructions and tags are copied as they are.
QByteArray PreparaLeitura(const QByteArray &bruto)
{
    qsizetype i = 0;
    while (i < bruto.size() && EspacoBranco(bruto.at(i)))
        ++i;
    QByteArray out;
    out.reserve(bruto.size() - i + 64);
    // Number of elements open at the current position. Marks are made only above zero, because XML
    // allows no character reference outside the root element.
    int nivel = 0;
    // Copies from i through the closing delimiter and moves i past it. When the delimiter is
    // absent the whole rest is copied, so the parser meets the same unfinished construct.
    const auto copiaAte = [&](const char *fim) {
        const qsizetype f = bruto.indexOf(fim, i);
        const qsizetype ate = f < 0 ? bruto.size() : f + qsizetype(qstrlen(fim));
        out.append(bruto.constData() + i, ate - i);
        i = ate;
    };
    while (i < bruto.size()) {
        const char c = bruto.at(i);
        if (c == '<') {
            const QByteArrayView resto(bruto.constData() + i, bruto.size() - i);
            // The longer openings are tested before "<!", which would otherwise catch comments and
            // CDATA sections too and end them at the first ">" they contain.
            if (resto.startsWith("<!--")) {
                copiaAte("-->");
            } else if (resto.startsWith("<![CDATA[")) {
                copiaAte("]]>");
            } else if (resto.startsWith("<?")) {
                copiaAte("?>");
            } else if (resto.startsWith("<!")) {
                copiaAte(">");
            } else {
                // A tag: up to its ">" outside quoted attribute values.
                qsizetype j = i + 1;
                char aspa = 0;
                while (j < bruto.size() && (aspa || bruto.at(j) != '>')) {
                    const char d = bruto.at(j);
                    if (aspa && d == aspa)
                        aspa = 0;
                    else if (!aspa && (d == '"' || d == '\''))
                        aspa = d;
                    ++j;
                }
                const bool fechada = j < bruto.size();
                if (resto.startsWith("</"))
                    --nivel;
                else if (!fechada || bruto.at(j - 1) != '/')
                    ++nivel;
                const qsizetype ate = fechada ? j + 1 : j;
                out.append(bruto.constData() + i, ate - i);
                i = ate;
            }
            continue;
        }
        // A CR LF in a value becomes a mark and a plain LF, so both bytes come back. Line ends
        // between elements are marked as well, but LeElemento drops the text of an element that
        // has children.
        if (nivel > 0 && c == '\r') {
            out += Marca('\r');
            ++i;
            continue;
        }
        if (nivel > 0 && c == '&' && i + 1 < bruto.size() && bruto.at(i + 1) == '#') {
            uint valor = 0;
            qsizetype tamanho = 0;
            // Only forbidden bytes are replaced: "&#x1f;" becomes "&#xf71f;", while "&#xe9;" is
            // legal XML and is copied unchanged.
            if (LeReferencia(bruto, i, valor, tamanho) && ByteProibido(valor)) {
                out += Marca(valor);
                i += tamanho;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// The bytes of a parsed text: each character below 256 (a reference or a Windows-1252 byte of
// the document) is that byte, a mark is its byte, a character of Windows-1252's upper half its
// code there; anything else keeps its UTF-8 bytes.
QByteArray BytesDoTexto(const QString &texto)
{
    QByteArray out;
    out.reserve(texto.size());
    for (const char32_t c : texto.toUcs4()) {
        // U+00E9 gives byte E9. The bytes of a UTF-8 value arrive the same way, one character
        // each: U+00C3 and U+00A9 rebuild the two bytes of "é".
        if (c < 256) {
            out += char(c);
        } else if (c >= BaseMarca && c < BaseMarca + 32) {
            out += char(c - BaseMarca);
        } else {
            const QString s = QString::fromUcs4(&c, 1);
            out += IsWindows1252(s) ? ToWindows1252(s) : s.toUtf8();
        }
    }
    return out;
}

// Calls itself for each child element, keeping document order. Only names, texts and nesting are
// taken over, so attributes and comments of a loaded file are gone after the next Flush.
std::unique_ptr<TNo> LeElemento(const xmlNode *elemento)
{
    auto no = std::make_unique<TNo>();
    no->nome = QByteArray(reinterpret_cast<const char *>(elemento->name));
    QString texto;
    for (const xmlNode *f = elemento->children; f; f = f->next) {
        if (f->type == XML_ELEMENT_NODE)
            no->filhos.push_back(LeElemento(f));
        else if ((f->type == XML_TEXT_NODE || f->type == XML_CDATA_SECTION_NODE) && f->content)
            texto += QString::fromUtf8(reinterpret_cast<const char *>(f->content));
    }
    if (no->filhos.empty())
        no->valor = BytesDoTexto(texto);
    return no;
}

// Byte E9 becomes "&#xe9;", its high half giving the first digit and its low half the second. Tab,
// LF and CR go out raw, which is why PreparaLeitura has to protect the CR on the way back.
void EscreveValor(QByteArray &out, const QByteArray &valor)
{
    static const char hex[] = "0123456789abcdef";
    for (const char c : valor) {
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (ByteProibido(b) || b >= 128) {
                out += "&#x";
                out += hex[b >> 4];
                out += hex[b & 15];
                out += ';';
            } else {
                out += c;
            }
        }
    }
}

// A value stands directly against its tags, without a line break or indent, because LeElemento
// would read those back as part of it. Between child elements they do no harm, since that text is
// dropped.
void EscreveNo(QByteArray &out, const TNo &no, int nivel)
{
    const QByteArray recuo(2 * nivel, ' ');
    out += recuo;
    out += '<';
    out += no.nome;
    if (!no.filhos.empty()) {
        out += ">\r\n";
        for (const auto &f : no.filhos)
            EscreveNo(out, *f, nivel + 1);
        out += recuo;
    } else if (no.valor.isEmpty()) {
        out += "/>\r\n";
        return;
    } else {
        out += '>';
        EscreveValor(out, no.valor);
    }
    out += "</";
    out += no.nome;
    out += ">\r\n";
}

// Empty parts are skipped, so "/a//b/" names the same element as "a/b", and an empty path names
// the root itself.
QList<QByteArray> Partes(const QString &path)
{
    QList<QByteArray> partes;
    for (const QString &p : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        partes << p.toUtf8();
    return partes;
}

} // namespace

// The empty root gives the other methods a tree to work on when the file does not exist yet. An
// existing file that cannot be opened or parsed makes the constructor throw.
TJvAppXMLFileStorage::TJvAppXMLFileStorage(const QString &fileName)
    : fileName_(fileName), raiz_(std::make_unique<TNo>())
{
    raiz_->nome = Raiz;
    if (QFile::exists(fileName_))
        Reload();
}

// Defined here because unique_ptr needs the complete TNo to delete it, and the header only
// declares that type.
TJvAppXMLFileStorage::~TJvAppXMLFileStorage() = default;

// The tree is replaced only once the new document has been parsed and converted, so a failure
// leaves the current one in place.
void TJvAppXMLFileStorage::Reload()
{
    QFile arquivo(fileName_);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2.")
                              .arg(fileName_, arquivo.errorString()));
    try {
        const TXmlDocPtr doc = ParseXml(PreparaLeitura(LeArquivoXml(arquivo)));
        const xmlNode *raiz = xmlDocGetRootElement(doc.get());
        if (!raiz)
            throw EXmlError(QStringLiteral("XML sem elemento raiz."), EXmlError::TKind::Malformed);
        raiz_ = LeElemento(raiz);
    } catch (const EXmlError &e) {
        throw EXmlError(QStringLiteral("Arquivo \"%1\" inválido: %2").arg(fileName_, e.Message()),
                        e.Kind(), e.Line(), e.Column());
    }
}

QByteArray TJvAppXMLFileStorage::Documento() const
{
    QByteArray out = Declaracao;
    EscreveNo(out, *raiz_, 0);
    return out;
}

void TJvAppXMLFileStorage::Flush()
{
    GravaArquivoInteiro(fileName_, Documento());
}

// The root's name is not part of a path: "Relatorio/Nome" starts at the root's child "Relatorio".
// The result belongs to the tree and is valid until that element is removed or the tree replaced.
const TNo *TJvAppXMLFileStorage::Find(const QString &path) const
{
    const TNo *no = raiz_.get();
    for (const QByteArray &parte : Partes(path)) {
        no = no->Filho(parte);
        if (!no)
            return nullptr;
    }
    return no;
}

TNo &TJvAppXMLFileStorage::FindOrCreate(const QString &path)
{
    TNo *no = raiz_.get();
    for (const QByteArray &parte : Partes(path)) {
        TNo *filho = no->Filho(parte);
        if (!filho) {
            no->filhos.push_back(std::make_unique<TNo>());
            filho = no->filhos.back().get();
            filho->nome = parte;
        }
        no = filho;
    }
    return *no;
}

bool TJvAppXMLFileStorage::ValueStored(const QString &path) const
{
    return Find(path) != nullptr;
}

QStringList TJvAppXMLFileStorage::ChildNames(const QString &path) const
{
    QStringList nomes;
    if (const TNo *no = Find(path))
        for (const auto &f : no->filhos)
            nomes << QString::fromUtf8(f->nome);
    return nomes;
}

QString TJvAppXMLFileStorage::ReadString(const QString &path, const QString &defaultValue) const
{
    const TNo *no = Find(path);
    return no ? FromWindows1252(no->valor) : defaultValue;
}

void TJvAppXMLFileStorage::WriteString(const QString &path, const QString &value)
{
    // Checked before FindOrCreate, so a refused text leaves neither a new empty element nor a
    // changed value behind.
    if (!IsWindows1252(value)) {
        QString fora;
        for (const QChar c : value)
            if (!IsWindows1252(QString(c)))
                fora += c;
        throw Exception(
            QStringLiteral("Não é possível gravar \"%1\" em %2: o arquivo não guarda os "
                           "caracteres \"%3\" (fora do Windows-1252).")
                .arg(value, path, fora));
    }
    TNo &no = FindOrCreate(path);
    // The value takes the place of a whole subtree; children left here would be written instead of
    // it by EscreveNo.
    no.filhos.clear();
    no.valor = ToWindows1252(value);
}

QString TJvAppXMLFileStorage::ReadWideString(const QString &path, const QString &defaultValue) const
{
    const TNo *no = Find(path);
    if (!no)
        return defaultValue;
    // Stateless makes a sequence cut short at the end count as an error. The lone byte E9 is such
    // a case and is then read as "é". The error state is known only after the conversion below has
    // run.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8(no->valor);
    return utf8.hasError() ? FromWindows1252(no->valor) : texto;
}

void TJvAppXMLFileStorage::WriteWideString(const QString &path, const QString &value)
{
    TNo &no = FindOrCreate(path);
    no.filhos.clear();
    no.valor = value.toUtf8();
}

QString TJvAppXMLFileStorage::ListItemPath(const QString &path, const QString &itemName, int index)
{
    return path + QLatin1Char('/') + itemName + QString::number(index);
}

int TJvAppXMLFileStorage::ReadListCount(const QString &path) const
{
    const QString caminho = path + QStringLiteral("/Count");
    if (!ValueStored(caminho))
        return 0;
    bool ok = false;
    // Blanks around the number are accepted: " 3 " gives 3, while "-2" and "abc" both give -1.
    const int n = ReadString(caminho).trimmed().toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

void TJvAppXMLFileStorage::WriteListCount(const QString &path, int count, const QString &itemName)
{
    WriteString(path + QStringLiteral("/Count"), QString::number(count));
    // Entries past the count go, wherever they stand.
    TNo &lista = FindOrCreate(path);
    const QByteArray prefixo = itemName.toUtf8();
    // With count 2 and "Item", "Item2" and "Item10" go. "Item" and "Items" stay because no number
    // follows the prefix, and "Item02" stays because ListItemPath would never write index 2 that
    // way.
    std::erase_if(lista.filhos, [&](const std::unique_ptr<TNo> &f) {
        if (!f->nome.startsWith(prefixo) || f->nome.size() == prefixo.size())
            return false;
        bool ok = false;
        const int indice = f->nome.mid(prefixo.size()).toInt(&ok);
        return ok && indice >= count && f->nome.mid(prefixo.size()) == QByteArray::number(indice);
    });
}

QStringList TJvAppXMLFileStorage::ReadStringList(const QString &path, const QString &itemName) const
{
    QStringList lista;
    const TNo *no = Find(path);
    // Never more entries than the element has children, whatever its count says.
    const int n = no ? std::min<qsizetype>(ReadListCount(path), qsizetype(no->filhos.size())) : 0;
    // A count of -1 gives an empty list. An entry missing below the count reads as an empty text,
    // so the ones after it keep their index.
    for (int i = 0; i < n; ++i)
        lista << ReadString(ListItemPath(path, itemName, i));
    return lista;
}

void TJvAppXMLFileStorage::WriteStringList(const QString &path, const QStringList &list,
                                           const QString &itemName)
{
    // Entries come before the count, which puts "Count" last in a new list. Shrinking from three
    // entries to one overwrites "Item0" and leaves the other two for WriteListCount to remove.
    for (int i = 0; i < list.size(); ++i)
        WriteString(ListItemPath(path, itemName, i), list.at(i));
    WriteListCount(path, int(list.size()), itemName);
}
