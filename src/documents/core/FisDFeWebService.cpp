/*
 * Runs one web service request from start to end. Executar calls overridable steps in a fixed
 * order, and they hand data on through the object's strings: DefinirDadosMsg fills DadosMsg,
 * MontarEnvelopeSoap wraps it into EnvelopeSoap, TransmitirMensagem sends that and fills
 * RespostaSoap, and TratarResposta reads the answer. Steps whose base version ends in
 * NaoImplementado have to be overridden if the call reaches them. Since the strings are shared
 * state, one object serves one call at a time; InicializarServico resets them before the next.
 */
#include "documents/core/FisDFeWebService.h"

#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisGerador.h"
#include "documents/core/FisXmlWriter.h"
#include "documents/core/fis/FisTimeZone.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace {

// Tells an encoded integrator answer from a plain one. Line breaks are accepted and count towards
// the multiple of 4: "YWJj" passes, while XML text fails at its first angle bracket, which is
// outside the alphabet.
bool EhBase64(const QString &texto)
{
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/\\r\\n]+={0,2}$"));
    return !texto.isEmpty() && texto.size() % 4 == 0 && base64.match(texto).hasMatch();
}

} // namespace

TDFeWebService::TDFeWebService(TFisDFe &owner) : owner_(owner)
{
    // The soap12 prefix declared here has to match PrefixoSoap, which names the envelope elements;
    // a subclass that changes one must change the other.
    AtributosEnvelope = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                       "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"");
    // Inside a constructor this runs the base Clear, not an override, and it already uses owner_,
    // so the owner must be able to answer Integrador() by now.
    Clear();
}

TDFeWebService::~TDFeWebService() = default;

// Drops what belongs to one call. URL, the service names and EnvelopeSoap stay until their own
// steps set them again; forgetting prefixoArquivo_ is what gives the next call a new file prefix.
void TDFeWebService::Clear()
{
    DadosMsg.clear();
    RespostaSoap.clear();
    RespostaServico.clear();
    MensagemServico.clear();
    prefixoArquivo_.clear();
    if (TFisIntegrador *integrador = owner_.Integrador())
        integrador->LimparParametros();
}

bool TDFeWebService::Executar()
{
    bool resultado = false;
    RegistrarLog(QStringLiteral("Inicio ") + ClassName(), false);
    // Runs before the guard and the try block, so a missing URL or service name goes straight to
    // the caller, without EncerrarServico and without the ERRO log entry.
    InicializarServico();
    // EncerrarServico runs at the end whatever happens.
    struct TEncerrar
    {
        TDFeWebService &servico;
        ~TEncerrar()
        {
            // A destructor is noexcept by default, so an exception leaving it would end the
            // process; errors of EncerrarServico are therefore dropped.
            try {
                servico.EncerrarServico();
            } catch (...) {
            }
        }
    } encerrar{*this};
    try {
        DefinirDadosMsg();
        if (owner_.Integrador())
            DefinirParamsIntegrador();
        // The envelope copies DadosMsg, so the message must be complete by now. The request files
        // are written before sending, which keeps them on disk even when the transmission fails.
        MontarEnvelopeSoap();
        GravarArquivosEnvio();

        TransmitirMensagem();
        // The log line and the response files are written also when reading the answer fails.
        try {
            resultado = TratarResposta();
            if (owner_.OnTransmitted)
                owner_.OnTransmitted(EnvelopeSoap, owner_.SSL().CodigoRetornoHTTP());
        } catch (...) {
            RegistrarLog(MontarMensagemLog(), true);
            GravarArquivosResposta();
            throw;
        }
        RegistrarLog(MontarMensagemLog(), true);
        GravarArquivosResposta();
    } catch (const EFisDFeException &e) {
        bool tratado = false;
        // The log event may mark the error as handled. Executar then returns normally with
        // resultado, which is still false unless TratarResposta had already returned true.
        owner_.GerarLog(QStringLiteral("ERRO: ") + e.Message(), tratado);
        if (!tratado)
            throw;
    } catch (const std::exception &e) {
        resultado = false;
        // The text may be empty, as in the base MontarMensagemErro; the original exception goes
        // along so that its cause is not lost.
        LancarErro(MontarMensagemErro(e), &e);
    }
    return resultado;
}

