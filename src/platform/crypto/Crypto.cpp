/*
 * Computes digests, loads certificates from PKCS#12, DER or PEM, signs and verifies data, and
 * checks a certificate's chain, all through OpenSSL. The two loaders fill a TCertificadoDigital,
 * which owns its certificate and key from then on; its readers give an empty result when there is
 * nothing to read. Loading, digest and signing failures raise ECryptoError, while the two
 * verifications answer false. OpenSSL keeps an error queue per thread, so the failure paths clear
 * it to keep old errors from being taken for those of a later call.
 */
#include "platform/crypto/Crypto.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTimeZone>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <mutex>

namespace {

// The result points to a static object of OpenSSL and is never freed. A value outside the
// enumeration falls through to SHA-1.
const EVP_MD *Md(TAlgoritmoDigest algoritmo)
{
    switch (algoritmo) {
    case TAlgoritmoDigest::MD5:
        return EVP_md5();
    case TAlgoritmoDigest::SHA1:
        return EVP_sha1();
    case TAlgoritmoDigest::SHA256:
        return EVP_sha256();
    case TAlgoritmoDigest::SHA512:
        return EVP_sha512();
    }
    return EVP_sha1();
}

// BIO_get_mem_data only lends a pointer into the BIO's buffer, so the bytes are copied before the
// BIO is freed.
QByteArray LerBio(BIO *bio)
{
    char *dados = nullptr;
    const long tamanho = BIO_get_mem_data(bio, &dados);
    return QByteArray(dados, static_cast<qsizetype>(tamanho));
}

// Owns a memory BIO and frees it on every exit, exceptions included. Built from bytes it reads
// them in place, without a copy, so the array must outlive it. Copying is deleted because two
// owners would free the same BIO.
struct TBio
{
    BIO *bio;
    TBio() : bio(BIO_new(BIO_s_mem())) {}
    explicit TBio(const QByteArray &dados)
        : bio(BIO_new_mem_buf(dados.constData(), static_cast<int>(dados.size())))
    {
    }
    ~TBio() { BIO_free(bio); }
    TBio(const TBio &) = delete;
    TBio &operator=(const TBio &) = delete;
};

QString TextoNome(const X509_NAME *nome)
{
    QStringList partes;
    // Certificates usually store the country first and the CN last, so walking backwards turns
    // C=BR, O=X, CN=Y into "CN=Y, O=X, C=BR".
    for (int i = X509_NAME_entry_count(nome) - 1; i >= 0; --i) {
        const X509_NAME_ENTRY *entrada = X509_NAME_get_entry(nome, i);
        const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entrada));
        QString chave;
        if (nid == NID_commonName)
            chave = QStringLiteral("CN");
        else if (nid == NID_organizationalUnitName)
            chave = QStringLiteral("OU");
        else if (nid == NID_organizationName)
            chave = QStringLiteral("O");
        else if (nid == NID_countryName)
            chave = QStringLiteral("C");
        else if (nid == NID_stateOrProvinceName)
            chave = QStringLiteral("S");
        else if (nid == NID_localityName)
            chave = QStringLiteral("L");
        else if (nid == NID_pkcs9_emailAddress)
            chave = QStringLiteral("E");
        else if (nid != NID_undef)
            chave = QString::fromLatin1(OBJ_nid2sn(nid));
        else
            chave = QStringLiteral("OID");
        // OpenSSL allocates this buffer, so it must go back through OPENSSL_free. A negative
        // length means failure: the part then keeps its key with an empty value.
        unsigned char *utf8 = nullptr;
        const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entrada));
        QString valor;
        if (n >= 0) {
            valor = QString::fromUtf8(reinterpret_cast<const char *>(utf8), n);
            OPENSSL_free(utf8);
        }
        partes << chave + u'=' + valor;
    }
    return partes.join(QStringLiteral(", "));
}

QDateTime DataAsn1(const ASN1_TIME *tempo)
{
    struct tm t = {};
    if (tempo == nullptr || ASN1_TIME_to_tm(tempo, &t) != 1)
        return QDateTime();
    // struct tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2. A
    // missing or unreadable time has already returned an invalid QDateTime.
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                     QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
}

