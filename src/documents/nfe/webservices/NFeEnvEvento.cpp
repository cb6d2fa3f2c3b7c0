// Event sending: the component's event request in one signed envEvento batch, each event's reply
// and its procEventoNFe.

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/webservices/NFeRespostaSoap.h"
#include "documents/nfe/webservices/NFeWebServices.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"
#include "platform/rtl/Exceptions.h"

#include <array>
#include <utility>
#include <vector>

using namespace EventoNFe;

namespace {

// The types whose events go to the authority of the note's state (the others to the national
// environment, or to SVRS below).
bool EventoDaUFDaNota(const QString &codigo)
{
    // A code missing from this list is sent by DefinirURL to the national environment unless a
    // later test there redirects it, so a new event handled by the states has to be added here.
    // For example, 110111 stays with the state of the note, while 210200 goes to AN.
    static const QStringList codigos = {QStringLiteral("110110"), QStringLiteral("110111"),
                                        QStringLiteral("111500"), QStringLiteral("111501"),
                                        QStringLiteral("111502"), QStringLiteral("111503"),
                                        QStringLiteral("110112")};
    return codigos.contains(codigo);
}

// The tax-reform declarations, received by SVRS.
bool EventoDaReforma(const QString &codigo)
{
    // None of these codes is in the state list, so DefinirURL first routes them to AN and then
    // replaces that with SVRS. The second test has to stay after the first.
    static const QStringList codigos = {
        QStringLiteral("110001"), QStringLiteral("112110"), QStringLiteral("112120"),
        QStringLiteral("112130"), QStringLiteral("112140"), QStringLiteral("211110"),
        QStringLiteral("211120"), QStringLiteral("211124"), QStringLiteral("211128"),
        QStringLiteral("211130"), QStringLiteral("211140"), QStringLiteral("211150"),
        QStringLiteral("212110"), QStringLiteral("212120"), QStringLiteral("112150")};
    return codigos.contains(codigo);
}

// Decides whether TratarResposta builds a procEventoNFe. With another code the event still
// receives its status and reason, but no document and no file.
bool EventoRegistrado(int cStat)
{
    return cStat == 135 || cStat == 136 || cStat == 155;
}

} // namespace

// Gives the index of the reply entry that answers one event, or -1 when there is none. The first
// pass wants key, type and sequence equal; the second accepts an entry of the same key with an
// empty type and sequence 0. If entry 0 is such a bare one and entry 1 is 110110 with sequence 2,
// a search for 110110 and 2 returns 1, because the exact pass covers the whole list before the
// loose one starts.
int EntradaDoEvento(const QList<TEntradaRespostaEvento> &entradas, const QString &chave,
                    const QString &tipo, int nSeqEvento)
{
    // Both sides of the comparison lose the key prefix, so a key written with it and the same key
    // written without it match.
    const QString procurada = RemoverPrefixoChave(chave);
    for (int exata = 1; exata >= 0; --exata) {
        for (int j = 0; j < entradas.size(); ++j) {
            const TEntradaRespostaEvento &e = entradas.at(j);
            if (RemoverPrefixoChave(e.chave) != procurada)
                continue;
            if (exata ? e.tipo == tipo && e.nSeqEvento == nSeqEvento
                      : e.tipo.isEmpty() && e.nSeqEvento == 0)
                return j;
        }
    }
    return -1;
}

// Builds the document from text cut out of the signed request and the reply, with newly written
// tags around it. Both infEvento elements are copied whole rather than generated again, since a
// changed signed element would no longer match its signature. pedido and entrada should hold one
// event each: the first infEvento found is taken, and a missing one leaves an empty gap without an
// error.
QString MontarProcEvento(const QString &raiz, const QString &elementoEvento,
                         const QString &elementoRetorno, const QString &versao,
                         const QString &atributoNamespace, const QString &pedido,
                         const QString &entrada)
{
    // The namespace is declared once, on the root, and the event and reply elements inherit it.
    // Signature declares its own because XML signatures live in a different namespace.
    return u'<' + raiz + QStringLiteral(" versao=\"") + versao + QStringLiteral("\" ") +
           atributoNamespace + QStringLiteral("><") + elementoEvento +
           QStringLiteral(" versao=\"") + versao + QStringLiteral("\">") +
           ElementosXml(pedido, QStringLiteral("infEvento")).value(0) +
           QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">") +
           ConteudoXml(pedido, QStringLiteral("Signature")) + QStringLiteral("</Signature></") +
           elementoEvento + QStringLiteral("><") + elementoRetorno + QStringLiteral(" versao=\"") +
           versao + QStringLiteral("\">") +
           ElementosXml(entrada, QStringLiteral("infEvento")).value(0) + QStringLiteral("</") +
           elementoRetorno + QStringLiteral("></") + raiz + u'>';
}

