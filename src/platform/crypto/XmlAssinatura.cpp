/*
 * Verifies the XML signatures found in a libxml2 tree and produces the canonical bytes that their
 * digests and signature values are computed over. A check gathers the signatures, resolves the
 * references of each, compares the digests, then verifies the canonical SignedInfo with the
 * certificate carried in KeyInfo; a caller may also demand that the elements of a given name be
 * signed. Canonicalisation first tries a direct recursive walk and hands what that walk declines
 * to libxml2. Both routes have to give identical bytes, since one differing byte changes a digest.
 * A failed check returns false with a message, while a failed canonicalisation throws
 * ECryptoError.
 */
#include "platform/crypto/XmlAssinatura.h"

#include "platform/files/XmlParse.h"
#include "platform/files/XmlSerializacao.h"

#include <libxml/c14n.h>
#include <libxml/uri.h>
#include <libxml/xmlsave.h>

#include <cstring>
#include <vector>

namespace {

// Travels through libxml2's void pointer to Visivel. A null raiz selects the whole document and a
// null excluir leaves nothing out; both nodes are borrowed.
struct TSubconjunto
{
    xmlNode *raiz;
    xmlNode *excluir;
};

// Climbs the parent links, so a node counts as inside itself and a null node is inside nothing. It
// also serves attributes, because xmlAttr shares its leading fields, parent included, with
// xmlNode.
bool Dentro(const xmlNode *no, const xmlNode *topo)
{
    for (; no != nullptr; no = no->parent)
        if (no == topo)
            return true;
    return false;
}

// Whether an ancestor of the element holds an attribute of the xml namespace, which the
// inclusive form of a subset inherits.
bool AncestralComAtributoXml(const xmlNode *elemento)
{
    // The climb starts at the parent: attributes of the element itself are written with it and
    // need no inheritance. It ends at the document node, which is not an element.
    for (const xmlNode *a = elemento->parent; a != nullptr && a->type == XML_ELEMENT_NODE;
         a = a->parent)
        for (const xmlAttr *at = a->properties; at != nullptr; at = at->next)
            if (at->ns != nullptr && xmlStrEqual(at->ns->prefix, BAD_CAST "xml"))
                return true;
    return false;
}

// Visibility callback of xmlC14NExecute: non-zero writes the node, zero leaves it out.
int Visivel(void *dados, xmlNodePtr no, xmlNodePtr pai)
{
    const auto *s = static_cast<const TSubconjunto *>(dados);
    // An xmlNs has no parent link to climb, so a namespace declaration takes its visibility from
    // the element it is reported for.
    const xmlNode *alvo = (no == nullptr || no->type == XML_NAMESPACE_DECL) ? pai : no;
    if (alvo != nullptr && alvo->type == XML_COMMENT_NODE)
        return 0;
    // Tested before raiz, so that an excluded subtree is dropped both from a whole document and
    // from a chosen element that contains it.
    if (s->excluir != nullptr && Dentro(alvo, s->excluir))
        return 0;
    if (s->raiz == nullptr)
        return 1;
    return Dentro(alvo, s->raiz) ? 1 : 0;
}

// Matches on namespace name and local name, never on the prefix: ds:Signature and a Signature
// under a default xmlns are the same element here. The null and type tests must come first, as the
// later ones read through ns.
bool EhDSig(const xmlNode *no, const char *nome)
{
    return no != nullptr && no->type == XML_ELEMENT_NODE && no->ns != nullptr &&
           std::strcmp(reinterpret_cast<const char *>(no->ns->href), NamespaceXmlDSig) == 0 &&
           std::strcmp(reinterpret_cast<const char *>(no->name), nome) == 0;
}

xmlNode *FilhoDSig(xmlNode *pai, const char *nome)
{
    // Null in, null out: lookups such as KeyInfo, X509Data, X509Certificate can be nested without
    // a test at each step, and a missing level surfaces as an empty text or attribute at the end.
    if (pai == nullptr)
        return nullptr;
    for (xmlNode *f = pai->children; f != nullptr; f = f->next)
        if (EhDSig(f, nome))
            return f;
    return nullptr;
}

QByteArray Atributo(xmlNode *no, const char *nome)
{
    if (no == nullptr)
        return QByteArray();
    // libxml2 returns a newly allocated string, which is copied into the QByteArray before being
    // freed. An absent attribute and an empty one both end up as an empty array for the callers.
    xmlChar *valor = xmlGetProp(no, reinterpret_cast<const xmlChar *>(nome));
    if (valor == nullptr)
        return QByteArray();
    QByteArray texto(reinterpret_cast<const char *>(valor));
    xmlFree(valor);
    return texto;
}

QByteArray Texto(xmlNode *no)
{
    if (no == nullptr)
        return QByteArray();
    xmlChar *valor = xmlNodeGetContent(no);
    QByteArray texto(valor ? reinterpret_cast<const char *>(valor) : "");
    xmlFree(valor);
    return texto;
}

// Gathers signatures in document order. It does not descend into a Signature, so one nested inside
// another's content is not collected.
void Coletar(xmlNode *no, std::vector<xmlNode *> &assinaturas)
{
    for (; no != nullptr; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        if (EhDSig(no, "Signature"))
            assinaturas.push_back(no);
        else
            Coletar(no->children, assinaturas);
    }
}

// Every element whose local name is nome, in document order.
void ColetarPorNome(xmlNode *no, const QByteArray &nome, std::vector<xmlNode *> &lista)
{
    for (; no != nullptr; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        if (nome == reinterpret_cast<const char *>(no->name))
            lista.push_back(no);
        // The search goes on below a match, so an element nested in another of the same name is
        // listed too.
        ColetarPorNome(no->children, nome, lista);
    }
}

// Returns the first element in document order whose attribute equals id, but keeps walking to the
// end so that achados counts the repeats. The caller sets achados to zero beforehand; the
// recursive calls share it.
xmlNode *PorId(xmlNode *no, const QByteArray &atributo, const QByteArray &id, int &achados)
{
    xmlNode *encontrado = nullptr;
    for (; no != nullptr; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        if (Atributo(no, atributo.constData()) == id) {
            ++achados;
            if (encontrado == nullptr)
                encontrado = no;
        }
        xmlNode *filho = PorId(no->children, atributo, id, achados);
        if (encontrado == nullptr)
            encontrado = filho;
    }
    return encontrado;
}

// One signature: its references (the elements they name go to alvos), digests and value; the
// certificates of KeyInfo go to verificada.
bool VerificarUma(xmlDoc *doc, xmlNode *assinatura, const QByteArray &atributoId, QString &erro,
                  std::vector<xmlNode *> &alvos, TAssinaturaXmlVerificada &verificada)
{
    // Only direct children are looked up, so a SignedInfo deeper inside the signature is not taken
    // for its own.
    xmlNode *signedInfo = FilhoDSig(assinatura, "SignedInfo");
    if (signedInfo == nullptr) {
        erro = QStringLiteral("Assinatura sem SignedInfo.");
        return false;
    }
    TCanonicalizacaoXml c14nSignedInfo;
    if (!CanonicalizacaoDaUri(
            Atributo(FilhoDSig(signedInfo, "CanonicalizationMethod"), "Algorithm"),
            c14nSignedInfo)) {
        erro = QStringLiteral("Método de canonicalização não suportado.");
        return false;
    }
    TAlgoritmoDigest algAssinatura;
    // The URI stands for key type and digest together; only the digest part is kept, for the
    // verification of SignatureValue further down.
    if (!AssinaturaDaUri(Atributo(FilhoDSig(signedInfo, "SignatureMethod"), "Algorithm"),
                         algAssinatura)) {
        erro = QStringLiteral("Método de assinatura não suportado.");
        return false;
    }
    int referencias = 0;
    for (xmlNode *ref = signedInfo->children; ref != nullptr; ref = ref->next) {
        if (!EhDSig(ref, "Reference"))
            continue;
        ++referencias;
        const QByteArray uri = Atributo(ref, "URI");
        xmlNode *alvo = nullptr;
        if (uri.startsWith('#')) {
            int achados = 0;
            // For "#abc" the identifier searched is "abc", over the whole document. Exactly one
            // element must carry it: with two, the signed element and the one a reader picks could
            // differ.
            alvo = PorId(xmlDocGetRootElement(doc), atributoId, uri.mid(1), achados);
            if (alvo == nullptr || achados != 1) {
                erro = alvo == nullptr ? QStringLiteral("Elemento referenciado não encontrado: %1")
                                             .arg(QString::fromUtf8(uri))
                                       : QStringLiteral("Identificador repetido no documento: %1")
                                             .arg(QString::fromUtf8(uri));
                return false;
            }
        } else if (!uri.isEmpty()) {
            erro = QStringLiteral("Referência não suportada: %1").arg(QString::fromUtf8(uri));
            return false;
        } else {
            // An empty URI refers to the document that holds the signature, taken here from its
            // root element. An absent attribute reads as empty and follows the same path.
            alvo = xmlDocGetRootElement(doc);
        }
        // One entry per reference, in order. VerificarAssinaturaXml later relies on the length of
        // this list to tell a signature with a single target.
        alvos.push_back(alvo);
        bool envelopada = false;
        // Inclusive canonicalisation applies when no transform names another one; a
        // canonicalisation transform overwrites this value.
        TCanonicalizacaoXml c14n = TCanonicalizacaoXml::C14N_1_0;
        for (xmlNode *t = FilhoDSig(FilhoDSig(ref, "Transforms"), "Transform"); t != nullptr;
             t = t->next) {
            if (!EhDSig(t, "Transform"))
                continue;
            const QByteArray alg = Atributo(t, "Algorithm");
            // The enveloped transform takes this very signature out of the digested bytes. Without
            // that, the digest would have to cover the element that stores it.
            if (alg == "http://www.w3.org/2000/09/xmldsig#enveloped-signature")
                envelopada = true;
            else if (!CanonicalizacaoDaUri(alg, c14n)) {
                erro =
                    QStringLiteral("Transformação não suportada: %1").arg(QString::fromUtf8(alg));
                return false;
            }
        }
        TAlgoritmoDigest algDigest;
        if (!DigestDaUri(Atributo(FilhoDSig(ref, "DigestMethod"), "Algorithm"), algDigest)) {
            erro = QStringLiteral("Método de resumo não suportado.");
            return false;
        }
        const QByteArray canonico =
            CanonicalizarXml(doc, alvo, c14n, envelopada ? assinatura : nullptr);
        // The decoded bytes are compared, not the base64 text, so line breaks or spaces in
        // DigestValue make no difference.
        const QByteArray esperado =
            QByteArray::fromBase64(Texto(FilhoDSig(ref, "DigestValue")).trimmed());
        if (CalcularDigest(canonico, algDigest) != esperado) {
            erro = QStringLiteral("DigestValue não confere: o documento foi alterado depois de "
                                  "assinado.");
            return false;
        }
    }
    // Without this test a SignedInfo with no references would pass on its signature value alone
    // while covering no content.
    if (referencias == 0) {
        erro = QStringLiteral("Assinatura sem Reference.");
        return false;
    }
    xmlNode *x509Data = FilhoDSig(FilhoDSig(assinatura, "KeyInfo"), "X509Data");
    // The first X509Certificate is taken as the signer's; the ones after it are handed over as
    // intermediates.
    const QByteArray certificado =
        QByteArray::fromBase64(Texto(FilhoDSig(x509Data, "X509Certificate")));
    if (certificado.isEmpty()) {
        erro = QStringLiteral("Assinatura sem certificado (X509Certificate).");
        return false;
    }
    TCertificadoDigital cert;
    try {
        cert = TCertificadoDigital::DeCertificado(certificado);
    } catch (const ECryptoError &) {
        erro = QStringLiteral("Certificado da assinatura inválido.");
        return false;
    }
    // The value covers SignedInfo, canonicalised in place so that namespaces declared by its
    // ancestors count. The digests inside SignedInfo extend that protection to the referenced
    // elements, which is why both checks are needed.
    const QByteArray valor = QByteArray::fromBase64(Texto(FilhoDSig(assinatura, "SignatureValue")));
    if (!cert.VerificarAssinatura(CanonicalizarXml(doc, signedInfo, c14nSignedInfo), valor,
                                  algAssinatura)) {
        erro = QStringLiteral("SignatureValue não confere com o certificado da assinatura.");
        return false;
    }
    // Results are filled in only once the signature value has matched, so a failed check leaves
    // verificada untouched. The first certificate is skipped because it goes to Certificado.
    bool primeiro = true;
    for (xmlNode *c = x509Data ? x509Data->children : nullptr; c != nullptr; c = c->next) {
        if (!EhDSig(c, "X509Certificate"))
            continue;
        if (!primeiro)
            verificada.Intermediarios << QByteArray::fromBase64(Texto(c));
        primeiro = false;
    }
    verificada.Certificado = std::move(cert);
    return true;
}

// A namespace name without scheme: libxml2's canonicaliser refuses the document.
bool NamespaceRelativo(const xmlNode *e)
{
    // An empty name is skipped, as xmlns="" removes the default namespace instead of naming one.
    // "urn:a" has the scheme urn and passes; "a/b" has none and counts as relative, as does a name
    // that does not parse.
    for (const xmlNs *ns = e->nsDef; ns != nullptr; ns = ns->next) {
        if (xmlStrlen(ns->href) == 0)
            continue;
        xmlURIPtr uri = xmlParseURI(reinterpret_cast<const char *>(ns->href));
        const bool relativo = uri == nullptr || uri->scheme == nullptr || *uri->scheme == '\0';
        xmlFreeURI(uri);
        if (relativo)
            return true;
    }
    return false;
}

// Canonical XML of an element's subtree (minus an excluded subtree, minus comments), written
// with the rules of libxml2's canonicaliser so that both give the same bytes: the namespace axis
// of each element worked out against a stack of the declarations written by its ancestors (the
// inclusive form looks at the parent's level, the exclusive one at every output ancestor),
// namespaces sorted by prefix and attributes by namespace and name, libxml2's escapes, CDATA as
// text, empty elements as a start and an end tag. Falls short (false) on what it leaves to
// libxml2.
class TCanonico
{
public:
    // The walk for one canonicalisation. After a false from Elemento the stack is not unwound, so
    // the object must not be used again.
    TCanonico(TCanonicalizacaoXml modo, xmlNode *excluir, QByteArray &saida)
        : exclusiva_(modo == TCanonicalizacaoXml::C14NExclusiva), excluir_(excluir), saida_(saida)
    {
    }

