#pragma once

// TFisCTeDACTEClass: the base of the DACTE print components, linked both ways to the CT-e
// component. This first form holds the link, the print type handed to new documents and the
// DACTE entry point the document list calls; the DACTE issue completes it.

#include "documents/core/FisDFeConversao.h"
#include "documents/nfe/danfe/FisDFeReport.h"

#include <QPointer>

namespace fiscte {

class TCTe;
class TFisCTe;

class TFisCTeDACTEClass : public TFisDFeReport
{
public:
    explicit TFisCTeDACTEClass(QObject *owner = nullptr);
    ~TFisCTeDACTEClass() override;

    // The linked CT-e component. Only a TFisCTe is accepted ("DACTE deve ser do tipo TFisCTE",
    // the old link kept); linking either side links both, and freeing either side clears the
    // other's link.
    TFisCTe *FisCTE() const;
    void SetFisCTE(QObject *componente);

    TFisTipoImpressao TipoDACTE = TFisTipoImpressao::tiSemGeracao;

    // Prints the document; the base has no layout and raises "ImprimirDACTE".
    virtual void ImprimirDACTE(const TCTe *cte = nullptr);

private:
    QPointer<TFisCTe> fisCTe_;
};

} // namespace fiscte
