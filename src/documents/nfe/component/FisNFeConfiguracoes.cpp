/*
 * Stores the NF-e component's settings in an INI file, reads them back, and works out the folders
 * for notes, voidings and events. Each part lets the core save or load its own keys first, then
 * handles the NF-e keys in one shared section. Loading passes the current values as defaults, so a
 * key missing from the file leaves its setting as it was. The configuration tree creates the NF-e
 * variants of the general and file parts, on which its typed accessors depend.
 */
#include "documents/nfe/component/FisNFeConfiguracoes.h"

#include "platform/system/IniFile.h"

namespace {

// Shared by saving and loading in both parts; changing it would leave settings in existing files
// unread.
const QString kSecaoNFe = QStringLiteral("NFe");

} // namespace

// General -----------------------------------------------------------------------------------------

void TGeralConfNFe::SetModeloDF(TfisModeloDF v)
{
    modeloDF_ = v;
    // Both fields change together so the code cannot disagree with the model; anything other than
    // NFC-e counts as 55.
    modeloDFCodigo_ = v == TfisModeloDF::moNFCe ? 65 : 55;
}

void TGeralConfNFe::SetIdCSC(const QString &v)
{
    // An id never set stays empty when an empty text is assigned, because this test returns before
    // the formatting; once an id is set, an empty text turns it into "000000".
    if (v == idCSC_)
        return;
    bool ok = false;
    const qlonglong numero = v.trimmed().toLongLong(&ok);
    // "7" is stored as "000007" and "abc" as "000000". Six is a minimum width, so a longer number
    // is kept whole.
    idCSC_ = QStringLiteral("%1").arg(ok ? numero : 0, 6, 10, QLatin1Char('0'));
}

void TGeralConfNFe::SetCSC(const QString &v)
{
    if (v == csc_)
        return;
    // A CSC of blanks becomes empty, and the QR-code builder then derives its token from the
    // access key.
    csc_ = v.trimmed();
}