// The CN of a name, else the whole name.
QString NomeComum(const X509_NAME *nome)
{
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i < 0)
        return TextoNome(nome);
    // A CN that can't be converted to UTF-8 falls back to the whole name, just as a missing one
    // does.
    unsigned char *utf8 = nullptr;
    const int n =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
    if (n < 0)
        return TextoNome(nome);
    QString valor = QString::fromUtf8(reinterpret_cast<const char *>(utf8), n);
    OPENSSL_free(utf8);
    return valor;
}

QString DataHoraTexto(const QDateTime &instante)
{
    return instante.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace

void InicializaOpenSSL()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
        // Loading one provider by hand stops the automatic loading of "default": load both.
        OSSL_PROVIDER_load(nullptr, "default");
        // The results aren't checked: without the legacy provider the rest still works, and only
        // files that need its algorithms fail later. The handles aren't kept, since nothing
        // unloads the providers.
        OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
    });
}

ECryptoError::ECryptoError(const QString &message, TKind kind) : Exception(message), kind_(kind) {}

QString ECryptoError::ClassName() const
{
    return QStringLiteral("ECryptoError");
}

QByteArray CalcularDigest(const QByteArray &dados, TAlgoritmoDigest algoritmo)
{
    InicializaOpenSSL();
    // The buffer fits the longest digest OpenSSL has; n receives the real length, such as 20 for
    // SHA-1 or 32 for SHA-256. The result is raw bytes, not hexadecimal.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(dados.constData(), static_cast<size_t>(dados.size()), md, &n, Md(algoritmo),
                   nullptr) != 1) {
        ERR_clear_error();
        throw ECryptoError(QStringLiteral("Falha ao calcular o resumo criptográfico."));
    }
    return QByteArray(reinterpret_cast<const char *>(md), static_cast<qsizetype>(n));
}

TCertificadoDigital::TCertificadoDigital() = default;

// Both free functions accept null, so empty and moved-from objects need no test.
TCertificadoDigital::~TCertificadoDigital()
{
    X509_free(cert_);
    EVP_PKEY_free(key_);
}

TCertificadoDigital::TCertificadoDigital(TCertificadoDigital &&o) noexcept
    : cert_(o.cert_), key_(o.key_), cadeiaPem_(std::move(o.cadeiaPem_))
{
    o.cert_ = nullptr;
    o.key_ = nullptr;
}

// The old handles are freed before the new ones are taken, so without the self test an object
// assigned to itself would lose its own. Clearing the source keeps its destructor from freeing
// them a second time.
TCertificadoDigital &TCertificadoDigital::operator=(TCertificadoDigital &&o) noexcept
{
    if (this != &o) {
        X509_free(cert_);
        EVP_PKEY_free(key_);
        cert_ = o.cert_;
        key_ = o.key_;
        cadeiaPem_ = std::move(o.cadeiaPem_);
        o.cert_ = nullptr;
        o.key_ = nullptr;
    }
    return *this;
}