    // Writes one element and recurses for its children, going as deep as the tree. False stops the
    // whole walk at once, and the output written so far is then of no use.
    bool Elemento(xmlNode *e)
    {
        if (e->nsDef != nullptr && NamespaceRelativo(e))
            return false;
        // Remembers the stack height and the bounds of the parent's level, restored at the end so
        // that a following sibling sees only what its ancestors declared.
        const TNivel nivel{pilha_.size(), inicioAnterior_, fimAnterior_};
        Escreve("<");
        EscreveNome(e);
        if (!(exclusiva_ ? NamespacesExclusiva(e) : NamespacesInclusiva(e)))
            return false;
        // Moves the bounds only after the namespaces are written, since they had to be compared
        // with the parent's level. If the root pushes 2 entries the bounds become 0 and 2; a child
        // pushing 3 makes them 2 and 5, so a grandchild searches from 2.
        inicioAnterior_ = fimAnterior_;
        fimAnterior_ = pilha_.size();
        Atributos(e);
        Escreve(">");
        for (xmlNode *f = e->children; f != nullptr; f = f->next) {
            switch (f->type) {
            case XML_ELEMENT_NODE:
                // The excluded subtree is passed over before it can push a namespace, so it leaves
                // no trace in what follows.
                if (f != excluir_ && !Elemento(f))
                    return false;
                break;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (f->content != nullptr)
                    EscreveEscapado(f->content, false);
                break;
            case XML_COMMENT_NODE:
                break;
            case XML_PI_NODE:
                Escreve("<?");
                Escreve(f->name);
                if (f->content != nullptr && *f->content != '\0') {
                    Escreve(" ");
                    EscreveInstrucao(f->content);
                }
                Escreve("?>");
                break;
            default:
                return false; // entity references and the like: libxml2's
            }
        }
        Escreve("</");
        EscreveNome(e);
        Escreve(">");
        pilha_.resize(nivel.fim);
        inicioAnterior_ = nivel.inicioAnterior;
        fimAnterior_ = nivel.fimAnterior;
        return true;
    }

private:
    struct TNivel
    {
        std::size_t fim, inicioAnterior, fimAnterior;
    };

