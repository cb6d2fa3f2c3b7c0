// The mock's CT-e synchronous reception.

#include "testsupport/TaxAuthorityMock.h"

#include "platform/files/Compactacao.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// Answers three CT-e calls from one rules object that the test owns: direct reception, batch
// reception and the receipt query. Each factory returns a function holding a reference to those
// rules, so the object must outlive every use of the service, and a rule changed between requests
// applies from the next one. Both receptions turn a document into its protCTe through the same
// helper, which logs the document and numbers it from that log. The batch service stores its
// protocols under a new receipt number, where the receipt query looks for them.
QString AgoraCTe()
{
    // The offset is three hours behind UTC whatever the machine's own zone, and the literal suffix
    // has to agree with it: 15:00:00 UTC gives 12:00:00-03:00.
    return QDateTime::currentDateTime()
               .toTimeZone(QTimeZone(-3 * 3600))
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("-03:00");
}

// Gives both the fallback reason inside protCTe and the outer reason of the synchronous answer. A
// code without a text of its own still gets one: 539 gives "Rejeicao: codigo 539".
QString MotivoRecepcaoCTe(int cStat)
{
    switch (cStat) {
    case 100:
        return QStringLiteral("Autorizado o uso do CT-e");
    case 150:
        return QStringLiteral("Autorizado o uso do CT-e, autorizacao fora de prazo");
    case 110:
        return QStringLiteral("Uso Denegado");
    case 244:
        return QStringLiteral("Rejeicao: Falha na descompactacao da area de dados");
    default:
        return QStringLiteral("Rejeicao: codigo %1").arg(cStat);
    }
}

const QString kNsCTe = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/cte\"");

// The protCTe of a received document by the rules; its status in cStat.
QString ProtocoloCTe(TRegrasRecepcaoCTe &regras, const QString &documento, int &cStat)
{
    // A document without an Id of this form yields an empty key: the rules are then looked up with
    // an empty string and chCTe goes out empty.
    static const QRegularExpression chaveRe(QStringLiteral("Id=\"CTe(\\d{44})\""));
    static const QRegularExpression digestRe(
        QStringLiteral("<(?:\\w+:)?DigestValue>([^<]*)</(?:\\w+:)?DigestValue>"));
    // Must come before nProt is built, because the size of the log is the counter: the first
    // document gets 135260000000001. Rejected documents are logged too, so each uses up a number
    // that is never sent.
    regras.Documentos.append(documento);
    const QString chave = chaveRe.match(documento).captured(1);
    cStat = regras.StatusPorChave.value(chave, 100);
    // The first DigestValue in the text counts, with or without a namespace prefix; without one,
    // and without a rule for the key, digVal is empty.
    const QString digVal =
        regras.DigestPorChave.value(chave, digestRe.match(documento).captured(1));
    const QString motivo = regras.MotivoPorChave.value(chave, MotivoRecepcaoCTe(cStat));
    const bool comProtocolo = cStat == 100 || cStat == 150 || cStat == 110;
    const QString nProt =
        QStringLiteral("1352600%1").arg(regras.Documentos.size(), 8, 10, QLatin1Char('0'));
    return QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
                          "<verAplic>SP-CTe-4</verAplic><chCTe>%1</chCTe><dhRecbto>%2</dhRecbto>")
               .arg(chave, AgoraCTe()) +
           (comProtocolo ? QStringLiteral("<nProt>%1</nProt>").arg(nProt) : QString()) +
           QStringLiteral("<digVal>%1</digVal><cStat>%2</cStat><xMotivo>%3</xMotivo></infProt>"
                          "</protCTe>")
               .arg(digVal, QString::number(cStat), motivo);
}

} // namespace

TTaxAuthorityMock::TServicoSoap ServicoRecepcaoSincronaCTe(TRegrasRecepcaoCTe &regras)
{
    return [&regras](const TTaxAuthorityMock::TRequisicaoSoap &r) {
        // The character required after the name keeps CTe from matching the start of CTeOS or
        // CTeSimp. Only blanks and an XML declaration may precede the root, so a prefixed or
        // unlisted root leaves raiz empty.
        static const QRegularExpression raizRe(
            QStringLiteral("^\\s*(?:<\\?xml[^>]*\\?>\\s*)?<(CTeOS|CTeSimp|GTVe|CTe)[\\s>]"));
        // Packed, or (the CT-e OS and simplified CT-e before layout 4.00) the element itself.
        QString documento = r.Zipado ? QString() : r.Dados;
        // An exception while decoding or unpacking skips the assignment: documento stays empty, no
        // root is found below and the client gets 244 instead of the exception leaving the
        // service.
        try {
            if (r.Zipado)
                documento = QString::fromUtf8(
                    DescompactarGzip(DecodificarBase64(r.DadosCompactados.toLatin1())));
        } catch (const std::exception &) {
        }
        const QString raiz = raizRe.match(documento).captured(1);
        TTaxAuthorityMock::TRespostaSoap resposta;
        const QString cabecalho = QStringLiteral("<ret%1 %2 versao=\"4.00\"><tpAmb>2</tpAmb>"
                                                 "<cUF>35</cUF><verAplic>SP-CTe-4</verAplic>")
                                      .arg(raiz.isEmpty() ? QStringLiteral("CTe") : raiz, kNsCTe);
        // Returning before ProtocoloCTe means that a refused body is neither logged nor numbered,
        // and it gets no padding. The closing tag can be fixed because the header falls back to
        // retCTe in this case.
        if (raiz.isEmpty()) {
            resposta.Conteudo = cabecalho + QStringLiteral("<cStat>244</cStat><xMotivo>%1"
                                                           "</xMotivo></retCTe>")
                                                .arg(MotivoRecepcaoCTe(244));
            return resposta;
        }
        int cStat = 0;
        // This call sets cStat, so the outer status can only be written after it. A reason from
        // MotivoPorChave shows inside protCTe alone; the outer xMotivo keeps the built-in text.
        const QString protocolo = ProtocoloCTe(regras, documento, cStat);
        resposta.Conteudo = cabecalho +
                            QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo>")
                                .arg(QString::number(cStat), MotivoRecepcaoCTe(cStat)) +
                            protocolo + QStringLiteral("</ret%1>").arg(raiz);
        // The envelope's own length is not subtracted: 1000 asks for 1000 blanks on top of the
        // envelope, so the total passes 1000.
        if (regras.TamanhoMinimoResposta > 0)
            resposta.Preenchimento = regras.TamanhoMinimoResposta;
        return resposta;
    };
}

