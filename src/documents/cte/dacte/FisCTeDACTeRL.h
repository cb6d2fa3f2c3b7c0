#pragma once

// TFisCTeDACTeRL: our DACTE on the band engine. It prints, previews or writes to a PDF file or
// stream the DACTE of one CT-e (TfrlDACTeRLRetrato, A4 portrait whatever TamanhoPapel says).
// The event and voiding entry points keep the base's error: nothing in the system calls them.

#include "documents/cte/dacte/FisCTeDACTEClass.h"

#include <QList>

#include <memory>

namespace fiscte {

class TfrlDACTeRLRetrato;

class TFisCTeDACTeRL : public TFisCTeDACTEClass
{
public:
    explicit TFisCTeDACTeRL(QObject *owner = nullptr);
    ~TFisCTeDACTeRL() override;

    // Previews (MostraPreview) or prints the DACTE of the document given, else of every
    // document of the linked component, as one job.
    void ImprimirDACTE(const TCTe *cte = nullptr) override;
    // One file per document: "<key>-cte.pdf" in the PDF folder, or NomeDocumento for one
    // document; several documents under a NomeDocumento each get "<name>-<key>.pdf", so no file
    // overwrites another. ArquivoPDF holds the names written (CR LF between them).
    void ImprimirDACTEPDF(const TCTe *cte = nullptr) override;
    // Every document of the call into one PDF written to the stream (emptied first).
    void ImprimirDACTEPDFStream(QIODevice *stream, const TCTe *cte = nullptr) override;

    // The form of one document, set up by the component's settings.
    virtual std::unique_ptr<TfrlDACTeRLRetrato> CriarFormulario(const TCTe &cte);
    // The documents a call prints: the one given, else those of the linked component.
    QList<const TCTe *> DocumentosDaChamada(const TCTe *cte) const;

    // The access key of a document: infCte Id without its "CTe" letters.
    static QString ChaveDoCTe(const TCTe &cte);
};

} // namespace fiscte