// The reply object exists from construction on, so TratarResposta and MontarMensagemLog can
// dereference it without a null test. Clear swaps it for a new one and never leaves it empty.
TNFeEnvEvento::TNFeEnvEvento(TFisNFe &owner, TEventoNFe &evento)
    : TNFeWebService(owner), evento_(evento), eventoRetorno_(std::make_unique<TRetEventoNFe>())
{
}

TNFeEnvEvento::~TNFeEnvEvento() = default;

// Finds the schema of an event's detail by the type's numeric code. A type without a row gives
// schErro, which DefinirDadosMsg turns into an exception, so a new event type cannot be sent until
// it has a row here.
TSchemaNFe TNFeEnvEvento::SchemaDoEvento(TTipoEventoDFe tipo)
{
    using S = TSchemaNFe;
    // The array size is the number of rows: a row added without raising the 34 does not compile.
    static const std::array<std::pair<const char *, TSchemaNFe>, 34> tabela{{
        {"110110", S::schEnvCCe},
        {"110111", S::schcancNFe},
        {"210200", S::schManifDestConfirmacao},
        {"210210", S::schManifDestCiencia},
        {"210220", S::schManifDestDesconhecimento},
        {"210240", S::schManifDestOperNaoRealizada},
        {"110140", S::schEnvEPEC},
        {"111500", S::schPedProrrog1},
        {"111501", S::schPedProrrog2},
        {"111502", S::schCanPedProrrog1},
        {"111503", S::schCanPedProrrog2},
        {"110112", S::schCancSubst},
        {"110130", S::schCompEntrega},
        {"110131", S::schCancCompEntrega},
        {"110150", S::schAtorInteressadoNFe},
        {"110192", S::schInsucessoEntregaNFe},
        {"110193", S::schCancInsucessoEntregaNFe},
        {"110750", S::schConcFinanceira},
        {"110751", S::schCancConcFinanceira},
        {"110001", S::schCancGenerico},
        {"112110", S::schPagIntegLibCredPresAdq},
        {"112120", S::schImporALCZFM},
        {"112130", S::schPerecPerdaRouboFurtoTranspContratFornec},
        {"112140", S::schFornecNaoRealizPagAntec},
        {"211110", S::schSolicApropCredPres},
        {"211120", S::schDestItemConsPessoal},
        {"211124", S::schPerecPerdaRouboFurtoTranspContratAqu},
        {"211128", S::schAceiteDebitoApuracaoNotaCredito},
        {"211130", S::schImobilizacaoItem},
        {"211140", S::schSolicApropCredCombustivel},
        {"211150", S::schSolicApropCredBensServicos},
        {"212110", S::schManifPedTransfCredIBSSucessao},
        {"212120", S::schManifPedTransfCredCBSSucessao},
        {"112150", S::schAtualizacaoDataPrevisaoEntrega},
    }};
    const QString codigo = ConverteTipoEventoParaCodigo(tipo);
    for (const auto &[c, schema] : tabela) {
        if (codigo == QLatin1StringView(c))
            return schema;
    }
    return S::schErro;
}

// The base class is cleared first so that the values set here have the last word. The new reply
// object drops the results of an earlier send; the events of the request are not touched.
void TNFeEnvEvento::Clear()
{
    TNFeWebService::Clear();
    EstadoServico = TEstadoServicoNFe::stNFeEvento;
    TipoServico = TServicoNFe::snRecepcaoEvento2;
    NomeArquivoEnvio = QStringLiteral("ped-eve");
    NomeArquivoResposta = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    eventoRetorno_ = std::make_unique<TRetEventoNFe>();
}

