/*
 * Builds the component's parts and answers the questions they share, mostly by combining the
 * configuration with the core's services table. For an address, the emission form picks the
 * authority, the document model picks the table name and the configured version sets the upper
 * limit of the search. The parts reach all this through the component pointer they get at
 * construction. The status and the DACTE link are shared state, so both change only through
 * setters that stop when the value is already set.
 */
#include "documents/cte/component/FisCTe.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/component/FisCTeServicosPendentes.h"
#include "documents/cte/dacte/FisCTeDACTEClass.h"
#include "documents/cte/model/CTeClasses.h"
#include "documents/cte/model/InutCTe.h"
#include "documents/cte/webservices/CTeWebServices.h"

namespace fiscte {

// The base is complete before the parts are made, which TConhecimentos needs: it finds its
// component by dynamic_cast and throws when the cast fails. status_ and dacte_ are declared after
// the parts and are not yet initialised while the parts' constructors run.
TFisCTe::TFisCTe(QObject *owner)
    : TFisDFe(owner)
    , conhecimentos_(std::make_unique<TConhecimentos>(this))
    , eventoCTe_(std::make_unique<TEventoCTe>(this))
    , inutCTe_(std::make_unique<TinutCTe>())
    , webServices_(std::make_unique<TWebServices>(this))
{
}

TFisCTe::~TFisCTe()
{
    // The DACTE forgets this component before any part of it is gone.
    if (TFisCTeDACTEClass *dacte = dacte_) {
        // Cleared before the DACTE is told, so a call back into SetDACTE(nullptr) finds nothing to
        // change and returns.
        dacte_ = nullptr;
        // The DACTE may have been linked to another component in the meantime, and that link must
        // survive.
        if (dacte->FisCTE() == this)
            dacte->SetFisCTE(nullptr);
    }
    // Freed explicitly in the order they were made, while the base is still whole. Left to the
    // compiler, the members would go in reverse, starting with webServices_.
    conhecimentos_.reset();
    eventoCTe_.reset();
    inutCTe_.reset();
    webServices_.reset();
}

// Configuracoes() casts the base's configuration to TConfiguracoesCTe without a check, so this
// must go on returning that type or one derived from it.
std::unique_ptr<TConfiguracoes> TFisCTe::CriarConfiguracoes()
{
    return std::make_unique<TConfiguracoesCTe>(this);
}

void TFisCTe::AlterarStatus(TStatusCTe v)
{
    if (v == status_)
        return;
    // Stored before the handler runs, so a handler that reads Status() sees the new value.
    status_ = v;
    if (OnStatusChange)
        OnStatusChange(this);
}

TFisCTeDACTEClass *TFisCTe::DACTE() const
{
    return dacte_;
}

void TFisCTe::SetDACTE(TFisCTeDACTEClass *dacte)
{
    if (dacte == dacte_)
        return;
    TFisCTeDACTEClass *antigo = dacte_;
    // Stored before either DACTE is told. When B replaces A, dacte_ is already B as A is released
    // and B is linked, so a setter that calls back with B stops at the comparison above instead of
    // recursing.
    dacte_ = dacte;
    if (antigo && antigo->FisCTE() == this)
        antigo->SetFisCTE(nullptr);
    // Skipped when the DACTE already points here, as when the linking began on its side.
    if (dacte && dacte->FisCTE() != this)
        dacte->SetFisCTE(this);
}

// Names ------------------------------------------------------------------------------------------

QString TFisCTe::ObterNomeSchema(const QString &servico) const
{
    bool ok = false;
    const TServicoWebCTe tipo = ConverteNomeParaServicoCTe(ok, servico);
    if (!ok)
        return QString();
    // A key that names a service can still map to schErro; that too becomes an empty text, not the
    // name of the error member.
    const TSchemaCTe schema = ConverteServicoCTeParaSchema(tipo);
    return schema == TSchemaCTe::schErro ? QString() : ConverteSchemaCTeParaStr(schema);
}

QString TFisCTe::GetNomeModeloDFe() const
{
    // The getter is const in the base while Configuracoes() is not; the cast serves only to read
    // the model.
    auto &self = const_cast<TFisCTe &>(*this);
    return ConverteModeloCTeParaPrefixo(self.Configuracoes().Geral().ModeloDF());
}

QString TFisCTe::GetNameSpaceURI() const
{
    return NamespaceCTe();
}

void TFisCTe::EnviarPorEmail(const QString &para, const QString &assunto,
                             const QStringList &mensagem, const QStringList &cc,
                             const QStringList &anexos, QIODevice *streamAnexo,
                             const QString &nomeAnexo, const QStringList &replyTo,
                             const QStringList &bcc)
{
    AlterarStatus(TStatusCTe::scEmail);
    try {
        TFisDFe::EnviarPorEmail(para, assunto, mensagem, cc, anexos, streamAnexo, nomeAnexo,
                                replyTo, bcc);
    } catch (...) {
        // Set before the rethrow, so the caller's handler already finds the component idle. The
        // bare throw keeps the exception's own type.
        AlterarStatus(TStatusCTe::scInativo);
        throw;
    }
    AlterarStatus(TStatusCTe::scInativo);
}

// Services ---------------------------------------------------------------------------------------

QString TFisCTe::ObterUFServico()
{
    TConfiguracoesCTe &conf = Configuracoes();
    switch (conf.Geral().FormaEmissao()) {
    case TFisTipoEmissao::teSVCAN:
        return QStringLiteral("SVC-AN");
    case TFisTipoEmissao::teSVCRS:
        return QStringLiteral("SVC-RS");
    case TFisTipoEmissao::teSVCSP:
        return QStringLiteral("SVC-SP");
    case TFisTipoEmissao::teDPEC:
        // EPEC goes by the numeric UF code, not the UF text: code 35 gives "SVC-RS" and code 31
        // gives "SVC-SP".
        return AutorizadorEPEC(conf.WebServices().UFCodigo());
    default:
        return conf.WebServices().UF();
    }
}

QString TFisCTe::AutorizadorEPEC(int uf)
{
    if (uf == 26 || uf == 35 || uf == 50 || uf == 51)
        return QStringLiteral("SVC-RS");
    // The ranges leave out the four codes handled above, so the order of the two tests does not
    // matter. Codes in the gaps, such as 34, and 0 fall through to the empty result.
    if ((uf >= 11 && uf <= 17) || (uf >= 21 && uf <= 25) || (uf >= 27 && uf <= 29) ||
        (uf >= 31 && uf <= 33) || (uf >= 41 && uf <= 43) || uf == 52 || uf == 53)
        return QStringLiteral("SVC-SP");
    return QString();
}

QString TFisCTe::ObterURLServico(TServicoWebCTe servico, double &versao)
{
    TConfiguracoesCTe &conf = Configuracoes();
    // versao goes into the lookup as the configured version and comes out as the one found;
    // whatever the caller had in it is lost.
    versao = ConverteVersaoCTeParaNumero(conf.Geral().VersaoDF());
    QString url;
    ObterURLEVersaoServico(GetNomeModeloDFe(), ObterUFServico(), conf.WebServices().Ambiente(),
                           ConverteServicoCTeParaNome(servico), versao, url);
    return url;
}

QString TFisCTe::LerVersaoServico(TServicoWebCTe servico)
{
    TConfiguracoesCTe &conf = Configuracoes();
    // Looks under the configured UF in every emission form, whereas ObterURLServico goes through
    // ObterUFServico.
    const double versao = LerVersaoDeParams(
        GetNomeModeloDFe(), conf.WebServices().UF(), conf.WebServices().Ambiente(),
        ConverteServicoCTeParaNome(servico), ConverteVersaoCTeParaNumero(conf.Geral().VersaoDF()));
    return QString::number(versao, 'f', 2);
}

QString TFisCTe::ObterURLQRCode(const TCTe &cte)
{
    // UF and environment come from the document, not the configuration, so a loaded document gets
    // the address of its own issue. The table name is "CTe" for every model.
    QString url = LerURLDeParams(QStringLiteral("CTe"), ConverteCodigoUFParaSigla(cte.ide.cUF),
                                 cte.ide.tpAmb, QStringLiteral("URL-QRCode"), 0);
    // The query joins the address with "?", or with "&" after a query of the address's own
    // (never glued to its last value).
    if (!url.contains(u'?'))
        url += u'?';
    else if (!url.endsWith(u'?') && !url.endsWith(u'&'))
        url += u'&';
    const QString chave = RemoverPrefixoChave(cte.infCte.Id);
    QString consulta = QStringLiteral("chCTe=") + chave + QStringLiteral("&tpAmb=") +
                       ConverteTipoAmbienteParaStr(cte.ide.tpAmb);
    if (cte.ide.tpEmis == TFisTipoEmissao::teDPEC || cte.ide.tpEmis == TFisTipoEmissao::teFSDA) {
        // The key is signed with the certificate, so it must be loaded first. Other emission forms
        // skip this block and need no certificate for their address.
        SSL().CarregarCertificadoSeNecessario();
        consulta += QStringLiteral("&sign=") +
                    SSL().CalcularHashTexto(chave, TSSLDgst::dgstSHA1, 1, true).trimmed();
    }
    return url + consulta;
}

// Schemas ----------------------------------------------------------------------------------------

TSchemaCTe TFisCTe::ObterSchemaModal(const QString &xml)
{
    // The namespace is needed: the bare name would find this method again and recurse without end.
    return fiscte::ObterSchemaModal(xml);
}

QString TFisCTe::ObterArquivoSchema(TServicoWebCTe servico, double versao)
{
    return ObterArquivoSchemaCTe(*this, servico, versao);
}

QString TFisCTe::ObterArquivoSchemaModal(const QString &xml, double versao)
{
    return fiscte::ObterArquivoSchemaModal(Configuracoes().Arquivos().PathSchemas(), xml, versao);
}

QString TFisCTe::ObterArquivoSchemaEvento(TSchemaCTe schema, double versao)
{
    return ArquivoSchemaCTe(Configuracoes().Arquivos().PathSchemas(), schema, versao);
}

bool TFisCTe::CStatConfirmado(int cStat)
{
    return cStat == 100 || cStat == 150;
}

bool TFisCTe::CStatProcessado(int cStat)
{
    // Delegates so that the two tests cannot drift apart; Conhecimento uses both.
    return CStatConfirmado(cStat);
}

bool TFisCTe::CStatCancelado(int cStat)
{
    return cStat == 101 || cStat == 151 || cStat == 155;
}

} // namespace fiscte
