/*
 * Keeps the two-way link between a DACTE and its CT-e component, works out the PDF folder and
 * supplies print methods that only raise. Linking and unlinking can start on either side, so each
 * step changes its own pointer first and then tells the component only if that still disagrees.
 * The folder rule reads the component's configuration and its first document through the same
 * link.
 */
#include "documents/cte/dacte/FisCTeDACTEClass.h"

#include "documents/cte/component/FisCTe.h"
#include "documents/cte/model/CTeClasses.h"
#include "platform/rtl/Exceptions.h"

namespace fiscte {

namespace {

[[noreturn]] void Levantar(const char *operacao)
{
    throw Exception(QString::fromLatin1(operacao));
}

} // namespace

TFisCTeDACTEClass::TFisCTeDACTEClass(QObject *owner) : TFisDFeReport(owner) {}

TFisCTeDACTEClass::~TFisCTeDACTEClass()
{
    // The component forgets this DACTE before any part of it is gone.
    if (TFisCTe *cte = fisCTe_) {
        // Cleared before the component is called, so that a call back into SetFisCTE(nullptr)
        // finds nothing left to undo.
        fisCTe_ = nullptr;
        if (cte->DACTE() == this)
            cte->SetDACTE(nullptr);
    }
}

// Link -------------------------------------------------------------------------------------------

TFisCTe *TFisCTeDACTEClass::FisCTE() const
{
    return fisCTe_;
}

void TFisCTeDACTEClass::SetFisCTE(QObject *componente)
{
    // Besides skipping needless work, this ends the exchange when the component calls back with
    // the link already made.
    if (componente == static_cast<QObject *>(fisCTe_.data()))
        return;
    // The cast gives null for any other type, and the exception leaves before fisCTe_ has changed.
    auto *novo = dynamic_cast<TFisCTe *>(componente);
    if (componente && !novo)
        throw Exception(QStringLiteral("DACTE deve ser do tipo TFisCTE"));
    TFisCTe *antigo = fisCTe_;
    // Stored before either component is told; the DACTE() checks below then call only a side that
    // is not yet up to date.
    fisCTe_ = novo;
    if (antigo && antigo->DACTE() == this)
        antigo->SetDACTE(nullptr);
    if (novo && novo->DACTE() != this)
        novo->SetDACTE(this);
}

// PDF folder -------------------------------------------------------------------------------------

QString TFisCTeDACTEClass::AplicarSeparadorPathPDF(const QString &pasta)
{
    TFisCTe *componente = fisCTe_;
    // The count check is what makes Items(0) valid further down.
    if (!componente || componente->Conhecimentos().Count() == 0)
        return pasta;
    const TCTe &cte = componente->Conhecimentos().Items(0)->CTe();
    TArquivosConfCTe &arquivos = componente->Configuracoes().Arquivos();
    const QDateTime data = arquivos.EmissaoPathCTe ? cte.ide.dhEmi : QDateTime::currentDateTime();
    QString literal;
    // The literal stays empty when the option is off or the model is none of the cases: 57 gives
    // "CTe", while 55 gives nothing.
    if (arquivos.AdicionarLiteral) {
        switch (cte.ide.mod) {
        case 0:
            literal = componente->GetNomeModeloDFe();
            break;
        case 57:
            literal = QStringLiteral("CTe");
            break;
        case 67:
            literal = QStringLiteral("CTeOS");
            break;
        default:
            break;
        }
    }
    return arquivos.ObterPath(pasta, literal, cte.emit.CNPJCPF, cte.emit.IE, data, literal);
}

// Print entry points -----------------------------------------------------------------------------

void TFisCTeDACTEClass::ImprimirDACTE(const TCTe *)
{
    Levantar("ImprimirDACTE");
}

void TFisCTeDACTEClass::ImprimirDACTEPDF(const TCTe *)
{
    Levantar("ImprimirDACTEPDF");
}

void TFisCTeDACTEClass::ImprimirDACTEPDFStream(QIODevice *, const TCTe *)
{
    Levantar("ImprimirDACTEPDF");
}

void TFisCTeDACTEClass::ImprimirEVENTO(const TCTe *)
{
    Levantar("ImprimirEVENTO");
}

void TFisCTeDACTEClass::ImprimirEVENTOPDF(const TCTe *)
{
    Levantar("ImprimirEVENTOPDF");
}

void TFisCTeDACTEClass::ImprimirEVENTOPDFStream(QIODevice *, const TCTe *)
{
    Levantar("ImprimirEVENTOPDF");
}

void TFisCTeDACTEClass::ImprimirINUTILIZACAO(const TCTe *)
{
    Levantar("ImprimirINUTILIZACAO");
}

void TFisCTeDACTEClass::ImprimirINUTILIZACAOPDF(const TCTe *)
{
    Levantar("ImprimirINUTILIZACAOPDF");
}

} // namespace fiscte