// Chooses one address for the whole batch from its first event, so events meant for different
// authorities do not belong in the same batch. It also sets TpAmb and TipoServico, which
// DefinirDadosMsg reads for the events' environment and the batch schema, and so has to run before
// it.
void TNFeEnvEvento::DefinirURL()
{
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    // The first event is read without another test further down, so an empty batch has to stop
    // here.
    if (evento_.Evento->Count() == 0)
        throw EFisNFeException(QStringLiteral("Nenhum evento informado para envio."));
    // Set again on each call, because the branches below may have left another service here in an
    // earlier send.
    TipoServico = TServicoNFe::snRecepcaoEvento2;
    // The batch goes in the configured environment, whatever the events say: an event whose
    // environment was never set must not reach the production authority.
    TpAmb = conf.WebServices().Ambiente();
    const TInfEvento &primeiro = *evento_.Evento->Items(0)->InfEvento;
    const QString modelo = ConverteModeloDFParaPrefixo(ObterModeloDFDaChave(primeiro.chNFe));
    // The first two digits of the key are the state's code: a key beginning with 35 gives SP.
    const QString ufChave =
        ConverteCodigoUFParaSigla(RemoverPrefixoChave(primeiro.chNFe).left(2).toInt());
    // This depends on the emission form as well as the state, so the result may differ from
    // ufChave. It holds for the events of the state list and the EPEC case below; the other
    // branches replace it.
    QString uf = TFisNFe::UFAutorizador(conf.Geral().FormaEmissao(), ufChave);
    const QString codigo = primeiro.GetTipoEvento();
    // With state code 35 and the NFC-e model, event 110140 has its own service and keeps the
    // authority found above. In any other setting the same code falls into the else branch and
    // goes to AN, as it is not in the state list.
    if (codigo == u"110140" && conf.WebServices().UFCodigo() == 35 &&
        conf.Geral().ModeloDF() == TfisModeloDF::moNFCe) {
        TipoServico = TServicoNFe::snEventoEPEC;
    } else {
        if (!EventoDaUFDaNota(codigo)) {
            TipoServico = TServicoNFe::snRecepcaoEventoAN;
            uf = QStringLiteral("AN");
        }
        // These codes were just given the national service and AN by the test above, so both the
        // service and the authority are set back here.
        if (codigo == u"110192" || codigo == u"110193" || EventoDaReforma(codigo)) {
            TipoServico = TServicoNFe::snRecepcaoEvento2;
            uf = QStringLiteral("SVRS");
        } else if (codigo == u"110750" || codigo == u"110751") {
            TipoServico = TServicoNFe::snRecepcaoEvento2;
            // ufChave is used instead of uf, which already holds AN at this point.
            uf = conf.Geral().ModeloDF() == TfisModeloDF::moNFe ? QStringLiteral("SVRS") : ufChave;
        }
    }
    LerEnderecoServico(modelo, uf, TpAmb, ConverteServicoNFeParaNome(TipoServico));
}

void TNFeEnvEvento::DefinirServicoEAction()
{
    DefinirNomesServico(ConfiguracoesNFe().Geral().VersaoDF(), QStringLiteral("RecepcaoEvento"),
                        QString(), QStringLiteral("NFeRecepcaoEvento4"),
                        QStringLiteral("/nfeRecepcaoEvento"));
}

