// The sending service (one document synchronously, gzip and Base64, from layout 4.00; the
// "enviCTe" batch before it), the receipt queries, and applying an authority's protocol to a
// document of the list.

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeException.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisGerador.h"
#include "documents/core/FisXmlReader.h"
#include "documents/core/nfe_model/ConsStatServ.h"
#include "documents/cte/webservices/CTeWebServices.h"
#include "documents/nfe/webservices/NFeRespostaSoap.h"
#include "documents/nfe/webservices/RespostaSoap.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"
#include "platform/files/Compactacao.h"
#include "platform/rtl/Exceptions.h"

namespace fiscte {

namespace {

// The root element of the model's document and of its synchronous answer.
QString RaizDocumento(TModeloCTe modelo)
{
    // DefinirDadosMsg searches each signed text for exactly this tag, so a model mapped to the
    // wrong root ends with no document found.
    switch (modelo) {
    case TModeloCTe::moCTeOS:
        return QStringLiteral("CTeOS");
    case TModeloCTe::moGTVe:
        return QStringLiteral("GTVe");
    case TModeloCTe::moCTeSimp:
        return QStringLiteral("CTeSimp");
    default:
        return QStringLiteral("CTe");
    }
}

// The document element of a signed text (any declaration or wrapper around it dropped).
QString ElementoDocumento(const QString &xml, const QString &raiz)
{
    const QStringList elementos = ElementosXml(xml, raiz);
    // An empty result is the signal for "no such element"; the synchronous send turns it into an
    // exception.
    return elementos.isEmpty() ? QString() : elementos.first();
}

// The text of an element of the answer, its entities decoded once (the answer is never decoded
// as a whole: an escaped "&" or "<" in a reason stays text).
QString ValorXml(const QString &xml, const QString &nome)
{
    return TFisXmlReader::DecodificarEntidades(ConteudoXml(xml, nome));
}

// Finds the document a protocol belongs to by comparing digits only, so a key with a prefix or
// punctuation still matches. With duplicate keys in the list the first document wins.
Conhecimento *DocumentoDaChave(TFisCTe &cte, const QString &chave)
{
    const QString c = SomenteNumeros(chave);
    // Without this test a protocol with no key would match a document whose own key is still
    // empty.
    if (c.isEmpty())
        return nullptr;
    TConhecimentos &lista = cte.Conhecimentos();
    for (int i = 0; i < lista.Count(); ++i) {
        if (lista.Items(i)->ChaveNumerica() == c)
            return lista.Items(i);
    }
    return nullptr;
}

// The kind of a document: by ide mod, a simplified CT-e by its type.
TModeloCTe ModeloDocumento(const TCTe &doc)
{
    // Tested before the model number, because the number alone cannot tell a simplified CT-e: the
    // switch below would return it as an ordinary one.
    if (doc.ide.tpCTe == TtpCTe::ctCTeSimp || doc.ide.tpCTe == TtpCTe::ctSubstCTeSimp)
        return TModeloCTe::moCTeSimp;
    switch (doc.ide.mod) {
    case 64:
        return TModeloCTe::moGTVe;
    case 67:
        return TModeloCTe::moCTeOS;
    default:
        return TModeloCTe::moCTe;
    }
}

// Takes back the protocol fields that AplicarProtocoloCTe put into a document. It does not touch
// the document's XML text, which may already be the processed one.
void LimparProtocolo(TProcCTe &p)
{
    p.verAplic.clear();
    p.chCTe.clear();
    p.dhRecbto = DataHoraNaoInformada();
    p.nProt.clear();
    p.digVal.clear();
    p.cStat = 0;
    p.xMotivo.clear();
    p.cMsg = 0;
    p.xMsg.clear();
    p.XMLProt.clear();
}

} // namespace

// Resolves the address of a service and fills versao and uf on the way; whatever the caller had in
// them is overwritten. Model, UF and layout come from the first document of the list, or from the
// configuration when the list is empty.
QString EnderecoServicoCTe(TFisCTe &cte, TServicoWebCTe servico, double &versao, int &uf,
                           TVersaoCTe *versaoDocumento)
{
    TConfiguracoesCTe &conf = cte.Configuracoes();
    TModeloCTe modelo = conf.Geral().ModeloDF();
    uf = conf.WebServices().UFCodigo();
    versao = ConverteVersaoCTeParaNumero(conf.Geral().VersaoDF());
    TConhecimentos &lista = cte.Conhecimentos();
    if (lista.Count() > 0) {
        // Only the first document is consulted, so it decides the address for the whole batch.
        const TCTe &doc = lista.Items(0)->CTe();
        // Stops a test document from going to production, or the reverse, before an address is
        // even chosen.
        if (doc.ide.tpAmb != conf.WebServices().Ambiente())
            throw EFisCTeException(
                QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                               "(Configuracoes.WebServices.Ambiente)"));
        modelo = ModeloDocumento(doc);
        // A document without its UF takes the configured one.
        if (doc.ide.cUF > 0)
            uf = doc.ide.cUF;
        // Rounded because the version is a floating-point number: 3.00 gives 3 and 4.00 gives 4,
        // while any other result, such as 1 from 1.04, is treated as layout 2.
        const int v = qRound(doc.infCte.versao);
        versao = v == 3 || v == 4 ? v : 2;
    }
    // Set before the lookup below, so it tells the layout of the document and not a version the
    // lookup might put in its place. Callers with no use for it pass null.
    if (versaoDocumento)
        *versaoDocumento = versao == 4   ? TVersaoCTe::ve400
                           : versao == 3 ? TVersaoCTe::ve300
                                         : TVersaoCTe::ve200;
    QString nomeUF;
    // In the two contingency modes the virtual authority's name replaces the state's in the
    // lookup. The numeric uf stays that of the document, and it is what the SOAP header carries.
    switch (conf.Geral().FormaEmissao()) {
    case TFisTipoEmissao::teSVCRS:
        nomeUF = QStringLiteral("SVC-RS");
        break;
    case TFisTipoEmissao::teSVCSP:
        nomeUF = QStringLiteral("SVC-SP");
        break;
    default:
        nomeUF = ConverteCodigoUFParaSigla(uf);
        break;
    }
    QString url;
    cte.ObterURLEVersaoServico(ConverteModeloCTeParaPrefixo(modelo), nomeUF,
                               conf.WebServices().Ambiente(), ConverteServicoCTeParaNome(servico),
                               versao, url);
    return url;
}

