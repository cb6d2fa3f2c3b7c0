// Number voiding, the taxpayer register query, the NFC-e CSC administration and the national
// document distribution.

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/webservices/NFeRespostaSoap.h"
#include "documents/nfe/webservices/NFeWebServices.h"

#include <QFileInfo>

namespace {

// Written once at the start of the voiding document. Request and reply lose their own declarations
// before they are joined, because XML allows one only at the very beginning.
const QString kDeclaracaoUtf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// The IBGE code of a two-letter UF (upper or lower case); 0 when it is none.
int CodigoDaSiglaUF(const QString &sigla)
{
    const QString uf = sigla.trimmed().toUpper();
    // Looks the code up in reverse by converting each number in the range and comparing the
    // letters, so sp with blanks around it still gives 35. The empty test keeps a blank UF from
    // matching a number whose conversion may also be empty.
    for (int codigo = 11; codigo <= 53; ++codigo) {
        if (!uf.isEmpty() && ConverteCodigoUFParaSigla(codigo) == uf)
            return codigo;
    }
    return 0;
}

} // namespace

// Number voiding ---------------------------------------------------------------------------------

void TNFeInutilizacao::Clear()
{
    // The base class goes first so that the values below have the last word. Reply fields are
    // emptied and the environment and state return to the configured ones; the number range, year,
    // CNPJ and justification are not touched here.
    TNFeWebService::Clear();
    EstadoServico = TEstadoServicoNFe::stNFeInutilizacao;
    TipoServico = TServicoNFe::snInutilizacao;
    NomeArquivoEnvio = QStringLiteral("ped-inu");
    NomeArquivoResposta = QStringLiteral("inu");
    verAplic.clear();
    xMotivo.clear();
    versao.clear();
    Protocolo.clear();
    XmlProcInutNFe.clear();
    cStat = 0;
    dhRecbto = DataHoraNaoInformada();
    tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
}

void TNFeInutilizacao::DefinirURL()
{
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    bool ok = false;
    // The model is checked before the address is looked up, so a number that stands for no known
    // model stops the send with a clear message.
    const TfisModeloDF modelo = ConverteStrParaModeloDF(ok, QString::number(Modelo));
    if (!ok)
        throw EFisNFeException(QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    LerEnderecoServico(ConverteModeloDFParaPrefixo(modelo), conf.WebServices().UF(),
                       conf.WebServices().Ambiente(), QStringLiteral("NfeInutilizacao"));
}

void TNFeInutilizacao::DefinirServicoEAction()
{
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    const TfisVersaoDF layout = conf.Geral().VersaoDF();
    // For state code 29, layout 3.10, model 55 and normal emission the service name has no version
    // number. All the conditions must hold: the same request with model 65 takes the common names
    // at the end of the method.
    if (layout < TfisVersaoDF::ve400 && conf.WebServices().UFCodigo() == 29 && Modelo == 55 &&
        layout == TfisVersaoDF::ve310 && conf.Geral().FormaEmissao() == TFisTipoEmissao::teNormal) {
        // A namespace already set is kept, and the SOAP action is derived from whichever one is in
        // use, so this order matters.
        if (NamespaceServico.isEmpty())
            NamespaceServico = ObterBaseWsdl() + QStringLiteral("NfeInutilizacao");
        SoapAction = NamespaceServico + QStringLiteral("/NfeInutilizacao");
        return;
    }
    DefinirNomesServico(layout, QStringLiteral("NfeInutilizacao2"), QString(),
                        QStringLiteral("NFeInutilizacao4"), QStringLiteral("/nfeInutilizacaoNF"));
}

// Copies the request fields into the component's shared voiding object, generates and signs its
// XML, and leaves the signed text in DadosMsg. TratarResposta later joins that same text with the
// reply.
void TNFeInutilizacao::DefinirDadosMsg()
{
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    // The component's request: the voiding print reads it (and its reply) afterwards.
    TinutNFe &inut = FisNFe().InutNFe();
    // The object is shared between sends, so the signature and reply of an earlier voiding are
    // dropped before the new data goes in.
    inut.Signature = TSignature();
    inut.RetInutNFe = TRetInutNFe();
    inut.tpAmb = conf.WebServices().Ambiente();
    inut.cUF = conf.WebServices().UFCodigo();
    inut.ano = Ano;
    inut.CNPJ = CNPJ;
    inut.mod = Modelo;
    inut.serie = Serie;
    inut.nNFIni = NumeroInicial;
    inut.nNFFin = NumeroFinal;
    inut.xJust = Justificativa;
    inut.versao = VersaoDados;
    AssinarDadosMsg(inut.GerarXml(), QStringLiteral("inutNFe"), QStringLiteral("infInut"),
                    QStringLiteral("Falha ao assinar Inutilização Nota Fiscal Eletrônica "));
    // Nothing in this method assigns the Id, so it is read after the XML has been generated.
    // MontarPrefixoArquivo takes the file name from it.
    ID = inut.Id;
}

void TNFeInutilizacao::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeInutilizacao2Soap12"));
}