    static const xmlChar *OuVazio(const xmlChar *s)
    {
        // Treats null and "" alike, so that a missing default declaration and xmlns="" compare
        // equal.
        return s != nullptr ? s : reinterpret_cast<const xmlChar *>("");
    }

    static bool EhNamespaceXml(const xmlNs *ns)
    {
        return ns != nullptr && xmlStrEqual(ns->prefix, BAD_CAST "xml") &&
               xmlStrEqual(ns->href, XML_XML_NAMESPACE);
    }

    // Both overloads write unescaped; they are for markup and names, while content goes through
    // EscreveEscapado.
    void Escreve(const char *s) { saida_.Escreve(s); }
    void Escreve(const xmlChar *s) { saida_.Escreve(s); }

    void EscreveNome(const xmlNode *e)
    {
        if (e->ns != nullptr && xmlStrlen(e->ns->prefix) > 0) {
            Escreve(e->ns->prefix);
            Escreve(":");
        }
        Escreve(e->name);
    }

    // Text: & < > and CR escaped; attribute values: & < " TAB LF CR.
    void EscreveEscapado(const xmlChar *texto, bool atributo)
    {
        saida_.EscreveTrocando(texto, [atributo](char c) -> const char * {
            switch (c) {
            case '&':
                return "&amp;";
            case '<':
                return "&lt;";
            case '>':
                return atributo ? nullptr : "&gt;";
            case '"':
                return atributo ? "&quot;" : nullptr;
            case '\t':
                return atributo ? "&#x9;" : nullptr;
            case '\n':
                return atributo ? "&#xA;" : nullptr;
            case '\r':
                return "&#xD;";
            default:
                return nullptr;
            }
        });
    }

