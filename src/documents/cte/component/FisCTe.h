#pragma once

// TFisCTe: the CT-e component. It specialises the document core's base component for the CT-e
// family (its configuration, schema names, model name and namespace) and holds the rules the
// document list and the services share: the authority a service is addressed to (with the
// contingency authorities and the EPEC table), service addresses and versions, schema files, the
// QR-code URL and the status tests. It owns the document list, the event list, the voiding
// request and the services, and is linked both ways to a DACTE component.

#include "documents/core/FisDFe.h"
#include "documents/cte/component/FisCTeConfiguracoes.h"
#include "documents/cte/component/FisCTeConhecimentos.h"
#include "documents/cte/fiscteConversaoCTe.h"
#include "documents/cte/validacao/CTeValidacao.h" // EFisCTeException

#include <QPointer>
#include <QString>

#include <memory>

namespace fiscte {

class TCTe;
class TFisCTeDACTEClass;
class TEventoCTe;
class TinutCTe;
class TWebServices;

// What the component is doing (ordinals 5 and 10 are not used).
enum class TStatusCTe : std::uint8_t {
    scInativo = 0,
    scStatusServico = 1,
    scRecepcao = 2,
    scRetRecepcao = 3,
    scConsulta = 4,
    scInutilizacao = 6,
    scRecibo = 7,
    scConsultaCadastro = 8,
    scEmail = 9,
    scEvento = 11,
    scDistribuicaoDFe = 12,
    scEnvioWebService = 13
};

class TFisCTe : public TFisDFe
{
public:
    explicit TFisCTe(QObject *owner = nullptr);
    ~TFisCTe() override;

    TConfiguracoesCTe &Configuracoes()
    {
        return static_cast<TConfiguracoesCTe &>(TFisDFe::Configuracoes());
    }

    // Owned, made in this order and freed before the base's parts.
    TConhecimentos &Conhecimentos() { return *conhecimentos_; }
    TEventoCTe &EventoCTe() { return *eventoCTe_; }
    TinutCTe &InutCTe() { return *inutCTe_; }
    TWebServices &WebServices() { return *webServices_; }

    // scInativo but while a service or the e-mail runs. Changing the value calls OnStatusChange
    // with the component; setting the current value does nothing.
    TStatusCTe Status() const { return status_; }
    void AlterarStatus(TStatusCTe v);

    // The linked DACTE; linking either side links both, setting the same one does nothing, and
    // freeing either side clears the other's link.
    TFisCTeDACTEClass *DACTE() const;
    void SetDACTE(TFisCTeDACTEClass *dacte);

    // The schema name of a services-table key; empty for a key that is not a CT-e service.
    QString ObterNomeSchema(const QString &servico) const override;
    // "CTe", "GTVe", "CTeOS" or "CTeSimp" by Geral.ModeloDF.
    QString GetNomeModeloDFe() const override;
    QString GetNameSpaceURI() const override;
    // scEmail while the base sends; scInativo afterwards, also when it fails.
    void EnviarPorEmail(const QString &para, const QString &assunto,
                        const QStringList &mensagem = {}, const QStringList &cc = {},
                        const QStringList &anexos = {}, QIODevice *streamAnexo = nullptr,
                        const QString &nomeAnexo = QString(), const QStringList &replyTo = {},
                        const QStringList &bcc = {}) override;

    // The UF name of the services table by emission form: the contingency authorities
    // ("SVC-AN", "SVC-RS", "SVC-SP"), for EPEC the authority of the UF code (empty for a code
    // outside the table), else WebServices.UF.
    QString ObterUFServico();
    // The authority that receives EPEC for a UF code: "SVC-RS", "SVC-SP", or empty.
    static QString AutorizadorEPEC(int codigoUF);
    // The address and the version found for the service, at or below Geral.VersaoDF.
    QString ObterURLServico(TServicoWebCTe servico, double &versao);
    // The version ("0.00") the table lists for the service, at or below Geral.VersaoDF.
    QString LerVersaoServico(TServicoWebCTe servico);
    // The table's "URL-QRCode" of the document's UF and environment + "chCTe=<key>&tpAmb=<n>";
    // EPEC and FSDA documents add "&sign=" + the key signed RSA-SHA1 by the certificate, Base64.
    QString ObterURLQRCode(const TCTe &cte);

    // Schemas: the modal group's schema in a written document, and the files in PathSchemas.
    static TSchemaCTe ObterSchemaModal(const QString &xml);
    QString ObterArquivoSchema(TServicoWebCTe servico, double versao);
    QString ObterArquivoSchemaModal(const QString &xml, double versao);
    QString ObterArquivoSchemaEvento(TSchemaCTe schema, double versao);

    static bool CStatConfirmado(int cStat); // 100, 150
    static bool CStatProcessado(int cStat); // 100, 150
    static bool CStatCancelado(int cStat);  // 101, 151, 155

    // Sending and querying (FisCTeEnvio.cpp). Enviar signs, validates and sends the list as
    // batch lote (EnviarLoteOS for the CT-e OS), then prints the authorised documents when asked
    // and a DACTE is linked; the result is the services'. An empty list, more than one document
    // synchronously or more than fifty otherwise are refused through LancarErro: the call ends
    // with false and nothing is signed or sent, also when the log handler takes the message.
    bool Enviar(const QString &lote, bool imprimir = true, bool sincrono = false);
    bool EnviarNumLote(qint64 lote, bool imprimir = true, bool sincrono = false);
    // With a key, the list is emptied and the key queried; without one, each document of the
    // list is queried by its key. The outcome is read from WebServices().Consulta(). Without a
    // key and documents, "ERRO: Nenhum CT-e ou Chave Informada!" through LancarErro and false.
    bool Consultar(const QString &chave = QString(), bool separarEventos = false);

protected:
    std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;

private:
    std::unique_ptr<TConhecimentos> conhecimentos_;
    std::unique_ptr<TEventoCTe> eventoCTe_;
    std::unique_ptr<TinutCTe> inutCTe_;
    std::unique_ptr<TWebServices> webServices_;
    TStatusCTe status_ = TStatusCTe::scInativo;
    QPointer<TFisCTeDACTEClass> dacte_;
};

} // namespace fiscte
