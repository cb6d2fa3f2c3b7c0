// The protocol query: the situation of one note by its access key, written into the note of the
// list that has the key, with the events of the reply.

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/webservices/NFeRespostaSoap.h"
#include "documents/nfe/webservices/NFeWebServices.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The document is later embedded in nfeProc, and an XML declaration is allowed only at the very
// start of a document. Leading blanks and those after the declaration go with it; text without a
// declaration comes back unchanged.
QString TextoSemDeclaracao(const QString &xml)
{
    static const QRegularExpression declaracao(QStringLiteral("^\\s*<\\?xml[^>]*\\?>\\s*"));
    QString t = xml;
    return t.remove(declaracao);
}

// The first value of the element in the text; empty when absent.
QString ValorElemento(const QString &xml, const QString &tag)
{
    // After the tag name only a blank or ">" may follow, so a longer name with the same beginning
    // does not match. The content stops at the first "<", so an element with children is not
    // matched, and entities are returned undecoded.
    const QRegularExpression re(u'<' + tag + QStringLiteral("(?:\\s[^>]*)?>([^<]*)</") + tag +
                                u'>');
    return re.match(xml).captured(1);
}

} // namespace

TNFeConsulta::TNFeConsulta(TFisNFe &owner, TNotasFiscais &notas)
    : TNFeWebService(owner)
    , notas_(notas)
    , protNFe_(std::make_unique<TProcNFe>())
    , retCancNFe_(std::make_unique<TRetCancNFe>())
    , procEventoNFe_(std::make_unique<EventoNFe::TRetEventoNFeCollection>())
{
}

TNFeConsulta::~TNFeConsulta() = default;

// The base runs first so that the values set here stand. The access key is not reset: it belongs
// to the request, not to the reply. The result objects are replaced, so pointers into the old ones
// end here.
void TNFeConsulta::Clear()
{
    TNFeWebService::Clear();
    EstadoServico = TEstadoServicoNFe::stNFeConsulta;
    TipoServico = TServicoNFe::snConsultaProtocolo;
    NomeArquivoEnvio = QStringLiteral("ped-sit");
    NomeArquivoResposta = QStringLiteral("sit");
    verAplic.clear();
    xMotivo.clear();
    Protocolo.clear();
    versao.clear();
    XmlNFeDFe.clear();
    cStat = 0;
    dhRecbto = DataHoraNaoInformada();
    tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    protNFe_ = std::make_unique<TProcNFe>();
    retCancNFe_ = std::make_unique<TRetCancNFe>();
    procEventoNFe_ = std::make_unique<EventoNFe::TRetEventoNFeCollection>();
}

// The key is stored without its prefix, so passing it again with the prefix goes through the check
// once more and ends with the same value. An invalid key throws before the assignment and leaves
// the previous one in place.
void TNFeConsulta::SetChaveAcesso(const QString &chave)
{
    if (chave == chave_)
        return;
    const QString semPrefixo = RemoverPrefixoChave(chave);
    if (!VerificarChaveAcesso(semPrefixo))
        throw EFisNFeException(QStringLiteral("Chave \"") + chave + QStringLiteral("\" inválida."));
    chave_ = semPrefixo;
}

// The address follows the key, not the configured state: a key that starts with 35 is looked up as
// SP, and its model picks the section prefix. The first note of the list, if there is one, decides
// the environment. cUF and tpAmb are set on the way and used by the message and the SOAP header,
// so this has to run before they are built.
void TNFeConsulta::DefinirURL()
{
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    const QString modelo = ConverteModeloDFParaPrefixo(ObterModeloDFDaChave(chave_));
    bool ok = false;
    cUF = chave_.left(2).toInt(&ok);
    if (!ok)
        cUF = 0;
    tpAmb = notas_.Count() > 0 ? notas_.Items(0)->NFe().ide.tpAmb : conf.WebServices().Ambiente();
    const QString uf =
        TFisNFe::UFAutorizador(conf.Geral().FormaEmissao(), ConverteCodigoUFParaSigla(cUF));
    LerEnderecoServico(modelo, uf, tpAmb, QStringLiteral("NfeConsultaProtocolo"));
}