namespace {

// The generator's and the writer's options share their names: both take the same settings.
template <class TOpcoes> void AplicaOpcoesConfiguradas(TConfiguracoes &conf, TOpcoes &opcoes)
{
    opcoes.FormatoAlerta = conf.GeralConf().FormatoAlerta();
    opcoes.RetirarAcentos = conf.GeralConf().RetirarAcentos;
    opcoes.RetirarEspacos = conf.GeralConf().RetirarEspacos;
    opcoes.IdentarXML = conf.GeralConf().IdentarXML;
    opcoes.QuebraLinha = conf.WebServicesConf().QuebradeLinha;
    ConfiguracaoTimeZone() = conf.WebServicesConf().TimeZoneConf;
}

} // namespace

void TDFeWebService::AplicarOpcoesGerador(TGeradorOpcoes &opcoes)
{
    AplicaOpcoesConfiguradas(Configuracoes(), opcoes);
}

void TDFeWebService::AplicarOpcoesWriter(TFisXmlWriterOptions &opcoes)
{
    AplicaOpcoesConfiguradas(Configuracoes(), opcoes);
}

// Sends the line to the owner's log event first; the dialog appears only if the event did not
// handle it, the caller asked for it and Visualizar is on. Empty lines are ignored, so a service
// without a log message needs no special case.
void TDFeWebService::RegistrarLog(const QString &linha, bool mostrar)
{
    if (linha.isEmpty())
        return;
    bool tratado = false;
    owner_.GerarLog(linha, tratado);
    if (!tratado && mostrar && Configuracoes().WebServicesConf().Visualizar)
        ShowMessage(linha);
}

// Callers here do not return after this call: InicializarServico would go on to its next check if
// an override came back without throwing.
void TDFeWebService::LancarErro(const QString &mensagem, const std::exception *e)
{
    owner_.LancarErro(mensagem, e);
}

void TDFeWebService::InicializarServico()
{
    Clear();
    DefinirURL();
    if (URL.isEmpty())
        LancarErro(QStringLiteral("URL não definida para: ") + ClassName());
    DefinirServicoEAction();
    if (NamespaceServico.isEmpty())
        LancarErro(QStringLiteral("Servico não definido para: ") + ClassName());
    if (SoapAction.isEmpty())
        LancarErro(QStringLiteral("SoapAction não definido para: ") + ClassName());
    // An asterisk marks a service that has no SOAP action: it passes the check above, which
    // refuses an empty action, and is then sent as empty.
    if (SoapAction == QLatin1String("*"))
        SoapAction.clear();
}

// The required steps are not pure virtual, so a forgotten override shows up only at run time, with
// the step and the ClassName() of the service in the message.
void TDFeWebService::NaoImplementado(const char *operacao)
{
    LancarErro(QString::fromLatin1(operacao) + QStringLiteral(" não implementado para: ") +
               ClassName());
}

void TDFeWebService::DefinirServicoEAction()
{
    NamespaceServico.clear();
    SoapAction.clear();
    NaoImplementado("DefinirServicoEAction");
}

void TDFeWebService::DefinirURL()
{
    NaoImplementado("DefinirURL");
}

void TDFeWebService::DefinirDadosMsg()
{
    DadosMsg.clear();
    NaoImplementado("DefinirDadosMsg");
}

bool TDFeWebService::TratarResposta()
{
    NaoImplementado("TratarResposta");
    return false;
}

// Reached only through MontarCabecalhoSoap, so a service that empties ElementoCabecalho does not
// have to override it.
QString TDFeWebService::GerarVersaoDadosSoap()
{
    NaoImplementado("GerarVersaoDadosSoap");
    return QString();
}

