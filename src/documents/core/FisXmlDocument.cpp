#include "documents/core/FisXmlDocument.h"

#include "platform/files/XmlParse.h"
#include "platform/files/XmlSerializacao.h"

#include <libxml/xmlsave.h>

#include <cstring>

namespace {

QString Texto(const xmlChar *s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

// UTF-8 bytes of a text, kept alive for one libxml2 call. Names and most values are short ASCII:
// those are copied into the object itself, without a heap allocation.
class Utf8
{
public:
    explicit Utf8(const QString &s)
    {
        const qsizetype n = s.size();
        if (n < qsizetype(sizeof(curto_))) {
            const QChar *p = s.constData();
            qsizetype i = 0;
            for (; i < n && p[i].unicode() < 0x80; ++i)
                curto_[i] = char(p[i].unicode());
            if (i == n) {
                curto_[n] = '\0';
                dados_ = curto_;
                return;
            }
        }
        longo_ = s.toUtf8();
        dados_ = longo_.constData();
    }
    Utf8(const Utf8 &) = delete;
    Utf8 &operator=(const Utf8 &) = delete;

    const xmlChar *c() const { return reinterpret_cast<const xmlChar *>(dados_); }

private:
    char curto_[160];
    QByteArray longo_;
    const char *dados_;
};

// A text node. A short text is kept inside the node, in the two pointers a text node does not
// use, as libxml2's parser keeps small texts (XML_PARSE_COMPACT); libxml2's routines that read,
// extend, copy or free a text know that form.
xmlNodePtr NovoTexto(xmlDocPtr doc, const Utf8 &texto)
{
    const char *bytes = reinterpret_cast<const char *>(texto.c());
    const std::size_t n = std::strlen(bytes);
    if (n >= 2 * sizeof(void *))
        return xmlNewDocText(doc, texto.c());
    xmlNodePtr no = xmlNewDocText(doc, nullptr);
    if (!no)
        return nullptr;
    auto *dentro = reinterpret_cast<xmlChar *>(&no->properties);
    std::memcpy(dentro, bytes, n + 1);
    no->content = dentro;
    return no;
}

} // namespace

// Attributes and namespaces ------------------------------------------------------------------

TFisXmlAttribute::TFisXmlAttribute(TFisXmlNode *owner, xmlAttrPtr attr) : owner_(owner), attr_(attr)
{
}

QString TFisXmlAttribute::GetName() const
{
    return Texto(attr_->name);
}

QString TFisXmlAttribute::GetValue() const
{
    xmlChar *valor = xmlGetProp(owner_->Handle(), attr_->name);
    const QString resultado = Texto(valor);
    xmlFree(valor);
    return resultado;
}

TFisXmlNamespace::TFisXmlNamespace(TFisXmlNode *owner, xmlNsPtr ns) : owner_(owner), ns_(ns) {}

QString TFisXmlNamespace::GetPrefix() const
{
    return Texto(ns_->prefix);
}
QString TFisXmlNamespace::GetUri() const
{
    return Texto(ns_->href);
}

// Lists ------------------------------------------------------------------------------------------

namespace {

// The first item of a list whose name (by `nome`, a getter) is `procurado`, or none.
template <typename Itens, typename Getter>
auto PrimeiroComNome(const Itens &itens, Getter nome, const QString &procurado)
    -> decltype(itens.front().get())
{
    for (const auto &item : itens) {
        if (((*item).*nome)() == procurado)
            return item.get();
    }
    return nullptr;
}

// Every node of a list whose name (by `nome`, a getter) is `procurado`, in list order.
template <typename Getter>
TFisXmlNodeArray TodosComNome(const std::vector<std::unique_ptr<TFisXmlNode>> &itens, Getter nome,
                              const QString &procurado)
{
    TFisXmlNodeArray resultado;
    for (const auto &no : itens) {
        if (((*no).*nome)() == procurado)
            resultado.push_back(no.get());
    }
    return resultado;
}

} // namespace

TFisXmlNode *TFisXMLNodeList::FindByName(const QString &nome) const
{
    return PrimeiroComNome(items_, &TFisXmlNode::GetQualifiedName, nome);
}

TFisXmlNodeArray TFisXMLNodeList::FindAllByName(const QString &nome) const
{
    return TodosComNome(items_, &TFisXmlNode::GetQualifiedName, nome);
}

TFisXmlNode *TFisXMLNodeList::FindByLocalName(const QString &nome) const
{
    return PrimeiroComNome(items_, &TFisXmlNode::GetLocalName, nome);
}

TFisXmlNodeArray TFisXMLNodeList::FindAllByLocalName(const QString &nome) const
{
    return TodosComNome(items_, &TFisXmlNode::GetLocalName, nome);
}

TFisXmlAttribute *TFisXMLAttributeList::FindByName(const QString &nome) const
{
    return PrimeiroComNome(items_, &TFisXmlAttribute::GetName, nome);
}

// Nodes ------------------------------------------------------------------------------------------

TFisXmlNode::TFisXmlNode(TFisXmlDocument *document, xmlNodePtr node)
    : document_(document), node_(node)
{
    if (!document)
        throw EFisXmlException(QStringLiteral("XmlDocument não pode ser nulo."));
    if (!node)
        throw EFisXmlException(QStringLiteral("XmlNode não pode ser nulo."));
    if (node->type == XML_ELEMENT_NODE) {
        for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
            namespaces_.items_.push_back(std::make_unique<TFisXmlNamespace>(this, ns));
        for (xmlAttrPtr a = node->properties; a; a = a->next)
            attributes_.items_.push_back(std::make_unique<TFisXmlAttribute>(this, a));
    }
    filhosPendentes_ = node->children != nullptr;
}

void TFisXmlNode::CompletaFilhos() const
{
    filhosPendentes_ = false;
    std::vector<std::unique_ptr<TFisXmlNode>> antigos;
    antigos.swap(childs_.items_);
    std::size_t proximo = 0; // the wrappers follow document order: usually the next one matches
    for (xmlNodePtr filho = node_->children; filho; filho = filho->next) {
        std::unique_ptr<TFisXmlNode> wrapper;
        while (proximo < antigos.size() && !antigos[proximo])
            ++proximo;
        if (proximo < antigos.size() && antigos[proximo]->node_ == filho) {
            wrapper = std::move(antigos[proximo++]);
        } else {
            for (std::size_t i = proximo; i < antigos.size() && !wrapper; ++i) {
                if (antigos[i] && antigos[i]->node_ == filho)
                    wrapper = std::move(antigos[i]);
            }
        }
        if (!wrapper) {
            wrapper = std::make_unique<TFisXmlNode>(document_, filho);
            wrapper->dono_ = false;
        }
        childs_.items_.push_back(std::move(wrapper));
    }
    // A wrapper left over lost its node to a change made through libxml2 directly; freeing it
    // touches no libxml2 node.
}

void TFisXmlNode::MarcaFilhosPendentes()
{
    filhosPendentes_ = node_->children != nullptr;
    for (const auto &filho : childs_.items_)
        filho->MarcaFilhosPendentes();
}

TFisXmlNode::~TFisXmlNode()
{
    // Child wrappers never touch libxml2: freeing this node frees its whole subtree.
    childs_.items_.clear();
    attributes_.items_.clear();
    namespaces_.items_.clear();
    if (dono_) {
        xmlUnlinkNode(node_);
        xmlFreeNode(node_);
    }
}

QString TFisXmlNode::GetQualifiedName() const
{
    const QString nome = Texto(node_->name);
    if (node_->type == XML_ELEMENT_NODE && node_->ns && node_->ns->prefix)
        return Texto(node_->ns->prefix) + QLatin1Char(':') + nome;
    return nome;
}

QString TFisXmlNode::GetLocalName() const
{
    const QString nome = GetQualifiedName();
    const qsizetype doisPontos = nome.indexOf(QLatin1Char(':'));
    return doisPontos >= 0 ? nome.mid(doisPontos + 1) : nome;
}

QString TFisXmlNode::GetContent() const
{
    // An element holding one text node (a field's value) is read in place, without libxml2's copy.
    const xmlNodePtr filho = node_->type == XML_ELEMENT_NODE ? node_->children : nullptr;
    if (filho && filho == node_->last && filho->type == XML_TEXT_NODE)
        return Texto(filho->content);
    xmlChar *conteudo = xmlNodeGetContent(node_);
    const QString resultado = Texto(conteudo);
    xmlFree(conteudo);
    return resultado;
}

QString TFisXmlNode::DumpToString() const
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, document_->Handle(), node_, 0, 0);
    const QString resultado = QString::fromUtf8(
        reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return resultado;
}