// Copies the reply to the fields and to the component's voiding object, then builds and stores the
// joined document. The result is true for status 102 alone, and only if a requested save
// succeeded.
bool TNFeInutilizacao::TratarResposta()
{
    ExtrairRespostaServico({QStringLiteral("nfeInutilizacaoNF2Result"),
                            QStringLiteral("nfeInutilizacaoNFResult"),
                            QStringLiteral("nfeResultMsg")});
    TRetInutNFe ret;
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();
    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    dhRecbto = ret.dhRecbto;
    Protocolo = ret.nProt;
    MensagemServico = xMotivo;
    FisNFe().InutNFe().RetInutNFe = ret;

    // Status 563 also gets the joined document and its file, although the method still returns
    // false for it at the end.
    if (cStat == 102 || cStat == 563) {
        // Request and reply side by side, without the declarations signing may have left.
        XmlProcInutNFe = kDeclaracaoUtf8 + QStringLiteral("<ProcInutNFe versao=\"") + VersaoDados +
                         QStringLiteral("\" ") + AtributoNamespace() + u'>' +
                         SemDeclaracaoXml(DadosMsg) + SemDeclaracaoXml(RespostaServico) +
                         QStringLiteral("</ProcInutNFe>");
        TArquivosConfNFe &arquivos = ConfiguracoesNFe().Arquivos();
        bool ok = false;
        const TfisModeloDF modelo = ConverteStrParaModeloDF(ok, QString::number(Modelo));
        const QString pasta = PastaServicoComBarra(
            arquivos.GetPathInu(arquivos.SepararPorCNPJ ? CNPJ : QString(), QString(),
                                ConverteModeloDFParaPrefixo(modelo)));
        // The name is set even when saving is turned off, so a filled NomeArquivo does not prove
        // that a file exists. XmlProcInutNFe holds the document in both cases.
        NomeArquivo = pasta + MontarPrefixoArquivo() + QStringLiteral("-procInutNFe.xml");
        QString erro;
        // The full path is already in the name, so the folder argument stays empty. A failed write
        // replaces the authority's message with the error and returns false even for status 102,
        // while the fields read from the reply keep their values.
        if (arquivos.Salvar &&
            !FisNFe().GravarArquivoXml(NomeArquivo, XmlProcInutNFe, QString(), true, &erro)) {
            MensagemServico = erro;
            return false;
        }
    }
    return cStat == 102;
}

QString TNFeInutilizacao::MontarMensagemLog()
{
    // The values are those TratarResposta copied from the reply; before a reply they are the ones
    // Clear left. The state code is shown as letters, for example 35 as SP.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4 \r\nStatus Descrição: %5 \r\nUF: %6 \r\n"
                          "Recebimento: %7 \r\n")
        .arg(versao, CodigoAmbiente(tpAmb), verAplic, QString::number(cStat), xMotivo,
             ConverteCodigoUFParaSigla(cUF), DataHoraLogNFe(dhRecbto));
}

QString TNFeInutilizacao::MontarPrefixoArquivo()
{
    // The Id's digits: a file name never holds anything else.
    return SomenteNumeros(ID);
}

// Taxpayer register query ------------------------------------------------------------------------

