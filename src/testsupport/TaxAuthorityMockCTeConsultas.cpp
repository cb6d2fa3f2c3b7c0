// The mock's CT-e situation query and number voiding.

#include "testsupport/TaxAuthorityMock.h"

#include "platform/crypto/XmlAssinatura.h"
#include "platform/files/XmlParse.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// Answers the CT-e situation query and the voiding request from a rules object held by reference,
// which must live as long as the services can be called. Both log the request first, pick the
// fields they need out of its text by tag name and assemble the answer as a string. The query only
// looks its key up in the rules, while the voiding verifies the request's signature before the
// rules may choose a status, and leaves the failure text in them. Processed events are built by a
// separate function, for the test to place in the rules by key.
const QString kNsSituacaoCTe = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/cte\"");

QString AgoraSituacaoCTe()
{
    // Only the voiding answer uses the clock; the dates in the query's protCTe and retCancCTe are
    // constants, so the same rules give the same answer each time.
    return QDateTime::currentDateTime()
               .toTimeZone(QTimeZone(-3 * 3600))
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("-03:00");
}

QString ValorSituacaoCTe(const QString &xml, const QString &tag)
{
    // Takes the first element of exactly this name, with or without attributes, holding text only;
    // the result is empty when there is none. Entities are not decoded, so a value can be written
    // back into an answer as it was received.
    const QRegularExpression re(u'<' + tag + QStringLiteral("(?:\\s[^>]*)?>([^<]*)</") + tag +
                                u'>');
    return re.match(xml).captured(1);
}

QString ProtSituacaoCTe(const QString &chave, int cStat, const QString &digVal,
                        const QString &nProt)
{
    // The arguments follow the order of the place markers, not of the parameters: nProt fills %2
    // and digVal %3.
    return QStringLiteral("<protCTe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe-3"
                          "</verAplic><chCTe>%1</chCTe><dhRecbto>2026-01-15T10:00:00-03:00"
                          "</dhRecbto><nProt>%2</nProt><digVal>%3</digVal><cStat>%4</cStat>"
                          "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>")
        .arg(chave, nProt, digVal, QString::number(cStat));
}

} // namespace

QString ProcEventoCTeConsulta(const QString &chave, const QString &tpEvento, int nSeqEvento,
                              const QString &nProt, const QString &id)
{
    // The sequence has two digits in the Id but no padding in nSeqEvento: 1 gives "01" at the end
    // of the Id and "1" in the elements. With a six-digit type and a 44-digit key the Id has 54
    // characters.
    const QString seq = QStringLiteral("%1").arg(nSeqEvento, 2, 10, QLatin1Char('0'));
    const QString idEvento = id.isEmpty() ? QStringLiteral("ID") + tpEvento + chave + seq : id;
    // tpEvento changes the Id and the two tpEvento elements; the detail is a cancellation for any
    // type. The nProt inside the detail is the one ServicoConsultaCTe gives the CT-e, while the
    // parameter nProt is the event's own. One call to arg fills each repeated marker, such as %3,
    // in both places.
    return QStringLiteral(
               "<procEventoCTe versao=\"3.00\" %1><eventoCTe versao=\"3.00\"><infEvento "
               "Id=\"%2\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ>"
               "<chCTe>%3</chCTe><dhEvento>2026-01-16T10:00:00-03:00</dhEvento><tpEvento>%4"
               "</tpEvento><nSeqEvento>%5</nSeqEvento><detEvento versaoEvento=\"3.00\">"
               "<evCancCTe><descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt>"
               "<xJust>Servico nao prestado ao tomador</xJust></evCancCTe></detEvento>"
               "</infEvento></eventoCTe><retEventoCTe versao=\"3.00\"><infEvento><tpAmb>2"
               "</tpAmb><verAplic>SP-CTe-3</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>"
               "<xMotivo>Evento registrado e vinculado a CT-e</xMotivo><chCTe>%3</chCTe>"
               "<tpEvento>%4</tpEvento><xEvento>Cancelamento</xEvento><nSeqEvento>%5"
               "</nSeqEvento><dhRegEvento>2026-01-16T10:00:05-03:00</dhRegEvento><nProt>%6"
               "</nProt></infEvento></retEventoCTe></procEventoCTe>")
        .arg(kNsSituacaoCTe, idEvento, chave, tpEvento, QString::number(nSeqEvento), nProt);
}

