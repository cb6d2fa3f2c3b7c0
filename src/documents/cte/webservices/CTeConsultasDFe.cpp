// The taxpayer register query (its own envelope, Mato Grosso's extra wrapping) and the
// distribution of documents of interest (filed by the shared distribution reader's names).

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/webservices/CTeEventoServicos.h"
#include "documents/nfe/webservices/RespostaSoap.h"

namespace fiscte {

namespace {

// Runs two queries through the shared web service steps: the taxpayer register by state and
// document number, and the distribution of documents of interest. In each, DefinirURL finds the
// address and version, DefinirDadosMsg writes the message with that version, and TratarResposta
// parses the answer into a record the object owns. The register query also swaps the name of the
// data element while the service runs and builds its own envelope. The distribution files the
// received documents before it judges the status.
const QString kWsdlCadastro = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/");

} // namespace

// Register query --------------------------------------------------------------------------------

TCTeConsultaCadastro::TCTeConsultaCadastro(TFisCTe &owner)
    : TCTeWebService(owner), retConsCad_(std::make_unique<TRetConsCad>())
{
}

TCTeConsultaCadastro::~TCTeConsultaCadastro() = default;

void TCTeConsultaCadastro::Clear()
{
    TCTeWebService::Clear();
    StatusCTe = TStatusCTe::scConsultaCadastro;
    ServicoCTe = TServicoWebCTe::swConsultaCadastro;
    NomeArquivoEnvio = QStringLiteral("ped-cad");
    NomeArquivoResposta = QStringLiteral("cad");
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    dhCons = DataHoraNaoInformada();
    cUF = ConfiguracoesCTe().WebServices().UFCodigo();
    // The old record is destroyed here, so a reference to it must not be kept across Clear.
    retConsCad_ = std::make_unique<TRetConsCad>();
}

void TCTeConsultaCadastro::InicializarServico()
{
    TCTeWebService::InicializarServico();
    // Saved after the base call, so that what EncerrarServico puts back is the name the base class
    // works with and not one from before its setup.
    corpoSalvo_ = ElementoDados;
    ElementoDados = QStringLiteral("nfeDadosMsg");
}

void TCTeConsultaCadastro::EncerrarServico()
{
    TCTeWebService::EncerrarServico();
    // An empty saved name means there is nothing to put back, for instance when InicializarServico
    // never ran; ElementoDados then stays as it is.
    if (!corpoSalvo_.isEmpty())
        ElementoDados = corpoSalvo_;
}

void TCTeConsultaCadastro::DefinirURL()
{
    TConfiguracoesCTe &conf = ConfiguracoesCTe();
    ElementoCabecalho = Layout400() ? QString() : QStringLiteral("cteCabecMsg");
    // The default is written into UF itself because DefinirDadosMsg and MontarUFSoap read that
    // member later. It must be filled before the lookup below.
    if (UF.isEmpty())
        UF = conf.WebServices().UF();
    double versao = ConverteVersaoCTeParaNumero(conf.Geral().VersaoDF());
    URL.clear();
    // This lookup is given the namespace and the action as well as the address.
    // DefinirServicoEAction later fills in only what is still empty, except in layout 2.00.
    FisCTe().ObterServicoIni(FisCTe().GetNomeModeloDFe(), UF.trimmed().toUpper(),
                             conf.WebServices().Ambiente(), QStringLiteral("CTeConsultaCadastro"),
                             versao, URL, NamespaceServico, SoapAction);
    VersaoDados = VersaoComPonto(versao);
}

void TCTeConsultaCadastro::DefinirServicoEAction()
{
    // Layout 2.00 uses a fixed namespace whatever the lookup gave, and its action is the namespace
    // itself with no operation name added.
    if (ConfiguracoesCTe().Geral().VersaoDF() == TVersaoCTe::ve200) {
        NamespaceServico = kWsdlCadastro + QStringLiteral("CadConsultaCadastro2");
        SoapAction = NamespaceServico;
        return;
    }
    // The namespace must be settled before the action, since a missing action is built from it:
    // the namespace, then /consultaCadastro.
    if (NamespaceServico.isEmpty())
        NamespaceServico = kWsdlCadastro + QStringLiteral("CadConsultaCadastro4");
    if (SoapAction.isEmpty())
        SoapAction = NamespaceServico + QStringLiteral("/consultaCadastro");
}

void TCTeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad cons;
    cons.UF = UF;
    cons.IE = IE;
    cons.CNPJ = CNPJ;
    cons.CPF = CPF;
    cons.Versao = VersaoDados;
    DadosMsg = cons.GerarXml();
    // MontarEnvelopeSoap adds an nfeDadosMsg of its own, so for MT the element ends up nested
    // twice, the outer one carrying the namespace and the inner one inheriting it. Layout 2.00 is
    // left out of this.
    if (ConfiguracoesCTe().Geral().VersaoDF() != TVersaoCTe::ve200 &&
        UF.trimmed().toUpper() == u"MT")
        DadosMsg = QStringLiteral("<nfeDadosMsg>") + DadosMsg + QStringLiteral("</nfeDadosMsg>");
}

void TCTeConsultaCadastro::MontarEnvelopeSoap()
{
    // AtributosEnvelope has to declare the soap12 prefix used here, or the envelope is not
    // well-formed. DadosMsg goes in as it is, without escaping, because it is markup.
    EnvelopeSoap = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope ") +
                   AtributosEnvelope + QStringLiteral("><soap12:Body><nfeDadosMsg xmlns=\"") +
                   NamespaceServico + QStringLiteral("\">") + DadosMsg +
                   QStringLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
}

QString TCTeConsultaCadastro::MontarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(ConverteSiglaUFParaCodigo(UF)) +
           QStringLiteral("</cUF>");
}

