/*
 * Implements the component shared by the NF-e and NFC-e services: it links the notes, the events,
 * the web services and the DANFE, and turns configuration and note data into schema paths, service
 * addresses, QR-code URLs and contingency keys. Lookups start from Configuracoes(), whose model
 * decides between the NFe and NFCe names, and end in the base component's parameter readers. The
 * QR-code and contingency-key builders join fields in a fixed order, and their hash, signature or
 * check digit covers the text assembled before it. Hence moving a field changes the result as well
 * as the layout.
 */
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/webservices/NFeWebServices.h"

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/core/nfe_model/LeituraRespostas.h"
#include "documents/nfe/danfe/FisDFeDANFeReport.h"
#include "platform/rtl/MathUtils.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

// Each character as two upper-case hexadecimal digits.
QString Hexadecimal(const QString &texto)
{
    // The conversion runs over the UTF-8 bytes, so "A1" gives "4131" and an accented letter gives
    // four digits.
    return QString::fromLatin1(texto.toUtf8().toHex().toUpper());
}

QString Sha1Hexadecimal(const QString &texto)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

QString Valor2(Currency valor)
{
    // Qt formats this with a point whatever the system locale, so 10 gives "10.00"; the QR-code
    // texts depend on that.
    return QString::number(valor.ToDouble(), 'f', 2);
}

// The recipient's identification in the QR code: the foreign id, else the CNPJ/CPF.
QString DestinatarioQRCode(const TDest &dest)
{
    // Trimming first makes an id of blanks count as absent, so the CNPJ/CPF is used instead.
    const QString estrangeiro = dest.idEstrangeiro.trimmed();
    return estrangeiro.isEmpty() ? ExtraiAlfanumericosMaiusculos(dest.CNPJCPF).trimmed()
                                 : estrangeiro;
}

// The day of issue as the note's XML writes it (the issuing state's local date).
QString DiaEmissao(const TNFe &nfe)
{
    // The conversion to the state's local time matters near midnight: 23:30 on the 10th at UTC-3
    // is already the 11th in UTC, yet the day must be "10". Two digits are needed because the
    // contingency key counts positions.
    return DataHoraLocalDaUF(nfe.ide.dhEmi, nfe.ide.cUF).toString(QStringLiteral("dd"));
}

[[noreturn]] void FalhaChaveContingencia(const QString &campo, const QString &valor)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside the offending value
    // is not replaced again.
    throw EFisNFeException(
        QStringLiteral("Não foi possível montar a chave de contingência: %1 inválido (\"%2\").")
            .arg(campo, valor));
}

} // namespace

// The note list and the service container receive this object while it is still being built; their
// constructors must not rely on members initialised after them.
TFisNFe::TFisNFe(QObject *owner)
    : TFisDFe(owner)
    , notasFiscais_(std::make_unique<TNotasFiscais>(this))
    , cartaCorrecao_(std::make_unique<TCartaCorrecao>())
    , eventoNFe_(std::make_unique<EventoNFe::TEventoNFe>())
    , inutNFe_(std::make_unique<TinutNFe>())
    , webServices_(std::make_unique<TWebServices>(this))
{
}

TFisNFe::~TFisNFe()
{
    // The DANFE forgets this component before any part of it is gone.
    if (TFisDFeDANFeReport *danfe = danfe_) {
        // Cleared before the report is told, so that a call back into SetDANFE(nullptr) finds
        // nothing to change and returns at once.
        danfe_ = nullptr;
        if (danfe->FisNFe() == this)
            danfe->SetFisNFe(nullptr);
    }
    // The parts are released here, while the rest of the component still exists, because the notes
    // and services hold a pointer back to it.
    notasFiscais_.reset();
    cartaCorrecao_.reset();
    eventoNFe_.reset();
    inutNFe_.reset();
    webServices_.reset();
}

std::unique_ptr<TConfiguracoes> TFisNFe::CriarConfiguracoes()
{
    // Configuracoes() casts the base's object to TConfiguracoesNFe without a check, so this must
    // create that type or one derived from it.
    return std::make_unique<TConfiguracoesNFe>();
}

void TFisNFe::SetStatus(TEstadoServicoNFe v)
{
    if (v == status_)
        return;
    // Stored before the event is raised, so a handler that reads Status() sees the new value.
    status_ = v;
    if (OnStatusChange)
        OnStatusChange(this);
}

TFisDFeDANFeReport *TFisNFe::DANFE() const
{
    return danfe_;
}

