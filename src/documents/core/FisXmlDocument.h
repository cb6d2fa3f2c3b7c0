#pragma once

// XML tree over libxml2: a document owns its libxml2 document and the wrapper of its root; each
// node wrapper owns the wrappers of its children (text nodes included), attributes and namespace
// declarations, in document order. Elements made by CreateElement belong to the caller until
// attached (AttachChild, SetRoot); free them before their document.
//
// Child wrappers are made when the child list is first read: a text set by SetTextContent, or a
// parsed subtree, costs no wrapper until someone looks at it. Wrappers already handed out keep
// their identity when the list is completed.

#include "documents/core/fis/EFisException.h"

#include <QString>
#include <libxml/tree.h>
#include <memory>
#include <vector>

ORV_DECLARE_EXCEPTION(EFisXmlException, Exception)

class TFisXmlDocument;
class TFisXmlNode;

// Save options: libxml2's save flags by their values; the document hands libxml2 their sum.
enum TFisXmlSaveOption : int {
    xsoFormat = 1,    // XML_SAVE_FORMAT
    xsoNoDecl = 2,    // XML_SAVE_NO_DECL
    xsoNoEmpty = 4,   // XML_SAVE_NO_EMPTY
    xsoNoXhtml = 8,   // XML_SAVE_NO_XHTML
    xsoXhtml = 16,    // XML_SAVE_XHTML
    xsoAsXml = 32,    // XML_SAVE_AS_XML
    xsoAsHtml = 64,   // XML_SAVE_AS_HTML
    xsoWsNonSig = 128 // XML_SAVE_WSNONSIG
};

class TFisXmlAttribute
{
public:
    TFisXmlAttribute(TFisXmlNode *owner, xmlAttrPtr attr);
    QString GetName() const;
    QString GetValue() const;
    xmlAttrPtr Handle() const { return attr_; }
    TFisXmlNode *Owner() const { return owner_; }

private:
    TFisXmlNode *owner_;
    xmlAttrPtr attr_;
};

class TFisXmlNamespace
{
public:
    TFisXmlNamespace(TFisXmlNode *owner, xmlNsPtr ns);
    QString GetPrefix() const;
    QString GetUri() const;
    xmlNsPtr Handle() const { return ns_; }

private:
    TFisXmlNode *owner_;
    xmlNsPtr ns_;
};

using TFisXmlNodeArray = std::vector<TFisXmlNode *>;

// Child list of a node; owns its wrappers.
class TFisXMLNodeList
{
public:
    int Count() const { return int(items_.size()); }
    TFisXmlNode *Item(int i) const { return items_.at(std::size_t(i)).get(); }
    TFisXmlNode *operator[](int i) const { return Item(i); }
    TFisXmlNode *FindByName(const QString &nome) const;
    TFisXmlNodeArray FindAllByName(const QString &nome) const;
    TFisXmlNode *FindByLocalName(const QString &nome) const;
    TFisXmlNodeArray FindAllByLocalName(const QString &nome) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    friend class TFisXmlNode;
    std::vector<std::unique_ptr<TFisXmlNode>> items_;
};

class TFisXMLAttributeList
{
public:
    int Count() const { return int(items_.size()); }
    TFisXmlAttribute *Item(int i) const { return items_.at(std::size_t(i)).get(); }
    TFisXmlAttribute *operator[](int i) const { return Item(i); }
    TFisXmlAttribute *FindByName(const QString &nome) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    friend class TFisXmlNode;
    std::vector<std::unique_ptr<TFisXmlAttribute>> items_;
};

class TFisXMLNamespaceList
{
public:
    int Count() const { return int(items_.size()); }
    TFisXmlNamespace *Item(int i) const { return items_.at(std::size_t(i)).get(); }
    TFisXmlNamespace *operator[](int i) const { return Item(i); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    friend class TFisXmlNode;
    std::vector<std::unique_ptr<TFisXmlNamespace>> items_;
};

class TFisXmlNode
{
public:
    // Wraps node and its whole existing subtree. Raises "XmlDocument não pode ser nulo." /
    // "XmlNode não pode ser nulo.".
    TFisXmlNode(TFisXmlDocument *document, xmlNodePtr node);
    ~TFisXmlNode();
    TFisXmlNode(const TFisXmlNode &) = delete;
    TFisXmlNode &operator=(const TFisXmlNode &) = delete;