void TFisXmlNode::AdicionaFilho(xmlNodePtr filho)
{
    if (!filho)
        throw EFisXmlException(QStringLiteral("Erro ao adicionar nó"));
    if (!xmlAddChild(node_, filho)) {
        xmlFreeNode(filho);
        throw EFisXmlException(QStringLiteral("Erro ao adicionar nó"));
    }
    // Wrapped when the child list is read (a text merged into the last text child adds none).
    filhosPendentes_ = true;
}

void TFisXmlNode::SetTextContent(const QString &texto)
{
    static const QString inicioCData = QStringLiteral("<![CDATA[");
    const qsizetype inicio = texto.contains(u'<') ? texto.indexOf(inicioCData) : -1;
    if (inicio >= 0) {
        const qsizetype depois = inicio + inicioCData.size();
        qsizetype fim = texto.indexOf(QStringLiteral("]]>"), depois);
        if (fim < 0)
            fim = texto.size();
        const QByteArray dados = texto.mid(depois, fim - depois).toUtf8();
        AdicionaFilho(xmlNewCDataBlock(document_->Handle(),
                                       reinterpret_cast<const xmlChar *>(dados.constData()),
                                       int(dados.size())));
        return;
    }
    AdicionaFilho(NovoTexto(document_->Handle(), Utf8(texto)));
}