    void EscreveInstrucao(const xmlChar *texto)
    {
        // In a processing instruction & and < are not markup, so only CR is replaced.
        saida_.EscreveTrocando(
            texto, [](char c) -> const char * { return c == '\r' ? "&#xD;" : nullptr; });
    }

    // A namespace name is written between double quotes as it stands; one holding a double quote
    // is written otherwise by libxml2.
    bool EscreveNamespace(const xmlNs *ns)
    {
        if (ns->href != nullptr && xmlStrchr(ns->href, '"') != nullptr)
            return false;
        if (ns->prefix != nullptr) {
            Escreve(" xmlns:");
            Escreve(ns->prefix);
            Escreve("=\"");
        } else {
            Escreve(" xmlns=\"");
        }
        if (ns->href != nullptr)
            Escreve(ns->href);
        Escreve("\"");
        return true;
    }

    // Inserted before the first one not below it, as libxml2's sorted list does.
    template <class T, class Compara>
    static void InsereOrdenado(std::vector<T *> &lista, T *item, Compara compara)
    {
        auto pos = lista.begin();
        while (pos != lista.end() && compara(*pos, item) < 0)
            ++pos;
        lista.insert(pos, item);
    }

    // xmlStrcmp puts a null prefix before any other, so the default namespace comes first in the
    // list.
    static int ComparaNs(const xmlNs *a, const xmlNs *b)
    {
        return a == b ? 0 : xmlStrcmp(a->prefix, b->prefix);
    }