void TNFeConsulta::DefinirServicoEAction()
{
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    const TfisVersaoDF layout = conf.Geral().VersaoDF();
    // The older service name applies only when all four conditions hold: state code 29, model NFe,
    // layout 3.10 and normal emission. One of them failing selects NfeConsulta2.
    const bool bahia =
        conf.WebServices().UFCodigo() == 29 && conf.Geral().ModeloDF() == TfisModeloDF::moNFe &&
        layout == TfisVersaoDF::ve310 && conf.Geral().FormaEmissao() == TFisTipoEmissao::teNormal;
    DefinirNomesServico(
        layout, bahia ? QStringLiteral("NfeConsulta") : QStringLiteral("NfeConsulta2"), QString(),
        QStringLiteral("NFeConsultaProtocolo4"), QStringLiteral("/nfeConsultaNF"));
}

void TNFeConsulta::DefinirDadosMsg()
{
    TConsSitNFe cons;
    cons.tpAmb = tpAmb;
    cons.chNFe = chave_;
    cons.versao = VersaoDados;
    DadosMsg = cons.GerarXml();
}

void TNFeConsulta::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeConsulta2Soap12"));
}

// Works in stages: parse the reply, settle which protocol, date and message represent the note,
// then update the matching note and save files. Accepted statuses alone reach the later stages.
// The fields of this object are filled even when false is returned, so the caller can still read
// the status and reason.
bool TNFeConsulta::TratarResposta()
{
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    TRetConsSitNFe ret(VersaoDados);
    ExtrairRespostaServico({QStringLiteral("NfeConsultaNF2Result"),
                            QStringLiteral("NfeConsultaNFResult"), QStringLiteral("nfeResultMsg")});
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();

    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    MensagemServico = xMotivo;
    bool cancelada = false;

    // A positive status means that the reply carries a cancellation record. Its protocol and date
    // take the place of the authorisation's, and the flag keeps the later step from overwriting
    // them.
    if (ret.retCancNFe.cStat > 0) {
        TRetCancNFe &c = *retCancNFe_;
        c.versao = ret.retCancNFe.versao;
        c.tpAmb = ret.retCancNFe.tpAmb;
        c.verAplic = ret.retCancNFe.verAplic;
        c.cStat = ret.retCancNFe.cStat;
        c.xMotivo = ret.retCancNFe.xMotivo;
        c.cUF = ret.retCancNFe.cUF;
        c.chNFe = ret.retCancNFe.chNFe;
        c.dhRecbto = ret.retCancNFe.dhRecbto;
        c.nProt = ret.retCancNFe.nProt;
        cancelada = true;
        Protocolo = c.nProt;
        dhRecbto = c.dhRecbto;
        MensagemServico = ret.xMotivo;
    }

    CopiarCamposProtocolo(ret.protNFe, *protNFe_);
    protNFe_->chNFe = ret.protNFe.chDFe;
    protNFe_->Versao = versao;

    if (ret.procEventoNFe && ret.procEventoNFe->Count() > 0) {
        // Ownership moves to this object, so ret.procEventoNFe is empty from here on and must not
        // be read again.
        procEventoNFe_ = std::move(ret.procEventoNFe);
        for (int i = 0; i < procEventoNFe_->Count(); ++i) {
            const EventoNFe::TRetEventoNFe &evento = *procEventoNFe_->GetItem(i)->Item;
            for (int j = 0; j < evento.retEvento->Count(); ++j) {
                const EventoNFe::TRetInfEvento &r = *evento.retEvento->GetItem(j)->RetInfEvento;
                const QString codigo = ConverteTipoEventoParaCodigo(r.tpEvento);
                // These two codes mark the note as cancelled. The loop does not stop at a match,
                // so with several such events the last one supplies protocol, date and message,
                // also over those of the cancellation record above.
                if (codigo == u"110111" || codigo == u"110112") {
                    cancelada = true;
                    Protocolo = r.nProt;
                    dhRecbto = r.dhRegEvento;
                    MensagemServico = r.xMotivo;
                }
            }
        }
    }

    // The authorisation counts only when no cancellation was found. Without a protocol number the
    // fields keep the values they already had.
    if (!cancelada && !ret.protNFe.nProt.isEmpty()) {
        Protocolo = ret.protNFe.nProt;
        dhRecbto = ret.protNFe.dhRecbto;
        MensagemServico = ret.protNFe.xMotivo;
    }

    const bool resultado = TFisNFe::StatusProcessado(cStat) || TFisNFe::StatusCancelado(cStat);
    if (!resultado)
        return false;

    const qsizetype inicioEventos = RespostaServico.indexOf(QStringLiteral("<procEventoNFe"));
    QString eventos;
    QString versaoEvento;
    if (inicioEventos >= 0) {
        const qsizetype fim = RespostaServico.indexOf(QStringLiteral("</retConsSitNFe"));
        // The events are cut from the raw reply to keep their text as received, from the first one
        // up to the closing retConsSitNFe, or to the end of the text when that tag is absent. The
        // first versao attribute found there is used for each event saved.
        eventos = RespostaServico.mid(inicioEventos, fim < 0 ? -1 : fim - inicioEventos);
        static const QRegularExpression versaoRe(QStringLiteral("versao=\"([^\"]*)\""));
        versaoEvento = versaoRe.match(eventos).captured(1);
    }

    QString erro;
    if (notas_.Count() == 0) {
        if (SepararEventos && conf.Arquivos().SalvarEvento && !eventos.isEmpty())
            SalvarEventos(eventos, versaoEvento, erro);
    } else {
        NotaFiscal *nota = nullptr;
        for (int i = 0; i < notas_.Count() && !nota; ++i) {
            if (notas_.Items(i)->ChaveAcesso() == chave_)
                nota = notas_.Items(i);
        }
        // A key that is not in the list is no error: the query succeeded, but no note is changed
        // and no file is written.
        if (!nota)
            return resultado;

        const bool cancelamento = TFisNFe::StatusCancelado(cStat);
        // The order of these rules matters. A protocol in the reply asks for an update, a
        // cancelled status withdraws it unless AtualizarXMLCancelado is set, and a processed
        // status inside the protocol itself can ask for it again.
        bool atualizar = !ret.XmlProtNFe.isEmpty();
        if (cancelamento && !conf.Geral().AtualizarXMLCancelado)
            atualizar = false;
        if (!atualizar && TFisNFe::StatusProcessado(ret.protNFe.cStat))
            atualizar = true;

        TNFe &nfe = nota->NFe();
        // The digests are compared only when both sides have one. The check stands before the
        // first write to the note, so a mismatch throws while its protocol data and XML are still
        // as they were.
        if (conf.Geral().ValidarDigest && !ret.protNFe.digVal.isEmpty() &&
            !nfe.Signature.DigestValue.isEmpty() &&
            ret.protNFe.digVal.compare(nfe.Signature.DigestValue, Qt::CaseInsensitive) != 0)
            throw EFisNFeException(MensagemDigestDivergente({nota->ChaveAcesso()}));

        // The status is written even when the rest of the note is not updated.
        nfe.procNFe.cStat = cStat;
        if (atualizar) {
            TProcNFe &pn = nfe.procNFe;
            // For a cancelled note the fields take the reply's own status together with the date
            // and protocol chosen above, which are the cancellation's when one was found. The XML
            // is then generated anew from the model.
            if (cancelamento && conf.Geral().AtualizarXMLCancelado) {
                pn.tpAmb = ret.tpAmb;
                pn.verAplic = ret.verAplic;
                pn.chNFe = ret.chNFe;
                pn.cStat = ret.cStat;
                pn.xMotivo = ret.xMotivo;
                pn.dhRecbto = dhRecbto;
                pn.nProt = Protocolo;
                pn.digVal = ret.protNFe.digVal;
                pn.Versao = versao;
                nota->GerarXML();
            } else {
                CopiarCamposProtocolo(ret.protNFe, pn);
                pn.chNFe = ret.protNFe.chDFe;
                pn.Versao = versao;
                pn.XmlProt = ret.XmlProtNFe;
                // The protocol goes in as the authority wrote it (already escaped XML).
                TProcNFe proc;
                proc.XmlNFe = TextoSemDeclaracao(nota->XMLDocumento());
                proc.XmlProt = ret.XmlProtNFe;
                proc.Versao = versao.isEmpty() ? VersaoDados : versao;
                // The zone applied is the one this generation reads: both under the lock.
                std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
                AplicarOpcoesGerador(proc.Gerador.Opcoes);
                // When the joined document cannot be generated, the note keeps the XML it had,
                // although its protocol fields have already changed.
                if (proc.GerarNFeProc())
                    nota->SetXMLDocumento(proc.Gerador.ArquivoFormatoXML);
            }
        }

        XmlNFeDFe.clear();
        // Built only when there are events: the content inside nfeProc goes into a procNFe
        // element, and the event texts follow it within the same NFeDFe root.
        if (!eventos.isEmpty())
            XmlNFeDFe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe>"
                                       "<procNFe versao=\"") +
                        versao + QStringLiteral("\">") +
                        ConteudoElementoSoap(nota->XMLDocumento(), {QStringLiteral("nfeProc")}) +
                        QStringLiteral("</procNFe>") + eventos + QStringLiteral("</NFeDFe>");

        if (conf.Arquivos().Salvar && atualizar) {
            const QString pasta = nota->CalcularPathArquivo();
            if (!XmlNFeDFe.isEmpty())
                FisNFe().GravarArquivoXml(chave_ + QStringLiteral("-NFeDFe.xml"), XmlNFeDFe, pasta,
                                          true, &erro);
            // Each save runs only while erro is empty, so the first failure stops the later ones
            // and its message is the one reported below.
            if (erro.isEmpty())
                SalvarNotaProcessada(*nota, conf, FisNFe(), erro, false);
            if (erro.isEmpty() && SepararEventos && !eventos.isEmpty())
                SalvarEventos(eventos, versaoEvento, erro);
        }
    }
    // A failed save is no success, also when the log handler took the failure.
    if (!erro.isEmpty()) {
        MensagemServico = erro;
        return false;
    }
    return resultado;
}