// Decodes the container, tests the password, then extracts the contents. Testing the password on
// its own, before PKCS12_parse, is what lets a wrong password be told from a damaged file.
TCertificadoDigital TCertificadoDigital::DePkcs12(const QByteArray &pfx, const QString &senha,
                                                  bool exigirChave)
{
    InicializaOpenSSL();
    const QString invalido = QStringLiteral("Arquivo de certificado digital inválido.");
    TBio entrada(pfx);
    PKCS12 *p12 = d2i_PKCS12_bio(entrada.bio, nullptr);
    if (p12 == nullptr) {
        ERR_clear_error();
        throw ECryptoError(invalido, ECryptoError::TKind::ArquivoInvalido);
    }
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> guarda(p12, &PKCS12_free);
    QByteArray pass = senha.toUtf8();
    const char *senhaC = pass.constData();
    // A file without a MAC offers nothing to test the password against; a wrong one then surfaces
    // in PKCS12_parse as ArquivoInvalido.
    if (PKCS12_mac_present(p12)) {
        if (PKCS12_verify_mac(p12, senhaC, static_cast<int>(pass.size())) != 1) {
            // An empty password may have been stored as "no password".
            if (!pass.isEmpty() || PKCS12_verify_mac(p12, nullptr, 0) != 1) {
                ERR_clear_error();
                throw ECryptoError(QStringLiteral("Senha do certificado digital incorreta."),
                                   ECryptoError::TKind::SenhaIncorreta);
            }
            // The parse below must use the same form of "no password" that the MAC accepted.
            senhaC = nullptr;
        }
    }
    EVP_PKEY *key = nullptr;
    X509 *cert = nullptr;
    STACK_OF(X509) *ca = nullptr;
    if (PKCS12_parse(p12, senhaC, &key, &cert, &ca) != 1) {
        ERR_clear_error();
        throw ECryptoError(invalido, ECryptoError::TKind::ArquivoInvalido);
    }
    if (cert == nullptr && ca != nullptr && sk_X509_num(ca) > 0) {
        // Without a key the file's own certificate is among the others: the first that is not
        // an authority (else the first).
        int escolhido = 0;
        for (int i = 0; i < sk_X509_num(ca); ++i)
            if (X509_check_ca(sk_X509_value(ca, i)) == 0) {
                escolhido = i;
                break;
            }
        // Deleting from the stack hands the certificate over, so it is neither written to the
        // chain below nor freed with it.
        cert = sk_X509_delete(ca, escolhido);
    }
    // From here the object owns both handles, so any later throw releases them.
    TCertificadoDigital resultado;
    resultado.cert_ = cert;
    resultado.key_ = key;
    if (ca != nullptr) {
        TBio saida;
        for (int i = 0; i < sk_X509_num(ca); ++i)
            PEM_write_bio_X509(saida.bio, sk_X509_value(ca, i));
        resultado.cadeiaPem_ = LerBio(saida.bio);
        sk_X509_pop_free(ca, X509_free);
    }
    if (cert == nullptr)
        throw ECryptoError(invalido, ECryptoError::TKind::ArquivoInvalido);
    // A key that doesn't belong to the certificate is dropped. The pointer must be cleared as
    // well, or the destructor would free it again. With exigirChave this ends in SemChavePrivada;
    // without it the certificate is returned alone.
    if (key != nullptr && X509_check_private_key(cert, key) != 1) {
        ERR_clear_error();
        EVP_PKEY_free(resultado.key_);
        resultado.key_ = nullptr;
    }
    if (exigirChave && resultado.key_ == nullptr)
        throw ECryptoError(QStringLiteral("Certificado digital sem chave privada."),
                           ECryptoError::TKind::SemChavePrivada);
    return resultado;
}

TCertificadoDigital TCertificadoDigital::DeCertificado(const QByteArray &derOuPem)
{
    InicializaOpenSSL();
    X509 *cert = nullptr;
    // The marker may stand anywhere, so text before the PEM block is accepted; only the first
    // certificate is read.
    if (derOuPem.contains("-----BEGIN")) {
        TBio entrada(derOuPem);
        cert = PEM_read_bio_X509(entrada.bio, nullptr, nullptr, nullptr);
    } else {
        // d2i_X509 moves the pointer it is given past what it read, hence the separate variable.
        const auto *p = reinterpret_cast<const unsigned char *>(derOuPem.constData());
        cert = d2i_X509(nullptr, &p, static_cast<long>(derOuPem.size()));
    }
    if (cert == nullptr) {
        ERR_clear_error();
        throw ECryptoError(QStringLiteral("Arquivo de certificado digital inválido."),
                           ECryptoError::TKind::ArquivoInvalido);
    }
    TCertificadoDigital resultado;
    resultado.cert_ = cert;
    return resultado;
}

QByteArray TCertificadoDigital::Der() const
{
    if (cert_ == nullptr)
        return QByteArray();
    // A null buffer makes i2d_X509 allocate one of the right size, which is freed here after the
    // copy.
    unsigned char *buffer = nullptr;
    const int n = i2d_X509(cert_, &buffer);
    if (n <= 0)
        return QByteArray();
    QByteArray der(reinterpret_cast<const char *>(buffer), n);
    OPENSSL_free(buffer);
    return der;
}

QByteArray TCertificadoDigital::Pem() const
{
    if (cert_ == nullptr)
        return QByteArray();
    TBio saida;
    PEM_write_bio_X509(saida.bio, cert_);
    return LerBio(saida.bio);
}

QByteArray TCertificadoDigital::ChavePrivadaPem() const
{
    if (key_ == nullptr)
        return QByteArray();
    // The null cipher leaves the key unencrypted, so callers must treat the returned bytes as a
    // secret.
    TBio saida;
    PEM_write_bio_PrivateKey(saida.bio, key_, nullptr, nullptr, 0, nullptr, nullptr);
    return LerBio(saida.bio);
}

