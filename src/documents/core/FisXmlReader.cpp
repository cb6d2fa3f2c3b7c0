/*
 * Finds elements and attributes in a parsed tree by comparing libxml2 names directly, and reads
 * their content as typed values. The public lookups pair one of two child walks (first match or
 * all matches) with one of two name tests (qualified or local). The typed reads chain a qualified
 * lookup into the virtual ObterConteudo, so a descendant's override also changes what they return.
 * Returned nodes are borrowed: the tree owns their wrappers.
 */
#include "documents/core/FisXmlReader.h"

#include "documents/core/FormatacaoCampoXml.h"

#include <cstring>

namespace {

// The element's local name is the tag. A name the parser kept with its prefix (an undeclared
// one) is compared after its first colon, as TFisXmlNode::GetLocalName does.
bool NomeLocalIgual(xmlNodePtr no, const char *tag)
{
    // For a name kept as "x:CNPJ" the comparison starts at "CNPJ"; with a declared prefix libxml2
    // already holds the local part alone.
    const char *nome = reinterpret_cast<const char *>(no->name);
    if (const char *doisPontos = std::strchr(nome, ':'))
        nome = doisPontos + 1;
    return std::strcmp(nome, tag) == 0;
}

// The element's qualified name is the tag: no prefix, and the name itself.
bool NomeQualificadoIgual(xmlNodePtr no, const char *tag)
{
    // A default namespace passes this test, because its xmlNs has a null prefix.
    if (no->ns && no->ns->prefix)
        return false;
    const char *nome = reinterpret_cast<const char *>(no->name);
    return nome[0] == tag[0] && std::strcmp(nome, tag) == 0;
}

template <typename Igual>
const TFisXmlNode *PrimeiroFilho(const TFisXmlNode *pai, const char *tag, Igual igual)
{
    if (!pai)
        return nullptr;
    // Childs() may create missing wrappers here, so even a read-only lookup can fill the node's
    // child list.
    for (const auto &filho : pai->Childs()) {
        xmlNodePtr h = filho->Handle();
        // The type test must come first: libxml2 names text nodes "text", which a tag could match,
        // and gives CDATA nodes a null name, which strcmp cannot take.
        if (h->type == XML_ELEMENT_NODE && igual(h, tag))
            return filho.get();
    }
    return nullptr;
}

template <typename Igual>
TFisXmlNodeArray TodosFilhos(const TFisXmlNode *pai, const char *tag, Igual igual)
{
    TFisXmlNodeArray r;
    if (!pai)
        return r;
    for (const auto &filho : pai->Childs()) {
        xmlNodePtr h = filho->Handle();
        if (h->type == XML_ELEMENT_NODE && igual(h, tag))
            r.push_back(filho.get());
    }
    return r;
}

} // namespace

TFisXmlReader::TFisXmlReader() : documento_(std::make_unique<TFisXmlDocument>()) {}

TFisXmlReader::~TFisXmlReader() = default;

Variant TFisXmlReader::ObterConteudo(const TFisXmlNode *no, TTipoCampoXml tipo)
{
    return ObterConteudoNo(no, tipo);
}

QString TFisXmlReader::LerCNPJCPF(const TFisXmlNode *no)
{
    return ObterCNPJCPF(no);
}

const TFisXmlNode *TFisXmlReader::Filho(const TFisXmlNode *pai, const char *tag)
{
    return PrimeiroFilho(pai, tag, NomeQualificadoIgual);
}

const TFisXmlNode *TFisXmlReader::FilhoLocal(const TFisXmlNode *pai, const char *tag)
{
    return PrimeiroFilho(pai, tag, NomeLocalIgual);
}

TFisXmlNodeArray TFisXmlReader::Filhos(const TFisXmlNode *pai, const char *tag)
{
    return TodosFilhos(pai, tag, NomeQualificadoIgual);
}

TFisXmlNodeArray TFisXmlReader::FilhosLocal(const TFisXmlNode *pai, const char *tag)
{
    return TodosFilhos(pai, tag, NomeLocalIgual);
}

bool TFisXmlReader::Atributo(const TFisXmlNode *no, const char *nome, QString &valor)
{
    if (!no)
        return false;
    for (const auto &a : no->Attributes()) {
        xmlAttrPtr h = a->Handle();
        // An attribute without a prefix has no namespace in libxml2, even under a default xmlns,
        // so this skips prefixed ones such as xsi:type. When nothing matches, valor keeps what the
        // caller put in it.
        if (h->ns == nullptr && std::strcmp(reinterpret_cast<const char *>(h->name), nome) == 0) {
            valor = a->GetValue();
            return true;
        }
    }
    return false;
}

QString TFisXmlReader::DecodificarEntidades(const QString &texto)
{
    return DecodificaEntidadesXml(texto);
}

QString TFisXmlReader::LerTexto(const TFisXmlNode *pai, const char *tag)
{
    // An absent tag needs no check: Filho gives null and ObterConteudo turns that into the empty
    // value.
    return ObterConteudo(Filho(pai, tag), TTipoCampoXml::ctTexto).AsString();
}

int TFisXmlReader::LerInteiro(const TFisXmlNode *pai, const char *tag)
{
    return ObterConteudo(Filho(pai, tag), TTipoCampoXml::ctInteiro).AsInteger();
}

double TFisXmlReader::LerDecimal(const TFisXmlNode *pai, const char *tag)
{
    return ObterConteudo(Filho(pai, tag), TTipoCampoXml::ctDecimal2).AsFloat();
}

QDateTime TFisXmlReader::LerDataHora(const TFisXmlNode *pai, const char *tag)
{
    return ObterConteudo(Filho(pai, tag), TTipoCampoXml::ctDataHora).AsDateTime();
}
