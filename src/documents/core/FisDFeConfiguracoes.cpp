/*
 * Holds, copies and persists the settings of a fiscal document component as a tree of parts, each
 * with a raw pointer back to the tree. Setters for values used by the certificate and transport
 * layer store the value, then report the property name through the tree's Encaminhar hook. Fixed
 * INI sections hold the SSL libraries, certificate, UF, time zone and proxy, while the other saved
 * settings go to the section named by SecaoIni and are skipped when it is empty. SecaoIni and
 * ChaveCriptografiaIni must therefore be set before loading or saving. The files part also builds
 * and creates the folders documents are saved in.
 */
#include "documents/core/FisDFeConfiguracoes.h"

#include "documents/core/FisDFe.h"

#include "documents/core/TipoCampoXml.h"
#include "documents/core/fis/FisEmbaralhar.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/IniFile.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTime>

namespace {

// Fixed section names that do not depend on SecaoIni, so configurations using the same INI file
// share what is stored under them.
const QString kDFe = QStringLiteral("DFe");
const QString kProxy = QStringLiteral("Proxy");

// Drops punctuation and spaces so that a document number or a name can serve as a folder name. The
// test is Unicode-aware, so accented letters stay: "São João 2" becomes "SãoJoão2".
QString LetrasEDigitos(const QString &s)
{
    QString r;
    for (QChar c : s) {
        if (c.isLetterOrNumber())
            r += c;
    }
    return r;
}

// Ends with "/" like the result of ComBarra, so callers can append a level directly whichever of
// the two produced the folder.
QString PastaDoPrograma(const QString &nome)
{
    return QDir(ProgramFolder()).filePath(nome) + u'/';
}

// A folder path trimmed and ending with "/".
QString ComBarra(const QString &caminho)
{
    QString c = caminho.trimmed();
    c.replace(u'\\', u'/');
    // An empty path stays empty; adding the slash to it would turn "not set" into the root folder.
    // For example " C:\Docs " becomes "C:/Docs/".
    if (!c.isEmpty() && !c.endsWith(u'/'))
        c += u'/';
    return c;
}

// Scrambles the UTF-8 bytes and then encodes them as Base64, because the scrambled bytes need not
// be printable text that fits on an INI line.
QString SegredoParaIni(const QString &texto, const QString &chave)
{
    return QString::fromLatin1(EmbaralharBytes(texto.toUtf8(), chave.toUtf8()).toBase64());
}

// Reverses SegredoParaIni step by step. It makes the same EmbaralharBytes call, relying on a
// second pass with the same key restoring the bytes, so the key must be the one used when saving.
QString SegredoDoIni(const QString &base64, const QString &chave)
{
    return QString::fromUtf8(
        EmbaralharBytes(QByteArray::fromBase64(base64.toLatin1()), chave.toUtf8()));
}

} // namespace

// General -----------------------------------------------------------------------------------------

void TGeralConf::SetSSLLib(TSSLLib v)
{
    // While this flag is set, the three setters below still store and forward their values but
    // leave sslLib_ alone. Otherwise the half-changed combinations in between would be classified,
    // mostly as libCustom.
    atualizando_ = true;
    switch (v) {
    case TSSLLib::libNone:
        SetSSLCryptLib(TSSLCryptLib::cryNone);
        SetSSLHttpLib(TSSLHttpLib::httpNone);
        SetSSLXmlSignLib(TSSLXmlSignLib::xsNone);
        break;
    case TSSLLib::libOpenSSL:
        SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        break;
    case TSSLLib::libCapicom:
        SetSSLCryptLib(TSSLCryptLib::cryCapicom);
        SetSSLHttpLib(TSSLHttpLib::httpWinINet);
        SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXmlCapicom);
        break;
    case TSSLLib::libCapicomSoap:
        SetSSLCryptLib(TSSLCryptLib::cryCapicom);
        SetSSLHttpLib(TSSLHttpLib::httpIndy);
        SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXmlCapicom);
        break;
    case TSSLLib::libWinCrypt:
        SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
        SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
        SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        break;
    // libCustom names no combination, so the three libraries keep their present values.
    case TSSLLib::libCustom:
        break;
    }
    atualizando_ = false;
    // The requested value is stored as given, even libCustom over libraries that match a package.
    // The next individual library setter classifies the combination again.
    sslLib_ = v;
}

// The hook runs before the package is recalculated, so code called from it sees the new
// SSLCryptLib but possibly still the old SSLLib. The other two library setters follow the same
// order.
void TGeralConf::SetSSLCryptLib(TSSLCryptLib v)
{
    cryptLib_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("SSLCryptLib"));
    AtualizarSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib v)
{
    httpLib_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("SSLHttpLib"));
    AtualizarSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib v)
{
    xmlSignLib_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("SSLXmlSignLib"));
    AtualizarSSLLib();
}

