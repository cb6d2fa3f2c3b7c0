#pragma once

// Configuration tree of a document component: general, web-service, certificate, file and
// responsible-technician settings; copied between components, saved to and loaded from an INI
// file, and forwarded to the component's certificate-and-transport layer through one hook.

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisDFeException.h"
#include "documents/core/fis/FisTimeZone.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TCustomIniFile;
class QObject;
class TConfiguracoes;

enum class TSSLLib : std::uint8_t {
    libNone,
    libOpenSSL,
    libCapicom,
    libCapicomSoap,
    libWinCrypt,
    libCustom
};
enum class TSSLCryptLib : std::uint8_t {
    cryNone,
    cryOpenSSL,
    cryCapicom,
    cryWinCrypt,
    cryCNGCrypt
};
enum class TSSLHttpLib : std::uint8_t { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum class TSSLXmlSignLib : std::uint8_t { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum class TSSLType : std::uint8_t {
    LT_all,
    LT_SSLv2,
    LT_SSLv3,
    LT_TLSv1,
    LT_TLSv1_1,
    LT_TLSv1_2,
    LT_SSHv2
};

ORV_DECLARE_EXCEPTION(EFisConversaoEnumeradoException, EFisException)

class TGeralConf
{
public:
    explicit TGeralConf(TConfiguracoes *owner) : owner_(owner) {}
    virtual ~TGeralConf() = default;

    TSSLLib SSLLib() const { return sslLib_; }
    void SetSSLLib(TSSLLib v);
    TSSLCryptLib SSLCryptLib() const { return cryptLib_; }
    void SetSSLCryptLib(TSSLCryptLib v);
    TSSLHttpLib SSLHttpLib() const { return httpLib_; }
    void SetSSLHttpLib(TSSLHttpLib v);
    TSSLXmlSignLib SSLXmlSignLib() const { return xmlSignLib_; }
    void SetSSLXmlSignLib(TSSLXmlSignLib v);
    TFisTipoEmissao FormaEmissao() const { return formaEmissao_; }
    void SetFormaEmissao(TFisTipoEmissao v) { formaEmissao_ = v; }
    int FormaEmissaoCodigo() const { return ConverteTipoEmissaoParaStr(formaEmissao_).toInt(); }
    // The stored pattern, or the default when it is empty or holds no placeholder.
    QString FormatoAlerta() const;
    void SetFormatoAlerta(const QString &v) { formatoAlerta_ = v; }

    bool Salvar = true;
    bool ExibirErroSchema = true;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

    virtual void CopiarConfiguracao(const TGeralConf &origem);
    virtual void SalvarNoIni(TCustomIniFile &ini);
    virtual void CarregarDoIni(TCustomIniFile &ini);

private:
    void AtualizarSSLLib();

    TConfiguracoes *owner_;
    TSSLLib sslLib_ = TSSLLib::libNone;
    TSSLCryptLib cryptLib_ = TSSLCryptLib::cryNone;
    TSSLHttpLib httpLib_ = TSSLHttpLib::httpNone;
    TSSLXmlSignLib xmlSignLib_ = TSSLXmlSignLib::xsNone;
    bool atualizando_ = false;
    TFisTipoEmissao formaEmissao_ = TFisTipoEmissao::teNormal;
    QString formatoAlerta_;
};

class TWebServicesConf
{
public:
    explicit TWebServicesConf(TConfiguracoes *owner) : owner_(owner) {}
    virtual ~TWebServicesConf() = default;

    QString UF() const { return uf_; }
    void SetUF(const QString &uf); // only the 27 abbreviations; anything else is ignored
    int UFCodigo() const { return ufCodigo_; }
    TFisTipoAmbiente Ambiente() const { return ambiente_; }
    void SetAmbiente(TFisTipoAmbiente v) { ambiente_ = v; }
    int AmbienteCodigo() const { return ambiente_ == TFisTipoAmbiente::taProducao ? 1 : 2; }
    QString ProxyHost() const { return proxyHost_; }
    void SetProxyHost(const QString &v);
    QString ProxyPort() const { return proxyPort_; }
    void SetProxyPort(const QString &v);
    QString ProxyUser() const { return proxyUser_; }
    void SetProxyUser(const QString &v);
    QString ProxyPass() const { return proxyPass_; }
    void SetProxyPass(const QString &v);
    int Tentativas() const { return tentativas_; }
    void SetTentativas(int v) { tentativas_ = v < 1 ? 5 : v; }
    quint32 IntervaloTentativas() const { return intervalo_; }
    void SetIntervaloTentativas(quint32 v) { intervalo_ = v < 1000 ? 1000 : v; }
    int TimeOut() const { return timeOut_; }
    void SetTimeOut(int v);
    bool TimeOutPorThread() const { return timeOutPorThread_; }
    void SetTimeOutPorThread(bool v);
    TSSLType SSLType() const { return sslType_; }
    void SetSSLType(TSSLType v);