void TGeralConfNFe::SalvarNoIni(TCustomIniFile &ini)
{
    TGeralConf::SalvarNoIni(ini);
    ini.WriteString(kSecaoNFe, QStringLiteral("IdCSC"), idCSC_);
    ini.WriteString(kSecaoNFe, QStringLiteral("CSC"), csc_);
    // Enumerations are saved by their numeric value, so reordering their members would change the
    // meaning of files already saved.
    ini.WriteInteger(kSecaoNFe, QStringLiteral("ModeloDF"), int(modeloDF_));
    ini.WriteInteger(kSecaoNFe, QStringLiteral("VersaoDF"), int(versaoDF_));
    ini.WriteBool(kSecaoNFe, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    ini.WriteInteger(kSecaoNFe, QStringLiteral("VersaoQRCode"), int(VersaoQRCode));
    ini.WriteBool(kSecaoNFe, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    // The key's name differs from the field's; CarregarDoIni reads the same name, and both must
    // change together.
    ini.WriteInteger(kSecaoNFe, QStringLiteral("TagNT2018005"), int(ForcarGerarTagRejeicao938));
    ini.WriteInteger(kSecaoNFe, QStringLiteral("ForcarGerarTagRejeicao906"),
                     int(ForcarGerarTagRejeicao906));
}

void TGeralConfNFe::CarregarDoIni(TCustomIniFile &ini)
{
    TGeralConf::CarregarDoIni(ini);
    // The id and the CSC go through their setters so that values edited by hand in the file are
    // normalised like those set in code.
    SetIdCSC(ini.ReadString(kSecaoNFe, QStringLiteral("IdCSC"), idCSC_));
    SetCSC(ini.ReadString(kSecaoNFe, QStringLiteral("CSC"), csc_));
    // The setter is needed here to keep ModeloDFCodigo in step with the loaded model.
    SetModeloDF(
        TfisModeloDF(ini.ReadInteger(kSecaoNFe, QStringLiteral("ModeloDF"), int(modeloDF_))));
    versaoDF_ =
        TfisVersaoDF(ini.ReadInteger(kSecaoNFe, QStringLiteral("VersaoDF"), int(versaoDF_)));
    AtualizarXMLCancelado =
        ini.ReadBool(kSecaoNFe, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    VersaoQRCode = TfisVersaoQrCode(
        ini.ReadInteger(kSecaoNFe, QStringLiteral("VersaoQRCode"), int(VersaoQRCode)));
    CamposFatObrigatorios =
        ini.ReadBool(kSecaoNFe, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    ForcarGerarTagRejeicao938 = TForcarGeracaoTag(
        ini.ReadInteger(kSecaoNFe, QStringLiteral("TagNT2018005"), int(ForcarGerarTagRejeicao938)));
    ForcarGerarTagRejeicao906 = TForcarGeracaoTag(ini.ReadInteger(
        kSecaoNFe, QStringLiteral("ForcarGerarTagRejeicao906"), int(ForcarGerarTagRejeicao906)));
}

// Files -------------------------------------------------------------------------------------------

QString TArquivosConfNFe::GetPathNFe(const QDateTime &data, const QString &cnpj, const QString &ie,
                                     int modelo)
{
    // Stays empty for a code outside the cases below, so the folder is then built without a model
    // name.
    QString nomeModelo;
    switch (modelo) {
    case 55:
        nomeModelo = QStringLiteral("NFe");
        break;
    case 65:
        nomeModelo = QStringLiteral("NFCe");
        break;
    case 0:
        // The model name comes from the owner's callback when one is set, and falls back to "NFe"
        // without it.
        nomeModelo = owner_ && owner_->NomeModelo ? owner_->NomeModelo() : QStringLiteral("NFe");
        break;
    default:
        break;
    }
    // The model name is passed twice: as the folder's own name and as the model, which for
    // voidings are two different values.
    return ObterPath(PathNFe, nomeModelo, cnpj, ie, data, nomeModelo);
}

QString TArquivosConfNFe::GetPathInu(const QString &cnpj, const QString &ie, const QString &modelo)
{
    // Voidings are filed without a date, so an empty one is passed on.
    return ObterPath(PathInu, QStringLiteral("Inu"), cnpj, ie, QDateTime(), modelo);
}

QString TArquivosConfNFe::GetPathEvento(TTipoEventoDFe tipoEvento, const QString &cnpj,
                                        const QString &ie, const QDateTime &data)
{
    // The event-type level is added to the finished event folder, so the issuer and date arguments
    // are already applied when it goes on.
    return AcrescentarNivelEvento(ObterPath(PathEvento, QStringLiteral("Evento"), cnpj, ie, data),
                                  tipoEvento);
}

void TArquivosConfNFe::SalvarNoIni(TCustomIniFile &ini)
{
    // The key names here must match those in CarregarDoIni, since a mismatch would silently leave
    // the setting at its current value on loading.
    TArquivosConf::SalvarNoIni(ini);
    ini.WriteBool(kSecaoNFe, QStringLiteral("SalvarEvento"), SalvarEvento);
    ini.WriteBool(kSecaoNFe, QStringLiteral("SalvarApenasNFeProcessadas"),
                  SalvarApenasNFeProcessadas);
    ini.WriteBool(kSecaoNFe, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    ini.WriteBool(kSecaoNFe, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    ini.WriteString(kSecaoNFe, QStringLiteral("PathNFe"), PathNFe);
    ini.WriteString(kSecaoNFe, QStringLiteral("PathInu"), PathInu);
    ini.WriteString(kSecaoNFe, QStringLiteral("PathEvento"), PathEvento);
    ini.WriteString(kSecaoNFe, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

void TArquivosConfNFe::CarregarDoIni(TCustomIniFile &ini)
{
    // The core's file settings are loaded first; the defaults below are this object's present
    // values, so loading a partial file changes just what it contains.
    TArquivosConf::CarregarDoIni(ini);
    SalvarEvento = ini.ReadBool(kSecaoNFe, QStringLiteral("SalvarEvento"), SalvarEvento);
    SalvarApenasNFeProcessadas = ini.ReadBool(
        kSecaoNFe, QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas);
    EmissaoPathNFe = ini.ReadBool(kSecaoNFe, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    NormatizarMunicipios =
        ini.ReadBool(kSecaoNFe, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    PathNFe = ini.ReadString(kSecaoNFe, QStringLiteral("PathNFe"), PathNFe);
    PathInu = ini.ReadString(kSecaoNFe, QStringLiteral("PathInu"), PathInu);
    PathEvento = ini.ReadString(kSecaoNFe, QStringLiteral("PathEvento"), PathEvento);
    PathArquivoMunicipios =
        ini.ReadString(kSecaoNFe, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

// Tree --------------------------------------------------------------------------------------------

TConfiguracoesNFe::TConfiguracoesNFe()
{
    SecaoIni = QStringLiteral("NFe");
    // Set in the constructor so that the component's own service table is named before the tree is
    // used.
    WebServices().NomeRecursoServicos = QStringLiteral("FisNFeServicos");
}

std::unique_ptr<TGeralConf> TConfiguracoesNFe::CriarGeralConf()
{
    // Geral() casts to TGeralConfNFe without a check, so this type is required. C++ does not
    // dispatch to this override while the base constructor runs, so the part has to be created
    // after that.
    return std::make_unique<TGeralConfNFe>(this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesNFe::CriarArquivosConf()
{
    // The same requirement holds for Arquivos(). Passing the tree as owner also gives GetPathNFe
    // access to the model-name callback.
    return std::make_unique<TArquivosConfNFe>(this);
}
