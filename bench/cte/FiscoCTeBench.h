#pragma once

// What the CT-e benchmarks against the tax-authority mock share: the component set up for the
// mock over TLS with the test client certificate.

#include "documents/cte/component/FisCTe.h"
#include "testsupport/TestPki.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace fiscte {

// Layout `versao`, SP in homologation, a 30 s timeout, the service addresses of `params`
// (the services table's lines), the files under `pasta` with an empty schema folder (the address
// lookup reads it for the version; none of its schemas matter) and nothing saved.
inline void ConfigurarCTeContraFisco(TFisCTe &cte, const QString &pasta, TVersaoCTe versao,
                                     const QStringList &params)
{
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    conf.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    conf.Geral().SetVersaoDF(versao);
    conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
    conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
    conf.WebServices().SetUF(QStringLiteral("SP"));
    conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
    conf.WebServices().SetTimeOut(30000);
    conf.WebServices().Params = params;
    conf.Arquivos().SetPathSalvar(pasta);
    QDir(pasta).mkdir(QStringLiteral("schemas"));
    QFile vazio(QDir(pasta).filePath(QStringLiteral("schemas/outro_v1.00.xsd")));
    vazio.open(QIODevice::WriteOnly);
    conf.Arquivos().SetPathSchemas(QDir(pasta).filePath(QStringLiteral("schemas")));
    conf.Arquivos().Salvar = false;
    conf.Geral().Salvar = false;
    cte.SSL().SetPastaCA(PkiTeste().PastaCA);
}

} // namespace fiscte