    // Attributes without a namespace come first, then the order is by namespace name and not by
    // prefix. With a:x bound to "urn:2", b:y bound to "urn:1" and a plain z, the result is z, b:y,
    // a:x.
    static int ComparaAtributos(const xmlAttr *a, const xmlAttr *b)
    {
        if (a == b)
            return 0;
        if (a->ns == b->ns)
            return xmlStrcmp(a->name, b->name);
        if (a->ns == nullptr)
            return -1;
        if (b->ns == nullptr)
            return 1;
        if (a->ns->prefix == nullptr)
            return -1;
        if (b->ns->prefix == nullptr)
            return 1;
        const int r = xmlStrcmp(a->ns->href, b->ns->href);
        return r != 0 ? r : xmlStrcmp(a->name, b->name);
    }

    // Whether the same prefix is bound to the same name by a declaration already written: the
    // inclusive form searches the parent's level (all of the empty default's stack), the
    // exclusive form the whole stack.
    bool JaEscrito(const xmlNs *ns) const
    {
        const xmlChar *prefixo = OuVazio(ns != nullptr ? ns->prefix : nullptr);
        const xmlChar *href = OuVazio(ns != nullptr ? ns->href : nullptr);
        const bool vazio = *prefixo == '\0' && *href == '\0';
        const std::size_t inicio = exclusiva_ || vazio ? 0 : inicioAnterior_;
        // From the top down, so the nearest declaration decides. With p="urn:1" below p="urn:2",
        // asking for p="urn:1" meets "urn:2" first and gives false, and the declaration is written
        // again.
        for (std::size_t i = pilha_.size(); i > inicio; --i) {
            const xmlNs *outro = pilha_[i - 1];
            if (xmlStrEqual(prefixo, OuVazio(outro->prefix)))
                return xmlStrEqual(href, OuVazio(outro->href));
        }
        // With no declaration of the prefix found, only the empty default counts as written: it is
        // the state in which a document starts.
        return vazio;
    }

    // The namespace put on the stack of declarations in scope, and into the element's sorted
    // list unless a declaration already written binds it; true for a default namespace.
    bool Empilha(xmlNs *ns)
    {
        // Asked before the push, otherwise the declaration would find itself on the stack and
        // never be written.
        const bool escrito = JaEscrito(ns);
        // Pushed even when already written: in the inclusive form the children look only at this
        // element's level, which must therefore hold the bindings in scope.
        pilha_.push_back(ns);
        if (!escrito)
            InsereOrdenado(namespaces_, ns, ComparaNs);
        return xmlStrlen(ns->prefix) == 0;
    }

    // The element's declarations: xmlns="" first when `padraoVazio`, then the sorted list.
    bool EscreveNamespaces(bool padraoVazio)
    {
        if (padraoVazio)
            Escreve(" xmlns=\"\"");
        for (const xmlNs *ns : namespaces_)
            if (!EscreveNamespace(ns))
                return false;
        return true;
    }

    // Inclusive form: takes the declarations in scope, whether used or not, climbing from the
    // element to ancestors that may lie outside the subset. That is how the apex gets the
    // namespaces declared above it.
    bool NamespacesInclusiva(xmlNode *e)
    {
        namespaces_.clear();
        bool temPadrao = false;
        for (xmlNode *n = e; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
            for (xmlNs *ns = n->nsDef; ns != nullptr; ns = ns->next) {
                // Skips a declaration hidden by a nearer one of the same prefix: if the parent has
                // p="urn:1" and the element p="urn:2", the lookup from the element finds the
                // second and the first is ignored.
                if (xmlStrEqual(ns->prefix, BAD_CAST "xml") ||
                    xmlSearchNs(e->doc, e, ns->prefix) != ns)
                    continue;
                if (Empilha(ns))
                    temPadrao = true;
            }
        }
        // xmlns="" is needed only when an output ancestor wrote a non-empty default that no longer
        // applies here.
        return EscreveNamespaces(!temPadrao && !JaEscrito(nullptr));
    }

