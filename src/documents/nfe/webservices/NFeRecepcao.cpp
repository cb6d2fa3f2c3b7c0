// Batch sending, the receipt query with its retries, the single receipt query, and applying an
// authority's protocol to a note of the list.

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/nfe/webservices/NFeRespostaSoap.h"
#include "documents/nfe/webservices/NFeWebServices.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"
#include "platform/files/Compactacao.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The NFe element of a note's text (any declaration and nfeProc around it dropped).
QString ElementoNFe(const QString &xml)
{
    // The search is case-sensitive and stops before any attributes, so "<NFe xmlns=..." matches
    // while "<nfeProc" does not. A text without the opening or the closing tag gives an empty
    // string, which DefinirDadosMsg then adds to the batch as nothing.
    const qsizetype inicio = xml.indexOf(QStringLiteral("<NFe"));
    const qsizetype fim = xml.indexOf(QStringLiteral("</NFe>"), inicio);
    if (inicio < 0 || fim < 0)
        return QString();
    // The 6 is the length of "</NFe>": with inicio 10 and fim 100 the copy takes 96 characters,
    // positions 10 to 105, closing tag included.
    return xml.mid(inicio, fim + 6 - inicio);
}

// Drops the XML declaration and the white space around it. The pattern is anchored at the start,
// so a text that has no declaration there comes back unchanged.
QString SemDeclaracao(const QString &xml)
{
    static const QRegularExpression declaracao(QStringLiteral("^\\s*<\\?xml[^>]*\\?>\\s*"));
    QString t = xml;
    return t.remove(declaracao);
}