    QString GetQualifiedName() const;
    QString GetLocalName() const;
    QString GetContent() const;
    QString DumpToString() const;
    // Sets the text; a text holding "<![CDATA[" becomes a CDATA section with the text between
    // "<![CDATA[" and "]]>".
    void SetTextContent(const QString &texto);
    // Sets the text as it is (markup characters are escaped when the document is written).
    void SetTexto(const QString &texto);

    TFisXmlNode *CreateChild(const QString &nome, const QString &namespaceURI = QString(),
                             const QString &prefixo = QString());
    // Takes the node (made by any document) as last child; nullptr is ignored.
    TFisXmlNode *AttachChild(std::unique_ptr<TFisXmlNode> no);
    TFisXmlAttribute *PutAttribute(const QString &nome, const QString &valor);
    TFisXmlNamespace *AppendNamespace(const QString &namespaceURI, const QString &prefixo);

    const TFisXMLNodeList &Childs() const
    {
        if (filhosPendentes_)
            CompletaFilhos();
        return childs_;
    }
    const TFisXMLAttributeList &Attributes() const { return attributes_; }
    const TFisXMLNamespaceList &Namespaces() const { return namespaces_; }
    TFisXmlDocument *Document() const { return document_; }
    xmlNodePtr Handle() const { return node_; }

private:
    friend class TFisXmlDocument;
    void AdicionaFilho(xmlNodePtr filho);
    void TrocaDocumento(TFisXmlDocument *document);
    // Wraps the libxml2 children that have no wrapper yet, in document order.
    void CompletaFilhos() const;
    void MarcaFilhosPendentes();

    TFisXmlDocument *document_;
    xmlNodePtr node_;
    bool dono_ = true;                     // frees its libxml2 node when destroyed
    mutable bool filhosPendentes_ = false; // libxml2 children without a wrapper may exist
    mutable TFisXMLNodeList childs_;
    TFisXMLAttributeList attributes_;
    TFisXMLNamespaceList namespaces_;
};

class TFisXmlDocument
{
public:
    explicit TFisXmlDocument(const QString &nomeRaiz = QString(),
                             const QString &namespaceURI = QString(),
                             const QString &prefixo = QString());
    ~TFisXmlDocument();
    TFisXmlDocument(const TFisXmlDocument &) = delete;
    TFisXmlDocument &operator=(const TFisXmlDocument &) = delete;

    std::unique_ptr<TFisXmlNode> CreateElement(const QString &nome,
                                               const QString &namespaceURI = QString(),
                                               const QString &prefixo = QString());
    std::unique_ptr<TFisXmlNode> CreateCDataNode(const QString &texto);
    TFisXmlNode *SetRoot(std::unique_ptr<TFisXmlNode> no);
    void Clear();
    // Parses first; a text that is refused (malformed, DOCTYPE, too large, no root) raises
    // EFisXmlException and leaves the document and its root as they were.
    void LoadFromString(const QString &xml);
    void LoadFromBytes(const QByteArray &xml);
    QString SaveToString() const;
    QByteArray SaveToBytes() const;

    // Nodes were added to the tree through libxml2 directly: each child list is completed when
    // next read, the wrappers already handed out kept. (Removing a wrapped node that way is not
    // allowed.)
    void ArvoreAlterada();

    TFisXmlNode *Root() const { return root_.get(); }
    int GetSaveOptionsValue() const { return saveOptions_; }
    void SetSaveOptions(int opcoes) { saveOptions_ = opcoes; }
    xmlDocPtr Handle() const { return doc_; }

    [[noreturn]] static void RaiseLastError(const QString &mensagem = QString());

private:
    void Substitui(xmlDocPtr novo);

    xmlDocPtr doc_ = nullptr;
    std::unique_ptr<TFisXmlNode> root_;
    int saveOptions_ = xsoFormat | xsoAsXml;
};