// Records one protocol in the document it answers: finds it by key, compares digests, copies the
// fields, builds the processed XML and saves it. False means a digest mismatch and nothing else; a
// failed save comes back through erroGravacao with the result still true, so a caller has to check
// both.
bool AplicarProtocoloCTe(TFisCTe &cte, const TProtDFeCollectionItem &prot, const QString &versao,
                         bool sempreProc, QString &erroGravacao)
{
    // A protocol for a key that is not in the list is passed over without an error.
    Conhecimento *doc = DocumentoDaChave(cte, prot.chDFe);
    if (!doc)
        return true;
    TConfiguracoesCTe &conf = cte.Configuracoes();
    const QString assinado = doc->TextoXmlAssinado();
    // The digest of the text that was sent; the model's when the text has none.
    QString digest = ValorXml(assinado, QStringLiteral("DigestValue")).trimmed();
    if (digest.isEmpty())
        digest = doc->CTe().signature.DigestValue;
    // The comparison comes before any field is copied, so a document with a mismatch keeps the
    // protocol data it had. It is skipped when switched off or when the protocol brings no digest.
    if (conf.Geral().ValidarDigest && !prot.digVal.isEmpty() && prot.digVal != digest)
        return false;
    TProcCTe &proc = doc->CTe().procCTe;
    CopiarCamposProtocolo(prot, proc);
    proc.chCTe = prot.chDFe;
    proc.XMLProt = prot.XmlProt;
    // The fields above are recorded for every status. With sempreProc false an unprocessed
    // document ends here; with true it goes on to the saving step, though its signed text is not
    // replaced.
    if (!sempreProc && !TFisCTe::CStatProcessado(prot.cStat))
        return true;
    if (TFisCTe::CStatProcessado(prot.cStat)) {
        // Built in a separate object, so a build that fails leaves the document's text as it was
        // signed.
        TProcCTe montagem;
        montagem.XMLCTe = SemDeclaracaoXml(assinado);
        montagem.XMLProt = prot.XmlProt;
        montagem.Versao = versao;
        montagem.chCTe = prot.chDFe;
        bool montado = false;
        {
            // The same lock that the other XML generations here take; it covers only the build,
            // not the saving further down.
            std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
            montado = montagem.GerarCTeProc();
        }
        // Only a processed document actually built replaces the signed text.
        if (montado)
            doc->DefinirTextoXml(montagem.Gerador.ArquivoFormatoXML);
    }
    // With SalvarApenasCTeProcessados on, a rejected document keeps its new protocol fields in
    // memory but is not written.
    if (!conf.Arquivos().Salvar ||
        (conf.Arquivos().SalvarApenasCTeProcessados && !doc->Processado()))
        return true;
    // A failure to save (the folder included) goes to the caller, never past the protocols
    // still to apply.
    QString erro;
    bool salvo = false;
    try {
        salvo = SalvarDocumentoProcessado(
            cte, doc->NomeArquivo, doc->TextoXml(), doc->CalcularNomeArquivoCompleto(),
            [doc](QString *e) { return doc->GravarXml(QString(), QString(), e); }, erro);
    } catch (const std::exception &e) {
        erro = MensagemExcecao(e);
    }
    // Only the first failure is kept: if the second and the fourth document of a batch cannot be
    // saved, the caller reports the second. A failure that brings no text gets one naming the key.
    if (!salvo && erroGravacao.isEmpty())
        erroGravacao =
            erro.isEmpty() ? QStringLiteral("Falha ao salvar o CT-e ") + prot.chDFe : erro;
    return true;
}