bool MesmoArquivo(const QString &a, const QString &b)
{
    // Comparing absolute paths makes a relative and a full spelling of one file equal. Symbolic
    // links are not resolved.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

// Makes up to two saves: one over arquivoProprio, one through gravarPadrao. A failure of the first
// returns at once and the second is not tried; erro then holds the text of whichever save failed.
bool SalvarDocumentoProcessado(TFisDFe &dfe, const QString &arquivoProprio, const QString &xml,
                               const QString &nomePadrao,
                               const std::function<bool(QString *erro)> &gravarPadrao,
                               QString &erro)
{
    QString gravado;
    // A name that is set but has no file on disk does not count as the document's own file; only
    // the default save runs then.
    if (!arquivoProprio.isEmpty() && QFile::exists(arquivoProprio)) {
        if (!dfe.GravarArquivoXml(arquivoProprio, xml, QString(), true, &erro))
            return false;
        gravado = arquivoProprio;
    }
    // An empty gravado means nothing has been written yet, so the default save must run. After a
    // first save it runs only when nomePadrao is a different file, which avoids writing the same
    // one twice.
    if (gravado.isEmpty() || !MesmoArquivo(nomePadrao, gravado))
        return gravarPadrao(&erro);
    return true;
}

bool SalvarNotaProcessada(NotaFiscal &nota, TConfiguracoesNFe &conf, TFisNFe &nfe, QString &erro,
                          bool apenasProcessadas)
{
    // Having nothing to save counts as success, so callers can treat false purely as a failed
    // save. With apenasProcessadas false, a note not yet processed is saved too, whatever
    // SalvarApenasNFeProcessadas says.
    if (!conf.Arquivos().Salvar ||
        (apenasProcessadas && conf.Arquivos().SalvarApenasNFeProcessadas && !nota.Processada()))
        return true;
    return SalvarDocumentoProcessado(
        nfe, nota.NomeArq, nota.XMLDocumento(), nota.CalcularNomeArquivoCompleto(),
        [&nota](QString *e) { return nota.GravarXML(QString(), QString(), e); }, erro);
}

// Common to the three batch services ------------------------------------------------------------

void TNFeServicoLote::Clear()
{
    TNFeWebService::Clear();
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    // The environment and state start from the configuration, so they hold usable values until a
    // reply is read and overwrites them.
    tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
}

TfisModeloDF TNFeServicoLote::ModeloLote()
{
    // The first note speaks for the whole batch: ide.mod 65 makes it NFC-e, any other value NF-e.
    // The configured model counts only when the list is empty.
    if (notas_.Count() == 0)
        return ConfiguracoesNFe().Geral().ModeloDF();
    return notas_.Items(0)->NFe().ide.mod == 65 ? TfisModeloDF::moNFCe : TfisModeloDF::moNFe;
}

void TNFeServicoLote::InicializarServico()
{
    bool ok = false;
    // The layout version also comes from the first note. DefinirURL, DefinirServicoEAction and
    // DefinirDadosMsg all branch on VersaoLote, so it must be set before they run.
    VersaoLote = notas_.Count() == 0
                     ? ConfiguracoesNFe().Geral().VersaoDF()
                     : ConverteNumeroParaVersaoDF(ok, notas_.Items(0)->NFe().infNFe.versao);
    TNFeWebService::InicializarServico();
    // From ve400 on the header element is left empty. Earlier versions get the name back from
    // cabecalhoSalvo_, so a batch in an older layout still has its header after a ve400 one
    // emptied the field.
    ElementoCabecalho = VersaoLote < TfisVersaoDF::ve400 ? cabecalhoSalvo_ : QString();
}

void TNFeServicoLote::DefinirURL()
{
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    const TfisModeloDF modelo = ModeloLote();
    int codigoUF = conf.WebServices().UFCodigo();
    // With notes in the list, the state comes from the first note and not from the configuration.
    // The environment must agree with the configured one, otherwise the exception ends the call
    // before an address is looked up.
    if (notas_.Count() > 0) {
        const TNFe &primeira = notas_.Items(0)->NFe();
        codigoUF = primeira.ide.cUF;
        if (primeira.ide.tpAmb != conf.WebServices().Ambiente())
            throw EFisNFeException(
                QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                               "(Configuracoes.WebServices.Ambiente)"));
    }
    tpAmb = conf.WebServices().Ambiente();
    // Emptied before the lookup so that no address, namespace or action of a previous service can
    // remain if the lookup leaves one unfilled.
    VersaoDados.clear();
    URL.clear();
    NamespaceServico.clear();
    SoapAction.clear();
    // Two choices give the four services: autorizacao picks the authorisation or the reception
    // family from version, model and state, and envio_ picks sending or querying within it.
    const bool autorizacao = TFisNFe::EhServicoAutorizacao(VersaoLote, modelo, codigoUF);
    if (envio_)
        TipoServico = autorizacao ? TServicoNFe::snAutorizacao : TServicoNFe::snRecepcao;
    else
        TipoServico = autorizacao ? TServicoNFe::snRetAutorizacao : TServicoNFe::snRetRecepcao;
    const QString uf =
        TFisNFe::UFAutorizador(conf.Geral().FormaEmissao(), ConverteCodigoUFParaSigla(codigoUF));
    double versaoServico = ConverteVersaoDFParaNumero(VersaoLote);
    FisNFe().ObterServicoIni(
        modelo == TfisModeloDF::moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe"), uf, tpAmb,
        ConverteServicoNFeParaNome(TipoServico), versaoServico, URL, NamespaceServico, SoapAction);
    // Formatted after the lookup and from versaoServico, so the version declared in the message is
    // the one the variable holds once the service has been resolved.
    VersaoDados = VersaoComPonto(versaoServico);
}

void TNFeServicoLote::DefinirServicoEAction()
{
    // Relies on TipoServico as DefinirURL set it. The reception services give the same name twice,
    // while the authorisation ones give a second name ending in 4 with its own action suffix. The
    // default branch serves snRetAutorizacao, the one value of the four not listed above it.
    switch (TipoServico) {
    case TServicoNFe::snRecepcao:
        DefinirNomesServico(VersaoLote, QStringLiteral("NfeRecepcao2"), QString(),
                            QStringLiteral("NfeRecepcao2"), QString());
        break;
    case TServicoNFe::snAutorizacao:
        DefinirNomesServico(VersaoLote, QStringLiteral("NfeAutorizacao"), QString(),
                            QStringLiteral("NFeAutorizacao4"),
                            QStringLiteral("/nfeAutorizacaoLote"));
        break;
    case TServicoNFe::snRetRecepcao:
        DefinirNomesServico(VersaoLote, QStringLiteral("NfeRetRecepcao2"), QString(),
                            QStringLiteral("NfeRetRecepcao2"), QString());
        break;
    default:
        DefinirNomesServico(VersaoLote, QStringLiteral("NfeRetAutorizacao"), QString(),
                            QStringLiteral("NFeRetAutorizacao4"),
                            QStringLiteral("/nfeRetAutorizacaoLote"));
        break;
    }
}