    bool Visualizar = false;
    quint32 AguardarConsultaRet = 0;
    bool AjustaAguardaConsultaRet = false;
    bool Salvar = false;
    QStringList Params;
    QString QuebradeLinha = QStringLiteral("|");
    TTimeZoneConf TimeZoneConf;
    QString NomeRecursoServicos = QStringLiteral("FisServicos");

    // The web-service table: the file IniServicos when it exists and has text, else the
    // compiled resource ":/" + NomeRecursoServicos (EInOutError when missing).
    virtual void CarregarParams();
    virtual bool CarregarParamsArquivo(const QString &arquivo);
    virtual void CarregarParamsRecurso(const QString &nome);
    virtual void CopiarConfiguracao(const TWebServicesConf &origem);
    virtual void SalvarNoIni(TCustomIniFile &ini);
    // strict: an Ambiente other than 0 or 1 raises EFisConversaoEnumeradoException.
    virtual void CarregarDoIni(TCustomIniFile &ini, bool estrito = false);

private:
    TConfiguracoes *owner_;
    QString uf_ = QStringLiteral("SP");
    int ufCodigo_ = 35;
    TFisTipoAmbiente ambiente_ = TFisTipoAmbiente::taHomologacao;
    QString proxyHost_, proxyPort_, proxyUser_, proxyPass_;
    int tentativas_ = 5;
    quint32 intervalo_ = 1000;
    int timeOut_ = 5000;
    bool timeOutPorThread_ = false;
    TSSLType sslType_ = TSSLType::LT_TLSv1_2;
};

class TCertificadosConf
{
public:
    explicit TCertificadosConf(TConfiguracoes *owner) : owner_(owner) {}
    virtual ~TCertificadosConf() = default;

    QString URLPFX() const { return urlPFX_; }
    void SetURLPFX(const QString &v);
    QString ArquivoPFX() const { return arquivoPFX_; }
    void SetArquivoPFX(const QString &v);
    QByteArray DadosPFX() const { return dadosPFX_; }
    void SetDadosPFX(const QByteArray &v);
    QString NumeroSerie() const { return numeroSerie_; }
    void SetNumeroSerie(const QString &v);
    // Held scrambled with a key taken from the clock when set; read in clear.
    QString Senha() const;
    void SetSenha(const QString &v);

    bool VerificarValidade = true;

    virtual void CopiarConfiguracao(const TCertificadosConf &origem);
    virtual void SalvarNoIni(TCustomIniFile &ini);
    virtual void CarregarDoIni(TCustomIniFile &ini);

private:
    TConfiguracoes *owner_;
    QString urlPFX_, arquivoPFX_, numeroSerie_;
    QByteArray dadosPFX_;
    QByteArray senha_;
    QByteArray chaveSenha_;
};

enum class TTagOrdenacaoPath : std::uint8_t { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };
QString NomeExibicaoOrdenacao(TTagOrdenacaoPath tag); // "(nenhum)", "CNPJ" …; opIE has none

// One level of the folders a document is saved in.
struct TOrdenacaoPathItem
{
    TTagOrdenacaoPath Item = TTagOrdenacaoPath::opNenhum;
    QString DisplayName() const { return NomeExibicaoOrdenacao(Item); }
};

// The levels of the folders documents are saved in, in order: a collection owned by the files
// configuration.
class TOrdenacaoPath
{
public:
    TOrdenacaoPathItem &Add(TTagOrdenacaoPath item = TTagOrdenacaoPath::opNenhum);
    int Count() const { return int(itens_.size()); }
    bool IsEmpty() const { return itens_.isEmpty(); }
    TOrdenacaoPathItem &Items(int indice) { return itens_[indice]; }
    const TOrdenacaoPathItem &Items(int indice) const { return itens_.at(indice); }
    void Delete(int indice) { itens_.removeAt(indice); }
    void Clear() { itens_.clear(); }
    // The kinds of `origem`, in order, after clearing this one.
    void Assign(const TOrdenacaoPath &origem) { itens_ = origem.itens_; }

    QList<TOrdenacaoPathItem>::const_iterator begin() const { return itens_.cbegin(); }
    QList<TOrdenacaoPathItem>::const_iterator end() const { return itens_.cend(); }

private:
    QList<TOrdenacaoPathItem> itens_;
};

struct TDownloadConf
{
    QString PathDownload;
    bool SepararPorNome = false;
    void Assign(const TDownloadConf &outra) { *this = outra; }
};

class TArquivosConf
{
public:
    explicit TArquivosConf(TConfiguracoes *owner) : owner_(owner) {}
    virtual ~TArquivosConf() = default;

    // The stored value, or the program folder + "Docs" / "Schemas"; trimmed, ending with "/".
    QString PathSalvar() const;
    void SetPathSalvar(const QString &v) { pathSalvar_ = v; }
    QString PathSchemas() const;
    void SetPathSchemas(const QString &v) { pathSchemas_ = v; }
    // The stored value, or the program folder + NomeRecursoServicos + ".ini".
    QString IniServicos() const;
    void SetIniServicos(const QString &v) { iniServicos_ = v; }
    bool SepararPorMes() const { return separarPorMes_; }
    void SetSepararPorMes(bool v);
    bool SepararPorDia() const { return separarPorDia_; }
    void SetSepararPorDia(bool v);

    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorIE = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    TOrdenacaoPath OrdenacaoPath;
    TDownloadConf DownloadDFe;

