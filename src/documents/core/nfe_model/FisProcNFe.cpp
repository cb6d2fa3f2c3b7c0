/*
 * Builds the nfeProc text from an NF-e and its protocol. GerarNFeProc loads the NF-e, takes the
 * key from it and gets a protNFe by one of three routes: the object's own fields, a saved receipt
 * reply or a saved situation reply. The two texts are kept in XmlNFe and XmlProt and then joined
 * through Gerador. The alert list of Gerador is shared by every step and doubles as the success
 * flag, so a step reports failure by adding an alert there.
 */
#include "documents/core/nfe_model/FisProcNFe.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FormatacaoCampoXml.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/core/nfe_model/FisProcTexto.h"
#include "platform/rtl/SysUtils.h"

namespace {

using fis_proc::CarregaTexto;
using fis_proc::ElementoComValor;
using fis_proc::ElementoDaFonte;
using fis_proc::TextoEntre;

const QString NamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// Inverts ConverteCodigoUFParaSigla by trying the codes in turn, so the table of states stays in
// one place. "SP" stops the loop at 35.
int CodigoDaSiglaUF(const QString &sigla)
{
    // State codes lie between 11 and 53, with gaps that the loop simply passes through.
    for (int codigo = 11; codigo <= 53; ++codigo) {
        if (ConverteCodigoUFParaSigla(codigo) == sigla)
            return codigo;
    }
    // Zero means that no code gave this abbreviation, for instance when verAplic does not start
    // with a state. The caller hands it on as the state code.
    return 0;
}

} // namespace

bool TProcNFe::GerarNFeProc()
{
    // The result is judged by this list being empty, so alerts left by an earlier call would make
    // a good run fail.
    Gerador.ListaDeAlertas.clear();

    // The files and fields are consulted only when both texts are empty. One preset text is enough
    // to skip this block, and the missing half is then reported further down.
    if (XmlNFe.isEmpty() && XmlProt.isEmpty()) {
        QString textoNFe;
        if (!CarregaTexto(CaminhoNFe, textoNFe))
            Gerador.AdicionarAlerta(QStringLiteral("XR04"), QStringLiteral("NFE"),
                                    QStringLiteral("NFE"),
                                    QStringLiteral("Arquivo não encontrado"));
        // The key in the NF-e replaces whatever the caller had put in chNFe. When the file was not
        // loaded the text is empty, so XR04 is followed by the XR01 below.
        chNFe = fis_proc::ChaveDoId(textoNFe, QStringLiteral("NFe"));
        if (chNFe.trimmed().isEmpty())
            Gerador.AdicionarAlerta(QStringLiteral("XR01"), QStringLiteral("ID/NFE"),
                                    QStringLiteral("Numero da chave da NFe"),
                                    QStringLiteral("Nenhum valor informado"));

        const bool semRespostas = CaminhoRetConsReci.isEmpty() && CaminhoRetConsSit.isEmpty();
        // The object's own fields serve only when neither reply file is named; a key or a protocol
        // number is then enough to take that route.
        const bool proprio = semRespostas && (!chNFe.isEmpty() || !nProt.isEmpty());
        if (semRespostas && !proprio)
            Gerador.AdicionarAlerta(QStringLiteral("XR06"), QStringLiteral("RECIBO/SITUAÇÃO"),
                                    QStringLiteral("RECIBO/SITUAÇÃO"),
                                    QStringLiteral("Arquivo não encontrado"));

        QString protocolo;
        // The two reply routes exclude each other. With both paths set no branch applies,
        // protocolo stays empty and the missing protocol is reported as XR01 below.
        if (proprio)
            protocolo = ProtocoloDosCampos();
        else if (!CaminhoRetConsReci.isEmpty() && CaminhoRetConsSit.isEmpty())
            protocolo = ProtocoloDaRespostaRecibo(CaminhoRetConsReci);
        else if (!CaminhoRetConsSit.isEmpty() && CaminhoRetConsReci.isEmpty())
            protocolo = ProtocoloDaRespostaSituacao(CaminhoRetConsSit);

        // Both texts stay in the object, so a later call reuses them instead of reading the files
        // again until the caller empties both.
        XmlNFe = textoNFe;
        XmlProt = protocolo;
    }

    // Success only when the nfeProc was written: a text that is missing (a receipt reply without
    // protocols, only one of the two texts preset) or an NF-e text without its NFe element is
    // reported, never passed off as done.
    if (Gerador.ListaDeAlertas.isEmpty()) {
        // Cuts away an XML declaration or an enclosing nfeProc and keeps the signed element
        // character for character, as its signature demands. The match needs xmlns to be the first
        // attribute of NFe.
        const QString nfe = fis_proc::TrechoInclusivo(XmlNFe, QStringLiteral("<NFe xmlns"),
                                                      QStringLiteral("</NFe>"));
        if (XmlProt.isEmpty())
            Gerador.AdicionarAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"),
                                    QStringLiteral("Numero do protocolo"),
                                    QStringLiteral("Nenhum valor informado"));
        else if (nfe.isEmpty())
            Gerador.AdicionarAlerta(QStringLiteral("XR01"), QStringLiteral("NFE"),
                                    QStringLiteral("NFe"),
                                    QStringLiteral("Nenhum valor informado"));
        else {
            // The output is emptied only here, once both parts are at hand. A call that ends in
            // alerts before this point leaves the text of an earlier run in place, so callers must
            // go by the returned value.
            Gerador.ArquivoFormatoXML.clear();
            Gerador.EscreverGrupo(QStringLiteral("?xml version=\"1.0\" encoding=\"UTF-8\"?"),
                                  QString(), false);
            // Both placeholders are filled in a single pass, so a percent sign inside Versao is
            // not taken for another placeholder.
            Gerador.EscreverGrupo(
                QStringLiteral("nfeProc versao=\"%1\" xmlns=\"%2\"").arg(Versao, NamespaceNFe));
            // The schema fixes this order: the NFe element first, then protNFe.
            Gerador.EscreverTexto(nfe);
            Gerador.EscreverTexto(XmlProt);
            Gerador.EscreverGrupo(QStringLiteral("/nfeProc"));
        }
    }
    // The list is read again because the block above may itself have added an alert.
    return Gerador.ListaDeAlertas.isEmpty();
}