    // Exclusive form: takes only the namespaces used by the element's name and its attributes. In
    // <a xmlns:p="urn:1" xmlns:q="urn:2"><p:b/></a>, a writes no declaration, p:b writes xmlns:p,
    // and q does not appear. A second p:b beside it writes xmlns:p again, the stack having been
    // cut back.
    bool NamespacesExclusiva(xmlNode *e)
    {
        namespaces_.clear();
        bool temPadrao = false;
        bool usaPadraoVazio = false;
        xmlNs *ns = e->ns;
        // An element without a namespace still depends on the default: an ancestor's written
        // default has to be cancelled with xmlns="".
        if (ns == nullptr) {
            ns = xmlSearchNs(e->doc, e, nullptr);
            usaPadraoVazio = true;
        }
        if (ns != nullptr && !EhNamespaceXml(ns) && Empilha(ns))
            temPadrao = true;
        for (xmlAttr *a = e->properties; a != nullptr; a = a->next) {
            if (a->ns != nullptr && !EhNamespaceXml(a->ns)) {
                if (Empilha(a->ns))
                    temPadrao = true;
            } else if (a->ns != nullptr && xmlStrlen(a->ns->prefix) == 0 &&
                       xmlStrlen(a->ns->href) == 0) {
                usaPadraoVazio = true;
            }
        }
        return EscreveNamespaces(usaPadraoVazio && !temPadrao && !JaEscrito(nullptr));
    }

    void Atributos(xmlNode *e)
    {
        std::vector<xmlAttr *> &lista = atributos_;
        lista.clear();
        for (xmlAttr *a = e->properties; a != nullptr; a = a->next)
            InsereOrdenado(lista, a, ComparaAtributos);
        for (const xmlAttr *a : lista) {
            Escreve(" ");
            if (a->ns != nullptr && xmlStrlen(a->ns->prefix) > 0) {
                Escreve(a->ns->prefix);
                Escreve(":");
            }
            Escreve(a->name);
            Escreve("=\"");
            const xmlNode *filho = a->children;
            // A value held in a single text node is read in place. Otherwise libxml2 joins the
            // pieces and expands entity references into a new string, freed here. A value with no
            // nodes is written as "".
            if (filho != nullptr && filho->next == nullptr && filho->type == XML_TEXT_NODE) {
                if (filho->content != nullptr)
                    EscreveEscapado(filho->content, true);
            } else if (xmlChar *valor = xmlNodeListGetString(e->doc, a->children, 1)) {
                EscreveEscapado(valor, true);
                xmlFree(valor);
            }
            Escreve("\"");
        }
    }

    bool exclusiva_;
    xmlNode *excluir_;
    TSaidaXml saida_;
    // Sorted namespaces and attributes of the element being written (used before its children).
    std::vector<xmlNs *> namespaces_;
    // One buffer serves all depths, which works because an element finishes its attributes before
    // going down to its children.
    std::vector<xmlAttr *> atributos_;
    // Declarations in scope of the open elements, outermost first, borrowed from the tree.
    // Elemento cuts it back when an element closes.
    std::vector<xmlNs *> pilha_;
    // Bounds of the parent's level in pilha_. The start is where the inclusive search ends; the
    // end becomes the start one level further down.
    std::size_t inicioAnterior_ = 0;
    std::size_t fimAnterior_ = 0;
};

// Whether our walk takes the subset; elemento is set to the apex when the whole document is
// asked for.
bool CanonicoProprio(xmlDoc *doc, xmlNode *&elemento, TCanonicalizacaoXml modo)
{
    // The walk copies the tree's strings as they are, and canonical XML is UTF-8; other kinds of
    // document go to libxml2.
    if (doc == nullptr || doc->type != XML_DOCUMENT_NODE || doc->charset != XML_CHAR_ENCODING_UTF8)
        return false;
    if (elemento == nullptr) {
        // The whole document: its element, with nothing around it that would be written.
        for (xmlNode *n = doc->children; n != nullptr; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) {
                if (elemento != nullptr)
                    return false;
                // Comments and the DTD are not written in canonical form, so they may stand around
                // the root. A processing instruction there would be written, and the walk starts
                // at the element, so it is declined.
                elemento = n;
            } else if (n->type != XML_COMMENT_NODE && n->type != XML_DTD_NODE) {
                return false;
            }
        }
        return elemento != nullptr;
    }
    if (elemento->type != XML_ELEMENT_NODE || elemento->doc != doc)
        return false;
    // The subtree is checked during the walk itself; ancestors are not visited by it, yet their
    // declarations reach the output, so they are checked here.
    for (xmlNode *a = elemento->parent; a != nullptr && a->type == XML_ELEMENT_NODE; a = a->parent)
        if (a->nsDef != nullptr && NamespaceRelativo(a))
            return false;
    // Only the inclusive form inherits attributes such as xml:lang from ancestors outside the
    // subset; the walk does not gather them.
    return modo != TCanonicalizacaoXml::C14N_1_0 || !AncestralComAtributoXml(elemento);
}

} // namespace

