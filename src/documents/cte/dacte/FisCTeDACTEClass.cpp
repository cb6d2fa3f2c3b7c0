#include "documents/cte/dacte/FisCTeDACTEClass.h"

#include "platform/rtl/Exceptions.h"

namespace fiscte {

namespace {

[[noreturn]] void Levantar(const char *operacao)
{
    throw Exception(QString::fromLatin1(operacao));
}

} // namespace

TFisCTeDACTEClass::TFisCTeDACTEClass(QObject *owner) : TFisDFeReport(owner) {}

TFisCTeDACTEClass::~TFisCTeDACTEClass() = default;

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