// Derives the package from the three individual libraries, the reverse of SetSSLLib. This table
// and that switch must agree, or a package chosen there would turn into libCustom at the next
// single change.
void TGeralConf::AtualizarSSLLib()
{
    if (atualizando_)
        return;
    using C = TSSLCryptLib;
    using H = TSSLHttpLib;
    using X = TSSLXmlSignLib;
    const struct
    {
        TSSLLib lib;
        C c;
        H h;
        X x;
    } pacotes[] = {{TSSLLib::libNone, C::cryNone, H::httpNone, X::xsNone},
                   {TSSLLib::libOpenSSL, C::cryOpenSSL, H::httpOpenSSL, X::xsLibXml2},
                   {TSSLLib::libCapicom, C::cryCapicom, H::httpWinINet, X::xsMsXmlCapicom},
                   {TSSLLib::libCapicomSoap, C::cryCapicom, H::httpIndy, X::xsMsXmlCapicom},
                   {TSSLLib::libWinCrypt, C::cryWinCrypt, H::httpWinHttp, X::xsLibXml2}};
    // Assumed until a row matches on all three values. From libCapicom, changing only the HTTP
    // library to httpIndy gives libCapicomSoap, whereas changing it to httpOpenSSL matches no row
    // and stays libCustom.
    sslLib_ = TSSLLib::libCustom;
    for (const auto &p : pacotes) {
        if (p.c == cryptLib_ && p.h == httpLib_ && p.x == xmlSignLib_) {
            sslLib_ = p.lib;
            return;
        }
    }
}

QString TGeralConf::FormatoAlerta() const
{
    // One marker is enough for the stored pattern to be used, and the search is case-sensitive:
    // "Erro: %MSG%" is kept, while "Erro: %msg%" gives the default.
    static const char *const marcas[] = {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"};
    for (const char *m : marcas) {
        if (formatoAlerta_.contains(QLatin1StringView(m)))
            return formatoAlerta_;
    }
    return QString::fromLatin1(FormatoAlertaPadrao);
}

void TGeralConf::CopiarConfiguracao(const TGeralConf &o)
{
    // The package comes first and the individual libraries after it. For a libCustom source this
    // call changes no library, and the three setters below then bring the real combination over
    // and classify it again.
    SetSSLLib(o.SSLLib());
    SetSSLCryptLib(o.SSLCryptLib());
    SetSSLHttpLib(o.SSLHttpLib());
    SetSSLXmlSignLib(o.SSLXmlSignLib());
    SetFormaEmissao(o.FormaEmissao());
    Salvar = o.Salvar;
    ExibirErroSchema = o.ExibirErroSchema;
    // The getter returns the effective pattern, so a source without a usable one leaves the
    // default text stored explicitly in the target.
    SetFormatoAlerta(o.FormatoAlerta());
    RetirarAcentos = o.RetirarAcentos;
    RetirarEspacos = o.RetirarEspacos;
    IdentarXML = o.IdentarXML;
    ValidarDigest = o.ValidarDigest;
}

void TGeralConf::SalvarNoIni(TCustomIniFile &ini)
{
    // Enums are stored as their ordinals, so reordering or inserting enumerators changes the
    // meaning of INI files already written. The package itself has no key, since loading derives
    // it from these three.
    ini.WriteInteger(kDFe, QStringLiteral("SSLCryptLib"), int(cryptLib_));
    ini.WriteInteger(kDFe, QStringLiteral("SSLHttpLib"), int(httpLib_));
    ini.WriteInteger(kDFe, QStringLiteral("SSLXmlSignLib"), int(xmlSignLib_));
    const QString secao = owner_ ? owner_->SecaoIni : QString();
    // Without an owner or a section name only the shared library settings above are written.
    if (secao.isEmpty())
        return;
    ini.WriteInteger(secao, QStringLiteral("FormaEmissao"), int(formaEmissao_));
    ini.WriteBool(secao, QStringLiteral("SalvarGer"), Salvar);
    ini.WriteBool(secao, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    ini.WriteString(secao, QStringLiteral("FormatoAlerta"), FormatoAlerta());
    ini.WriteBool(secao, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    ini.WriteBool(secao, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    ini.WriteBool(secao, QStringLiteral("IdentarXML"), IdentarXML);
    ini.WriteBool(secao, QStringLiteral("ValidarDigest"), ValidarDigest);
}

// Each read passes the current value as its default, so a missing key leaves that setting as it
// was and a partial INI file changes only what it names.
void TGeralConf::CarregarDoIni(TCustomIniFile &ini)
{
    // Loading goes through the setters so that the component is notified and sslLib_ is
    // recalculated. It may pass through libCustom until the third library has been read.
    SetSSLCryptLib(
        TSSLCryptLib(ini.ReadInteger(kDFe, QStringLiteral("SSLCryptLib"), int(cryptLib_))));
    SetSSLHttpLib(TSSLHttpLib(ini.ReadInteger(kDFe, QStringLiteral("SSLHttpLib"), int(httpLib_))));
    SetSSLXmlSignLib(
        TSSLXmlSignLib(ini.ReadInteger(kDFe, QStringLiteral("SSLXmlSignLib"), int(xmlSignLib_))));
    const QString secao = owner_ ? owner_->SecaoIni : QString();
    if (secao.isEmpty())
        return;
    SetFormaEmissao(TFisTipoEmissao(
        ini.ReadInteger(secao, QStringLiteral("FormaEmissao"), int(formaEmissao_))));
    Salvar = ini.ReadBool(secao, QStringLiteral("SalvarGer"), Salvar);
    ExibirErroSchema = ini.ReadBool(secao, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    SetFormatoAlerta(ini.ReadString(secao, QStringLiteral("FormatoAlerta"), FormatoAlerta()));
    RetirarAcentos = ini.ReadBool(secao, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    RetirarEspacos = ini.ReadBool(secao, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    IdentarXML = ini.ReadBool(secao, QStringLiteral("IdentarXML"), IdentarXML);
    ValidarDigest = ini.ReadBool(secao, QStringLiteral("ValidarDigest"), ValidarDigest);
}

// Web services ------------------------------------------------------------------------------------

void TWebServicesConf::SetUF(const QString &uf)
{
    static const QString siglas = QStringLiteral(
        "|AC|AL|AP|AM|BA|CE|DF|ES|GO|MA|MT|MS|MG|PA|PB|PR|PE|PI|RJ|RN|RS|RO|RR|SC|SP|SE|TO|");
    // The length test and the bars on both sides allow only a whole entry to match. The comparison
    // is case-sensitive, so "sp" is ignored and the previous state remains.
    if (uf.size() != 2 || !siglas.contains(u'|' + uf + u'|'))
        return;
    for (int codigo = 11; codigo <= 53; ++codigo) {
        if (ConverteCodigoUFParaSigla(codigo) == uf) {
            uf_ = uf;
            ufCodigo_ = codigo;
            return;
        }
    }
}

// Stores first and forwards second, so a hook that reads the property back gets the new value. The
// text passed must remain the property's name, because it is all the hook receives. The remaining
// forwarding setters of this class work the same way, and they notify even when the value has not
// changed.
void TWebServicesConf::SetProxyHost(const QString &v)
{
    proxyHost_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("ProxyHost"));
}
void TWebServicesConf::SetProxyPort(const QString &v)
{
    proxyPort_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("ProxyPort"));
}
void TWebServicesConf::SetProxyUser(const QString &v)
{
    proxyUser_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("ProxyUser"));
}
void TWebServicesConf::SetProxyPass(const QString &v)
{
    proxyPass_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("ProxyPass"));
}
void TWebServicesConf::SetTimeOut(int v)
{
    timeOut_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("TimeOut"));
}
void TWebServicesConf::SetTimeOutPorThread(bool v)
{
    timeOutPorThread_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("TimeOutPorThread"));
}
void TWebServicesConf::SetSSLType(TSSLType v)
{
    sslType_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("SSLType"));
}

