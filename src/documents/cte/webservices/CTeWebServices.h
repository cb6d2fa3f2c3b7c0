#pragma once

// The CT-e tax-authority services of TFisCTe: the CT-e base of the document core's SOAP
// template (address and version by model, authority and environment; the component's Status
// during a call), the service status, the generic sender, and the container that holds one
// object of each and chains a batch sending with its receipt query.

#include "documents/core/FisDFeWebService.h"
#include "documents/core/nfe_model/ConsReciDFe.h"
#include "documents/cte/component/FisCTe.h"
#include "documents/nfe/webservices/RespostaSoap.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace fiscte {

class TCTeWebService : public TDFeWebService
{
public:
    explicit TCTeWebService(TFisCTe &owner);

    QString ClassName() const override { return QStringLiteral("TCTeWebService"); }
    // The template's Clear, then StatusCTe scInativo and the certificate back on HTTP.
    void Clear() override;

    TFisCTe &FisCTe() { return cte_; }
    TConfiguracoesCTe &ConfiguracoesCTe() { return cte_.Configuracoes(); }

    TStatusCTe StatusCTe = TStatusCTe::scInativo;
    TServicoWebCTe ServicoCTe = TServicoWebCTe::swStatusServico;

protected:
    // The template's start, then the component's Status becomes StatusCTe.
    void InicializarServico() override;
    // The address and version of ServicoCTe for the component's model, authority, environment
    // and layout; from layout 4.00 the envelope has no header.
    void DefinirURL() override;
    // "<versaoDados>" + VersaoDados (looked up first when empty) + "</versaoDados>".
    QString GerarVersaoDadosSoap() override;
    // The component's Status back to scInativo.
    void EncerrarServico() override;

    // Layout 4.00 or later.
    bool Layout400();
    // The namespace attribute of the CT-e messages, name and quoted value.
    QString AtributoNamespace();
    // RespostaServico := the content of the first of the elements found in RespostaSoap (local
    // names, case ignored); then the empty-answer check.
    void ExtrairRespostaServico(const QStringList &elementos);

private:
    TFisCTe &cte_;
};

// Service status ------------------------------------------------------------------------------

class TCTeStatusServico : public TCTeWebService, public TRespostaStatusServico
{
public:
    explicit TCTeStatusServico(TFisCTe &owner) : TCTeWebService(owner) {}
    QString ClassName() const override { return QStringLiteral("TCTeStatusServico"); }
    void Clear() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // True for cStat 107 (in operation) or 113 (contingency announced).
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarMensagemErro(const std::exception &e) override;
};

// Generic sender: a message of the caller's to the caller's address and action ----------------

class TCTeEnvioWebService : public TCTeWebService
{
public:
    explicit TCTeEnvioWebService(TFisCTe &owner);
    QString ClassName() const override { return QStringLiteral("TCTeEnvioWebService"); }
    void Clear() override;

    QString DadosEnvio;  // the message to send
    QString URLEnvio;    // the address
    QString VersaoEnvio; // versaoDados: the message's first versao attribute

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    QString GerarVersaoDadosSoap() override;
    // The content of the SOAP 1.2 Body, whatever its prefix; true.
    bool TratarResposta() override;
    QString MontarMensagemErro(const std::exception &e) override;
};

// What the container's batch sending needs of the sending and receipt services, which are
// built with them.
class TCTeServicoRecepcao : public TCTeWebService
{
public:
    using TCTeWebService::TCTeWebService;
    QString Lote;
    bool Sincrono = false;
    QString Recibo; // the receipt of a batch answer
    int cStat = 0;
    TVersaoCTe VersaoDocumento = TVersaoCTe::ve400; // the layout of the call's first document

    QString GetLote() const { return Lote.trimmed(); }
    QString GetRecibo() const { return Recibo.trimmed(); }
};

class TCTeServicoRetRecepcao : public TCTeWebService
{
public:
    using TCTeWebService::TCTeWebService;
    QString Recibo;
    TVersaoCTe VersaoDocumento = TVersaoCTe::ve400; // the layout of the call's first document

    QString GetRecibo() const { return Recibo.trimmed(); }
};