// Starts the parameter list afresh with the version and state code. TransmitirMensagem adds
// "dados" later, so nothing may clear the list in between, and VersaoDados must be set before this
// step.
void TDFeWebService::DefinirParamsIntegrador()
{
    TFisIntegrador *integrador = owner_.Integrador();
    if (!integrador)
        return;
    integrador->LimparParametros();
    integrador->DefinirParametro(QStringLiteral("versaoDados"), VersaoDados);
    integrador->DefinirParametro(QStringLiteral("cUF"),
                                 QString::number(Configuracoes().WebServicesConf().UFCodigo()));
}

void TDFeWebService::MontarEnvelopeSoap()
{
    const QString &p = PrefixoSoap;
    QString texto = u'<' + p + QStringLiteral(":Envelope ") + AtributosEnvelope + u'>';
    // An empty ElementoCabecalho leaves the whole SOAP header out.
    if (!ElementoCabecalho.isEmpty()) {
        texto += u'<' + p + QStringLiteral(":Header>") + u'<' + ElementoCabecalho +
                 QStringLiteral(" xmlns=\"") + NamespaceServico + QStringLiteral("\">") +
                 MontarCabecalhoSoap() + QStringLiteral("</") + ElementoCabecalho + u'>' +
                 QStringLiteral("</") + p + QStringLiteral(":Header>");
    }
    texto += u'<' + p + QStringLiteral(":Body>") + u'<' + ElementoDados +
             QStringLiteral(" xmlns=\"") + NamespaceServico + QStringLiteral("\">");
    const QString fim = QStringLiteral("</") + ElementoDados + u'>' + QStringLiteral("</") + p +
                        QStringLiteral(":Body>") + QStringLiteral("</") + p +
                        QStringLiteral(":Envelope>");
    // The message (a batch of documents can be hundreds of kilobytes) is copied once.
    texto.reserve(texto.size() + DadosMsg.size() + fim.size());
    // The message goes in unescaped, as child XML of the data element: it must be well formed and
    // carry no XML declaration, which is valid only at the start of a document.
    texto += DadosMsg;
    texto += fim;
    EnvelopeSoap = std::move(texto);
}

QString TDFeWebService::MontarCabecalhoSoap()
{
    return MontarUFSoap() + GerarVersaoDadosSoap();
}

QString TDFeWebService::MontarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(Configuracoes().WebServicesConf().UFCodigo()) +
           QStringLiteral("</cUF>");
}

QString TDFeWebService::MontarPrefixoArquivo()
{
    // Keeps request and response files paired. Computed again for the response, the prefix could
    // fall in another second, or find the request file just saved and move on to "-2".
    if (!prefixoArquivo_.isEmpty())
        return prefixoArquivo_;
    const QString base = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString pasta = Configuracoes().ArquivosConf().PathSalvar().trimmed();
    // Brings the folder to one form for the existence test: "C:\notas" becomes "C:/notas/". An
    // empty folder stays empty, so the test then looks in the current directory.
    pasta.replace(u'\\', u'/');
    if (!pasta.isEmpty() && !pasta.endsWith(u'/'))
        pasta += u'/';
    // A prefix is taken if the request or the response name exists with either suffix, up to four
    // files, so that one prefix fits the whole set.
    const auto ocupado = [&](const QString &prefixo) {
        for (const QString &nome : {NomeArquivoEnvio, NomeArquivoResposta}) {
            if (nome.isEmpty())
                continue;
            for (const char *fim : {".xml", "-soap.xml"}) {
                if (QFile::exists(pasta + prefixo + u'-' + nome + QLatin1String(fim)))
                    return true;
            }
        }
        return false;
    };
    prefixoArquivo_ = base;
    for (int n = 2; ocupado(prefixoArquivo_); ++n)
        prefixoArquivo_ = base + u'-' + QString::number(n);
    return prefixoArquivo_;
}

// Two independent settings decide what is saved: the general one the bare message, the web service
// one the full envelope under "-soap". An empty NomeArquivoEnvio saves neither.
void TDFeWebService::GravarArquivosEnvio()
{
    if (NomeArquivoEnvio.isEmpty())
        return;
    const QString prefixo = MontarPrefixoArquivo();
    if (Configuracoes().GeralConf().Salvar)
        owner_.GravarArquivoXml(prefixo + u'-' + NomeArquivoEnvio + QStringLiteral(".xml"),
                                DadosMsg, QString(), PossuiAssinaturaXml(DadosMsg));
    if (Configuracoes().WebServicesConf().Salvar)
        owner_.GravarArquivoXml(prefixo + u'-' + NomeArquivoEnvio + QStringLiteral("-soap.xml"),
                                EnvelopeSoap, QString(), PossuiAssinaturaXml(EnvelopeSoap));
}