// Returns false for an empty name, a missing file or a file with only white space, leaving Params
// untouched so that CarregarParams can turn to the resource. A file that exists but cannot be
// opened raises an error instead of being passed over.
bool TWebServicesConf::CarregarParamsArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    if (arquivo.isEmpty() || !f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                              .arg(arquivo, f.errorString()));
    // Trimming before the split prevents blank entries at either end: "A\r\nB\r\n" gives two
    // lines, "A" and "B".
    const QString texto = QString::fromUtf8(f.readAll()).trimmed();
    if (texto.isEmpty())
        return false;
    // The optional \r accepts both Windows and Unix line ends without leaving a carriage return at
    // the end of an entry.
    Params = texto.split(QRegularExpression(QStringLiteral("\\r?\\n")));
    return true;
}

void TWebServicesConf::CarregarParamsRecurso(const QString &nome)
{
    QFile f(QStringLiteral(":/") + nome);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Recurso \"%1\" não encontrado.").arg(nome));
    // Unlike the file, the resource text is not trimmed, so a final line break yields an empty
    // last entry.
    Params = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\\r?\\n")));
}

void TWebServicesConf::CarregarParams()
{
    // With an owner, IniServicos supplies a default path when none is stored, so a table placed in
    // the program folder takes precedence over the compiled one. Without an owner the name is
    // empty and the resource is used directly.
    const QString arquivo = owner_ ? owner_->ArquivosConf().IniServicos().trimmed() : QString();
    if (!CarregarParamsArquivo(arquivo))
        CarregarParamsRecurso(NomeRecursoServicos);
}

// Goes through the setters for the forwarded values, so the target's component is notified of each
// of them. The loaded Params table is copied as well, so the target needs no new CarregarParams
// call.
void TWebServicesConf::CopiarConfiguracao(const TWebServicesConf &o)
{
    NomeRecursoServicos = o.NomeRecursoServicos;
    Visualizar = o.Visualizar;
    SetUF(o.UF());
    SetAmbiente(o.Ambiente());
    SetProxyHost(o.ProxyHost());
    SetProxyPort(o.ProxyPort());
    SetProxyUser(o.ProxyUser());
    SetProxyPass(o.ProxyPass());
    AguardarConsultaRet = o.AguardarConsultaRet;
    SetTentativas(o.Tentativas());
    SetIntervaloTentativas(o.IntervaloTentativas());
    AjustaAguardaConsultaRet = o.AjustaAguardaConsultaRet;
    Salvar = o.Salvar;
    QuebradeLinha = o.QuebradeLinha;
    SetSSLType(o.SSLType());
    SetTimeOut(o.TimeOut());
    SetTimeOutPorThread(o.TimeOutPorThread());
    Params = o.Params;
    TimeZoneConf = o.TimeZoneConf;
}