void TFisNFe::SetDANFE(TFisDFeDANFeReport *danfe)
{
    if (danfe == danfe_)
        return;
    // The new link is stored before either report is called. Together with the equality test above
    // and the FisNFe() tests below, this stops the two sides from calling each other without end.
    TFisDFeDANFeReport *antigo = danfe_;
    danfe_ = danfe;
    // The old report is detached only if it still points here; it may already belong to another
    // component.
    if (antigo && antigo->FisNFe() == this)
        antigo->SetFisNFe(nullptr);
    if (danfe && danfe->FisNFe() != this)
        danfe->SetFisNFe(this);
}

// Names ------------------------------------------------------------------------------------------

QString TFisNFe::ObterNomeSchema(const QString &servico) const
{
    bool ok = false;
    const TServicoNFe tipo = ConverteNomeParaServicoNFe(ok, servico);
    // An unknown service name gives an empty text, which ObterArquivoSchema passes on as "no
    // schema".
    return ok ? ConverteSchemaNFeParaNome(ConverteServicoNFeParaSchema(tipo)) : QString();
}

QString TFisNFe::GetNomeModeloDFe() const
{
    // The cast is needed because Configuracoes() has no const form; the settings are just read
    // here.
    auto &self = const_cast<TFisNFe &>(*this);
    return self.Configuracoes().Geral().ModeloDF() == TfisModeloDF::moNFCe ? QStringLiteral("NFCe")
                                                                           : QStringLiteral("NFe");
}

QString TFisNFe::GetNameSpaceURI() const
{
    return LeituraRespostas::NamespaceNFe;
}

void TFisNFe::EnviarPorEmail(const QString &para, const QString &assunto,
                             const QStringList &mensagem, const QStringList &cc,
                             const QStringList &anexos, QIODevice *streamAnexo,
                             const QString &nomeAnexo, const QStringList &replyTo,
                             const QStringList &bcc)
{
    SetStatus(TEstadoServicoNFe::stNFeEmail);
    try {
        TFisDFe::EnviarPorEmail(para, assunto, mensagem, cc, anexos, streamAnexo, nomeAnexo,
                                replyTo, bcc);
    } catch (...) {
        // The status is reset before the exception goes on unchanged, so the caller still receives
        // the base's failure and the component does not stay marked as sending.
        SetStatus(TEstadoServicoNFe::stIdle);
        throw;
    }
    SetStatus(TEstadoServicoNFe::stIdle);
}

// Schemas and services ---------------------------------------------------------------------------

bool TFisNFe::EhServicoAutorizacao(TfisVersaoDF versao, TfisModeloDF modelo, int codigoUF)
{
    // The comparison relies on the enumeration listing layout versions in ascending order. From
    // 3.10 on the answer is true, except for NFC-e in layout 3.10 with state code 13; the same
    // state in 4.00 gives true.
    if (versao < TfisVersaoDF::ve310)
        return false;
    return !(versao == TfisVersaoDF::ve310 && modelo == TfisModeloDF::moNFCe && codigoUF == 13);
}

QString TFisNFe::ObterArquivoSchema(TServicoNFe servico, double versao)
{
    const QString nome = ObterNomeSchema(ConverteServicoNFeParaNome(servico));
    if (nome.isEmpty())
        return QString();
    QString arquivo;
    LocalizarSchema(nome, versao, arquivo);
    return arquivo;
}

QString TFisNFe::ObterArquivoSchemaEvento(TSchemaNFe schema, double versao)
{
    // Version 0 means there is no schema to name, so the caller gets an empty text.
    if (versao == 0)
        return QString();
    // The EPEC schema has a separate file for each model, so the model name goes between the
    // schema name and the version; version 1 then ends the name in "_v1.00.xsd". The folder is
    // joined as it stands, so PathSchemas() must already end with a separator. The file's
    // existence is not checked.
    const QString sufixo = schema == TSchemaNFe::schEnvEPEC ? GetNomeModeloDFe() : QString();
    return Configuracoes().Arquivos().PathSchemas() + ConverteSchemaEventoParaNome(schema) +
           sufixo + QStringLiteral("_v") + QString::number(versao, 'f', 2) + QStringLiteral(".xsd");
}