void TCTeRecepcao::Clear()
{
    TCTeServicoRecepcao::Clear();
    StatusCTe = TStatusCTe::scRecepcao;
    ServicoCTe = TServicoWebCTe::swRecepcao;
    NomeArquivoEnvio = QStringLiteral("env-lot");
    NomeArquivoResposta = QStringLiteral("rec");
    Recibo.clear();
    Protocolo.clear();
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    cUF = 0;
    TMed = 0;
    dhRecbto = DataHoraNaoInformada();
    tpAmb = ConfiguracoesCTe().WebServices().Ambiente();
    // These three are filled by the synchronous answer alone and serve the log, where the status
    // of the answer and that of the protocol are told apart.
    chCTe_.clear();
    cStatResposta_ = 0;
    xMotivoResposta_.clear();
}

// The model is the configured one, whereas EnderecoServicoCTe takes it from the first document.
// The two have to agree for the root tag, the service and the address to fit together.
TModeloCTe TCTeRecepcao::ModeloEnvio()
{
    return ConfiguracoesCTe().Geral().ModeloDF();
}

// Checks the size of the set before anything is built: one document for a synchronous send, fifty
// for a batch. An empty list passes this check; the synchronous path refuses it later, in
// DefinirDadosMsg.
bool TCTeRecepcao::Executar()
{
    const int quantidade = FisCTe().Conhecimentos().Count();
    QString erro;
    if (UmDocumento()) {
        // Indexed by the value of TModeloCTe, so the order of the names must follow the enum, and
        // a new model needs its name here or the read goes past the end.
        static const char *const nomes[] = {"CT-e", "GTV-e", "CT-e OS", "CT-e Simplificado"};
        const QString nome = QString::fromUtf8(nomes[static_cast<int>(ModeloEnvio())]);
        if (quantidade > 1)
            erro = QStringLiteral("ERRO: Conjunto de ") + nome +
                   QStringLiteral(" transmitidos (máximo de 1 ") + nome +
                   QStringLiteral(") excedido. Quantidade atual: ") + QString::number(quantidade);
    } else if (quantidade > 50) {
        erro = QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. "
                              "Quantidade atual: ") +
               QString::number(quantidade);
    }
    if (!erro.isEmpty()) {
        // The send stops also when the log handler takes the message.
        FisCTe().LancarErro(erro);
        MensagemServico = erro;
        return false;
    }
    return TCTeServicoRecepcao::Executar();
}

// Asking this question also changes state: it can switch Sincrono on, never off. DefinirURL and
// MontarPrefixoArquivo then read Sincrono directly.
bool TCTeRecepcao::UmDocumento()
{
    // Layout 4.00 sends one document synchronously, whatever the caller asked; so do the
    // services of the CT-e OS, the GTV-e and the simplified CT-e in every layout (their answer
    // carries the protocol, never a receipt to poll).
    if (Layout400() || ModeloEnvio() != TModeloCTe::moCTe)
        Sincrono = true;
    return Sincrono;
}