    virtual QString ObterPath(const QString &base, const QString &literal, const QString &cnpj,
                              const QString &ie, const QDateTime &data,
                              const QString &modelo = QString());
    QString ObterPathDownload(const QString &nome, const QString &cnpj, const QString &ie,
                              const QDateTime &data);
    QString ObterPathDownloadEvento(TTipoEventoDFe tipoEvento, const QString &nome,
                                    const QString &cnpj, const QString &ie, const QDateTime &data);
    // With AdicionarLiteral, the event type's literal ("CCe" …) as a further level (created).
    QString AcrescentarNivelEvento(const QString &pasta, TTipoEventoDFe tipoEvento);

    virtual void CopiarConfiguracao(const TArquivosConf &origem);
    virtual void SalvarNoIni(TCustomIniFile &ini);
    virtual void CarregarDoIni(TCustomIniFile &ini);

private:
    TConfiguracoes *owner_;
    QString pathSalvar_, pathSchemas_, iniServicos_;
    bool separarPorMes_ = false;
    bool separarPorDia_ = false;
};

class TRespTecConf
{
public:
    explicit TRespTecConf(TConfiguracoes *owner) : owner_(owner) {}
    virtual ~TRespTecConf() = default;

    int IdCSRT = 0;
    QString CSRT;

    virtual void CopiarConfiguracao(const TRespTecConf &origem);
    virtual void SalvarNoIni(TCustomIniFile &ini);
    virtual void CarregarDoIni(TCustomIniFile &ini);

private:
    TConfiguracoes *owner_;
};

class TConfiguracoes
{
public:
    // The owner is the document component (TFisDFe or one derived from it); an owner of any
    // other class raises EFisDFeException "Owner de TConfiguracoes deve ser do tipo TFisDFe".
    // Without an owner the hooks below stay unset.
    explicit TConfiguracoes(QObject *owner = nullptr);
    virtual ~TConfiguracoes();
    QObject *Owner() const { return ownerComponente_; }
    TConfiguracoes(const TConfiguracoes &) = delete;
    TConfiguracoes &operator=(const TConfiguracoes &) = delete;

    TGeralConf &GeralConf() { return *Garante(geral_, &TConfiguracoes::CriarGeralConf); }
    TWebServicesConf &WebServicesConf()
    {
        return *Garante(webServices_, &TConfiguracoes::CriarWebServicesConf);
    }
    TCertificadosConf &CertificadosConf()
    {
        return *Garante(certificados_, &TConfiguracoes::CriarCertificadosConf);
    }
    TArquivosConf &ArquivosConf()
    {
        return *Garante(arquivos_, &TConfiguracoes::CriarArquivosConf);
    }
    TRespTecConf &RespTecConf() { return *Garante(respTec_, &TConfiguracoes::CriarRespTecConf); }

    QString SecaoIni;             // "NFe" in the NF-e configuration
    QString ChaveCriptografiaIni; // key of the secrets kept in the INI file

    // The owner component's hooks (set by the component): every setter of a value the
    // certificate-and-transport layer uses calls AoAlterarSSL with the property's name; the
    // path builder asks for the loaded certificate's CNPJ and the component's model name.
    std::function<void(const QString &propriedade)> AoAlterarSSL;
    std::function<QString()> CNPJCertificado;
    std::function<QString()> NomeModelo;
    void Encaminhar(const QString &propriedade) const
    {
        if (AoAlterarSSL)
            AoAlterarSSL(propriedade);
    }

    virtual void CopiarConfiguracao(TConfiguracoes &origem);
    // The secrets are in the file: it is written owner-only (0600).
    virtual void SalvarNoIni(TCustomIniFile &ini);
    virtual void CarregarDoIni(TCustomIniFile &ini);

protected:
    virtual std::unique_ptr<TGeralConf> CriarGeralConf();
    virtual std::unique_ptr<TWebServicesConf> CriarWebServicesConf();
    virtual std::unique_ptr<TCertificadosConf> CriarCertificadosConf();
    virtual std::unique_ptr<TArquivosConf> CriarArquivosConf();
    virtual std::unique_ptr<TRespTecConf> CriarRespTecConf();

private:
    // The parts are made on first use: a subclass's factories cannot run inside this
    // constructor.
    template <typename T, typename F> T *Garante(std::unique_ptr<T> &parte, F fabrica)
    {
        if (!parte)
            parte = (this->*fabrica)();
        return parte.get();
    }

    std::unique_ptr<TGeralConf> geral_;
    std::unique_ptr<TWebServicesConf> webServices_;
    std::unique_ptr<TCertificadosConf> certificados_;
    std::unique_ptr<TArquivosConf> arquivos_;
    std::unique_ptr<TRespTecConf> respTec_;
    QObject *ownerComponente_ = nullptr;
};