// The offset of 6 skips the three characters of Id=, the quote and two more, so Id="ID110111…" is
// read from 110111 onwards. Without digits there, the current time is used and the first free name
// is taken: 20240105102030, then 20240105102030-2, then -3. A name taken from the Id is not
// checked against existing files, so the same event gets the same name each time.
QString NomeArquivoEvento(const QString &documento, int tamanho, const QString &pasta,
                          const QString &sufixo)
{
    const qsizetype id = documento.indexOf(QStringLiteral("Id="));
    const QString nome = id < 0 ? QString() : SomenteNumeros(documento.mid(id + 6, tamanho));
    if (!nome.isEmpty())
        return nome;
    const QString base = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString livre = base;
    for (int n = 2; QFile::exists(pasta + livre + sufixo); ++n)
        livre = base + u'-' + QString::number(n);
    return livre;
}

// Splits the text into single events and writes one document for each. It ends when no complete
// element is left, or at the first failure, with later events not written.
void TNFeConsulta::SalvarEventos(const QString &eventos, const QString &versaoEvento, QString &erro)
{
    TArquivosConfNFe &arquivos = ConfiguracoesNFe().Arquivos();
    const QString abre = QStringLiteral("<procEventoNFe");
    const QString fecha = QStringLiteral("</procEventoNFe>");
    qsizetype pos = 0;
    for (;;) {
        const qsizetype inicio = eventos.indexOf(abre, pos);
        const qsizetype fim = inicio < 0 ? -1 : eventos.indexOf(fecha, inicio);
        if (fim < 0)
            return;
        pos = fim + fecha.size();
        const QString elemento = eventos.mid(inicio, pos - inicio);
        // The body starts after the first ">", which drops the original opening tag with its
        // attributes. The rebuilt tag carries the version and namespace, so the event can stand as
        // a document of its own.
        const qsizetype corpo = elemento.indexOf(u'>') + 1;
        const QString documento =
            QStringLiteral("<procEventoNFe versao=\"") + versaoEvento +
            QStringLiteral("\" xmlns=\"") + FisNFe().GetNameSpaceURI() + QStringLiteral("\">") +
            elemento.mid(corpo, elemento.size() - corpo - fecha.size()) + fecha;

        bool ok = false;
        const TTipoEventoDFe tipo =
            ConverteStrParaTpEventoNFe(ok, ValorElemento(documento, QStringLiteral("tpEvento")));
        QString documentoAutor = ValorElemento(documento, QStringLiteral("CNPJ"));
        // The author is identified by CNPJ or by CPF; the second is read only when the first is
        // missing or empty.
        if (documentoAutor.isEmpty())
            documentoAutor = ValorElemento(documento, QStringLiteral("CPF"));
        // Only the day matters for the folder: from 2024-01-05T10:20:30-03:00 the first ten
        // characters give 2024-01-05, and the time is set to midnight.
        const QDate dataEvento =
            QDate::fromString(ValorElemento(documento, QStringLiteral("dhEvento")).left(10),
                              QStringLiteral("yyyy-MM-dd"));
        // A folder that cannot be made is a failed save like any other: reported, not raised.
        QString pasta;
        try {
            pasta = PastaServicoComBarra(arquivos.GetPathEvento(
                tipo, documentoAutor, QString(), QDateTime(dataEvento, QTime(0, 0))));
        } catch (const std::exception &e) {
            erro = MensagemExcecao(e);
            return;
        }

        const QString sufixo = QStringLiteral("-procEventoNFe.xml");
        const QString nome = NomeArquivoEvento(documento, 52, pasta, sufixo);
        // The setting is tested here as well because the call made for a matching note checks only
        // SepararEventos. With it off, the loop goes on without writing.
        if (arquivos.SalvarEvento &&
            !FisNFe().GravarArquivoXml(nome + sufixo, documento, pasta, true, &erro))
            return;
    }
}

