#pragma once

// A document component set up for the tax-authority mock over TLS: OpenSSL for the crypto and
// HTTP, the test PKI's client certificate (pfx, the valid one unless given) and CA, SP.

#include "documents/core/FisDFe.h"
#include "testsupport/TestPki.h"

inline void ConfigurarDFeContraFisco(TFisDFe &dfe, const QString &pfx = PkiTeste().Pfx)
{
    TConfiguracoes &conf = dfe.Configuracoes();
    conf.GeralConf().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    conf.GeralConf().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    conf.CertificadosConf().SetArquivoPFX(pfx);
    conf.CertificadosConf().SetSenha(QString::fromLatin1(TTestPki::Senha));
    conf.WebServicesConf().SetUF(QStringLiteral("SP"));
    dfe.SSL().SetPastaCA(PkiTeste().PastaCA);
}
