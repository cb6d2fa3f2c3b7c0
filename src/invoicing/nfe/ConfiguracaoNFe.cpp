/*
 * Copies the NF-e settings from an open `conf` row and the program's .ini into the component and
 * its DANFE, and hands back the .ini values it read. The .ini indices count from 0 and the
 * component's codes from 1, so each index is raised by one before it is converted. A refused index
 * goes to the callback, and the remaining settings are still applied unless the callback throws.
 * The row must already stand on the wanted company, because it is read as it is and never moved.
 */
#include "invoicing/nfe/ConfiguracaoNFe.h"
#include "invoicing/nfe/DMNFe.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/system/IniFile.h"
#include "platform/system/Paths.h"

#include <QFileInfo>

namespace {

// Empty, non-numeric or overflowing text gives 0, which becomes the component's code 1 after the
// +1 below; " 1 " gives 1.
int IndiceIni(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

TIniNFe AplicaConfiguracaoNFe(TFisNFe &nfe, TFisNFeDANFeRL &danfe, TDataSet &conf,
                              const std::function<void(const QString &)> &recusa)
{
    const auto coluna = [&conf](const char *nome) {
        return conf.FieldByName(QString::fromLatin1(nome)).AsString();
    };
    TConfiguracoesNFe &c = nfe.Configuracoes();
    TIniFile ini(TDMNFe::ArquivoIni());
    TIniNFe lido;
    lido.Orientacao = IndiceIni(
        ini.ReadString(QStringLiteral("DANFE"), QStringLiteral("Orientacao"), QStringLiteral("0")));
    lido.FormaEmissao = IndiceIni(ini.ReadString(
        QStringLiteral("DANFE"), QStringLiteral("FormaEmissao"), QStringLiteral("0")));
    lido.NumeroCopias = ini.ReadString(QStringLiteral("DANFE"), QStringLiteral("num_copias"));
    lido.Ambiente = IndiceIni(ini.ReadString(QStringLiteral("WebService"),
                                             QStringLiteral("Ambiente"), QStringLiteral("0")));

    // The certificate: its serial number in the store, and what the installation sets in the
    // .ini besides: the company's A1 file (a name without folder is taken in the program folder)
    // and the password that opens it, also for the store's certificates. OpenSSL is the only
    // back end this platform has; the authority's CA certificates go in the program folder's
    // "CA", its addresses in its FisNFeServicos.ini (the component's defaults).
    c.Certificados().SetNumeroSerie(coluna("conf_cert_num_serie"));
    c.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    const QString arquivoPFX =
        ini.ReadString(QStringLiteral("Certificado"), QStringLiteral("ArquivoPFX")).trimmed();
    // Without ArquivoPFX in the .ini the component keeps the file it already had, so a second call
    // does not clear an earlier one. The password below follows the same rule.
    if (!arquivoPFX.isEmpty())
        c.Certificados().SetArquivoPFX(QFileInfo(arquivoPFX).isRelative() ? ProgramFile(arquivoPFX)
                                                                          : arquivoPFX);
    const QString senha = ini.ReadString(QStringLiteral("Certificado"), QStringLiteral("Senha"));
    if (!senha.isEmpty())
        c.Certificados().SetSenha(senha);

    // One flag serves the three conversions and each call sets it again, so it has to be tested
    // before the next conversion runs. FormaEmissao 0 looks up "1", 1 looks up "2".
    bool ok = false;
    const TFisTipoEmissao forma =
        ConverteStrParaTipoEmissao(ok, QString::number(lido.FormaEmissao + 1));
    if (ok)
        c.Geral().SetFormaEmissao(forma);
    else
        recusa(QStringLiteral("Não foi possivel encontrar a forma de emissão selecionada."));

    c.Geral().Salvar = true;
    c.Arquivos().SetPathSalvar(coluna("conf_dir_arq_xml"));
    c.WebServices().SetUF(coluna("conf_nfe_uf"));
    const TFisTipoAmbiente ambiente =
        ConverteStrParaTipoAmbiente(ok, QString::number(lido.Ambiente + 1));
    if (ok)
        c.WebServices().SetAmbiente(ambiente);
    else
        recusa(QStringLiteral("Não foi possivel encontrar o tipo de Ambiente selecionado."));

    const auto par = AbreConsultaSQL(QStringLiteral("select parwww,paremail from par where "
                                                    "parcod =:0"),
                                     Sessao.CodigoEmpresa);
    // Site and e-mail belong to the session's company, whatever company `conf` stands on. Without
    // a `par` record the DANFE keeps what it had.
    if (!par->Eof()) {
        danfe.Site = par->FieldByName(QStringLiteral("parwww")).AsString();
        danfe.Email = par->FieldByName(QStringLiteral("paremail")).AsString();
    }
    // An empty PDF folder leaves the DANFE's own path in place, while the logo below is replaced
    // even by an empty name.
    const QString pastaPDF = coluna("conf_dir_arq_pdf");
    if (!pastaPDF.isEmpty())
        danfe.SetPathPDF(pastaPDF);
    danfe.Logo = coluna("conf_arq_logo");
    const TFisTipoImpressao tipo =
        ConverteStrParaTipoImpressao(ok, QString::number(lido.Orientacao + 1));
    if (ok)
        danfe.SetTipoDANFE(tipo);
    else
        recusa(QStringLiteral("Não foi possivel encontrar o tipo de impressão selecionado."));
    // The indices go back as read, the refused ones included, so they can differ from what the
    // component was given.
    return lido;
}