// Finds a note by access key, with or without the key's prefix. The first match wins. The pointer
// refers to an item of the list, and null means the key belongs to none of its notes, which each
// caller has to test.
NotaFiscal *TNFeServicoLote::NotaDaChave(const QString &chave)
{
    const QString c = RemoverPrefixoChave(chave);
    for (int i = 0; i < notas_.Count(); ++i) {
        if (notas_.Items(i)->ChaveAcesso() == c)
            return notas_.Items(i);
    }
    return nullptr;
}

// Returns false only for a digest mismatch, and then the note has not been touched. A failed save
// still returns true and reports through erroGravacao, so callers must check both results.
bool TNFeServicoLote::AplicarProtocolo(NotaFiscal &nota, const TProtDFeCollectionItem &prot,
                                       bool sempreProc, QString &erroGravacao)
{
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    TNFe &nfe = nota.NFe();
    // The digest is compared only when the configuration asks for it and the protocol carries one;
    // a protocol with an empty digVal is accepted without comparison.
    if (conf.Geral().ValidarDigest && !prot.digVal.isEmpty() &&
        prot.digVal != nfe.Signature.DigestValue)
        return false;
    // Copied before the status is tested, so a refused note also receives its cStat and xMotivo.
    // AplicarProtocolos needs them to list the notes that were not confirmed.
    CopiarCamposProtocolo(prot, nfe.procNFe);
    nfe.procNFe.chNFe = prot.chDFe;
    nfe.procNFe.XmlProt = prot.XmlProt;
    // The receipt query passes sempreProc as false, so a note whose status is not a processed one
    // keeps the protocol fields but gets no nfeProc and no save. The synchronous send passes true
    // because it has already tested the status.
    if (!sempreProc && !TFisNFe::StatusProcessado(prot.cStat))
        return true;
    TProcNFe proc;
    // The note is embedded inside nfeProc, and XML allows a declaration only at the very start of
    // a document, so the note's own one has to go.
    proc.XmlNFe = SemDeclaracao(nota.XMLAssinado());
    proc.XmlProt = prot.XmlProt;
    proc.Versao = VersaoDados;
    {
        // The zone applied here is the one this generation reads: both under the generation lock.
        std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
        AplicarOpcoesGerador(proc.Gerador.Opcoes);
        if (proc.GerarNFeProc())
            nota.SetXMLDocumento(proc.Gerador.ArquivoFormatoXML);
    }
    QString erro;
    // The save is the left operand, so it runs even when erroGravacao already holds a text. Over
    // several notes only the first error is kept, and the later notes are still saved.
    if (!SalvarNotaProcessada(nota, conf, FisNFe(), erro) && erroGravacao.isEmpty())
        erroGravacao = erro;
    return true;
}

QString MensagemDigestDivergente(const QStringList &chaves)
{
    QStringList linhas;
    for (const QString &c : chaves)
        linhas << QStringLiteral("DigestValue do documento ") + c + QStringLiteral(" não confere.");
    return linhas.join(kCrLfDFe);
}

// Batch sending ---------------------------------------------------------------------------------

void TNFeRecepcao::Clear()
{
    TNFeServicoLote::Clear();
    EstadoServico = TEstadoServicoNFe::stNFeRecepcao;
    // Only a starting value: DefinirURL replaces it once version, model and state are known.
    TipoServico = TServicoNFe::snRecepcao;
    NomeArquivoEnvio = QStringLiteral("env-lot");
    NomeArquivoResposta = QStringLiteral("rec");
    Recibo.clear();
    Protocolo.clear();
    dhRecbto = DataHoraNaoInformada();
    TMed = 0;
    // New readers for both kinds of reply, so no field of an earlier reply can show through in the
    // next one.
    retAssincrono_ = std::make_unique<TretEnvDFe>();
    retSincrono_ = std::make_unique<TRetConsSitNFe>(VersaoDados);
}

