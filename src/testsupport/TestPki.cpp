/*
 * Builds a small certificate world for TLS and signature tests and hands out the paths of its
 * files. The first request in a process takes a lock, checks a marker file and, if that is out of
 * date, generates everything in a side folder that then replaces the current one. Generation
 * issues key and certificate pairs in memory, authorities first because the others are signed by
 * them, and writes them as PEM or PKCS#12. A separate helper checks signed XML against the local
 * authority with the xmlsec1 program.
 */
#include "testsupport/TestPki.h"
#include "testsupport/CaminhosTeste.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Part of the marker text: raise it when the generated files change, or folders already made today
// would be kept as they are.
constexpr const char *kVersao = "4";

void Exigir(bool ok, const char *o)
{
    if (!ok)
        throw std::runtime_error(std::string("TestPki: falha em ") + o);
}

// Owns both OpenSSL objects and frees them; null members are fine, which the empty pair in Gerar
// relies on. Pass it by reference, since a copy would free the same pointers twice.
struct TPar
{
    EVP_PKEY *chave = nullptr;
    X509 *cert = nullptr;
    ~TPar()
    {
        EVP_PKEY_free(chave);
        X509_free(cert);
    }
};

void Extensao(X509 *cert, X509 *emissor, int nid, const char *valor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context supplies the certificates from which values such as "hash" and "keyid:always"
    // are computed; plain values such as "CA:FALSE" do not need it.
    X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    Exigir(ext != nullptr, "extensão");
    // X509_add_ext stores its own copy, so the extension made here is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Appends the entries in the order C, O, CN. Order is part of a distinguished name, so changing it
// also changes the subject hash used for the CA folder.
void Nome(X509_NAME *nome, const QByteArray &cn, const QByteArray &o = "ICP-Brasil")
{
    X509_NAME_add_entry_by_txt(nome, "C", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(o.constData()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
}

enum class TUso { Autoridade, Servidor, Cliente };

// A certificate valid from inicio to fim days from now, signed by emissor (itself when null).
void Emitir(TPar &par, const QByteArray &cn, TUso uso, const TPar *emissor, long inicio, long fim,
            const char *san = nullptr)
{
    par.chave = EVP_RSA_gen(2048);
    Exigir(par.chave != nullptr, "chave RSA");
    par.cert = X509_new();
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(par.cert, 2);
    unsigned char serie[12];
    RAND_bytes(serie, sizeof serie);
    // Clearing the top bit keeps the serial at 12 bytes or fewer in DER: a first byte of 0xff
    // becomes 0x7f and needs no leading zero to stay positive.
    serie[0] &= 0x7f;
    BIGNUM *bn = BN_bin2bn(serie, sizeof serie, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(par.cert));
    BN_free(bn);
    // Offsets are seconds from now, so a start of -1 day makes the certificate valid already,
    // while an end of -1 makes it expired.
    X509_gmtime_adj(X509_getm_notBefore(par.cert), inicio * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(par.cert), fim * 86400L);
    Nome(X509_get_subject_name(par.cert), cn);
    // Without an issuer the certificate names itself, so its subject has to be filled in before
    // the issuer name is copied from it.
    X509 *certEmissor = emissor ? emissor->cert : par.cert;
    X509_set_issuer_name(par.cert, X509_get_subject_name(certEmissor));
    // The public key must be in place before the next step, because the subject key identifier is
    // a hash of it.
    X509_set_pubkey(par.cert, par.chave);
    Extensao(par.cert, certEmissor, NID_subject_key_identifier, "hash");
    if (emissor)
        Extensao(par.cert, certEmissor, NID_authority_key_identifier, "keyid:always");
    switch (uso) {
    case TUso::Autoridade:
        Extensao(par.cert, certEmissor, NID_basic_constraints, "critical,CA:TRUE");
        Extensao(par.cert, certEmissor, NID_key_usage, "critical,keyCertSign,cRLSign");
        break;
    case TUso::Servidor:
        Extensao(par.cert, certEmissor, NID_basic_constraints, "CA:FALSE");
        Extensao(par.cert, certEmissor, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        Extensao(par.cert, certEmissor, NID_ext_key_usage, "serverAuth");
        // Only this case reads san, so a caller asking for a server certificate must pass one.
        Extensao(par.cert, certEmissor, NID_subject_alt_name, san);
        break;
    case TUso::Cliente:
        Extensao(par.cert, certEmissor, NID_basic_constraints, "CA:FALSE");
        Extensao(par.cert, certEmissor, NID_key_usage,
                 "critical,digitalSignature,nonRepudiation,keyEncipherment");
        Extensao(par.cert, certEmissor, NID_ext_key_usage, "clientAuth,emailProtection");
        break;
    }
    // Signing comes last because the signature covers the fields and extensions set above; a later
    // change would invalidate it.
    Exigir(X509_sign(par.cert, emissor ? emissor->chave : par.chave, EVP_sha256()) > 0,
           "assinatura do certificado");
}

// Collects what an OpenSSL writer produces in memory. The bytes are copied into the result before
// BIO_free, since the pointer obtained from the BIO belongs to it.
QByteArray Bio(const std::function<void(BIO *)> &escrever)
{
    BIO *bio = BIO_new(BIO_s_mem());
    escrever(bio);
    char *dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    QByteArray texto(dados, static_cast<qsizetype>(n));
    BIO_free(bio);
    return texto;
}

// QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
// half-written target; commit also reports errors from the write before it.
void Gravar(const QString &arquivo, const QByteArray &dados)
{
    QSaveFile f(arquivo);
    Exigir(f.open(QIODevice::WriteOnly), "abrir arquivo");
    f.write(dados);
    Exigir(f.commit(), "gravar arquivo");
}

QByteArray CertPem(const TPar &p)
{
    return Bio([&](BIO *b) { PEM_write_bio_X509(b, p.cert); });
}

QByteArray ChavePem(const TPar &p)
{
    return Bio([&](BIO *b) {
        PEM_write_bio_PrivateKey(b, p.chave, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

// Packs certificate, issuer and, if comChave is set, the private key. Without the key the file
// still opens with the password but holds nothing to sign with.
QByteArray Pfx(const TPar &p, const TPar &ca, bool legado, bool comChave)
{
    STACK_OF(X509) *cadeia = sk_X509_new_null();
    // The stack only borrows the certificate: sk_X509_free below releases the stack and leaves
    // ca.cert to its owner.
    sk_X509_push(cadeia, ca.cert);
    PKCS12 *p12 = nullptr;
    if (legado) {
        // The iteration count of -1 makes PKCS12_create leave out the MAC, so that PKCS12_set_mac
        // can add one with SHA-1 instead of the library's default digest.
        p12 = PKCS12_create(TTestPki::Senha, "A1", comChave ? p.chave : nullptr, p.cert, cadeia,
                            NID_pbe_WithSHA1And3_Key_TripleDES_CBC, NID_pbe_WithSHA1And40BitRC2_CBC,
                            2048, -1, 0);
        Exigir(p12 != nullptr, "PKCS#12 legado");
        Exigir(PKCS12_set_mac(p12, TTestPki::Senha, -1, nullptr, 0, 2048, EVP_sha1()) == 1,
               "MAC SHA-1");
    } else {
        // Zeros select OpenSSL's own default ciphers and iteration counts.
        p12 = PKCS12_create(TTestPki::Senha, "A1", comChave ? p.chave : nullptr, p.cert, cadeia, 0,
                            0, 0, 0, 0);
    }
    sk_X509_free(cadeia);
    Exigir(p12 != nullptr, "PKCS#12");
    const QByteArray der = Bio([&](BIO *b) { i2d_PKCS12_bio(b, p12); });
    PKCS12_free(p12);
    return der;
}

void Gerar(const QString &pasta)
{
    // Loading a provider explicitly stops OpenSSL from loading the default one by itself, so both
    // are named; the RC2-40 encryption of the legacy file comes from the second.
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
    QDir().mkpath(pasta + QStringLiteral("/CA"));
    TPar ca, estranha;
    Emitir(ca, "AC TESTE LOCAL", TUso::Autoridade, nullptr, -1, 3650);
    Emitir(estranha, "AC ESTRANHA DE TESTE", TUso::Autoridade, nullptr, -1, 3650);
    Gravar(pasta + QStringLiteral("/ca.pem"), CertPem(ca));
    char hash[16];
    // OpenSSL searches a CA folder by file name: eight hex digits of the subject hash, then a dot
    // and a counter that starts at 0.
    std::snprintf(hash, sizeof hash, "%08lx.0",
                  X509_NAME_hash_ex(X509_get_subject_name(ca.cert), nullptr, nullptr, nullptr));
    Gravar(pasta + QStringLiteral("/CA/") + QString::fromLatin1(hash), CertPem(ca));
    Gravar(pasta + QStringLiteral("/ca-estranha.pem"), CertPem(estranha));

    // Each server gets a fresh key, and its pair is freed once the two files are written.
    auto servidor = [&](const char *nome, const QByteArray &cn, const TPar &emissor,
                        const char *san) {
        TPar p;
        Emitir(p, cn, TUso::Servidor, &emissor, -1, 365, san);
        Gravar(pasta + u'/' + QLatin1StringView(nome) + QStringLiteral(".pem"), CertPem(p));
        Gravar(pasta + u'/' + QLatin1StringView(nome) + QStringLiteral(".key"), ChavePem(p));
    };
    servidor("servidor", "127.0.0.1", ca, "IP:127.0.0.1,DNS:localhost");
    servidor("servidor-outro", TTestPki::OutroHost, ca,
             (QByteArray("DNS:") + TTestPki::OutroHost).constData());
    servidor("servidor-estranho", "127.0.0.1", estranha, "IP:127.0.0.1,DNS:localhost");

    auto cliente = [&](const char *nome, const QByteArray &cn, long inicio, long fim,
                       bool legadoTambem = false, const TPar *emissor = nullptr) {
        TPar p;
        // Three cases: no emissor means the local authority, a filled pair signs as given, and a
        // pair without a certificate makes this one sign itself and serve as its own chain.
        const TPar *quemEmite = emissor ? emissor : &ca;
        // A self-made certificate: its own issuer (emissor pointing to an empty pair).
        Emitir(p, cn, TUso::Cliente, quemEmite->cert ? quemEmite : nullptr, inicio, fim);
        const QString base = pasta + u'/' + QLatin1StringView(nome);
        Gravar(base + QStringLiteral(".pfx"),
               Pfx(p, quemEmite->cert ? *quemEmite : p, false, true));
        // The extra files reuse the same pair, so the legacy PKCS#12, the keyless one and the PEM
        // files all carry the certificate of the plain .pfx.
        if (legadoTambem) {
            Gravar(base + QStringLiteral("-legado.pfx"), Pfx(p, ca, true, true));
            Gravar(base + QStringLiteral("-sem-chave.pfx"), Pfx(p, ca, false, false));
            Gravar(base + QStringLiteral(".pem"), CertPem(p));
            Gravar(base + QStringLiteral(".key"), ChavePem(p));
        }
    };
    const QByteArray razao = "EMPRESA TESTE LTDA:";
    cliente("a1", razao + TTestPki::Cnpj, -1, 365, true);
    cliente("a1-vencido", razao + TTestPki::Cnpj, -400, -1);
    // From -355 to 10 is a normal 365-day life, with ten days left.
    cliente("a1-vencendo", razao + TTestPki::Cnpj, -355, 10);
    cliente("a1-outra-raiz", QByteArray("OUTRA EMPRESA LTDA:") + TTestPki::CnpjOutraRaiz, -1, 365);
    cliente("a1-filial", razao + TTestPki::CnpjFilial, -1, 365);
    cliente("a1-estranho", razao + TTestPki::Cnpj, -1, 365, false, &estranha);
    // Left empty on purpose; its null certificate is what selects self-signing in the lambda
    // above.
    const TPar nenhum;
    cliente("a1-autoassinado", razao + TTestPki::Cnpj, -1, 365, false, &nenhum);
}

// Only joins names to the folder and checks nothing on disk, so the names must match those Gerar
// writes.
TTestPki Montar(const QString &pasta)
{
    TTestPki pki;
    pki.Pasta = pasta;
    auto f = [&](const char *nome) { return pasta + u'/' + QLatin1StringView(nome); };
    pki.CaPem = f("ca.pem");
    pki.PastaCA = f("CA");
    pki.CaEstranhaPem = f("ca-estranha.pem");
    pki.ServidorCert = f("servidor.pem");
    pki.ServidorChave = f("servidor.key");
    pki.ServidorOutroCert = f("servidor-outro.pem");
    pki.ServidorOutroChave = f("servidor-outro.key");
    pki.ServidorEstranhoCert = f("servidor-estranho.pem");
    pki.ServidorEstranhoChave = f("servidor-estranho.key");
    pki.Pfx = f("a1.pfx");
    pki.PfxLegado = f("a1-legado.pfx");
    pki.PfxVencido = f("a1-vencido.pfx");
    pki.PfxVencendo = f("a1-vencendo.pfx");
    pki.PfxOutraRaiz = f("a1-outra-raiz.pfx");
    pki.PfxFilial = f("a1-filial.pfx");
    pki.PfxEstranho = f("a1-estranho.pfx");
    pki.PfxAutoassinado = f("a1-autoassinado.pfx");
    pki.PfxSemChave = f("a1-sem-chave.pfx");
    pki.ClienteCert = f("a1.pem");
    pki.ClienteChave = f("a1.key");
    return pki;
}

} // namespace

// Throws when the file cannot be opened, so a wrong path shows up here and not as empty
// certificate data.
QByteArray TTestPki::Ler(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("TestPki: arquivo ausente " + arquivo.toStdString());
    return f.readAll();
}

const TTestPki &PkiTeste()
{
    // Built once per process; if building throws, the static stays unset and the next call tries
    // again.
    static const TTestPki pki = [] {
        const QString raiz = PastaPkiTeste();
        QDir().mkpath(raiz);
        const QString pasta = raiz + QStringLiteral("/atual");
        // Version and current date together: a change in either makes the stored marker differ and
        // the folder be rebuilt.
        const QByteArray marca =
            QByteArray(kVersao) + ' ' + QDate::currentDate().toString(Qt::ISODate).toLatin1();
        QLockFile trava(raiz + QStringLiteral("/gerando.lock"));
        // In milliseconds: a lock older than two minutes may be taken over, so generation has to
        // stay well below that.
        trava.setStaleLockTime(120000);
        // Held across both the check and the build, so a process that waited here finds the
        // finished marker and skips the work.
        trava.lock();
        QFile marcaArquivo(pasta + QStringLiteral("/pronto"));
        if (!marcaArquivo.open(QIODevice::ReadOnly) || marcaArquivo.readAll() != marca) {
            marcaArquivo.close();
            const QString nova = raiz + QStringLiteral("/nova");
            // Clears what an interrupted run may have left behind.
            QDir(nova).removeRecursively();
            Gerar(nova);
            // Written after everything else, so a folder with a valid marker is a complete one.
            Gravar(nova + QStringLiteral("/pronto"), marca);
            // The old folder has to go first, since renaming onto an existing folder with content
            // fails.
            QDir(pasta).removeRecursively();
            Exigir(QDir().rename(nova, pasta), "renomear a pasta da PKI");
        }
        trava.unlock();
        return Montar(pasta);
    }();
    return pki;
}

bool XmlSecVerifica(const QString &xml, const QString &elementoId, QString *saida)
{
    QTemporaryDir pasta;
    QFile f(pasta.filePath(QStringLiteral("documento.xml")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(xml.toUtf8());
    // Closing flushes the document to disk before the other process reads it; the temporary folder
    // disappears with this function.
    f.close();
    QProcess p;
    // --id-attr declares Id as an identifier on the named element; without a DTD, xmlsec1 could
    // not otherwise resolve the signature's reference to it.
    p.start(QStringLiteral("xmlsec1"),
            {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), PkiTeste().CaPem,
             QStringLiteral("--id-attr:Id"), elementoId, f.fileName()});
    p.waitForFinished(30000);
    if (saida)
        *saida = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
