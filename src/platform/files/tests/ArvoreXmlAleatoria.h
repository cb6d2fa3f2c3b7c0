#pragma once

// Random libxml2 trees built through the tree API, for the tests that hold our XML walks against
// libxml2's own: prefixed and default namespaces declared at any level, attributes with and
// without namespace, texts, CDATA, comments, processing instructions and entity references, and
// values full of what gets escaped (markup characters, tabs and line breaks, multi-byte UTF-8,
// "]]>"). The same seed gives the same tree.

#include "platform/files/XmlParse.h"

#include <libxml/tree.h>
#include <random>
#include <string>
#include <vector>

class TArvoreXmlAleatoria
{
public:
    explicit TArvoreXmlAleatoria(unsigned semente) : sorteio_(semente) {}

    // entidades: also entity references, which the canonical form leaves to libxml2.
    TXmlDocPtr Gera(bool entidades = true)
    {
        TXmlDocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
        entidades_ = entidades;
        if (Sorteia(2) == 0) // a parsed document has its encoding, a built one none
            doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
        if (Sorteia(2) == 0)
            doc->dict = xmlDictCreate();
        xmlNode *raiz = Elemento(doc.get(), nullptr, 0);
        xmlDocSetRootElement(doc.get(), raiz);
        Filhos(doc.get(), raiz, 1);
        return doc;
    }

private:
    int Sorteia(int n) { return std::uniform_int_distribution<int>(0, n - 1)(sorteio_); }

    std::string Valor()
    {
        static const char *pedacos[] = {"a",  "Bc", " ",  "  ", "<",  ">",  "&",   "\"",
                                        "'",  "\t", "\n", "\r", "é",  "€",  "😀",   "]]>",
                                        "]]", "-",  "?",  "=",  "\\", "x1", "0.00"};
        std::string v;
        for (int i = Sorteia(6); i > 0; --i)
            v += pedacos[Sorteia(int(std::size(pedacos)))];
        return v;
    }

    xmlNs *Namespace(xmlNode *e)
    {
        // Names from a small set, so that prefixes get redeclared with the same or another name.
        static const char *prefixos[] = {"a", "b", "ns2", nullptr};
        static const char *nomes[] = {"urn:a", "urn:b", "http://www.w3.org/2000/09/xmldsig#",
                                      "http://www.portalfiscal.inf.br/nfe", ""};
        const char *prefixo = prefixos[Sorteia(4)];
        const char *nome = nomes[Sorteia(prefixo ? 4 : 5)];
        for (xmlNs *ns = e->nsDef; ns != nullptr; ns = ns->next)
            if (xmlStrEqual(ns->prefix, BAD_CAST prefixo))
                return nullptr;
        return xmlNewNs(e, BAD_CAST nome, BAD_CAST prefixo);
    }

    xmlNode *Elemento(xmlDoc *doc, xmlNode *pai, int nivel)
    {
        static const char *nomes[] = {"NFe", "infNFe", "det", "prod", "x", "Signature", "y"};
        xmlNode *e = xmlNewDocNode(doc, nullptr, BAD_CAST nomes[Sorteia(7)], nullptr);
        if (pai != nullptr)
            xmlAddChild(pai, e);
        for (int i = Sorteia(nivel == 0 ? 3 : 2); i > 0; --i)
            Namespace(e);
        // The element in one of the namespaces in scope, or in none.
        if (Sorteia(3) != 0) {
            if (xmlNs **escopo = xmlGetNsList(doc, e)) {
                int n = 0;
                while (escopo[n] != nullptr)
                    ++n;
                xmlNs *ns = escopo[Sorteia(n)];
                if (xmlStrlen(ns->href) > 0)
                    xmlSetNs(e, ns);
                xmlFree(escopo);
            }
        }
        static const char *atributos[] = {"Id", "versao", "a", "z", "nItem"};
        for (int i = Sorteia(4); i > 0; --i) {
            const char *nome = atributos[Sorteia(5)];
            xmlNs *ns = nullptr;
            if (Sorteia(3) == 0) {
                ns = xmlSearchNs(doc, e, BAD_CAST(Sorteia(2) ? "a" : "b"));
                if (ns == nullptr || xmlStrlen(ns->href) == 0)
                    ns = nullptr;
            }
            if (xmlHasNsProp(e, BAD_CAST nome, ns ? ns->href : nullptr) == nullptr)
                xmlNewNsProp(e, ns, BAD_CAST nome, BAD_CAST Valor().c_str());
        }
        return e;
    }

    void Filhos(xmlDoc *doc, xmlNode *pai, int nivel)
    {
        for (int i = Sorteia(nivel < 4 ? 5 : 2); i > 0; --i) {
            switch (Sorteia(entidades_ ? 9 : 8)) {
            case 0:
            case 1:
            case 2: {
                xmlNode *e = Elemento(doc, pai, nivel);
                if (nivel < 5)
                    Filhos(doc, e, nivel + 1);
                break;
            }
            case 3:
            case 4:
                xmlAddChild(pai, xmlNewDocText(doc, BAD_CAST Valor().c_str()));
                break;
            case 5: {
                const std::string v = Valor();
                xmlAddChild(pai, xmlNewCDataBlock(doc, BAD_CAST v.c_str(), int(v.size())));
                break;
            }
            case 6:
                xmlAddChild(pai, xmlNewDocComment(doc, BAD_CAST "comentário"));
                break;
            case 7:
                xmlAddChild(pai, xmlNewDocPI(doc, BAD_CAST "pi",
                                             Sorteia(2) ? BAD_CAST "x=\"1\"\r" : nullptr));
                break;
            default:
                xmlAddChild(pai, xmlNewReference(doc, BAD_CAST "&amp;"));
                break;
            }
        }
    }

    std::mt19937 sorteio_;
    bool entidades_ = true;
};