QString TFisNFe::LerVersaoServico(TServicoNFe servico)
{
    TConfiguracoesNFe &conf = Configuracoes();
    // The configured layout goes in as a number, and the service's own version comes back, which
    // may differ from it.
    const double versao = LerVersaoDeParams(
        GetNomeModeloDFe(), conf.WebServices().UF(), conf.WebServices().Ambiente(),
        ConverteServicoNFeParaNome(servico), ConverteVersaoDFParaNumero(conf.Geral().VersaoDF()));
    return QString::number(versao, 'f', 2);
}

QString TFisNFe::UFAutorizador(TFisTipoEmissao forma, const QString &uf)
{
    switch (forma) {
    case TFisTipoEmissao::teSVCAN:
        return QStringLiteral("SVC-AN");
    case TFisTipoEmissao::teSVCRS:
        return QStringLiteral("SVC-RS");
    default:
        return uf;
    }
}

void TFisNFe::LerServicoDeParams(TServicoNFe servico, double &versao, QString &soapAction,
                                 QString &servicoWsdl, QString &url)
{
    TConfiguracoesNFe &conf = Configuracoes();
    // Under an SVC emission type the address table is searched by the contingency authority
    // instead of the state.
    const QString uf = UFAutorizador(conf.Geral().FormaEmissao(), conf.WebServices().UF());
    // versao goes into the lookup holding the configured layout; the three texts are cleared so
    // that nothing from an earlier call survives a service that is not found.
    versao = ConverteVersaoDFParaNumero(conf.Geral().VersaoDF());
    soapAction.clear();
    servicoWsdl.clear();
    url.clear();
    ObterServicoIni(GetNomeModeloDFe(), uf, conf.WebServices().Ambiente(),
                    ConverteServicoNFeParaNome(servico), versao, url, servicoWsdl, soapAction);
}

// NFC-e QR code ----------------------------------------------------------------------------------

TfisVersaoQrCode TFisNFe::ObterVersaoQRCode(TfisVersaoQrCode configurada, TfisVersaoDF layout)
{
    // Layouts before 4.00 ignore the configured version; the builder then falls through to its
    // version 1 format. From 4.00 on, version 1 is the lowest that can result.
    if (layout < TfisVersaoDF::ve400)
        return TfisVersaoQrCode::veqr000;
    return configurada < TfisVersaoQrCode::veqr100 ? TfisVersaoQrCode::veqr100 : configurada;
}

// Without a CSC the token is made from the key: the CNPJ root (8 digits), the year of issue (4)
// and characters 3 to 6 of the CSC id as the QR-code version writes it.
QString TFisNFe::TokenCSC(const QString &chave, const QString &idCSC) const
{
    const QString csc = const_cast<TFisNFe &>(*this).Configuracoes().Geral().CSC();
    if (!csc.isEmpty())
        return csc;
    // For a key starting 3524 the year part is "2024". An id of "000001" adds "0001".
    return chave.mid(6, 8) + QStringLiteral("20") + chave.mid(2, 2) + idCSC.mid(2, 4);
}

