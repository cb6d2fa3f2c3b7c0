#pragma once

// The NF-e tax-authority services of TFisNFe: the NF-e base of the document core's SOAP template
// (endpoint, service names and version by model, UF, environment, emission type and layout; the
// component's Status during a call), the service status, the batch sending with its receipt
// queries (the protocols written into the notes, their nfeProc saved), the protocol query, the
// generic sender, and the container that holds one object of each.

#include "documents/core/FisDFeWebService.h"
#include "documents/core/nfe_model/AdmCSCNFCe.h"
#include "documents/core/nfe_model/ConsCad.h"
#include "documents/core/nfe_model/ConsReciDFe.h"
#include "documents/core/nfe_model/ConsSitNFe.h"
#include "documents/core/nfe_model/ConsStatServ.h"
#include "documents/core/nfe_model/DistDFeInt.h"
#include "documents/core/nfe_model/InutNFe.h"
#include "documents/core/nfe_model/RetEventoNFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/webservices/RespostaSoap.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class TNFeWebService : public TDFeWebService
{
public:
    explicit TNFeWebService(TFisNFe &owner);

    QString ClassName() const override { return QStringLiteral("TNFeWebService"); }
    void Clear() override;

    TFisNFe &FisNFe() { return nfe_; }
    TConfiguracoesNFe &ConfiguracoesNFe() { return nfe_.Configuracoes(); }

    // The model of an access key (digits 21 and 22 after any prefix), else the configured one.
    TfisModeloDF ObterModeloDFDaChave(const QString &chave);

    TEstadoServicoNFe EstadoServico = TEstadoServicoNFe::stIdle;
    TServicoNFe TipoServico = TServicoNFe::snStatusServico;

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    QString GerarVersaoDadosSoap() override;
    void DefinirParamsIntegrador() override;
    void TransmitirMensagem() override;
    void EncerrarServico() override;

    // Service namespace and action by layout: below 4.00 base + nomeAnterior with the action
    // base + nomeAnterior + acaoAnterior (the namespace itself when empty); from 4.00 only what
    // the table left empty, base + nome4 and the namespace + acao4 (the namespace when empty).
    void DefinirNomesServico(TfisVersaoDF layout, const QString &nomeAnterior,
                             const QString &acaoAnterior, const QString &nome4,
                             const QString &acao4);
    // URL, service namespace, action and VersaoDados from the address table: the section of the
    // model text, UF text and environment, the service's key asked for the configured layout.
    void LerEnderecoServico(const QString &modelo, const QString &uf, TFisTipoAmbiente ambiente,
                            const QString &servico);
    // RespostaServico := the content of the first of the elements found in RespostaSoap (local
    // names, case ignored), trimmed; then the empty-reply check.
    void ExtrairRespostaServico(const QStringList &elementos);
    // The namespace attribute of the NF-e messages, name and quoted value.
    QString AtributoNamespace();
    // The environment code text "1" or "2".
    static QString CodigoAmbiente(TFisTipoAmbiente a);
    // With an integrator linked: its method name (preceded by "H" in homologation) and, with
    // comVersao, "versaoDados" := the configured layout.
    void DefinirMetodoIntegrador(const QString &metodo, bool comVersao = true);

    QString cabecalhoSalvo_;

private:
    TFisNFe &nfe_;
    TSSLType sslTypeSalvo_ = TSSLType::LT_TLSv1_2;
};

// Service status ------------------------------------------------------------------------------

class TNFeStatusServico : public TNFeWebService, public TRespostaStatusServico
{
public:
    explicit TNFeStatusServico(TFisNFe &owner) : TNFeWebService(owner) {}
    QString ClassName() const override { return QStringLiteral("TNFeStatusServico"); }
    void Clear() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirParamsIntegrador() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarMensagemErro(const std::exception &e) override;
};

// Batch sending and receipt -------------------------------------------------------------------

