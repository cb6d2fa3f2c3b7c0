#pragma once

// TFisNFe: the NF-e / NFC-e component. It specialises the document core's base component for the
// NF-e layout (its configuration, schema names, model name and namespace) and holds the rules
// several services share: which schema file and service version apply, where a service is
// addressed (with the contingency authorities), the NFC-e QR-code text and consultation URL, and
// the contingency key printed on a contingency DANFE. It owns the note list, the service
// container and the event and voiding requests, and is linked both ways to a DANFE component.

#include "documents/core/FisDFe.h"
#include "documents/core/nfe_model/EventoNFe.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/core/nfe_model/InutNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"

#include <QPointer>
#include <QString>

#include <memory>

class TFisNFe;
class TFisDFeDANFeReport;

// Failures of the NF-e component, its note list and its services.
ORV_DECLARE_EXCEPTION(EFisNFeException, EFisDFeException)

// What the component is doing (5, 10, 12 and 13 are not used).
enum class TEstadoServicoNFe : std::uint8_t {
    stIdle = 0,
    stNFeStatusServico = 1,
    stNFeRecepcao = 2,
    stNFeRetRecepcao = 3,
    stNFeConsulta = 4,
    stNFeInutilizacao = 6,
    stNFeRecibo = 7,
    stNFeCadastro = 8,
    stNFeEmail = 9,
    stNFeEvento = 11,
    stAdmCSCNFCe = 14,
    stDistDFeInt = 15,
    stEnvioWebService = 16
};

class TNotasFiscais;
class TNFeXmlWriter;
class TNFeXmlReader;

// One note of the list: its document model (held by pointer: loading a note reads into a new
// model, as the model can be neither copied nor reset), its XML texts and its file name.
class NotaFiscal
{
public:
    explicit NotaFiscal(TNotasFiscais *lista = nullptr);
    ~NotaFiscal();
    NotaFiscal(const NotaFiscal &) = delete;
    NotaFiscal &operator=(const NotaFiscal &) = delete;

    TNFe &NFe() { return *nfe_; }
    const TNFe &NFe() const { return *nfe_; }

    // The model's XML through the writer, with the configuration's options: sets XMLDocumento,
    // XMLAssinado (the text when it holds a signature, else empty) and Alertas.
    QString GerarXML();
    // Checks the issuer against the certificate (unless an AntesDeAssinar handler is set),
    // signs, reads the signature back, adds the NFC-e QR code and saves when configured.
    void Assinar();
    // The NFe element of XMLAssinado (or XMLDocumento) against the schema of its layout; raises
    // EFisNFeException with ErroValidacao or ErroValidacaoCompleto.
    void Validar();
    // Sets XMLDocumento and reads it into a new model; true.
    bool LerXML(const QString &xml);
    // Generates first when XMLDocumento is empty; NomeArq becomes the full name. True when saved;
    // false when the log handler took the failure, whose text goes to erro when given.
    bool GravarXML(const QString &nomeArquivo = QString(), const QString &pathArquivo = QString(),
                   QString *erro = nullptr);
    QString CalcularNomeArquivo() const;
    QString CalcularPathArquivo();
    QString CalcularNomeArquivoCompleto(QString nomeArquivo = QString(),
                                        QString pathArquivo = QString());
    void Imprimir();
    void ImprimirPDF();

    // Signs the note first when empty.
    QString XMLAssinado();
    QString XMLDocumento() const { return xmlDocumento_; }
    // Converted to UTF-8 with its declaration; XMLAssinado follows when the text is signed.
    void SetXMLDocumento(const QString &xml);

    QString ChaveAcesso() const;
    int StatusProtocolo() const { return nfe_->procNFe.cStat; }
    QString MotivoProtocolo() const { return nfe_->procNFe.xMotivo; }
    bool Confirmada() const;
    bool Processada() const;

    QString Alertas;
    QString ErroValidacao;
    QString ErroValidacaoCompleto;
    QString NomeArq;

private:
    TFisNFe &Componente() const;
    TConfiguracoesNFe &Configuracoes() const;

    TNotasFiscais *lista_;
    std::unique_ptr<TNFe> nfe_;
    QString xmlDocumento_;
    QString xmlAssinado_;
};

// The notes the component works on (owned by the component).
class TNotasFiscais : public TFisObjectList<NotaFiscal>
{
public:
    explicit TNotasFiscais(TFisNFe *owner) : owner_(owner) {}
    TFisNFe *FisNFe() const { return owner_; }

