#pragma once

// TDFeWebService: the template of one call to a tax-authority web service. The subclass gives
// the URL, the service namespace and action, the message data and the reading of the answer;
// the base builds the SOAP 1.2 envelope, saves the request and response files, checks the
// certificate's validity, transmits (application event, fiscal integrator or TDFeSSL), retries
// when the application asks, logs, and turns failures into the chain's exceptions.

#include "documents/core/FisDFe.h"

#include <QString>

#include <exception>

class TGeradorOpcoes;
class TFisXmlWriterOptions;

class TDFeWebService
{
public:
    explicit TDFeWebService(TFisDFe &owner);
    virtual ~TDFeWebService();
    TDFeWebService(const TDFeWebService &) = delete;
    TDFeWebService &operator=(const TDFeWebService &) = delete;

    virtual QString ClassName() const { return QStringLiteral("TDFeWebService"); }

    virtual void Clear();
    virtual bool Executar();

    // Both also set the process's time-zone setting: the caller holds the generation lock
    // (MutexGeracaoDFe) from here until its generation has run.
    void AplicarOpcoesGerador(TGeradorOpcoes &opcoes);
    void AplicarOpcoesWriter(TFisXmlWriterOptions &opcoes);

    QString PrefixoSoap = QStringLiteral("soap12");
    QString AtributosEnvelope;
    QString ElementoCabecalho = QStringLiteral("nfeCabecMsg");
    QString ElementoDados = QStringLiteral("nfeDadosMsg");

    QString DadosMsg;
    QString EnvelopeSoap;
    QString RespostaSoap;
    QString RespostaServico;
    QString MensagemServico;

    QString URL;
    QString VersaoDados;
    QString NomeArquivoEnvio;
    QString NomeArquivoResposta;
    QString NamespaceServico;
    QString SoapAction;
    QString MimeType;
    QString Autorizacao;
    bool VerificarStatusHTTP = true;

    TFisDFe &FisDFe() { return owner_; }
    TConfiguracoes &Configuracoes() { return owner_.Configuracoes(); }

protected:
    // In slot order.
    virtual void RegistrarLog(const QString &linha, bool mostrar = false);
    virtual void LancarErro(const QString &mensagem, const std::exception *e = nullptr);
    virtual void InicializarServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void DefinirParamsIntegrador();
    virtual void MontarEnvelopeSoap();
    virtual void GravarArquivosEnvio();
    virtual void TransmitirMensagem();
    virtual bool TratarResposta();
    virtual void GravarArquivosResposta();
    virtual void EncerrarServico() {}
    virtual void ConferirRespostaVazia();
    virtual QString ObterBaseWsdl();
    virtual void AssinarDadosMsg(const QString &conteudoXML, const QString &docElement,
                                 const QString &infElement, const QString &mensagemErro,
                                 const QString &signatureNode = QString(),
                                 const QString &selectionNamespaces = QString(),
                                 const QString &idSignature = QString());
    virtual QString MontarMensagemLog();
    virtual QString MontarMensagemErro(const std::exception &e);
    virtual QString MontarCabecalhoSoap();
    virtual QString GerarVersaoDadosSoap();
    virtual QString MontarUFSoap();
    // The current second, with "-2", "-3" … when files of that prefix already exist in the
    // saving folder, so two calls within a second never overwrite each other's files; the same
    // for the whole call (Clear forgets it). Services named after their data give their own.
    virtual QString MontarPrefixoArquivo();

private:
    void NaoImplementado(const char *operacao);

    TFisDFe &owner_;
    QString prefixoArquivo_;
};