void TWebServicesConf::SalvarNoIni(TCustomIniFile &ini)
{
    ini.WriteString(kDFe, QStringLiteral("UF"), uf_);
    ini.WriteInteger(kDFe, QStringLiteral("TimeZone.Modo"), int(TimeZoneConf.ModoDeteccao()));
    ini.WriteString(kDFe, QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr());
    ini.WriteString(kProxy, QStringLiteral("Servidor"), proxyHost_);
    ini.WriteString(kProxy, QStringLiteral("Porta"), proxyPort_);
    ini.WriteString(kProxy, QStringLiteral("Usuario"), proxyUser_);
    const QString chave = owner_ ? owner_->ChaveCriptografiaIni : QString();
    // The key is ChaveCriptografiaIni or, when that is empty, the proxy host. CarregarDoIni has to
    // choose it by the same rule, so the two expressions must change together.
    ini.WriteString(kProxy, QStringLiteral("Senha"),
                    SegredoParaIni(proxyPass_, chave.isEmpty() ? proxyHost_ : chave));
    const QString secao = owner_ ? owner_->SecaoIni : QString();
    if (secao.isEmpty())
        return;
    // Stores the enum ordinal, 0 or 1, and not the 1 or 2 that AmbienteCodigo returns.
    ini.WriteInteger(secao, QStringLiteral("Ambiente"), int(ambiente_));
    ini.WriteInteger(secao, QStringLiteral("Timeout"), timeOut_);
    ini.WriteInteger(secao, QStringLiteral("AguardarConsultaRet"), int(AguardarConsultaRet));
    ini.WriteInteger(secao, QStringLiteral("IntervaloTentativas"), int(intervalo_));
    ini.WriteInteger(secao, QStringLiteral("Tentativas"), tentativas_);
    ini.WriteInteger(secao, QStringLiteral("SSLType"), int(sslType_));
    ini.WriteBool(secao, QStringLiteral("SalvarWS"), Salvar);
    ini.WriteBool(secao, QStringLiteral("TimeoutPorThread"), timeOutPorThread_);
    ini.WriteBool(secao, QStringLiteral("Visualizar"), Visualizar);
    ini.WriteBool(secao, QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet);
    ini.WriteString(secao, QStringLiteral("QuebradeLinha"), QuebradeLinha);
}

// Applies values as it reads them, with the present value as the default for missing keys. Text
// settings in the fixed sections come first, then those of SecaoIni when there is one.
void TWebServicesConf::CarregarDoIni(TCustomIniFile &ini, bool estrito)
{
    SetUF(ini.ReadString(kDFe, QStringLiteral("UF"), uf_));
    TimeZoneConf.SetModoDeteccao(TModoDeteccaoTimeZone(
        ini.ReadInteger(kDFe, QStringLiteral("TimeZone.Modo"), int(TimeZoneConf.ModoDeteccao()))));
    const QString zona =
        ini.ReadString(kDFe, QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr());
    try {
        TimeZoneConf.SetTimeZoneStr(zona);
    } catch (const EFisException &) {
        // an unreadable zone text keeps the current one
    }
    // The host has to be loaded before the password, because it is the key for decoding the
    // password when ChaveCriptografiaIni is empty.
    SetProxyHost(ini.ReadString(kProxy, QStringLiteral("Servidor"), proxyHost_));
    SetProxyPort(ini.ReadString(kProxy, QStringLiteral("Porta"), proxyPort_));
    SetProxyUser(ini.ReadString(kProxy, QStringLiteral("Usuario"), proxyUser_));
    const QString chave = owner_ ? owner_->ChaveCriptografiaIni : QString();
    // A missing password has no encoded current value to use as the default, so the key is tested
    // first and the password in memory is kept when it is absent.
    if (ini.ValueExists(kProxy, QStringLiteral("Senha")))
        SetProxyPass(SegredoDoIni(ini.ReadString(kProxy, QStringLiteral("Senha")),
                                  chave.isEmpty() ? proxyHost_ : chave));
    const QString secao = owner_ ? owner_->SecaoIni : QString();
    if (secao.isEmpty())
        return;
    const int ambiente = ini.ReadInteger(secao, QStringLiteral("Ambiente"), int(ambiente_));
    // Only the two known ordinals are converted. A stored 2 keeps the current environment, or
    // raises when estrito is set; by then the UF, time zone and proxy values have already been
    // applied.
    if (ambiente == 0 || ambiente == 1)
        SetAmbiente(TFisTipoAmbiente(ambiente));
    else if (estrito)
        throw EFisConversaoEnumeradoException(
            QString::number(ambiente) +
            QStringLiteral(" não é valor válido para TFisTipoAmbiente"));
    SetTimeOut(ini.ReadInteger(secao, QStringLiteral("Timeout"), timeOut_));
    AguardarConsultaRet = quint32(
        ini.ReadInteger(secao, QStringLiteral("AguardarConsultaRet"), int(AguardarConsultaRet)));
    // This setter and the next correct low values: an interval of 200 is loaded as 1000, and 0
    // attempts are loaded as 5.
    SetIntervaloTentativas(
        quint32(ini.ReadInteger(secao, QStringLiteral("IntervaloTentativas"), int(intervalo_))));
    SetTentativas(ini.ReadInteger(secao, QStringLiteral("Tentativas"), tentativas_));
    SetSSLType(TSSLType(ini.ReadInteger(secao, QStringLiteral("SSLType"), int(sslType_))));
    Salvar = ini.ReadBool(secao, QStringLiteral("SalvarWS"), Salvar);
    SetTimeOutPorThread(ini.ReadBool(secao, QStringLiteral("TimeoutPorThread"), timeOutPorThread_));
    Visualizar = ini.ReadBool(secao, QStringLiteral("Visualizar"), Visualizar);
    AjustaAguardaConsultaRet =
        ini.ReadBool(secao, QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet);
    QuebradeLinha = ini.ReadString(secao, QStringLiteral("QuebradeLinha"), QuebradeLinha);
}

// Certificates ------------------------------------------------------------------------------------