    // A new note at the end, with the defaults of the configuration and of the linked DANFE.
    NotaFiscal *Add();
    using TFisObjectList<NotaFiscal>::Add;
    NotaFiscal *New() { return Add(); }
    int IndiceDe(const NotaFiscal *nota) const;

    void GerarNFe();
    void Assinar();
    void Validar();
    void Imprimir();
    void ImprimirPDF();
    // Every NF-e of the file (bare or inside nfeProc); the notes added get the file's name.
    bool LoadFromFile(const QString &arquivo, bool gerarNFe = true);
    // Every NF-e of the text; true when the list holds a note afterwards.
    bool LoadFromString(const QString &xml, bool gerarNFe = true);

private:
    TFisNFe *owner_;
};

// The container of the tax-authority services (owned by the component), declared with the
// services in webservices/NFeWebServices.h.
class TWebServices;

// Holder of one correction-letter request.
class TCartaCorrecao
{
public:
    EventoNFe::TEventoNFe CCe;
};

class TFisNFe : public TFisDFe
{
public:
    explicit TFisNFe(QObject *owner = nullptr);
    ~TFisNFe() override;

    TConfiguracoesNFe &Configuracoes()
    {
        return static_cast<TConfiguracoesNFe &>(TFisDFe::Configuracoes());
    }

    TNotasFiscais &NotasFiscais() { return *notasFiscais_; }
    TCartaCorrecao &CartaCorrecao() { return *cartaCorrecao_; }
    EventoNFe::TEventoNFe &EventoNFe() { return *eventoNFe_; }
    TinutNFe &InutNFe() { return *inutNFe_; }
    TWebServices &WebServices() { return *webServices_; }

    // Changing the value calls OnStatusChange; setting the current value does nothing.
    TEstadoServicoNFe Status() const { return status_; }
    void SetStatus(TEstadoServicoNFe v);

    // The linked DANFE; linking either side links both, and freeing either side clears the
    // other's link.
    TFisDFeDANFeReport *DANFE() const;
    void SetDANFE(TFisDFeDANFeReport *danfe);

    QString ObterNomeSchema(const QString &servico) const override;
    QString GetNomeModeloDFe() const override;
    QString GetNameSpaceURI() const override;
    // Status 9 while the base sends; back to 0 also when it fails.
    void EnviarPorEmail(const QString &para, const QString &assunto,
                        const QStringList &mensagem = {}, const QStringList &cc = {},
                        const QStringList &anexos = {}, QIODevice *streamAnexo = nullptr,
                        const QString &nomeAnexo = QString(), const QStringList &replyTo = {},
                        const QStringList &bcc = {}) override;

    static bool EhServicoAutorizacao(TfisVersaoDF versao, TfisModeloDF modelo, int codigoUF);
    // The UF text of the address table: "SVC-AN" / "SVC-RS" under those emission types, else uf.
    static QString UFAutorizador(TFisTipoEmissao forma, const QString &uf);
    QString ObterArquivoSchema(TServicoNFe servico, double versao);
    QString ObterArquivoSchemaEvento(TSchemaNFe schema, double versao);
    QString LerVersaoServico(TServicoNFe servico);
    void LerServicoDeParams(TServicoNFe servico, double &versao, QString &soapAction,
                            QString &servicoWsdl, QString &url);
    static TfisVersaoQrCode ObterVersaoQRCode(TfisVersaoQrCode configurada, TfisVersaoDF layout);
    QString ObterURLQRCode(const TNFe &nfe);
    QString ObterURLConsultaNFCe(int codigoUF, TFisTipoAmbiente ambiente, double versao);
    // The 36-digit key of a contingency DANFE; needs only the note. A note whose fields do not
    // give 35 digits raises EFisNFeException naming the field.
    static QString MontarChaveContingencia(const TNFe &nfe);

    static bool StatusConfirmado(int cStat);
    static bool StatusProcessado(int cStat);
    static bool StatusCancelado(int cStat);

protected:
    std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;

private:
    QString TokenCSC(const QString &chave, const QString &idCSC) const;

    std::unique_ptr<TNotasFiscais> notasFiscais_;
    std::unique_ptr<TCartaCorrecao> cartaCorrecao_;
    std::unique_ptr<EventoNFe::TEventoNFe> eventoNFe_;
    std::unique_ptr<TinutNFe> inutNFe_;
    std::unique_ptr<TWebServices> webServices_;
    TEstadoServicoNFe status_ = TEstadoServicoNFe::stIdle;
    QPointer<TFisDFeDANFeReport> danfe_;
};