// Writes the batch without signatures, cuts it into events, signs them one by one and joins them
// again under the same header. The result is then validated as a whole and detail by detail, and a
// failure in either check throws before anything is sent.
void TNFeEnvEvento::DefinirDadosMsg()
{
    // The request itself writes the message (so its alerts stay with it), each event in the
    // batch's environment; signatures an event may hold are put aside while it writes.
    evento_.idLote = idLote;
    evento_.Versao = VersaoDados;
    std::vector<std::unique_ptr<TSignature>> assinaturas;
    for (int i = 0; i < evento_.Evento->Count(); ++i) {
        TInfEventoCollectionItem &item = *evento_.Evento->Items(i);
        // This change stays in the request after the call; the signatures are what gets restored.
        item.InfEvento->tpAmb = TpAmb;
        assinaturas.push_back(std::exchange(item.signature, std::make_unique<TSignature>()));
    }
    // Gives the signatures back in its destructor, so they return to their events also when
    // generation, signing or validation throws. It holds references to the local vector, which is
    // declared before it and therefore outlives it.
    struct TDevolver
    {
        TEventoNFe &evento;
        std::vector<std::unique_ptr<TSignature>> &assinaturas;
        ~TDevolver()
        {
            // Position i in the vector belongs to event i, as the loop above stored them in order.
            // The size test keeps the index inside the vector if the number of events has changed.
            for (int i = 0; i < evento.Evento->Count() && i < int(assinaturas.size()); ++i)
                evento.Evento->Items(i)->signature = std::move(assinaturas[std::size_t(i)]);
        }
    } devolver{evento_, assinaturas};
    {
        // The event's date-times read the zone applied here: both under the generation lock.
        std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
        // The inner block ends right after the generation, so the lock is not held during signing
        // and schema validation.
        AplicarOpcoesWriter(evento_.GetOpcoes());
        evento_.GerarXml();
    }

    const QString texto = evento_.XML;
    const QString fechaLote = QStringLiteral("</envEvento>");
    const QString fechaEvento = QStringLiteral("</evento>");
    // The blank after the name makes the search match a start tag with attributes. Everything
    // before it, including the envEvento start tag, is kept as the header of the signed batch.
    const qsizetype inicio = texto.indexOf(QStringLiteral("<evento "));
    const QString cabecalho = texto.left(inicio);
    QString lote = texto.mid(inicio);
    if (lote.endsWith(fechaLote))
        lote.chop(fechaLote.size());
    QString assinado;
    // Each turn takes the text up to and including the first closing tag and removes it from lote,
    // so two events take two turns and the third search ends the loop. Events keep their order,
    // which the checks below and TratarResposta rely on when they pair by index.
    for (qsizetype fim = lote.indexOf(fechaEvento); fim >= 0; fim = lote.indexOf(fechaEvento)) {
        const QString evento = lote.left(fim + fechaEvento.size());
        lote.remove(0, fim + fechaEvento.size());
        // The signed text comes back in DadosMsg, which therefore holds a single event during the
        // loop. It becomes the full message only after the loop.
        AssinarDadosMsg(evento, QStringLiteral("evento"), QStringLiteral("infEvento"),
                        QStringLiteral("Falha ao assinar o Envio de Evento "));
        // A declaration stays out of the batch: the message goes inside the SOAP body.
        assinado += SemDeclaracaoXml(DadosMsg);
    }
    DadosMsg = cabecalho + assinado + fechaLote;

    TDFeSSL &ssl = FisNFe().SSL();
    const double versao = VersaoDados.toDouble();
    QString erro;
    // TipoServico, set by DefinirURL, selects the schema here, so an EPEC batch is checked against
    // the file of its own service.
    if (!ssl.ValidarSchemaXml(DadosMsg, FisNFe().ObterArquivoSchema(TipoServico, versao), erro))
        throw EFisNFeException(QStringLiteral("Falha na validação da Mensagem do Evento: ") + erro);
    // Each detail against the schema of its own type.
    const QStringList eventos = ElementosXml(DadosMsg, QStringLiteral("evento"));
    for (int i = 0; i < evento_.Evento->Count(); ++i) {
        const TSchemaNFe schema = SchemaDoEvento(evento_.Evento->Items(i)->InfEvento->tpEvento);
        if (schema == TSchemaNFe::schErro)
            throw EFisNFeException(
                QStringLiteral("Falha na validação da Mensagem do Evento: Schema do Evento não foi "
                               "definido"));
        // The detail is checked as a document of its own, outside the batch it would inherit its
        // namespace from. Its start tag is therefore written again with the version and the
        // namespace.
        const QString detalhe = QStringLiteral("<detEvento versao=\"") + VersaoDados +
                                QStringLiteral("\" ") + AtributoNamespace() + u'>' +
                                ConteudoXml(eventos.value(i), QStringLiteral("detEvento")) +
                                QStringLiteral("</detEvento>");
        if (!ssl.ValidarSchemaXml(detalhe, FisNFe().ObterArquivoSchemaEvento(schema, versao), erro))
            throw EFisNFeException(QStringLiteral("Falha na validação dos dados do Evento: ") +
                                   erro);
    }
}

