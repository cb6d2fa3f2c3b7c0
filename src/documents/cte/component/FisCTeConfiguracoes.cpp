/*
 * Adds the CT-e's settings to the core's configuration tree, stores them in the ini file and works
 * out the folders for its files. TConfiguracoesCTe supplies the general and file parts through two
 * factory methods, and its accessors rely on those exact types. Saving and loading run the core's
 * part first and then the keys of section "CTe". On loading, the present value is the default of
 * each read, so a missing key leaves its setting unchanged.
 */
#include "documents/cte/component/FisCTeConfiguracoes.h"

#include "platform/system/IniFile.h"

namespace fiscte {

namespace {

// Used for writing, for reading and as SecaoIni; with another name, the settings in existing ini
// files would no longer be found.
const QString kSecaoCTe = QStringLiteral("CTe");

} // namespace

// General -----------------------------------------------------------------------------------------

void TGeralConfCTe::SetModeloDF(TModeloCTe v)
{
    modeloDF_ = v;
    // Keeps the number in step with the model. With no default case, a compiler can point out a
    // member added without its number.
    switch (v) {
    case TModeloCTe::moGTVe:
        modeloDFCodigo_ = 64;
        break;
    case TModeloCTe::moCTeOS:
        modeloDFCodigo_ = 67;
        break;
    case TModeloCTe::moCTe:
    case TModeloCTe::moCTeSimp:
        // Two models share 57, so the number cannot be turned back into the model; code that must
        // tell them apart reads ModeloDF().
        modeloDFCodigo_ = 57;
        break;
    }
}

void TGeralConfCTe::SalvarNoIni(TCustomIniFile &ini)
{
    TGeralConf::SalvarNoIni(ini);
    // Ordinals are stored, so reordering either enumeration changes the meaning of saved files:
    // moCTeOS is written as 2, and so is ve400. The model number is not saved, since loading
    // derives it again.
    ini.WriteInteger(kSecaoCTe, QStringLiteral("ModeloDF"), int(modeloDF_));
    ini.WriteInteger(kSecaoCTe, QStringLiteral("VersaoDF"), int(versaoDF_));
}

void TGeralConfCTe::CarregarDoIni(TCustomIniFile &ini)
{
    TGeralConf::CarregarDoIni(ini);
    // Goes through the setter so that the number follows the model: a stored 2 gives moCTeOS and
    // 67.
    SetModeloDF(TModeloCTe(ini.ReadInteger(kSecaoCTe, QStringLiteral("ModeloDF"), int(modeloDF_))));
    SetVersaoDF(TVersaoCTe(ini.ReadInteger(kSecaoCTe, QStringLiteral("VersaoDF"), int(versaoDF_))));
}

// Files -------------------------------------------------------------------------------------------

QString TArquivosConfCTe::GetPathCTe(const QDateTime &data, const QString &cnpj, const QString &ie,
                                     int modelo)
{
    QString nomeModelo;
    switch (modelo) {
    case 0:
        // Both the owner and its NomeModelo callback have to be present; otherwise the name is
        // "CTe". Conhecimento asks with 0, so its folders follow this name and not the number in
        // the document.
        nomeModelo = owner_ && owner_->NomeModelo ? owner_->NomeModelo() : QStringLiteral("CTe");
        break;
    case 57:
        nomeModelo = QStringLiteral("CTe");
        break;
    case 64:
        nomeModelo = QStringLiteral("GTVe");
        break;
    case 67:
        nomeModelo = QStringLiteral("CTeOS");
        break;
    default:
        break;
    }
    // The name is passed twice: in the place where the other folders pass "Inu" or "Evento", and
    // again as the last argument. For an unlisted model both are empty.
    return ObterPath(PathCTe, nomeModelo, cnpj, ie, data, nomeModelo);
}

QString TArquivosConfCTe::GetPathInu(const QString &cnpj, const QString &ie, const QDateTime &data)
{
    return ObterPath(PathInu, QStringLiteral("Inu"), cnpj, ie, data);
}

QString TArquivosConfCTe::GetPathEvento(TTipoEventoDFe tipoEvento, const QString &cnpj,
                                        const QString &ie, const QDateTime &data)
{
    // The event folder is built first, and the level for the event type is then added to that
    // result.
    return AcrescentarNivelEvento(ObterPath(PathEvento, QStringLiteral("Evento"), cnpj, ie, data),
                                  tipoEvento);
}

void TArquivosConfCTe::SalvarNoIni(TCustomIniFile &ini)
{
    TArquivosConf::SalvarNoIni(ini);
    // Each key is spelled again in CarregarDoIni. The two spellings must match, or the saved value
    // is ignored on loading and the current one stays.
    ini.WriteBool(kSecaoCTe, QStringLiteral("SalvarEvento"), SalvarEvento);
    ini.WriteBool(kSecaoCTe, QStringLiteral("SalvarApenasCTeProcessados"),
                  SalvarApenasCTeProcessados);
    ini.WriteBool(kSecaoCTe, QStringLiteral("EmissaoPathCTe"), EmissaoPathCTe);
    ini.WriteBool(kSecaoCTe, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    ini.WriteString(kSecaoCTe, QStringLiteral("PathCTe"), PathCTe);
    ini.WriteString(kSecaoCTe, QStringLiteral("PathInu"), PathInu);
    ini.WriteString(kSecaoCTe, QStringLiteral("PathEvento"), PathEvento);
    ini.WriteString(kSecaoCTe, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

void TArquivosConfCTe::CarregarDoIni(TCustomIniFile &ini)
{
    TArquivosConf::CarregarDoIni(ini);
    // With a file that holds only some of the keys, the rest keep what they had, so loading lays
    // the file over the current settings and does not reset them.
    SalvarEvento = ini.ReadBool(kSecaoCTe, QStringLiteral("SalvarEvento"), SalvarEvento);
    SalvarApenasCTeProcessados = ini.ReadBool(
        kSecaoCTe, QStringLiteral("SalvarApenasCTeProcessados"), SalvarApenasCTeProcessados);
    EmissaoPathCTe = ini.ReadBool(kSecaoCTe, QStringLiteral("EmissaoPathCTe"), EmissaoPathCTe);
    NormatizarMunicipios =
        ini.ReadBool(kSecaoCTe, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    PathCTe = ini.ReadString(kSecaoCTe, QStringLiteral("PathCTe"), PathCTe);
    PathInu = ini.ReadString(kSecaoCTe, QStringLiteral("PathInu"), PathInu);
    PathEvento = ini.ReadString(kSecaoCTe, QStringLiteral("PathEvento"), PathEvento);
    PathArquivoMunicipios =
        ini.ReadString(kSecaoCTe, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

// Tree --------------------------------------------------------------------------------------------

TConfiguracoesCTe::TConfiguracoesCTe(QObject *owner) : TConfiguracoes(owner)
{
    // Set in the constructor body, once the base exists, in place of whatever the core had put
    // there.
    SecaoIni = kSecaoCTe;
    WebServices().NomeRecursoServicos = QStringLiteral("FisCTeServicos");
}

std::unique_ptr<TGeralConf> TConfiguracoesCTe::CriarGeralConf()
{
    // Geral() casts to this type without a check, so the two must change together; the same holds
    // for CriarArquivosConf and Arquivos().
    return std::make_unique<TGeralConfCTe>(this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesCTe::CriarArquivosConf()
{
    // The tree passes itself as owner, which is where GetPathCTe later looks for NomeModelo.
    return std::make_unique<TArquivosConfCTe>(this);
}

} // namespace fiscte
