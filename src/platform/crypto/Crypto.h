#pragma once

// Certificates, digests and signatures on OpenSSL 3. The "default" and "legacy" providers are
// loaded once per process (PKCS#12 files made by older tools are encrypted with RC2-40, which
// only the legacy provider knows).

#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// Loads the providers once (thread-safe); every routine of this module calls it.
void InicializaOpenSSL();

// A failure of this module; Kind() tells the cases apart without reading the text.
class ECryptoError : public Exception
{
public:
    enum class TKind {
        SenhaIncorreta,  // "Senha do certificado digital incorreta."
        ArquivoInvalido, // "Arquivo de certificado digital inválido."
        SemChavePrivada, // "Certificado digital sem chave privada."
        Outro
    };
    explicit ECryptoError(const QString &message, TKind kind = TKind::Outro);
    TKind Kind() const { return kind_; }
    QString ClassName() const override;

private:
    TKind kind_;
};

enum class TAlgoritmoDigest { MD5, SHA1, SHA256, SHA512 };

QByteArray CalcularDigest(const QByteArray &dados, TAlgoritmoDigest algoritmo);

// An X.509 certificate, with its private key when it came from a PKCS#12 file that held one.
class TCertificadoDigital
{
public:
    TCertificadoDigital();
    ~TCertificadoDigital();
    TCertificadoDigital(TCertificadoDigital &&) noexcept;
    TCertificadoDigital &operator=(TCertificadoDigital &&) noexcept;
    TCertificadoDigital(const TCertificadoDigital &) = delete;
    TCertificadoDigital &operator=(const TCertificadoDigital &) = delete;

    // A PKCS#12 file in memory opened with its password. Raises ECryptoError: SenhaIncorreta,
    // ArquivoInvalido (damaged, not PKCS#12, no certificate) or SemChavePrivada (when
    // exigirChave and the file holds no key matching its certificate).
    static TCertificadoDigital DePkcs12(const QByteArray &pfx, const QString &senha,
                                        bool exigirChave = true);
    // A certificate in DER or PEM (no key). Raises ECryptoError ArquivoInvalido.
    static TCertificadoDigital DeCertificado(const QByteArray &derOuPem);

    bool Vazio() const { return cert_ == nullptr; }
    bool TemChavePrivada() const { return key_ != nullptr; }

    QByteArray Der() const;
    QByteArray Pem() const;
    // The private key as unencrypted PKCS#8 PEM (for the TLS client of this process only).
    QByteArray ChavePrivadaPem() const;
    // The authorities' certificates the PKCS#12 file carried, PEM, one after the other.
    QByteArray CadeiaPem() const { return cadeiaPem_; }

    // "CN=…, OU=…, O=…, C=BR": most specific part first, values in UTF-8.
    QString Subject() const;
    QString Issuer() const;
    QString NumeroSerieHex() const;   // upper-case hexadecimal
    QDateTime InicioValidade() const; // UTC
    QDateTime FimValidade() const;    // UTC
    QByteArray ThumbprintSha1() const;

    // The RSA (PKCS#1 v1.5) or EC signature of the data with the private key.
    QByteArray Assinar(const QByteArray &dados, TAlgoritmoDigest algoritmo) const;
    // Whether assinatura is a signature of dados by this certificate's key.
    bool VerificarAssinatura(const QByteArray &dados, const QByteArray &assinatura,
                             TAlgoritmoDigest algoritmo) const;

    // Whether this certificate chains to an authority of the trusted store (PEM files of
    // pastaCA named by subject hash, as "openssl rehash" names them, and the PEM file
    // arquivoCA; never the system's store) with every certificate of the chain valid at
    // instante; intermediarios (DER) may supply authorities between them. False with a
    // Portuguese reason in erro; a store without any authority refuses every certificate.
    bool VerificarCadeia(const QString &pastaCA, const QString &arquivoCA,
                         const QDateTime &instante, QString &erro,
                         const QList<QByteArray> &intermediarios = {}) const;

    X509 *Handle() const { return cert_; }
    EVP_PKEY *Chave() const { return key_; }

private:
    X509 *cert_ = nullptr;
    EVP_PKEY *key_ = nullptr;
    QByteArray cadeiaPem_;
};
