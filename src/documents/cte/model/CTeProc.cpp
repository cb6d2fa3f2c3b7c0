/*
 * Builds the XML that wraps a transport document together with its authorisation protocol.
 * GerarCTeProc works from the texts in XMLCTe and XMLProt or, when both are empty, first fills
 * them; the protocol then comes from the object's own fields, a receipt response or a situation
 * response. The key read from the document's Id is shared through chCTe and helps pick the
 * wrapper. Failures travel through the generator's alert list: a single entry makes the result
 * false.
 */
#include "documents/cte/model/CTeProc.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FormatacaoCampoXml.h"
#include "documents/core/nfe_model/FisProcTexto.h"
#include "documents/cte/fiscteConversaoCTe.h"

namespace fiscte {

namespace {

using fis_proc::ElementoComValor;
using fis_proc::ElementoDaFonte;
using fis_proc::TextoEntre;

void AlertaSemValor(TGerador &gerador, const QString &tag, const QString &descricao)
{
    gerador.AdicionarAlerta(QStringLiteral("XR01"), tag, descricao,
                            QStringLiteral("Nenhum valor informado"));
}

void AlertaSemArquivo(TGerador &gerador, const QString &id, const QString &tag)
{
    gerador.AdicionarAlerta(id, tag, tag, QStringLiteral("Arquivo não encontrado"));
}

// The wrapper and the document element of a model, from the key's digits 21 and 22.
struct TEnvelope
{
    QString proc;
    QString documento;
};

// The key decides first: "67" at characters 21 and 22 gives cteOSProc around CTeOS. A key too
// short or not numeric there leaves ok false and falls through to the text test, as does every
// other model.
TEnvelope EnvelopeDoModelo(const QString &chave, const QString &xml)
{
    bool ok = false;
    const int modelo = chave.mid(20, 2).toInt(&ok);
    if (ok && modelo == 64)
        return {QStringLiteral("GTVeProc"), QStringLiteral("GTVe")};
    if (ok && modelo == 67)
        return {QStringLiteral("cteOSProc"), QStringLiteral("CTeOS")};
    // The space after the name keeps the plain CTe pattern from matching a CTeSimp element.
    if (!xml.contains(QStringLiteral("<CTe xmlns")) &&
        xml.contains(QStringLiteral("<CTeSimp xmlns")))
        return {QStringLiteral("cteSimpProc"), QStringLiteral("CTeSimp")};
    return {QStringLiteral("cteProc"), QStringLiteral("CTe")};
}

// The infProt of a protocol with its Id attribute when it has one, then the children.
QString Protocolo(const QString &versao, const QString &id, const QString &filhos)
{
    const QString infProt = id.isEmpty()
                                ? QStringLiteral("<infProt>")
                                : QStringLiteral("<infProt Id=\"%1\">").arg(EscapaTextoXml(id));
    // filhos must bring its own closing infProt: only protCTe is closed here, which lets infFisco
    // follow infProt as a sibling. It is concatenated rather than passed to arg, so a percent sign
    // in it stays as it is.
    return QStringLiteral("<protCTe versao=\"%1\">").arg(EscapaTextoXml(versao)) + infProt +
           filhos + QStringLiteral("</protCTe>");
}

} // namespace

bool TProcCTe::GerarCTeProc()
{
    Gerador.ListaDeAlertas.clear();

    // A caller who sets XMLCTe alone skips this block and gets the missing protocol alert. Texts
    // loaded here stay in the members, so a later call reuses them unless both are empty again.
    if (XMLCTe.isEmpty() && XMLProt.isEmpty()) {
        QString texto;
        if (!fis_proc::CarregaTexto(PathCTe, texto))
            Gerador.AdicionarAlerta(QStringLiteral("XR04"), QStringLiteral("CTe"),
                                    QStringLiteral("CTe"),
                                    QStringLiteral("Arquivo não encontrado"));
        chCTe = fis_proc::ChaveDoId(texto, QStringLiteral("CTe"));
        if (chCTe.trimmed().isEmpty())
            AlertaSemValor(Gerador, QStringLiteral("ID/CTe"),
                           QStringLiteral("Numero da chave do CTe"));

        // A caller's nProt stays for the protocol built from these fields; only the receipt
        // search starts without one.
        const bool semRespostas = PathRetConsReciCTe.isEmpty() && PathRetConsSitCTe.isEmpty();
        // nProt without a key spares only the XR06 alert; the missing key has already been
        // reported, so nothing is written.
        const bool proprio =
            semRespostas && (!chCTe.trimmed().isEmpty() || !nProt.trimmed().isEmpty());
        if (semRespostas && !proprio)
            AlertaSemArquivo(Gerador, QStringLiteral("XR06"), QStringLiteral("RECIBO/SITUAÇÃO"));

        // Stays empty when both response paths are set, because each branch wants the other path
        // empty.
        QString protocolo;
        if (proprio)
            protocolo = ProtocoloDosCampos();
        else if (!PathRetConsReciCTe.isEmpty() && PathRetConsSitCTe.isEmpty())
            protocolo = ProtocoloDaRespostaRecibo();
        else if (!PathRetConsSitCTe.isEmpty() && PathRetConsReciCTe.isEmpty())
            protocolo = ProtocoloDaRespostaSituacao();

        XMLCTe = texto;
        XMLProt = protocolo;
    }

    // Success only when the document was written: a missing protocol or a text without the
    // document element is reported and leaves the output as it was.
    if (Gerador.ListaDeAlertas.isEmpty()) {
        // Read again because texts supplied by the caller skip the block above, where chCTe is
        // first set.
        chCTe = fis_proc::ChaveDoId(XMLCTe, QStringLiteral("CTe"));
        const TEnvelope envelope = EnvelopeDoModelo(chCTe, XMLCTe);
        const QString documento =
            fis_proc::TrechoInclusivo(XMLCTe, u'<' + envelope.documento + QStringLiteral(" xmlns"),
                                      QStringLiteral("</") + envelope.documento + u'>');
        if (XMLProt.isEmpty())
            AlertaSemValor(Gerador, QStringLiteral("PROTOCOLO/CTe"),
                           QStringLiteral("Numero do protocolo"));
        else if (documento.isEmpty())
            AlertaSemValor(Gerador, envelope.documento, envelope.documento);
        else {
            Gerador.ArquivoFormatoXML.clear();
            Gerador.EscreverGrupo(QStringLiteral("?xml version=\"1.0\" encoding=\"UTF-8\"?"),
                                  QString(), false);
            // The three-value arg fills all places in one pass, so a "%3" inside Versao is not
            // expanded. The closing call below takes the bare name, since the attributes belong
            // only to this string.
            Gerador.EscreverGrupo(QStringLiteral("%1 versao=\"%2\" xmlns=\"%3\"")
                                      .arg(envelope.proc, EscapaTextoXml(Versao), NamespaceCTe()));
            Gerador.EscreverTexto(documento);
            Gerador.EscreverTexto(XMLProt);
            Gerador.EscreverGrupo(u'/' + envelope.proc);
        }
    }
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TProcCTe::ProtocoloDosCampos() const
{
    // Every value escaped: an authority's text with "&" or "<" must not make the document
    // malformed. infFisco only when there is a message.
    const bool comMensagem = cMsg > 0 || !xMsg.isEmpty();
    // chCTe must already hold the key from the document's Id, which GerarCTeProc sets before
    // calling. A cMsg above zero is enough for infFisco, even with an empty xMsg.
    return Protocolo(
        Versao, Id,
        ElementoComValor(QStringLiteral("tpAmb"), TipoAmbienteToStr(tpAmb)) +
            ElementoComValor(QStringLiteral("verAplic"), verAplic) +
            ElementoComValor(QStringLiteral("chCTe"), chCTe) +
            ElementoComValor(QStringLiteral("dhRecbto"),
                             dhRecbto.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) +
            ElementoComValor(QStringLiteral("nProt"), nProt) +
            ElementoComValor(QStringLiteral("digVal"), digVal) +
            ElementoComValor(QStringLiteral("cStat"), QString::number(cStat)) +
            ElementoComValor(QStringLiteral("xMotivo"), xMotivo) + QStringLiteral("</infProt>") +
            (comMensagem ? QStringLiteral("<infFisco>") +
                               ElementoComValor(QStringLiteral("cMsg"), QString::number(cMsg)) +
                               ElementoComValor(QStringLiteral("xMsg"), xMsg) +
                               QStringLiteral("</infFisco>")
                         : QString()));
}

QString TProcCTe::ProtocoloDaRespostaRecibo()
{
    TLeitor leitor;
    QString texto;
    if (!fis_proc::CarregaTexto(PathRetConsReciCTe, texto, &leitor)) {
        AlertaSemArquivo(Gerador, QStringLiteral("XR06"), QStringLiteral("PROTOCOLO"));
        return QString();
    }
    // Cleared after the load, so a file that cannot be read leaves the caller's nProt untouched.
    nProt.clear();
    return fis_proc::ProtocoloDoRecibo(Gerador, leitor, QStringLiteral("protCTe"),
                                       QStringLiteral("chCTe"), chCTe, nProt,
                                       QStringLiteral("PROTOCOLO/CTe"));
}

QString TProcCTe::ProtocoloDaRespostaSituacao()
{
    QString texto;
    if (!fis_proc::CarregaTexto(PathRetConsSitCTe, texto)) {
        AlertaSemArquivo(Gerador, QStringLiteral("XR06"), QStringLiteral("SITUAÇÃO"));
        return QString();
    }
    const QString situacao =
        TextoEntre(texto, QStringLiteral("<cStat>"), QStringLiteral("</cStat>")).trimmed();
    QString parte;
    // Situation 101 prefers the infCanc part; for other situations, or when infCanc yields
    // nothing, infProt is used.
    if (situacao == QStringLiteral("101"))
        parte = TextoEntre(texto, QStringLiteral("<infCanc"), QStringLiteral("</infCanc>"));
    if (parte.isEmpty())
        parte = TextoEntre(texto, QStringLiteral("<infProt"), QStringLiteral("</infProt>"));
    // The part starts right after the element's name: its attributes, then '>'.
    const QString atributos = parte.left(parte.indexOf(u'>'));
    // A part opening with Id="P1" gives P1. Searching only the attributes keeps an Id among the
    // children from being taken; the second search accepts single quotes. With neither form,
    // Protocolo writes infProt without the attribute.
    QString id = TextoEntre(atributos, QStringLiteral("Id=\""), QStringLiteral("\""));
    if (id.isEmpty())
        id = TextoEntre(atributos, QStringLiteral("Id='"), QStringLiteral("'"));
    // The empty cMsg/xMsg pair is refused by the protocol's schema: infFisco only with a message.
    const bool comMensagem =
        !TextoEntre(texto, QStringLiteral("<xMsg>"), QStringLiteral("</xMsg>")).trimmed().isEmpty();
    QString filhos;
    // The list's order is the order written. These come from parte, while cMsg and xMsg below are
    // looked up in the whole response.
    for (const char *tag :
         {"tpAmb", "verAplic", "chCTe", "dhRecbto", "nProt", "digVal", "cStat", "xMotivo"})
        filhos += ElementoDaFonte(parte, QString::fromLatin1(tag));
    filhos += QStringLiteral("</infProt>");
    if (comMensagem)
        filhos += QStringLiteral("<infFisco>") + ElementoDaFonte(texto, QStringLiteral("cMsg")) +
                  ElementoDaFonte(texto, QStringLiteral("xMsg")) + QStringLiteral("</infFisco>");
    return Protocolo(Versao, id, filhos);
}

} // namespace fiscte
