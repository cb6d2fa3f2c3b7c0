#include "documents/cte/dacte/FisCTeDACTEClass.h"

#include "documents/cte/component/FisCTe.h"
#include "platform/rtl/Exceptions.h"

namespace fiscte {

TFisCTeDACTEClass::TFisCTeDACTEClass(QObject *owner) : TFisDFeReport(owner) {}

TFisCTeDACTEClass::~TFisCTeDACTEClass()
{
    // The component forgets this DACTE before any part of it is gone.
    if (TFisCTe *cte = fisCTe_) {
        fisCTe_ = nullptr;
        if (cte->DACTE() == this)
            cte->SetDACTE(nullptr);
    }
}

TFisCTe *TFisCTeDACTEClass::FisCTE() const
{
    return fisCTe_;
}

void TFisCTeDACTEClass::SetFisCTE(QObject *componente)
{
    if (componente == static_cast<QObject *>(fisCTe_.data()))
        return;
    auto *novo = dynamic_cast<TFisCTe *>(componente);
    if (componente && !novo)
        throw Exception(QStringLiteral("DACTE deve ser do tipo TFisCTE"));
    TFisCTe *antigo = fisCTe_;
    fisCTe_ = novo;
    if (antigo && antigo->DACTE() == this)
        antigo->SetDACTE(nullptr);
    if (novo && novo->DACTE() != this)
        novo->SetDACTE(this);
}

void TFisCTeDACTEClass::ImprimirDACTE(const TCTe * /*cte*/)
{
    throw Exception(QStringLiteral("ImprimirDACTE"));
}

} // namespace fiscte