// Writes a protNFe from the members alone, without touching the alerts. The elements follow the
// order of the schema, so new ones must be inserted at their place in the sequence.
QString TProcNFe::ProtocoloDosCampos() const
{
    // The authority's state gives the offset: the first two letters of verAplic, or for a
    // contingency authority ("SV…") the state in the first two digits of the key.
    int codigoUF = CodigoDaSiglaUF(verAplic.left(2).toUpper());
    // "SV" is no state abbreviation, so the lookup above cannot help. A key starting with 3524
    // gives state 35.
    if (verAplic.left(2).toUpper() == QStringLiteral("SV"))
        codigoUF = chNFe.left(2).toInt();
    QString recebimento = dhRecbto.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // This compares text, not numbers: "4.00" sorts after "3.10" and gets the offset, "2.00" sorts
    // before it and does not. It works while the major version has one digit.
    if (Versao >= QStringLiteral("3.10"))
        recebimento += OffsetUTCDaUF(dhRecbto, codigoUF);
    // An Id may not start with a digit, hence the prefix: 135240000000001 becomes
    // ID135240000000001. A number that already contains "ID" is used as it stands.
    const QString id = nProt.contains(QStringLiteral("ID")) ? nProt : QStringLiteral("ID") + nProt;

    // Every value escaped: an authority's text with "&" or "<" must not make the nfeProc
    // malformed. cMsg and xMsg are an optional pair whose xMsg takes no empty text: the pair is
    // written only when the authority left a message, so the nfeProc passes the schema.
    return QStringLiteral("<protNFe versao=\"%1\"><infProt Id=\"%2\">")
               .arg(EscapaTextoXml(Versao), EscapaTextoXml(id)) +
           ElementoComValor(QStringLiteral("tpAmb"), TipoAmbienteToStr(tpAmb)) +
           ElementoComValor(QStringLiteral("verAplic"), verAplic) +
           ElementoComValor(QStringLiteral("chNFe"), chNFe) +
           ElementoComValor(QStringLiteral("dhRecbto"), recebimento) +
           ElementoComValor(QStringLiteral("nProt"), nProt) +
           ElementoComValor(QStringLiteral("digVal"), digVal) +
           ElementoComValor(QStringLiteral("cStat"), QString::number(cStat)) +
           ElementoComValor(QStringLiteral("xMotivo"), xMotivo) +
           (xMsg.trimmed().isEmpty()
                ? QString()
                : ElementoComValor(QStringLiteral("cMsg"), QString::number(cMsg)) +
                      ElementoComValor(QStringLiteral("xMsg"), xMsg)) +
           QStringLiteral("</infProt></protNFe>");
}

