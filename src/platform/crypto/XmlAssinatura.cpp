#include "platform/crypto/XmlAssinatura.h"

#include "platform/files/XmlParse.h"

#include <libxml/c14n.h>
#include <libxml/xmlsave.h>

#include <cstring>
#include <vector>

namespace {

struct TSubconjunto
{
    xmlNode *raiz;
    xmlNode *excluir;
};

bool Dentro(const xmlNode *no, const xmlNode *topo)
{
    for (; no != nullptr; no = no->parent)
        if (no == topo)
            return true;
    return false;
}

int Visivel(void *dados, xmlNodePtr no, xmlNodePtr pai)
{
    const auto *s = static_cast<const TSubconjunto *>(dados);
    const xmlNode *alvo = (no == nullptr || no->type == XML_NAMESPACE_DECL) ? pai : no;
    if (alvo != nullptr && alvo->type == XML_COMMENT_NODE)
        return 0;
    if (s->excluir != nullptr && Dentro(alvo, s->excluir))
        return 0;
    if (s->raiz == nullptr)
        return 1;
    return Dentro(alvo, s->raiz) ? 1 : 0;
}

bool EhDSig(const xmlNode *no, const char *nome)
{
    return no != nullptr && no->type == XML_ELEMENT_NODE && no->ns != nullptr &&
           std::strcmp(reinterpret_cast<const char *>(no->ns->href), NamespaceXmlDSig) == 0 &&
           std::strcmp(reinterpret_cast<const char *>(no->name), nome) == 0;
}

xmlNode *FilhoDSig(xmlNode *pai, const char *nome)
{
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

bool VerificarUma(xmlDoc *doc, xmlNode *assinatura, const QByteArray &atributoId, QString &erro)
{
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
        }
        bool envelopada = false;
        TCanonicalizacaoXml c14n = TCanonicalizacaoXml::C14N_1_0;
        for (xmlNode *t = FilhoDSig(FilhoDSig(ref, "Transforms"), "Transform"); t != nullptr;
             t = t->next) {
            if (!EhDSig(t, "Transform"))
                continue;
            const QByteArray alg = Atributo(t, "Algorithm");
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
        const QByteArray esperado =
            QByteArray::fromBase64(Texto(FilhoDSig(ref, "DigestValue")).trimmed());
        if (CalcularDigest(canonico, algDigest) != esperado) {
            erro = QStringLiteral("DigestValue não confere: o documento foi alterado depois de "
                                  "assinado.");
            return false;
        }
    }
    if (referencias == 0) {
        erro = QStringLiteral("Assinatura sem Reference.");
        return false;
    }
    const QByteArray certificado = QByteArray::fromBase64(Texto(
        FilhoDSig(FilhoDSig(FilhoDSig(assinatura, "KeyInfo"), "X509Data"), "X509Certificate")));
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
    const QByteArray valor = QByteArray::fromBase64(Texto(FilhoDSig(assinatura, "SignatureValue")));
    if (!cert.VerificarAssinatura(CanonicalizarXml(doc, signedInfo, c14nSignedInfo), valor,
                                  algAssinatura)) {
        erro = QStringLiteral("SignatureValue não confere com o certificado da assinatura.");
        return false;
    }
    return true;
}

} // namespace

QByteArray CanonicalizarXml(xmlDoc *doc, xmlNode *elemento, TCanonicalizacaoXml modo,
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
    QByteArray texto;
    if (n >= 0)
        texto = QByteArray(reinterpret_cast<const char *>(xmlOutputBufferGetContent(saida)),
                           static_cast<qsizetype>(xmlOutputBufferGetSize(saida)));
    xmlOutputBufferClose(saida);
    if (n < 0)
        throw ECryptoError(QStringLiteral("Falha na canonicalização do XML."));
    return texto;
}

QByteArray CanonicalizarXmlIsolado(xmlNode *elemento, TCanonicalizacaoXml modo)
{
    // Attributes of the xml namespace are inherited by the inclusive form: the whole walk then.
    for (xmlNode *a = elemento->parent; a != nullptr && a->type == XML_ELEMENT_NODE; a = a->parent)
        for (xmlAttr *at = a->properties; at != nullptr; at = at->next)
            if (at->ns != nullptr && at->ns->prefix != nullptr &&
                xmlStrEqual(at->ns->prefix, reinterpret_cast<const xmlChar *>("xml")))
                return CanonicalizarXml(elemento->doc, elemento, modo);
    TXmlDocPtr copia(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")));
    xmlNode *raiz = xmlDocCopyNode(elemento, copia.get(), 1);
    if (raiz == nullptr)
        throw ECryptoError(QStringLiteral("Falha na canonicalização do XML."));
    xmlDocSetRootElement(copia.get(), raiz);
    if (xmlNs **emEscopo = xmlGetNsList(elemento->doc, elemento)) {
        for (xmlNs **ns = emEscopo; *ns != nullptr; ++ns) {
            bool declarado = false;
            for (xmlNs *d = raiz->nsDef; d != nullptr && !declarado; d = d->next)
                declarado = xmlStrEqual(d->prefix, (*ns)->prefix);
            if (!declarado)
                xmlNewNs(raiz, (*ns)->href, (*ns)->prefix);
        }
        xmlFree(emEscopo);
    }
    return CanonicalizarXml(copia.get(), nullptr, modo);
}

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

bool VerificarAssinaturaXml(xmlDoc *doc, QString &msgErro, const QByteArray &atributoId)
{
    msgErro.clear();
    std::vector<xmlNode *> assinaturas;
    Coletar(xmlDocGetRootElement(doc), assinaturas);
    if (assinaturas.empty()) {
        msgErro = QStringLiteral("Assinatura não encontrada no XML.");
        return false;
    }
    for (xmlNode *assinatura : assinaturas)
        if (!VerificarUma(doc, assinatura, atributoId.isEmpty() ? QByteArray("Id") : atributoId,
                          msgErro))
            return false;
    return true;
}
