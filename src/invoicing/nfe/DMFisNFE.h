#pragma once

// TDMFisNFE: the NF-e component of the service notes' NF-e (FisNFe1 with its DANFE
// FisNFeDANFeRL1), configured from the company's settings of a TDMConfig and the program's
// .ini. Our signer on OpenSSL and libcurl take the place of the Windows libraries.

#include <QObject>

class TDMConfig;
class TFisNFe;
class TFisNFeDANFeRL;

class TDMFisNFE : public QObject
{
public:
    // Created without owner; `config` must outlive the module.
    explicit TDMFisNFE(TDMConfig &config);
    ~TDMFisNFE() override;

    TFisNFe *FisNFe1;               // child of this module
    TFisNFeDANFeRL *FisNFeDANFeRL1; // child of this module, the DANFE of FisNFe1

    // The company's conf row and the .ini (TDMNFe::ArquivoIni) into the component; an emission
    // form, environment or orientation the component does not know raises its text ("Não foi
    // possivel encontrar …"). The schemas are the official ones of the program folder
    // ("Schemas", the component's default).
    void Configurar();

    TDMConfig &Config() const { return config_; }

private:
    TDMConfig &config_;
};