// Finds this document's protocol in a batch reply by its key. On a match nProt takes the number
// found there, replacing the caller's value.
QString TProcNFe::ProtocoloDaRespostaRecibo(const QString &arquivo)
{
    // The reader has to outlive the load, because the search below walks the groups of the file it
    // holds.
    TLeitor leitor;
    QString texto;
    if (!CarregaTexto(arquivo, texto, &leitor)) {
        Gerador.AdicionarAlerta(QStringLiteral("XR06"), QStringLiteral("PROTOCOLO"),
                                QStringLiteral("PROTOCOLO"),
                                QStringLiteral("Arquivo não encontrado"));
        return QString();
    }
    // A match clears the alerts gathered so far. Those of an unreadable NF-e survive, since they
    // come with an empty key and an empty key matches no group.
    QString protocolo = fis_proc::ProtocoloDoRecibo(Gerador, leitor, QStringLiteral("protNFe"),
                                                    QStringLiteral("chNFe"), chNFe, nProt,
                                                    QStringLiteral("PROTOCOLO/NFe"));
    // An infProt that has an Id is left untouched. A bare infProt gets one made from its own
    // number, so nProt 135 gives Id="ID135".
    if (!protocolo.isEmpty() && !protocolo.contains(QStringLiteral("infProt Id")))
        protocolo.replace(
            QStringLiteral("<infProt>"),
            QStringLiteral("<infProt Id=\"ID%1\">")
                .arg(TextoEntre(protocolo, QStringLiteral("<nProt>"), QStringLiteral("</nProt>"))));
    return protocolo;
}

// Rebuilds a protNFe from the situation reply element by element instead of copying a group, since
// a cancelled document takes its number and time from another group.
QString TProcNFe::ProtocoloDaRespostaSituacao(const QString &arquivo)
{
    QString texto;
    if (!CarregaTexto(arquivo, texto)) {
        Gerador.AdicionarAlerta(QStringLiteral("XR06"), QStringLiteral("SITUAÇÃO"),
                                QStringLiteral("SITUAÇÃO"),
                                QStringLiteral("Arquivo não encontrado"));
        return QString();
    }
    // The first cStat in the text is the one of the reply itself, which precedes those of the
    // groups inside it.
    const QString situacao =
        TextoEntre(texto, QStringLiteral("<cStat>"), QStringLiteral("</cStat>")).trimmed();
    const bool cancelada = situacao == QStringLiteral("101") || situacao == QStringLiteral("151") ||
                           situacao == QStringLiteral("155");
    // The opening marks lack the closing bracket so that a start tag with attributes is found too.
    // The rest of that tag ends up at the front of the slice, which does not disturb the element
    // searches on it.
    const QString info =
        cancelada ? TextoEntre(texto, QStringLiteral("<infCanc"), QStringLiteral("</infCanc>"))
                  : TextoEntre(texto, QStringLiteral("<infProt"), QStringLiteral("</infProt>"));
    const QString numero = TextoEntre(info, QStringLiteral("<nProt>"), QStringLiteral("</nProt>"));
    // The optional cMsg/xMsg pair only when the reply carries a message (an empty pair fails the
    // schema); every other element is rebuilt even when the reply lacks it.
    const bool comMensagem =
        !TextoEntre(texto, QStringLiteral("<xMsg>"), QStringLiteral("</xMsg>")).trimmed().isEmpty();
    // Slices of the reply go in without escaping because they are XML text already; a second pass
    // would turn &amp; into &amp;amp;. The number and the time come from the chosen group, the
    // other elements from their first occurrence in the whole reply.
    return QStringLiteral("<protNFe versao=\"%1\"><infProt Id=\"ID%2\">")
               .arg(EscapaTextoXml(Versao), numero) +
           ElementoDaFonte(texto, QStringLiteral("tpAmb")) +
           ElementoDaFonte(texto, QStringLiteral("verAplic")) +
           ElementoDaFonte(texto, QStringLiteral("chNFe")) +
           ElementoDaFonte(info, QStringLiteral("dhRecbto")) +
           ElementoDaFonte(info, QStringLiteral("nProt")) +
           ElementoDaFonte(texto, QStringLiteral("digVal")) +
           ElementoDaFonte(texto, QStringLiteral("cStat")) +
           ElementoDaFonte(texto, QStringLiteral("xMotivo")) +
           (comMensagem ? ElementoDaFonte(texto, QStringLiteral("cMsg")) +
                              ElementoDaFonte(texto, QStringLiteral("xMsg"))
                        : QString()) +
           QStringLiteral("</infProt></protNFe>");
}

// Takes the texts that tell one document kind from another; the remaining members keep their
// declared defaults until a reply is read into them.
TProcDFe::TProcDFe(const QString &versao_, const QString &xmlns_, const QString &tagProc_,
                   const QString &tagDFe_)
    : versao(versao_), xmlns(xmlns_), tagProc(tagProc_), tagDFe(tagDFe_)
{
}