void TCertificadosConf::SetURLPFX(const QString &v)
{
    urlPFX_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("URLPFX"));
}
void TCertificadosConf::SetArquivoPFX(const QString &v)
{
    arquivoPFX_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("ArquivoPFX"));
}
void TCertificadosConf::SetDadosPFX(const QByteArray &v)
{
    dadosPFX_ = v;
    if (owner_)
        owner_->Encaminhar(QStringLiteral("DadosPFX"));
}
// Normalises the number so that the same serial typed in different ways compares equal: "12 ab 3f"
// is stored as "12AB3F". Inner spaces go with remove, and trimmed takes other white space from the
// ends.
void TCertificadosConf::SetNumeroSerie(const QString &v)
{
    QString n = v;
    n.remove(u' ');
    numeroSerie_ = n.toUpper().trimmed();
    if (owner_)
        owner_->Encaminhar(QStringLiteral("NumeroSerie"));
}

// Recovers the text by applying EmbaralharBytes again with the key kept beside it, so senha_ and
// chaveSenha_ are only meaningful as a pair.
QString TCertificadosConf::Senha() const
{
    return QString::fromUtf8(EmbaralharBytes(senha_, chaveSenha_));
}

void TCertificadosConf::SetSenha(const QString &v)
{
    // Setting the same password again returns early, with no new key and no notification. The
    // comparison is made in scrambled form under the current key. Before the first call there is
    // no key, so even an empty password is stored and forwarded.
    if (!chaveSenha_.isEmpty() && EmbaralharBytes(v.toUtf8(), chaveSenha_) == senha_)
        return;
    // The key is nine digits from the time of day: 14:05:09.042 gives "140509042". It must be
    // replaced before the next line, which scrambles with it.
    chaveSenha_ = QTime::currentTime().toString(QStringLiteral("hhmmsszzz")).toLatin1();
    senha_ = EmbaralharBytes(v.toUtf8(), chaveSenha_);
    if (owner_)
        owner_->Encaminhar(QStringLiteral("Senha"));
}

void TCertificadosConf::CopiarConfiguracao(const TCertificadosConf &o)
{
    SetDadosPFX(o.DadosPFX());
    // Passes through the clear text because the target keeps its own key. If the target already
    // holds this password, SetSenha returns without notifying.
    SetSenha(o.Senha());
    SetNumeroSerie(o.NumeroSerie());
    SetArquivoPFX(o.ArquivoPFX());
    SetURLPFX(o.URLPFX());
    VerificarValidade = o.VerificarValidade;
}

void TCertificadosConf::SalvarNoIni(TCustomIniFile &ini)
{
    const QString chave = owner_ ? owner_->ChaveCriptografiaIni : QString();
    ini.WriteString(kDFe, QStringLiteral("URLPFX"), urlPFX_);
    ini.WriteString(kDFe, QStringLiteral("ArquivoPFX"), arquivoPFX_);
    // The certificate bytes are binary and become Base64 so that they fit in a text value.
    ini.WriteString(kDFe, QStringLiteral("DadosPFX"), QString::fromLatin1(dadosPFX_.toBase64()));
    // The password is taken in clear and scrambled again with the INI key, since the clock key
    // used in memory is not saved and could not decode it after a restart.
    ini.WriteString(kDFe, QStringLiteral("Senha"), SegredoParaIni(Senha(), chave));
    ini.WriteString(kDFe, QStringLiteral("NumeroSerie"), numeroSerie_);
    ini.WriteBool(kDFe, QStringLiteral("VerificarValidade"), VerificarValidade);
}

void TCertificadosConf::CarregarDoIni(TCustomIniFile &ini)
{
    const QString chave = owner_ ? owner_->ChaveCriptografiaIni : QString();
    SetURLPFX(ini.ReadString(kDFe, QStringLiteral("URLPFX"), urlPFX_));
    SetArquivoPFX(ini.ReadString(kDFe, QStringLiteral("ArquivoPFX"), arquivoPFX_));
    // As with the password below, an absent key keeps the data in memory instead of replacing it
    // with a decoded empty value.
    if (ini.ValueExists(kDFe, QStringLiteral("DadosPFX")))
        SetDadosPFX(
            QByteArray::fromBase64(ini.ReadString(kDFe, QStringLiteral("DadosPFX")).toLatin1()));
    if (ini.ValueExists(kDFe, QStringLiteral("Senha")))
        SetSenha(SegredoDoIni(ini.ReadString(kDFe, QStringLiteral("Senha")), chave));
    SetNumeroSerie(ini.ReadString(kDFe, QStringLiteral("NumeroSerie"), numeroSerie_));
    VerificarValidade = ini.ReadBool(kDFe, QStringLiteral("VerificarValidade"), VerificarValidade);
}

// Files -------------------------------------------------------------------------------------------

QString NomeExibicaoOrdenacao(TTagOrdenacaoPath tag)
{
    // There is no default branch, so a compiler that checks enum switches can point out a newly
    // added enumerator. opIE leaves the switch and returns a null string.
    switch (tag) {
    case TTagOrdenacaoPath::opNenhum:
        return QStringLiteral("(nenhum)");
    case TTagOrdenacaoPath::opCNPJ:
        return QStringLiteral("CNPJ");
    case TTagOrdenacaoPath::opModelo:
        return QStringLiteral("Modelo");
    case TTagOrdenacaoPath::opData:
        return QStringLiteral("Data");
    case TTagOrdenacaoPath::opLiteral:
        return QStringLiteral("Literal");
    case TTagOrdenacaoPath::opIE:
        break;
    }
    return QString();
}

