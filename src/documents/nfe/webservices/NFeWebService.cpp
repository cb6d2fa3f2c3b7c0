// The NF-e base of the SOAP template, the service status, the generic sender and the container.

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/nfe/webservices/NFeRespostaSoap.h"
#include "documents/nfe/webservices/NFeWebServices.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Gives the NF-e services their common ground: text helpers for XML and SOAP replies, the status
// reply fields, the NF-e layer over TDFeWebService, two concrete services and the container that
// owns the service objects. The overridden steps of a call hand data on through shared members:
// the address lookup fills URL, names and VersaoDados, the name step completes the names, the
// message step builds DadosMsg, and the reply step turns RespostaSoap into RespostaServico.
// InicializarServico saves settings that EncerrarServico puts back, so the two belong together.
// The generic sender takes its address, action and message from the caller instead.
const QString kFormatoDataHoraLog = QStringLiteral("dd/MM/yyyy HH:mm:ss");

} // namespace

// Blank for the "not informed" marker as well as for an invalid date, so the log shows an empty
// field rather than a placeholder time.
QString DataHoraLogNFe(const QDateTime &d)
{
    return d == DataHoraNaoInformada() || !d.isValid() ? QString()
                                                       : d.toString(kFormatoDataHoraLog);
}

// Two decimals and a point whatever the system locale, since QString::number ignores it: 4 gives
// "4.00" and 3.1 gives "3.10".
QString VersaoComPonto(double versao)
{
    return QString::number(versao, 'f', 2);
}

// Drops each declaration in the text, not just a leading one, so the result can be embedded in
// another XML document, where a declaration is not allowed.
QString SemDeclaracaoXml(const QString &xml)
{
    static const QRegularExpression declaracao(QStringLiteral("<\\?xml[^>]*\\?>"));
    QString t = xml;
    return t.remove(declaracao).trimmed();
}

// Plain text scan without a parser, returning the elements with their tags in document order. An
// element cut off before its end stops the scan, and those already found are still returned. The
// name goes into the pattern as it is, so it has to be a plain tag name, with its prefix if the
// XML uses one.
QStringList ElementosXml(const QString &xml, const QString &nome)
{
    QStringList r;
    const QString fecha = QStringLiteral("</") + nome + u'>';
    // The character after the name must end it, so a search for "infNFe" does not stop at
    // "<infNFeSupl>".
    const QRegularExpression abre(u'<' + nome + QStringLiteral("[\\s>/]"));
    qsizetype pos = 0;
    for (;;) {
        const QRegularExpressionMatch m = abre.match(xml, pos);
        if (!m.hasMatch())
            break;
        const qsizetype inicio = m.capturedStart();
        const qsizetype fimAbertura = xml.indexOf(u'>', inicio);
        if (fimAbertura < 0)
            break;
        if (xml.at(fimAbertura - 1) == u'/') { // empty element
            r << xml.mid(inicio, fimAbertura + 1 - inicio);
            pos = fimAbertura + 1;
            continue;
        }
        // The first closing tag ends the element, so the name must not be one that nests inside
        // itself.
        const qsizetype fim = xml.indexOf(fecha, fimAbertura);
        if (fim < 0)
            break;
        pos = fim + fecha.size();
        r << xml.mid(inicio, pos - inicio);
    }
    return r;
}

// Inner text of the first such element; a missing element and an empty one both give an empty
// string.
QString ConteudoXml(const QString &xml, const QString &nome)
{
    const QString elemento = ElementosXml(xml, nome).value(0);
    if (elemento.isEmpty() || elemento.endsWith(QStringLiteral("/>")))
        return QString();
    const qsizetype inicio = elemento.indexOf(u'>') + 1;
    // The 3 stands for "</" and ">" of the closing tag. For <a x="1">bc</a>, 15 characters long,
    // inicio is 9 and the length is 15 - 9 - 1 - 3 = 2, which is "bc".
    return elemento.mid(inicio, elemento.size() - inicio - nome.size() - 3);
}

// "C:\notas" becomes "C:/notas/". A blank folder stays blank, because adding the slash would turn
// it into the root folder.
QString PastaServicoComBarra(const QString &pasta)
{
    QString p = pasta.trimmed();
    p.replace(u'\\', u'/');
    if (!p.isEmpty() && !p.endsWith(u'/'))
        p += u'/';
    return p;
}