void TFisXmlNode::SetTexto(const QString &texto)
{
    AdicionaFilho(NovoTexto(document_->Handle(), Utf8(texto)));
}

TFisXmlNode *TFisXmlNode::CreateChild(const QString &nome, const QString &namespaceURI,
                                      const QString &prefixo)
{
    return AttachChild(document_->CreateElement(nome, namespaceURI, prefixo));
}

void TFisXmlNode::TrocaDocumento(TFisXmlDocument *document)
{
    // A subtree always shares its root's document: one already there needs no walk.
    if (document_ == document)
        return;
    document_ = document;
    for (const auto &filho : childs_.items_)
        filho->TrocaDocumento(document);
}

TFisXmlNode *TFisXmlNode::AttachChild(std::unique_ptr<TFisXmlNode> no)
{
    if (!no)
        return nullptr;
    if (no->node_->doc != node_->doc) {
        // A node of another document: adopted, names re-homed in this document's dictionary.
        if (xmlDOMWrapAdoptNode(nullptr, no->node_->doc, no->node_, node_->doc, node_, 0) != 0)
            throw EFisXmlException(QStringLiteral("Erro ao adicionar nó"));
    }
    xmlUnlinkNode(no->node_);
    xmlNodePtr adicionado = xmlAddChild(node_, no->node_);
    if (!adicionado)
        throw EFisXmlException(QStringLiteral("Erro ao adicionar nó"));
    no->dono_ = false;
    if (adicionado != no->node_)
        return nullptr; // a text node merged into the previous one (libxml2 freed it)
    no->TrocaDocumento(document_);
    childs_.items_.push_back(std::move(no));
    return childs_.items_.back().get();
}

TFisXmlAttribute *TFisXmlNode::PutAttribute(const QString &nome, const QString &valor)
{
    xmlAttrPtr attr = xmlSetProp(node_, Utf8(nome).c(), Utf8(valor).c());
    if (!attr)
        throw EFisXmlException(QStringLiteral("Erro ao adicionar atributo"));
    for (const auto &a : attributes_.items_) {
        if (a->Handle() == attr)
            return a.get();
    }
    attributes_.items_.push_back(std::make_unique<TFisXmlAttribute>(this, attr));
    return attributes_.items_.back().get();
}

TFisXmlNamespace *TFisXmlNode::AppendNamespace(const QString &namespaceURI, const QString &prefixo)
{
    if (namespaceURI.trimmed().isEmpty())
        throw EFisXmlException(QStringLiteral("Erro Namespace não pode ser vazio ou nulo"));
    const Utf8 prefixoUtf8(prefixo);
    xmlNsPtr ns =
        xmlNewNs(node_, Utf8(namespaceURI).c(), prefixo.isEmpty() ? nullptr : prefixoUtf8.c());
    if (!ns)
        throw EFisXmlException(QStringLiteral("Erro ao adicionar namespace"));
    // The element itself belongs to the namespace it declares when its name carries no prefix.
    if (node_->type == XML_ELEMENT_NODE && !node_->ns &&
        !Texto(node_->name).contains(QLatin1Char(':')))
        xmlSetNs(node_, ns);
    namespaces_.items_.push_back(std::make_unique<TFisXmlNamespace>(this, ns));
    return namespaces_.items_.back().get();
}

// Document ---------------------------------------------------------------------------------------

