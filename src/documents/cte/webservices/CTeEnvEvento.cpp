// The CT-e event service: the first event of the component's list written by a fresh writer,
// signed, validated (the message, then its detail group against the group's own schema) and
// sent in an envelope of its own; the answer paired with the event by key, type and sequence.

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/webservices/CTeEventoServicos.h"
#include "documents/nfe/webservices/RespostaSoap.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"

namespace fiscte {

namespace {

// Sends an event of the component's list to the authority and stores the outcome in that same
// list, held by reference as evento_. DefinirURL routes by the first event; DefinirDadosMsg copies
// the events into a separate writer, signs the text, validates it and leaves it in DadosMsg.
// MontarEnvelopeSoap wraps that text, and TratarResposta joins it again with the authority's
// answer, so DadosMsg must not change between sending and reading. The steps depend on this order,
// because each uses the version, service, environment or text set before it.
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

bool EventoRegistrado(int cStat)
{
    // Used for the answer as a whole and for each entry in it. The range includes both ends: 134,
    // 135 and 136 pass, 133 and 137 do not.
    return cStat >= 134 && cStat <= 136;
}

// The event as the writer needs it: the header, then every detail field (the writer writes
// only those of the event's type).
void CopiarEvento(const TInfEvento &de, TInfEvento &para, TFisTipoAmbiente ambiente)
{
    // The environment is the caller's and not the event's own, which keeps the message in line
    // with the address chosen in DefinirURL.
    para.tpAmb = ambiente;
    para.CNPJ = de.CNPJ;
    para.cOrgao = de.GetcOrgao();
    para.chCTe = de.chCTe;
    para.dhEvento = de.dhEvento;
    para.tpEvento = de.tpEvento;
    para.nSeqEvento = de.nSeqEvento;
    para.versaoEvento = de.versaoEvento;

    const TDetEvento &d = de.detEvento;
    TDetEvento &p = para.detEvento;
    p.nProt = d.nProt;
    p.xJust = d.xJust;
    p.xObs = d.xObs;
    p.vICMS = d.vICMS;
    p.vICMSST = d.vICMSST;
    p.vTPrest = d.vTPrest;
    p.vCarga = d.vCarga;
    p.toma = d.toma;
    p.UF = d.UF;
    p.CNPJCPF = d.CNPJCPF;
    p.IE = d.IE;
    p.modal = d.modal;
    p.UFIni = d.UFIni;
    p.UFFim = d.UFFim;
    p.dhEmi = d.dhEmi;
    p.xRegistro = d.xRegistro;
    p.nDoc = d.nDoc;
    // Each correction becomes a new item owned by the copy. The loops in this function add to the
    // lists, so para must start empty or its items would double.
    for (const auto &c : d.infCorrecao)
        *p.infCorrecao.New() = *c;
    // Called only with a text, so that an empty condition of use leaves the copy's own value in
    // place.
    if (!d.xCondUso().isEmpty())
        p.SetxCondUso(d.xCondUso());
    for (const auto &g : d.infGTV) {
        TInfGTVCollectionItem &n = *p.infGTV.New();
        n.nDoc = g->nDoc;
        n.id = g->id;
        n.serie = g->serie;
        n.subserie = g->subserie;
        n.dEmi = g->dEmi;
        n.nDV = g->nDV;
        n.qCarga = g->qCarga;
        // The species form a list inside each item, so they are added one by one to the new item,
        // just as the outer list is.
        for (const auto &e : g->infEspecie)
            *n.infEspecie.New() = *e;
        n.rem = g->rem;
        n.dest = g->dest;
        n.placa = g->placa;
        n.UF = g->UF;
        n.RNTRC = g->RNTRC;
    }
    p.dhEntrega = d.dhEntrega;
    p.xNome = d.xNome;
    p.latitude = d.latitude;
    p.longitude = d.longitude;
    p.hashEntrega = d.hashEntrega;
    p.dhHashEntrega = d.dhHashEntrega;
    for (const auto &e : d.infEntrega)
        *p.infEntrega.New() = *e;
    p.nProtCE = d.nProtCE;
    p.dhTentativaEntrega = d.dhTentativaEntrega;
    p.nTentativa = d.nTentativa;
    p.tpMotivo = d.tpMotivo;
    p.xJustMotivo = d.xJustMotivo;
    p.hashTentativaEntrega = d.hashTentativaEntrega;
    p.dhHashTentativaEntrega = d.dhHashTentativaEntrega;
    p.nProtIE = d.nProtIE;
    p.pgto = d.pgto;
    // These two lines must follow the copy of the whole pgto, which would otherwise put the values
    // back as they were typed.
    p.pgto.CNPJReceb = ExtraiAlfanumericosMaiusculos(d.pgto.CNPJReceb);
    p.pgto.CNPJBasePSP = ExtraiAlfanumericosMaiusculos(d.pgto.CNPJBasePSP);
    p.nProtVincPgto = d.nProtVincPgto;
}

// The model's name of a key (its digits 21-22): the folder and the lookup section.
QString ModeloDaChave(const QString &chave)
{
    bool ok = false;
    // The prefix goes first so that position 20, counted from zero, falls on the model's digits. A
    // model that cannot be read counts as a CT-e, so the lookup still gets a name.
    const TModeloCTe modelo = ConverteStrParaModeloCTe(ok, RemoverPrefixoChave(chave).mid(20, 2));
    return ConverteModeloCTeParaPrefixo(ok ? modelo : TModeloCTe::moCTe);
}

} // namespace

TCTeEnvEvento::TCTeEnvEvento(TFisCTe &owner, TEventoCTe &evento)
    : TCTeWebService(owner), evento_(evento), eventoRetorno_(std::make_unique<TRetEventoCTe>())
{
}

TCTeEnvEvento::~TCTeEnvEvento() = default;

TServicoWebCTe TCTeEnvEvento::ServicoDoEvento(const QString &codigo)
{
    // The listed types go to the authorising state's service and the rest to the national one:
    // 110111 gives swRecepcaoEvento, a code not in the list swRecepcaoEventoAN. A new type meant
    // for the state's authority must be added here.
    static const QStringList daAutorizadora = {
        QStringLiteral("110110"), QStringLiteral("110111"), QStringLiteral("110160"),
        QStringLiteral("610110"), QStringLiteral("110170"), QStringLiteral("110180"),
        QStringLiteral("110181"), QStringLiteral("610111"), QStringLiteral("110190"),
        QStringLiteral("110191"), QStringLiteral("110300"), QStringLiteral("110301")};
    return daAutorizadora.contains(codigo) ? TServicoWebCTe::swRecepcaoEvento
                                           : TServicoWebCTe::swRecepcaoEventoAN;
}

void TCTeEnvEvento::Clear()
{
    TCTeWebService::Clear();
    StatusCTe = TStatusCTe::scEvento;
    // Only a starting value: DefinirURL chooses the service again from the type of the first
    // event.
    ServicoCTe = TServicoWebCTe::swRecepcaoEvento;
    NomeArquivoEnvio = QStringLiteral("ped-eve");
    NomeArquivoResposta = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    tpAmb = ConfiguracoesCTe().WebServices().Ambiente();
    // Replaces the record of the last answer, so a reference to it must not be kept across Clear.
    eventoRetorno_ = std::make_unique<TRetEventoCTe>();
}

void TCTeEnvEvento::DefinirURL()
{
    TConfiguracoesCTe &conf = ConfiguracoesCTe();
    // Later steps read item 0 without testing the count, so this check is what lets them do so.
    if (evento_.Evento->Count() == 0)
        throw EFisCTeException(QStringLiteral("Nenhum evento informado para envio."));
    ElementoCabecalho = Layout400() ? QString() : QStringLiteral("cteCabecMsg");
    // The event goes in the configured environment, whatever the event says: an event whose
    // environment was never set must not reach the production authority.
    tpAmb = conf.WebServices().Ambiente();
    // The first event alone decides the state, the model and the service for the whole message.
    const TInfEvento &primeiro = evento_.Evento->GetItem(0)->InfEvento;
    const QString uf = UFDoDocumento(ObterCodigoUFDaChave(primeiro.chCTe));
    // Must be set before the lookup, which uses its name, and is read again in DefinirDadosMsg to
    // find the schema.
    ServicoCTe = ServicoDoEvento(primeiro.GetTipoEvento());
    double versao = ConverteVersaoCTeParaNumero(conf.Geral().VersaoDF());
    URL.clear();
    FisCTe().ObterURLEVersaoServico(ModeloDaChave(primeiro.chCTe), uf, tpAmb,
                                    ConverteServicoCTeParaNome(ServicoCTe), versao, URL);
    VersaoDados = VersaoComPonto(versao);
}

void TCTeEnvEvento::DefinirServicoEAction()
{
    NamespaceServico = ObterBaseWsdl() + (Layout400() ? QStringLiteral("CTeRecepcaoEventoV4")
                                                      : QStringLiteral("CteRecepcaoEvento"));
    SoapAction = NamespaceServico + QStringLiteral("/cteRecepcaoEvento");
}

void TCTeEnvEvento::DefinirDadosMsg()
{
    // A type without a detail group is refused before anything is signed or sent.
    TGrupoEventoCTe grupo{};
    // Checks the whole list, although only the first event is written. Afterwards grupo holds the
    // last event's group, which is why it is looked up again for the first one before the
    // validation.
    for (const auto &item : *evento_.Evento) {
        const QString codigo = item->InfEvento.GetTipoEvento();
        if (!GrupoEventoCTe(codigo, grupo))
            throw EFisCTeException(QStringLiteral("Tipo de evento não suportado: ") + codigo);
    }

    // A separate writer keeps the environment override and the normalised fields out of the
    // component's own events.
    TEventoCTe escritor;
    escritor.IdLote = IdLote;
    for (const auto &item : *evento_.Evento)
        CopiarEvento(item->InfEvento, escritor.Evento->New()->InfEvento, tpAmb);
    escritor.Versao = VersaoDados;
    {
        // The event's date-times read the zone applied here: both under the generation lock.
        std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
        AplicarOpcoesWriter(escritor.GetOpcoes());
        escritor.GerarXml();
    }
    // The writer carries the first event only: it alone gets its Id back.
    TInfEvento &primeiro = evento_.Evento->GetItem(0)->InfEvento;
    // TratarResposta needs this Id to name the file of the processed event.
    primeiro.Id = escritor.Evento->GetItem(0)->InfEvento.Id;

    // Each pass replaces DadosMsg, which suits a writer that puts out a single eventoCTe.
    for (const QString &evento : ElementosXml(escritor.XML, QStringLiteral("eventoCTe"))) {
        AssinarDadosMsg(evento, QStringLiteral("eventoCTe"), QStringLiteral("infEvento"),
                        QStringLiteral("Falha ao assinar o Envio de Evento "));
        // The text is placed inside the envelope, which has a declaration of its own, and a second
        // one in the middle would make the XML invalid.
        DadosMsg = SemDeclaracaoXml(DadosMsg);
    }

    // The message, then its detail group, each against its schema.
    GrupoEventoCTe(primeiro.GetTipoEvento(), grupo);
    const QString nome = QString::fromLatin1(grupo.grupo);
    const QString detalhe = ConteudoXml(DadosMsg, QStringLiteral("detEvento"));
    const QString abre = u'<' + nome + u'>';
    const QString fecha = QStringLiteral("</") + nome + u'>';
    // Cuts from the first opening tag to the last closing one. For a group g with <g>abc</g>,
    // inicio is 0, the tag has 3 characters and fim is 6, so mid(3, 3) gives abc. The tag is
    // searched for without attributes; if it is not found, the content is empty.
    const qsizetype inicio = detalhe.indexOf(abre);
    const qsizetype fim = detalhe.lastIndexOf(fecha);
    const QString conteudo = inicio >= 0 && fim > inicio
                                 ? detalhe.mid(inicio + abre.size(), fim - inicio - abre.size())
                                 : QString();
    // Inside the message the group inherits its namespace from an outer element. Standing alone it
    // has to declare it, or the schema would not recognise its elements.
    const QString grupoXml =
        kDeclaracao + u'<' + nome + u' ' + AtributoNamespace() + u'>' + conteudo.trimmed() + fecha;

    TDFeSSL &ssl = FisCTe().SSL();
    const double versao = VersaoDados.toDouble();
    QString erro;
    // The second check runs only if the first passes, so erro holds the text of the one that
    // failed. The exception is raised before the envelope is built, so an invalid event is not
    // sent.
    if (!ssl.ValidarSchemaXml(DadosMsg, FisCTe().ObterArquivoSchema(ServicoCTe, versao), erro) ||
        !ssl.ValidarSchemaXml(grupoXml, FisCTe().ObterArquivoSchemaEvento(grupo.schema, versao),
                              erro))
        throw EFisCTeException(QStringLiteral("Falha na validação dos dados do Evento: ") + erro);
}

void TCTeEnvEvento::MontarEnvelopeSoap()
{
    // Mato Grosso's authority takes the envelope prefixed "soap"; the others "soap12".
    const bool mt = ConfiguracoesCTe().WebServices().UFCodigo() == 51;
    // The choice follows the configured state and not the one in the event's key. Both prefixes
    // are bound to the same SOAP 1.2 namespace below, so only the spelling of the tags differs.
    const QString p = mt ? QStringLiteral("soap") : QStringLiteral("soap12");
    EnvelopeSoap =
        kDeclaracao + u'<' + p +
        QStringLiteral(":Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:") +
        p + QStringLiteral("=\"http://www.w3.org/2003/05/soap-envelope\"><") + p +
        QStringLiteral(":Body><cteDadosMsg xmlns=\"") + NamespaceServico + QStringLiteral("\">") +
        DadosMsg + QStringLiteral("</cteDadosMsg></") + p + QStringLiteral(":Body></") + p +
        QStringLiteral(":Envelope>");
}

bool TCTeEnvEvento::TratarResposta()
{
    evento_.IdLote = IdLote;
    ExtrairRespostaServico({QStringLiteral("cteRecepcaoEventoResult")});
    TRetEventoCTe &ret = *eventoRetorno_;
    ret.XML = RespostaServico;
    ret.LerXml();
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    tpAmb = ret.tpAmb;
    MensagemServico = xMotivo;
    // A refused message leaves here before any event is touched; cStat, xMotivo and
    // MensagemServico already tell the reason.
    if (!EventoRegistrado(cStat))
        return false;

    TArquivosConfCTe &arquivos = ConfiguracoesCTe().Arquivos();
    const QString versao = FisCTe().LerVersaoServico(TServicoWebCTe::swRecepcaoEvento);
    // The raw entries, the parsed retEvento and lista share one order: the index found in lista is
    // used for all three. Skipping an entry in one of them would pair an event with another
    // event's answer.
    const QStringList entradas = ElementosXml(RespostaServico, QStringLiteral("infEvento"));
    QList<TEntradaRespostaEvento> lista;
    for (const auto &item : ret.retEvento) {
        const TRetInfEvento &r = item->RetInfEvento;
        const bool semTipo = r.tpEvento == TTipoEventoDFe::tevNaoMapeado;
        // An entry whose type was not recognised gets an empty code, so that no code is made up
        // for it.
        lista.append({r.chCTe, semTipo ? QString() : ConverteTipoEventoParaCodigo(r.tpEvento),
                      r.nSeqEvento});
    }
    // The folder is chosen by the first event's type for whatever the loop saves.
    const TTipoEventoDFe tipoPrimeiro = evento_.Evento->GetItem(0)->InfEvento.tpEvento;
    QString erro;
    for (const auto &item : *evento_.Evento) {
        const TInfEvento &inf = item->InfEvento;
        // Only the answer of this very event (key, type and sequence): an event the message did
        // not carry keeps its return part empty.
        const int achada = EntradaDoEvento(lista, inf.chCTe, inf.GetTipoEvento(), inf.nSeqEvento);
        if (achada < 0)
            continue;
        // Two records are filled: the entry in the answer and the event's own return part. Both
        // get the file name and the final text further down.
        TRetInfEvento &entrada = ret.retEvento.GetItem(achada)->RetInfEvento;
        TRetInfEvento &resposta = item->RetInfEvento;
        resposta.tpAmb = entrada.tpAmb;
        resposta.nProt = entrada.nProt;
        resposta.dhRegEvento = entrada.dhRegEvento;
        resposta.cStat = entrada.cStat;
        resposta.xMotivo = entrada.xMotivo;
        resposta.chCTe = entrada.chCTe;
        // The return fields are copied before this test, so a refused event still shows its status
        // and reason. With 134 for the message and 135 for the entry the processed text is built;
        // with an entry status outside 134 to 136 it is not.
        if (!EventoRegistrado(entrada.cStat))
            continue;

        // Kept as built: its entities stay escaped, so the text is well-formed XML.
        const QString documento =
            MontarProcEvento(QStringLiteral("procEventoCTe"), QStringLiteral("eventoCTe"),
                             QStringLiteral("retEventoCTe"), versao, AtributoNamespace(), DadosMsg,
                             entradas.value(achada));
        // The setting governs only the file: the processed text is stored in both records below
        // either way.
        if (arquivos.SalvarEvento) {
            const QString arquivo = SalvarEventoProcessado(
                FisCTe(),
                [&] {
                    // Given as a function, so the folder is worked out when SalvarEventoProcessado
                    // calls it. It is filed under the current time, not the event's.
                    return arquivos.GetPathEvento(tipoPrimeiro, inf.CNPJ, inf.detEvento.IE,
                                                  QDateTime::currentDateTime());
                },
                RemoverPrefixoChave(SomenteNumeros(inf.Id)) + QStringLiteral("-procEventoCTe.xml"),
                documento, erro);
            // An empty name means no file was written, so none is recorded. The loop goes on with
            // the next event, and erro decides the result after it.
            if (!arquivo.isEmpty()) {
                entrada.NomeArquivo = arquivo;
                resposta.NomeArquivo = arquivo;
            }
        }
        // The declaration is added for the text kept in memory; the saving call above was given
        // the document without it.
        const QString xml = kDeclaracao + documento;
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

QString TCTeEnvEvento::MontarMensagemLog()
{
    const TRetEventoCTe &ret = *eventoRetorno_;
    // retEventoCTe carries its version as an attribute and the application inside its entry.
    const TRetInfEvento *primeira =
        ret.retEvento.Count() > 0 ? &ret.retEvento.GetItem(0)->RetInfEvento : nullptr;
    // Falls back to the version found in the raw answer when the parsed one is empty, and the next
    // line does the same for the application with the first entry. With no entry, primeira is null
    // and the application stays empty.
    const QString versao = ret.versao.isEmpty() ? VersaoDaMensagem(RespostaServico) : ret.versao;
    const QString verAplic = ret.verAplic.isEmpty() && primeira ? primeira->verAplic : ret.verAplic;
    QString texto = QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 "
                                   "\r\nStatus Código: %4 \r\nStatus Descrição: %5 \r\n")
                        .arg(versao, ConverteTipoAmbienteParaStr(ret.tpAmb), verAplic,
                             QString::number(ret.cStat), ret.xMotivo);
    // The receipt time exists only in an entry, so an answer refused as a whole, without entries,
    // gives a log without this line.
    if (primeira)
        texto += QStringLiteral("Recebimento: %1 \r\n").arg(DataHoraLogNFe(primeira->dhRegEvento));
    return texto;
}

QString TCTeEnvEvento::MontarPrefixoArquivo()
{
    // The files are named by the lot number and not by a key, so two sendings with the same IdLote
    // share a prefix.
    return QString::number(IdLote);
}

} // namespace fiscte