// Matches a Body of the SOAP 1.2 namespace only; a SOAP 1.1 envelope gives an empty string.
QString CorpoSoap12(const QString &respostaSoap)
{
    return ConteudoElementoSoap(respostaSoap, {QStringLiteral("Body")},
                                QStringLiteral("http://www.w3.org/2003/05/soap-envelope"));
}

// Value of the first versao attribute in the text, in single or double quotes; empty when there is
// none.
QString VersaoDaMensagem(const QString &mensagem)
{
    static const QRegularExpression versao(QStringLiteral("versao\\s*=\\s*[\"']([^\"']*)[\"']"));
    return versao.match(mensagem).captured(1);
}

QString MensagemErroEnvio(const QString &acao)
{
    return QStringLiteral("WebService: ") + acao +
           QStringLiteral("\r\n- Inativo ou Inoperante tente novamente.");
}

// tpAmb and cUF start from the configuration rather than from zero, so they hold usable values
// before a reply is read.
void TRespostaStatusServico::LimparRespostaStatus(const TWebServicesConf &ws)
{
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    dhRecbto = DataHoraNaoInformada();
    TMed = 0;
    dhRetorno = DataHoraNaoInformada();
    xObs.clear();
    tpAmb = ws.Ambiente();
    cUF = ws.UFCodigo();
}

QString TRespostaStatusServico::LerRespostaStatus(const TRetConsStatServ &ret, TWebServicesConf &ws)
{
    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    // Kept as received: Brazil has no daylight-saving time any more, so the shared authority's
    // time needs no correction.
    dhRecbto = ret.dhRecbto;
    TMed = ret.tMed;
    dhRetorno = ret.dhRetorno;
    xObs = ret.xObs;
    // Scales TMed by 1000, so 3 gives 3000, and stores it in the caller's configuration, where it
    // outlasts this call. A negative time counts as 0, which keeps the unsigned conversion from
    // producing a huge wait.
    if (ws.AjustaAguardaConsultaRet)
        ws.AguardarConsultaRet = quint32(qMax(0, TMed)) * 1000;
    return xMotivo + kCrLfDFe + xObs;
}

// The nine values go in through a single arg call, so a "%1" inside a reply text is not taken for
// a placeholder. xObs has a template of its own for the same reason.
QString TRespostaStatusServico::MensagemLogStatus() const
{
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2\r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4\r\nStatus Descrição: %5\r\nUF: %6\r\n"
                          "Recebimento: %7\r\nTempo Médio: %8\r\nRetorno: %9\r\n")
               .arg(versao,
                    tpAmb == TFisTipoAmbiente::taProducao ? QStringLiteral("1")
                                                          : QStringLiteral("2"),
                    verAplic, QString::number(cStat), xMotivo, ConverteCodigoUFParaSigla(cUF),
                    DataHoraLogNFe(dhRecbto), QString::number(TMed), DataHoraLogNFe(dhRetorno)) +
           QStringLiteral("Observação: %1\r\n").arg(xObs);
}

QString TRespostaStatusServico::MensagemErroStatus()
{
    return QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente "
                          "novamente.");
}

// Unparseable XML, no match and an empty element all give an empty string, so the caller cannot
// tell them apart. The nodes belong to the local document; the content is therefore serialised to
// text before returning.
QString ConteudoElementoSoap(const QString &xml, const QStringList &elementos,
                             const QString &namespaceURI)
{
    TFisXmlDocument doc;
    try {
        doc.LoadFromString(xml);
    } catch (const std::exception &) {
        return QString();
    }
    if (!doc.Root())
        return QString();
    const QByteArray ns = namespaceURI.toUtf8();
    // Pre-order walk; the first name of the list that is found wins.
    const auto procura = [&](const QString &nome) -> const TFisXmlNode * {
        QList<const TFisXmlNode *> pilha{doc.Root()};
        while (!pilha.isEmpty()) {
            const TFisXmlNode *no = pilha.takeFirst();
            // An empty namespaceURI accepts an element of any namespace; otherwise an element
            // without a namespace never matches.
            if (no->GetLocalName().compare(nome, Qt::CaseInsensitive) == 0 &&
                (ns.isEmpty() || (no->Handle()->ns &&
                                  ns == reinterpret_cast<const char *>(no->Handle()->ns->href))))
                return no;
            QList<const TFisXmlNode *> filhos;
            for (const auto &filho : no->Childs()) {
                if (filho->Handle()->type == XML_ELEMENT_NODE)
                    filhos.append(filho.get());
            }
            // Children go ahead of the waiting siblings, which keeps the walk in document order.
            pilha = filhos + pilha;
        }
        return nullptr;
    };
    // The order of the list is a priority: the whole tree is searched for one name before the next
    // is tried. A found but empty element ends the search too.
    for (const QString &nome : elementos) {
        if (const TFisXmlNode *no = procura(nome)) {
            QString conteudo;
            for (const auto &filho : no->Childs())
                conteudo += filho->DumpToString();
            return conteudo.trimmed();
        }
    }
    return QString();
}