TFisXmlDocument::TFisXmlDocument(const QString &nomeRaiz, const QString &namespaceURI,
                                 const QString &prefixo)
{
    InicializaLibXml2();
    doc_ = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
    if (!doc_)
        RaiseLastError(QStringLiteral("Não foi possível criar o documento XML."));
    // Element and attribute names are kept once in the document's dictionary, as in a parsed
    // document, instead of one copy per node.
    doc_->dict = xmlDictCreate();
    if (!doc_->dict) {
        xmlFreeDoc(doc_);
        RaiseLastError(QStringLiteral("Não foi possível criar o documento XML."));
    }
    if (!nomeRaiz.isEmpty())
        SetRoot(CreateElement(nomeRaiz, namespaceURI, prefixo));
}

TFisXmlDocument::~TFisXmlDocument()
{
    root_.reset(); // the root is not the wrapper's to free: the document frees its tree
    xmlFreeDoc(doc_);
}

std::unique_ptr<TFisXmlNode> TFisXmlDocument::CreateElement(const QString &nome,
                                                            const QString &namespaceURI,
                                                            const QString &prefixo)
{
    xmlNodePtr node = xmlNewDocNode(doc_, nullptr, Utf8(nome).c(), nullptr);
    if (!node)
        RaiseLastError(QStringLiteral("Erro ao criar elemento ") + nome);
    auto no = std::make_unique<TFisXmlNode>(this, node);
    if (!namespaceURI.isEmpty())
        no->AppendNamespace(namespaceURI, prefixo);
    return no;
}

std::unique_ptr<TFisXmlNode> TFisXmlDocument::CreateCDataNode(const QString &texto)
{
    const QByteArray dados = texto.toUtf8();
    xmlNodePtr node = xmlNewCDataBlock(doc_, reinterpret_cast<const xmlChar *>(dados.constData()),
                                       int(dados.size()));
    if (!node)
        RaiseLastError(QStringLiteral("Erro ao criar CDATA"));
    return std::make_unique<TFisXmlNode>(this, node);
}

TFisXmlNode *TFisXmlDocument::SetRoot(std::unique_ptr<TFisXmlNode> no)
{
    Clear();
    if (!no)
        return nullptr;
    if (no->node_->doc != doc_ &&
        xmlDOMWrapAdoptNode(nullptr, no->node_->doc, no->node_, doc_, nullptr, 0) != 0)
        RaiseLastError(QStringLiteral("Erro ao adicionar nó"));
    xmlUnlinkNode(no->node_);
    xmlDocSetRootElement(doc_, no->node_);
    no->dono_ = false;
    no->TrocaDocumento(this);
    root_ = std::move(no);
    return root_.get();
}

void TFisXmlDocument::ArvoreAlterada()
{
    if (root_)
        root_->MarcaFilhosPendentes();
}

void TFisXmlDocument::Clear()
{
    if (root_) {
        root_->dono_ = true; // unlinks and frees its libxml2 subtree
        root_.reset();
    }
}

void TFisXmlDocument::Substitui(xmlDocPtr novo)
{
    // The new document parsed and checked: free the old wrappers, then the old document.
    root_.reset();
    xmlFreeDoc(doc_);
    doc_ = novo;
    root_ = std::make_unique<TFisXmlNode>(this, xmlDocGetRootElement(doc_));
    root_->dono_ = false;
}

namespace {

// A parsed document with a root element; a parse error or a text without a root raises
// EFisXmlException.
template <typename Texto> TXmlDocPtr LeDocumento(const Texto &xml)
{
    TXmlDocPtr novo;
    try {
        novo = ParseXml(xml);
    } catch (const EXmlError &e) {
        throw EFisXmlException(e.Message());
    }
    if (!xmlDocGetRootElement(novo.get()))
        throw EFisXmlException(QStringLiteral("XML inválido: documento sem elemento raiz."));
    return novo;
}

} // namespace

void TFisXmlDocument::LoadFromString(const QString &xml)
{
    Substitui(LeDocumento(xml).release());
}

void TFisXmlDocument::LoadFromBytes(const QByteArray &xml)
{
    Substitui(LeDocumento(xml).release());
}

QByteArray TFisXmlDocument::SaveToBytes() const
{
    try {
        return SerializarDocumentoXml(doc_, saveOptions_);
    } catch (const EXmlError &) {
        RaiseLastError(QStringLiteral("Erro ao gravar o documento XML."));
    }
}

QString TFisXmlDocument::SaveToString() const
{
    return QString::fromUtf8(SaveToBytes());
}

void TFisXmlDocument::RaiseLastError(const QString &mensagem)
{
    throw EFisXmlException(mensagem.isEmpty()
                               ? QStringLiteral("Não foi possível carregar a biblioteca LibXml2.")
                               : mensagem);
}