QString TFisNFe::ObterURLQRCode(const TNFe &nfe)
{
    TGeralConfNFe &geral = Configuracoes().Geral();
    bool ok = false;
    const TfisVersaoQrCode versaoQR =
        ObterVersaoQRCode(geral.VersaoQRCode, ConverteNumeroParaVersaoDF(ok, nfe.infNFe.versao));

    const QString chave = RemoverPrefixoChave(nfe.infNFe.Id);
    const QString tpAmb = ConverteTipoAmbienteParaStr(nfe.ide.tpAmb);
    const int cUF = nfe.ide.cUF;
    const QString urlBase =
        LerURLDeParams(QStringLiteral("NFCe"), ConverteCodigoUFParaSigla(cUF), nfe.ide.tpAmb,
                       QStringLiteral("URL-QRCode"), ConverteVersaoQrCodeParaNumero(versaoQR));
    // These states take the hexadecimal of the issue date-time and of the digest in lower case.
    const bool hexMinusculo = cUF == 35 || cUF == 41 || cUF == 50;
    // The state rule is applied here to the date-time and digest; the SHA-1 hash made by
    // Sha1Hexadecimal stays in upper case for every state.
    auto hex = [hexMinusculo](const QString &texto) {
        const QString h = Hexadecimal(texto);
        return hexMinusculo ? h.toLower() : h;
    };
    const QString vNF = Valor2(nfe.total.ICMSTot.vNF);
    const QString digestHex = hex(nfe.Signature.DigestValue);
    // Offline issue is read from the key itself rather than from the note's tpEmis field, so the
    // QR code agrees with the key it carries.
    const bool offline = ObterTipoEmissaoDaChave(chave) == 9;
    const QString diaEmissao = DiaEmissao(nfe);
    bool numerico = false;
    const int idCSCNumero = geral.IdCSC().toInt(&numerico);

    if (versaoQR == TfisVersaoQrCode::veqr200) {
        // Version 2 writes the CSC id without leading zeros, "000001" becoming "1"; an id that is
        // not a number becomes 0.
        const QString idCSC = QString::number(numerico ? idCSCNumero : 0);
        QString parametros = chave + QStringLiteral("|2|") + tpAmb + QStringLiteral("|");
        if (offline)
            parametros += diaEmissao + u'|' + vNF + u'|' + digestHex + u'|';
        // The hash covers the parameters, the id and the CSC token, in that order. The token takes
        // part in the hash but is left out of the URL, so it must not be appended to parametros.
        const QString hash = Sha1Hexadecimal(parametros + idCSC + TokenCSC(chave, idCSC));
        // Some configured addresses already contain "?p=", which must not appear twice.
        return urlBase +
               (urlBase.contains(QStringLiteral("?p=")) ? QString() : QStringLiteral("?p=")) +
               parametros + idCSC + u'|' + hash;
    }

    if (versaoQR == TfisVersaoQrCode::veqr300) {
        QString parametros = chave + QStringLiteral("|3|") + tpAmb;
        // Online notes carry just the key, version and environment in version 3. Offline ones add
        // the note's data and a signature field, and neither form uses the CSC.
        if (offline) {
            const QString documento = ExtraiAlfanumericosMaiusculos(nfe.dest.CNPJCPF);
            QString tipoId;
            if (!nfe.dest.idEstrangeiro.trimmed().isEmpty())
                tipoId = QStringLiteral("3");
            if (documento.size() == 11)
                tipoId = QStringLiteral("2");
            if (documento.size() == 14)
                tipoId = QStringLiteral("1");
            // Without a recipient both the type and the id are empty, but their separators remain
            // so the later fields keep their positions.
            parametros += u'|' + diaEmissao + u'|' + vNF + u'|' + tipoId + u'|' +
                          DestinatarioQRCode(nfe.dest);
            // The argument is evaluated before the append, so the result covers all fields up to
            // the recipient's id and not its own separator.
            parametros +=
                u'|' + SSL().CalcularHashTexto(parametros, TSSLDgst::dgstSHA1, 1, true).trimmed();
        }
        return urlBase +
               (urlBase.contains(QStringLiteral("?p=")) ? QString() : QStringLiteral("?p=")) +
               parametros;
    }

    // Version 1 (also for layouts before 4.00).
    const QString idCSC =
        QStringLiteral("%1").arg(numerico ? idCSCNumero : 0, 6, 10, QLatin1Char('0'));
    QString parametros =
        QStringLiteral("chNFe=") + chave + QStringLiteral("&nVersao=100&tpAmb=") + tpAmb;
    const QString cDest = DestinatarioQRCode(nfe.dest);
    // Version 1 uses named parameters, so an absent recipient is left out altogether instead of
    // being sent empty.
    if (!cDest.isEmpty())
        parametros += QStringLiteral("&cDest=") + cDest;
    // As the note's XML writes it.
    parametros += QStringLiteral("&dhEmi=") + hex(DataHoraComOffset(nfe.ide.dhEmi, cUF)) +
                  QStringLiteral("&vNF=") + vNF + QStringLiteral("&vICMS=") +
                  Valor2(nfe.total.ICMSTot.vICMS) + QStringLiteral("&digVal=") + digestHex +
                  QStringLiteral("&cIdToken=");
    // As in version 2, the token enters the hash and not the URL. The id follows "cIdToken="
    // directly in both the hashed text and the address, so the two must be built alike.
    const QString hash = Sha1Hexadecimal(parametros + idCSC + TokenCSC(chave, idCSC));
    return urlBase + (urlBase.contains(u'?') ? u'&' : u'?') + parametros + idCSC +
           QStringLiteral("&cHashQRCode=") + hash;
}

QString TFisNFe::ObterURLConsultaNFCe(int codigoUF, TFisTipoAmbiente ambiente, double versao)
{
    bool ok = false;
    // The version is chosen by the same rule as in ObterURLQRCode, so both addresses are looked up
    // under the same QR-code version.
    const TfisVersaoQrCode versaoQR = ObterVersaoQRCode(Configuracoes().Geral().VersaoQRCode,
                                                        ConverteNumeroParaVersaoDF(ok, versao));
    return LerURLDeParams(QStringLiteral("NFCe"), ConverteCodigoUFParaSigla(codigoUF), ambiente,
                          QStringLiteral("URL-ConsultaNFCe"),
                          ConverteVersaoQrCodeParaNumero(versaoQR));
}