TNFeConsultaCadastro::TNFeConsultaCadastro(TFisNFe &owner)
    : TNFeWebService(owner), retConsCad_(std::make_unique<TRetConsCad>())
{
}

TNFeConsultaCadastro::~TNFeConsultaCadastro() = default;

// Besides the usual reset, this replaces the reply object, so entries of an earlier query cannot
// show up in the next one. The UF being queried is not cleared here, while cUF returns to the
// configured state.
void TNFeConsultaCadastro::Clear()
{
    TNFeWebService::Clear();
    EstadoServico = TEstadoServicoNFe::stNFeCadastro;
    TipoServico = TServicoNFe::snConsultaCadastro;
    NomeArquivoEnvio = QStringLiteral("ped-cad");
    NomeArquivoResposta = QStringLiteral("cad");
    verAplic.clear();
    xMotivo.clear();
    versao.clear();
    cStat = 0;
    dhCons = DataHoraNaoInformada();
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    retConsCad_ = std::make_unique<TRetConsCad>();
}

// Tells whether the query needs the other body shape used for MT under layout 4.00.
// InicializarServico uses it to rename the body element and DefinirDadosMsg to wrap the message,
// and the two changes belong together.
bool TNFeConsultaCadastro::CorpoMatoGrosso()
{
    return ConfiguracoesNFe().Geral().VersaoDF() == TfisVersaoDF::ve400 &&
           UF.trimmed().toUpper() == u"MT";
}

void TNFeConsultaCadastro::InicializarServico()
{
    TNFeWebService::InicializarServico();
    // The current element name is kept so that EncerrarServico can put it back. Without that, a
    // query for MT would leave its name behind for the next query to another state.
    corpoSalvo_ = ElementoDados;
    if (CorpoMatoGrosso())
        ElementoDados = QStringLiteral("consultaCadastro");
}

void TNFeConsultaCadastro::EncerrarServico()
{
    TNFeWebService::EncerrarServico();
    // An empty saved name means there is nothing to put back, and the current one stays.
    if (!corpoSalvo_.isEmpty())
        ElementoDados = corpoSalvo_;
}

void TNFeConsultaCadastro::DefinirURL()
{
    TConfiguracoesNFe &conf = ConfiguracoesNFe();
    // The configured state is written into the field itself, not just used for the address.
    // DefinirDadosMsg and MontarUFSoap read the field as well, so with an empty UF this has to run
    // before them.
    if (UF.isEmpty())
        UF = conf.WebServices().UF();
    LerEnderecoServico(FisNFe().GetNomeModeloDFe(), UF.trimmed().toUpper(),
                       conf.WebServices().Ambiente(), QStringLiteral("NfeConsultaCadastro"));
}

void TNFeConsultaCadastro::DefinirServicoEAction()
{
    DefinirNomesServico(
        ConfiguracoesNFe().Geral().VersaoDF(), QStringLiteral("CadConsultaCadastro2"), QString(),
        QStringLiteral("CadConsultaCadastro4"), QStringLiteral("/consultaCadastro"));
}

void TNFeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad cons;
    // The state registration, CNPJ and CPF are handed over as they stand; this method neither
    // checks them nor chooses between them.
    cons.UF = UF;
    cons.IE = IE;
    cons.CNPJ = CNPJ;
    cons.CPF = CPF;
    cons.Versao = VersaoDados;
    DadosMsg = cons.GerarXml();
    // For MT the body element is consultaCadastro, so the usual nfeDadosMsg element has to be
    // supplied inside the message.
    if (CorpoMatoGrosso())
        DadosMsg = QStringLiteral("<nfeDadosMsg>") + DadosMsg + QStringLiteral("</nfeDadosMsg>");
}

void TNFeConsultaCadastro::DefinirParamsIntegrador()
{
    TNFeWebService::DefinirParamsIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("CadConsultaCadastro2Soap12"));
}

bool TNFeConsultaCadastro::TratarResposta()
{
    ExtrairRespostaServico(
        {QStringLiteral("consultaCadastroResult"), QStringLiteral("consultaCadastro2Result"),
         QStringLiteral("nfeResultMsg"), QStringLiteral("consultaCadastro4Result")});
    // The reply is read into the member object, so the full result stays available to the log and
    // to the caller after this method returns.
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
    // Both statuses count as a completed query; with any other the fields are still filled, but
    // the call reports failure.
    return cStat == 111 || cStat == 112;
}