void TNFeEnvEvento::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    TFisIntegrador *integrador = FisNFe().Integrador();
    TNotasFiscais &notas = FisNFe().NotasFiscais();
    // The extra parameters describe the first loaded note and go out when the batch begins with
    // event 110111. The count is tested before the first event is read, and without an integrator
    // or a loaded note just the common parameters remain.
    if (integrador && evento_.Evento->Count() > 0 &&
        evento_.Evento->Items(0)->InfEvento->GetTipoEvento() == u"110111" && notas.Count() > 0) {
        const TNFe &nota = notas.Items(0)->NFe();
        integrador->DefinirParametro(QStringLiteral("versaoDados"),
                                     VersaoComPonto(nota.infNFe.versao));
        integrador->DefinirParametro(QStringLiteral("NumeroNFCe"),
                                     RemoverPrefixoChave(nota.infNFe.Id));
        integrador->DefinirParametro(QStringLiteral("DataHoraNFCeGerado"),
                                     nota.ide.dhEmi.toString(QStringLiteral("yyyyMMddHHmmss")));
        integrador->DefinirParametro(QStringLiteral("ValorNFCe"),
                                     VersaoComPonto(nota.total.ICMSTot.vNF.ToDouble()));
    }
    DefinirMetodoIntegrador(QStringLiteral("RecepcaoEvento"), false);
}