// What the three batch services share: the note list, the layout of the batch (the first note's,
// else the configured one), the endpoint from the first note's model and UF, the reply header.
class TNFeServicoLote : public TNFeWebService
{
public:
    TNFeServicoLote(TFisNFe &owner, TNotasFiscais &notas, bool envio)
        : TNFeWebService(owner), notas_(notas), envio_(envio)
    {
    }
    void Clear() override;
    TNotasFiscais &Notas() { return notas_; }

    TfisVersaoDF VersaoLote = TfisVersaoDF::ve400;
    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    TfisModeloDF ModeloLote();
    // Writes the protocol into the note and, when asked or for an authorisation, its nfeProc,
    // saved as configured. False when the protocol's digest differs from the note's (nothing
    // written); a failed save leaves its text in erroGravacao.
    bool AplicarProtocolo(NotaFiscal &nota, const TProtDFeCollectionItem &prot, bool sempreProc,
                          QString &erroGravacao);
    // The first note of the list with this key (prefix dropped); null when none.
    NotaFiscal *NotaDaChave(const QString &chave);

private:
    TNotasFiscais &notas_;
    bool envio_;
};

class TNFeRecepcao : public TNFeServicoLote
{
public:
    TNFeRecepcao(TFisNFe &owner, TNotasFiscais &notas) : TNFeServicoLote(owner, notas, true) {}
    QString ClassName() const override { return QStringLiteral("TNFeRecepcao"); }
    void Clear() override;
    // The batch limits first: more than 1 NFC-e or 50 NF-e sends nothing.
    bool Executar() override;

    QString Lote;
    bool Sincrono = false;
    bool Zipado = false;
    QString Recibo;
    QDateTime dhRecbto = DataHoraNaoInformada();
    int TMed = 0;
    QString Protocolo;

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    bool TratarResposta() override;
    QString MontarPrefixoArquivo() override;
    QString MontarMensagemLog() override;

private:
    std::unique_ptr<TretEnvDFe> retAssincrono_;
    std::unique_ptr<TRetConsSitNFe> retSincrono_;
};

// What the two receipt queries share: the request of Recibo, the reading of its reply and the
// start of the log text.
class TNFeServicoRecibo : public TNFeServicoLote
{
public:
    TNFeServicoRecibo(TFisNFe &owner, TNotasFiscais &notas);
    void Clear() override;

    QString Recibo;
    int cMsg = 0;
    QString xMsg;

protected:
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    // RespostaServico read into the fields; the reply's cStat.
    int LerResposta();
    QString MontarMensagemLog() override;

    std::unique_ptr<TRetConsReciDFe> ret_;
};

class TNFeRetRecepcao : public TNFeServicoRecibo
{
public:
    TNFeRetRecepcao(TFisNFe &owner, TNotasFiscais &notas) : TNFeServicoRecibo(owner, notas) {}
    QString ClassName() const override { return QStringLiteral("TNFeRetRecepcao"); }
    void Clear() override;
    // Queries until the batch is processed (at most Tentativas + 1 times), then applies the
    // protocols to the notes.
    bool Executar() override;
    // Asks a running Executar to stop at its next wait (any thread).
    void Interromper() { interromper_ = true; }

    QString ChaveNFe;
    QString Protocolo;
    TRetConsReciDFe &NFeRetorno() { return *ret_; }

protected:
    bool TratarResposta() override;
    void EncerrarServico() override;
    QString MontarPrefixoArquivo() override;
    QString MontarMensagemLog() override;
    // The stepped wait (the window repaints); false when Interromper was called.
    virtual bool Aguardar(int ms);

private:
    bool AplicarProtocolos();

    std::atomic<bool> interromper_{false};
};

class TNFeRecibo : public TNFeServicoRecibo
{
public:
    TNFeRecibo(TFisNFe &owner, TNotasFiscais &notas) : TNFeServicoRecibo(owner, notas) {}
    QString ClassName() const override { return QStringLiteral("TNFeRecibo"); }
    void Clear() override;
    TRetConsReciDFe &Resposta() { return *ret_; }

protected:
    bool TratarResposta() override;
};

// Protocol query ------------------------------------------------------------------------------