// Contingency key --------------------------------------------------------------------------------

QString TFisNFe::MontarChaveContingencia(const TNFe &nfe)
{
    // A recipient abroad has no Brazilian municipality or CNPJ/CPF, so fixed values take their
    // places: "99" for the state and fourteen zeros for the document.
    const bool exterior = nfe.dest.enderDest.UF.trimmed().toUpper() == u"EX";

    QString uf;
    if (exterior) {
        uf = QStringLiteral("99");
    } else {
        const bool saida = nfe.ide.tpNF == TtpNF::tpNFSaida;
        const int cMun = saida ? nfe.dest.enderDest.cMun : nfe.emit.enderEmit.cMun;
        // The first two digits of a municipality code are its state: 3550308 gives "35". A missing
        // code, 0, is caught by the length test; a negative one such as -1 also has two
        // characters, hence the separate sign test.
        uf = QString::number(cMun).left(2);
        if (uf.size() != 2 || cMun < 0)
            FalhaChaveContingencia(saida ? QStringLiteral("código do município do destinatário")
                                         : QStringLiteral("código do município do emitente"),
                                   QString::number(cMun));
    }

    // Emission types outside the list below are written as "0".
    QString tipoEmissao = QStringLiteral("0");
    switch (nfe.ide.tpEmis) {
    case TFisTipoEmissao::teContingencia:
    case TFisTipoEmissao::teFSDA:
    case TFisTipoEmissao::teSVCAN:
    case TFisTipoEmissao::teSVCRS:
        tipoEmissao = ConverteTipoEmissaoParaStr(nfe.ide.tpEmis);
        break;
    default:
        break;
    }

    QString documento;
    if (exterior) {
        documento = QString(14, u'0');
    } else {
        documento = ExtraiAlfanumericosMaiusculos(nfe.dest.CNPJCPF);
        // An empty document is accepted and becomes fourteen zeros; a CPF gets three zeros in
        // front. Letters are refused because the key must be numeric.
        if (documento.size() > 14 || (!documento.isEmpty() && !SoDigitos(documento)))
            FalhaChaveContingencia(QStringLiteral("CNPJ/CPF do destinatário"), nfe.dest.CNPJCPF);
        documento = documento.rightJustified(14, u'0');
    }

    // The total is written in cents without a separator: 1234.56 becomes 123456, then
    // "00000000123456". rightJustified does not cut longer texts, so the length test catches
    // totals that do not fit, and the sign test catches a minus sign hidden by the padding.
    const qint64 centavos = Round(nfe.total.ICMSTot.vNF.ToDouble() * 100);
    const QString total = QString::number(qint64(centavos)).rightJustified(14, u'0');
    if (centavos < 0 || total.size() != 14)
        FalhaChaveContingencia(QStringLiteral("valor total da nota (vNF)"),
                               Valor2(nfe.total.ICMSTot.vNF));

    // The parts add up to 2 + 1 + 14 + 14 + 1 + 1 + 2 = 35 digits. The two flags are 1 when the
    // note has ICMS or ST value and 2 when it has none.
    const QString prefixo = uf + tipoEmissao + documento + total +
                            (nfe.total.ICMSTot.vICMS != Currency() ? u'1' : u'2') +
                            (nfe.total.ICMSTot.vST != Currency() ? u'1' : u'2') + DiaEmissao(nfe);
    // A last check on the whole text, which also catches a day of issue that came out empty; the
    // check digit then makes 36.
    if (prefixo.size() != 35 || !SoDigitos(prefixo))
        FalhaChaveContingencia(QStringLiteral("chave"), prefixo);
    return prefixo + QString::number(DigitoModulo11DFe(prefixo));
}

bool TFisNFe::StatusConfirmado(int cStat)
{
    return cStat == 100 || cStat == 120 || cStat == 150;
}

bool TFisNFe::StatusProcessado(int cStat)
{
    // Processed and confirmed are the same set here, so a code added to StatusConfirmado changes
    // both answers.
    return StatusConfirmado(cStat);
}

bool TFisNFe::StatusCancelado(int cStat)
{
    // None of these codes is in StatusConfirmado, so a status cannot be confirmed and cancelled at
    // once.
    return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155;
}