void TCTeRecepcao::DefinirURL()
{
    // Called for its effect on Sincrono, which the default case below tests; the result itself is
    // not needed.
    UmDocumento();
    const QString cabecalho = Layout400() ? QString() : QStringLiteral("cteCabecMsg");
    switch (ModeloEnvio()) {
    case TModeloCTe::moCTeOS:
        ServicoCTe = TServicoWebCTe::swRecepcaoOS;
        ElementoCabecalho = cabecalho;
        break;
    case TModeloCTe::moGTVe:
        ServicoCTe = TServicoWebCTe::swRecepcaoGTVe;
        ElementoCabecalho.clear();
        break;
    case TModeloCTe::moCTeSimp:
        ServicoCTe = TServicoWebCTe::swRecepcaoSimp;
        ElementoCabecalho.clear();
        break;
    default:
        // The service chosen here steers all that follows: the SOAP names, the form of the
        // message, the way the answer is read and the layout of the log.
        ServicoCTe = Sincrono ? TServicoWebCTe::swRecepcaoSinc : TServicoWebCTe::swRecepcao;
        ElementoCabecalho = Sincrono ? QString() : cabecalho;
        break;
    }
    double versaoServico = 0;
    // Besides the address this fills cUF, which MontarUFSoap needs, and VersaoDocumento; the URL
    // therefore has to be settled before the envelope is built.
    URL = EnderecoServicoCTe(FisCTe(), ServicoCTe, versaoServico, cUF, &VersaoDocumento);
    VersaoDados = VersaoComPonto(versaoServico);
}

QString TCTeRecepcao::MontarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
}

// Turns the chosen service into its namespace and action. The names follow no common pattern: the
// CT-e OS, for instance, uses "CTeRecepcaoOSV4" with "cteRecepcaoOS" in layout 4.00, and
// "CteRecepcaoOS" with "cteOSRecepcao" before it.
void TCTeRecepcao::DefinirServicoEAction()
{
    const bool v4 = Layout400();
    QString servico;
    QString acao;
    switch (ServicoCTe) {
    case TServicoWebCTe::swRecepcaoOS:
        servico = v4 ? QStringLiteral("CTeRecepcaoOSV4") : QStringLiteral("CteRecepcaoOS");
        acao = v4 ? QStringLiteral("cteRecepcaoOS") : QStringLiteral("cteOSRecepcao");
        break;
    case TServicoWebCTe::swRecepcaoGTVe:
        servico = v4 ? QStringLiteral("CTeRecepcaoGTVeV4") : QStringLiteral("CTeRecepcaoGTVe");
        acao = QStringLiteral("cteRecepcaoGTVe");
        break;
    case TServicoWebCTe::swRecepcaoSimp:
        // One pair of names whatever the layout, unlike the cases around it.
        servico = QStringLiteral("CTeRecepcaoSimpV4");
        acao = QStringLiteral("cteRecepcaoSimp");
        break;
    case TServicoWebCTe::swRecepcaoSinc:
        servico = v4 ? QStringLiteral("CTeRecepcaoSincV4") : QStringLiteral("CteRecepcaoSinc");
        acao = v4 ? QStringLiteral("cteRecepcao") : QStringLiteral("cteRecepcaoSinc");
        break;
    default:
        servico = QStringLiteral("CteRecepcao");
        acao = QStringLiteral("cteRecepcaoLote");
        break;
    }
    NamespaceServico = ObterBaseWsdl() + servico;
    // TratarResposta takes the part after the last slash to derive the name of the result element,
    // so the action has to remain the final segment.
    SoapAction = NamespaceServico + u'/' + acao;
}

void TCTeRecepcao::DefinirDadosMsg()
{
    const QString raiz = RaizDocumento(ModeloEnvio());
    TConhecimentos &lista = FisCTe().Conhecimentos();
    if (ServicoCTe != TServicoWebCTe::swRecepcao) {
        // A synchronous message holds the bare document, with no batch wrapper and no lot number,
        // taken from the first item of the list.
        QString documento;
        if (lista.Count() > 0)
            documento = ElementoDocumento(lista.Items(0)->TextoXmlAssinado(), raiz);
        if (documento.isEmpty())
            throw EFisDFeException(QStringLiteral("Documento ") + raiz +
                                   QStringLiteral(" assinado não encontrado."));
        // The GTV-e and the synchronous CT-e go packed; the CT-e OS and the simplified CT-e
        // from layout 4.00, as text before it.
        const bool compactar = Layout400() || ServicoCTe == TServicoWebCTe::swRecepcaoGTVe ||
                               ServicoCTe == TServicoWebCTe::swRecepcaoSinc;
        DadosMsg = compactar ? QString::fromLatin1(CompactarGzip(documento.toUtf8()).toBase64())
                             : documento;
    } else {
        // The bare elements are strung together, because an XML declaration is not allowed in the
        // middle of the batch element.
        QString documentos;
        for (int i = 0; i < lista.Count(); ++i)
            documentos += ElementoDocumento(lista.Items(i)->TextoXmlAssinado(), raiz);
        DadosMsg = QStringLiteral("<enviCTe ") + AtributoNamespace() +
                   QStringLiteral(" versao=\"") + VersaoDados + QStringLiteral("\"><idLote>") +
                   GetLote() + QStringLiteral("</idLote>") + documentos +
                   QStringLiteral("</enviCTe>");
    }
    // The limit applies to the final text, after packing. Base64 turns 3 bytes into 4 characters,
    // so 384000 packed bytes make exactly 512000 characters and still pass.
    if (DadosMsg.size() > 512000) {
        // Nothing is sent, also when the log handler takes the message.
        MensagemServico = QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho "
                                         "atual: ") +
                          QString::number(DadosMsg.size() / 1024) + QStringLiteral(" Kbytes");
        throw EFisDFeException(MensagemServico);
    }
    // Drops the receipt of an earlier send, which MontarPrefixoArquivo would otherwise use to name
    // the files of this one.
    Recibo.clear();
}

