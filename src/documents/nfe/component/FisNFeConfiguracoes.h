#pragma once

// Configuration of the NF-e component: the document core's configuration tree with a general part
// and a file part of its own (model, layout version, NFC-e CSC and QR-code version, writer
// switches; folders of notes, voidings and events). The web-service, certificate and
// responsible-technician parts are the core's.

#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConfiguracoes.h"

#include <QDateTime>
#include <QString>

class TGeralConfNFe : public TGeralConf
{
public:
    explicit TGeralConfNFe(TConfiguracoes *owner) : TGeralConf(owner) {}

    TfisModeloDF ModeloDF() const { return modeloDF_; }
    // Also sets ModeloDFCodigo (55 or 65).
    void SetModeloDF(TfisModeloDF v);
    int ModeloDFCodigo() const { return modeloDFCodigo_; }
    TfisVersaoDF VersaoDF() const { return versaoDF_; }
    void SetVersaoDF(TfisVersaoDF v) { versaoDF_ = v; }
    QString IdCSC() const { return idCSC_; }
    // The value read as an integer (0 when it is not one), six digits with zeros in front.
    void SetIdCSC(const QString &v);
    QString CSC() const { return csc_; }
    void SetCSC(const QString &v); // trimmed

    bool AtualizarXMLCancelado = false;
    TfisVersaoQrCode VersaoQRCode = TfisVersaoQrCode::veqr200;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;

    // The core's keys, then the NF-e keys in section "NFe". CopiarConfiguracao is the core's:
    // it copies only the core's general settings.
    void SalvarNoIni(TCustomIniFile &ini) override;
    void CarregarDoIni(TCustomIniFile &ini) override;

private:
    TfisModeloDF modeloDF_ = TfisModeloDF::moNFe;
    int modeloDFCodigo_ = 55;
    TfisVersaoDF versaoDF_ = TfisVersaoDF::ve400;
    QString idCSC_;
    QString csc_;
};

class TArquivosConfNFe : public TArquivosConf
{
public:
    explicit TArquivosConfNFe(TConfiguracoes *owner) : TArquivosConf(owner), owner_(owner) {}

    bool EmissaoPathNFe = false;
    bool SalvarEvento = false;
    bool SalvarApenasNFeProcessadas = false;
    bool NormatizarMunicipios = false;
    QString PathNFe;
    QString PathInu;
    QString PathEvento;
    QString PathArquivoMunicipios;

    // Folders (created when missing) of note files, of voiding files and of event files. Model
    // code 55 names "NFe", 65 "NFCe", 0 the component's model; any other code no model.
    QString GetPathNFe(const QDateTime &data = QDateTime(), const QString &cnpj = QString(),
                       const QString &ie = QString(), int modelo = 0);
    QString GetPathInu(const QString &cnpj = QString(), const QString &ie = QString(),
                       const QString &modelo = QString());
    QString GetPathEvento(TTipoEventoDFe tipoEvento, const QString &cnpj = QString(),
                          const QString &ie = QString(), const QDateTime &data = QDateTime());

    void SalvarNoIni(TCustomIniFile &ini) override;
    void CarregarDoIni(TCustomIniFile &ini) override;

private:
    TConfiguracoes *owner_;
};

class TConfiguracoesNFe : public TConfiguracoes
{
public:
    // SecaoIni "NFe"; the web-service table's built-in resource "FisNFeServicos".
    TConfiguracoesNFe();

    TGeralConfNFe &Geral() { return static_cast<TGeralConfNFe &>(GeralConf()); }
    TArquivosConfNFe &Arquivos() { return static_cast<TArquivosConfNFe &>(ArquivosConf()); }
    TWebServicesConf &WebServices() { return WebServicesConf(); }
    TCertificadosConf &Certificados() { return CertificadosConf(); }
    TRespTecConf &RespTec() { return RespTecConf(); }

protected:
    std::unique_ptr<TGeralConf> CriarGeralConf() override;
    std::unique_ptr<TArquivosConf> CriarArquivosConf() override;
};