// Base ------------------------------------------------------------------------------------------

TNFeWebService::TNFeWebService(TFisNFe &owner) : TDFeWebService(owner), nfe_(owner) {}

// The certificate flag lives in the component's SSL object, which the services share, so clearing
// a service resets it for the others as well. Derived classes call this first and then set their
// own EstadoServico over stIdle.
void TNFeWebService::Clear()
{
    TDFeWebService::Clear();
    EstadoServico = TEstadoServicoNFe::stIdle;
    nfe_.SSL().SetUseCertificateHTTP(true);
}

TfisModeloDF TNFeWebService::ObterModeloDFDaChave(const QString &chave)
{
    const QString c = chave.trimmed();
    if (!c.isEmpty()) {
        const QString modelo = ObterModeloDaChave(RemoverPrefixoChave(c));
        // A key of another model falls through to the configured one, just as a blank key does.
        if (modelo == u"55")
            return TfisModeloDF::moNFe;
        if (modelo == u"65")
            return TfisModeloDF::moNFCe;
    }
    return ConfiguracoesNFe().Geral().ModeloDF();
}

void TNFeWebService::InicializarServico()
{
    TDFeWebService::InicializarServico();
    sslTypeSalvo_ = nfe_.SSL().SSLType();
    // Has to be saved before the header is blanked below, as EncerrarServico restores it from
    // here; otherwise the object would keep the blank header for later calls.
    cabecalhoSalvo_ = ElementoCabecalho;
    // Layout 4.00 sends no SOAP header.
    if (ConfiguracoesNFe().Geral().VersaoDF() > TfisVersaoDF::ve310)
        ElementoCabecalho.clear();
    nfe_.SetStatus(EstadoServico);
}

// Clears the members before the lookup so nothing remains from an earlier call.
// DefinirNomesServico keeps names that are already filled from layout 4.00 on, so a stale one
// would survive. For the same reason this step must come before DefinirServicoEAction.
void TNFeWebService::DefinirURL()
{
    URL.clear();
    NamespaceServico.clear();
    SoapAction.clear();
    VersaoDados.clear();
    double versao = 0;
    nfe_.LerServicoDeParams(TipoServico, versao, SoapAction, NamespaceServico, URL);
    VersaoDados = VersaoComPonto(versao);
}

QString TNFeWebService::GerarVersaoDadosSoap()
{
    // Falls back on the component's version for this service and keeps it in VersaoDados for later
    // use.
    if (VersaoDados.isEmpty())
        VersaoDados = nfe_.LerVersaoServico(TipoServico);
    return QStringLiteral("<versaoDados>") + VersaoDados + QStringLiteral("</versaoDados>");
}

void TNFeWebService::DefinirParamsIntegrador()
{
    TDFeWebService::DefinirParamsIntegrador();
    if (TFisIntegrador *integrador = nfe_.Integrador())
        integrador->DefinirParametro(QStringLiteral("NomeComponente"),
                                     nfe_.GetNomeModeloDFe().toUpper());
}

void TNFeWebService::TransmitirMensagem()
{
    // An NF-e always goes through the component's own transport; only an NFC-e may go through
    // the integrator.
    QPointer<TFisIntegrador> integrador = nfe_.Integrador();
    if (!integrador || ConfiguracoesNFe().Geral().ModeloDF() != TfisModeloDF::moNFe) {
        TDFeWebService::TransmitirMensagem();
        return;
    }
    // Links the integrator back on leaving the scope, also when the transmission throws. It is
    // created before the link is cut, so no exit can leave the component without its integrator.
    struct TRestaurar
    {
        TFisNFe &nfe;
        QPointer<TFisIntegrador> integrador;
        ~TRestaurar() { nfe.SetIntegrador(integrador); }
    } restaurar{nfe_, integrador};
    nfe_.SetIntegrador(nullptr);
    TDFeWebService::TransmitirMensagem();
}

// Counterpart of InicializarServico: it relies on the values saved there and must not run without
// it.
void TNFeWebService::EncerrarServico()
{
    nfe_.SSL().SetSSLType(sslTypeSalvo_);
    ElementoCabecalho = cabecalhoSalvo_;
    nfe_.SetStatus(TEstadoServicoNFe::stIdle);
}