bool TCTeRecepcao::TratarResposta()
{
    // The expected element comes from the action, so "cteRecepcaoOS" gives "cteRecepcaoOSResult";
    // the fixed names after it cover answers that use another one.
    const QString resultado =
        SoapAction.mid(SoapAction.lastIndexOf(u'/') + 1) + QStringLiteral("Result");
    ExtrairRespostaServico(
        {resultado, QStringLiteral("cteRecepcaoLoteResult"), QStringLiteral("cteRecepcaoOSResult"),
         QStringLiteral("cteOSRecepcaoResult"), QStringLiteral("cteRecepcaoOSCTResult"),
         QStringLiteral("cteRecepcaoSincResult"), QStringLiteral("CTeRecepcaoGTVeResult"),
         QStringLiteral("cteRecepcaoSimpResult"), QStringLiteral("cteRecepcaoResult")});
    if (ServicoCTe == TServicoWebCTe::swRecepcao) {
        TretEnvDFe r;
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
        // Status 103 says only that the batch was accepted and a receipt given. No document has a
        // protocol yet; that comes with the receipt query.
        return cStat == 103;
    }

    // retCTe, retCTeOS, retCTeSimp and retGTVe are read alike, as received (the tag reader
    // decodes each value once; a DTD is refused).
    if (RespostaServico.contains(QStringLiteral("<!DOCTYPE"), Qt::CaseInsensitive) ||
        RespostaServico.contains(QStringLiteral("<!ENTITY"), Qt::CaseInsensitive))
        throw EFisDFeException(QStringLiteral("Resposta do serviço com DOCTYPE recusada."));
    const QStringList protocolos = ElementosXml(RespostaServico, QStringLiteral("protCTe"));
    TLeitor leitor;
    leitor.Arquivo = RespostaServico;
    // Answer and protocol both carry tpAmb, verAplic, cStat and xMotivo. Cutting the text before
    // the first protocol makes these reads take the answer's own values.
    leitor.Grupo = protocolos.isEmpty()
                       ? RespostaServico
                       : RespostaServico.left(RespostaServico.indexOf(protocolos.first()));
    bool ok = false;
    versao = VersaoDaMensagem(RespostaServico);
    tpAmb = ConverteStrParaTipoAmbiente(
        ok, leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("tpAmb")).AsString());
    verAplic = leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("verAplic")).AsString();
    cUF = leitor.LerCampo(TTipoCampoXml::ctInteiro, QStringLiteral("cUF")).AsInteger();
    cStat = leitor.LerCampo(TTipoCampoXml::ctInteiro, QStringLiteral("cStat")).AsInteger();
    xMotivo = leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("xMotivo")).AsString();
    // Kept apart because cStat and xMotivo are overwritten with the protocol's values further
    // down.
    cStatResposta_ = cStat;
    xMotivoResposta_ = xMotivo;
    MensagemServico = xMotivo;
    // With no protocol there is nothing to apply: the answer's status and reason stay as the
    // result and the document is left alone.
    if (protocolos.isEmpty())
        return false;

    TProtDFeCollectionItem prot;
    prot.XmlProt = protocolos.first();
    // The same reader now looks only inside the protocol, so the tag names repeated below give the
    // protocol's values.
    leitor.Grupo = ConteudoXml(prot.XmlProt, QStringLiteral("infProt"));
    prot.tpAmb = ConverteStrParaTipoAmbiente(
        ok, leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("tpAmb")).AsString());
    prot.verAplic = leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("verAplic")).AsString();
    prot.chDFe = leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("chCTe")).AsString();
    prot.dhRecbto =
        leitor.LerCampo(TTipoCampoXml::ctDataHora, QStringLiteral("dhRecbto")).AsDateTime();
    prot.nProt = leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("nProt")).AsString();
    prot.digVal = leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("digVal")).AsString();
    prot.cStat = leitor.LerCampo(TTipoCampoXml::ctInteiro, QStringLiteral("cStat")).AsInteger();
    prot.xMotivo = leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("xMotivo")).AsString();
    prot.cMsg = leitor.LerCampo(TTipoCampoXml::ctInteiro, QStringLiteral("cMsg")).AsInteger();
    prot.xMsg = leitor.LerCampo(TTipoCampoXml::ctTexto, QStringLiteral("xMsg")).AsString();
    // From here on the public results describe the document and no longer the answer that carried
    // it.
    cStat = prot.cStat;
    xMotivo = prot.xMotivo;
    dhRecbto = prot.dhRecbto;
    Protocolo = prot.nProt;
    chCTe_ = prot.chDFe;
    MensagemServico = xMotivo;

    QString erroGravacao;
    // The true asks for the saving step even when the document was not processed. A false result
    // means a digest mismatch, and it leaves as an exception.
    if (!AplicarProtocoloCTe(FisCTe(), prot, VersaoDados, true, erroGravacao)) {
        MensagemServico = MensagemDigestDivergente({SomenteNumeros(prot.chDFe)});
        throw EFisCTeException(MensagemServico);
    }
    // An authorised document that could not be saved also returns false; cStat and Protocolo still
    // show what the authority decided.
    if (!erroGravacao.isEmpty()) {
        MensagemServico = erroGravacao;
        return false;
    }
    return TFisCTe::CStatProcessado(cStat);
}

