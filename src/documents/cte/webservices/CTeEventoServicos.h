#pragma once

// The CT-e event service: the first event of the component's list signed, validated and sent;
// the authority's answer and the processed event recorded in the event it answers.

#include "documents/cte/model/CTeEventoCTe.h"
#include "documents/cte/model/RetEventoCTe.h"
#include "documents/cte/webservices/CTeWebServices.h"

#include <memory>

namespace fiscte {

class TCTeEnvEvento : public TCTeWebService
{
public:
    TCTeEnvEvento(TFisCTe &owner, TEventoCTe &evento);
    ~TCTeEnvEvento() override;
    QString ClassName() const override { return QStringLiteral("TCTeEnvEvento"); }
    void Clear() override;

    TEventoCTe &Evento() { return evento_; }
    qint64 IdLote = 0;
    int cStat = 0;
    QString xMotivo;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taHomologacao;
    TRetEventoCTe &EventoRetorno() { return *eventoRetorno_; }

    // The service of an event type: RecepcaoEvento for the types the authority of the CT-e
    // receives, RecepcaoEventoAN for the others (EPEC among them).
    static TServicoWebCTe ServicoDoEvento(const QString &codigo);

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void MontarEnvelopeSoap() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarPrefixoArquivo() override;

private:
    TEventoCTe &evento_;
    std::unique_ptr<TRetEventoCTe> eventoRetorno_;
};

} // namespace fiscte