// The returned reference points into the list's storage. Use it before the next Add, Delete, Clear
// or Assign, any of which may invalidate it.
TOrdenacaoPathItem &TOrdenacaoPath::Add(TTagOrdenacaoPath item)
{
    itens_.append(TOrdenacaoPathItem{item});
    return itens_.last();
}

// Resolves the default at each call and leaves pathSalvar_ unset, so the saved INI file does not
// tie the configuration to the present program folder.
QString TArquivosConf::PathSalvar() const
{
    return pathSalvar_.trimmed().isEmpty() ? PastaDoPrograma(QStringLiteral("Docs"))
                                           : ComBarra(pathSalvar_);
}

QString TArquivosConf::PathSchemas() const
{
    return pathSchemas_.trimmed().isEmpty() ? PastaDoPrograma(QStringLiteral("Schemas"))
                                            : ComBarra(pathSchemas_);
}

QString TArquivosConf::IniServicos() const
{
    if (!iniServicos_.isEmpty())
        return iniServicos_;
    // The name used without an owner repeats the default of NomeRecursoServicos, and the two
    // should be kept equal.
    const QString recurso =
        owner_ ? owner_->WebServicesConf().NomeRecursoServicos : QStringLiteral("FisServicos");
    return QDir(ProgramFolder()).filePath(recurso + QStringLiteral(".ini"));
}

// Together with SetSepararPorDia this keeps one invariant: separation by day implies separation by
// month. Turning months off therefore turns days off too.
void TArquivosConf::SetSepararPorMes(bool v)
{
    separarPorMes_ = v;
    if (!v)
        separarPorDia_ = false;
}

void TArquivosConf::SetSepararPorDia(bool v)
{
    separarPorDia_ = v;
    if (v)
        separarPorMes_ = true;
}

// Starts from the base folder, appends one level per entry of OrdenacaoPath, creates the result on
// disk and returns it ending with "/". Levels without a value are left out.
QString TArquivosConf::ObterPath(const QString &base, const QString &literal, const QString &cnpj,
                                 const QString &ie, const QDateTime &data, const QString &modelo)
{
    QString caminho = ComBarra(base.isEmpty() ? PathSalvar() : base);
    // The flags choose the levels only while the collection is empty, in the fixed order CNPJ, IE,
    // model, date, literal. The result stays in OrdenacaoPath, so later calls reuse it, and an
    // order supplied beforehand takes precedence over the flags.
    if (OrdenacaoPath.IsEmpty()) {
        if (SepararPorCNPJ)
            OrdenacaoPath.Add(TTagOrdenacaoPath::opCNPJ);
        if (SepararPorIE)
            OrdenacaoPath.Add(TTagOrdenacaoPath::opIE);
        if (SepararPorModelo)
            OrdenacaoPath.Add(TTagOrdenacaoPath::opModelo);
        if (SepararPorAno || separarPorMes_ || separarPorDia_)
            OrdenacaoPath.Add(TTagOrdenacaoPath::opData);
        if (AdicionarLiteral)
            OrdenacaoPath.Add(TTagOrdenacaoPath::opLiteral);
    }
    // Skipping empty names avoids a double slash and lets each case below pass its value without
    // testing it.
    auto nivel = [&caminho](const QString &pasta) {
        if (!pasta.isEmpty())
            caminho += pasta + u'/';
    };
    for (const TOrdenacaoPathItem &nivelPasta : OrdenacaoPath) {
        switch (nivelPasta.Item) {
        case TTagOrdenacaoPath::opCNPJ: {
            // Punctuation is removed, so "12.345.678/0001-95" becomes "12345678000195". When
            // nothing remains, the certificate's CNPJ is used if the component has set that hook,
            // and otherwise the level is omitted.
            QString doc = LetrasEDigitos(cnpj).toUpper();
            if (doc.isEmpty() && owner_ && owner_->CNPJCertificado)
                doc = LetrasEDigitos(owner_->CNPJCertificado()).toUpper();
            nivel(doc);
            break;
        }
        case TTagOrdenacaoPath::opModelo: {
            QString m = modelo;
            // The caller's model takes precedence; the component's name is requested only when
            // none was passed and the hook is set.
            if (m.isEmpty() && owner_ && owner_->NomeModelo)
                m = owner_->NomeModelo();
            nivel(m);
            break;
        }
        case TTagOrdenacaoPath::opData: {
            // 30 December 1899 is the zero of Delphi's TDateTime, so it counts as "no date", just
            // like an invalid one, and today's date is used.
            const QDate d = data.isValid() && data.date() != QDate(1899, 12, 30)
                                ? data.date()
                                : QDate::currentDate();
            if (SepararPorAno)
                nivel(d.toString(QStringLiteral("yyyy")));
            if (separarPorMes_) {
                // The month carries the year only when there is no year level. 15 March 2024 by
                // year, month and day gives "2024/03/15/"; without the year flag it gives
                // "202403/15/". With all the date flags off, this entry adds nothing.
                nivel(d.toString(SepararPorAno ? QStringLiteral("MM") : QStringLiteral("yyyyMM")));
                if (separarPorDia_)
                    nivel(d.toString(QStringLiteral("dd")));
            }
            break;
        }
        case TTagOrdenacaoPath::opLiteral:
            // A base that already ends in the literal's folder gets no second one: "C:/Docs/Down/"
            // with "Down" stays as it is.
            if (!literal.isEmpty() && !caminho.endsWith(literal + u'/') &&
                !caminho.endsWith(literal))
                nivel(literal);
            break;
        case TTagOrdenacaoPath::opIE: {
            QString digitos;
            // Only digits are kept, so "12.345-6" becomes "123456", and a registration written as
            // a word such as "ISENTO" adds no level.
            for (QChar c : ie) {
                if (c.isDigit())
                    digitos += c;
            }
            nivel(digitos);
            break;
        }
        case TTagOrdenacaoPath::opNenhum:
            break;
        }
    }
    // mkpath creates missing parents too and succeeds when the folder already exists, so a path
    // returned from here is one that can be written under.
    if (!QDir().mkpath(caminho))
        throw EInOutError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(caminho));
    return caminho;
}