// Returns false when the walk declines, and saida must then be ignored. True with an empty saida
// is a valid result when everything is excluded.
bool CanonicalizarXmlProprio(xmlDoc *doc, xmlNode *elemento, TCanonicalizacaoXml modo,
                             xmlNode *excluir, QByteArray &saida)
{
    saida.clear();
    // A copy, because the check replaces null with the root element; the caller keeps its own null
    // and can still ask libxml2 for the whole document.
    xmlNode *apex = elemento;
    if (!CanonicoProprio(doc, apex, modo))
        return false;
    if (excluir != nullptr && Dentro(apex, excluir))
        return true; // the whole subset is excluded
    TCanonico canonico(modo, excluir, saida);
    return canonico.Elemento(apex);
}

QByteArray CanonicalizarXml(xmlDoc *doc, xmlNode *elemento, TCanonicalizacaoXml modo,
                            xmlNode *excluir)
{
    QByteArray saida;
    if (CanonicalizarXmlProprio(doc, elemento, modo, excluir, saida))
        return saida;
    return CanonicalizarXmlLibXml2(doc, elemento, modo, excluir);
}

// libxml2 goes through the document and asks Visivel about its nodes, so a small subtree of a
// large document costs more here than in the direct walk.
QByteArray CanonicalizarXmlLibXml2(xmlDoc *doc, xmlNode *elemento, TCanonicalizacaoXml modo,
                                   xmlNode *excluir)
{
    TSubconjunto subconjunto{elemento, excluir};
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    if (saida == nullptr)
        throw ECryptoError(QStringLiteral("Falha na canonicalização do XML."));
    const int n = xmlC14NExecute(doc, &Visivel, &subconjunto,
                                 modo == TCanonicalizacaoXml::C14NExclusiva ? XML_C14N_EXCLUSIVE_1_0
                                                                            : XML_C14N_1_0,
                                 nullptr, 0, saida);
    // The bytes belong to the output buffer and must be copied before it is closed. The error is
    // thrown only after the close, so the buffer is released on both paths.
    QByteArray texto;
    if (n >= 0)
        texto = QByteArray(reinterpret_cast<const char *>(xmlOutputBufferGetContent(saida)),
                           static_cast<qsizetype>(xmlOutputBufferGetSize(saida)));
    xmlOutputBufferClose(saida);
    if (n < 0)
        throw ECryptoError(QStringLiteral("Falha na canonicalização do XML."));
    return texto;
}

