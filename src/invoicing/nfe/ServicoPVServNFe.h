#pragma once

// TServicoPVServNFe: the NF-e of one service note (`serv` with its lines `servi`). It builds
// the document from the service tables, generates, signs, validates and stores it (the file
// under the installation folder and the key in `nfeserv`), sends it to the tax authority,
// records the protocol in `nfeserv`, prints the DANFE and saves its PDF, and hands the note to
// the effectivation (TServicoPVServEfetivar). It also queries the situation of a note already
// sent. Every progress line goes to OnMensagem; every failure is an exception with its text.

#include <QString>

#include <functional>
#include <memory>

class TDMConfig;
class TDMFisNFE;

class TServicoPVServNFe
{
public:
    // Creates the TDMConfig and a TDMFisNFE bound to it (not configured: ConfigurarComponente).
    TServicoPVServNFe();
    ~TServicoPVServNFe();

    // The service note (`servcod`) the operations work on.
    int CodigoServico = 0;
    // tipo 0 information, 1 failure, 3 success.
    std::function<void(const QString &mensagem, int tipo)> OnMensagem;

    TDMConfig &DMConfig() const { return *config_; }
    TDMFisNFE &DMFisNFE() const { return *fis_; }

    // TDMFisNFE::Configurar.
    void ConfigurarComponente();
    // Fires OnMensagem when assigned.
    void Informar(const QString &mensagem, int tipo) const;
    // TServicoPVServEfetivar of the note, reporting to OnMensagem.
    void Efetivar();

    // The note's NF-e built into the component's list (emptied first).
    void CarregarNota();
    // CarregarNota, then generated, signed, validated ("Gerando...", "Assinando...",
    // "Validando...") and stored (SalvarXML); "Arquivo Gerado".
    void GerarXML();
    // Each note of the list under confdirinst/XML_AUTOMATICO/<company>/<year>/<month>/ and its
    // key in the note's `nfeserv` row (written when missing); with conf_grava_xml_bd "S" the
    // XML text too.
    void SalvarXML();
    // GerarXML, then the status service, the batch and its receipt; each authorised note's
    // protocol recorded, its DANFE printed and saved, the note effectivated. A denied or
    // refused note is left as it is.
    void Enviar();
    // The DANFE of the note's stored file printed and saved as PDF.
    void Imprimir();
    // The note's situation at the authority recorded (a denial, or the authorisation followed
    // by the effectivation).
    void ConsultarSituacao();

    // The service statement: :0 the service note, :1 the company.
    static QString TextoSQLServico();

private:
    void GravarProtocolo(const QString &chave);

    std::unique_ptr<TDMConfig> config_;
    std::unique_ptr<TDMFisNFE> fis_;
};
