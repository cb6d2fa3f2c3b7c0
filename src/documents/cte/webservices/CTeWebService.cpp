// The CT-e base of the SOAP template, the service status, the generic sender and the container.

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeException.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisXmlReader.h"
#include "documents/core/nfe_model/ConsStatServ.h"
#include "documents/cte/webservices/CTeConsultaInutilizacao.h"
#include "documents/cte/webservices/CTeEventoServicos.h"
#include "documents/cte/webservices/CTeWebServices.h"
#include "documents/nfe/webservices/RespostaSoap.h"

namespace fiscte {

// Base ------------------------------------------------------------------------------------------

TCTeWebService::TCTeWebService(TFisCTe &owner) : TDFeWebService(owner), cte_(owner)
{
    ElementoCabecalho = QStringLiteral("cteCabecMsg");
    ElementoDados = QStringLiteral("cteDadosMsg");
}

void TCTeWebService::Clear()
{
    // The base runs first and the fields follow, and derived services keep the same order: each
    // calls this Clear and only then sets its own StatusCTe, which would otherwise be left at
    // scInativo.
    TDFeWebService::Clear();
    StatusCTe = TStatusCTe::scInativo;
    cte_.SSL().SetUseCertificateHTTP(true);
}

void TCTeWebService::InicializarServico()
{
    TDFeWebService::InicializarServico();
    // StatusCTe must hold the service's own value by now, because this is where it reaches the
    // component; EncerrarServico later sets scInativo outright instead of restoring an earlier
    // status.
    cte_.AlterarStatus(StatusCTe);
}

bool TCTeWebService::Layout400()
{
    // Relies on the enumerators being in version order: ve300 gives false, ve400 gives true.
    return ConfiguracoesCTe().Geral().VersaoDF() > TVersaoCTe::ve300;
}

void TCTeWebService::DefinirURL()
{
    VersaoDados.clear();
    URL.clear();
    double versao = 0;
    // ServicoCTe selects the address, and the same lookup yields the version that goes into
    // VersaoDados, so both come from one entry.
    URL = cte_.ObterURLServico(ServicoCTe, versao);
    VersaoDados = VersaoComPonto(versao);
    // Decided again on every call, so an object reused after VersaoDF changes follows the new
    // layout: ve300 gives "cteCabecMsg", ve400 an empty name.
    ElementoCabecalho = Layout400() ? QString() : QStringLiteral("cteCabecMsg");
}

QString TCTeWebService::GerarVersaoDadosSoap()
{
    // DefinirURL normally has filled VersaoDados; the lookup is a fallback, and its result is kept
    // for later readers of the field.
    if (VersaoDados.isEmpty())
        VersaoDados = cte_.LerVersaoServico(ServicoCTe);
    return QStringLiteral("<versaoDados>") + VersaoDados + QStringLiteral("</versaoDados>");
}

void TCTeWebService::EncerrarServico()
{
    cte_.AlterarStatus(TStatusCTe::scInativo);
}

QString TCTeWebService::AtributoNamespace()
{
    return QStringLiteral("xmlns=\"") + NamespaceCTe() + u'"';
}

void TCTeWebService::ExtrairRespostaServico(const QStringList &elementos)
{
    RespostaServico = ConteudoElementoSoap(RespostaSoap, elementos);
    // Parsed as received; only a result that holds the answer as escaped text rather than as
    // elements is decoded, once.
    if (RespostaServico.startsWith(QStringLiteral("&lt;")))
        RespostaServico = TFisXmlReader::DecodificarEntidades(RespostaServico);
    // Checked after the decoding, on the same text that the derived services go on to parse.
    ConferirRespostaVazia();
}

// Service status --------------------------------------------------------------------------------

void TCTeStatusServico::Clear()
{
    TCTeWebService::Clear();
    StatusCTe = TStatusCTe::scStatusServico;
    ServicoCTe = TServicoWebCTe::swStatusServico;
    NomeArquivoEnvio = QStringLiteral("ped-sta");
    NomeArquivoResposta = QStringLiteral("sta");
    LimparRespostaStatus(ConfiguracoesCTe().WebServices());
}

void TCTeStatusServico::DefinirServicoEAction()
{
    // The service name differs in letter case as well as suffix: "CTeStatusServicoV4" from 4.00,
    // "CteStatusServico" before. The operation "/cteStatusServicoCT" is common to both.
    NamespaceServico = ObterBaseWsdl() + (Layout400() ? QStringLiteral("CTeStatusServicoV4")
                                                      : QStringLiteral("CteStatusServico"));
    SoapAction = NamespaceServico + QStringLiteral("/cteStatusServicoCT");
}

void TCTeStatusServico::DefinirDadosMsg()
{
    const bool layout400 = Layout400();
    // Uses the VersaoDados that DefinirURL sets, so the address has to be resolved before the
    // message is built.
    TConsStatServ cons(VersaoDados, AtributoNamespace(),
                       layout400 ? QStringLiteral("CTe") : QStringLiteral("Cte"), layout400);
    cons.tpAmb = ConfiguracoesCTe().WebServices().Ambiente();
    cons.cUF = ConfiguracoesCTe().WebServices().UFCodigo();
    DadosMsg = cons.GerarXml();
}

bool TCTeStatusServico::TratarResposta()
{
    ExtrairRespostaServico({QStringLiteral("cteStatusServicoCTResult")});
    // Brings the "Cte" spelling of the answer's root to the "CTe" that the reader below is built
    // with. Opening and closing tags both change; an answer already spelled "CTe" passes through
    // untouched.
    RespostaServico.replace(QStringLiteral("retConsStatServCte"),
                            QStringLiteral("retConsStatServCTe"));
    TRetConsStatServ ret{QStringLiteral("CTe")};
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();
    // Has to run before the return, which tests this service's cStat and not a field of ret.
    MensagemServico = LerRespostaStatus(ret, ConfiguracoesCTe().WebServices());
    return cStat == 107 || cStat == 113;
}

QString TCTeStatusServico::MontarMensagemLog()
{
    return MensagemLogStatus();
}

QString TCTeStatusServico::MontarMensagemErro(const std::exception &)
{
    return MensagemErroStatus();
}

// Generic sender --------------------------------------------------------------------------------

TCTeEnvioWebService::TCTeEnvioWebService(TFisCTe &owner) : TCTeWebService(owner)
{
    StatusCTe = TStatusCTe::scEnvioWebService;
}

// DadosEnvio and URLEnvio are not emptied here; the caller replaces them for each message.
void TCTeEnvioWebService::Clear()
{
    TCTeWebService::Clear();
    StatusCTe = TStatusCTe::scEnvioWebService;
    VersaoEnvio.clear();
}

void TCTeEnvioWebService::DefinirURL()
{
    // No lookup by service or layout: unlike the base, this leaves VersaoDados and
    // ElementoCabecalho as they are.
    URL = URLEnvio;
}

void TCTeEnvioWebService::DefinirServicoEAction()
{
    // The caller's SoapAction serves whole as the namespace too, and MontarMensagemErro reports
    // it, so it must be set before the call.
    NamespaceServico = SoapAction;
}

void TCTeEnvioWebService::DefinirDadosMsg()
{
    // Must precede GerarVersaoDadosSoap, which writes this value with no fallback: an empty
    // version gives "<versaoDados></versaoDados>".
    VersaoEnvio = VersaoDaMensagem(DadosEnvio);
    DadosMsg = DadosEnvio;
}

QString TCTeEnvioWebService::GerarVersaoDadosSoap()
{
    return QStringLiteral("<versaoDados>") + VersaoEnvio + QStringLiteral("</versaoDados>");
}

bool TCTeEnvioWebService::TratarResposta()
{
    RespostaServico = CorpoSoap12(RespostaSoap);
    // The answer's status is not interpreted, so true does not mean that the authority accepted
    // the message; the caller reads RespostaServico.
    return true;
}

QString TCTeEnvioWebService::MontarMensagemErro(const std::exception &)
{
    return MensagemErroEnvio(NamespaceServico);
}

// Container -------------------------------------------------------------------------------------

TWebServices::TWebServices(TFisCTe *owner) : owner_(owner)
{
    // The owner is dereferenced from here on, so it must not be null.
    statusServico_ = std::make_unique<TCTeStatusServico>(*owner);
    recepcao_ = std::make_unique<TCTeRecepcao>(*owner);
    retRecepcao_ = std::make_unique<TCTeRetRecepcao>(*owner);
    recibo_ = std::make_unique<TCTeRecibo>(*owner);
    envioWebService_ = std::make_unique<TCTeEnvioWebService>(*owner);
    // Conhecimentos here and EventoCTe below are read during construction, so the owner must have
    // both lists before it creates this container.
    consulta_ = std::make_unique<TCTeConsulta>(*owner, owner->Conhecimentos());
    inutilizacao_ = std::make_unique<TCTeInutilizacao>(*owner);
    envEvento_ = std::make_unique<TCTeEnvEvento>(*owner, owner->EventoCTe());
    consultaCadastro_ = std::make_unique<TCTeConsultaCadastro>(*owner);
    distribuicaoDFe_ = std::make_unique<TDistribuicaoDFe>(*owner);
}

// Defined here because the header only forward-declares several of the held classes, and
// unique_ptr needs the complete type to delete its object.
TWebServices::~TWebServices()
{
    // Freed in the order they were made.
    statusServico_.reset();
    recepcao_.reset();
    retRecepcao_.reset();
    recibo_.reset();
    envioWebService_.reset();
    envEvento_.reset();
    consultaCadastro_.reset();
    distribuicaoDFe_.reset();
}

// Takes ownership and destroys the previous pair, so pointers obtained earlier from Recepcao() or
// RetRecepcao() dangle. Null is accepted, and the next sending then raises the exception of
// ConferirRecepcao.
void TWebServices::DefinirRecepcao(std::unique_ptr<TCTeServicoRecepcao> recepcao,
                                   std::unique_ptr<TCTeServicoRetRecepcao> retRecepcao)
{
    recepcao_ = std::move(recepcao);
    retRecepcao_ = std::move(retRecepcao);
}

void TWebServices::ConferirRecepcao()
{
    if (!recepcao_)
        throw EFisDFeException(QStringLiteral("Função ainda não disponível: TCTeRecepcao"));
    if (!retRecepcao_)
        throw EFisDFeException(QStringLiteral("Função ainda não disponível: TCTeRetRecepcao"));
}

bool TWebServices::EnviarLote(const QString &lote, bool sincrono)
{
    ConferirRecepcao();
    recepcao_->Clear();
    // Done before sending: clearing the default receipt service strips the previous answer's
    // protocols from their documents, and the new call may put protocols into the same ones.
    retRecepcao_->Clear();
    recepcao_->Lote = lote;
    recepcao_->Sincrono = sincrono;
    // A false result relies on LancarErro to raise; the steps below assume that the sending
    // succeeded.
    if (!recepcao_->Executar())
        owner_->LancarErro(recepcao_->MensagemServico);
    // The service may turn a synchronous sending into a batch one (and back) by layout.
    if (recepcao_->Sincrono && (recepcao_->Recibo.trimmed().isEmpty() || recepcao_->cStat != 103))
        return true;
    // Reached by every batch sending, and by a synchronous one only with cStat 103 and a receipt:
    // cStat 100, or 103 with a blank receipt, has already returned.
    retRecepcao_->Recibo = recepcao_->Recibo.trimmed();
    if (!retRecepcao_->Executar())
        owner_->LancarErro(retRecepcao_->MensagemServico);
    return true;
}

bool TWebServices::EnviarLoteOS(const QString &lote)
{
    // Demands the receipt service as well, although this path only clears it and never queries.
    ConferirRecepcao();
    recepcao_->Clear();
    retRecepcao_->Clear();
    recepcao_->Lote = lote;
    if (!recepcao_->Executar())
        owner_->LancarErro(recepcao_->MensagemServico);
    return true;
}

} // namespace fiscte
