// The sending service: one document synchronously (gzip and Base64) from layout 4.00, the
// "enviCTe" batch before it, and the protocol of a synchronous answer put into the document.

#include "documents/core/FisDFeException.h"
#include "documents/cte/webservices/CTeWebServices.h"
#include "documents/nfe/webservices/RespostaSoap.h"
#include "platform/files/Compactacao.h"

namespace fiscte {

namespace {

// The root element of the model's document and of its synchronous answer.
QString RaizDocumento(TModeloCTe modelo)
{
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
    return elementos.isEmpty() ? QString() : elementos.first();
}

} // namespace

void TCTeRecepcao::Clear()
{
    TCTeServicoRecepcao::Clear();
    StatusCTe = TStatusCTe::scRecepcao;
    ServicoCTe = TServicoWebCTe::swRecepcao;
    NomeArquivoEnvio = QStringLiteral("env-lot");
    NomeArquivoResposta = QStringLiteral("rec");
    Recibo.clear();
    Protocolo.clear();
    xMotivo.clear();
    cStat = 0;
}

TModeloCTe TCTeRecepcao::ModeloEnvio()
{
    return ConfiguracoesCTe().Geral().ModeloDF();
}

bool TCTeRecepcao::Executar()
{
    const int quantidade = FisCTe().Conhecimentos().Count();
    QString erro;
    if (Layout400()) {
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

void TCTeRecepcao::DefinirURL()
{
    if (Layout400()) {
        // Layout 4.00 sends one document synchronously, whatever the caller asked.
        Sincrono = true;
        switch (ModeloEnvio()) {
        case TModeloCTe::moCTeOS:
            ServicoCTe = TServicoWebCTe::swRecepcaoOS;
            break;
        case TModeloCTe::moGTVe:
            ServicoCTe = TServicoWebCTe::swRecepcaoGTVe;
            break;
        case TModeloCTe::moCTeSimp:
            ServicoCTe = TServicoWebCTe::swRecepcaoSimp;
            break;
        default:
            ServicoCTe = TServicoWebCTe::swRecepcaoSinc;
            break;
        }
        NomeArquivoResposta = QStringLiteral("pro-rec");
    } else {
        Sincrono = false;
        ServicoCTe = TServicoWebCTe::swRecepcao;
        NomeArquivoResposta = QStringLiteral("rec");
    }
    TCTeServicoRecepcao::DefinirURL();
}

void TCTeRecepcao::DefinirServicoEAction()
{
    QString servico;
    QString acao;
    switch (ServicoCTe) {
    case TServicoWebCTe::swRecepcaoOS:
        servico = QStringLiteral("CTeRecepcaoOSV4");
        acao = QStringLiteral("cteRecepcaoOS");
        break;
    case TServicoWebCTe::swRecepcaoGTVe:
        servico = QStringLiteral("CTeRecepcaoGTVeV4");
        acao = QStringLiteral("cteRecepcaoGTVe");
        break;
    case TServicoWebCTe::swRecepcaoSimp:
        servico = QStringLiteral("CTeRecepcaoSimpV4");
        acao = QStringLiteral("cteRecepcaoSimp");
        break;
    case TServicoWebCTe::swRecepcaoSinc:
        servico = QStringLiteral("CTeRecepcaoSincV4");
        acao = QStringLiteral("cteRecepcao");
        break;
    default:
        servico = QStringLiteral("CteRecepcao");
        acao = QStringLiteral("cteRecepcaoLote");
        break;
    }
    NamespaceServico = ObterBaseWsdl() + servico;
    SoapAction = NamespaceServico + u'/' + acao;
}

void TCTeRecepcao::DefinirDadosMsg()
{
    const QString raiz = RaizDocumento(ModeloEnvio());
    TConhecimentos &lista = FisCTe().Conhecimentos();
    if (Sincrono) {
        QString documento;
        if (lista.Count() > 0)
            documento = ElementoDocumento(lista.Items(0)->TextoXmlAssinado(), raiz);
        if (documento.isEmpty())
            throw EFisDFeException(QStringLiteral("Documento ") + raiz +
                                   QStringLiteral(" assinado não encontrado."));
        DadosMsg = QString::fromLatin1(CompactarGzip(documento.toUtf8()).toBase64());
    } else {
        QString documentos;
        for (int i = 0; i < lista.Count(); ++i)
            documentos += ElementoDocumento(lista.Items(i)->TextoXmlAssinado(), raiz);
        DadosMsg = QStringLiteral("<enviCTe ") + AtributoNamespace() +
                   QStringLiteral(" versao=\"") + VersaoDados + QStringLiteral("\"><idLote>") +
                   Lote.trimmed() + QStringLiteral("</idLote>") + documentos +
                   QStringLiteral("</enviCTe>");
    }
    if (DadosMsg.size() > 512000) {
        // Nothing is sent, also when the log handler takes the message.
        MensagemServico = QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho "
                                         "atual: ") +
                          QString::number(DadosMsg.size() / 1024) + QStringLiteral(" Kbytes");
        throw EFisDFeException(MensagemServico);
    }
    Recibo.clear();
}

bool TCTeRecepcao::TratarResposta()
{
    const QString resultado =
        SoapAction.mid(SoapAction.lastIndexOf(u'/') + 1) + QStringLiteral("Result");
    ExtrairRespostaServico(
        {resultado, QStringLiteral("cteRecepcaoResult"), QStringLiteral("cteRecepcaoLoteResult")});
    bool ok = false;
    cStat = ConteudoXml(RespostaServico, QStringLiteral("cStat")).trimmed().toInt(&ok);
    xMotivo = ConteudoXml(RespostaServico, QStringLiteral("xMotivo"));
    MensagemServico = xMotivo;
    if (!Sincrono) {
        Recibo = ConteudoXml(RespostaServico, QStringLiteral("nRec")).trimmed();
        return cStat == 103;
    }
    const QStringList protocolos = ElementosXml(RespostaServico, QStringLiteral("protCTe"));
    if (protocolos.isEmpty() || FisCTe().Conhecimentos().Count() == 0)
        return false;
    const QString prot = protocolos.first();
    const QString infProt = ConteudoXml(prot, QStringLiteral("infProt"));
    TProcCTe &proc = FisCTe().Conhecimentos().Items(0)->CTe().procCTe;
    proc.chCTe = ConteudoXml(infProt, QStringLiteral("chCTe")).trimmed();
    proc.nProt = ConteudoXml(infProt, QStringLiteral("nProt")).trimmed();
    proc.digVal = ConteudoXml(infProt, QStringLiteral("digVal")).trimmed();
    proc.verAplic = ConteudoXml(infProt, QStringLiteral("verAplic"));
    proc.cStat = ConteudoXml(infProt, QStringLiteral("cStat")).trimmed().toInt(&ok);
    proc.xMotivo = ConteudoXml(infProt, QStringLiteral("xMotivo"));
    proc.XMLProt = prot;
    cStat = proc.cStat;
    xMotivo = proc.xMotivo;
    Protocolo = proc.nProt;
    MensagemServico = xMotivo;
    return FisCTe().CStatProcessado(cStat);
}

} // namespace fiscte