bool TNFeRecepcao::Executar()
{
    // The limits are checked before anything else; the send stops also when the log handler
    // takes the message.
    const int quantidade = Notas().Count();
    QString erro;
    // The model tested here is the configured one, not that of the notes. Two NFC-e are refused;
    // for NF-e 50 pass and 51 are refused.
    if (ConfiguracoesNFe().Geral().ModeloDF() == TfisModeloDF::moNFCe) {
        if (quantidade > 1)
            erro = QStringLiteral("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) "
                                  "excedido. Quantidade atual: ") +
                   QString::number(quantidade);
    } else if (quantidade > 50) {
        erro = QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. "
                              "Quantidade atual: ") +
               QString::number(quantidade);
    }
    if (!erro.isEmpty()) {
        // If LancarErro returns instead of throwing, the caller still gets false and finds the
        // text in MensagemServico.
        LancarErro(erro);
        MensagemServico = erro;
        return false;
    }
    return TNFeServicoLote::Executar();
}

void TNFeRecepcao::InicializarServico()
{
    // NFC-e batches always go synchronously, whatever the caller chose. It has to be settled
    // before the message is built, because indSinc is written from Sincrono, and TratarResposta
    // later picks its reader by the same flag.
    if (ConfiguracoesNFe().Geral().ModeloDF() == TfisModeloDF::moNFCe)
        Sincrono = true;
    TNFeServicoLote::InicializarServico();
}

void TNFeRecepcao::DefinirServicoEAction()
{
    TNFeServicoLote::DefinirServicoEAction();
    // The suffix is appended to SoapAction, so the base method must have set the action first.
    // ElementoDados is assigned in both branches, so turning Zipado off restores the plain element
    // name.
    if (Zipado) {
        SoapAction +=
            VersaoLote < TfisVersaoDF::ve400 ? QStringLiteral("LoteZip") : QStringLiteral("ZIP");
        ElementoDados = QStringLiteral("nfeDadosMsgZip");
    } else {
        ElementoDados = QStringLiteral("nfeDadosMsg");
    }
}

void TNFeRecepcao::DefinirDadosMsg()
{
    QString indSinc;
    // indSinc is left out only when all three tests fail: a reception service, an NF-e batch and a
    // layout before ve310.
    if (TipoServico == TServicoNFe::snAutorizacao || ModeloLote() == TfisModeloDF::moNFCe ||
        VersaoLote >= TfisVersaoDF::ve310)
        indSinc = QStringLiteral("<indSinc>") +
                  (Sincrono ? QStringLiteral("1") : QStringLiteral("0")) +
                  QStringLiteral("</indSinc>");
    QString notas;
    // Only the NFe element of each note goes in. A declaration or an nfeProc wrapper in the middle
    // of enviNFe would break the message.
    for (int i = 0; i < Notas().Count(); ++i)
        notas += ElementoNFe(Notas().Items(i)->XMLAssinado());
    DadosMsg = QStringLiteral("<enviNFe ") + AtributoNamespace() + QStringLiteral(" versao=\"") +
               VersaoDados + QStringLiteral("\"><idLote>") + Lote.trimmed() +
               QStringLiteral("</idLote>") + indSinc + notas + QStringLiteral("</enviNFe>");
    // The compressed content is a document of its own, so it gets its own declaration before being
    // packed as UTF-8. Base64 is plain ASCII, hence fromLatin1 loses nothing.
    if (Zipado)
        DadosMsg = QString::fromLatin1(
            CompactarGzip(
                (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + DadosMsg).toUtf8())
                .toBase64());
    // The limit is 500 times 1024 and is measured in characters of the final text, which for a
    // zipped batch means after compression and Base64. A text of 614400 characters is reported as
    // 600 Kbytes.
    if (DadosMsg.size() > 512000) {
        // Through the error path; nothing is sent also when the log handler takes it.
        MensagemServico = QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho "
                                         "atual: ") +
                          QString::number(DadosMsg.size() / 1024) + QStringLiteral(" Kbytes");
        throw EFisDFeException(MensagemServico);
    }
    // Drops the receipt of an earlier batch, which MontarPrefixoArquivo would otherwise use to
    // name the files of this one.
    Recibo.clear();
}