// The address of a sending or receipt service: the first document of the list decides the model
// (by ide mod, a simplified CT-e by its type), the UF (ide cUF; the configured one when it has
// none) and the layout looked up (infCte versao: 3 or 4, else 2), and its environment must be
// the configured one (EFisCTeException otherwise); without documents the configuration's model,
// UF and VersaoDF. The authority is SVC-RS or SVC-SP in those emission forms. versao gives the
// service's version, uf the UF code, versaoDocumento (when given) the layout looked up.
QString EnderecoServicoCTe(TFisCTe &cte, TServicoWebCTe servico, double &versao, int &uf,
                           TVersaoCTe *versaoDocumento = nullptr);

// Applies an authority's protocol to the document of its key: the digest of the signed text
// checked first (false on a mismatch, nothing changed), procCTe filled, and for an authorised
// document (or any, with sempreProc) the processed document built and saved as configured. A
// failed save leaves its text in erroGravacao (the first one kept). Nothing for a key not in
// the list; true.
bool AplicarProtocoloCTe(TFisCTe &cte, const TProtDFeCollectionItem &prot, const QString &versao,
                         bool sempreProc, QString &erroGravacao);

// Sending: from layout 4.00 one document at a time, synchronously, its document element gzipped
// and Base64-encoded (also when Sincrono is false). Before 4.00 the CT-e OS goes one at a time as
// text, the GTV-e and the synchronous CT-e one at a time packed, and the other CT-e in the batch
// "enviCTe" with idLote, answered by a receipt number. A one-document answer's protocol goes into
// the document.
class TCTeRecepcao : public TCTeServicoRecepcao
{
public:
    explicit TCTeRecepcao(TFisCTe &owner) : TCTeServicoRecepcao(owner) {}
    QString ClassName() const override { return QStringLiteral("TCTeRecepcao"); }
    void Clear() override;
    // The limits first (one document from 4.00, fifty up to 3.00): over them nothing is sent and
    // the result is false with the text in MensagemServico, also when the log handler takes it.
    bool Executar() override;

    QString versao;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto = DataHoraNaoInformada();
    int TMed = 0;
    QString Protocolo;

protected:
    // The service and header by Geral.ModeloDF, layout and Sincrono, then the address of the
    // sending and receipt services (EnderecoServicoCTe); cUF the UF code found.
    void DefinirURL() override;
    QString MontarUFSoap() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // Batch: true for cStat 103 (Recibo kept). Synchronous: the protocol applied; true for an
    // authorised document (100 or 150) whose processed document was saved.
    bool TratarResposta() override;
    // The lot number, or in a synchronous answer the receipt's digits.
    QString MontarPrefixoArquivo() override;
    QString MontarMensagemLog() override;

private:
    // The kind configured decides the service and the answer's root.
    TModeloCTe ModeloEnvio();
    // The CT-e OS, GTV-e, simplified CT-e and the synchronous CT-e go one at a time; all but the
    // last are synchronous in every layout (Sincrono set), and every kind from layout 4.00.
    bool UmDocumento();
    QString chCTe_;
    int cStatResposta_ = 0; // the answer's own, beside its protocol's
    QString xMotivoResposta_;
};

// Receipt query: one consReciCTe, the answer read as received (protocol list emptied at every
// read).
class TCTeServicoRecibo : public TCTeServicoRetRecepcao
{
public:
    explicit TCTeServicoRecibo(TFisCTe &owner);
    ~TCTeServicoRecibo() override;
    void Clear() override;

    QString versao;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    int cMsg = 0;
    QString xMsg;

    const TRetConsReciDFe &Resposta() const { return *ret_; }

protected:
    void DefinirURL() override;
    QString MontarUFSoap() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // Reads the answer; its cStat.
    int LerResposta();
    QString MontarPrefixoArquivo() override;
    QString MontarMensagemLog() override;

    std::unique_ptr<TRetConsReciDFe> ret_;
};

// The receipt query of a sent batch, repeated while the batch is being processed, then its
// protocols applied to the documents.
class TCTeRetRecepcao : public TCTeServicoRecibo
{
public:
    using TCTeServicoRecibo::TCTeServicoRecibo;
    QString ClassName() const override { return QStringLiteral("TCTeRetRecepcao"); }
    // The documents of the previous answer's protocols lose them first.
    void Clear() override;
    // Waits AguardarConsultaRet, then queries at most Tentativas + 1 times, pausing
    // max(1000, IntervaloTentativas) ms between calls; the waits keep the window painting and
    // Interromper ends one. True when some document of the list was authorised.
    bool Executar() override;
    void Interromper() { interromper_ = true; }