bool TCTeConsultaCadastro::TratarResposta()
{
    // The element around the result has different names, so the three accepted ones are given
    // together.
    ExtrairRespostaServico({QStringLiteral("consultaCadastro2Result"),
                            QStringLiteral("nfeResultMsg"),
                            QStringLiteral("consultaCadastro4Result")});
    // Parses into the object's own record, not a local one, because MontarMensagemLog reads it
    // after this method.
    TRetConsCad &ret = *retConsCad_;
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();
    versao = ret.versao;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    dhCons = ret.dhCons;
    cUF = ret.cUF;
    MensagemServico = xMotivo;
    // Success means 111 or 112. With any other status the fields above are still filled, so the
    // caller can read the reason.
    return cStat == 111 || cStat == 112;
}

QString TCTeConsultaCadastro::MontarMensagemLog()
{
    return MensagemLogConsultaCadastro(*retConsCad_);
}

// Distribution ----------------------------------------------------------------------------------

TDistribuicaoDFe::TDistribuicaoDFe(TFisCTe &owner)
    : TCTeWebService(owner), ret_(std::make_unique<TRetDistDFeInt>(&owner, QStringLiteral("CTe")))
{
}

TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear()
{
    TCTeWebService::Clear();
    StatusCTe = TStatusCTe::scDistribuicaoDFe;
    ServicoCTe = TServicoWebCTe::swDistribuicaoDFe;
    NomeArquivoEnvio = QStringLiteral("con-dist-dfe");
    NomeArquivoResposta = QStringLiteral("dist-dfe");
    // This service has its own data element, set again at each Clear so that a reused object
    // starts from the right name.
    ElementoDados = QStringLiteral("cteDistDFeInteresse");
    ElementoCabecalho.clear();
    // Built with the same arguments as in the constructor; a reference to the former record ends
    // here.
    ret_ = std::make_unique<TRetDistDFeInt>(&FisCTe(), QStringLiteral("CTe"));
    NomesArquivos.clear();
}

void TDistribuicaoDFe::DefinirURL()
{
    TConfiguracoesCTe &conf = ConfiguracoesCTe();
    ElementoCabecalho = Layout400() ? QString() : QStringLiteral("cteCabecMsg");
    double versao = ConverteVersaoCTeParaNumero(conf.Geral().VersaoDF());
    URL.clear();
    // The lookup gets "AN" in the state's place whatever state is configured, so the address does
    // not depend on the configured UF.
    FisCTe().ObterURLEVersaoServico(FisCTe().GetNomeModeloDFe(), QStringLiteral("AN"),
                                    conf.WebServices().Ambiente(),
                                    QStringLiteral("CTeDistribuicaoDFe"), versao, URL);
    VersaoDados = VersaoComPonto(versao);
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    NamespaceServico = ObterBaseWsdl() + QStringLiteral("CTeDistribuicaoDFe");
    SoapAction = NamespaceServico + QStringLiteral("/cteDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    // The writer is told which wrapper, key group and key element to use, which gives the message
    // its CT-e names. VersaoDados must already be set by DefinirURL.
    TDistDFeInt dist(VersaoDados, AtributoNamespace(), QStringLiteral("cteDadosMsg"),
                     QStringLiteral("consChCTe"), QStringLiteral("chCTe"), true);
    dist.tpAmb = ConfiguracoesCTe().WebServices().Ambiente();
    dist.cUFAutor = cUFAutor;
    dist.CNPJCPF = CNPJCPF;
    // The two sequence numbers and the key are trimmed, so spaces around a typed value do not
    // reach the message.
    dist.ultNSU = ultNSU.trimmed();
    dist.NSU = NSU.trimmed();
    dist.chDFe = chCTe.trimmed();
    DadosMsg = dist.GerarXml();
}

bool TDistribuicaoDFe::TratarResposta()
{
    ExtrairRespostaServico({QStringLiteral("cteDistDFeInteresseResult")});
    ret_->XmlRetorno = RespostaServico;
    ret_->LerXml();
    TArquivosConfCTe &arquivos = ConfiguracoesCTe().Arquivos();
    QString erro;
    // Runs before the status is tested. The names of the filed documents go into NomesArquivos,
    // and a failure comes back in erro.
    ArquivarDocumentosDistribuidos(FisCTe(), *ret_, arquivos.EmissaoPathCTe, arquivos.Salvar, true,
                                   NomesArquivos, erro);
    MensagemServico = ret_->xMotivo;
    // A failed save is no success, also when the log handler took the failure.
    if (!erro.isEmpty()) {
        MensagemServico = erro;
        return false;
    }
    // For example, 138 with every file saved gives true, while 138 with a failed save has already
    // returned false above with the error as its message.
    return ret_->cStat == 137 || ret_->cStat == 138;
}

QString TDistribuicaoDFe::MontarMensagemLog()
{
    // The eight values are filled in by one call, so a percent sign in the authority's text cannot
    // be mistaken for a marker.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4 \r\nStatus Descrição: %5 \r\nResposta: %6 \r\n"
                          "Último NSU: %7 \r\nMáximo NSU: %8 \r\n")
        .arg(ret_->versao, ConverteTipoAmbienteParaStr(ret_->tpAmb), ret_->verAplic,
             QString::number(ret_->cStat), ret_->xMotivo, DataHoraLogNFe(ret_->dhResp),
             ret_->ultNSU, ret_->maxNSU);
}

QString TDistribuicaoDFe::MontarMensagemErro(const std::exception &)
{
    // The exception is not used: the caller gets this fixed text whatever the cause was.
    return QStringLiteral(
        "WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace fiscte
