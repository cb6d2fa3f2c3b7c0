#pragma once

// Configuration of the CT-e component: the document core's configuration tree with a general
// part (document model and layout version) and a file part (folders of documents, voidings and
// events, saving switches, the IBGE file of the writer) of its own. The web-service, certificate
// and responsible-technician parts are the core's.

#include "documents/core/FisDFeConfiguracoes.h"
#include "documents/cte/fiscteConversaoCTe.h"

#include <QDateTime>
#include <QString>

namespace fiscte {

class TGeralConfCTe : public TGeralConf
{
public:
    explicit TGeralConfCTe(TConfiguracoes *owner) : TGeralConf(owner) {}

    TModeloCTe ModeloDF() const { return modeloDF_; }
    // Also sets ModeloDFCodigo: 57 (CT-e and simplified CT-e), 64 (GTV-e), 67 (CT-e OS).
    void SetModeloDF(TModeloCTe v);
    int ModeloDFCodigo() const { return modeloDFCodigo_; }
    TVersaoCTe VersaoDF() const { return versaoDF_; }
    void SetVersaoDF(TVersaoCTe v) { versaoDF_ = v; }

    // The core's keys, then "ModeloDF" and "VersaoDF" (ordinals) in section "CTe".
    // CopiarConfiguracao is the core's: it copies only the core's settings.
    void SalvarNoIni(TCustomIniFile &ini) override;
    void CarregarDoIni(TCustomIniFile &ini) override;

private:
    TModeloCTe modeloDF_ = TModeloCTe::moCTe;
    int modeloDFCodigo_ = 57;
    TVersaoCTe versaoDF_ = TVersaoCTe::ve400;
};

class TArquivosConfCTe : public TArquivosConf
{
public:
    explicit TArquivosConfCTe(TConfiguracoes *owner) : TArquivosConf(owner), owner_(owner) {}

    bool EmissaoPathCTe = false; // folders by the document's issue date instead of today
    bool SalvarEvento = false;
    bool SalvarApenasCTeProcessados = false;
    bool NormatizarMunicipios = false;
    QString PathCTe;    // empty: PathSalvar
    QString PathInu;    // empty: PathSalvar
    QString PathEvento; // empty: PathSalvar
    QString PathArquivoMunicipios;

    // Folders (created when missing) of document files: model 0 names the component's model
    // ("CTe" without a component), 57 "CTe", 64 "GTVe", 67 "CTeOS", any other number nothing.
    QString GetPathCTe(const QDateTime &data = QDateTime(), const QString &cnpj = QString(),
                       const QString &ie = QString(), int modelo = 0);
    // Of voiding files (literal "Inu") and of event files (literal "Evento", then with
    // AdicionarLiteral the event type's own literal as one more folder).
    QString GetPathInu(const QString &cnpj = QString(), const QString &ie = QString(),
                       const QDateTime &data = QDateTime());
    QString GetPathEvento(TTipoEventoDFe tipoEvento, const QString &cnpj = QString(),
                          const QString &ie = QString(), const QDateTime &data = QDateTime());

    // The core's keys, then the eight CT-e keys in section "CTe" (switches, then folders).
    void SalvarNoIni(TCustomIniFile &ini) override;
    void CarregarDoIni(TCustomIniFile &ini) override;

private:
    TConfiguracoes *owner_;
};

class TConfiguracoesCTe : public TConfiguracoes
{
public:
    // SecaoIni "CTe"; the web-service table's built-in resource "FisCTeServicos". The owner,
    // when given, must be a document component (the core's rule).
    explicit TConfiguracoesCTe(QObject *owner = nullptr);

    TGeralConfCTe &Geral() { return static_cast<TGeralConfCTe &>(GeralConf()); }
    TArquivosConfCTe &Arquivos() { return static_cast<TArquivosConfCTe &>(ArquivosConf()); }
    TWebServicesConf &WebServices() { return WebServicesConf(); }
    TCertificadosConf &Certificados() { return CertificadosConf(); }
    TRespTecConf &RespTec() { return RespTecConf(); }

protected:
    std::unique_ptr<TGeralConf> CriarGeralConf() override;
    std::unique_ptr<TArquivosConf> CriarArquivosConf() override;
};

} // namespace fiscte