void TNFeRecepcao::DefinirParamsIntegrador()
{
    TNFeServicoLote::DefinirParamsIntegrador();
    TFisIntegrador *integrador = FisNFe().Integrador();
    // Without an integrator there is nothing to set, and without notes there is no first note to
    // read the values from.
    if (!integrador || Notas().Count() == 0)
        return;
    const TNFe &n = Notas().Items(0)->NFe();
    integrador->DefinirParametro(QStringLiteral("versaoDados"), VersaoComPonto(n.infNFe.versao));
    integrador->DefinirParametro(QStringLiteral("NumeroNFCe"), Notas().Items(0)->ChaveAcesso());
    // Written as digits alone: 5 March 2024, 14:07:09 becomes 20240305140709.
    integrador->DefinirParametro(QStringLiteral("DataHoraNFCeGerado"),
                                 n.ide.dhEmi.toString(QStringLiteral("yyyyMMddHHmmss")));
    integrador->DefinirParametro(QStringLiteral("ValorNFCe"),
                                 VersaoComPonto(n.total.ICMSTot.vNF.ToDouble()));
    DefinirMetodoIntegrador(QStringLiteral("NfeAutorizacaoLote12"), false);
}

bool TNFeRecepcao::TratarResposta()
{
    ExtrairRespostaServico(
        {QStringLiteral("nfeAutorizacaoLoteResult"), QStringLiteral("nfeAutorizacaoResult"),
         QStringLiteral("nfeAutorizacaoLoteZipResult"), QStringLiteral("nfeResultMsg"),
         QStringLiteral("nfeResultMsgZip"), QStringLiteral("nfeRecepcaoLote2Result")});
    // An NF-e batch before ve310 is read as asynchronous even when Sincrono is set. The reply then
    // brings a receipt and no protocol, and only status 103 counts as success. The notes stay
    // unchanged here; Recibo is what the receipt query needs next.
    if (!Sincrono || (ModeloLote() == TfisModeloDF::moNFe && VersaoLote < TfisVersaoDF::ve310)) {
        TretEnvDFe &r = *retAssincrono_;
        r.XmlRetorno = RespostaServico;
        r.LerXml();
        versao = r.versao;
        tpAmb = r.tpAmb;
        verAplic = r.verAplic;
        cStat = r.cStat;
        xMotivo = r.xMotivo;
        cUF = r.cUF;
        dhRecbto = r.infRec.dhRecbto;
        TMed = r.infRec.tMed;
        MensagemServico = xMotivo;
        Recibo = r.infRec.nRec.trimmed();
        return cStat == 103;
    }

    QString texto = RespostaServico;
    // A synchronous reply is read with the class meant for a single note's query. Renaming the
    // root, in both its opening and closing tags, lets that reader accept it; retConsReciNFe is
    // the other root handled.
    if (texto.contains(QStringLiteral("retEnviNFe"), Qt::CaseInsensitive))
        texto.replace(QStringLiteral("retEnviNFe"), QStringLiteral("retConsSitNFe"),
                      Qt::CaseInsensitive);
    else
        texto.replace(QStringLiteral("retConsReciNFe"), QStringLiteral("retConsSitNFe"),
                      Qt::CaseInsensitive);
    TRetConsSitNFe &r = *retSincrono_;
    r.XmlRetorno = texto;
    r.LerXml();
    versao = r.versao;
    tpAmb = r.tpAmb;
    verAplic = r.verAplic;
    dhRecbto = r.dhRecbto;
    cUF = r.cUF;
    Recibo = r.nRec.trimmed();
    // The protocol's status and reason take precedence over the header's when present: header 104
    // with protocol 100 gives cStat 100. A batch refused without a protocol keeps the header's
    // values.
    cStat = r.protNFe.cStat > 0 ? r.protNFe.cStat : r.cStat;
    xMotivo = !r.protNFe.xMotivo.isEmpty() ? r.protNFe.xMotivo : r.xMotivo;
    MensagemServico = xMotivo;
    // Tests r.cStat, the header's status, and not the member cStat, which may already hold the
    // protocol's. Both levels must be good: the batch at 104 and the note with a processed status.
    const bool resultado = r.cStat == 104 && TFisNFe::StatusProcessado(r.protNFe.cStat);
    if (!resultado)
        return false;

    Protocolo = r.protNFe.nProt;
    NotaFiscal *nota = NotaDaChave(r.protNFe.chDFe);
    // A protocol whose key matches no note in the list leaves nothing to update, yet the send
    // itself succeeded.
    if (!nota)
        return true;
    TProtDFeCollectionItem prot;
    CopiarCamposProtocolo(r.protNFe, prot);
    // These two come after CopiarCamposProtocolo because it also copies tpAmb and verAplic, from
    // the protocol, and would overwrite them.
    prot.tpAmb = r.tpAmb; // the header's, in the synchronous reply
    prot.verAplic = r.verAplic;
    prot.chDFe = r.protNFe.chDFe;
    prot.XmlProt = r.XmlProtNFe;
    QString erroGravacao;
    if (!AplicarProtocolo(*nota, prot, true, erroGravacao))
        throw EFisNFeException(MensagemDigestDivergente({nota->ChaveAcesso()}));
    // The note already carries its protocol at this point; false tells the caller that writing the
    // file failed.
    if (!erroGravacao.isEmpty()) {
        MensagemServico = erroGravacao;
        return false;
    }
    return true;
}