TTaxAuthorityMock::TServicoSoap ServicoRecepcaoLoteCTe(TRegrasRecepcaoCTe &regras)
{
    return [&regras](const TTaxAuthorityMock::TRequisicaoSoap &r) {
        // The lazy match stops at the first closing tag, so two documents in a batch give two
        // matches, even when they span several lines.
        static const QRegularExpression cteRe(QStringLiteral("<CTe[\\s>].*?</CTe>"),
                                              QRegularExpression::DotMatchesEverythingOption);
        TRegrasRecepcaoCTe::TLoteCTe lote;
        for (auto it = cteRe.globalMatch(r.Dados); it.hasNext();) {
            int cStat = 0;
            // The status is fixed here, on arrival: changing StatusPorChave before the receipt
            // query does not alter a stored batch. The local cStat is dropped because the protocol
            // text already carries it.
            lote.Protocolos << ProtocoloCTe(regras, it.next().captured(0), cStat);
        }
        // Counted before the batch is added, so the first receipt is 351000000000001. Entries
        // should stay in Lotes: after a removal a number could repeat and overwrite another batch.
        const QString nRec =
            QStringLiteral("3510000%1").arg(regras.Lotes.size() + 1, 8, 10, QLatin1Char('0'));
        regras.Lotes[nRec] = lote;
        TTaxAuthorityMock::TRespostaSoap resposta;
        resposta.Conteudo =
            QStringLiteral("<retEnviCte %1 versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                           "<verAplic>SP-CTe-3</verAplic><cStat>103</cStat><xMotivo>Lote recebido "
                           "com sucesso</xMotivo><infRec><nRec>%2</nRec><dhRecbto>%3</dhRecbto>"
                           "<tMed>1</tMed></infRec></retEnviCte>")
                .arg(kNsCTe, nRec, AgoraCTe());
        return resposta;
    };
}

TTaxAuthorityMock::TServicoSoap ServicoRetRecepcaoCTe(TRegrasRecepcaoCTe &regras)
{
    return [&regras](const TTaxAuthorityMock::TRequisicaoSoap &r) {
        static const QRegularExpression nRecRe(QStringLiteral("<nRec>([^<]*)</nRec>"));
        const QString nRec = nRecRe.match(r.Dados).captured(1);
        const QString cabecalho =
            QStringLiteral("<retConsReciCTe %1 versao=\"3.00\"><tpAmb>2</tpAmb>"
                           "<verAplic>SP-CTe-3</verAplic><nRec>%2</nRec>")
                .arg(kNsCTe, nRec);
        TTaxAuthorityMock::TRespostaSoap resposta;
        // The iterator refers to the stored batch, so the count raised below lasts from one query
        // to the next.
        const auto lote = regras.Lotes.find(nRec);
        // With PollsEmProcessamento 1, the first query raises the count to 1 and gets 105, the
        // second raises it to 2 and gets 104; with 0 the first already gets 104. The batch stays
        // stored, so later queries receive the same protocols again.
        if (lote == regras.Lotes.end()) {
            resposta.Conteudo = cabecalho + QStringLiteral("<cStat>106</cStat><xMotivo>Lote nao "
                                                           "localizado</xMotivo><cUF>35</cUF>"
                                                           "</retConsReciCTe>");
        } else if (++lote->Consultas <= regras.PollsEmProcessamento) {
            resposta.Conteudo = cabecalho + QStringLiteral("<cStat>105</cStat><xMotivo>Lote em "
                                                           "processamento</xMotivo><cUF>35</cUF>"
                                                           "</retConsReciCTe>");
        } else {
            resposta.Conteudo = cabecalho +
                                QStringLiteral("<cStat>104</cStat><xMotivo>Lote processado"
                                               "</xMotivo><cUF>35</cUF>") +
                                lote->Protocolos.join(QString()) +
                                QStringLiteral("</retConsReciCTe>");
        }
        return resposta;
    };
}