// Prepares the base for downloads and leaves the remaining levels to ObterPath. With
// SepararPorNome, "C:/Baixados" and the name "Loja 1" give the base "C:/Baixados/Loja1/".
QString TArquivosConf::ObterPathDownload(const QString &nome, const QString &cnpj,
                                         const QString &ie, const QDateTime &data)
{
    // The fallback is stored, not just used, so from here on PathDownload stays at this folder
    // even if PathSalvar changes, and it is written to the INI file.
    if (DownloadDFe.PathDownload.isEmpty())
        DownloadDFe.PathDownload = PathSalvar();
    QString base = ComBarra(DownloadDFe.PathDownload);
    if (DownloadDFe.SepararPorNome && !LetrasEDigitos(nome).isEmpty())
        base += LetrasEDigitos(nome) + u'/';
    return ObterPath(base, QStringLiteral("Down"), cnpj, ie, data);
}

QString TArquivosConf::ObterPathDownloadEvento(TTipoEventoDFe tipoEvento, const QString &nome,
                                               const QString &cnpj, const QString &ie,
                                               const QDateTime &data)
{
    if (DownloadDFe.PathDownload.isEmpty())
        DownloadDFe.PathDownload = PathSalvar();
    QString base = ComBarra(DownloadDFe.PathDownload);
    if (DownloadDFe.SepararPorNome && !LetrasEDigitos(nome).isEmpty())
        base += LetrasEDigitos(nome) + u'/';
    // The event type goes below everything ObterPath adds. With AdicionarLiteral and levels built
    // from the flags, a "CCe" event ends in "Evento/CCe/".
    return AcrescentarNivelEvento(ObterPath(base, QStringLiteral("Evento"), cnpj, ie, data),
                                  tipoEvento);
}

QString TArquivosConf::AcrescentarNivelEvento(const QString &pasta, TTipoEventoDFe tipoEvento)
{
    const QString literal = ConverteTipoEventoParaLiteral(tipoEvento);
    if (!AdicionarLiteral || literal.isEmpty())
        return pasta;
    // The literal is appended directly, so pasta must already end with "/", as the results of
    // ObterPath do. When there is no literal to add, pasta is returned unchanged and nothing is
    // created.
    const QString caminho = pasta + literal + u'/';
    if (!QDir().mkpath(caminho))
        throw EInOutError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(caminho));
    return caminho;
}

void TArquivosConf::CopiarConfiguracao(const TArquivosConf &o)
{
    // The getters copy resolved folders, so a default in the source becomes an explicit path in
    // the target. IniServicos below is copied raw instead, which lets an unset value keep
    // following the target's own resource name.
    SetPathSalvar(o.PathSalvar());
    SetPathSchemas(o.PathSchemas());
    SetIniServicos(o.iniServicos_);
    Salvar = o.Salvar;
    AdicionarLiteral = o.AdicionarLiteral;
    SepararPorCNPJ = o.SepararPorCNPJ;
    SepararPorIE = o.SepararPorIE;
    SepararPorModelo = o.SepararPorModelo;
    SetSepararPorMes(o.SepararPorMes());
    SetSepararPorDia(o.SepararPorDia());
    SepararPorAno = o.SepararPorAno;
    DownloadDFe.Assign(o.DownloadDFe);
    OrdenacaoPath.Assign(o.OrdenacaoPath);
}