QString TCertificadoDigital::Subject() const
{
    return cert_ ? TextoNome(X509_get_subject_name(cert_)) : QString();
}

QString TCertificadoDigital::Issuer() const
{
    return cert_ ? TextoNome(X509_get_issuer_name(cert_)) : QString();
}

QString TCertificadoDigital::NumeroSerieHex() const
{
    if (cert_ == nullptr)
        return QString();
    // Serial numbers can have 20 bytes, too many for a built-in integer, so the conversion goes
    // through a BIGNUM. BN_bn2hex writes whole bytes: 10 becomes "0A".
    BIGNUM *bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert_), nullptr);
    char *hex = BN_bn2hex(bn);
    QString texto = QString::fromLatin1(hex).toUpper();
    OPENSSL_free(hex);
    BN_free(bn);
    return texto;
}

QDateTime TCertificadoDigital::InicioValidade() const
{
    return cert_ ? DataAsn1(X509_get0_notBefore(cert_)) : QDateTime();
}

QDateTime TCertificadoDigital::FimValidade() const
{
    return cert_ ? DataAsn1(X509_get0_notAfter(cert_)) : QDateTime();
}

// The digest is taken over the DER form, so it is the same whether the certificate was loaded from
// PEM or DER. It is 20 raw bytes.
QByteArray TCertificadoDigital::ThumbprintSha1() const
{
    return cert_ ? CalcularDigest(Der(), TAlgoritmoDigest::SHA1) : QByteArray();
}

QByteArray TCertificadoDigital::Assinar(const QByteArray &dados, TAlgoritmoDigest algoritmo) const
{
    if (key_ == nullptr)
        throw ECryptoError(QStringLiteral("Certificado digital sem chave privada."),
                           ECryptoError::TKind::SemChavePrivada);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t tamanho = 0;
    // With a null output EVP_DigestSign only reports the largest size the signature may have; the
    // second call signs into a buffer of that size.
    if (EVP_DigestSignInit(ctx.get(), nullptr, Md(algoritmo), nullptr, key_) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &tamanho,
                       reinterpret_cast<const unsigned char *>(dados.constData()),
                       static_cast<size_t>(dados.size())) != 1) {
        ERR_clear_error();
        throw ECryptoError(QStringLiteral("Falha ao assinar com o certificado digital."));
    }
    QByteArray assinatura(static_cast<qsizetype>(tamanho), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(assinatura.data()), &tamanho,
                       reinterpret_cast<const unsigned char *>(dados.constData()),
                       static_cast<size_t>(dados.size())) != 1) {
        ERR_clear_error();
        throw ECryptoError(QStringLiteral("Falha ao assinar com o certificado digital."));
    }
    // An EC signature may be shorter than the maximum, for example 70 bytes out of 72 on P-256;
    // the unused tail must not be returned.
    assinatura.resize(static_cast<qsizetype>(tamanho));
    return assinatura;
}

bool TCertificadoDigital::VerificarAssinatura(const QByteArray &dados, const QByteArray &assinatura,
                                              TAlgoritmoDigest algoritmo) const
{
    if (cert_ == nullptr)
        return false;
    EVP_PKEY *publica = X509_get0_pubkey(cert_);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Only 1 means a match; 0 for a wrong signature and negative values for errors both count as
    // false. The public key is borrowed from the certificate and isn't freed.
    const bool ok =
        EVP_DigestVerifyInit(ctx.get(), nullptr, Md(algoritmo), nullptr, publica) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(assinatura.constData()),
                         static_cast<size_t>(assinatura.size()),
                         reinterpret_cast<const unsigned char *>(dados.constData()),
                         static_cast<size_t>(dados.size())) == 1;
    ERR_clear_error();
    return ok;
}

