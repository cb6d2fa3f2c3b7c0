#pragma once

// TFisXmlReader: the base of the readers that turn the XML text of an electronic fiscal document
// into its model. It holds the text to read (Arquivo) and its parsed tree (Documento, reloaded by
// every LerXml through the document's safe parse), and gives its descendants the typed reading of
// one element and the CNPJ-or-CPF pair. Document-neutral: the NF-e and CT-e readers share it.

#include "documents/core/FisXmlBase.h"
#include "documents/core/FisXmlDocument.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <memory>

class TFisXmlReader
{
public:
    TFisXmlReader();
    virtual ~TFisXmlReader();
    TFisXmlReader(const TFisXmlReader &) = delete;
    TFisXmlReader &operator=(const TFisXmlReader &) = delete;

    // Reads Arquivo into the descendant's model; true whenever it returns, every failure raises.
    virtual bool LerXml() = 0;
    // The typed content of one element (ObterConteudoNo); a null node gives the empty value.
    virtual Variant ObterConteudo(const TFisXmlNode *no, TTipoCampoXml tipo);
    // The text of the first child CNPJ, else (absent, empty or blank) of the first child CPF;
    // empty when neither (core's ObterCNPJCPF).
    QString LerCNPJCPF(const TFisXmlNode *no);

    QString Arquivo;
    TFisXmlDocument &Documento() { return *documento_; }

    // Child lookups on the tree without building a name per child: an element child whose
    // qualified name (prefix included) is exactly the tag, or whose local name is the tag. A null
    // parent has no children.
    static const TFisXmlNode *Filho(const TFisXmlNode *pai, const char *tag);
    static const TFisXmlNode *FilhoLocal(const TFisXmlNode *pai, const char *tag);
    static TFisXmlNodeArray Filhos(const TFisXmlNode *pai, const char *tag);
    static TFisXmlNodeArray FilhosLocal(const TFisXmlNode *pai, const char *tag);
    // The attribute's value as written (not trimmed); false when the element has no such one.
    static bool Atributo(const TFisXmlNode *no, const char *nome, QString &valor);
    // Named entities and character references left in a text after parsing, decoded.
    static QString DecodificarEntidades(const QString &texto);

protected:
    // Typed reads of the first child of that name (absent: the empty value of the type).
    QString LerTexto(const TFisXmlNode *pai, const char *tag);
    int LerInteiro(const TFisXmlNode *pai, const char *tag);
    double LerDecimal(const TFisXmlNode *pai, const char *tag);
    QDateTime LerDataHora(const TFisXmlNode *pai, const char *tag);

private:
    std::unique_ptr<TFisXmlDocument> documento_;
};