void TArquivosConf::SalvarNoIni(TCustomIniFile &ini)
{
    const QString secao = owner_ ? owner_->SecaoIni : QString();
    if (secao.isEmpty())
        return;
    // Writes the stored fields, not the getters' results, so a path left unset remains unset in
    // the file. Of the folder separation only the flags are written, not the entries of
    // OrdenacaoPath.
    ini.WriteString(secao, QStringLiteral("PathSalvar"), pathSalvar_);
    ini.WriteString(secao, QStringLiteral("PathSchemas"), pathSchemas_);
    ini.WriteString(secao, QStringLiteral("IniServicos"), iniServicos_);
    ini.WriteString(secao, QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    ini.WriteBool(secao, QStringLiteral("SalvarArq"), Salvar);
    ini.WriteBool(secao, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    ini.WriteBool(secao, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    ini.WriteBool(secao, QStringLiteral("SepararPorIE"), SepararPorIE);
    ini.WriteBool(secao, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    ini.WriteBool(secao, QStringLiteral("SepararPorAno"), SepararPorAno);
    ini.WriteBool(secao, QStringLiteral("SepararPorMes"), separarPorMes_);
    ini.WriteBool(secao, QStringLiteral("SepararPorDia"), separarPorDia_);
    ini.WriteBool(secao, QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome);
}

void TArquivosConf::CarregarDoIni(TCustomIniFile &ini)
{
    const QString secao = owner_ ? owner_->SecaoIni : QString();
    if (secao.isEmpty())
        return;
    SetPathSalvar(ini.ReadString(secao, QStringLiteral("PathSalvar"), pathSalvar_));
    SetPathSchemas(ini.ReadString(secao, QStringLiteral("PathSchemas"), pathSchemas_));
    SetIniServicos(ini.ReadString(secao, QStringLiteral("IniServicos"), iniServicos_));
    DownloadDFe.PathDownload =
        ini.ReadString(secao, QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    Salvar = ini.ReadBool(secao, QStringLiteral("SalvarArq"), Salvar);
    AdicionarLiteral = ini.ReadBool(secao, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    SepararPorCNPJ = ini.ReadBool(secao, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    SepararPorIE = ini.ReadBool(secao, QStringLiteral("SepararPorIE"), SepararPorIE);
    SepararPorModelo = ini.ReadBool(secao, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    SepararPorAno = ini.ReadBool(secao, QStringLiteral("SepararPorAno"), SepararPorAno);
    // Month must be read before day. A file with SepararPorMes off and SepararPorDia on ends with
    // both on; in the opposite order, the month setter would clear the day again.
    SetSepararPorMes(ini.ReadBool(secao, QStringLiteral("SepararPorMes"), separarPorMes_));
    SetSepararPorDia(ini.ReadBool(secao, QStringLiteral("SepararPorDia"), separarPorDia_));
    DownloadDFe.SepararPorNome =
        ini.ReadBool(secao, QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome);
}

// Responsible technician --------------------------------------------------------------------------

void TRespTecConf::CopiarConfiguracao(const TRespTecConf &o)
{
    IdCSRT = o.IdCSRT;
    CSRT = o.CSRT;
}

// Both values belong to the document's own section, so nothing is written or read for this part
// until SecaoIni is set.
void TRespTecConf::SalvarNoIni(TCustomIniFile &ini)
{
    const QString secao = owner_ ? owner_->SecaoIni : QString();
    if (secao.isEmpty())
        return;
    ini.WriteInteger(secao, QStringLiteral("IdCSRT"), IdCSRT);
    ini.WriteString(secao, QStringLiteral("CSRT"), CSRT);
}

void TRespTecConf::CarregarDoIni(TCustomIniFile &ini)
{
    const QString secao = owner_ ? owner_->SecaoIni : QString();
    if (secao.isEmpty())
        return;
    IdCSRT = ini.ReadInteger(secao, QStringLiteral("IdCSRT"), IdCSRT);
    CSRT = ini.ReadString(secao, QStringLiteral("CSRT"), CSRT);
}

// Tree --------------------------------------------------------------------------------------------

TConfiguracoes::TConfiguracoes(QObject *owner) : ownerComponente_(owner)
{
    // A null owner is accepted. The cast checks the object's dynamic type, so classes derived from
    // TFisDFe pass as well.
    if (owner && !dynamic_cast<TFisDFe *>(owner))
        throw EFisDFeException(QStringLiteral("Owner de TConfiguracoes deve ser do tipo TFisDFe"));
}
TConfiguracoes::~TConfiguracoes() = default;

// The tree calls this factory and the four below on first access to each part. An override can
// return a derived part, provided it passes this tree as owner, because the part reaches the
// hooks, section name and INI key through that pointer.
std::unique_ptr<TGeralConf> TConfiguracoes::CriarGeralConf()
{
    return std::make_unique<TGeralConf>(this);
}
std::unique_ptr<TWebServicesConf> TConfiguracoes::CriarWebServicesConf()
{
    return std::make_unique<TWebServicesConf>(this);
}
std::unique_ptr<TCertificadosConf> TConfiguracoes::CriarCertificadosConf()
{
    return std::make_unique<TCertificadosConf>(this);
}
std::unique_ptr<TArquivosConf> TConfiguracoes::CriarArquivosConf()
{
    return std::make_unique<TArquivosConf>(this);
}
std::unique_ptr<TRespTecConf> TConfiguracoes::CriarRespTecConf()
{
    return std::make_unique<TRespTecConf>(this);
}

// The source is not const because its accessors may have to create parts. SecaoIni,
// ChaveCriptografiaIni and the hooks are not copied, so the target keeps its own section, key and
// component.
void TConfiguracoes::CopiarConfiguracao(TConfiguracoes &origem)
{
    GeralConf().CopiarConfiguracao(origem.GeralConf());
    WebServicesConf().CopiarConfiguracao(origem.WebServicesConf());
    CertificadosConf().CopiarConfiguracao(origem.CertificadosConf());
    ArquivosConf().CopiarConfiguracao(origem.ArquivosConf());
    RespTecConf().CopiarConfiguracao(origem.RespTecConf());
}

void TConfiguracoes::SalvarNoIni(TCustomIniFile &ini)
{
    // Requested before any part writes, since the proxy and certificate parts put passwords in the
    // file.
    ini.SetSomenteDono(true);
    GeralConf().SalvarNoIni(ini);
    WebServicesConf().SalvarNoIni(ini);
    CertificadosConf().SalvarNoIni(ini);
    ArquivosConf().SalvarNoIni(ini);
    RespTecConf().SalvarNoIni(ini);
}

void TConfiguracoes::CarregarDoIni(TCustomIniFile &ini)
{
    GeralConf().CarregarDoIni(ini);
    // Called without estrito, so an Ambiente outside 0 and 1 keeps the current environment and the
    // remaining parts are still loaded.
    WebServicesConf().CarregarDoIni(ini);
    CertificadosConf().CarregarDoIni(ini);
    ArquivosConf().CarregarDoIni(ini);
    RespTecConf().CarregarDoIni(ini);
}
