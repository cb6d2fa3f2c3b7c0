#pragma once

// TFisCTeDACTEClass: the base of the DACTE, the printed form of a CT-e, linked both ways to the
// CT-e component. It adds to the report base the DACTE options, the PDF folder rule of the
// component's files configuration and the print entry points, which raise their own names here;
// a concrete DACTE (TFisCTeDACTeRL) overrides those it prints.

#include "documents/core/FisDFeConversao.h"
#include "documents/cte/fiscteConversaoCTe.h"
#include "documents/nfe/danfe/FisDFeReport.h"

#include <QPointer>
#include <QString>

class QIODevice;

namespace fiscte {

class TCTe;
class TFisCTe;

class TFisCTeDACTEClass : public TFisDFeReport
{
public:
    explicit TFisCTeDACTEClass(QObject *owner = nullptr);
    ~TFisCTeDACTEClass() override;

    // The linked CT-e component. Only a TFisCTe is accepted ("DACTE deve ser do tipo TFisCTE",
    // the old link kept); linking either side links both (the previous component is unlinked),
    // and freeing either side clears the other's link.
    TFisCTe *FisCTE() const;
    void SetFisCTE(QObject *componente);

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

    // With a linked component holding documents: the files configuration's folder rule applied
    // to the folder for the first document (its issue date with EmissaoPathCTe, else now; with
    // AdicionarLiteral the literal of its model: "CTe" for 57, "CTeOS" for 67, the component's
    // model name for 0; its issuer's IE and CNPJ/CPF). Otherwise the folder unchanged.
    QString AplicarSeparadorPathPDF(const QString &pasta) override;

    // Print entry points: each raises an Exception with its own name until a concrete
    // DACTE overrides it (both PDF forms of one print raise the same name).
    virtual void ImprimirDACTE(const TCTe *cte = nullptr);
    virtual void ImprimirDACTEPDF(const TCTe *cte = nullptr);
    virtual void ImprimirDACTEPDFStream(QIODevice *stream, const TCTe *cte = nullptr);
    virtual void ImprimirEVENTO(const TCTe *cte = nullptr);
    virtual void ImprimirEVENTOPDF(const TCTe *cte = nullptr);
    virtual void ImprimirEVENTOPDFStream(QIODevice *stream, const TCTe *cte = nullptr);
    virtual void ImprimirINUTILIZACAO(const TCTe *cte = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(const TCTe *cte = nullptr);

private:
    QPointer<TFisCTe> fisCTe_;
};

} // namespace fiscte
