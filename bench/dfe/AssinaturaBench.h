#pragma once

// The signer the signing benchmarks share: OpenSSL with our libxml2 signer, SHA-1, the test PKI's
// A1 certificate loaded once.

#include "documents/core/FisDFeSSL.h"
#include "testsupport/TestPki.h"

inline TDFeSSL &SslAssinaturaBench()
{
    static TDFeSSL *ssl = [] {
        auto *s = new TDFeSSL;
        s->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        s->SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        s->SetArquivoPFX(PkiTeste().Pfx);
        s->SetSenha(QString::fromLatin1(TTestPki::Senha));
        s->SetSSLDgst(TSSLDgst::dgstSHA1);
        s->CarregarCertificado();
        return s;
    }();
    return *ssl;
}
