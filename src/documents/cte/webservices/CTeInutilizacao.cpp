// The voiding of a range of CT-e numbers: the signed request, the answer and the ProcInutCTe
// file that keeps both.

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/model/InutCTe.h"
#include "documents/cte/webservices/CTeConsultaInutilizacao.h"
#include "documents/nfe/webservices/RespostaSoap.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"
#include "platform/rtl/Exceptions.h"

namespace fiscte {

// Asks the authority to void a range of document numbers and keeps the exchange as one file.
// DefinirURL settles VersaoDados, which DefinirDadosMsg writes into the request before signing it
// into DadosMsg; TratarResposta then reads RespostaServico, copies its fields into the public
// results and, for two statuses, joins request and answer. The steps depend on that order, since
// the joined text reuses VersaoDados and DadosMsg, and the file takes its name from the ID kept
// after signing. The range, the year, the CNPJ and the justification have to be set before the
// request is built.
void TCTeInutilizacao::Clear()
{
    TCTeWebService::Clear();
    StatusCTe = TStatusCTe::scInutilizacao;
    ServicoCTe = TServicoWebCTe::swInutilizacao;
    NomeArquivoEnvio = QStringLiteral("ped-inu");
    NomeArquivoResposta = QStringLiteral("inu");
    ID.clear();
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    dhRecbto = DataHoraNaoInformada();
    Protocolo.clear();
    XmlProcInut.clear();
    ArquivoProcInut.clear();
    // Both start from the configuration and are overwritten by the values of the answer in
    // TratarResposta.
    tpAmb = ConfiguracoesCTe().WebServices().Ambiente();
    cUF = ConfiguracoesCTe().WebServices().UFCodigo();
}

void TCTeInutilizacao::SetJustificativa(const QString &justificativa)
{
    // Trimmed before it is measured, so padding does not count: ten letters followed by ten spaces
    // are still too short.
    const QString texto = justificativa.trimmed();
    if (texto.isEmpty()) {
        FisCTe().LancarErro(QStringLiteral("Informar uma Justificativa para Inutilização de "
                                           "numeração do Conhecimento Eletronico"));
        // LancarErro can come back when a log handler takes the message; the return then keeps the
        // justification stored earlier.
        return;
    }
    if (texto.size() < 15) {
        FisCTe().LancarErro(QStringLiteral("A Justificativa para Inutilização de numeração do "
                                           "Conhecimento Eletronico deve ter no minimo 15 "
                                           "caracteres"));
        return;
    }
    justificativa_ = texto;
}

void TCTeInutilizacao::DefinirURL()
{
    TConfiguracoesCTe &conf = ConfiguracoesCTe();
    ElementoCabecalho = Layout400() ? QString() : QStringLiteral("cteCabecMsg");
    bool ok = false;
    // The numeric model passes through its text form to reach the enum; a number the conversion
    // does not know stops here, before any address is looked up.
    const TModeloCTe modelo = ConverteStrParaModeloCTe(ok, QString::number(Modelo));
    if (!ok)
        throw EFisCTeException(QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    VersaoDados.clear();
    URL.clear();
    double versaoServico = ConverteVersaoCTeParaNumero(conf.Geral().VersaoDF());
    FisCTe().ObterURLEVersaoServico(ConverteModeloCTeParaPrefixo(modelo), conf.WebServices().UF(),
                                    conf.WebServices().Ambiente(),
                                    ConverteServicoCTeParaNome(ServicoCTe), versaoServico, URL);
    // Taken from the variable handed to the lookup, not from the configuration again, so the
    // request states the version the address was resolved with.
    VersaoDados = VersaoComPonto(versaoServico);
}

void TCTeInutilizacao::DefinirServicoEAction()
{
    NamespaceServico = ObterBaseWsdl() + QStringLiteral("CteInutilizacao");
    SoapAction = NamespaceServico + QStringLiteral("/cteInutilizacaoCT");
}

void TCTeInutilizacao::DefinirDadosMsg()
{
    if (Layout400())
        throw EFisCTeException(QStringLiteral(
            "A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado."));
    TConfiguracoesCTe &conf = ConfiguracoesCTe();
    TinutCTe inut;
    inut.tpAmb = conf.WebServices().Ambiente();
    inut.cUF = conf.WebServices().UFCodigo();
    inut.ano = Ano;
    inut.CNPJ = CNPJ;
    inut.mod = Modelo;
    inut.serie = Serie;
    inut.nCTIni = NumeroInicial;
    inut.nCTFin = NumeroFinal;
    inut.xJust = justificativa_;
    inut.versao = VersaoDados;
    {
        // The options applied are the ones this generation reads: both under the lock.
        std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
        AplicarOpcoesGerador(inut.Gerador.Opcoes);
        inut.GerarXml();
    }
    const QString erro = QStringLiteral("Falha ao assinar Inutilização de numeração.");
    // Emptied first, so that the emptiness test after signing detects a failure of this call and
    // not the text of an earlier one.
    DadosMsg.clear();
    AssinarDadosMsg(inut.Gerador.ArquivoFormatoXML, QStringLiteral("inutCTe"),
                    QStringLiteral("infInut"), erro);
    // A request that could not be signed never goes out, also when the log handler took the
    // failure.
    if (DadosMsg.isEmpty()) {
        MensagemServico = erro;
        throw EFisCTeException(erro);
    }
    // Kept only once the request is signed; MontarPrefixoArquivo builds the file name from it.
    ID = inut.Id;
}

bool TCTeInutilizacao::TratarResposta()
{
    // Read as received: an escaped "&" in the reason stays escaped in the file.
    ExtrairRespostaServico({QStringLiteral("cteInutilizacaoCTResult")});
    TRetInutCTe ret;
    ret.Leitor.Arquivo = RespostaServico;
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

    // Both statuses produce the joined file, but the last line returns true for 102 alone: a 682
    // is filed and still reported as not successful.
    if (cStat == 102 || cStat == 682) {
        // Request and answer side by side, without the declarations signing may have left.
        XmlProcInut = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutCTe "
                                     "versao=\"") +
                      VersaoDados + QStringLiteral("\" ") + AtributoNamespace() + u'>' +
                      SemDeclaracaoXml(DadosMsg) + SemDeclaracaoXml(RespostaServico) +
                      QStringLiteral("</ProcInutCTe>");
        // A save that fails (the folder included) is reported through the result, also when
        // the log handler takes the failure.
        QString erro;
        try {
            // The CNPJ takes part in the folder only when the files are separated by CNPJ. The
            // path is kept in ArquivoProcInut even with saving switched off, so a filled path does
            // not prove that a file exists.
            TArquivosConfCTe &arquivos = ConfiguracoesCTe().Arquivos();
            ArquivoProcInut =
                PastaServicoComBarra(arquivos.GetPathInu(arquivos.SepararPorCNPJ ? CNPJ : QString(),
                                                         QString(), QDateTime::currentDateTime())) +
                MontarPrefixoArquivo() + QStringLiteral("-procInutCTe.xml");
            if (arquivos.Salvar)
                FisCTe().GravarArquivoXml(ArquivoProcInut, XmlProcInut, QString(), true, &erro);
        } catch (const std::exception &e) {
            erro = MensagemExcecao(e);
        }
        // A failed save outranks the authority's answer: the result is false even for 102, while
        // cStat and XmlProcInut keep what was received.
        if (!erro.isEmpty()) {
            MensagemServico = erro;
            return false;
        }
    }
    return cStat == 102;
}

QString TCTeInutilizacao::MontarMensagemLog()
{
    // The arguments go in a single call, which replaces the markers in one pass; a "%1" inside the
    // reason therefore stays as it is.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4 \r\nStatus Descrição: %5 \r\nUF: %6 \r\n"
                          "Recebimento: %7 \r\n")
        .arg(versao, ConverteTipoAmbienteParaStr(tpAmb), verAplic, QString::number(cStat), xMotivo,
             ConverteCodigoUFParaSigla(cUF), DataHoraLogNFe(dhRecbto));
}

QString TCTeInutilizacao::MontarPrefixoArquivo()
{
    // The Id without its "ID": its letters and digits only, so a file name holds nothing else.
    QString id = ID.trimmed();
    // The prefix is dropped in either case, so "ID35" and "id35" both give "35".
    if (id.startsWith(QStringLiteral("ID"), Qt::CaseInsensitive))
        id.remove(0, 2);
    return LetrasEDigitosMaiusculos(id);
}

} // namespace fiscte