    QString ChaveCTe;
    QString Protocolo;

protected:
    // True while the batch is being processed (cStat 105).
    bool TratarResposta() override;
    void EncerrarServico() override;
    QString MontarMensagemLog() override;

private:
    bool Aguardar(int ms);
    bool AplicarProtocolos();
    std::atomic<bool> interromper_{false};
};

// One receipt query that only reports (cStat 104: processed).
class TCTeRecibo : public TCTeServicoRecibo
{
public:
    using TCTeServicoRecibo::TCTeServicoRecibo;
    QString ClassName() const override { return QStringLiteral("TCTeRecibo"); }
    void Clear() override;

protected:
    bool TratarResposta() override;
    // The template's date-time prefix (the poller names its files by the receipt).
    QString MontarPrefixoArquivo() override;
};

class TCTeConsulta;
class TCTeInutilizacao;
class TCTeEnvEvento; // CTeEventoServicos.h, as the two below
class TCTeConsultaCadastro;
class TDistribuicaoDFe;

// Container -------------------------------------------------------------------------------------

class TWebServices
{
public:
    explicit TWebServices(TFisCTe *owner);
    ~TWebServices();
    TWebServices(const TWebServices &) = delete;
    TWebServices &operator=(const TWebServices &) = delete;

    TFisCTe *Owner() const { return owner_; }

    TCTeStatusServico &StatusServico() { return *statusServico_; }
    TCTeEnvioWebService &EnvioWebService() { return *envioWebService_; }
    // The sending and receipt services (TCTeRecepcao and TCTeRetRecepcao by default; a caller
    // may plug in others, and without them the calls raise "Função ainda não disponível").
    TCTeServicoRecepcao *Recepcao() const { return recepcao_.get(); }
    TCTeServicoRetRecepcao *RetRecepcao() const { return retRecepcao_.get(); }
    void DefinirRecepcao(std::unique_ptr<TCTeServicoRecepcao> recepcao,
                         std::unique_ptr<TCTeServicoRetRecepcao> retRecepcao);
    TCTeRecibo &Recibo() { return *recibo_; }
    // The event service, bound to the component's event list (CTeEventoServicos.h).
    TCTeEnvEvento &EnvEvento() { return *envEvento_; }
    TCTeConsultaCadastro &ConsultaCadastro() { return *consultaCadastro_; }
    TDistribuicaoDFe &DistribuicaoDFe() { return *distribuicaoDFe_; }

    // Sends the component's documents as batch lote: a false result raises the service's
    // message; a synchronous answer ends the call unless it is a batch receipt (cStat 103 with
    // a receipt number), which is then queried once. True.
    bool EnviarLote(const QString &lote, bool sincrono = false);
    // Sends one CT-e OS; no receipt query. True.
    bool EnviarLoteOS(const QString &lote);

    // The situation query (bound to the component's list) and the number voiding
    // (CTeConsultaInutilizacao.h).
    TCTeConsulta &Consulta() { return *consulta_; }
    TCTeInutilizacao &Inutilizacao() { return *inutilizacao_; }

private:
    void ConferirRecepcao();

    TFisCTe *owner_;
    std::unique_ptr<TCTeStatusServico> statusServico_;
    std::unique_ptr<TCTeServicoRecepcao> recepcao_;
    std::unique_ptr<TCTeServicoRetRecepcao> retRecepcao_;
    std::unique_ptr<TCTeEnvioWebService> envioWebService_;
    std::unique_ptr<TCTeRecibo> recibo_;
    std::unique_ptr<TCTeConsulta> consulta_;
    std::unique_ptr<TCTeInutilizacao> inutilizacao_;
    std::unique_ptr<TCTeEnvEvento> envEvento_;
    std::unique_ptr<TCTeConsultaCadastro> consultaCadastro_;
    std::unique_ptr<TDistribuicaoDFe> distribuicaoDFe_;
};

} // namespace fiscte
