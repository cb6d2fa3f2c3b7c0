/*
 * Signs, validates and sends electronic-document XML through one TDFeSSL object, which hands the
 * work to three replaceable parts: one for the certificate and hashes, one for HTTP and one for
 * XML signatures. A signature starts in AssinarXml, goes to the signature part, and comes back
 * through CalcularHashDados to the certificate part, which loads the certificate at first need.
 * Changing a certificate source or the password drops the loaded certificate, so the next use
 * loads it again. A send first copies the settings into TParametrosHttpDFe, then runs either on
 * the calling thread or in a detached thread with its own HTTP object. Transfers of one TDFeSSL
 * take turns on the mutex trava_.
 */
#include "documents/core/FisDFeSSL.h"

#include "documents/core/FisXmlDocument.h"
#include "documents/core/fis/FisEmbaralhar.h"
#include "documents/core/fis/FisValidador.h"
#include "platform/crypto/Crypto.h"
#include "platform/crypto/XmlAssinatura.h"
#include "platform/files/XmlParse.h"
#include "platform/files/XmlSchema.h"
#include "platform/files/XmlSerializacao.h"
#include "platform/net/NetError.h"
#include "platform/system/Paths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// The PFX files of a store folder (name order), each read whole and given to `visita` until it
// returns true; a file that cannot be opened is passed over. Returns whether one was accepted.
bool ParaCadaArquivoStore(const QString &pasta,
                          const std::function<bool(const QByteArray &)> &visita)
{
    // The name order settles which file wins when two of them would be accepted.
    const QStringList arquivos = QDir(pasta).entryList(
        {QStringLiteral("*.pfx"), QStringLiteral("*.p12"), QStringLiteral("*.PFX")}, QDir::Files,
        QDir::Name);
    for (const QString &nome : arquivos) {
        QFile f(pasta + u'/' + nome);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // An exception thrown by the visitor ends the search as well; the serial-number search
        // relies on this to report a matching certificate that has no private key.
        if (visita(f.readAll()))
            return true;
    }
    return false;
}

// Sets one source of the certificate (file, URL, bytes or serial number): nothing when the
// value is the same; a value that is not empty clears the other sources named. Returns whether
// the source changed (the loaded certificate is then dropped by the caller).
template <typename T, typename... Outras>
bool TrocaFonteCertificado(T &fonte, const T &valor, Outras &...outras)
{
    if (valor == fonte)
        return false;
    fonte = valor;
    // An empty value withdraws this source alone: emptying the file path leaves a serial number
    // set earlier in force.
    if (!valor.isEmpty())
        (outras.clear(), ...);
    return true;
}

// Reduces a document number to upper-case ASCII letters and digits, so that formatted and plain
// numbers compare equal: "12.345.678/0001-95" becomes "12345678000195". The limit of 128 drops
// accented letters and foreign digits, which isLetterOrNumber would accept.
QString SoAlfanumericos(const QString &texto)
{
    QString r;
    for (QChar c : texto)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            r += c.toUpper();
    return r;
}

// Translates the component's digest names into those of the crypto layer; dgstSHA and dgstSHA1
// both mean SHA-1. The class name serves only the error message for a digest that has no
// counterpart.
TAlgoritmoDigest Algoritmo(TSSLDgst digest, const QString &classe)
{
    switch (digest) {
    case TSSLDgst::dgstMD5:
        return TAlgoritmoDigest::MD5;
    case TSSLDgst::dgstSHA:
    case TSSLDgst::dgstSHA1:
        return TAlgoritmoDigest::SHA1;
    case TSSLDgst::dgstSHA256:
        return TAlgoritmoDigest::SHA256;
    case TSSLDgst::dgstSHA512:
        return TAlgoritmoDigest::SHA512;
    default:
        throw EFisDFeException(QStringLiteral("\"Digest\" não suportado em: ") + classe);
    }
}

// Being noreturn, it lets the switch cases that call it go without a break: control cannot fall
// into the next case.
[[noreturn]] void DesativadoPorCompilacao(const QString &nome, bool apenasWindows = false)
{
    throw EFisDFeException(
        QStringLiteral("Suporte a \"%1\" ").arg(nome) +
        (apenasWindows ? QStringLiteral("disponível apenas em MSWINDOWS, e ") : QString()) +
        QStringLiteral("foi desativado por compilação"));
}

// The certificate's dates come in UTC and are shown in local time; an invalid date becomes a null
// one.
QDateTime ParaLocal(const QDateTime &utc)
{
    return utc.isValid() ? utc.toLocalTime() : QDateTime();
}

} // namespace

// TDadosCertificado ------------------------------------------------------------------------------

void TDadosCertificado::SetIssuerName(const QString &v)
{
    // The certifier's short name is the CN up to "RFB" or the first comma, whichever comes first:
    // "CN=AC Exemplo RFB G5, O=ICP" gives "AC Exemplo". Without a CN it is empty.
    issuerName_ = v;
    QString cn;
    const qsizetype p = v.indexOf(QStringLiteral("CN="));
    if (p >= 0)
        cn = v.mid(p + 3);
    qsizetype fim = cn.indexOf(QStringLiteral("RFB"));
    const qsizetype virgula = cn.indexOf(u',');
    // With no "RFB" before the comma the comma ends the name; with neither, fim stays -1 and the
    // whole rest of the text is taken.
    if (fim < 0 || (virgula >= 0 && virgula < fim))
        fim = virgula;
    certificadora_ = (fim >= 0 ? cn.left(fim) : cn).trimmed();
}

// Splits the subject's CN, written as name, colon, number, into the company name and its CNPJ or
// CPF. "CN=EMPRESA LTDA:12345678000195, OU=X" gives "EMPRESA LTDA" and "12345678000195".
// ConferirCNPJCertificado, ValidarAssinatura and the PFX download all compare owners by this
// number.
void TDadosCertificado::SetSubjectName(const QString &v)
{
    subjectName_ = v;
    // Both are emptied first, so a subject without a CN or without a number does not keep the
    // values of the one set before.
    razaoSocial_.clear();
    cnpj_.clear();
    const qsizetype p = v.indexOf(QStringLiteral("CN="));
    if (p < 0)
        return;
    const QString cn = v.mid(p + 3);
    // With no colon the name ends at the comma and the number stays empty.
    qsizetype fim = cn.indexOf(u':');
    if (fim < 0)
        fim = cn.indexOf(u',');
    razaoSocial_ = fim >= 0 ? cn.left(fim) : cn;
    const qsizetype doisPontos = cn.indexOf(u':');
    if (doisPontos < 0)
        return;
    // Fourteen characters are enough for a CNPJ, but behind a CPF they also take in what follows
    // it: eleven digits and ", O" shrink to twelve characters here. That is why the CPF test below
    // asks for at least 11 and cuts to 11.
    const QString candidato = SoAlfanumericos(cn.mid(doisPontos + 1, 14));
    // The CNPJ is tried first. The validators answer with an error text, so an empty answer means
    // a valid number; a number that passes neither test leaves cnpj_ empty.
    if (candidato.size() == 14 && ValidarCNPJ(candidato).isEmpty())
        cnpj_ = candidato;
    else if (candidato.size() >= 11 && ValidarCPF(candidato.left(11)).isEmpty())
        cnpj_ = candidato.left(11);
}

void TDadosCertificado::Clear()
{
    *this = TDadosCertificado();
}

// TDFeSSLCryptClass ------------------------------------------------------------------------------

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL *ssl) : ssl_(ssl) {}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

// The operations a base class cannot do end here, so a wrong choice of library shows up as an
// error naming both the operation and the class in use.
void TDFeSSLCryptClass::NaoSuportado(const QString &operacao) const
{
    throw EFisDFeException(u'"' + operacao + QStringLiteral("\" não suportado em: ") + ClassName());
}

// The bytes of the last load come before those set in TDFeSSL: a file, a download or a store entry
// leaves its content in pfx_, and the loading code reads it back through this method.
QByteArray TDFeSSLCryptClass::DadosPFX() const
{
    return pfx_.isEmpty() ? ssl_->DadosPFX() : pfx_;
}

// Only brings the file's bytes into pfx_; opening them is left to CarregarCertificadoDeDadosPFX,
// which finds them through DadosPFX. pfx_ must therefore be filled before that call.
void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX()
{
    const QString arquivo = ssl_->ArquivoPFX();
    QFile f(arquivo);
    if (!f.exists())
        throw EFisDFeException(QStringLiteral("Arquivo: ") + arquivo +
                               QStringLiteral(" não encontrado"));
    if (!f.open(QIODevice::ReadOnly))
        throw EFisDFeException(QStringLiteral("Arquivo: ") + arquivo +
                               QStringLiteral(" não pode ser lido"));
    pfx_ = f.readAll();
    CarregarCertificadoDeDadosPFX();
}