class TNFeConsulta : public TNFeWebService
{
public:
    TNFeConsulta(TFisNFe &owner, TNotasFiscais &notas);
    ~TNFeConsulta() override;
    QString ClassName() const override { return QStringLiteral("TNFeConsulta"); }
    void Clear() override;

    QString ChaveAcesso() const { return chave_; }
    // Any prefix dropped; an invalid key raises EFisNFeException and keeps the previous one.
    void SetChaveAcesso(const QString &chave);
    bool SepararEventos = false;

    QString Protocolo;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString xMotivo;
    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString XmlNFeDFe;
    TProcNFe &protNFe() { return *protNFe_; }
    TRetCancNFe &retCancNFe() { return *retCancNFe_; }
    EventoNFe::TRetEventoNFeCollection &procEventoNFe() { return *procEventoNFe_; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarUFSoap() override;
    QString MontarPrefixoArquivo() override;

private:
    void SalvarEventos(const QString &eventos, const QString &versaoEvento, QString &erro);

    TNotasFiscais &notas_;
    QString chave_;
    std::unique_ptr<TProcNFe> protNFe_;
    std::unique_ptr<TRetCancNFe> retCancNFe_;
    std::unique_ptr<EventoNFe::TRetEventoNFeCollection> procEventoNFe_;
};

// Number voiding -------------------------------------------------------------------------------

// Voids a range of numbers of one series: the signed inutNFe, the reply and its ProcInutNFe. The
// request and the reply are also left in the component's InutNFe (the voiding print reads them).
class TNFeInutilizacao : public TNFeWebService
{
public:
    explicit TNFeInutilizacao(TFisNFe &owner) : TNFeWebService(owner) {}
    QString ClassName() const override { return QStringLiteral("TNFeInutilizacao"); }
    // The reply members only: the inputs, ID and NomeArquivo stay.
    void Clear() override;

    QString CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    QString Justificativa;

    QString ID;
    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString Protocolo;
    QString NomeArquivo;
    QString XmlProcInutNFe;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarPrefixoArquivo() override;
};

// Taxpayer register query ----------------------------------------------------------------------

class TNFeConsultaCadastro : public TNFeWebService
{
public:
    explicit TNFeConsultaCadastro(TFisNFe &owner);
    ~TNFeConsultaCadastro() override;
    QString ClassName() const override { return QStringLiteral("TNFeConsultaCadastro"); }
    void Clear() override;

    QString UF;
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
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    bool TratarResposta() override;
    void EncerrarServico() override;
    QString MontarMensagemLog() override;
    QString MontarUFSoap() override;

private:
    // MT under layout 4.00 takes the message inside nfeDadosMsg within "consultaCadastro".
    bool CorpoMatoGrosso();

    std::unique_ptr<TRetConsCad> retConsCad_;
    QString corpoSalvo_;
};

// Event sending ---------------------------------------------------------------------------------

// Sends the events of the component's request in one batch and gives each event its reply and,
// when registered (135, 136, 155), its procEventoNFe.
class TNFeEnvEvento : public TNFeWebService
{
public:
    TNFeEnvEvento(TFisNFe &owner, EventoNFe::TEventoNFe &evento);
    ~TNFeEnvEvento() override;
    QString ClassName() const override { return QStringLiteral("TNFeEnvEvento"); }
    void Clear() override;

    EventoNFe::TEventoNFe &Evento() { return evento_; }
    qint64 idLote = 0;
    int cStat = 0;
    QString xMotivo;
    TFisTipoAmbiente TpAmb = TFisTipoAmbiente::taHomologacao;
    EventoNFe::TRetEventoNFe &EventoRetorno() { return *eventoRetorno_; }

    // The schema kind of an event type's detail (schErro for a type without one).
    static TSchemaNFe SchemaDoEvento(TTipoEventoDFe tipo);

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarPrefixoArquivo() override;

private:
    EventoNFe::TEventoNFe &evento_;
    std::unique_ptr<EventoNFe::TRetEventoNFe> eventoRetorno_;
};

// NFC-e CSC administration -------------------------------------------------------------------

class TAdministrarCSCNFCe : public TNFeWebService
{
public:
    explicit TAdministrarCSCNFCe(TFisNFe &owner);
    ~TAdministrarCSCNFCe() override;
    QString ClassName() const override { return QStringLiteral("TAdministrarCSCNFCe"); }
    void Clear() override;