void TNFeWebService::DefinirNomesServico(TfisVersaoDF layout, const QString &nomeAnterior,
                                         const QString &acaoAnterior, const QString &nome4,
                                         const QString &acao4)
{
    const QString base = ObterBaseWsdl();
    if (layout < TfisVersaoDF::ve400) {
        NamespaceServico = base + nomeAnterior;
        SoapAction = NamespaceServico + acaoAnterior;
        return;
    }
    // The namespace comes first because the action is built on it. For the status service with an
    // empty table, the action becomes the base followed by "NFeStatusServico4/nfeStatusServicoNF".
    if (NamespaceServico.isEmpty())
        NamespaceServico = base + nome4;
    if (SoapAction.isEmpty())
        SoapAction = NamespaceServico + acao4;
}

void TNFeWebService::LerEnderecoServico(const QString &modelo, const QString &uf,
                                        TFisTipoAmbiente ambiente, const QString &servico)
{
    VersaoDados.clear();
    URL.clear();
    NamespaceServico.clear();
    SoapAction.clear();
    // Goes into the lookup as the configured layout and is formatted only afterwards, so
    // VersaoDados follows the version the table gave.
    double versao = ConverteVersaoDFParaNumero(ConfiguracoesNFe().Geral().VersaoDF());
    nfe_.ObterServicoIni(modelo, uf, ambiente, servico, versao, URL, NamespaceServico, SoapAction);
    VersaoDados = VersaoComPonto(versao);
}

void TNFeWebService::ExtrairRespostaServico(const QStringList &elementos)
{
    // No namespace is passed, so the result element is accepted whichever one the authority uses.
    RespostaServico = ConteudoElementoSoap(RespostaSoap, elementos);
    ConferirRespostaVazia();
}

QString TNFeWebService::AtributoNamespace()
{
    return QStringLiteral("xmlns=\"") + nfe_.GetNameSpaceURI() + u'"';
}

QString TNFeWebService::CodigoAmbiente(TFisTipoAmbiente a)
{
    return a == TFisTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2");
}

void TNFeWebService::DefinirMetodoIntegrador(const QString &metodo, bool comVersao)
{
    TFisIntegrador *integrador = nfe_.Integrador();
    if (!integrador)
        return;
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    if (comVersao)
        integrador->DefinirParametro(
            QStringLiteral("versaoDados"),
            VersaoComPonto(ConverteVersaoDFParaNumero(conf.Geral().VersaoDF())));
    // Preceded by "H" in homologation.
    integrador->DefinirParametro(
        QStringLiteral("NomeMetodo"),
        conf.WebServices().Ambiente() == TFisTipoAmbiente::taHomologacao ? u'H' + metodo : metodo);
}

// Service status --------------------------------------------------------------------------------

void TNFeStatusServico::Clear()
{
    TNFeWebService::Clear();
    EstadoServico = TEstadoServicoNFe::stNFeStatusServico;
    TipoServico = TServicoNFe::snStatusServico;
    NomeArquivoEnvio = QStringLiteral("ped-sta");
    NomeArquivoResposta = QStringLiteral("sta");
    LimparRespostaStatus(ConfiguracoesNFe().WebServices());
}

void TNFeStatusServico::DefinirServicoEAction()
{
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    const TfisVersaoDF layout = conf.Geral().VersaoDF();
    // UF code 29 has its own service and action names for a normally issued NF-e under layout
    // 3.10. The 4.00 names are left empty because this branch never reaches that layout. In the
    // other branch the empty earlier action makes the action equal to the namespace.
    if (layout < TfisVersaoDF::ve400 && conf.WebServices().UFCodigo() == 29 &&
        conf.Geral().ModeloDF() == TfisModeloDF::moNFe && layout == TfisVersaoDF::ve310 &&
        conf.Geral().FormaEmissao() == TFisTipoEmissao::teNormal)
        DefinirNomesServico(layout, QStringLiteral("NfeStatusServico"),
                            QStringLiteral("/NfeStatusServicoNF"), QString(), QString());
    else
        DefinirNomesServico(layout, QStringLiteral("NfeStatusServico2"), QString(),
                            QStringLiteral("NFeStatusServico4"),
                            QStringLiteral("/nfeStatusServicoNF"));
}

void TNFeStatusServico::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeStatusServico2Soap12"));
}

