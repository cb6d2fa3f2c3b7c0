// The situation query of one CT-e: the authority's protocol, cancellation and events, written
// into the document of the list that has the key, with the files kept as configured.

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/model/ConsSitCTe.h"
#include "documents/cte/webservices/CTeConsultaInutilizacao.h"
#include "documents/nfe/webservices/NFeRespostaSoap.h"
#include "documents/nfe/webservices/RespostaSoap.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>

namespace fiscte {

// Asks the authority for the situation of one access key and turns the answer into results, an
// updated document and files. SetChave checks the key; DefinirURL then takes the model, state and
// environment and settles VersaoDados, which DefinirDadosMsg and AtualizarDocumento read later.
// TratarResposta parses the answer, picks the protocol to show, and hands the first document of
// conhecimentos_ that has the key to AtualizarDocumento and the events to SalvarEventos. Save
// failures travel back through one erro text, which turns the result false. The list is held by
// reference, so it must outlive this object.
TCTeConsulta::TCTeConsulta(TFisCTe &owner, TConhecimentos &conhecimentos)
    : TCTeWebService(owner)
    , conhecimentos_(conhecimentos)
    , protCTe_(std::make_unique<TProcCTe>())
    , retCancCTe_(std::make_unique<TRetCancCTe>())
    , procEventoCTe_(std::make_unique<TRetEventoCTeCollection>())
{
}

TCTeConsulta::~TCTeConsulta() = default;

void TCTeConsulta::Clear()
{
    TCTeWebService::Clear();
    StatusCTe = TStatusCTe::scConsulta;
    ServicoCTe = TServicoWebCTe::swConsultaProtocolo;
    NomeArquivoEnvio = QStringLiteral("ped-sit");
    NomeArquivoResposta = QStringLiteral("sit");
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    Protocolo.clear();
    DhRecbto = DataHoraNaoInformada();
    XmlCTeDFe.clear();
    // Starting values from the configuration: DefinirURL replaces both before the request, and
    // TratarResposta replaces them again with what the answer says.
    tpAmb = ConfiguracoesCTe().WebServices().Ambiente();
    cUF = ConfiguracoesCTe().WebServices().UFCodigo();
    // The three records are new objects from here on, so a reference taken earlier through
    // protCTe(), retCancCTe() or procEventoCTe() is no longer valid after Clear.
    protCTe_ = std::make_unique<TProcCTe>();
    retCancCTe_ = std::make_unique<TRetCancCTe>();
    procEventoCTe_ = std::make_unique<TRetEventoCTeCollection>();
}

void TCTeConsulta::SetChave(const QString &chave)
{
    // The comparison is with the stored key, which has no prefix, so a repeated value skips the
    // check. An empty value while no key is held also returns here without an exception.
    if (chave == chave_)
        return;
    const QString semPrefixo = RemoverPrefixoChave(chave);
    if (!VerificarChaveAcesso(semPrefixo))
        throw EFisCTeException(QStringLiteral("Chave \"") + chave + QStringLiteral("\" inválida."));
    chave_ = semPrefixo;
}

void TCTeConsulta::DefinirURL()
{
    TConfiguracoesCTe &conf = ConfiguracoesCTe();
    ElementoCabecalho = Layout400() ? QString() : QStringLiteral("cteCabecMsg");
    // The key says the model and the state; anything else counts as a CT-e.
    bool ok = false;
    // Positions count from zero, so mid(20, 2) reads digits 21 and 22 of the key. This relies on
    // SetChave having removed the letter prefix, which would shift them.
    TModeloCTe modelo = ConverteStrParaModeloCTe(ok, chave_.mid(20, 2));
    if (!ok)
        modelo = TModeloCTe::moCTe;
    // The first two digits are the state: a key starting with 35 gives cUF 35. With no key the
    // conversion fails and cUF is 0.
    cUF = chave_.left(2).toInt(&ok);
    if (!ok)
        cUF = 0;
    // The environment comes from the first document of the list, even when another one has the
    // key; the configuration decides only when the list is empty.
    tpAmb = conhecimentos_.Count() > 0 ? conhecimentos_.Items(0)->CTe().ide.tpAmb
                                       : conf.WebServices().Ambiente();
    QString uf;
    // In the two SVC contingency forms the virtual authority's name stands in the state's place in
    // the lookup; otherwise the state of the key is used, not the configured one.
    switch (conf.Geral().FormaEmissao()) {
    case TFisTipoEmissao::teSVCRS:
        uf = QStringLiteral("SVC-RS");
        break;
    case TFisTipoEmissao::teSVCSP:
        uf = QStringLiteral("SVC-SP");
        break;
    default:
        uf = ConverteCodigoUFParaSigla(cUF);
    }
    VersaoDados.clear();
    URL.clear();
    double versaoServico = ConverteVersaoCTeParaNumero(conf.Geral().VersaoDF());
    FisCTe().ObterURLEVersaoServico(ConverteModeloCTeParaPrefixo(modelo), uf, tpAmb,
                                    ConverteServicoCTeParaNome(ServicoCTe), versaoServico, URL);
    // Formatted after the lookup, which receives versaoServico, and not straight from the
    // configured version.
    VersaoDados = VersaoComPonto(versaoServico);
}

void TCTeConsulta::DefinirServicoEAction()
{
    // The two layouts differ in the case of the name as well as in the suffix (CteConsulta,
    // CTeConsultaV4). Namespaces are compared letter by letter, so the spelling must stay as it
    // is.
    NamespaceServico = ObterBaseWsdl() + (Layout400() ? QStringLiteral("CTeConsultaV4")
                                                      : QStringLiteral("CteConsulta"));
    SoapAction = NamespaceServico + QStringLiteral("/cteConsultaCT");
}

void TCTeConsulta::DefinirDadosMsg()
{
    // Needs tpAmb and VersaoDados as DefinirURL left them, so it must run after that method.
    TConsSitCTe cons;
    cons.tpAmb = tpAmb;
    cons.chCTe = chave_;
    cons.versao = VersaoDados;
    DadosMsg = cons.GerarXml();
}

QString TCTeConsulta::MontarUFSoap()
{
    // Takes the text of the key and not cUF, so a key that is not set gives an empty element
    // instead of 0.
    return QStringLiteral("<cUF>") + chave_.left(2) + QStringLiteral("</cUF>");
}

bool TCTeConsulta::TratarResposta()
{
    // Leaves the result element's text in RespostaServico, which the parser, the event search and
    // AtualizarDocumento read from here on.
    ExtrairRespostaServico({QStringLiteral("cteConsultaCTResult")});
    TRetConsSitCTe ret(VersaoDados);
    ret.XML = RespostaServico;
    ret.LerXml();

    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    DhRecbto = ret.dhRecbto;
    MensagemServico = xMotivo;

    bool encontrado = false;
    // A status above zero means the answer had a cancellation record. Its protocol and time win
    // over the authorisation's, and encontrado keeps the later fallback from replacing them.
    if (ret.retCancCTe.cStat > 0) {
        *retCancCTe_ = ret.retCancCTe;
        Protocolo = retCancCTe_->nProt;
        DhRecbto = retCancCTe_->dhRecbto;
        MensagemServico = ret.xMotivo;
        encontrado = true;
    }

    TProcCTe &prot = *protCTe_;
    CopiarCamposProtocolo(ret.protCTe, prot);
    prot.chCTe = ret.protCTe.chDFe;
    prot.Versao = versao;
    prot.XMLProt = ret.XMLprotCTe;
    // A query made without a key adopts the one in the protocol, so that the search in the list
    // and the file names below have a key to work with.
    if (chave_.isEmpty()) {
        chave_ = prot.chCTe;
        DhRecbto = prot.dhRecbto;
    }

    if (ret.procEventoCTe && ret.procEventoCTe->Count() > 0) {
        // The events move into the member, so code after this line must read procEventoCTe_ and
        // not ret. When the answer has none, the collection already held stays.
        procEventoCTe_ = std::move(ret.procEventoCTe);
        for (int i = 0; i < procEventoCTe_->Count(); ++i) {
            const TRetInfEventoCollection &respostas =
                procEventoCTe_->GetItem(i)->RetEventoCTe.retEvento;
            for (int j = 0; j < respostas.Count(); ++j) {
                const TRetInfEvento &r = respostas.GetItem(j)->RetInfEvento;
                // 110111 is the cancellation event. The loops do not stop at the first one found,
                // so with several the last gives the protocol, and it also replaces the one from
                // retCancCTe.
                if (ConverteTipoEventoParaCodigo(r.tpEvento) == u"110111") {
                    Protocolo = r.nProt;
                    DhRecbto = r.dhRegEvento;
                    MensagemServico = r.xMotivo;
                    encontrado = true;
                }
            }
        }
    }

    // The authorisation's protocol serves only when neither a cancellation record nor a
    // cancellation event supplied one.
    if (!encontrado && !prot.nProt.isEmpty()) {
        Protocolo = prot.nProt;
        DhRecbto = prot.dhRecbto;
        MensagemServico = prot.xMotivo;
    }

    // Any other status ends here with the result fields already filled, so the caller can read
    // cStat and xMotivo, but no document is changed and no file is written.
    const bool resultado = TFisCTe::CStatProcessado(cStat) || TFisCTe::CStatCancelado(cStat);
    if (!resultado)
        return false;

    QString erro;
    // A save that fails (the folder included) is reported through the result, never raised.
    const auto salvarEventos = [this, &erro] {
        try {
            SalvarEventos(erro);
        } catch (const std::exception &e) {
            erro = MensagemExcecao(e);
        }
    };
    const bool comEventos = RespostaServico.contains(QStringLiteral("<procEventoCTe"));
    // With an empty list there is no document to update, so just the events are saved. With a
    // filled list in which no document has the key, nothing is saved.
    if (conhecimentos_.Count() == 0) {
        if (SepararEventos && ConfiguracoesCTe().Arquivos().SalvarEvento && comEventos)
            salvarEventos();
    } else {
        const QString chave = SomenteNumeros(chave_);
        for (int i = 0; i < conhecimentos_.Count(); ++i) {
            Conhecimento &doc = *conhecimentos_.Items(i);
            if (doc.ChaveNumerica() != chave)
                continue;
            // A digest mismatch is thrown from here and leaves TratarResposta, as this call is
            // outside the guard around the event saving.
            AtualizarDocumento(doc, ret, erro);
            // Events are saved only after the document went through without an error. SalvarEvento
            // is not tested here because SalvarEventos tests it for each event.
            if (erro.isEmpty() && SepararEventos)
                salvarEventos();
            // Only the first document with the key is updated; a duplicate further down the list
            // stays as it was.
            break;
        }
    }
    // A failed save is no success, also when the log handler took the failure.
    if (!erro.isEmpty()) {
        MensagemServico = erro;
        return false;
    }
    return resultado;
}

void TCTeConsulta::AtualizarDocumento(Conhecimento &doc, const TRetConsSitCTe &ret, QString &erro)
{
    TConfiguracoesCTe &conf = ConfiguracoesCTe();
    const TProcCTe &prot = *protCTe_;
    // A cancelled document keeps its authorised text, but for the authority of Mato Grosso,
    // whose cancellation answer carries the protocol to apply.
    const bool atualizar = (!ret.XMLprotCTe.isEmpty() && !TFisCTe::CStatCancelado(prot.cStat)) ||
                           (ret.cUF == 51 && ret.cStat == 101);

    // The digest comes from the parsed signature or, when that is empty, from the signed text,
    // which covers a document whose signature fields were not filled.
    QString digest = doc.CTe().signature.DigestValue.trimmed();
    if (digest.isEmpty())
        digest = ConteudoXml(doc.TextoXmlAssinado(), QStringLiteral("DigestValue")).trimmed();
    if (conf.Geral().ValidarDigest && !prot.digVal.isEmpty() && !digest.isEmpty() &&
        prot.digVal.compare(digest, Qt::CaseInsensitive) != 0) {
        // Also the result's text, for a log handler that takes the raise.
        MensagemServico = MensagemDigestDivergente({doc.ChaveNumerica()});
        // Thrown before procCTe is touched, so a document that does not match the authority's
        // digest keeps its protocol data and text.
        throw EFisCTeException(MensagemServico);
    }

    TProcCTe &proc = doc.CTe().procCTe;
    // The status is taken even when the rest is not: a cancelled document then shows its new
    // status while its text and stored protocol stay.
    proc.cStat = prot.cStat;
    if (!atualizar)
        return;
    proc.tpAmb = ret.tpAmb;
    proc.verAplic = ret.verAplic;
    proc.chCTe = ret.chCTe.isEmpty() ? prot.chCTe : ret.chCTe;
    // DhRecbto and Protocolo are the values TratarResposta chose, which may be the cancellation's,
    // while the status and reason below come from the protocol record.
    proc.dhRecbto = DhRecbto;
    proc.nProt = Protocolo;
    proc.digVal = prot.digVal;
    proc.cStat = prot.cStat;
    proc.xMotivo = prot.xMotivo;
    proc.XMLProt = ret.XMLprotCTe;

    TProcCTe montagem;
    // The declaration is removed because the text becomes a child of the joined document, and XML
    // allows a declaration only at the very start.
    montagem.XMLCTe = SemDeclaracaoXml(doc.TextoXml());
    montagem.XMLProt = ret.XMLprotCTe;
    montagem.Versao = VersaoDados;
    montagem.chCTe = proc.chCTe;
    bool montado = false;
    {
        // The lock covers just the generation step. It is recursive, so a thread that already
        // holds it can enter again.
        std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
        montado = montagem.GerarCTeProc();
    }
    // When the join fails the document keeps its former text, although the fields of proc above
    // are already updated.
    if (montado)
        doc.DefinirTextoXml(montagem.Gerador.ArquivoFormatoXML);

    const qsizetype inicioEventos = RespostaServico.indexOf(QStringLiteral("<procEventoCTe"));
    if (inicioEventos >= 0) {
        // The events are cut from the raw answer, from the first one to the answer's closing tag:
        // a start at 900 and a close at 1500 give 600 characters. Without a closing tag, -1 makes
        // mid take the rest.
        const qsizetype fim =
            RespostaServico.indexOf(QStringLiteral("</retConsSitCTe"), inicioEventos);
        // Reads the content of cteProc from the document's text, so it must come after the joined
        // text was stored above.
        XmlCTeDFe = QStringLiteral("<CTeDFe><procCTe versao=\"") + versao + QStringLiteral("\">") +
                    ConteudoXml(doc.TextoXml(), QStringLiteral("cteProc")) +
                    QStringLiteral("</procCTe><procEventoCTe versao=\"") + versao +
                    QStringLiteral("\">") +
                    RespostaServico.mid(inicioEventos, fim < 0 ? -1 : fim - inicioEventos) +
                    QStringLiteral("</procEventoCTe></CTeDFe>");
    }

    TArquivosConfCTe &arquivos = conf.Arquivos();
    // XmlCTeDFe is already built at this point, so the caller can read it even when the
    // configuration asks for no file.
    if (!arquivos.Salvar || (arquivos.SalvarApenasCTeProcessados && !doc.Processado()))
        return;
    try {
        const QString pasta = doc.CalcularPastaArquivo();
        // The combined file goes first; if it fails, the document's own file is not written and
        // erro tells why.
        if (!XmlCTeDFe.isEmpty() &&
            !FisCTe().GravarArquivoXml(chave_ + QStringLiteral("-CTeDFe.xml"), XmlCTeDFe, pasta,
                                       true, &erro))
            return;
        Conhecimento *d = &doc;
        SalvarDocumentoProcessado(
            FisCTe(), doc.NomeArquivo, doc.TextoXml(), doc.CalcularNomeArquivoCompleto(),
            [d](QString *e) { return d->GravarXml(QString(), QString(), e); }, erro);
    } catch (const std::exception &e) {
        erro = MensagemExcecao(e);
    }
}

void TCTeConsulta::SalvarEventos(QString &erro)
{
    TArquivosConfCTe &arquivos = ConfiguracoesCTe().Arquivos();
    // An event Id: "ID", the type (6), the key (44) and the sequence (2 up to 3.00, 3 after).
    const int tamanhoNome = versao.startsWith(u'4') ? 53 : 52;
    const QString sufixo = QStringLiteral("-procEventoCTe.xml");
    for (int i = 0; i < procEventoCTe_->Count(); ++i) {
        const TRetEventoCTe &evento = procEventoCTe_->GetItem(i)->RetEventoCTe;
        QString documento = QStringLiteral("<procEventoCTe versao=\"") + versao +
                            QStringLiteral("\" xmlns=\"") + NamespaceCTe() + QStringLiteral("\">") +
                            ConteudoXml(evento.XML, QStringLiteral("procEventoCTe")) +
                            QStringLiteral("</procEventoCTe>");
        documento.remove(QStringLiteral("ds:"));

        // Answer text becomes a file name: digits only, so no answer can name a path outside
        // the event folder; without an Id, the current second with a counter when taken.
        const qsizetype id = documento.indexOf(QStringLiteral("Id="));
        // The offset 6 skips the characters Id="ID, so the cut starts at the event type. At 52
        // characters it covers 6 of type, 44 of key and 2 of sequence.
        QString nome = id < 0 ? QString() : SomenteNumeros(documento.mid(id + 6, tamanhoNome));
        const TInfEvento &inf = evento.InfEvento;
        const QString pasta = PastaServicoComBarra(
            arquivos.GetPathEvento(inf.tpEvento, inf.CNPJ, QString(), inf.dhEvento));
        if (nome.isEmpty()) {
            const QString base =
                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
            nome = base;
            // When the base name is taken, the next tries are base-2, base-3 and so on until no
            // such file exists. This keeps events without an Id that are handled within one second
            // from overwriting each other.
            for (int n = 2; QFile::exists(pasta + nome + sufixo); ++n)
                nome = base + u'-' + QString::number(n);
        }
        // The first failure ends the loop: files already written stay, and the events after it are
        // not written.
        if (arquivos.SalvarEvento &&
            !FisCTe().GravarArquivoXml(nome + sufixo, documento, pasta, true, &erro))
            return;
    }
}

QString TCTeConsulta::MontarMensagemLog()
{
    // One arg call fills its nine markers together, so a percent sign inside the answer's text is
    // not taken for a marker. The second text has its own call, which runs before the two are
    // joined, so its markers start again at %1.
    return QStringLiteral("Versão Layout: %1 \r\nIdentificador: %2 \r\nAmbiente: %3 \r\n"
                          "Versão Aplicativo: %4 \r\nStatus Código: %5 \r\n"
                          "Status Descrição: %6 \r\nUF: %7 \r\nChave Acesso: %8 \r\n"
                          "Recebimento: %9 \r\n")
               .arg(versao, chave_, ConverteTipoAmbienteParaStr(tpAmb), verAplic,
                    QString::number(cStat), xMotivo, ConverteCodigoUFParaSigla(cUF), chave_,
                    DataHoraLogNFe(DhRecbto)) +
           QStringLiteral("Protocolo: %1 \r\nDigest Value: %2 \r\n")
               .arg(Protocolo, protCTe_->digVal);
}

QString TCTeConsulta::MontarPrefixoArquivo()
{
    return chave_.trimmed();
}

} // namespace fiscte
