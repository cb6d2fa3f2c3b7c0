/*
 * Builds an NF-e component and its DANFE with fixed defaults, then lays the company's settings
 * over them on request. Configurar reopens the row of the shared TDMConfig before applying it. A
 * setting the component refuses becomes an exception here, and the settings applied before it stay
 * in place.
 */
#include "invoicing/nfe/DMFisNFE.h"
#include "invoicing/nfe/ConfiguracaoNFe.h"
#include "invoicing/nfe/DMConfig.h"

#include "core/data/Sessao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

TDMFisNFE::TDMFisNFE(TDMConfig &config)
    : QObject(nullptr)
    , FisNFe1(new TFisNFe(this))
    , FisNFeDANFeRL1(new TFisNFeDANFeRL(this))
    , config_(config)
{
    FisNFe1->setObjectName(QStringLiteral("FisNFe1"));
    FisNFeDANFeRL1->setObjectName(QStringLiteral("FisNFeDANFeRL1"));
    TConfiguracoesNFe &conf = FisNFe1->Configuracoes();
    conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    conf.Geral().SetFormatoAlerta(
        QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    conf.Geral().ValidarDigest = false;
    // A starting value: Configurar replaces it with conf_nfe_uf.
    conf.WebServices().SetUF(QStringLiteral("SP"));
    conf.WebServices().AguardarConsultaRet = 0;
    conf.WebServices().QuebradeLinha = QStringLiteral("|");
    conf.RespTec().IdCSRT = 0;
    FisNFe1->SetDANFE(FisNFeDANFeRL1);
    FisNFeDANFeRL1->MargemInferior = 0.7;
    FisNFeDANFeRL1->MargemSuperior = 0.7;
    FisNFeDANFeRL1->MargemEsquerda = 0.7;
    FisNFeDANFeRL1->MargemDireita = 0.7;
    TCasasDecimais &casas = FisNFeDANFeRL1->CasasDecimais();
    casas.Formato = TDetFormato::tdetInteger;
    casas.SetqCom(2);
    casas.SetvUnCom(2);
    casas.MaskqCom = QStringLiteral(",0.00");
    casas.MaskvUnCom = QStringLiteral(",0.00");
    FisNFeDANFeRL1->ExibeCampoFatura = false;
}

// The component and the DANFE are children and go with QObject's destructor; config_ is only
// borrowed.
TDMFisNFE::~TDMFisNFE() = default;

void TDMFisNFE::Configurar()
{
    // TDMConfig is shared, so this also moves its QConf to the session's company for whoever else
    // reads it.
    config_.CarregarEmpresa(Sessao.CodigoEmpresa);
    AplicaConfiguracaoNFe(*FisNFe1, *FisNFeDANFeRL1, *config_.QConf,
                          [](const QString &texto) { throw Exception(texto); });
}