// Builds the text from the reply it is given and from no other state, so it works for any
// TRetConsCad and not just for the one held by this class.
QString MensagemLogConsultaCadastro(const TRetConsCad &ret)
{
    return QStringLiteral("Versão Layout: %1 \r\nVersão Aplicativo: %2 \r\nStatus Código: %3 \r\n"
                          "Status Descrição: %4 \r\nUF: %5 \r\nConsulta: %6 \r\n")
        .arg(ret.versao, ret.verAplic, QString::number(ret.cStat), ret.xMotivo,
             ConverteCodigoUFParaSigla(ret.cUF), DataHoraLogNFe(ret.dhCons));
}

QString TNFeConsultaCadastro::MontarMensagemLog()
{
    return MensagemLogConsultaCadastro(*retConsCad_);
}

QString TNFeConsultaCadastro::MontarUFSoap()
{
    // The header carries the number of the queried state, not cUF, which holds the configured or
    // the answered one. A UF of mt gives 51, and letters that match no state give 0 without an
    // error.
    return QStringLiteral("<cUF>") + QString::number(CodigoDaSiglaUF(UF)) +
           QStringLiteral("</cUF>");
}

// NFC-e CSC administration -----------------------------------------------------------------------

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TFisNFe &owner)
    : TNFeWebService(owner), ret_(std::make_unique<TRetAdmCSCNFCe>())
{
}

TAdministrarCSCNFCe::~TAdministrarCSCNFCe() = default;

// Resets the service identity and the reply. The operation and the CSC data set by the caller are
// not touched here.
void TAdministrarCSCNFCe::Clear()
{
    TNFeWebService::Clear();
    EstadoServico = TEstadoServicoNFe::stAdmCSCNFCe;
    TipoServico = TServicoNFe::snAdministrarCSC;
    NomeArquivoEnvio = QStringLiteral("ped-csc");
    NomeArquivoResposta = QStringLiteral("csc");
    ret_ = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::InicializarServico()
{
    // The base call has to come first, as it may set the header element that is then replaced
    // here.
    TNFeWebService::InicializarServico();
    // This service sends its SOAP header under every layout.
    ElementoCabecalho = QStringLiteral("nfeCabecMsg");
}

void TAdministrarCSCNFCe::DefinirServicoEAction()
{
    // The names are fixed, with no choice by layout version as in the voiding and the register
    // query. The action is built from the namespace, so the namespace is set first.
    NamespaceServico = ObterBaseWsdl() + QStringLiteral("CscNFCe");
    SoapAction = NamespaceServico + QStringLiteral("/admCscNFCe");
}

void TAdministrarCSCNFCe::DefinirDadosMsg()
{
    TAdmCSCNFCe adm;
    adm.versao = VersaoDados;
    // The environment is taken from the configuration at the moment of sending, while the
    // operation and the CSC data come from the fields the caller filled.
    adm.tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    adm.indOp = indOp;
    adm.raizCNPJ = RaizCNPJ;
    adm.idCsc = idCsc;
    adm.codigoCsc = codigoCsc;
    DadosMsg = adm.GerarXml();
}

bool TAdministrarCSCNFCe::TratarResposta()
{
    ExtrairRespostaServico({QStringLiteral("admCscNFCeResult"), QStringLiteral("nfeResultMsg")});
    ret_->XmlRetorno = RespostaServico;
    ret_->LerXml();
    MensagemServico = ret_->xMotivo;
    // Both ends of the range are included: 150 and 153 are successes, 149 and 154 are not.
    return ret_->cStat >= 150 && ret_->cStat <= 153;
}

QString TAdministrarCSCNFCe::MontarMensagemLog()
{
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nStatus Código: %3 \r\n"
                          "Status Descrição: %4 \r\n")
        .arg(ret_->versao, CodigoAmbiente(ret_->tpAmb), QString::number(ret_->cStat),
             ret_->xMotivo);
}

