/*
 * Asks the XML service for a postal code and copies the answer into plain text fields, all inside
 * the constructor. The number is checked first, then the request is made, and the XML tree is read
 * last; each step throws on failure, so an object that exists holds a completed answer. The tree
 * lives only as long as the constructor, which is why the helpers return copies of the text.
 */
#include "registrations/ConsultaCEP.h"

#include "core/text/Texto.h"
#include "platform/files/XmlParse.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/UrlText.h"
#include "platform/rtl/Exceptions.h"

#include <libxml/tree.h>

namespace {

QString TextoNo(xmlNode *no)
{
    // libxml2 allocates this string for the caller, so it is freed here once QString has copied
    // it. A null result gives an empty text.
    xmlChar *conteudo = xmlNodeGetContent(no);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(conteudo));
    xmlFree(conteudo);
    return texto;
}

xmlNode *PrimeiroElemento(xmlNode *pai)
{
    // Skips the white space between tags, which libxml2 may keep as text nodes ahead of the first
    // element.
    for (xmlNode *no = pai ? pai->children : nullptr; no; no = no->next)
        if (no->type == XML_ELEMENT_NODE)
            return no;
    return nullptr;
}

// The text of the child element of that name; empty when there is none.
QString TextoFilho(xmlNode *pai, const char *nome)
{
    for (xmlNode *no = pai->children; no; no = no->next)
        if (no->type == XML_ELEMENT_NODE && xmlStrcmp(no->name, BAD_CAST nome) == 0)
            return TextoNo(no).trimmed();
    return QString();
}

} // namespace

TConsultaCEP::TConsultaCEP(const QString &numero, const TServicosConsulta &servicos)
{
    // Kept as text so that a leading zero survives: "01310-100" becomes "01310100" and passes the
    // length check.
    const QString digitos = ExtraiDigitos(numero);
    if (digitos.isEmpty())
        throw Exception(QStringLiteral("Informe o número do cep."));
    if (digitos.size() != 8)
        throw Exception(QStringLiteral("O número do CEP deve ser composto por 8 bytes."));
    if (servicos.CEPXML.isEmpty())
        throw Exception(MensagemCEPIndisponivel);

    THttpResponse resposta;
    // Only the request is guarded: an unreachable service gets the general message, while other
    // network errors go on unchanged.
    try {
        THttpClient cliente;
        servicos.Configura(cliente);
        resposta = cliente.Get(
            JoinUrl(servicos.CEPXML, QStringLiteral("/ws/") + digitos + QStringLiteral("/xml/")));
    } catch (const ENetError &e) {
        if (ServicoInalcancavel(e))
            throw Exception(MensagemCEPIndisponivel);
        throw;
    }

    const TXmlDocPtr documento = ParseXml(resposta.Body);
    xmlNode *raiz = xmlDocGetRootElement(documento.get());
    if (!raiz)
        throw Exception(QStringLiteral("Cep não encontrado."));
    // The service marks an unknown CEP with "true" in the first element.
    if (xmlNode *primeiro = PrimeiroElemento(raiz);
        primeiro && TextoNo(primeiro).trimmed() == QLatin1String("true"))
        throw Exception(QStringLiteral("Cep não encontrado."));
    // An element absent from the answer leaves its field empty and raises nothing.
    cep = TextoFilho(raiz, "cep");
    logradouro = TextoFilho(raiz, "logradouro");
    bairro = TextoFilho(raiz, "bairro");
    localidade = TextoFilho(raiz, "localidade");
    uf = TextoFilho(raiz, "uf");
    ibge = TextoFilho(raiz, "ibge");
}

int TConsultaCEP::CodigoMunicipio() const
{
    bool numero = false;
    // "3550308" gives 3550308; an empty or non-numeric text fails the conversion and gives 0.
    const int codigo = ibge.trimmed().toInt(&numero);
    return numero ? codigo : 0;
}
