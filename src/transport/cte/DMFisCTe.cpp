/*
 * Builds the CT-e component and its DACTE printer as children of this module, gives the component
 * its starting settings and links the two; the destructor undoes that link while both still exist.
 */
#include "transport/cte/DMFisCTe.h"

#include "documents/cte/component/FisCTe.h"
#include "documents/cte/dacte/FisCTeDACTeRL.h"

using namespace fiscte;

TDMFisCTe::TDMFisCTe(QObject *owner) : QObject(owner)
{
    // Parented to the module, so Qt deletes it after the destructor body has run; both pointers
    // are therefore still valid there.
    FisCTe1 = new TFisCTe(this);
    FisCTe1->setObjectName(QStringLiteral("FisCTe1"));
    TConfiguracoesCTe &conf = FisCTe1->Configuracoes();
    conf.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    conf.Geral().SetSSLHttpLib(TSSLHttpLib::httpIndy);
    conf.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    conf.Geral().SetFormatoAlerta(
        QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    conf.WebServices().SetUF(QStringLiteral("SP"));
    conf.WebServices().AguardarConsultaRet = 0;
    conf.WebServices().QuebradeLinha = QStringLiteral("|");
    conf.RespTec().IdCSRT = 0;

    FisCTeDACTe1 = new TFisCTeDACTeRL(this);
    FisCTeDACTe1->setObjectName(QStringLiteral("FisCTeDACTe1"));
    FisCTe1->SetDACTE(FisCTeDACTe1);
}

TDMFisCTe::~TDMFisCTe()
{
    // Unlinked before either goes, whatever the order of the children.
    FisCTe1->SetDACTE(nullptr);
}
