#pragma once

// The NF-e component's configuration from the company's `conf` row and the program's .ini,
// shared by the modules that issue NF-e inside the program (TDMNFe for invoices, TDMFisNFE for
// service notes).

#include <QString>

#include <functional>

class TDataSet;
class TFisNFe;
class TFisNFeDANFeRL;

// What the .ini says of the NF-e: [WebService] Ambiente, [DANFE] Orientacao, FormaEmissao and
// num_copias (the indices as written, a text that is no number read as 0).
struct TIniNFe
{
    int Ambiente = 0;
    int Orientacao = 0;
    int FormaEmissao = 0;
    QString NumeroCopias;
};

// Sets the component and its DANFE from `conf` (a row with conf_cert_num_serie,
// conf_dir_arq_xml, conf_dir_arq_pdf, conf_nfe_uf, conf_arq_logo) and the .ini
// (TDMNFe::ArquivoIni): the certificate (its serial number, and the installation's
// [Certificado] ArquivoPFX and Senha on OpenSSL), the emission form, the XML folder with saving
// on, the state and environment of the web services, the company's site and e-mail, the PDF
// folder, the logo and the DANFE's orientation. An emission form, environment or orientation
// the .ini gives that the component does not know goes to `recusa` with its text ("Não foi
// possivel encontrar …") and leaves the setting as it was: the caller shows it and goes on, or
// raises it.
TIniNFe AplicaConfiguracaoNFe(TFisNFe &nfe, TFisNFeDANFeRL &danfe, TDataSet &conf,
                              const std::function<void(const QString &)> &recusa);