// Names the files of the send and, outside the batch case, also changes NomeArquivoResposta:
// "pro-rec" with the digits of a receipt, "pro-lot" with the lot number when there is none.
QString TCTeRecepcao::MontarPrefixoArquivo()
{
    if (ModeloEnvio() != TModeloCTe::moCTeOS && !Sincrono)
        return GetLote();
    if (!Recibo.isEmpty()) {
        NomeArquivoResposta = QStringLiteral("pro-rec");
        return SomenteNumeros(Recibo);
    }
    NomeArquivoResposta = QStringLiteral("pro-lot");
    return GetLote();
}

QString TCTeRecepcao::MontarMensagemLog()
{
    // A batch answer has a receipt and an average time to log but no key; the synchronous form
    // below has the key instead.
    if (ServicoCTe == TServicoWebCTe::swRecepcao)
        return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                              "Status Código: %4 \r\nStatus Descrição: %5 \r\nUF: %6 \r\n"
                              "Recibo: %7 \r\nRecebimento: %8 \r\nTempo Médio: %9 \r\n")
            .arg(versao, ConverteTipoAmbienteParaStr(tpAmb), verAplic, QString::number(cStat),
                 xMotivo, ConverteCodigoUFParaSigla(cUF), Recibo, DataHoraLogNFe(dhRecbto),
                 QString::number(TMed));
    // The CT-e OS, GTV-e and simplified CT-e log the answer's status, the CT-e its protocol's.
    const bool cte = ServicoCTe == TServicoWebCTe::swRecepcaoSinc;
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4 \r\nStatus Descrição: %5 \r\nUF: %6 \r\n"
                          "dhRecbto: %7 \r\nchCTe: %8 \r\n")
        .arg(versao, ConverteTipoAmbienteParaStr(tpAmb), verAplic,
             QString::number(cte ? cStat : cStatResposta_), cte ? xMotivo : xMotivoResposta_,
             ConverteCodigoUFParaSigla(cUF), DataHoraLogNFe(dhRecbto), chCTe_);
}

// Receipt queries -------------------------------------------------------------------------------

TCTeServicoRecibo::TCTeServicoRecibo(TFisCTe &owner)
    : TCTeServicoRetRecepcao(owner), ret_(std::make_unique<TRetConsReciDFe>(QStringLiteral("CTe")))
{
}

TCTeServicoRecibo::~TCTeServicoRecibo() = default;

void TCTeServicoRecibo::Clear()
{
    TCTeServicoRetRecepcao::Clear();
    StatusCTe = TStatusCTe::scRecibo;
    ServicoCTe = TServicoWebCTe::swRetRecepcao;
    NomeArquivoEnvio = QStringLiteral("ped-rec");
    NomeArquivoResposta = QStringLiteral("pro-rec");
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    cUF = 0;
    cMsg = 0;
    xMsg.clear();
    tpAmb = ConfiguracoesCTe().WebServices().Ambiente();
    // A new object, so that no protocol of the previous answer survives. Whoever still needs the
    // old ones has to go through them before this call.
    ret_ = std::make_unique<TRetConsReciDFe>(QStringLiteral("CTe"));
}