TTaxAuthorityMock::TServicoSoap ServicoConsultaCTe(TRegrasConsultaCTe &regras)
{
    return [&regras](const TTaxAuthorityMock::TRequisicaoSoap &r) {
        regras.Pedidos.append(r.Dados);
        const QString chave = ValorSituacaoCTe(r.Dados, QStringLiteral("chCTe"));
        const bool cancelada = regras.Canceladas.contains(chave);
        // A key in Canceladas counts as authorised even when Autorizadas lacks it, but its digVal
        // is then empty; a test that compares the digest has to put the key in both.
        const bool autorizada = cancelada || regras.Autorizadas.contains(chave);
        const int cStat = cancelada ? 101 : autorizada ? 100 : 217;
        const QString motivo = cancelada    ? QStringLiteral("Cancelamento de CT-e homologado")
                               : autorizada ? QStringLiteral("Autorizado o uso do CT-e")
                                            : QStringLiteral("Rejeicao: CT-e nao consta na base "
                                                             "de dados da SEFAZ");
        // VersaoResposta reaches only the root element; the protCTe and retCancCTe inside stay at
        // 3.00.
        QString texto = QStringLiteral("<retConsSitCTe %1 versao=\"%2\"><tpAmb>2</tpAmb>"
                                       "<verAplic>SP-CTe-3</verAplic><cStat>%3</cStat>"
                                       "<xMotivo>%4</xMotivo><cUF>%5</cUF>")
                            .arg(kNsSituacaoCTe, regras.VersaoResposta, QString::number(cStat),
                                 motivo, QString::number(regras.CUF));
        if (autorizada)
            texto += ProtSituacaoCTe(chave, cancelada ? 101 : 100, regras.Autorizadas.value(chave),
                                     QStringLiteral("135260000000001"));
        if (cancelada)
            texto += QStringLiteral("<retCancCTe versao=\"3.00\"><infCanc><tpAmb>2</tpAmb>"
                                    "<verAplic>SP-CTe-3</verAplic><cStat>101</cStat><xMotivo>"
                                    "Cancelamento de CT-e homologado</xMotivo><cUF>%1</cUF>"
                                    "<chCTe>%2</chCTe><dhRecbto>2026-01-16T10:00:00-03:00"
                                    "</dhRecbto><nProt>135260000000099</nProt></infCanc>"
                                    "</retCancCTe>")
                         .arg(QString::number(regras.CUF), chave);
        // Appended whatever the status, so events registered for an unknown key follow its 217. A
        // key without events adds nothing.
        texto += regras.EventosPorChave.value(chave).join(QString());
        TTaxAuthorityMock::TRespostaSoap resposta;
        resposta.Conteudo = texto + QStringLiteral("</retConsSitCTe>");
        return resposta;
    };
}

TTaxAuthorityMock::TServicoSoap ServicoInutilizacaoCTe(TRegrasConsultaCTe &regras)
{
    return [&regras](const TTaxAuthorityMock::TRequisicaoSoap &r) {
        regras.Pedidos.append(r.Dados);
        bool assinado = false;
        // Cleared for each request, so that the text of an earlier failure does not remain after a
        // signature that holds.
        regras.ErroAssinatura.clear();
        // A message that cannot be parsed counts as unsigned: the exception's text goes to
        // ErroAssinatura and the answer is 297, like that of a signature that does not hold.
        try {
            TXmlDocPtr doc = ParseXml(r.Dados);
            assinado = doc && VerificarAssinaturaXml(doc.get(), regras.ErroAssinatura,
                                                     QByteArrayLiteral("Id"));
        } catch (const std::exception &e) {
            regras.ErroAssinatura = QString::fromUtf8(e.what());
        }
        // The signature outranks the rule: with StatusInutilizacao 682, a request whose signature
        // fails still gets 297, and only a verified one gets 682.
        const int cStat = !assinado                        ? 297
                          : regras.StatusInutilizacao != 0 ? regras.StatusInutilizacao
                                                           : 102;
        // A reason given in the rules replaces the built-in text for every status, including 102
        // and 297.
        QString motivo = regras.MotivoInutilizacao;
        if (motivo.isEmpty())
            motivo = cStat == 102   ? QStringLiteral("Inutilizacao de numero homologado")
                     : cStat == 297 ? QStringLiteral("Rejeicao: Assinatura difere do calculado")
                                    : QStringLiteral("Rejeicao: codigo %1").arg(cStat);
        const QString nProt = QStringLiteral("135260000000777");
        // The Id, built from the protocol number, exists only for 102. Its leading space is part
        // of the inserted text, so other statuses give a plain infInut tag. The cUF is echoed from
        // the request, not taken from the rules' CUF as in the situation query.
        QString texto =
            QStringLiteral("<retInutCTe %1 versao=\"3.00\"><infInut%2><tpAmb>2</tpAmb>"
                           "<verAplic>SP-CTe-3</verAplic><cStat>%3</cStat><xMotivo>%4</xMotivo>"
                           "<cUF>%5</cUF>")
                .arg(kNsSituacaoCTe,
                     cStat == 102 ? QStringLiteral(" Id=\"ID%1\"").arg(nProt) : QString(),
                     QString::number(cStat), motivo,
                     ValorSituacaoCTe(r.Dados, QStringLiteral("cUF")));
        // An accepted voiding repeats the year, issuer, model, series and number range exactly as
        // requested, so the client can compare them with what it sent; a field absent from the
        // request comes back empty. Any other status carries only the date, without range or
        // protocol.
        if (cStat == 102)
            texto += QStringLiteral("<ano>%1</ano><CNPJ>%2</CNPJ><mod>%3</mod><serie>%4</serie>"
                                    "<nCTIni>%5</nCTIni><nCTFin>%6</nCTFin><dhRecbto>%7"
                                    "</dhRecbto><nProt>%8</nProt>")
                         .arg(ValorSituacaoCTe(r.Dados, QStringLiteral("ano")),
                              ValorSituacaoCTe(r.Dados, QStringLiteral("CNPJ")),
                              ValorSituacaoCTe(r.Dados, QStringLiteral("mod")),
                              ValorSituacaoCTe(r.Dados, QStringLiteral("serie")),
                              ValorSituacaoCTe(r.Dados, QStringLiteral("nCTIni")),
                              ValorSituacaoCTe(r.Dados, QStringLiteral("nCTFin")),
                              AgoraSituacaoCTe(), nProt);
        else
            texto += QStringLiteral("<dhRecbto>%1</dhRecbto>").arg(AgoraSituacaoCTe());
        TTaxAuthorityMock::TRespostaSoap resposta;
        resposta.Conteudo = texto + QStringLiteral("</infInut></retInutCTe>");
        return resposta;
    };
}