// The exception is ignored on purpose of the signature alone: the parameter has no name, and the
// same text is returned for whatever failed.
QString TAdministrarCSCNFCe::MontarMensagemErro(const std::exception &)
{
    return QStringLiteral(
        "WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.");
}

// Document distribution --------------------------------------------------------------------------

bool ArquivarDocumentosDistribuidos(TFisDFe &dfe, TRetDistDFeInt &ret, bool porEmissao, bool salvar,
                                    bool salvarEventos, QStringList &nomes, QString &erro)
{
    using S = TSchemaDFe;
    // Goes through the distributed documents, picks a folder by kind and date, records the full
    // path in the document and in nomes, and writes the file if asked to. The result depends on
    // erro alone, so callers should pass it in empty.
    TArquivosConf &arquivos = dfe.Configuracoes().ArquivosConf();
    for (int i = 0; i < ret.docZip.Count(); ++i) {
        TdocZipCollectionItem &doc = *ret.docZip.Items(i);
        // The reply names a document by its kind (digits only), or leaves it unnamed.
        const QString nome = QFileInfo(doc.NomeArq).fileName();
        // A document without content or name is skipped before its NomeArq is touched. The name
        // tested here has already lost any folder part, so the file lands directly in the folder
        // chosen below.
        if (doc.XML.isEmpty() || nome.isEmpty())
            continue;
        QDateTime data = QDateTime::currentDateTime();
        if (porEmissao) {
            // The date comes from the first source that has one: the document summary, the event
            // summary, then the processed event. A processed event with just its own date fails
            // the first two tests and takes the third. If none has a date, the not-informed value
            // goes on to the folder lookup.
            data = doc.resDFe.dhEmi;
            if (data == DataHoraNaoInformada())
                data = doc.resEvento.dhEvento;
            if (data == DataHoraNaoInformada())
                data = doc.procEvento.dhEvento;
        }
        // Starts as true and is turned off for the document kinds, because the save test below
        // treats events separately.
        bool evento = true;
        QString pasta;
        switch (doc.schema) {
        case S::schresEvento:
            // Type and CNPJ or CPF come from the event summary here and from the processed event
            // in the next case. Name and state registration come from resDFe in both.
            pasta = arquivos.ObterPathDownloadEvento(doc.resEvento.tpEvento, doc.resDFe.xNome,
                                                     doc.resEvento.CNPJCPF, doc.resDFe.IE, data);
            break;
        case S::schprocEventoNFe:
        case S::schprocEventoCTe:
            pasta = arquivos.ObterPathDownloadEvento(doc.procEvento.tpEvento, doc.resDFe.xNome,
                                                     doc.procEvento.CNPJCPF, doc.resDFe.IE, data);
            break;
        case S::schresNFe:
        case S::schprocNFe:
        case S::schprocCTe:
        case S::schprocCTeOS:
        case S::schprocGTVe:
        case S::schprocCTeSimp:
            evento = false;
            pasta = arquivos.ObterPathDownload(doc.resDFe.xNome, doc.resDFe.CNPJCPF, doc.resDFe.IE,
                                               data);
            break;
        default:
            // Inside the switch this moves on to the next document, so an unlisted schema gets no
            // path, no entry in nomes and no file.
            continue;
        }
        pasta = PastaServicoComBarra(pasta);
        doc.NomeArq = pasta + nome;
        // The path is listed whether or not a file is written, so nomes also holds names for
        // events when event saving is off.
        nomes.append(doc.NomeArq);
        // Events need both switches, other documents just salvar. Once a write has failed no more
        // files are written, but the loop goes on and the remaining documents still receive their
        // paths.
        if (salvar && (!evento || salvarEventos) && erro.isEmpty())
            dfe.GravarArquivoXml(nome, doc.XML, pasta, true, &erro);
    }
    return erro.isEmpty();
}

TDistribuicaoDFe::TDistribuicaoDFe(TFisNFe &owner)
    : TNFeWebService(owner), ret_(std::make_unique<TRetDistDFeInt>(&owner, QStringLiteral("NFe")))
{
}

TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear()
{
    TNFeWebService::Clear();
    EstadoServico = TEstadoServicoNFe::stDistDFeInt;
    TipoServico = TServicoNFe::snDistribuicaoDFe;
    NomeArquivoEnvio = QStringLiteral("con-dist-dfe");
    NomeArquivoResposta = QStringLiteral("dist-dfe");
    // The body element is named after the operation and the header is left empty. Both are set
    // after the base Clear so that its defaults cannot replace them.
    ElementoDados = QStringLiteral("nfeDistDFeInteresse");
    ElementoCabecalho.clear();
    ret_ = std::make_unique<TRetDistDFeInt>(&FisNFe(), QStringLiteral("NFe"));
    // The archiving step appends to this list, so names from an earlier query would remain without
    // this.
    ListaArqs.clear();
}

void TDistribuicaoDFe::DefinirURL()
{
    // The authority is fixed to AN whatever state is configured; the model is taken from the key
    // in chNFe.
    LerEnderecoServico(ConverteModeloDFParaPrefixo(ObterModeloDFDaChave(chNFe)),
                       QStringLiteral("AN"), ConfiguracoesNFe().WebServices().Ambiente(),
                       QStringLiteral("NFeDistribuicaoDFe"));
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    NamespaceServico = ObterBaseWsdl() + QStringLiteral("NFeDistribuicaoDFe");
    SoapAction = NamespaceServico + QStringLiteral("/nfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    TDistDFeInt dist(VersaoDados, AtributoNamespace(), QStringLiteral("nfeDadosMsg"),
                     QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
    dist.tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    dist.cUFAutor = cUFAutor;
    dist.CNPJCPF = CNPJCPF;
    // Blanks around the two NSU values and the key are removed before the XML is built. All three
    // are handed over, and this method does not decide which kind of query they make.
    dist.ultNSU = ultNSU.trimmed();
    dist.NSU = NSU.trimmed();
    dist.chDFe = chNFe.trimmed();
    DadosMsg = dist.GerarXml();
}

// Reads the reply, archives its documents and reports the outcome. Archiving runs before the
// status is tested, and the paths it records stay in ListaArqs even when the method returns false.
bool TDistribuicaoDFe::TratarResposta()
{
    ExtrairRespostaServico(
        {QStringLiteral("nfeDistDFeInteresseResult"), QStringLiteral("nfeResultMsg")});
    ret_->XmlRetorno = RespostaServico;
    ret_->LerXml();

    TArquivosConfNFe &arquivos = ConfiguracoesNFe().Arquivos();
    QString erro;
    // The documents inside the reply object are changed by this call: their NomeArq becomes the
    // full path. The emission setting chooses between the document's own date and the current time
    // for the folder.
    ArquivarDocumentosDistribuidos(FisNFe(), *ret_, arquivos.EmissaoPathNFe, arquivos.Salvar,
                                   arquivos.SalvarEvento, ListaArqs, erro);
    // NomeArq takes the last path listed, and with no listed document it keeps its earlier value.
    if (!ListaArqs.isEmpty())
        NomeArq = ListaArqs.last();
    MensagemServico = ret_->xMotivo;
    // A failed save is no success, also when the log handler took the failure.
    if (!erro.isEmpty()) {
        MensagemServico = erro;
        return false;
    }
    // Status 137 and 138 both count as success, so a true result does not promise that ListaArqs
    // has entries.
    return ret_->cStat == 137 || ret_->cStat == 138;
}

QString TDistribuicaoDFe::MontarMensagemLog()
{
    // The last two values show how far the distribution has been read: while the last NSU is below
    // the maximum, there are more documents to ask for.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4 \r\nStatus Descrição: %5 \r\nResposta: %6 \r\n"
                          "Último NSU: %7 \r\nMáximo NSU: %8 \r\n")
        .arg(ret_->versao, CodigoAmbiente(ret_->tpAmb), ret_->verAplic,
             QString::number(ret_->cStat), ret_->xMotivo, DataHoraLogNFe(ret_->dhResp),
             ret_->ultNSU, ret_->maxNSU);
}

// As in the CSC service, the cause is left out and a fixed text is returned, so the exception's
// details have to be taken from elsewhere.
QString TDistribuicaoDFe::MontarMensagemErro(const std::exception &)
{
    return QStringLiteral(
        "WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.");
}