void TCTeServicoRecibo::DefinirURL()
{
    ServicoCTe = TServicoWebCTe::swRetRecepcao;
    double versaoServico = 0;
    URL = EnderecoServicoCTe(FisCTe(), ServicoCTe, versaoServico, cUF, &VersaoDocumento);
    VersaoDados = VersaoComPonto(versaoServico);
    ElementoCabecalho = Layout400() ? QString() : QStringLiteral("cteCabecMsg");
}

QString TCTeServicoRecibo::MontarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
}

void TCTeServicoRecibo::DefinirServicoEAction()
{
    // One receipt service in every layout.
    NamespaceServico = ObterBaseWsdl() + QStringLiteral("CteRetRecepcao");
    SoapAction = NamespaceServico + QStringLiteral("/cteRetRecepcao");
}

// Builds the query from the receipt number alone; the documents are not sent again. The lock is
// held to the end of the method, so it also covers reading the generated text.
void TCTeServicoRecibo::DefinirDadosMsg()
{
    TConsReciDFe cons(VersaoDados, AtributoNamespace(), QStringLiteral("CTe"));
    cons.tpAmb = ConfiguracoesCTe().WebServices().Ambiente();
    cons.nRec = GetRecibo();
    std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
    AplicarOpcoesGerador(cons.Gerador.Opcoes);
    cons.GerarXml();
    DadosMsg = cons.Gerador.ArquivoFormatoXML;
}

// Reads the answer into the fields and hands back its status without judging it. Each derived
// class compares it in its own way: the polling one looks for 105, the single query for 104.
int TCTeServicoRecibo::LerResposta()
{
    ExtrairRespostaServico({QStringLiteral("cteRetRecepcaoResult")});
    // The answer as the authority wrote it: the reader decodes each value once, so an "&amp;"
    // in a reason is read as "&" and stays escaped in the protocol text of the cteProc.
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
    return cStat;
}

QString TCTeServicoRecibo::MontarPrefixoArquivo()
{
    return SomenteNumeros(Recibo);
}

QString TCTeServicoRecibo::MontarMensagemLog()
{
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Recibo: %4 \r\nStatus Código: %5 \r\nStatus Descrição: %6 \r\n"
                          "UF: %7 \r\n")
        .arg(versao, ConverteTipoAmbienteParaStr(tpAmb), verAplic, Recibo, QString::number(cStat),
             xMotivo, ConverteCodigoUFParaSigla(cUF));
}

// With retries ------------------------------------------------------------------------------------

void TCTeRetRecepcao::Clear()
{
    // The documents of the previous answer's protocols lose them before it is read again.
    if (ret_) {
        // Has to run before the base Clear, which replaces ret_ and with it the keys needed to
        // find the documents.
        for (int i = 0; i < ret_->ProtDFe.Count(); ++i) {
            if (Conhecimento *doc = DocumentoDaChave(FisCTe(), ret_->ProtDFe.GetItem(i)->chDFe))
                LimparProtocolo(doc->CTe().procCTe);
        }
    }
    TCTeServicoRecibo::Clear();
    // Set after the base Clear, which leaves the status of the single query.
    StatusCTe = TStatusCTe::scRetRecepcao;
    ChaveCTe.clear();
    Protocolo.clear();
}

// True when the whole time has passed, false when interromper_ was raised during the wait;
// Executar gives up on false.
bool TCTeRetRecepcao::Aguardar(int ms)
{
    return !AguardarEmPassos(ms, [this] { return interromper_.load(); });
}

// Polls the receipt until the batch is no longer in process or the attempts run out, then applies
// the protocols. The flag is lowered first, so an interruption asked for before this call has no
// effect on it.
bool TCTeRetRecepcao::Executar()
{
    interromper_ = false;
    TFisCTe &cte = FisCTe();
    cte.AlterarStatus(TStatusCTe::scRetRecepcao);
    // The destructor returns the component to inactive on every way out, exceptions included. It
    // makes up for EncerrarServico, which is empty here so that the status does not flicker
    // between queries.
    struct TFim
    {
        TFisCTe &cte;
        ~TFim() { cte.AlterarStatus(TStatusCTe::scInativo); }
    } fim{cte};
    TWebServicesConf &ws = ConfiguracoesCTe().WebServices();
    const auto interrompida = [this] {
        MensagemServico = QStringLiteral("Consulta do recibo interrompida.");
        return false;
    };
    if (!Aguardar(int(ws.AguardarConsultaRet)))
        return interrompida();
    // At least one second between queries: a configured 200 becomes 1000, while 5000 stays.
    const int intervalo = int(qMax<quint32>(1000, ws.IntervaloTentativas()));
    bool emProcessamento = TCTeServicoRecibo::Executar();
    // The first query is not counted as a retry, so with Tentativas at 3 the receipt is asked
    // about four times at most.
    for (int retentativas = 0; emProcessamento && retentativas < ws.Tentativas(); ++retentativas) {
        if (!Aguardar(intervalo))
            return interrompida();
        emProcessamento = TCTeServicoRecibo::Executar();
    }
    // Only 104 brings protocols to apply. A batch still at 105 after the last attempt ends here
    // with false.
    if (cStat != 104)
        return false;
    return AplicarProtocolos();
}