bool TCertificadoDigital::VerificarCadeia(const QString &pastaCA, const QString &arquivoCA,
                                          const QDateTime &instante, QString &erro,
                                          const QList<QByteArray> &intermediarios) const
{
    erro.clear();
    InicializaOpenSSL();
    if (cert_ == nullptr) {
        erro = QStringLiteral("Certificado da assinatura ausente.");
        return false;
    }
    // A new store is empty and no default paths are added, so trust comes only from the two
    // arguments.
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(),
                                                                  &X509_STORE_free);
    bool temAutoridade = false;
    // Adding a folder doesn't read it: OpenSSL looks for files by hash during verification. An
    // empty folder would therefore be accepted, so its files are checked for here.
    if (!pastaCA.isEmpty() && !QDir(pastaCA).entryList(QDir::Files).isEmpty()) {
        X509_LOOKUP *lookup = X509_STORE_add_lookup(store.get(), X509_LOOKUP_hash_dir());
        temAutoridade =
            lookup != nullptr && X509_LOOKUP_add_dir(lookup, QFile::encodeName(pastaCA).constData(),
                                                     X509_FILETYPE_PEM) == 1;
    }
    if (!arquivoCA.isEmpty() && QFile::exists(arquivoCA) &&
        X509_STORE_load_file(store.get(), QFile::encodeName(arquivoCA).constData()) == 1)
        temAutoridade = true;
    ERR_clear_error();
    if (!temAutoridade) {
        erro = QStringLiteral("Nenhuma autoridade certificadora confiável instalada (pasta "
                              "\"%1\"): o certificado da assinatura não pode ser conferido.")
                   .arg(pastaCA);
        return false;
    }
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509) *)> cadeia(
        sk_X509_new_null(), [](STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); });
    // Bytes that don't decode are skipped. These certificates only help to build the path; the
    // trust must still come from the store.
    for (const QByteArray &der : intermediarios) {
        const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
        if (X509 *c = d2i_X509(nullptr, &p, static_cast<long>(der.size())))
            sk_X509_push(cadeia.get(), c);
    }
    ERR_clear_error();
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(),
                                                                        &X509_STORE_CTX_free);
    // The context only refers to the store and the chain. Both are declared before it, so they are
    // destroyed after it.
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), cert_, cadeia.get()) != 1) {
        ERR_clear_error();
        erro = QStringLiteral("Falha ao conferir a cadeia do certificado da assinatura.");
        return false;
    }
    // An invalid instante means now. The time must be set before the verification, so that a
    // certificate expired today can still pass for a signature made while it was valid.
    const QDateTime quando = instante.isValid() ? instante : QDateTime::currentDateTimeUtc();
    X509_STORE_CTX_set_time(ctx.get(), 0, static_cast<time_t>(quando.toSecsSinceEpoch()));
    const bool ok = X509_verify_cert(ctx.get()) == 1;
    const int codigo = X509_STORE_CTX_get_error(ctx.get());
    // The context lends the certificate at which the check stopped; without one the message speaks
    // of our own.
    X509 *falho = X509_STORE_CTX_get_current_cert(ctx.get());
    if (falho == nullptr)
        falho = cert_;
    // Depth 0 is this certificate, and higher depths are the authorities above it.
    const bool doProprio = X509_STORE_CTX_get_error_depth(ctx.get()) == 0;
    ERR_clear_error();
    if (ok)
        return true;
    const QString quem = doProprio ? QStringLiteral("O certificado da assinatura (%1)")
                                         .arg(NomeComum(X509_get_subject_name(falho)))
                                   : QStringLiteral("O certificado da autoridade %1")
                                         .arg(NomeComum(X509_get_subject_name(falho)));
    // Groups OpenSSL's codes by the explanation the user needs; the remaining ones show their
    // number.
    switch (codigo) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        erro = QStringLiteral("%1 não era válido em %2 (validade de %3 a %4).")
                   .arg(quem, DataHoraTexto(quando),
                        DataHoraTexto(DataAsn1(X509_get0_notBefore(falho))),
                        DataHoraTexto(DataAsn1(X509_get0_notAfter(falho))));
        break;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        erro = QStringLiteral("%1 não foi emitido por uma autoridade certificadora confiável "
                              "(emissor: %2).")
                   .arg(quem, NomeComum(X509_get_issuer_name(falho)));
        break;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        erro = QStringLiteral("%1 não confere com a autoridade que o teria emitido (%2).")
                   .arg(quem, NomeComum(X509_get_issuer_name(falho)));
        break;
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
        erro = QStringLiteral("%1 não pode emitir certificados: a cadeia da assinatura é "
                              "inválida.")
                   .arg(quem);
        break;
    default:
        erro = QStringLiteral("%1 foi recusado na conferência da cadeia (código %2).")
                   .arg(quem)
                   .arg(codigo);
        break;
    }
    return false;
}