void TDFeWebService::GravarArquivosResposta()
{
    if (NomeArquivoResposta.isEmpty())
        return;
    const QString prefixo = MontarPrefixoArquivo();
    // A reply that could not be read leaves no service result: only the raw answer is saved.
    if (Configuracoes().GeralConf().Salvar && !RespostaServico.isEmpty())
        owner_.GravarArquivoXml(prefixo + u'-' + NomeArquivoResposta + QStringLiteral(".xml"),
                                RespostaServico, QString(), true);
    if (Configuracoes().WebServicesConf().Salvar)
        owner_.GravarArquivoXml(prefixo + u'-' + NomeArquivoResposta + QStringLiteral("-soap.xml"),
                                RespostaSoap, QString(), true);
}

void TDFeWebService::TransmitirMensagem()
{
    // Emptied first so that a failed transmission cannot leave an earlier answer to be read or
    // saved as this one.
    RespostaServico.clear();
    RespostaSoap.clear();
    TConfiguracoes &conf = Configuracoes();
    const TCertificadosConf &cert = conf.CertificadosConf();
    TDFeSSL &ssl = owner_.SSL();
    // The expiry date is asked for only when a certificate is configured by serial number, data or
    // file and the check is enabled. An expired one stops the call before anything is sent.
    if ((!cert.NumeroSerie().isEmpty() || !cert.DadosPFX().isEmpty() ||
         !cert.ArquivoPFX().isEmpty()) &&
        cert.VerificarValidade) {
        const QDateTime vencimento = ssl.DataVencimento();
        if (QDateTime::currentDateTime() > vencimento)
            throw EFisDFeException(QStringLiteral("Data de Validade do Certificado já expirou: ") +
                                   vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    }

    // Only XML content without a signature is touched; an envelope that has one goes out exactly
    // as built.
    if ((MimeType.isEmpty() || MimeType.contains(QLatin1String("xml"), Qt::CaseInsensitive)) &&
        !EnvelopeSoap.isEmpty() && !PossuiAssinaturaXml(EnvelopeSoap)) {
        // The text is sent as UTF-8: its declaration must say so.
        static const QRegularExpression declaracao(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
        static const QRegularExpression utf8(QStringLiteral("encoding\\s*=\\s*[\"']utf-8[\"']"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = declaracao.match(EnvelopeSoap);
        // A UTF-8 declaration in any letter case is kept. One naming another encoding, such as
        // ISO-8859-1, is cut together with the blanks before it and replaced; without one, the new
        // declaration is simply put in front.
        if (!m.hasMatch() || !utf8.match(m.captured(0)).hasMatch()) {
            if (m.hasMatch())
                EnvelopeSoap.remove(0, m.capturedLength(0));
            EnvelopeSoap =
                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + EnvelopeSoap;
        }
    }

    bool retentar = false;
    do {
        // Reset on each attempt, so the error event has to ask again for every further retry.
        retentar = false;
        int httpStatus = 0;
        int erroInterno = 0;
        try {
            // The application's event takes precedence over the integrator, and the integrator
            // over the direct connection. Failures of all three meet in the same catch below.
            if (owner_.OnTransmit) {
                owner_.OnTransmit(EnvelopeSoap, URL, SoapAction, MimeType, RespostaSoap, httpStatus,
                                  erroInterno);
                // The event reports failure through erroInterno; turning it into an exception
                // gives it the same retry handling as the other routes.
                if (erroInterno != 0)
                    throw EFisDFeException(QStringLiteral("Erro ao Transmitir"));
            } else if (TFisIntegrador *integrador = owner_.Integrador()) {
                integrador->DefinirParametro(QStringLiteral("dados"),
                                             QString::fromLatin1(EnvelopeSoap.toUtf8().toBase64()));
                const QStringList resposta = integrador->Enviar();
                // A list of two to five items is a refusal whose text is item 2, counted from 0;
                // with just two items value() yields an empty text instead of failing.
                if (resposta.size() < 6) {
                    if (resposta.size() < 2)
                        throw EFisDFeException(QStringLiteral("Resposta do Integrador inválida"));
                    throw EFisDFeException(resposta.value(2));
                }
                const QString r = resposta.value(6);
                // The answer sits in item 6 and may come encoded or plain; text that fails the
                // base64 test is taken as it is.
                RespostaSoap =
                    EhBase64(r) ? QString::fromUtf8(QByteArray::fromBase64(r.toLatin1())) : r;
            } else {
                try {
                    ssl.Enviar(EnvelopeSoap, URL, SoapAction, MimeType, Autorizacao,
                               VerificarStatusHTTP, RespostaSoap);
                } catch (...) {
                    // The codes are read before rethrowing because the outer catch passes them to
                    // OnTransmitError and tests erroInterno for the timeout.
                    httpStatus = ssl.CodigoRetornoHTTP();
                    erroInterno = ssl.CodigoErroInterno();
                    throw;
                }
                httpStatus = ssl.CodigoRetornoHTTP();
                erroInterno = ssl.CodigoErroInterno();
            }
        } catch (const std::exception &) {
            bool tratado = false;
            if (owner_.OnTransmitError)
                owner_.OnTransmitError(httpStatus, erroInterno, URL, EnvelopeSoap, SoapAction,
                                       retentar, tratado);
            // A retry request repeats the loop even if the error is also marked handled. Handled
            // alone ends the loop without an exception, and Executar goes on to TratarResposta
            // with whatever RespostaSoap holds.
            if (!retentar && !tratado) {
                if (erroInterno == 10060) {
                    // Milliseconds rounded up to whole seconds: 1500 gives 2499 / 1000 = 2, and
                    // 5000 gives 5.
                    const int segundos = (conf.WebServicesConf().TimeOut() + 999) / 1000;
                    throw EFisDFeExceptionTimeOut(
                        QStringLiteral("Connection Time Out") + kCrLfDFe +
                        QStringLiteral("Sem resposta de %1 em %2 s.").arg(URL).arg(segundos));
                }
                throw;
            }
        }
    } while (retentar);
}

// No step of the base calls this; it suits a TratarResposta that has already extracted
// RespostaServico. The raw answer is added to the error so that the server's own explanation is
// visible.
void TDFeWebService::ConferirRespostaVazia()
{
    if (RespostaServico.isEmpty()) {
        QString texto = QStringLiteral("Erro ao obter resposta do webservice.");
        if (!RespostaSoap.isEmpty())
            texto += kCrLfDFe + RespostaSoap;
        LancarErro(texto);
    }
}

QString TDFeWebService::ObterBaseWsdl()
{
    return owner_.GetNameSpaceURI() + QStringLiteral("/wsdl/");
}

void TDFeWebService::AssinarDadosMsg(const QString &conteudoXML, const QString &docElement,
                                     const QString &infElement, const QString &mensagemErro,
                                     const QString &signatureNode,
                                     const QString &selectionNamespaces, const QString &idSignature)
{
    try {
        // DadosMsg is replaced only when signing succeeds; on failure it keeps its former content.
        DadosMsg = owner_.SSL().AssinarXml(conteudoXML, docElement, infElement, signatureNode,
                                           selectionNamespaces, idSignature);
    } catch (const std::exception &e) {
        // The exception object is not passed on here, so its text is put into the message, below
        // mensagemErro when there is one.
        LancarErro(mensagemErro.isEmpty() ? MensagemExcecao(e)
                                          : mensagemErro + kCrLfDFe + MensagemExcecao(e));
    }
}

// Empty by default, which RegistrarLog ignores: a service logs its result only if it overrides
// this.
QString TDFeWebService::MontarMensagemLog()
{
    return QString();
}

QString TDFeWebService::MontarMensagemErro(const std::exception &)
{
    return QString();
}
