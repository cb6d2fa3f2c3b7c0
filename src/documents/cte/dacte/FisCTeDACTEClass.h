#pragma once

// TFisCTeDACTEClass: the base of the DACTE, the printed form of a CT-e. It adds to the report
// base the DACTE options and the print entry points, which raise their own names here; a
// concrete DACTE (TFisCTeDACTeRL) overrides those it prints.

#include "documents/core/FisDFeConversao.h"
#include "documents/cte/fiscteConversaoCTe.h"
#include "documents/nfe/danfe/FisDFeReport.h"

#include <QString>

class QIODevice;

namespace fiscte {

class TCTe;

class TFisCTeDACTEClass : public TFisDFeReport
{
public:
    explicit TFisCTeDACTEClass(QObject *owner = nullptr);
    ~TFisCTeDACTEClass() override;

    bool ImprimirHoraSaida = false;
    QString ImprimirHoraSaida_Hora;
    TFisTipoImpressao TipoDACTE = TFisTipoImpressao::tiSemGeracao;
    TfisTamanhoPapel TamanhoPapel = TfisTamanhoPapel::tpA4;
    // Printed instead of the document's own protocol number and date when not empty.
    QString Protocolo;
    bool Cancelada = false;
    bool ExibeResumoCanhoto = false;
    bool EPECEnviado = false;
    TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
    TPosReciboLayout PosCanhotoLayout = TPosReciboLayout::prlPadrao;
    bool ImprimeDescPorc = false;

    // Print entry points: each raises an Exception with its own name until a concrete DACTE
    // overrides it (both PDF forms of one print raise the same name).
    virtual void ImprimirDACTE(const TCTe *cte = nullptr);
    virtual void ImprimirDACTEPDF(const TCTe *cte = nullptr);
    virtual void ImprimirDACTEPDFStream(QIODevice *stream, const TCTe *cte = nullptr);
    virtual void ImprimirEVENTO(const TCTe *cte = nullptr);
    virtual void ImprimirEVENTOPDF(const TCTe *cte = nullptr);
    virtual void ImprimirEVENTOPDFStream(QIODevice *stream, const TCTe *cte = nullptr);
    virtual void ImprimirINUTILIZACAO(const TCTe *cte = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(const TCTe *cte = nullptr);
};

} // namespace fiscte
