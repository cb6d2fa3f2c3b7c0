#pragma once

#include "documents/core/fis/EFisException.h"

// Every failure of the electronic-document chain; the document components derive their own
// classes from it.
class EFisDFeException : public EFisException
{
public:
    using EFisException::EFisException;
    QString ClassName() const override { return QStringLiteral("EFisDFeException"); }

    static EFisDFeException Create(const QString &mensagem) { return EFisDFeException(mensagem); }
    // The message unchanged (the same text as Create in this system).
    static EFisDFeException CreateSemConversao(const QString &mensagem)
    {
        return EFisDFeException(mensagem);
    }
};

// A certificate without a usable private key.
ORV_DECLARE_EXCEPTION(EFisDFeExceptionNoPrivateKey, EFisDFeException)
// No answer from the server within the time-out.
ORV_DECLARE_EXCEPTION(EFisDFeExceptionTimeOut, EFisDFeException)