// The key fills both the identifier and the access key lines. The values go in through one arg
// call per template, so a "%1" inside a text from the authority is not taken for a placeholder.
QString MensagemLogConsultaSituacao(const QString &versao, const QString &chave,
                                    TFisTipoAmbiente tpAmb, const QString &verAplic, int cStat,
                                    const QString &xMotivo, int cUF, const QDateTime &dhRecbto,
                                    const QString &protocolo, const QString &digVal)
{
    return QStringLiteral("Versão Layout: %1 \r\nIdentificador: %2 \r\nAmbiente: %3 \r\n"
                          "Versão Aplicativo: %4 \r\nStatus Código: %5 \r\n"
                          "Status Descrição: %6 \r\nUF: %7 \r\nChave Acesso: %8 \r\n"
                          "Recebimento: %9 \r\n")
               .arg(versao, chave, ConverteTipoAmbienteParaStr(tpAmb), verAplic,
                    QString::number(cStat), xMotivo, ConverteCodigoUFParaSigla(cUF), chave,
                    DataHoraLogNFe(dhRecbto)) +
           QStringLiteral("Protocolo: %1 \r\nDigest Value: %2 \r\n").arg(protocolo, digVal);
}

QString TNFeConsulta::MontarMensagemLog()
{
    return MensagemLogConsultaSituacao(versao, chave_, tpAmb, verAplic, cStat, xMotivo, cUF,
                                       dhRecbto, Protocolo, protNFe_->digVal);
}

// Uses the state code that DefinirURL took from the key, or 0 when the key does not start with two
// digits.
QString TNFeConsulta::MontarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
}

QString TNFeConsulta::MontarPrefixoArquivo()
{
    return chave_.trimmed();
}