QString TNFeRecepcao::MontarPrefixoArquivo()
{
    if (!Sincrono)
        return Lote.trimmed();
    // Reply data become a file name: digits only.
    if (!Recibo.isEmpty()) {
        // The response file name follows what the reply brought: pro-rec with the receipt number,
        // or pro-lot with the batch number when there is no receipt. Recibo must therefore be read
        // from the reply before this choice can be right.
        NomeArquivoResposta = QStringLiteral("pro-rec");
        return SomenteNumeros(Recibo);
    }
    NomeArquivoResposta = QStringLiteral("pro-lot");
    return Lote.trimmed();
}

QString TNFeRecepcao::MontarMensagemLog()
{
    if (!Sincrono)
        return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                              "Status Código: %4 \r\nStatus Descrição: %5 \r\nUF: %6 \r\n"
                              "Recibo: %7 \r\nRecebimento: %8 \r\nTempo Médio: %9 \r\n")
            .arg(versao, CodigoAmbiente(tpAmb), verAplic, QString::number(cStat), xMotivo,
                 ConverteCodigoUFParaSigla(cUF), Recibo, DataHoraLogNFe(dhRecbto),
                 QString::number(TMed));
    // The synchronous form shows the note's key in place of receipt and average time. The values
    // go to a single arg call, so a percent sign inside xMotivo is not taken for a placeholder.
    // The test of retSincrono_ covers a log made before Clear created the reader.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4 \r\nStatus Descrição: %5 \r\nUF: %6 \r\n"
                          "dhRecbto: %7 \r\nchNFe: %8 \r\n")
        .arg(versao, CodigoAmbiente(tpAmb), verAplic, QString::number(cStat), xMotivo,
             ConverteCodigoUFParaSigla(cUF), DataHoraLogNFe(dhRecbto),
             retSincrono_ ? retSincrono_->protNFe.chDFe : QString());
}

// Receipt queries -------------------------------------------------------------------------------