    QString RaizCNPJ;
    TindOp indOp = TindOp::indOp1;
    int idCsc = 0;
    QString codigoCsc;
    TRetAdmCSCNFCe &RetAdmCSCNFCe() { return *ret_; }

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarMensagemErro(const std::exception &e) override;

private:
    std::unique_ptr<TRetAdmCSCNFCe> ret_;
};

// Document distribution -------------------------------------------------------------------------

class TDistribuicaoDFe : public TNFeWebService
{
public:
    explicit TDistribuicaoDFe(TFisNFe &owner);
    ~TDistribuicaoDFe() override;
    QString ClassName() const override { return QStringLiteral("TDistribuicaoDFe"); }
    // The inputs stay.
    void Clear() override;

    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chNFe;

    QString NomeArq;
    QStringList ListaArqs;
    TRetDistDFeInt &RetDistDFeInt() { return *ret_; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarMensagemErro(const std::exception &e) override;

private:
    std::unique_ptr<TRetDistDFeInt> ret_;
};

// Generic sender ------------------------------------------------------------------------------

// Sends a message prepared by the caller to URLEnvio with SoapAction and hands back the content of
// the reply's SOAP Body.
class TNFeEnvioWebService : public TNFeWebService
{
public:
    explicit TNFeEnvioWebService(TFisNFe &owner) : TNFeWebService(owner) {}
    QString ClassName() const override { return QStringLiteral("TNFeEnvioWebService"); }
    void Clear() override;

    QString DadosEnvio;
    QString URLEnvio;
    QString VersaoEnvio;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    QString GerarVersaoDadosSoap() override;
    bool TratarResposta() override;
    QString MontarMensagemErro(const std::exception &e) override;
};

// The container ------------------------------------------------------------------------------

// One object of each service, made with the component in this order and freed in the same order.
class TWebServices
{
public:
    explicit TWebServices(TFisNFe *owner);
    ~TWebServices();
    TWebServices(const TWebServices &) = delete;
    TWebServices &operator=(const TWebServices &) = delete;

    TFisNFe *FisNFe() const { return owner_; }
    TNFeStatusServico &StatusServico() { return *statusServico_; }
    TNFeRecepcao &Enviar() { return *enviar_; }
    TNFeRetRecepcao &Retorno() { return *retorno_; }
    TNFeRecibo &ConsultaRecibo() { return *consultaRecibo_; }
    TNFeConsulta &Consulta() { return *consulta_; }
    TNFeInutilizacao &Inutilizacao() { return *inutilizacao_; }
    TNFeConsultaCadastro &ConsultaCadastro() { return *consultaCadastro_; }
    TNFeEnvEvento &EnvEvento() { return *envEvento_; }
    TAdministrarCSCNFCe &AdministrarCSCNFCe() { return *administrarCSCNFCe_; }
    TDistribuicaoDFe &DistribuicaoDFe() { return *distribuicaoDFe_; }
    TNFeEnvioWebService &EnvioWebService() { return *envioWebService_; }

private:
    TFisNFe *owner_;
    std::unique_ptr<TNFeStatusServico> statusServico_;
    std::unique_ptr<TNFeRecepcao> enviar_;
    std::unique_ptr<TNFeRetRecepcao> retorno_;
    std::unique_ptr<TNFeRecibo> consultaRecibo_;
    std::unique_ptr<TNFeConsulta> consulta_;
    std::unique_ptr<TNFeInutilizacao> inutilizacao_;
    std::unique_ptr<TNFeConsultaCadastro> consultaCadastro_;
    std::unique_ptr<TNFeEnvEvento> envEvento_;
    std::unique_ptr<TAdministrarCSCNFCe> administrarCSCNFCe_;
    std::unique_ptr<TDistribuicaoDFe> distribuicaoDFe_;
    std::unique_ptr<TNFeEnvioWebService> envioWebService_;
};
