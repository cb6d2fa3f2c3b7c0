#pragma once

// A supplier's NF-e file written at test time: the model prepared by the test, written by our
// own NF-e writer, signed with the supplier's test certificate and wrapped with its
// authorisation protocol into an nfeProc (valid against procNFe_v4.00.xsd).
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "testsupport/ArquivoTeste.h"
#include "testsupport/TestPki.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <functional>

// Writes the file at `caminho` (its bare signed NF-e beside it, ".nfe"); returns `caminho`.
inline QString EscreveNotaFornecedor(const QString &caminho, const QString &cnpjEmitente,
                                     const QString &destinatario,
                                     const std::function<void(TNFe &)> &preparar)
{
    TFisNFe componente;
    TConfiguracoesNFe &conf = componente.Configuracoes();
    conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    conf.Certificados().SetArquivoPFX(PkiTeste().PfxOutraRaiz);
    conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
    conf.Geral().Salvar = false;
    conf.Arquivos().Salvar = false;
    NotaFiscal &nota = *componente.NotasFiscais().Add();
    TNFe &n = nota.NFe();
    preparar(n);
    n.emit.CNPJCPF = cnpjEmitente;
    n.emit.xNome = QStringLiteral("OUTRA EMPRESA LTDA");
    n.dest.CNPJCPF = destinatario;
    n.dest.xNome = QStringLiteral("EMPRESA TESTE LTDA");
    nota.Assinar();
    const QString nfe = caminho + QStringLiteral(".nfe");
    GravaArquivoTeste(nfe, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                               nota.XMLAssinado());
    TProcNFe proc;
    proc.CaminhoNFe = nfe;
    proc.Versao = QStringLiteral("4.00");
    proc.tpAmb = TFisTipoAmbiente::taHomologacao;
    proc.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    proc.chNFe = nota.ChaveAcesso();
    proc.dhRecbto = QDateTime(QDate(2024, 12, 10), QTime(10, 5, 30));
    proc.nProt = QStringLiteral("135240000000077");
    proc.digVal = nota.NFe().Signature.DigestValue;
    proc.cStat = 100;
    proc.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    EXPECT_TRUE(proc.GerarNFeProc());
    GravaArquivoTeste(caminho, proc.Gerador.ArquivoFormatoXML);
    return caminho;
}