TNFeServicoRecibo::TNFeServicoRecibo(TFisNFe &owner, TNotasFiscais &notas)
    : TNFeServicoLote(owner, notas, false)
    , ret_(std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe")))
{
}

void TNFeServicoRecibo::Clear()
{
    // Recibo is not reset in this method, since it is the input that DefinirDadosMsg sends.
    TNFeServicoLote::Clear();
    TipoServico = TServicoNFe::snRetRecepcao;
    NomeArquivoEnvio = QStringLiteral("ped-rec");
    NomeArquivoResposta = QStringLiteral("pro-rec");
    cMsg = 0;
    xMsg.clear();
    // A new reader for each query keeps the protocols of one reply from adding to those of the
    // next.
    ret_ = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

void TNFeServicoRecibo::DefinirDadosMsg()
{
    TConsReciDFe cons(VersaoDados, AtributoNamespace(), QStringLiteral("NFe"));
    cons.tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    cons.nRec = Recibo.trimmed();
    // Held to the end of the method, so the options applied to the generator and the generation
    // that reads them cannot be separated by another thread generating a document.
    std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
    AplicarOpcoesGerador(cons.Gerador.Opcoes);
    cons.GerarXml();
    DadosMsg = cons.Gerador.ArquivoFormatoXML;
}

void TNFeServicoRecibo::DefinirParamsIntegrador()
{
    TNFeServicoLote::DefinirParamsIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeRetAutorizacaoLote12"));
}

int TNFeServicoRecibo::LerResposta()
{
    ExtrairRespostaServico(
        {QStringLiteral("nfeRetAutorizacaoResult"), QStringLiteral("nfeRetAutorizacaoLoteResult"),
         QStringLiteral("nfeResultMsg"), QStringLiteral("nfeRetRecepcao2Result")});
    // The reply as the authority wrote it: the reader decodes each value once, so an "&amp;"
    // stays escaped in the protocol text that goes into the nfeProc.
    ret_->Leitor.Arquivo = RespostaServico;
    ret_->LerXml();
    versao = ret_->versao;
    tpAmb = ret_->tpAmb;
    verAplic = ret_->verAplic;
    cStat = ret_->cStat;
    cUF = ret_->cUF;
    xMotivo = ret_->xMotivo;
    cMsg = ret_->cMsg;
    xMsg = ret_->xMsg;
    MensagemServico = xMotivo;
    // Returns the raw status and leaves its meaning to the caller: TNFeRetRecepcao looks for 105,
    // TNFeRecibo for 104.
    return cStat;
}

QString TNFeServicoRecibo::MontarMensagemLog()
{
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Recibo: %4 \r\nStatus Código: %5 \r\nStatus Descrição: %6 \r\n"
                          "UF: %7 \r\n")
        .arg(versao, CodigoAmbiente(tpAmb), verAplic, Recibo, QString::number(cStat), xMotivo,
             ConverteCodigoUFParaSigla(cUF));
}

// With retries ------------------------------------------------------------------------------------

void TNFeRetRecepcao::Clear()
{
    // The notes of the previous reply's protocols lose them before the reply is read again.
    if (ret_) {
        // This walk must come before the base Clear, which replaces ret_ and with it the only list
        // of keys saying which notes to reset. Keys that match no note are skipped.
        for (int i = 0; i < ret_->ProtDFe.Count(); ++i) {
            if (NotaFiscal *nota = NotaDaChave(ret_->ProtDFe.GetItem(i)->chDFe)) {
                TProcNFe &p = nota->NFe().procNFe;
                p.verAplic.clear();
                p.chNFe.clear();
                p.dhRecbto = DataHoraNaoInformada();
                p.nProt.clear();
                p.digVal.clear();
                p.cStat = 0;
                p.xMotivo.clear();
                p.cMsg = 0;
                p.xMsg.clear();
            }
        }
    }
    TNFeServicoRecibo::Clear();
    EstadoServico = TEstadoServicoNFe::stNFeRetRecepcao;
    ChaveNFe.clear();
    Protocolo.clear();
}

bool TNFeRetRecepcao::Aguardar(int ms)
{
    // True means the wait ran its full time, false that interromper_ was raised meanwhile. The
    // flag is read again at each step, so an interruption does not have to wait for the whole
    // interval.
    return !AguardarEmPassos(ms, [this] { return interromper_.load(); });
}

bool TNFeRetRecepcao::Executar()
{
    // Lowered at the start so that an interruption left over from an earlier query does not stop
    // this one.
    interromper_ = false;
    TFisNFe &nfe = FisNFe();
    nfe.SetStatus(TEstadoServicoNFe::stNFeRetRecepcao);
    // The destructor puts the status back to idle on every way out, including an interrupted wait
    // and an exception thrown by a query.
    struct TFim
    {
        TFisNFe &nfe;
        ~TFim() { nfe.SetStatus(TEstadoServicoNFe::stIdle); }
    } fim{nfe};
    TWebServicesConf &ws = ConfiguracoesNFe().WebServices();
    const auto interrompida = [this] {
        MensagemServico = QStringLiteral("Consulta do recibo interrompida.");
        return false;
    };
    if (!Aguardar(int(ws.AguardarConsultaRet)))
        return interrompida();
    // Never less than one second between queries: a configured 200 becomes 1000, while 3000 stays
    // 3000.
    const int intervalo = int(qMax<quint32>(1000, ws.IntervaloTentativas()));
    // The result here means "ask again", not success, because TratarResposta returns true only for
    // 105.
    bool emProcessamento = TNFeServicoRecibo::Executar();
    // Tentativas counts the repeats after the first query: with 5 there are at most 6 queries,
    // with a wait before each repeat.
    for (int retentativas = 0; emProcessamento && retentativas < ws.Tentativas(); ++retentativas) {
        if (!Aguardar(intervalo))
            return interrompida();
        emProcessamento = TNFeServicoRecibo::Executar();
    }
    nfe.SetStatus(TEstadoServicoNFe::stIdle);
    // The loop ends on any status other than 105 or when the repeats run out. Only 104 has
    // protocols to apply; a batch still at 105 ends here as false.
    if (cStat != 104)
        return false;
    return AplicarProtocolos();
}

bool TNFeRetRecepcao::AplicarProtocolos()
{
    TProtDFeCollection &prots = ret_->ProtDFe;
    // The first protocol's reason replaces the one in the reply's header, and becomes the start of
    // the message extended below.
    if (prots.Count() > 0) {
        xMotivo = prots.GetItem(0)->xMotivo;
        MensagemServico = xMotivo;
    }
    QStringList divergentes;
    QString erroGravacao;
    for (int i = 0; i < prots.Count(); ++i) {
        const TProtDFeCollectionItem &prot = *prots.GetItem(i);
        NotaFiscal *nota = NotaDaChave(prot.chDFe);
        // A mismatch is collected rather than thrown, so the remaining notes still get their
        // protocols. A protocol for a key outside the list is passed over.
        if (nota && !AplicarProtocolo(*nota, prot, false, erroGravacao))
            divergentes << nota->ChaveAcesso();
    }
    bool resultado = false;
    QString naoConfirmadas;
    for (int i = 0; i < Notas().Count(); ++i) {
        NotaFiscal &nota = *Notas().Items(i);
        // One confirmed note is enough for a true result. The loop covers the whole list, so a
        // note that received no protocol is reported as well.
        if (nota.Confirmada()) {
            resultado = true;
            continue;
        }
        // Each line reads number, arrow, status, hyphen, reason: note 15 with status 204 starts as
        // "15->204-".
        naoConfirmadas += QString::number(nota.NFe().ide.nNF) + QStringLiteral("->") +
                          QString::number(nota.NFe().procNFe.cStat) + u'-' +
                          nota.NFe().procNFe.xMotivo + kCrLfDFe;
    }
    if (!naoConfirmadas.isEmpty())
        MensagemServico += QStringLiteral("Nota(s) não confirmadas:") + kCrLfDFe + naoConfirmadas;
    // Only now does cStat change from the batch's status to the first protocol's; Executar has
    // already made its test for 104.
    if (prots.Count() > 0) {
        ChaveNFe = prots.GetItem(0)->chDFe;
        Protocolo = prots.GetItem(0)->nProt;
        cStat = prots.GetItem(0)->cStat;
    }
    // Every matching protocol is applied before a digest mismatch is reported.
    if (!divergentes.isEmpty())
        throw EFisNFeException(MensagemDigestDivergente(divergentes));
    // A failed save turns the result to false even when notes were confirmed, and its text
    // replaces the list of unconfirmed notes in MensagemServico.
    if (!erroGravacao.isEmpty()) {
        MensagemServico = erroGravacao;
        return false;
    }
    return resultado;
}

bool TNFeRetRecepcao::TratarResposta()
{
    // True asks Executar for another round; any status other than 105 ends the loop.
    return LerResposta() == 105;
}

void TNFeRetRecepcao::EncerrarServico()
{
    // The Status stays "receipt" until the loop ends.
    const TEstadoServicoNFe estado = FisNFe().Status();
    TNFeServicoRecibo::EncerrarServico();
    FisNFe().SetStatus(estado);
}

QString TNFeRetRecepcao::MontarPrefixoArquivo()
{
    return SomenteNumeros(Recibo);
}

QString TNFeRetRecepcao::MontarMensagemLog()
{
    return TNFeServicoRecibo::MontarMensagemLog() +
           QStringLiteral("cMsg: %1 \r\nxMsg: %2 \r\n").arg(QString::number(cMsg), xMsg);
}

// Single ------------------------------------------------------------------------------------------

void TNFeRecibo::Clear()
{
    TNFeServicoRecibo::Clear();
    EstadoServico = TEstadoServicoNFe::stNFeRecibo;
}

bool TNFeRecibo::TratarResposta()
{
    // Here true does mean success, unlike in TNFeRetRecepcao. This query only fills its own
    // fields: it neither repeats nor applies the protocols to the notes.
    return LerResposta() == 104;
}
