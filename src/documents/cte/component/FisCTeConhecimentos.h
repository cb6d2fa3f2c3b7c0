#pragma once

// The CT-e document list of the component: each item binds its document model to the XML writer
// and reader, keeps its XML texts (as generated, signed or processed) and its file name, and is
// generated, signed, validated, named, saved and printed; the list applies these to all its
// items and splits a text of one or more documents into items.

#include "documents/core/fis/FisObjectList.h"
#include "documents/cte/model/CTeClasses.h"

#include <QString>

#include <memory>

namespace fiscte {

class TFisCTe;
class TConfiguracoesCTe;
class TConhecimentos;

// One document of the list. The model is held by pointer: LerTextoXml reads into a new model,
// which replaces the old one only when the read succeeded (the model can be neither copied nor
// reset).
class Conhecimento
{
public:
    explicit Conhecimento(TConhecimentos &lista);
    ~Conhecimento();
    Conhecimento(const Conhecimento &) = delete;
    Conhecimento &operator=(const Conhecimento &) = delete;

    TCTe &CTe() { return *cte_; }
    const TCTe &CTe() const { return *cte_; }

    // The model written with the configuration's options: TextoXml set (TextoXmlAssinado only
    // when the text is signed), Alertas filled; a new key moves NomeArquivo to the new default
    // name in the same folder.
    QString GerarXml();
    // Checks the issuer against the certificate (unless a before-signing handler is set),
    // generates, signs, reads the signature back into the model, sets the QR-code URL,
    // generates again and saves when configured.
    void Assinar();
    // The modal part (for the kinds that have one on its own), then the document, against their
    // schemas; raises EFisCTeException with MensagemValidacaoCompleta or MensagemValidacao.
    void Validar();
    // DefinirTextoXml with the text, then the text read into a new model; true. A failed read
    // raises and leaves the model as it was.
    bool LerTextoXml(const QString &xml);
    // Generates first when TextoXml is empty; NomeArquivo becomes the full name. True when
    // saved; false when the log handler took the failure, whose text goes to erro when given.
    bool GravarXml(const QString &nomeArquivo = QString(), const QString &pastaArquivo = QString(),
                   QString *erro = nullptr);
    // Raises "Componente DACTE não associado." without a linked DACTE.
    void ImprimirDACTE();
    // Signs first when not signed.
    QString ObterXmlAssinado();
    // TextoXml with a UTF-8 declaration ensured (a text declaring UTF-8 is kept as it is);
    // TextoXmlAssinado the same text when it holds a signature, else empty.
    void DefinirTextoXml(const QString &xml);

    QString ChaveNumerica() const;
    // The key + "-cte.xml"; "ID Inválido. Impossível Salvar XML" without a key.
    QString CalcularNomeArquivo() const;
    // The configured CT-e folder of the document, with a trailing delimiter.
    QString CalcularPastaArquivo();
    // A name holding a folder is taken as it is; else the folder (the document's own when
    // empty) + the name (the default one when empty).
    QString CalcularNomeArquivoCompleto(QString nomeArquivo = QString(),
                                        QString pastaArquivo = QString());

    int CStat() const { return cte_->procCTe.cStat; }
    QString Motivo() const { return cte_->procCTe.xMotivo; }
    bool Confirmado() const;
    bool Processado() const;

    QString TextoXml() const { return textoXml_; }
    QString TextoXmlAssinado() const { return textoXmlAssinado_; }

    QString Alertas;
    QString MensagemValidacao;
    QString MensagemValidacaoCompleta;
    QString NomeArquivo;

private:
    TFisCTe &Componente() const;
    TConfiguracoesCTe &Configuracoes() const;

    TConhecimentos &lista_;
    std::unique_ptr<TCTe> cte_;
    QString textoXml_;
    QString textoXmlAssinado_;
};

// The documents the component works on (owned by the component).
class TConhecimentos : public TFisObjectList<Conhecimento>
{
public:
    // The owner must be the CT-e component: anything else raises EFisCTeException
    // "AOwner deve ser do tipo TFisCTe".
    explicit TConhecimentos(QObject *owner);

    TFisCTe &FisCTe() const { return *owner_; }
    TConfiguracoesCTe &Configuracoes() const;
    QString GetNamePath() const { return QStringLiteral("Conhecimento"); }

    // A new document at the end, with the starting values of the configuration and of the
    // linked DACTE.
    Conhecimento *Add();
    using TFisObjectList<Conhecimento>::Add;
    Conhecimento *New() { return Add(); }

    void GerarCTe();
    void Assinar();
    // The first failure raises and stops.
    void Validar();
    // Every document of the text (bare or processed, of the kind its closing tags show); true
    // when the list holds a document afterwards. A document that fails to read raises and is
    // not added (those before it stay).
    bool LoadFromString(const QString &xml, bool gerarCTe = false);
    // The same for a file; the documents added get the file's name as given.
    bool LoadFromFile(const QString &arquivo, bool gerarCTe = false);

private:
    std::unique_ptr<Conhecimento> NovoConhecimento();

    TFisCTe *owner_;
};

} // namespace fiscte