// Loads the certificate published at a URL, with ArquivoPFX, when set, as its local copy. A copy
// that still has time to run is used without a download. Otherwise the download must open with the
// password and belong to the same owner as the copy before it becomes the certificate in use and
// replaces the file.
void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX()
{
    const QString url = ssl_->URLPFX();
    const QString arquivo = ssl_->ArquivoPFX();
    QString cnpjAtual;
    if (!arquivo.isEmpty() && QFile::exists(arquivo)) {
        try {
            CarregarCertificadoDeArquivoPFX();
            // CNPJ and expiry date are read from dados_, which the load alone does not fill.
            LerInfoCertificadoCarregado();
            cnpjAtual = dados_.CNPJ();
            const qint64 dias = QDate::currentDate().daysTo(dados_.DataVenc().date());
            const bool deHoje = QFileInfo(arquivo).lastModified().date() == QDate::currentDate();
            // With 16 days or more left the copy is used as it is. With 15 or fewer it is
            // downloaded again, unless the file was written today: a server that still offers the
            // old certificate is then not asked again at each load of the same day.
            if (dias > 15 || deHoje)
                return;
        } catch (const EFisDFeException &) {
            // A local copy that no longer opens is replaced by the download.
        }
        // Clear leaves pfx_ alone, so the old bytes are dropped separately; cnpjAtual survives for
        // the owner check further down.
        Clear();
        pfx_.clear();
    }

    // The download must go without a client certificate: with it on, ParametrosHttp would ask for
    // the very certificate being loaded here and start the load again from inside itself. The
    // former setting is put back on success and in both handlers.
    const bool usava = ssl_->UseCertificateHTTP();
    ssl_->SetUseCertificateHTTP(false);
    QByteArray corpo;
    int status = 0;
    try {
        corpo = ssl_->HTTPGet(url);
        status = ssl_->CodigoRetornoHTTP();
    } catch (const EFisDFeException &) {
        ssl_->SetUseCertificateHTTP(usava);
        throw;
    } catch (const Exception &e) {
        // Other errors, such as those of the network client, are turned into EFisDFeException, the
        // class the callers handle.
        ssl_->SetUseCertificateHTTP(usava);
        throw EFisDFeException(e.Message());
    }
    ssl_->SetUseCertificateHTTP(usava);
    // HTTPGet does not judge the status, so it is tested here; 200, 201 and 202 count as success,
    // as in Enviar.
    if (status < 200 || status > 202)
        throw EFisDFeException(
            QStringLiteral("Http erro %1, baixando Certificado de %2").arg(status).arg(url));
    const QString invalido = QStringLiteral("Certificado obtido de %1 é inválido").arg(url);
    // An empty body has to be refused before it reaches pfx_, because DadosPFX takes an empty pfx_
    // as a sign to use the bytes set in TDFeSSL.
    if (corpo.isEmpty())
        throw EFisDFeException(invalido);
    try {
        pfx_ = corpo;
        CarregarCertificadoDeDadosPFX();
        LerInfoCertificadoCarregado();
    } catch (const Exception &) {
        // Whatever the cause, a body that does not open as a certificate leaves nothing of itself
        // behind and gives one message, which names the URL.
        Clear();
        pfx_.clear();
        throw EFisDFeException(invalido);
    }
    // A renewed certificate must carry the same number as the local copy. Without a usable copy,
    // or with one that has no number, cnpjAtual is empty and the first download is accepted as it
    // comes.
    if (!cnpjAtual.isEmpty() && dados_.CNPJ() != cnpjAtual) {
        Clear();
        pfx_.clear();
        throw EFisDFeException(
            QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual").arg(url));
    }
    // The file is touched only now, after the bytes opened and the owner matched.
    if (!arquivo.isEmpty()) {
        // Through an owner-only temporary file renamed over the old copy: a failure leaves the
        // old copy whole.
        QSaveFile f(arquivo);
        // A failed write fails the whole load: CarregarCertificado then drops the certificate that
        // was already in memory.
        if (!f.open(QIODevice::WriteOnly) ||
            !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            f.write(corpo) != corpo.size() || !f.commit())
            throw EFisDFeException(QStringLiteral("Não foi possível gravar o certificado em ") +
                                   arquivo);
    }
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX()
{
    throw EFisDFeException(
        QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: ") + ClassName());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie()
{
    NaoSuportado(QStringLiteral("CarregarCertificadoDeNumeroSerie"));
}

// Empties the data read from the certificate and the store list, but neither pfx_ nor carregado_.
// Code that wants the certificate gone altogether uses DescarregarCertificado.
void TDFeSSLCryptClass::Clear()
{
    dados_.Clear();
    lista_.Clear();
}

QByteArray TDFeSSLCryptClass::CalcHash(const QByteArray &, TSSLDgst, bool)
{
    NaoSuportado(QStringLiteral("CalcHash"));
}

bool TDFeSSLCryptClass::ValidarHash(const QByteArray &, TSSLDgst, const QByteArray &, bool)
{
    NaoSuportado(QStringLiteral("ValidarHash"));
}

// Puts the object back in its unloaded state: certificate data, store list, PFX bytes and the
// loaded mark. CarregarCertificado begins with it and returns to it on failure.
void TDFeSSLCryptClass::DescarregarCertificado()
{
    Clear();
    pfx_.clear();
    carregado_ = false;
}

void TDFeSSLCryptClass::SelecionarCertificado()
{
    NaoSuportado(QStringLiteral("SelecionarCertificado"));
}

void TDFeSSLCryptClass::LerCertificadosStore()
{
    NaoSuportado(QStringLiteral("LerCertificadosStore"));
}

void TDFeSSLCryptClass::CarregarCertificadoPublico(const QString &)
{
    NaoSuportado(QStringLiteral("CarregarCertificadoPublico"));
}

// Loads from the first source that is set, in the order URL, bytes, file, serial number, and then
// reads the certificate's data. Either everything succeeds and carregado_ becomes true, or the
// object is left unloaded and the error goes on to the caller.
void TDFeSSLCryptClass::CarregarCertificado()
{
    DescarregarCertificado();
    try {
        // The URL is asked first because ArquivoPFX may be set along with it as its local copy;
        // with the file tested first, the download and its renewal check would never run.
        if (!ssl_->URLPFX().isEmpty()) {
            CarregarCertificadoDeURLPFX();
        } else if (!ssl_->DadosPFX().isEmpty()) {
            // Copied into pfx_ like the bytes of the other sources, so DadosPFX answers with what
            // was loaded.
            pfx_ = ssl_->DadosPFX();
            CarregarCertificadoDeDadosPFX();
        } else if (!ssl_->ArquivoPFX().isEmpty()) {
            CarregarCertificadoDeArquivoPFX();
        } else if (!ssl_->NumeroSerie().isEmpty()) {
            CarregarCertificadoDeNumeroSerie();
        } else {
            throw EFisDFeException(
                QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
        }
        LerInfoCertificadoCarregado();
    } catch (...) {
        // A load can fail after the certificate was opened, for instance while the download is
        // being saved; without this step a half-loaded certificate would remain in memory.
        DescarregarCertificado();
        throw;
    }
    // Set last, since CarregarCertificadoSeNecessario takes this mark as proof that certificate
    // and data are both in place.
    carregado_ = true;
}

// TDFeSSLCryptOpenSSL ----------------------------------------------------------------------------

TDFeSSLCryptOpenSSL::TDFeSSLCryptOpenSSL(TDFeSSL *ssl) : TDFeSSLCryptClass(ssl) {}

TDFeSSLCryptOpenSSL::~TDFeSSLCryptOpenSSL() = default;

quintptr TDFeSSLCryptOpenSSL::CertificadoHandle() const
{
    return cert_ ? reinterpret_cast<quintptr>(cert_->Handle()) : 0;
}

// Opens the PFX bytes with the password. The new certificate replaces the old one only when it
// opened, and on an error cert_ is emptied. A missing private key gets its own exception class, so
// callers can tell it from a wrong password or a damaged file.
void TDFeSSLCryptOpenSSL::CarregarCertificadoDeDadosPFX()
{
    try {
        auto novo = std::make_unique<TCertificadoDigital>(
            TCertificadoDigital::DePkcs12(DadosPFX(), ssl_->Senha()));
        cert_ = std::move(novo);
    } catch (const ECryptoError &e) {
        cert_.reset();
        if (e.Kind() == ECryptoError::TKind::SemChavePrivada)
            throw EFisDFeExceptionNoPrivateKey(e.Message());
        throw EFisDFeException(e.Message());
    }
}

void TDFeSSLCryptOpenSSL::CarregarCertificadoDeNumeroSerie()
{
    // A folder of PFX files in the program folder, named after StoreName, stands for the store.
    const QString pasta = ProgramFile(ssl_->StoreName());
    // SetNumeroSerie has already removed blanks and put it in upper case; the comparison with
    // NumeroSerieHex below is exact.
    const QString serie = ssl_->NumeroSerie();
    const bool achou = ParaCadaArquivoStore(pasta, [&](const QByteArray &dados) {
        try {
            TCertificadoDigital cert = TCertificadoDigital::DePkcs12(dados, ssl_->Senha(), false);
            if (cert.NumeroSerieHex() != serie)
                return false;
            // The key is asked for only after the number matched: other certificates without a key
            // are passed over, while the wanted one without a key is an error of its own, which
            // the handler below does not swallow.
            if (!cert.TemChavePrivada())
                throw EFisDFeExceptionNoPrivateKey(
                    QStringLiteral("Certificado digital sem chave privada."));
            // The bytes are kept along with the certificate so that DadosPFX can still hand them
            // out.
            pfx_ = dados;
            cert_ = std::make_unique<TCertificadoDigital>(std::move(cert));
            return true;
        } catch (const ECryptoError &) {
            return false; // another password or not a certificate
        }
    });
    if (achou)
        return;
    throw EFisDFeException(QStringLiteral("Certificado com número de série %1 não encontrado em %2")
                               .arg(serie, pasta));
}

// Copies the loaded certificate's details into dados_, the only place the rest of the code reads
// them from. With no certificate they stay empty, and an empty serial number is what
// DataVencimento and CNPJCertificado take as not loaded.
void TDFeSSLCryptOpenSSL::LerInfoCertificadoCarregado()
{
    dados_.Clear();
    if (!cert_)
        return;
    dados_.SetNumeroSerie(cert_->NumeroSerieHex());
    // Setting the subject also works out the company name and the CNPJ or CPF, and setting the
    // issuer the certifier's name.
    dados_.SetSubjectName(cert_->Subject());
    dados_.SetIssuerName(cert_->Issuer());
    dados_.SetDataVenc(ParaLocal(cert_->FimValidade()));
    dados_.SetDataInicioValidade(ParaLocal(cert_->InicioValidade()));
    dados_.SetThumbPrint(QString::fromLatin1(cert_->ThumbprintSha1().toHex().toUpper()));
    dados_.SetDERBase64(QString::fromLatin1(cert_->Der().toBase64()));
    // Tipo is 1 when the private key is present and 0 when it is not.
    dados_.SetTipo(cert_->TemChavePrivada() ? 1 : 0);
}

void TDFeSSLCryptOpenSSL::Clear()
{
    TDFeSSLCryptClass::Clear();
    cert_.reset();
}

QString TDFeSSLCryptOpenSSL::TextoCertificado() const
{
    return cert_ ? QString::fromLatin1(cert_->Pem()) : QString();
}

// A plain digest needs no certificate. With assinar the certificate is loaded if necessary and the
// data itself, not its digest, is handed to Assinar together with the algorithm; the result is the
// raw signature, which callers encode as they need.
QByteArray TDFeSSLCryptOpenSSL::CalcHash(const QByteArray &dados, TSSLDgst digest, bool assinar)
{
    const TAlgoritmoDigest alg = Algoritmo(digest, ClassName());
    if (!assinar)
        return CalcularDigest(dados, alg);
    ssl_->CarregarCertificadoSeNecessario();
    try {
        return cert_->Assinar(dados, alg);
    } catch (const ECryptoError &e) {
        if (e.Kind() == ECryptoError::TKind::SemChavePrivada)
            throw EFisDFeExceptionNoPrivateKey(e.Message());
        throw EFisDFeException(e.Message());
    }
}

// Checks a digest, or with assinado a signature, without being told how the hash is written: it is
// read in three ways and one match is enough. The Qt decoders skip characters they do not know, so
// a wrong reading gives other bytes rather than an error.
bool TDFeSSLCryptOpenSSL::ValidarHash(const QByteArray &dados, TSSLDgst digest,
                                      const QByteArray &hash, bool assinado)
{
    const TAlgoritmoDigest alg = Algoritmo(digest, ClassName());
    // The hash may come raw, in Base64 or in hexadecimal.
    const QList<QByteArray> formas = {hash, QByteArray::fromBase64(hash.trimmed()),
                                      QByteArray::fromHex(hash.trimmed())};
    // A digest has a fixed length, so a wrong reading fails on size already: a SHA-1 in
    // hexadecimal is 40 bytes as it came and 20 once decoded, and only the 20 can equal the
    // calculated one.
    if (!assinado) {
        const QByteArray calculado = CalcularDigest(dados, alg);
        for (const QByteArray &forma : formas)
            if (forma == calculado)
                return true;
        return false;
    }
    ssl_->CarregarCertificadoSeNecessario();
    // A reading may come out empty, as when the text holds no hexadecimal digit; it is skipped
    // instead of being tested as a signature.
    for (const QByteArray &forma : formas)
        if (!forma.isEmpty() && cert_->VerificarAssinatura(dados, forma, alg))
            return true;
    return false;
}

// Lists the certificates of the store folder that open with the current password. Those without a
// private key are listed too, with Tipo 0, and a file that does not open is left out.
void TDFeSSLCryptOpenSSL::LerCertificadosStore()
{
    lista_.Clear();
    ParaCadaArquivoStore(ProgramFile(ssl_->StoreName()), [&](const QByteArray &dados) {
        try {
            const TCertificadoDigital cert =
                TCertificadoDigital::DePkcs12(dados, ssl_->Senha(), false);
            // The entry is created after the certificate opened, so a file that fails adds no
            // blank line to the list.
            TDadosCertificado *d = lista_.New();
            d->SetNumeroSerie(cert.NumeroSerieHex());
            d->SetSubjectName(cert.Subject());
            d->SetIssuerName(cert.Issuer());
            d->SetDataVenc(ParaLocal(cert.FimValidade()));
            d->SetDataInicioValidade(ParaLocal(cert.InicioValidade()));
            d->SetThumbPrint(QString::fromLatin1(cert.ThumbprintSha1().toHex().toUpper()));
            d->SetDERBase64(QString::fromLatin1(cert.Der().toBase64()));
            d->SetTipo(cert.TemChavePrivada() ? 1 : 0);
        } catch (const ECryptoError &) {
        }
        // Answering false keeps ParaCadaArquivoStore going through the whole folder.
        return false;
    });
}

// Takes a certificate without its key, as PEM text or as the Base64 of its DER form, and makes it
// the loaded one. It serves to verify signatures made by others.
void TDFeSSLCryptOpenSSL::CarregarCertificadoPublico(const QString &dados)
{
    QByteArray bytes = dados.toLatin1();
    // Text without the PEM header is taken to be bare Base64.
    if (!bytes.contains("-----BEGIN"))
        bytes = QByteArray::fromBase64(bytes);
    try {
        auto novo =
            std::make_unique<TCertificadoDigital>(TCertificadoDigital::DeCertificado(bytes));
        // The text has been read by now, so a bad one leaves the former certificate in place. The
        // unload must come before cert_ is assigned, because it clears cert_ too.
        DescarregarCertificado();
        cert_ = std::move(novo);
        LerInfoCertificadoCarregado();
        // Marked as loaded, it is not replaced by the configured source at the next
        // CarregarCertificadoSeNecessario.
        carregado_ = true;
    } catch (const ECryptoError &e) {
        throw EFisDFeException(e.Message());
    }
}

// TDFeSSLHttpClass -------------------------------------------------------------------------------

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL *ssl) : ssl_(ssl) {}

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

// The copy has no owner: it works from its Parametros alone, which lets TDFeSendThread keep it
// running after the TDFeSSL that asked for it is gone.
std::unique_ptr<TDFeSSLHttpClass> TDFeSSLHttpClass::NovaInstancia() const
{
    return std::make_unique<TDFeSSLHttpClass>(nullptr);
}

void TDFeSSLHttpClass::LimparResposta()
{
    DadosResposta.clear();
    HeaderResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
}

// Fills in one request, runs the Execute of the actual class and returns the body. Each failure,
// whether of network or of status, leaves as one EFisDFeException that carries the internal code,
// the HTTP status, the URL, a description and whatever the server answered.
QByteArray TDFeSSLHttpClass::Enviar(const QByteArray &dados, const QString &url,
                                    const QString &soapAction, const QString &mimeType,
                                    const QString &autorizacao, bool verificarStatus)
{
    try {
        DadosEnvio = dados;
        // The method follows from the data: no bytes means GET, anything else POST.
        Method = dados.isEmpty() ? QStringLiteral("GET") : QStringLiteral("POST");
        URL = url;
        SoapAction = soapAction;
        MimeType = mimeType;
        // The object is used again from call to call, so headers of the previous request, an
        // authorisation among them, must not stay.
        HeaderReq.clear();
        if (!autorizacao.isEmpty())
            HeaderReq.append({"Authorization", autorizacao.toUtf8()});
        Execute();
        // This error is caught just below as well, so it gets the same full text; the server's
        // body, which often explains the refusal, ends up in the message.
        if (verificarStatus && (HTTPResultCode < 200 || HTTPResultCode > 202))
            throw EFisDFeException(QStringLiteral("Retorno diferente de 200-202"));
        return DadosResposta;
    } catch (const Exception &e) {
        QString descricao = DescricaoErro();
        // The description kept by the HTTP class is preferred, and the exception's own text is
        // used when there is none.
        if (descricao.isEmpty())
            descricao = e.Message();
        throw EFisDFeException::CreateSemConversao(
            QStringLiteral("Erro Interno: %1\r\nErro HTTP: %2\r\nURL: %3")
                .arg(InternalErrorCode)
                .arg(HTTPResultCode)
                .arg(url) +
            QStringLiteral("\r\n") + descricao + QStringLiteral("\r\n") +
            QString::fromUtf8(DadosResposta));
    }
}

// TDFeSSLHttpCurl --------------------------------------------------------------------------------

TDFeSSLHttpCurl::TDFeSSLHttpCurl(TDFeSSL *ssl) : TDFeSSLHttpClass(ssl) {}

TDFeSSLHttpCurl::~TDFeSSLHttpCurl() = default;

std::unique_ptr<TDFeSSLHttpClass> TDFeSSLHttpCurl::NovaInstancia() const
{
    return std::make_unique<TDFeSSLHttpCurl>(nullptr);
}

void TDFeSSLHttpCurl::LimparResposta()
{
    TDFeSSLHttpClass::LimparResposta();
    erro_.clear();
}

// Runs the prepared request on a new client built from Parametros, so no option of an earlier
// transfer carries over. While the client works it is registered in cliente_, where Abortar can
// reach it from another thread. Network errors are noted in erro_ and InternalErrorCode and then
// passed on.
void TDFeSSLHttpCurl::Execute()
{
    LimparResposta();
    const TParametrosHttpDFe &p = Parametros;
    THttpClient cliente;
    // An error status must not throw here: status and body are both wanted by Enviar for its
    // message and by HTTPGet's caller for its own test.
    cliente.SetRaiseOnHttpError(false);
    // Zero and negative time-outs become 1. The same value limits the connection and the whole
    // transfer.
    const int tempo = std::max(1, p.TimeOut);
    cliente.SetConnectTimeout(tempo);
    cliente.SetTimeout(tempo);
    cliente.SetMaxResponseSize(LimiteResposta);
    // The authorities' chains are not in the system's store: the CA folder adds them.
    if (!p.PastaCA.isEmpty() && QDir(p.PastaCA).exists())
        cliente.SetCaFolder(p.PastaCA);
    if (!p.ArquivoCA.isEmpty())
        cliente.SetCaFile(p.ArquivoCA);
    // The choice sets the lowest TLS version accepted, not the exact one; other values leave the
    // client's own minimum.
    switch (p.SSLType) {
    case TSSLType::LT_TLSv1:
        cliente.SetMinTlsVersion(TTlsVersion::Tls1_0);
        break;
    case TSSLType::LT_TLSv1_1:
        cliente.SetMinTlsVersion(TTlsVersion::Tls1_1);
        break;
    case TSSLType::LT_TLSv1_2:
        cliente.SetMinTlsVersion(TTlsVersion::Tls1_2);
        break;
    default:
        break;
    }
    if (!p.ProxyHost.isEmpty())
        cliente.SetProxy(p.ProxyHost, p.ProxyPort.toInt(), p.ProxyUser, p.ProxyPass);
    if (p.UsarCertificado) {
        // The PEM pair is preferred because it is already decoded; the PFX with its password is
        // used when there is none. With neither, the request goes out without a client
        // certificate.
        if (!p.CertificadoPem.isEmpty()) {
            cliente.SetClientCertificateData(p.CertificadoPem, TCertificateFormat::Pem);
            cliente.SetClientKeyData(p.ChavePem);
        } else if (!p.DadosPFX.isEmpty()) {
            cliente.SetClientCertificateData(p.DadosPFX, TCertificateFormat::Pkcs12, p.Senha);
        }
    }
    // Works on a copy, so the headers added here do not pile up in HeaderReq.
    THttpHeaders headers = HeaderReq;
    if (Method == QLatin1String("POST")) {
        QByteArray tipo = MimeType.toUtf8();
        // SOAP 1.2 carries the action in the Content-Type; SOAP 1.1 in its own header.
        if (!SoapAction.isEmpty()) {
            if (tipo.contains("soap+xml"))
                tipo += "; action=\"" + SoapAction.toUtf8() + '"';
            else
                headers.append({"SOAPAction", '"' + SoapAction.toUtf8() + '"'});
        }
        headers.prepend({"Content-Type", tipo});
    }
    {
        // The abort mark is tested and the client registered under one lock. An abort therefore
        // either came before and is seen here, or comes after and finds a client to cancel; it
        // cannot fall between the two.
        std::lock_guard<std::mutex> guarda(mutex_);
        if (abortado_) {
            erro_ = QStringLiteral("Operação cancelada.");
            throw EFisDFeException(erro_);
        }
        cliente_ = &cliente;
    }
    try {
        // Runs without the lock: Abortar needs the mutex to cancel a transfer in progress.
        const THttpResponse resposta = cliente.Execute(Method.toLatin1(), URL, DadosEnvio, headers);
        {
            // cliente_ points to a local variable, so it is taken back before that variable goes
            // out of scope.
            std::lock_guard<std::mutex> guarda(mutex_);
            cliente_ = nullptr;
        }
        HTTPResultCode = resposta.StatusCode;
        DadosResposta = resposta.Body;
        HeaderResp = resposta.Headers;
    } catch (const ENetError &e) {
        {
            std::lock_guard<std::mutex> guarda(mutex_);
            cliente_ = nullptr;
        }
        // A time-out is reported with the fixed code 10060, other failures with the client's own
        // code.
        InternalErrorCode = e.Kind() == ENetError::TKind::Timeout ? 10060 : e.Code();
        erro_ = e.Message();
        throw;
    }
}

// Meant to be called from another thread while Execute runs. The mark is not reset by Execute, so
// this object sends nothing more after an abort; TDFeSendThread takes a new instance for each
// send.
void TDFeSSLHttpCurl::Abortar()
{
    std::lock_guard<std::mutex> guarda(mutex_);
    abortado_ = true;
    if (cliente_ != nullptr)
        cliente_->Cancel();
}

// TDFeSSLXmlSignClass ----------------------------------------------------------------------------

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL *ssl) : ssl_(ssl) {}

TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

QString TDFeSSLXmlSignClass::Assinar(const QString &, const QString &, const QString &,
                                     const QString &, const QString &, const QString &,
                                     const QString &, const QString &)
{
    throw EFisDFeException(ClassName() + QStringLiteral(".Assinar, não implementado"));
}

QString TDFeSSLXmlSignClass::AssinarDocumento(xmlDoc *doc, const QString &docElement,
                                              const QString &infElement,
                                              const QString &signatureNode,
                                              const QString &selectionNamespaces,
                                              const QString &idSignature, const QString &idAttr,
                                              const QString &idSignatureValue)
{
    // A class that signs only text gets the tree as text, without the declaration. The caller's
    // tree then stays unsigned and the signature is in the returned text alone.
    const QString xml =
        QString::fromUtf8(SerializarDocumentoXml(doc, XML_SAVE_NO_DECL | XML_SAVE_AS_XML));
    return Assinar(xml, docElement, infElement, signatureNode, selectionNamespaces, idSignature,
                   idAttr, idSignatureValue);
}

bool TDFeSSLXmlSignClass::Validar(const QString &, const QString &, QString &)
{
    throw EFisDFeException(QStringLiteral("\"Validar\" não suportado em: ") + ClassName());
}

bool TDFeSSLXmlSignClass::ValidarAssinatura(const QString &, QString &, const QString &,
                                            const QString &, const QString &, const QString &,
                                            const QString &, const QString &, const QDateTime &)
{
    throw EFisDFeException(QStringLiteral("\"ValidarAssinatura\" não suportado em: ") +
                           ClassName());
}

// Finds the digest from the text of the SignatureMethod tag, without parsing the XML: an Algorithm
// that ends in "#rsa-sha256" gives dgstSHA256. Both known address prefixes are tried, and a text
// with neither, or with an algorithm outside the three below, is an error.
TSSLDgst TDFeSSLXmlSignClass::ObterDigestDoXml(const QString &conteudoXML) const
{
    QString nome;
    for (const QString &ns : {QStringLiteral("http://www.w3.org/2000/09/xmldsig#"),
                              QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#")}) {
        qsizetype p = conteudoXML.indexOf(QStringLiteral("SignatureMethod"));
        while (p >= 0) {
            const qsizetype alg = conteudoXML.indexOf(QStringLiteral("Algorithm=\"") + ns, p);
            const qsizetype fimTag = conteudoXML.indexOf(u'>', p);
            // The attribute must lie before the end of this same tag; otherwise the Algorithm of a
            // later element, such as the digest method, would be taken for it.
            if (alg >= 0 && (fimTag < 0 || alg < fimTag)) {
                // 11 is the length of the text Algorithm=" with its opening quote; after the
                // prefix comes the bare name, read up to the closing quote.
                const qsizetype inicio = alg + 11 + ns.size();
                nome = conteudoXML.mid(inicio, conteudoXML.indexOf(u'"', inicio) - inicio);
                break;
            }
            p = conteudoXML.indexOf(QStringLiteral("SignatureMethod"), p + 1);
        }
        if (!nome.isEmpty())
            break;
    }
    if (nome.isEmpty())
        throw EFisDFeException(
            QStringLiteral("Não foi possivel recuperar o \"Digest Algorithm\" do XML"));
    if (nome == QLatin1String("rsa-sha1"))
        return TSSLDgst::dgstSHA1;
    if (nome == QLatin1String("rsa-sha256"))
        return TSSLDgst::dgstSHA256;
    if (nome == QLatin1String("rsa-sha512"))
        return TSSLDgst::dgstSHA512;
    throw EFisDFeException(QStringLiteral("Digest Algorithm, \"%1\" não suportado").arg(nome));
}

// TDFeSSLXmlSignLibXml2 --------------------------------------------------------------------------

namespace {

// libxml2 keeps the prefix apart from a node's name, so "ds:Signature" has to be searched as
// "Signature".
QString NomeLocal(const QString &nome)
{
    const qsizetype p = nome.indexOf(u':');
    return p >= 0 ? nome.mid(p + 1) : nome;
}

// Searches in document order, going into each element before its next sibling, and compares local
// names in whatever namespace. The search starts at the given node itself and goes on to the
// siblings after it, not only to its descendants. A null node gives null.
xmlNode *PrimeiroElemento(xmlNode *no, const QByteArray &nome)
{
    for (; no != nullptr; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        if (std::strcmp(reinterpret_cast<const char *>(no->name), nome.constData()) == 0)
            return no;
        if (xmlNode *f = PrimeiroElemento(no->children, nome))
            return f;
    }
    return nullptr;
}

bool EhSignature(const xmlNode *no)
{
    return no->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char *>(no->name), "Signature") == 0;
}

// The node must leave the tree before it is freed, as xmlFreeNode does not correct the neighbours'
// links. Whoever walks the siblings has to fetch the next one beforehand.
void RemoverNo(xmlNode *no)
{
    xmlUnlinkNode(no);
    xmlFreeNode(no);
}

xmlNode *UltimoElemento(xmlNode *pai)
{
    xmlNode *ultimo = nullptr;
    for (xmlNode *f = pai->children; f != nullptr; f = f->next)
        if (f->type == XML_ELEMENT_NODE)
            ultimo = f;
    return ultimo;
}

// Every mode other than cmC14N_EXCLUSIVE becomes C14N 1.0.
TCanonicalizacaoXml Modo(TSSLC14NMode modo)
{
    return modo == TSSLC14NMode::cmC14N_EXCLUSIVE ? TCanonicalizacaoXml::C14NExclusiva
                                                  : TCanonicalizacaoXml::C14N_1_0;
}

// Looks in the first 50 characters only, ignoring case; the usual declaration takes 38, so it fits
// while a mention further down in the content does not count.
bool DeclaraUtf8(const QString &xml)
{
    const QString inicio = xml.left(50).toLower();
    const qsizetype enc = inicio.indexOf(QStringLiteral("encoding"));
    return enc >= 0 && inicio.indexOf(QStringLiteral("utf-8"), enc) >= 0;
}

QString SemDeclaracao(const QString &xml)
{
    // Only blanks may precede the declaration: a text without one is not searched to its end.
    qsizetype inicio = 0;
    while (inicio < xml.size() && xml.at(inicio).isSpace())
        ++inicio;
    if (!QStringView(xml).mid(inicio).startsWith(u"<?xml"))
        return xml;
    const qsizetype fim = xml.indexOf(QStringLiteral("?>"), inicio);
    // A declaration that is never closed is left for the parser to refuse.
    return fim < 0 ? xml : xml.mid(fim + 2);
}

// The first attribute of that name from the element on, in document order: the reference
// the signature points to.
QString IdParaURI(const xmlNode *no, const QByteArray &nome)
{
    for (; no != nullptr; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        for (const xmlAttr *a = no->properties; a != nullptr; a = a->next) {
            if (std::strcmp(reinterpret_cast<const char *>(a->name), nome.constData()) != 0)
                continue;
            // libxml2 returns a new string here, which has to be freed with xmlFree after the
            // conversion.
            xmlChar *valor = xmlNodeGetContent(reinterpret_cast<const xmlNode *>(a));
            const QString id = QString::fromUtf8(reinterpret_cast<const char *>(valor));
            xmlFree(valor);
            return id;
        }
        if (no->children != nullptr) {
            const QString id = IdParaURI(no->children, nome);
            // Null means not found, while an attribute that exists with no content gives an empty
            // text that is not null and ends the search. Testing isEmpty instead would run on to
            // another element's attribute.
            if (!id.isNull())
                return id;
        }
    }
    return QString();
}

} // namespace

// Signs a text by parsing it and signing the tree. AssinarDocumento returns no declaration, so a
// text that declared UTF-8 gets a standard one back; the exact original wording is restored later
// by TDFeSSL::AssinarXml.
QString TDFeSSLXmlSignLibXml2::Assinar(const QString &conteudoXML, const QString &docElement,
                                       const QString &infElement, const QString &signatureNode,
                                       const QString &selectionNamespaces,
                                       const QString &idSignature, const QString &idAttr,
                                       const QString &idSignatureValue)
{
    const bool utf8 = DeclaraUtf8(conteudoXML);
    // A declaration that does not name UTF-8 is taken off before parsing and not put back
    // afterwards.
    const QString texto = utf8 ? conteudoXML : SemDeclaracao(conteudoXML);
    TXmlDocPtr doc;
    try {
        doc = ParseXml(texto);
    } catch (const EXmlError &e) {
        throw EFisDFeException(e.Message());
    }
    QString resultado =
        AssinarDocumento(doc.get(), docElement, infElement, signatureNode, selectionNamespaces,
                         idSignature, idAttr, idSignatureValue);
    if (utf8)
        resultado.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    return resultado;
}

// Signs in place: finds the elements, removes an earlier signature, adds an empty signature model
// under docElement and fills it. The order of the filling is fixed: the digest of the signed
// element goes into SignedInfo, then SignedInfo is canonicalised and signed, and the certificate
// comes last. A later change to the signed element or to SignedInfo would make the signature
// invalid.
QString TDFeSSLXmlSignLibXml2::AssinarDocumento(xmlDoc *doc, const QString &docElement,
                                                const QString &infElement, const QString &,
                                                const QString &, const QString &idSignature,
                                                const QString &idAttr,
                                                const QString &idSignatureValue)
{
    xmlNode *raiz = xmlDocGetRootElement(doc);
    if (raiz == nullptr)
        throw EFisDFeException(QStringLiteral("XML inválido: documento sem elemento raiz."));
    const QByteArray nomeDoc = NomeLocal(docElement).toUtf8();
    // Without a name the root receives the signature.
    xmlNode *elementoDoc = nomeDoc.isEmpty() ? raiz : PrimeiroElemento(raiz, nomeDoc);
    if (elementoDoc == nullptr)
        throw EFisDFeException(QStringLiteral("Elemento %1 não encontrado no XML").arg(docElement));
    const QByteArray nomeInf = NomeLocal(infElement).toUtf8();
    xmlNode *elementoInf = nullptr;
    // With no infElement, or with the root's own name, elementoInf stays null, which means that
    // the whole document is signed instead of one element.
    if (!nomeInf.isEmpty() && nomeInf != reinterpret_cast<const char *>(raiz->name)) {
        // The part under docElement comes first, which matters when a batch holds several elements
        // of the same name; the whole document is the fallback.
        elementoInf = PrimeiroElemento(elementoDoc, nomeInf);
        if (elementoInf == nullptr)
            elementoInf = PrimeiroElemento(raiz, nomeInf);
        if (elementoInf == nullptr)
            throw EFisDFeException(
                QStringLiteral("Elemento %1 não encontrado no XML").arg(infElement));
    }

    // An earlier signature after the signed element, or at the end of the root, goes.
    if (elementoInf != nullptr) {
        for (xmlNode *no = elementoInf->next; no != nullptr;) {
            // Taken before the removal, which frees the node.
            xmlNode *seguinte = no->next;
            if (EhSignature(no))
                RemoverNo(no);
            no = seguinte;
        }
    }
    if (xmlNode *ultimo = UltimoElemento(raiz); ultimo != nullptr && EhSignature(ultimo))
        RemoverNo(ultimo);

    // The first such attribute from docElement on becomes the reference of the signature; without
    // idAttr its name is "Id".
    const QString uri =
        IdParaURI(elementoDoc, idAttr.isEmpty() ? QByteArray("Id") : idAttr.toUtf8());
    const QString modelo = MontarModeloAssinatura(uri, true, idSignature, ssl_->SSLDgst(),
                                                  idSignatureValue, ssl_->SSLC14NMode());
    TXmlDocPtr docModelo = ParseXml(modelo.toUtf8(), "UTF-8");
    // A node belongs to the document it was created in, so the model is copied with all its
    // children into the target document; docModelo frees its own tree when the method ends.
    xmlNode *assinatura = xmlDocCopyNode(xmlDocGetRootElement(docModelo.get()), doc, 1);
    if (assinatura == nullptr || xmlAddChild(elementoDoc, assinatura) == nullptr)
        throw EFisDFeException(QStringLiteral("Não foi possível incluir a assinatura no XML"));

    // For the whole document C14N 1.0 is used whatever the configured mode, and the signature just
    // added is passed along, since an enveloped signature cannot be part of its own digest.
    const TSSLC14NMode modo = elementoInf ? ssl_->SSLC14NMode() : TSSLC14NMode::cmC14N_1_0;
    QByteArray canonico;
    QByteArray canonicoSignedInfo;
    try {
        canonico =
            CanonicalizarXml(doc, elementoInf, Modo(modo), elementoInf ? nullptr : assinatura);
    } catch (const ECryptoError &e) {
        throw EFisDFeException(e.Message());
    }
    const QByteArray digest = ssl_->CalcularHashDados(canonico, ssl_->SSLDgst(), false).toBase64();
    xmlNode *signedInfo = PrimeiroElemento(assinatura, "SignedInfo");
    // Base64 has none of the characters XML needs to escape, so it can be set as content directly.
    // This has to happen before SignedInfo is canonicalised, as the digest is part of what gets
    // signed.
    xmlNodeSetContent(PrimeiroElemento(signedInfo, "DigestValue"),
                      reinterpret_cast<const xmlChar *>(digest.constData()));
    try {
        canonicoSignedInfo = CanonicalizarXmlIsolado(signedInfo, Modo(ssl_->SSLC14NMode()));
    } catch (const ECryptoError &e) {
        throw EFisDFeException(e.Message());
    }
    // With true the private key signs the canonical SignedInfo; this call loads the certificate if
    // that has not happened yet.
    const QByteArray valor =
        ssl_->CalcularHashDados(canonicoSignedInfo, ssl_->SSLDgst(), true).toBase64();
    xmlNodeSetContent(PrimeiroElemento(assinatura, "SignatureValue"),
                      reinterpret_cast<const xmlChar *>(valor.constData()));
    // Read after the signing for that reason: DadosCertificado does not load anything and would
    // give an empty certificate before the first use.
    const QByteArray der = ssl_->DadosCertificado().DERBase64().toLatin1();
    xmlNodeSetContent(PrimeiroElemento(assinatura, "X509Certificate"),
                      reinterpret_cast<const xmlChar *>(der.constData()));

    // Serialised as it stands: the values are on one line and nothing is stripped afterwards
    // (a line break inside a signed value is part of what was signed).
    try {
        return QString::fromUtf8(SerializarNoXml(raiz, XML_SAVE_NO_DECL | XML_SAVE_AS_XML));
    } catch (const EXmlError &e) {
        throw EFisDFeException(e.Message());
    }
}

bool TDFeSSLXmlSignLibXml2::Validar(const QString &conteudoXML, const QString &arquivoXSD,
                                    QString &msgErro)
{
    msgErro.clear();
    try {
        RegistrarPastaSchemas(QFileInfo(arquivoXSD).absolutePath());
        const QList<TErroSchemaXml> erros = ValidarXmlSchema(conteudoXML, arquivoXSD);
        msgErro = DescreverErrosSchema(erros);
        return erros.isEmpty();
    } catch (const EXmlError &e) {
        // A document or schema that cannot be read counts as not valid: the reason goes to msgErro
        // and the caller gets false, not an exception.
        msgErro = e.Message();
        return false;
    }
}

// A signature has to pass up to three checks: its values fit the XML, its certificate's chain
// leads to a known authority, and, when a CNPJ or CPF is given, the certificate belongs to that
// owner. The first failure ends the check with false and the reason in msgErro; exceptions become
// false in the same way.
bool TDFeSSLXmlSignLibXml2::ValidarAssinatura(const QString &conteudoXML, QString &msgErro,
                                              const QString &infElement, const QString &,
                                              const QString &, const QString &,
                                              const QString &idAttr, const QString &cnpj,
                                              const QDateTime &dataAssinatura)
{
    msgErro.clear();
    try {
        TXmlDocPtr doc = ParseXml(conteudoXML);
        std::vector<TAssinaturaXmlVerificada> assinaturas;
        if (!VerificarAssinaturaXml(doc.get(), msgErro,
                                    idAttr.isEmpty() ? QByteArray("Id") : idAttr.toUtf8(),
                                    infElement.trimmed().toUtf8(), assinaturas))
            return false;
        const QString cnpjEsperado = SoAlfanumericos(cnpj);
        for (const TAssinaturaXmlVerificada &a : assinaturas) {
            // The certificates that came inside the signature are offered as links of the chain,
            // beside the configured authorities.
            if (!a.Certificado.VerificarCadeia(ssl_->PastaCA(), ssl_->ArquivoCA(), dataAssinatura,
                                               msgErro, a.Intermediarios))
                return false;
            // The owner is compared only when a number was given. When an element was named,
            // signatures that do not cover it need only a good chain, so a document may also carry
            // another party's signature.
            if (cnpjEsperado.isEmpty() || (!infElement.trimmed().isEmpty() && !a.DoElemento))
                continue;
            TDadosCertificado dados;
            dados.SetSubjectName(a.Certificado.Subject());
            const QString doCertificado = dados.CNPJ(); // a CNPJ, or an issuer's CPF
            // For a CNPJ the first 8 characters decide, so head office and branches may sign for
            // one another: 12345678000195 accepts a certificate of any branch of 12345678. A CPF
            // must match in full.
            const bool confere =
                cnpjEsperado.size() == 14
                    ? doCertificado.size() == 14 && doCertificado.left(8) == cnpjEsperado.left(8)
                    : doCertificado == cnpjEsperado;
            if (!confere) {
                msgErro = doCertificado.isEmpty()
                              ? QStringLiteral("O certificado da assinatura (%1) não traz CNPJ "
                                               "nem CPF; era esperado %2.")
                                    .arg(dados.RazaoSocial(), cnpjEsperado)
                              : QStringLiteral("O certificado da assinatura pertence a %1 (%2), "
                                               "não a %3.")
                                    .arg(doCertificado, dados.RazaoSocial(), cnpjEsperado);
                return false;
            }
        }
        return true;
    } catch (const Exception &e) {
        msgErro = e.Message();
        return false;
    }
}

// TDFeSSL ----------------------------------------------------------------------------------------

TDFeSSL::TDFeSSL()
    : pastaCA_(ProgramFile(QStringLiteral("CA")))
    , crypt_(std::make_unique<TDFeSSLCryptClass>(this))
    , http_(std::make_unique<TDFeSSLHttpClass>(this))
    , xmlSign_(std::make_unique<TDFeSSLXmlSignClass>(this))
    , trava_(std::make_shared<std::mutex>())
{
}

TDFeSSL::~TDFeSSL()
{
    // crypt_ can be empty here, after SetSSLCryptLib refused a library.
    if (crypt_)
        crypt_->DescarregarCertificado();
}

// Replaces the certificate part, and the certificate loaded in the old one goes with it. The old
// part is removed before the choice is examined, so a library that is not available throws and
// leaves none in place; SSLCryptClass then reports that until another is chosen. The HTTP and
// signature setters work alike.
void TDFeSSL::SetSSLCryptLib(TSSLCryptLib v)
{
    crypt_.reset();
    cryptLib_ = v;
    switch (v) {
    case TSSLCryptLib::cryOpenSSL:
        crypt_ = std::make_unique<TDFeSSLCryptOpenSSL>(this);
        break;
    case TSSLCryptLib::cryCapicom:
        DesativadoPorCompilacao(QStringLiteral("Capicom"), true);
    case TSSLCryptLib::cryWinCrypt:
        DesativadoPorCompilacao(QStringLiteral("WinCrypt"), true);
    case TSSLCryptLib::cryCNGCrypt:
        DesativadoPorCompilacao(QStringLiteral("CNGCrypt"), true);
    // Other values get the base class, which refuses the operations one by one when they are
    // called.
    default:
        crypt_ = std::make_unique<TDFeSSLCryptClass>(this);
        break;
    }
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib v)
{
    http_.reset();
    httpLib_ = v;
    switch (v) {
    case TSSLHttpLib::httpWinINet:
    case TSSLHttpLib::httpWinHttp:
        DesativadoPorCompilacao(QStringLiteral("WinHttp"), true);
    // Both names lead to the same client, based on THttpClient.
    case TSSLHttpLib::httpOpenSSL:
    case TSSLHttpLib::httpIndy:
        http_ = std::make_unique<TDFeSSLHttpCurl>(this);
        break;
    default:
        http_ = std::make_unique<TDFeSSLHttpClass>(this);
        break;
    }
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib v)
{
    xmlSign_.reset();
    xmlSignLib_ = v;
    switch (v) {
    case TSSLXmlSignLib::xsXmlSec:
        DesativadoPorCompilacao(QStringLiteral("XmlSec"));
    case TSSLXmlSignLib::xsMsXml:
        DesativadoPorCompilacao(QStringLiteral("MsXml"));
    case TSSLXmlSignLib::xsMsXmlCapicom:
        DesativadoPorCompilacao(QStringLiteral("MsXmlCapicom"), true);
    case TSSLXmlSignLib::xsLibXml2:
        xmlSign_ = std::make_unique<TDFeSSLXmlSignLibXml2>(this);
        break;
    default:
        xmlSign_ = std::make_unique<TDFeSSLXmlSignClass>(this);
        break;
    }
}

// Operations pass through this accessor and its two counterparts, so a part left empty by a
// refused library gives a clear error instead of a null access.
TDFeSSLCryptClass &TDFeSSL::SSLCryptClass()
{
    if (!crypt_)
        throw EFisDFeException(QStringLiteral("Biblioteca de criptografia não definida"));
    return *crypt_;
}

TDFeSSLHttpClass &TDFeSSL::SSLHttpClass()
{
    if (!http_)
        throw EFisDFeException(QStringLiteral("Biblioteca de HTTP não definida"));
    return *http_;
}

TDFeSSLXmlSignClass &TDFeSSL::SSLXmlSignClass()
{
    if (!xmlSign_)
        throw EFisDFeException(QStringLiteral("Biblioteca de assinatura XML não definida"));
    return *xmlSign_;
}

// Used by the setters: unlike DescarregarCertificado it does not throw when there is no
// certificate part, so sources and password can be set in any order relative to the library.
void TDFeSSL::Descarregar()
{
    if (crypt_ && crypt_->CertificadoLido())
        crypt_->DescarregarCertificado();
}

// File and URL do not clear each other, because together they mean a download with a local copy;
// both clear the serial number and the PFX bytes.
void TDFeSSL::DefineFontePFX(QString &fonte, const QString &v)
{
    if (TrocaFonteCertificado(fonte, v, numeroSerie_, dadosPFX_))
        Descarregar();
}

void TDFeSSL::SetArquivoPFX(const QString &v)
{
    DefineFontePFX(arquivoPFX_, v);
}

void TDFeSSL::SetDadosPFX(const QByteArray &v)
{
    if (TrocaFonteCertificado(dadosPFX_, v, arquivoPFX_, urlPFX_, numeroSerie_))
        Descarregar();
}

void TDFeSSL::SetURLPFX(const QString &v)
{
    DefineFontePFX(urlPFX_, v);
}

// Brought to the form NumeroSerieHex is compared with: "0a 1b 2c" becomes "0A1B2C". The cleaning
// comes before the comparison, so the same number typed differently does not drop the loaded
// certificate.
void TDFeSSL::SetNumeroSerie(const QString &v)
{
    QString serie = v;
    serie.remove(u' ');
    serie = serie.toUpper().trimmed();
    if (TrocaFonteCertificado(numeroSerie_, serie, arquivoPFX_, dadosPFX_, urlPFX_))
        Descarregar();
}

// The password is held mixed with chaveSenha_; applying the same operation with the same key gives
// the plain text back.
QString TDFeSSL::Senha() const
{
    return QString::fromUtf8(EmbaralharBytes(senha_, chaveSenha_));
}

void TDFeSSL::SetSenha(const QString &v)
{
    // The new password is mixed with the current key and compared in that form; an equal one
    // changes nothing and keeps the certificate loaded. The key is empty only before the first
    // call, when even an empty password has to be stored.
    if (!chaveSenha_.isEmpty() && EmbaralharBytes(v.toUtf8(), chaveSenha_) == senha_)
        return;
    // The key is the time of day, for instance "140509123" at 14:05:09.123. Key and mixed password
    // must change together, otherwise Senha would return garbage.
    chaveSenha_ = QTime::currentTime().toString(QStringLiteral("hhmmsszzz")).toLatin1();
    senha_ = EmbaralharBytes(v.toUtf8(), chaveSenha_);
    Descarregar();
}

void TDFeSSL::CarregarCertificado()
{
    SSLCryptClass().CarregarCertificado();
}

void TDFeSSL::CarregarCertificadoSeNecessario()
{
    if (!SSLCryptClass().CertificadoLido())
        CarregarCertificado();
}

void TDFeSSL::DescarregarCertificado()
{
    SSLCryptClass().DescarregarCertificado();
}

void TDFeSSL::CarregarCertificadoPublico(const QString &dados)
{
    SSLCryptClass().CarregarCertificadoPublico(dados);
}

bool TDFeSSL::CertificadoLido()
{
    return SSLCryptClass().CertificadoLido();
}

TDadosCertificado &TDFeSSL::DadosCertificado()
{
    return SSLCryptClass().DadosCertificado();
}

QDateTime TDFeSSL::DataVencimento()
{
    // An empty serial number means that no certificate data has been read. Asking for the date can
    // therefore start a load, with its file access or download and its errors; CNPJCertificado
    // does the same.
    if (DadosCertificado().NumeroSerie().isEmpty())
        CarregarCertificadoSeNecessario();
    return DadosCertificado().DataVenc();
}

QString TDFeSSL::CNPJCertificado()
{
    if (DadosCertificado().NumeroSerie().isEmpty())
        CarregarCertificadoSeNecessario();
    return DadosCertificado().CNPJ();
}

quintptr TDFeSSL::ObterContextoCertificado()
{
    return SSLCryptClass().CertificadoHandle();
}

// Throws when a document would be signed with another company's certificate. The comparison uses
// the first 8 characters, so a branch may use the head office's certificate. It may load the
// certificate.
void TDFeSSL::ConferirCNPJCertificado(const QString &cnpj)
{
    const QString documento = SoAlfanumericos(cnpj);
    const QString doCertificado = SoAlfanumericos(CNPJCertificado());
    // Where either side is not a 14-character CNPJ, such as a CPF, nothing is compared and the
    // document passes.
    if (documento.size() != 14 || doCertificado.size() != 14)
        return;
    const QString erro = ValidarCNPJ(documento);
    if (!erro.isEmpty())
        throw EFisDFeException(QStringLiteral("Erro CNPJ Documento: ") + erro);
    if (documento.left(8) != doCertificado.left(8))
        throw EFisDFeException(
            QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
}

QString TDFeSSL::AssinarXml(const QString &conteudoXML, const QString &docElement,
                            const QString &infElement, const QString &signatureNode,
                            const QString &selectionNamespaces, const QString &idSignature,
                            const QString &idAttr, const QString &idSignatureValue)
{
    // The caller's own declaration is kept word for word, because the signature part may return
    // one written differently.
    QString declaracao;
    if (DeclaraUtf8(conteudoXML)) {
        const qsizetype inicio = conteudoXML.indexOf(QStringLiteral("<?"));
        const qsizetype fim = conteudoXML.indexOf(QStringLiteral("?>"), inicio);
        if (inicio >= 0 && fim > inicio)
            declaracao = conteudoXML.mid(inicio, fim + 2 - inicio);
    }
    // The hook gets a copy to work on. If it changed the text, that text is returned as the signed
    // result and the signing below is skipped; if it left the copy alone, signing goes on with the
    // original.
    if (AntesDeAssinar) {
        QString copia = conteudoXML;
        AntesDeAssinar(copia, docElement, infElement, signatureNode, selectionNamespaces,
                       idSignature);
        if (copia != conteudoXML)
            return copia;
    }
    QString resultado =
        SSLXmlSignClass().Assinar(conteudoXML, docElement, infElement, signatureNode,
                                  selectionNamespaces, idSignature, idAttr, idSignatureValue);
    // Puts the original declaration in place of the one returned, or in front when there is none.
    // An input declared with single quotes thus keeps them, although TDFeSSLXmlSignLibXml2 writes
    // double ones.
    if (!declaracao.isEmpty()) {
        const qsizetype inicio = resultado.indexOf(QStringLiteral("<?"));
        const qsizetype fim = inicio < 0 ? -1 : resultado.indexOf(QStringLiteral("?>"), inicio);
        if (inicio < 0 || fim < 0)
            resultado.prepend(declaracao);
        else if (resultado.mid(inicio, fim + 2 - inicio) != declaracao)
            resultado.replace(inicio, fim + 2 - inicio, declaracao);
    }
    return resultado;
}

namespace {

// Whether each character of a UTF-8 text is one XML allows (no control character but TAB, LF and
// CR, no U+FFFE or U+FFFF). One table look-up per byte: only the end, a control character and the
// lead byte of U+FFFx stop the scan.
bool CaracteresXml(const xmlChar *texto)
{
    // Built once, at the first call. The terminating zero is below 0x20 and so marked as a stop,
    // which is what ends the inner loop without a length test.
    static const auto parada = [] {
        std::array<bool, 256> t{};
        for (int c = 0; c < 0x20; ++c)
            t[std::size_t(c)] = c != '\t' && c != '\n' && c != '\r';
        t[0xEF] = true;
        return t;
    }();
    if (texto == nullptr)
        return true;
    for (const xmlChar *p = texto;; ++p) {
        while (!parada[*p])
            ++p;
        if (*p == '\0')
            return true;
        // U+FFFE and U+FFFF are the bytes EF BF BE and EF BF BF; another character that starts
        // with EF goes on. A second byte that differs stops the comparison, so nothing is read
        // beyond the terminator.
        if (*p != 0xEF || (p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)))
            return false;
    }
}

// Whether the tree is the one its text reads back as, so that signing it in place gives what
// signing its text gives: no name with a prefix of its own (read back, it is in a namespace), no
// attribute that reads back as a namespace declaration, only characters XML allows, and no
// signature yet (signing again replaces one, which the wrappers of the tree may hold).
bool ArvoreIgualAoTexto(const xmlNode *no)
{
    // Goes through the node, its later siblings and everything below them. A null start, as with
    // an element that has no content, gives true.
    for (; no != nullptr; no = no->next) {
        switch (no->type) {
        case XML_ELEMENT_NODE:
            if (xmlStrchr(no->name, ':') != nullptr || xmlStrEqual(no->name, BAD_CAST "Signature"))
                return false;
            for (const xmlAttr *a = no->properties; a != nullptr; a = a->next) {
                // The value of an attribute is held in text nodes below it, so the same function
                // checks its characters.
                if (xmlStrchr(a->name, ':') != nullptr ||
                    (a->ns == nullptr && xmlStrEqual(a->name, BAD_CAST "xmlns")) ||
                    !ArvoreIgualAoTexto(a->children))
                    return false;
            }
            if (!ArvoreIgualAoTexto(no->children))
                return false;
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (!CaracteresXml(no->content))
                return false;
            break;
        // Comments, processing instructions, entity references and the like send the document down
        // the text path.
        default:
            return false;
        }
    }
    return true;
}

} // namespace

QString TDFeSSL::AssinarXml(TFisXmlDocument &documento, const QString &docElement,
                            const QString &infElement, const QString &signatureNode,
                            const QString &selectionNamespaces, const QString &idSignature,
                            const QString &idAttr, const QString &idSignatureValue)
{
    // A formatted text holds blanks the tree does not, and the hook works on the text: both
    // sign the text as it would be saved. So does a tree its text does not read back as.
    const int opcoes = documento.GetSaveOptionsValue();
    // On this path the signature exists only in the returned text and the caller's tree stays as
    // it was. With the libxml2 class the direct path below adds it to the tree as well, so callers
    // should go on with the returned text.
    if (AntesDeAssinar || (opcoes & xsoFormat) != 0 || documento.Handle() == nullptr ||
        !ArvoreIgualAoTexto(xmlDocGetRootElement(documento.Handle())))
        return AssinarXml(documento.SaveToString(), docElement, infElement, signatureNode,
                          selectionNamespaces, idSignature, idAttr, idSignatureValue);
    QString resultado = SSLXmlSignClass().AssinarDocumento(
        documento.Handle(), docElement, infElement, signatureNode, selectionNamespaces, idSignature,
        idAttr, idSignatureValue);
    documento.ArvoreAlterada(); // the signature shows in the child lists
    // AssinarDocumento returns no declaration, so it is added here unless the document's options
    // leave it out, as SaveToString would on the other path.
    if ((opcoes & xsoNoDecl) == 0)
        resultado.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    return resultado;
}

// A missing schema is an error of the installation and throws; XML that breaks the schema is an
// ordinary result, false with the reasons in msgErro.
bool TDFeSSL::ValidarSchemaXml(const QString &conteudoXML, const QString &arquivoXSD,
                               QString &msgErro)
{
    msgErro.clear();
    if (arquivoXSD.isEmpty())
        throw EFisDFeException(QStringLiteral("Arquivo de Schema não especificado"));
    if (!QFile::exists(arquivoXSD))
        throw EFisDFeException(QStringLiteral("Arquivo \r\n") + arquivoXSD +
                               QStringLiteral("\r\nNão encontrado"));
    return SSLXmlSignClass().Validar(conteudoXML, arquivoXSD, msgErro);
}

bool TDFeSSL::ValidarAssinaturaXml(const QString &conteudoXML, QString &msgErro,
                                   const QString &infElement, const QString &idAttr,
                                   const QString &cnpj, const QDateTime &dataAssinatura)
{
    return SSLXmlSignClass().ValidarAssinatura(conteudoXML, msgErro, infElement, QString(),
                                               QString(), QString(), idAttr, cnpj, dataAssinatura);
}

QByteArray TDFeSSL::CalcularHashDados(const QByteArray &dados, TSSLDgst digest, bool assinar)
{
    return SSLCryptClass().CalcHash(dados, digest, assinar);
}

// Hashes or signs the whole content of a stream. formato 0 gives hexadecimal, 1 gives Base64, and
// any other value the raw bytes, one character for each byte.
QString TDFeSSL::CalcularHash(QIODevice *stream, TSSLDgst digest, int formato, bool assinar)
{
    if (stream == nullptr)
        throw EFisDFeException(QStringLiteral("Stream inválido"));
    // An open stream is read from its start, wherever it stood; a closed one is opened here and
    // stays open.
    if (stream->isOpen())
        stream->seek(0);
    else
        stream->open(QIODevice::ReadOnly);
    const QByteArray dados = stream->readAll();
    // Nothing is hashed for an empty content. A stream that could not be opened or read yields no
    // bytes either and ends in the same error.
    if (dados.isEmpty())
        throw EFisDFeException(QStringLiteral("Stream vazio"));
    const QByteArray hash = CalcularHashDados(dados, digest, assinar);
    if (formato == 0)
        return QString::fromLatin1(hash.toHex());
    if (formato == 1)
        return QString::fromLatin1(hash.toBase64()).trimmed();
    return QString::fromLatin1(hash);
}

QString TDFeSSL::CalcularHashTexto(const QString &texto, TSSLDgst digest, int formato, bool assinar)
{
    // The hash is that of the UTF-8 bytes, so an accented letter counts as two bytes or more. The
    // buffer reads this array in place, so it has to live as long as the buffer.
    QByteArray dados = texto.toUtf8();
    QBuffer buffer(&dados);
    return CalcularHash(&buffer, digest, formato, assinar);
}

bool TDFeSSL::ValidarHash(QIODevice *stream, TSSLDgst digest, const QString &hash, bool assinado)
{
    if (stream == nullptr)
        throw EFisDFeException(QStringLiteral("Stream inválido"));
    if (stream->isOpen())
        stream->seek(0);
    else
        stream->open(QIODevice::ReadOnly);
    const QByteArray dados = stream->readAll();
    if (dados.isEmpty())
        throw EFisDFeException(QStringLiteral("Stream vazio"));
    if (hash.isEmpty())
        throw EFisDFeException(QStringLiteral("Hash vazio"));
    // Latin-1 keeps one byte for each character, so the raw form CalcularHash returns is checked
    // as readily as the two text forms.
    return SSLCryptClass().ValidarHash(dados, digest, hash.toLatin1(), assinado);
}

bool TDFeSSL::ValidarHashTexto(const QString &texto, TSSLDgst digest, const QString &hash,
                               bool assinado)
{
    QByteArray dados = texto.toUtf8();
    QBuffer buffer(&dados);
    return ValidarHash(&buffer, digest, hash, assinado);
}

// Takes a copy of all the settings a transfer needs, on the calling thread, so that a send running
// in another thread never reads this object. With the client certificate switched on it may load
// the certificate, and throw.
TParametrosHttpDFe TDFeSSL::ParametrosHttp()
{
    TParametrosHttpDFe p;
    p.ProxyHost = proxyHost_;
    p.ProxyPort = proxyPort_;
    p.ProxyUser = proxyUser_;
    p.ProxyPass = proxyPass_;
    p.TimeOut = timeOut_;
    p.SSLType = sslType_;
    p.PastaCA = pastaCA_;
    p.ArquivoCA = arquivoCA_;
    p.UsarCertificado = useCertificateHTTP_;
    if (useCertificateHTTP_) {
        CarregarCertificadoSeNecessario();
        // The OpenSSL class can give certificate and key as PEM; otherwise the PFX bytes go along
        // with the password.
        if (const auto *openssl = dynamic_cast<const TDFeSSLCryptOpenSSL *>(crypt_.get());
            openssl != nullptr && openssl->Certificado() != nullptr) {
            p.CertificadoPem = openssl->Certificado()->Pem();
            p.ChavePem = openssl->Certificado()->ChavePrivadaPem();
        } else {
            p.DadosPFX = crypt_->DadosPFX();
            p.Senha = Senha();
        }
    }
    return p;
}

// Sends the XML in one of two ways. By default it uses the object's own HTTP part on the calling
// thread. With timeOutPorThread_ a TDFeSendThread does the transfer while this method waits at
// most timeOut_, so the caller gets control back even if the transfer hangs.
void TDFeSSL::Enviar(QString &conteudoXML, const QString &url, const QString &soapAction,
                     QString mimeType, const QString &autorizacao, bool verificarStatus,
                     QString &resposta)
{
    resposta.clear();
    if (mimeType.isEmpty())
        mimeType = QStringLiteral("application/soap+xml; charset=utf-8");
    // Must come before the lock: it may load a certificate from a URL, which goes through HTTPGet
    // and takes the same mutex, and a std::mutex locked twice by one thread does not let go.
    TParametrosHttpDFe parametros = ParametrosHttp();
    if (!timeOutPorThread_) {
        // The HTTP part holds request and answer in its fields, so two sends of this object must
        // not overlap.
        std::lock_guard<std::mutex> guarda(*trava_);
        TDFeSSLHttpClass &http = SSLHttpClass();
        http.Parametros = parametros;
        resposta = QString::fromUtf8(http.Enviar(conteudoXML.toUtf8(), url, soapAction, mimeType,
                                                 autorizacao, verificarStatus));
        return;
    }
    TDFeSendThread envio(this, conteudoXML.toUtf8(), url, soapAction, mimeType, trava_, timeOut_);
    // The result of the wait is not needed: the error and the answer read afterwards tell how it
    // ended. Both are empty when the time ran out.
    envio.Aguardar(timeOut_);
    const QString erro = envio.Erro();
    resposta = QString::fromUtf8(envio.Resposta());
    if (!erro.isEmpty())
        throw EFisDFeException(QStringLiteral("Erro na thread de envio: ") + erro);
    // An empty answer is treated like none. Leaving the method destroys envio, which aborts a
    // transfer still under way.
    if (resposta.isEmpty())
        throw EFisDFeExceptionTimeOut(
            QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
}

// Calls Execute directly, so neither the status is judged nor the error rewritten; the caller
// looks at CodigoRetornoHTTP afterwards. The settings are taken before the lock for the same
// reason as in Enviar.
QByteArray TDFeSSL::HTTPGet(const QString &url)
{
    TParametrosHttpDFe parametros = ParametrosHttp();
    std::lock_guard<std::mutex> guarda(*trava_);
    TDFeSSLHttpClass &http = SSLHttpClass();
    http.Parametros = parametros;
    // The HTTP part still holds the fields of the last send, so data and headers are cleared to
    // keep them out of this request.
    http.DadosEnvio.clear();
    http.LimparResposta();
    http.URL = url;
    http.Method = QStringLiteral("GET");
    http.HeaderReq.clear();
    http.Execute();
    return http.DadosResposta;
}

// Tells about the last transfer of the object's own HTTP part. A send made by TDFeSendThread runs
// on another instance and does not show here.
int TDFeSSL::CodigoRetornoHTTP()
{
    return SSLHttpClass().HTTPResultCode;
}

int TDFeSSL::CodigoErroInterno()
{
    return SSLHttpClass().InternalErrorCode;
}

// TDFeSendThread ---------------------------------------------------------------------------------

namespace {
// One count for the whole program, over all TDFeSSL objects, so that a closing program can see
// whether detached sends are still running.
std::atomic_int enviosEmAndamento{0};
}

int TDFeSendThread::EmAndamento()
{
    return enviosEmAndamento.load();
}

// Shared by the TDFeSendThread and its detached thread, each holding a reference, so either may
// end first. The request fields are set before the thread starts and not changed afterwards; the
// result fields are read and written under mutex.
struct TDFeSendThread::TEstado
{
    std::unique_ptr<TDFeSSLHttpClass> http;
    // The transfer lock of the TDFeSSL, held jointly so that it still exists if that object is
    // destroyed during the send.
    std::shared_ptr<std::mutex> trava;
    QByteArray dados;
    QString url, soapAction, mimeType;

    std::mutex mutex;
    std::condition_variable fim;
    bool terminou = false;
    QByteArray resposta;
    QString erro;
};

// Prepares everything on the calling thread, including a certificate load, and then starts the
// send. Errors of the preparation are thrown here; those of the transfer are kept for Erro.
TDFeSendThread::TDFeSendThread(TDFeSSL *ssl, const QByteArray &dados, const QString &url,
                               const QString &soapAction, const QString &mimeType,
                               std::shared_ptr<std::mutex> trava, int timeOutMs)
{
    if (ssl == nullptr || url.isEmpty() || dados.isEmpty())
        throw EFisDFeException(QStringLiteral("TDFeSendThread, parâmetros inválidos"));
    estado_ = std::make_shared<TEstado>();
    estado_->http = ssl->SSLHttpClass().NovaInstancia();
    estado_->http->Parametros = ssl->ParametrosHttp();
    // The caller gives up at TimeOut and aborts; the transfer's own limit is a backstop.
    estado_->http->Parametros.TimeOut = timeOutMs + 2000;
    estado_->trava = std::move(trava);
    estado_->dados = dados;
    estado_->url = url;
    estado_->soapAction = soapAction;
    estado_->mimeType = mimeType;
    // Raised before the thread starts, so that EmAndamento never gives zero for a send about to
    // begin.
    ++enviosEmAndamento;
    std::thread([estado = estado_]() mutable {
        QByteArray resposta;
        QString erro;
        try {
            // Waits its turn behind other transfers of the same TDFeSSL, and the caller's time-out
            // runs meanwhile. If the caller gives up during this wait, Execute finds the abort
            // mark and sends nothing.
            std::lock_guard<std::mutex> guarda(*estado->trava);
            resposta = estado->http->Enviar(estado->dados, estado->url, estado->soapAction,
                                            estado->mimeType, QString(), true);
        } catch (const Exception &e) {
            // The error is kept as text, since an exception that leaves a std::thread ends the
            // program.
            erro = e.Message();
        } catch (const std::exception &e) {
            erro = QString::fromLocal8Bit(e.what());
        }
        {
            // Answer, error and mark are set under one lock, so whoever sees terminou true also
            // sees the final result.
            std::lock_guard<std::mutex> guarda(estado->mutex);
            estado->resposta = resposta;
            estado->erro = erro;
            estado->terminou = true;
            estado->fim.notify_all();
        }
        // When the caller gave up, this thread holds the last reference: the transfer and its
        // client are freed here, before the count says the send ended, so that nobody waiting
        // for the count (a closing program) sees them still being torn down.
        estado.reset();
        resposta.clear();
        erro.clear();
        --enviosEmAndamento;
    }).detach();
}

// Gives up a send that has not ended: the transfer is told to cancel, but nobody waits for the
// thread, which frees the shared state when it is done.
TDFeSendThread::~TDFeSendThread()
{
    if (!Terminou())
        estado_->http->Abortar();
}

bool TDFeSendThread::Terminou() const
{
    std::lock_guard<std::mutex> guarda(estado_->mutex);
    return estado_->terminou;
}

// Waits up to ms for pronto to become true, in steps of at most 50 ms, and returns whether it did.
// On the application's thread each step runs the event loop; elsewhere the caller's esperarPasso
// waits, or a plain sleep. Without pronto it waits the full time and returns false.
bool AguardarEmPassos(int ms, const std::function<bool()> &pronto,
                      const std::function<void(int)> &esperarPasso)
{
    // The steady clock does not follow changes of the system time, which could otherwise stretch
    // or cut the wait.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const bool threadDaAplicacao =
        QCoreApplication::instance() != nullptr &&
        QThread::currentThread() == QCoreApplication::instance()->thread();
    for (;;) {
        // Tested before the time limit, so even a wait of 0 ms notices something already finished.
        if (pronto && pronto())
            return true;
        const auto agora = std::chrono::steady_clock::now();
        if (agora >= limite)
            return false;
        // The conversion cuts fractions, so 1 is added: with 0.4 ms left the step is 1 and not 0,
        // which would turn the loop into busy waiting. With 30.7 ms left it is 31, with 120 it is
        // 50.
        const int passo = int(std::min<qint64>(
            50, std::chrono::duration_cast<std::chrono::milliseconds>(limite - agora).count() + 1));
        if (threadDaAplicacao) {
            // The window repaints meanwhile; the user's input waits.
            QEventLoop laco;
            QTimer::singleShot(passo, &laco, &QEventLoop::quit);
            laco.exec(QEventLoop::ExcludeUserInputEvents);
        } else if (esperarPasso) {
            esperarPasso(passo);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(passo));
        }
    }
}

// Away from the application's thread the condition variable ends the wait as soon as the send
// does. On the application's thread the end is noticed at the next step, up to 50 ms later.
bool TDFeSendThread::Aguardar(int ms)
{
    return AguardarEmPassos(
        ms, [this] { return Terminou(); },
        [this](int passo) {
            // The predicate is tested under the lock, so an end signalled just before the wait
            // begins is not missed.
            std::unique_lock<std::mutex> guarda(estado_->mutex);
            estado_->fim.wait_for(guarda, std::chrono::milliseconds(passo),
                                  [this] { return estado_->terminou; });
        });
}

// Empty while the send is running and also after a failed one; Terminou tells a running send from
// one that has ended, and Erro gives the cause of a failure.
QByteArray TDFeSendThread::Resposta() const
{
    std::lock_guard<std::mutex> guarda(estado_->mutex);
    return estado_->resposta;
}

QString TDFeSendThread::Erro() const
{
    std::lock_guard<std::mutex> guarda(estado_->mutex);
    return estado_->erro;
}
