#pragma once

// TFisDFe: the base of the document components. Owns the configuration tree, the certificate
// and transport object and the in-memory web-service address table; saves XML files, finds
// the schema of a layout version, logs and raises through one event.

#include "documents/core/FisDFeConfiguracoes.h"
#include "documents/core/FisDFeException.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/fis/FisComponent.h"
#include "platform/net/SmtpClient.h"
#include "platform/system/IniFile.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;

using TFisGravarLog = std::function<void(const QString &linha, bool &tratado)>;
using TFisDFeOnTransmit = std::function<void(
    const QString &dados, const QString &url, const QString &soapAction, const QString &mimeType,
    QString &resposta, int &httpResultCode, int &internalErrorCode)>;
using TFisDFeOnTransmitError = std::function<void(
    int httpError, int internalError, const QString &url, const QString &dadosEnviados,
    const QString &soapAction, bool &retentar, bool &tratado)>;
using TFisDFeOnTransmitted = std::function<void(const QString &xml, int httpResultCode)>;
using TFisNotifyEvent = std::function<void(QObject *sender)>;

// The mail component a document component may be linked to: one message sent by SMTP.
class TFisMail : public TFisComponent
{
public:
    using TFisComponent::TFisComponent;

    void Clear() { Mensagem = TEmailMessage(); }
    void Send() { Smtp.Send(Mensagem); }

    TSmtpClient Smtp;
    TEmailMessage Mensagem; // From is kept by Clear's caller (see TFisDFe::EnviarPorEmail)
    QString De;             // sender of every message
};

class TFisDFe : public TFisComponent
{
public:
    explicit TFisDFe(QObject *owner = nullptr);
    ~TFisDFe() override;

    // Made on first use through CriarConfiguracoes (a subclass's factory cannot run inside
    // this constructor); the TDFeSSL is made with it, the settings copied.
    TConfiguracoes &Configuracoes();
    TDFeSSL &SSL();

    // Links: cleared by themselves when the linked component goes away.
    TFisMail *MAIL() const { return mail_; }
    void SetMAIL(TFisMail *mail) { mail_ = mail; }
    TFisIntegrador *Integrador() const { return integrador_; }
    void SetIntegrador(TFisIntegrador *integrador) { integrador_ = integrador; }

    TFisDFeOnTransmit OnTransmit;
    TFisDFeOnTransmitError OnTransmitError;
    TFisDFeOnTransmitted OnTransmitted;
    TFisNotifyEvent OnStatusChange;
    TFisGravarLog OnGerarLog;
    void SetOnAntesDeAssinar(const TDFeSSLAntesDeAssinar &evento) { SSL().AntesDeAssinar = evento; }

    // The address table.
    virtual void CarregarParams(bool somenteSeNecessario = true);
    void LerChaveVersionada(const QString &secao, const QString &servico, QString &valor,
                            double &versao);
    void ObterServicoIni(const QString &modelo, const QString &uf, TFisTipoAmbiente ambiente,
                         const QString &servico, double &versao, QString &url, QString &wsdl,
                         QString &soapAction);
    void ObterURLEVersaoServico(const QString &modelo, const QString &uf, TFisTipoAmbiente ambiente,
                                const QString &servico, double &versao, QString &url);
    virtual double LerVersaoDeParams(const QString &modelo, const QString &uf,
                                     TFisTipoAmbiente ambiente, const QString &servico,
                                     double versaoPedida);
    virtual QString LerURLDeParams(const QString &modelo, const QString &uf,
                                   TFisTipoAmbiente ambiente, const QString &servico,
                                   double versaoPedida);
    TMemIniFile &TabelaServicos()
    {
        Configuracoes();
        return *servicos_;
    }

    // Files and schemas.
    // True when saved; false when the log handler took the failure (its text in erro when given).
    bool GravarArquivoXml(const QString &nomeArquivo, const QString &conteudoXML,
                          const QString &pathArquivo = QString(), bool conteudoUTF8 = true,
                          QString *erro = nullptr);
    virtual QString ObterNomeSchema(const QString &servico) const;
    virtual QString ExtrairVersaoSchema(const QString &arquivoSchema) const;
    virtual QString FormatarVersao(double versao) const;
    virtual double ConverterVersao(const QString &texto) const;
    virtual void LocalizarSchema(const QString &nomeSchema, double &versao, QString &arquivo);
    virtual QString GetNomeModeloDFe() const;
    virtual QString GetNameSpaceURI() const;

    virtual void EnviarPorEmail(const QString &para, const QString &assunto,
                                const QStringList &mensagem = {}, const QStringList &cc = {},
                                const QStringList &anexos = {}, QIODevice *streamAnexo = nullptr,
                                const QString &nomeAnexo = QString(),
                                const QStringList &replyTo = {}, const QStringList &bcc = {});

    void GerarLog(const QString &linha, bool &tratado);
    void LancarErro(const QString &mensagem, const std::exception *e = nullptr);

protected:
    virtual std::unique_ptr<TConfiguracoes> CriarConfiguracoes();

private:
    void CopiarParaSSL(const QString &propriedade);

    std::unique_ptr<TConfiguracoes> configuracoes_;
    std::unique_ptr<TDFeSSL> ssl_;
    QPointer<TFisMail> mail_;
    QPointer<TFisIntegrador> integrador_;
    std::unique_ptr<TMemIniFile> servicos_;
    bool servicosCarregados_ = false;
    QStringList listaSchemas_;
    QString pastaSchemas_;
    const QString marcaVersaoSchema_ = QStringLiteral("_v");
};
