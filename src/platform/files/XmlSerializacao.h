#pragma once

// Serialisation of libxml2 trees in UTF-8, without formatting: byte for byte what libxml2's
// xmlSaveTree (an element) and xmlSaveDoc (a document) write with encoding "UTF-8" and the same
// save options. Our own walk writes the trees it takes (elements, texts, CDATA, comments,
// processing instructions, entity references; options XML_SAVE_NO_DECL, XML_SAVE_NO_EMPTY and
// XML_SAVE_AS_XML); any other tree or option goes to libxml2's serialiser.

#include <QByteArray>
#include <libxml/tree.h>

#include <cstring>

// Bytes appended straight into a QByteArray, which grows by doubling; its size is set when the
// writer goes. Shared by the walks that write XML.
class TSaidaXml
{
public:
    explicit TSaidaXml(QByteArray &destino, qsizetype capacidade = 4096);
    ~TSaidaXml();
    TSaidaXml(const TSaidaXml &) = delete;
    TSaidaXml &operator=(const TSaidaXml &) = delete;

    void Acrescenta(const char *s, std::size_t n)
    {
        if (tamanho_ + qsizetype(n) > destino_.size())
            Cresce(qsizetype(n));
        std::memcpy(destino_.data() + tamanho_, s, n);
        tamanho_ += qsizetype(n);
    }
    void Escreve(const char *s) { Acrescenta(s, std::strlen(s)); }
    void Escreve(const xmlChar *s) { Escreve(reinterpret_cast<const char *>(s)); }
    // A text whose bytes `troca` maps to a replacement (nullptr: the byte as it is), written
    // with the runs between replacements copied whole: the escapes of the XML walks.
    template <typename Troca> void EscreveTrocando(const xmlChar *texto, Troca troca)
    {
        const char *inicio = reinterpret_cast<const char *>(texto);
        const char *p = inicio;
        for (; *p != '\0'; ++p) {
            if (const char *substituto = troca(*p)) {
                Acrescenta(inicio, std::size_t(p - inicio));
                Escreve(substituto);
                inicio = p + 1;
            }
        }
        Acrescenta(inicio, std::size_t(p - inicio));
    }

private:
    void Cresce(qsizetype n);

    QByteArray &destino_;
    qsizetype tamanho_ = 0;
};

// An element and its subtree, as xmlSaveTree.
QByteArray SerializarNoXml(xmlNode *no, int opcoes);
// A document, as xmlSaveDoc (each top-level node followed by a line break).
QByteArray SerializarDocumentoXml(xmlDoc *doc, int opcoes);

// Our walk alone (false, saida unspecified, for what it leaves to libxml2) and libxml2's own
// serialiser: the yardsticks of each other in tests. no nullptr: the document.
bool SerializarXmlProprio(xmlDoc *doc, xmlNode *no, int opcoes, QByteArray &saida);
QByteArray SerializarXmlLibXml2(xmlDoc *doc, xmlNode *no, int opcoes);