// Uses VersaoDados, so the address lookup must already have run.
void TNFeStatusServico::DefinirDadosMsg()
{
    TConsStatServ cons(VersaoDados, AtributoNamespace(), QString(), true);
    cons.tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    cons.cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    DadosMsg = cons.GerarXml();
}

bool TNFeStatusServico::TratarResposta()
{
    ExtrairRespostaServico({QStringLiteral("nfeStatusServicoNF2Result"),
                            QStringLiteral("NfeStatusServicoNFResult"),
                            QStringLiteral("nfeResultMsg")});
    TRetConsStatServ ret{QString()};
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();
    MensagemServico = LerRespostaStatus(ret, ConfiguracoesNFe().WebServices());
    // LerRespostaStatus has just set cStat. Any status but 107 returns false, yet the fields and
    // MensagemServico are filled all the same.
    return cStat == 107;
}

QString TNFeStatusServico::MontarMensagemLog()
{
    return MensagemLogStatus();
}

// The exception's own text is left out; the user gets a fixed message.
QString TNFeStatusServico::MontarMensagemErro(const std::exception &)
{
    return MensagemErroStatus();
}

// Generic sender --------------------------------------------------------------------------------

void TNFeEnvioWebService::Clear()
{
    // DadosEnvio and URLEnvio are the caller's input and are not cleared here.
    TNFeWebService::Clear();
    VersaoEnvio.clear();
    EstadoServico = TEstadoServicoNFe::stEnvioWebService;
}

// Does no table lookup and leaves SoapAction alone; the base version would clear the action
// supplied by the caller.
void TNFeEnvioWebService::DefinirURL()
{
    URL = URLEnvio;
}

void TNFeEnvioWebService::DefinirServicoEAction()
{
    NamespaceServico = SoapAction;
}

void TNFeEnvioWebService::DefinirDadosMsg()
{
    // Read from the message itself, and needed before GerarVersaoDadosSoap runs. A message without
    // the attribute leaves an empty versaoDados element.
    VersaoEnvio = VersaoDaMensagem(DadosEnvio);
    DadosMsg = DadosEnvio;
}

QString TNFeEnvioWebService::GerarVersaoDadosSoap()
{
    return QStringLiteral("<versaoDados>") + VersaoEnvio + QStringLiteral("</versaoDados>");
}

bool TNFeEnvioWebService::TratarResposta()
{
    RespostaServico = CorpoSoap12(RespostaSoap);
    ConferirRespostaVazia();
    return !RespostaServico.isEmpty();
}

QString TNFeEnvioWebService::MontarMensagemErro(const std::exception &)
{
    return MensagemErroEnvio(NamespaceServico);
}

// Container -------------------------------------------------------------------------------------

TWebServices::TWebServices(TFisNFe *owner) : owner_(owner)
{
    // The owner must not be null and must already have its note list and event request: several
    // services keep references to them, so both must outlive this container.
    statusServico_ = std::make_unique<TNFeStatusServico>(*owner);
    enviar_ = std::make_unique<TNFeRecepcao>(*owner, owner->NotasFiscais());
    retorno_ = std::make_unique<TNFeRetRecepcao>(*owner, owner->NotasFiscais());
    consultaRecibo_ = std::make_unique<TNFeRecibo>(*owner, owner->NotasFiscais());
    consulta_ = std::make_unique<TNFeConsulta>(*owner, owner->NotasFiscais());
    inutilizacao_ = std::make_unique<TNFeInutilizacao>(*owner);
    consultaCadastro_ = std::make_unique<TNFeConsultaCadastro>(*owner);
    envEvento_ = std::make_unique<TNFeEnvEvento>(*owner, owner->EventoNFe());
    administrarCSCNFCe_ = std::make_unique<TAdministrarCSCNFCe>(*owner);
    distribuicaoDFe_ = std::make_unique<TDistribuicaoDFe>(*owner);
    envioWebService_ = std::make_unique<TNFeEnvioWebService>(*owner);
}

// Default destruction would run in reverse order of declaration, hence the explicit resets. A
// service added to the constructor needs its reset at the same position here.
TWebServices::~TWebServices()
{
    // Freed in the order they were made.
    statusServico_.reset();
    enviar_.reset();
    retorno_.reset();
    consultaRecibo_.reset();
    consulta_.reset();
    inutilizacao_.reset();
    consultaCadastro_.reset();
    envEvento_.reset();
    administrarCSCNFCe_.reset();
    distribuicaoDFe_.reset();
    envioWebService_.reset();
}