// Spreads the protocols over the documents, then sums up the list. The result is true as soon as
// one document is confirmed, so a caller must look at each document, or at MensagemServico, to
// learn of the others.
bool TCTeRetRecepcao::AplicarProtocolos()
{
    TProtDFeCollection &prots = ret_->ProtDFe;
    if (prots.Count() > 0) {
        xMotivo = prots.GetItem(0)->xMotivo;
        MensagemServico = xMotivo;
    }
    QStringList divergentes;
    QString erroGravacao;
    for (int i = 0; i < prots.Count(); ++i) {
        const TProtDFeCollectionItem &prot = *prots.GetItem(i);
        // A mismatch does not end the loop; its key is noted and the remaining protocols still
        // reach their documents.
        if (!AplicarProtocoloCTe(FisCTe(), prot, VersaoDados, false, erroGravacao))
            divergentes << SomenteNumeros(prot.chDFe);
    }
    bool resultado = false;
    QString naoConfirmados;
    TConhecimentos &lista = FisCTe().Conhecimentos();
    for (int i = 0; i < lista.Count(); ++i) {
        Conhecimento &doc = *lista.Items(i);
        if (doc.Confirmado()) {
            resultado = true;
            continue;
        }
        // One line per document: number 12 with status 204 gives "12->204-" followed by its
        // reason. Documents that no protocol reached are listed too, with whatever their protocol
        // fields hold.
        naoConfirmados += QString::number(doc.CTe().ide.nCT) + QStringLiteral("->") +
                          QString::number(doc.CTe().procCTe.cStat) + u'-' +
                          doc.CTe().procCTe.xMotivo + kCrLfDFe;
    }
    if (!naoConfirmados.isEmpty())
        MensagemServico +=
            QStringLiteral("Conhecimento(s) não confirmados:") + kCrLfDFe + naoConfirmados;
    if (prots.Count() > 0) {
        // Replaces the 104 that Executar has already tested, so after the call cStat is that of
        // the first protocol and not of the batch.
        ChaveCTe = prots.GetItem(0)->chDFe;
        Protocolo = prots.GetItem(0)->nProt;
        cStat = prots.GetItem(0)->cStat;
    }
    // Every matching protocol is applied before a digest mismatch is reported.
    if (!divergentes.isEmpty()) {
        MensagemServico = MensagemDigestDivergente(divergentes);
        throw EFisCTeException(MensagemServico);
    }
    // Reported last and still decisive: the result is false even when documents were confirmed.
    if (!erroGravacao.isEmpty()) {
        MensagemServico = erroGravacao;
        return false;
    }
    return resultado;
}

bool TCTeRetRecepcao::TratarResposta()
{
    // True means "still in process, ask again", not success; Executar uses it as the condition of
    // its loop.
    return LerResposta() == 105;
}

void TCTeRetRecepcao::EncerrarServico()
{
    // The component stays in "receipt" until the polling ends.
}

QString TCTeRetRecepcao::MontarMensagemLog()
{
    // The call to arg binds to the second text only, so its markers start again at 1 and nothing
    // in the first part is replaced.
    return TCTeServicoRecibo::MontarMensagemLog() +
           QStringLiteral("cMsg: %1 \r\nxMsg: %2 \r\n").arg(QString::number(cMsg), xMsg);
}

// Single ------------------------------------------------------------------------------------------

void TCTeRecibo::Clear()
{
    TCTeServicoRecibo::Clear();
    StatusCTe = TStatusCTe::scRecibo;
}

bool TCTeRecibo::TratarResposta()
{
    // Here true means the batch was processed. The protocols are only read: none is applied to the
    // documents of the list.
    return LerResposta() == 104;
}

QString TCTeRecibo::MontarPrefixoArquivo()
{
    // Goes past the receipt number that TCTeServicoRecibo would give and takes the general prefix.
    return TCTeWebService::MontarPrefixoArquivo();
}

} // namespace fiscte
