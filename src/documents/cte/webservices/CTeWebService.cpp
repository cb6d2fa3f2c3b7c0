// The CT-e base of the SOAP template, the service status, the generic sender and the container.

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeException.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/ConsStatServ.h"
#include "documents/cte/webservices/CTeWebServices.h"
#include "documents/nfe/webservices/RespostaSoap.h"

namespace fiscte {

namespace {

QString CodigoAmbiente(TFisTipoAmbiente a)
{
    return a == TFisTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2");
}

} // namespace

// Base ------------------------------------------------------------------------------------------

TCTeWebService::TCTeWebService(TFisCTe &owner) : TDFeWebService(owner), cte_(owner)
{
    ElementoCabecalho = QStringLiteral("cteCabecMsg");
    ElementoDados = QStringLiteral("cteDadosMsg");
}

void TCTeWebService::Clear()
{
    TDFeWebService::Clear();
    StatusCTe = TStatusCTe::scInativo;
    cte_.SSL().SetUseCertificateHTTP(true);
}

void TCTeWebService::InicializarServico()
{
    TDFeWebService::InicializarServico();
    cte_.AlterarStatus(StatusCTe);
}

bool TCTeWebService::Layout400()
{
    return ConfiguracoesCTe().Geral().VersaoDF() > TVersaoCTe::ve300;
}

void TCTeWebService::DefinirURL()
{
    VersaoDados.clear();
    URL.clear();
    double versao = 0;
    URL = cte_.ObterURLServico(ServicoCTe, versao);
    VersaoDados = VersaoComPonto(versao);
    ElementoCabecalho = Layout400() ? QString() : QStringLiteral("cteCabecMsg");
}

QString TCTeWebService::GerarVersaoDadosSoap()
{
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
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    dhRecbto = DataHoraNaoInformada();
    TMed = 0;
    dhRetorno = DataHoraNaoInformada();
    xObs.clear();
    tpAmb = ConfiguracoesCTe().WebServices().Ambiente();
    cUF = ConfiguracoesCTe().WebServices().UFCodigo();
}

void TCTeStatusServico::DefinirServicoEAction()
{
    NamespaceServico = ObterBaseWsdl() + (Layout400() ? QStringLiteral("CTeStatusServicoV4")
                                                      : QStringLiteral("CteStatusServico"));
    SoapAction = NamespaceServico + QStringLiteral("/cteStatusServicoCT");
}

void TCTeStatusServico::DefinirDadosMsg()
{
    const bool layout400 = Layout400();
    TConsStatServ cons(VersaoDados, AtributoNamespace(),
                       layout400 ? QStringLiteral("CTe") : QStringLiteral("Cte"), layout400);
    cons.tpAmb = ConfiguracoesCTe().WebServices().Ambiente();
    cons.cUF = ConfiguracoesCTe().WebServices().UFCodigo();
    DadosMsg = cons.GerarXml();
}

bool TCTeStatusServico::TratarResposta()
{
    ExtrairRespostaServico({QStringLiteral("cteStatusServicoCTResult")});
    RespostaServico.replace(QStringLiteral("retConsStatServCte"),
                            QStringLiteral("retConsStatServCTe"));
    TRetConsStatServ ret{QStringLiteral("CTe")};
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();
    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    dhRecbto = ret.dhRecbto;
    TMed = ret.tMed;
    dhRetorno = ret.dhRetorno;
    xObs = ret.xObs;
    MensagemServico = xMotivo + kCrLfDFe + xObs;
    TWebServicesConf &ws = ConfiguracoesCTe().WebServices();
    if (ws.AjustaAguardaConsultaRet)
        ws.AguardarConsultaRet = quint32(qMax(0, TMed)) * 1000;
    return cStat == 107 || cStat == 113;
}

QString TCTeStatusServico::MontarMensagemLog()
{
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2\r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4\r\nStatus Descrição: %5\r\nUF: %6\r\n"
                          "Recebimento: %7\r\nTempo Médio: %8\r\nRetorno: %9\r\n")
               .arg(versao, CodigoAmbiente(tpAmb), verAplic, QString::number(cStat), xMotivo,
                    ConverteCodigoUFParaSigla(cUF), DataHoraLogNFe(dhRecbto), QString::number(TMed),
                    DataHoraLogNFe(dhRetorno)) +
           QStringLiteral("Observação: %1\r\n").arg(xObs);
}

QString TCTeStatusServico::MontarMensagemErro(const std::exception &)
{
    return QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente "
                          "novamente.");
}

// Generic sender --------------------------------------------------------------------------------

TCTeEnvioWebService::TCTeEnvioWebService(TFisCTe &owner) : TCTeWebService(owner)
{
    StatusCTe = TStatusCTe::scEnvioWebService;
}

void TCTeEnvioWebService::Clear()
{
    TCTeWebService::Clear();
    StatusCTe = TStatusCTe::scEnvioWebService;
    VersaoEnvio.clear();
}

void TCTeEnvioWebService::DefinirURL()
{
    URL = URLEnvio;
}

void TCTeEnvioWebService::DefinirServicoEAction()
{
    NamespaceServico = SoapAction;
}

void TCTeEnvioWebService::DefinirDadosMsg()
{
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
    return true;
}

QString TCTeEnvioWebService::MontarMensagemErro(const std::exception &)
{
    return MensagemErroEnvio(NamespaceServico);
}

// Container -------------------------------------------------------------------------------------

TWebServices::TWebServices(TFisCTe *owner) : owner_(owner)
{
    statusServico_ = std::make_unique<TCTeStatusServico>(*owner);
    envioWebService_ = std::make_unique<TCTeEnvioWebService>(*owner);
}

TWebServices::~TWebServices()
{
    // Freed in the order they were made.
    statusServico_.reset();
    recepcao_.reset();
    retRecepcao_.reset();
    envioWebService_.reset();
}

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
    retRecepcao_->Clear();
    recepcao_->Lote = lote;
    recepcao_->Sincrono = sincrono;
    if (!recepcao_->Executar())
        owner_->LancarErro(recepcao_->MensagemServico);
    // The service may turn a synchronous sending into a batch one (and back) by layout.
    if (recepcao_->Sincrono && (recepcao_->Recibo.trimmed().isEmpty() || recepcao_->cStat != 103))
        return true;
    retRecepcao_->Recibo = recepcao_->Recibo.trimmed();
    if (!retRecepcao_->Executar())
        owner_->LancarErro(retRecepcao_->MensagemServico);
    return true;
}

bool TWebServices::EnviarLoteOS(const QString &lote)
{
    ConferirRecepcao();
    recepcao_->Clear();
    retRecepcao_->Clear();
    recepcao_->Lote = lote;
    if (!recepcao_->Executar())
        owner_->LancarErro(recepcao_->MensagemServico);
    return true;
}

} // namespace fiscte
