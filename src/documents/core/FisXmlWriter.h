#pragma once

// Base of the tree-building document writers: an empty document (saved without declaration and
// with empty elements as an opening and a closing tag), options made by the subclass, and an
// alert list. Writers never refuse a value: they collect alerts, and a document is accepted only
// while the list is empty.

#include "documents/core/FisXmlBase.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/TipoCampoXml.h"
#include "platform/rtl/Variant.h"

#include <QStringList>
#include <memory>

class TFisXmlWriterOptions
{
public:
    virtual ~TFisXmlWriterOptions() = default;

    QChar DecimalChar = u'.';
    bool SomenteValidar = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    bool IdentarXML = false;
    bool SuprimirDecimais = false;
    QString FormatoAlerta = QString::fromLatin1(FormatoAlertaPadrao);
    QString QuebraLinha = QStringLiteral(";");
};

class TFisXmlWriter
{
public:
    TFisXmlWriter();
    virtual ~TFisXmlWriter();
    TFisXmlWriter(const TFisXmlWriter &) = delete;
    TFisXmlWriter &operator=(const TFisXmlWriter &) = delete;

    // Named Prefixo + ":" + nome when the writer has a prefix.
    virtual std::unique_ptr<TFisXmlNode> CreateElement(const QString &nome,
                                                       const QString &namespaceURI = QString(),
                                                       const QString &prefixo = QString());
    // A new, unattached element holding the value formatted by type, or nullptr (optional and
    // empty, SomenteValidar, negative ocorrencia). atributo is one "nome=valor" pair.
    virtual std::unique_ptr<TFisXmlNode>
    AddNode(TTipoCampoXml tipo, const QString &id, const QString &tag, int min, int max,
            int ocorrencia, const Variant &valor, const QString &descricao = QString(),
            bool filtrarTexto = true, const QString &atributo = QString());
    std::unique_ptr<TFisXmlNode> AddNodeCNPJCPF(const QString &idCNPJ, const QString &idCPF,
                                                const QString &documento, bool ocorrencia = true,
                                                bool preencherZeros = true);
    std::unique_ptr<TFisXmlNode> AddNodeCNPJ(const QString &id, const QString &cnpj,
                                             int codigoPais = 1058, bool ocorrencia = true);
    void AddAlerta(const QString &id, const QString &tag, const QString &descricao,
                   const QString &mensagem);
    std::unique_ptr<TFisXmlNode> CreateSignature(const TSignature &signature);

    virtual bool GerarXml() = 0;

    TFisXmlWriterOptions &Opcoes();
    TFisXmlDocument &Document() { return *document_; }
    const QStringList &ListaDeAlertas() const { return alertas_; }
    QString Prefixo() const { return prefixo_; }
    void SetPrefixo(const QString &p) { prefixo_ = p; }

protected:
    virtual std::unique_ptr<TFisXmlWriterOptions> CreateOptions() = 0;
    // A writer starts each run from an empty alert list.
    void LimparAlertas() { alertas_.clear(); }

private:
    QStringList alertas_;
    std::unique_ptr<TFisXmlDocument> document_;
    std::unique_ptr<TFisXmlWriterOptions> opcoes_;
    QString prefixo_;
};