// For a lone element: when the direct walk declines, the subtree is copied to a document of its
// own so that libxml2 goes through that alone.
QByteArray CanonicalizarXmlIsolado(xmlNode *elemento, TCanonicalizacaoXml modo)
{
    // Our walk reads the subtree and its ancestors only.
    QByteArray saida;
    if (CanonicalizarXmlProprio(elemento->doc, elemento, modo, nullptr, saida))
        return saida;
    // Attributes of the xml namespace are inherited by the inclusive form: the whole walk then.
    if (AncestralComAtributoXml(elemento))
        return CanonicalizarXmlLibXml2(elemento->doc, elemento, modo);
    TXmlDocPtr copia(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")));
    xmlNode *raiz = xmlDocCopyNode(elemento, copia.get(), 1);
    if (raiz == nullptr)
        throw ECryptoError(QStringLiteral("Falha na canonicalização do XML."));
    // From here the new document owns the copied element, and the two are released together.
    xmlDocSetRootElement(copia.get(), raiz);
    // The inclusive form writes the namespaces in scope even if unused, and the copy has lost its
    // ancestors, so their declarations are repeated on its root.
    if (xmlNs **emEscopo = xmlGetNsList(elemento->doc, elemento)) {
        for (xmlNs **ns = emEscopo; *ns != nullptr; ++ns) {
            bool declarado = false;
            // A prefix already declared on the copy keeps its binding, which is the nearer one;
            // declaring it twice on one element would not be valid XML.
            for (xmlNs *d = raiz->nsDef; d != nullptr && !declarado; d = d->next)
                declarado = xmlStrEqual(d->prefix, (*ns)->prefix);
            if (!declarado)
                xmlNewNs(raiz, (*ns)->href, (*ns)->prefix);
        }
        // Only the array is freed; the namespaces it points to still belong to the source tree.
        xmlFree(emEscopo);
    }
    return CanonicalizarXmlLibXml2(copia.get(), nullptr, modo);
}

// Exact comparison: an unknown or missing URI, or the variant with comments, gives false and
// leaves modo as it was.
bool CanonicalizacaoDaUri(const QByteArray &uri, TCanonicalizacaoXml &modo)
{
    if (uri == "http://www.w3.org/TR/2001/REC-xml-c14n-20010315")
        modo = TCanonicalizacaoXml::C14N_1_0;
    else if (uri == "http://www.w3.org/2001/10/xml-exc-c14n#")
        modo = TCanonicalizacaoXml::C14NExclusiva;
    else
        return false;
    return true;
}

bool DigestDaUri(const QByteArray &uri, TAlgoritmoDigest &algoritmo)
{
    if (uri == "http://www.w3.org/2000/09/xmldsig#sha1")
        algoritmo = TAlgoritmoDigest::SHA1;
    else if (uri == "http://www.w3.org/2001/04/xmlenc#sha256")
        algoritmo = TAlgoritmoDigest::SHA256;
    else if (uri == "http://www.w3.org/2001/04/xmlenc#sha512")
        algoritmo = TAlgoritmoDigest::SHA512;
    else
        return false;
    return true;
}

bool AssinaturaDaUri(const QByteArray &uri, TAlgoritmoDigest &algoritmo)
{
    if (uri == "http://www.w3.org/2000/09/xmldsig#rsa-sha1")
        algoritmo = TAlgoritmoDigest::SHA1;
    else if (uri == "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256")
        algoritmo = TAlgoritmoDigest::SHA256;
    else if (uri == "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512")
        algoritmo = TAlgoritmoDigest::SHA512;
    else
        return false;
    return true;
}

// Passes an empty element name, so success means that the signatures found are valid, without
// saying which elements they cover.
bool VerificarAssinaturaXml(xmlDoc *doc, QString &msgErro, const QByteArray &atributoId)
{
    std::vector<TAssinaturaXmlVerificada> verificadas;
    return VerificarAssinaturaXml(doc, msgErro, atributoId, QByteArray(), verificadas);
}

// Two stages: the signatures present must pass, then, if elemento is given, each element of that
// name must be the target of a signature placed next to it or directly inside it.
bool VerificarAssinaturaXml(xmlDoc *doc, QString &msgErro, const QByteArray &atributoIdPedido,
                            const QByteArray &elemento,
                            std::vector<TAssinaturaXmlVerificada> &verificadas)
{
    msgErro.clear();
    verificadas.clear();
    const QByteArray atributoId = atributoIdPedido.isEmpty() ? QByteArray("Id") : atributoIdPedido;
    std::vector<xmlNode *> assinaturas;
    Coletar(xmlDocGetRootElement(doc), assinaturas);
    if (assinaturas.empty()) {
        msgErro = QStringLiteral("Assinatura não encontrada no XML.");
        return false;
    }
    // What each signature signs, by signature.
    std::vector<std::vector<xmlNode *>> alvos(assinaturas.size());
    // assinaturas, alvos and verificadas share the same index, which the second stage relies on.
    // The first failure ends the check, with verificadas holding the ones that had already passed.
    for (std::size_t i = 0; i < assinaturas.size(); ++i) {
        TAssinaturaXmlVerificada verificada;
        if (!VerificarUma(doc, assinaturas[i], atributoId, msgErro, alvos[i], verificada))
            return false;
        verificadas.push_back(std::move(verificada));
    }
    if (elemento.isEmpty())
        return true;

    std::vector<xmlNode *> pedidos;
    ColetarPorNome(xmlDocGetRootElement(doc), elemento, pedidos);
    const QString nome = QString::fromUtf8(elemento);
    if (pedidos.empty()) {
        msgErro = QStringLiteral("Elemento <%1> não encontrado no XML.").arg(nome);
        return false;
    }
    for (xmlNode *pedido : pedidos) {
        const QByteArray id = Atributo(pedido, atributoId.constData());
        if (id.isEmpty()) {
            msgErro = QStringLiteral("O elemento <%1> não tem o atributo %2: não está assinado.")
                          .arg(nome, QString::fromUtf8(atributoId));
            return false;
        }
        bool assinado = false;
        for (std::size_t i = 0; i < assinaturas.size(); ++i) {
            // The signature must be a sibling of the element, as in <a><b
            // Id="x"/><Signature/></a>, or its direct child. One placed elsewhere does not count,
            // even if it refers to the element.
            const bool noLugar =
                assinaturas[i]->parent == pedido->parent || assinaturas[i]->parent == pedido;
            // Compares the node itself, not its identifier, and accepts only a signature with a
            // single reference, so that DoElemento marks one that signs this element and nothing
            // else.
            if (noLugar && alvos[i].size() == 1 && alvos[i].front() == pedido) {
                verificadas[i].DoElemento = true;
                assinado = true;
            }
        }
        // One unsigned element is enough to fail, even when others of the same name are signed.
        if (!assinado) {
            msgErro = QStringLiteral("O elemento <%1> (%2 \"%3\") não está assinado: nenhuma "
                                     "assinatura a seu lado se refere a ele.")
                          .arg(nome, QString::fromUtf8(atributoId), QString::fromUtf8(id));
            return false;
        }
    }
    return true;
}