// Copies the reply to the events of the request and builds the document of the registered ones. A
// true result means the batch was processed and no save failed; a single event may still have been
// refused, so callers have to look at the cStat in its RetInfEvento.
bool TNFeEnvEvento::TratarResposta()
{
    evento_.idLote = idLote;
    ExtrairRespostaServico({QStringLiteral("nfeRecepcaoEventoResult"),
                            QStringLiteral("nfeRecepcaoEventoNFResult"),
                            QStringLiteral("nfeResultMsg")});
    TRetEventoNFe &ret = *eventoRetorno_;
    ret.XML = RespostaServico;
    ret.LerXml();
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    MensagemServico = xMotivo;
    TpAmb = ret.tpAmb;
    // With any other batch status the events' own reply fields stay as they were, as no entries
    // are read.
    if (cStat != 128)
        return false;

    TArquivosConfNFe &arquivos = ConfiguracoesNFe().Arquivos();
    const QString versao = FisNFe().LerVersaoServico(TServicoNFe::snRecepcaoEvento2);
    // Requests and replies are taken as raw text, so the signed content enters the final document
    // unchanged. The index in pedidos follows the request's events, and the one in entradas
    // follows ret.retEvento.
    const QStringList pedidos = ElementosXml(DadosMsg, QStringLiteral("evento"));
    const QStringList entradas = ElementosXml(RespostaServico, QStringLiteral("retEvento"));
    const TTipoEventoDFe tipoDoLote = evento_.Evento->Items(0)->InfEvento->tpEvento;
    QList<TEntradaRespostaEvento> lista;
    for (int j = 0; j < ret.retEvento->Count(); ++j) {
        const TRetInfEvento &r = *ret.retEvento->Items(j)->RetInfEvento;
        // An unmapped type becomes an empty text, which is what the loose pass of EntradaDoEvento
        // looks for together with sequence 0.
        const bool semTipo = r.tpEvento == TTipoEventoDFe::tevNaoMapeado;
        lista.append({r.chNFe, semTipo ? QString() : ConverteTipoEventoParaCodigo(r.tpEvento),
                      r.nSeqEvento});
    }
    QString erro;
    for (int i = 0; i < evento_.Evento->Count(); ++i) {
        TInfEventoCollectionItem &item = *evento_.Evento->Items(i);
        const TInfEvento &inf = *item.InfEvento;
        // The entry of this very event: key, type and sequence (an entry that leaves type and
        // sequence out answers the first event of its key that has none yet).
        const int achada = EntradaDoEvento(lista, inf.chNFe, inf.GetTipoEvento(), inf.nSeqEvento);
        // An event without an entry is skipped and does not make the batch fail.
        if (achada < 0)
            continue;
        TRetInfEvento &entrada = *ret.retEvento->Items(achada)->RetInfEvento;
        TRetInfEvento &resposta = *item.RetInfEvento;
        resposta.tpAmb = entrada.tpAmb;
        resposta.nProt = entrada.nProt;
        resposta.dhRegEvento = entrada.dhRegEvento;
        resposta.cStat = entrada.cStat;
        resposta.xMotivo = entrada.xMotivo;
        if (!EventoRegistrado(entrada.cStat))
            continue;

        const QString documento = MontarProcEvento(
            QStringLiteral("procEventoNFe"), QStringLiteral("evento"), QStringLiteral("retEvento"),
            versao, AtributoNamespace(), pedidos.value(i), entradas.value(achada));
        if (arquivos.SalvarEvento) {
            // The Id's digits only: the type, the key and the sequence.
            const QString arquivo = SalvarEventoProcessado(
                FisNFe(),
                [&] {
                    // The folder is worked out inside a callback so that it runs within the try
                    // block of SalvarEventoProcessado. An exception raised there becomes an error
                    // text, and the remaining events are still processed.
                    return arquivos.GetPathEvento(tipoDoLote, inf.CNPJ, inf.detEvento->IE,
                                                  QDateTime::currentDateTime());
                },
                SomenteNumeros(inf.Id) + QStringLiteral("-procEventoNFe.xml"), documento, erro);
            // The file name is recorded after a successful save, while the XML below is filled in
            // with or without a file.
            if (!arquivo.isEmpty()) {
                entrada.NomeArquivo = arquivo;
                resposta.NomeArquivo = arquivo;
            }
        }
        const QString xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + documento;
        entrada.XML = xml;
        resposta.XML = xml;
    }
    // A failed save is no success, also when the log handler took the failure.
    if (!erro.isEmpty()) {
        MensagemServico = erro;
        return false;
    }
    return true;
}

// Writes one event document and returns its full path, or an empty text when it was not written.
// Exceptions end here as text in erro, which the caller tests after its loop.
QString SalvarEventoProcessado(TFisDFe &dfe, const std::function<QString()> &pasta,
                               const QString &nome, const QString &documento, QString &erro)
{
    // After a first failure the later saves of the batch are skipped, so erro keeps the message of
    // the event that failed first.
    if (!erro.isEmpty())
        return QString();
    try {
        const QString destino = PastaServicoComBarra(pasta());
        if (dfe.GravarArquivoXml(nome, documento, destino, true, &erro))
            return destino + nome;
    } catch (const std::exception &e) {
        erro = MensagemExcecao(e);
    }
    return QString();
}

QString TNFeEnvEvento::MontarMensagemLog()
{
    const TRetEventoNFe &ret = *eventoRetorno_;
    QString texto = QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 "
                                   "\r\nStatus Código: %4 \r\nStatus Descrição: %5 \r\n")
                        .arg(ret.versao, CodigoAmbiente(ret.tpAmb), ret.verAplic,
                             QString::number(ret.cStat), ret.xMotivo);
    // The registration time comes from the first entry, even for a batch of several events. A
    // batch refused as a whole may have no entries, and the line is then left out.
    if (ret.retEvento && ret.retEvento->Count() > 0)
        texto += QStringLiteral("Recebimento: %1 \r\n")
                     .arg(DataHoraLogNFe(ret.retEvento->Items(0)->RetInfEvento->dhRegEvento));
    return texto;
}

// The batch number alone forms the prefix: an idLote of 15 gives 15.
QString TNFeEnvEvento::MontarPrefixoArquivo()
{
    return QString::number(idLote);
}
