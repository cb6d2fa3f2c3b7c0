#pragma once

// The CT-e event service (the first event of the component's list signed, validated and sent;
// the authority's answer and the processed event recorded in the event it answers), the
// taxpayer register query and the distribution of documents of interest.

#include "documents/core/nfe_model/ConsCad.h"
#include "documents/core/nfe_model/DistDFeInt.h"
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

// A state's taxpayer register asked about an IE, CNPJ or CPF (in that priority).
class TCTeConsultaCadastro : public TCTeWebService
{
public:
    explicit TCTeConsultaCadastro(TFisCTe &owner);
    ~TCTeConsultaCadastro() override;
    QString ClassName() const override { return QStringLiteral("TCTeConsultaCadastro"); }
    // The inputs stay.
    void Clear() override;

    QString UF; // empty: the configuration's
    QString IE;
    QString CNPJ;
    QString CPF;

    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhCons = DataHoraNaoInformada();
    TRetConsCad &RetConsCad() { return *retConsCad_; }

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void MontarEnvelopeSoap() override;
    QString MontarUFSoap() override;
    // True for cStat 111 (one taxpayer) or 112 (several).
    bool TratarResposta() override;
    // The body element back as it was, also after a failure.
    void EncerrarServico() override;
    QString MontarMensagemLog() override;

private:
    std::unique_ptr<TRetConsCad> retConsCad_;
    QString corpoSalvo_;
};

// The documents and events of interest to a CNPJ or CPF, asked of the national environment and
// filed in the download folders.
class TDistribuicaoDFe : public TCTeWebService
{
public:
    explicit TDistribuicaoDFe(TFisCTe &owner);
    ~TDistribuicaoDFe() override;
    QString ClassName() const override { return QStringLiteral("TDistribuicaoDFe"); }
    // The inputs stay.
    void Clear() override;

    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chCTe;

    QStringList NomesArquivos; // the full names of the documents of the last call
    TRetDistDFeInt &RetDistDFeInt() { return *ret_; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // True for cStat 137 (nothing found) or 138 (documents); false after a failed save.
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarMensagemErro(const std::exception &e) override;

private:
    std::unique_ptr<TRetDistDFeInt> ret_;
};

} // namespace fiscte
