/*
 * Answers the NF-e authorization, receipt, status, number-voiding, taxpayer-registry, CSC and
 * document-distribution requests with canned XML. Registrar binds one handler to each path; a
 * handler picks values out of the request with a regular expression and returns the reply as text.
 * Autorizacao issues protocols and remembers them, and RetAutorizacao and Situacao answer from
 * that memory, so they know only what was sent earlier or configured in the object's fields. One
 * counter numbers protocols, receipts and voidings alike, so those numbers depend on the order of
 * the calls.
 */
#include "testsupport/TaxAuthorityMock.h"

#include "platform/files/Compactacao.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

using TRequisicao = TTaxAuthorityMock::TRequisicaoSoap;
using TResposta = TTaxAuthorityMock::TRespostaSoap;

// Holds the whole attribute, not just the address, because the templates paste it straight after
// the root element's name.
const QString kNs = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
const QString kVerAplic = QStringLiteral("SP_NFE_PL009_V4");

// The first value of the element in the message (its prefix and attributes skipped: the
// message is copied out of the envelope, which may prefix the signature's elements); empty when
// absent.
QString Valor(const QString &dados, const QString &tag)
{
    // The tag must follow the bracket or prefix directly, so asking for NSU does not match ultNSU.
    // The value may not contain another element, so only leaf elements are found. Entities in the
    // value are left undecoded.
    const QRegularExpression re(QStringLiteral("<(?:\\w+:)?") + tag +
                                QStringLiteral("(?:\\s[^>]*)?>([^<]*)</(?:\\w+:)?") + tag + u'>');
    return re.match(dados).captured(1);
}

// The offset text is written by hand and must stay in step with the zone conversion: 15:00 UTC
// gives 12:00:00-03:00.
QString Agora()
{
    return QDateTime::currentDateTime()
               .toTimeZone(QTimeZone(-3 * 3600))
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("-03:00");
}

// Sets the content alone; the reply's other fields keep their defaults.
TResposta Resposta(const QString &conteudo)
{
    TResposta r;
    r.Conteudo = conteudo;
    return r;
}

// Texts for the codes the handlers send or a test configures. A code without a case still yields
// usable text, for example "Rejeicao: codigo 999", so a new status needs no entry here.
QString Motivo(int cStat)
{
    switch (cStat) {
    case 100:
        return QStringLiteral("Autorizado o uso da NF-e");
    case 101:
        return QStringLiteral("Cancelamento de NF-e homologado");
    case 110:
        return QStringLiteral("Uso Denegado");
    case 204:
        return QStringLiteral("Rejeicao: Duplicidade de NF-e");
    case 301:
        return QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente");
    case 302:
        return QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario");
    case 225:
        return QStringLiteral("Rejeicao: Falha no Schema XML do lote de NFe");
    case 241:
        return QStringLiteral("Rejeicao: Um numero da faixa ja foi utilizado");
    default:
        return QStringLiteral("Rejeicao: codigo %1").arg(cStat);
    }
}

// Gives an event the structure of an XML signature whose Reference points at id. The digest and
// signature values are constants that do not depend on the content, so this serves for reading the
// document, not for verifying it.
QString AssinaturaFicticia(const QString &id)
{
    return QStringLiteral(
               "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
               "<CanonicalizationMethod "
               "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
               "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
               "<Reference URI=\"#%1\"><Transforms>"
               "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
               "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
               "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
               "<DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</DigestValue></Reference></SignedInfo>"
               "<SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data>"
               "<X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>")
        .arg(id);
}

} // namespace

TFiscoConsultasMock::TFiscoConsultasMock(const QString &pastaSchemas) : pastaSchemas_(pastaSchemas)
{
}

// Each handler captures this object, so it must outlive the mock's use of the services.
// Registering under a second prefix reuses the same handlers, and with them the same batches,
// protocols and counter.
void TFiscoConsultasMock::Registrar(TTaxAuthorityMock &mock, const QByteArray &prefixo)
{
    // Runs during registration only; the handlers do not build schema paths.
    const auto schema = [this](const char *nome) {
        return pastaSchemas_ + u'/' + QLatin1String(nome);
    };
    mock.RegistrarServicoSoap(prefixo + CaminhoAutorizacao, schema("enviNFe_v4.00.xsd"),
                              [this](const TRequisicao &r) { return Autorizacao(r); });
    mock.RegistrarServicoSoap(prefixo + CaminhoRetAutorizacao, schema("consReciNFe_v4.00.xsd"),
                              [this](const TRequisicao &r) { return RetAutorizacao(r); });
    mock.RegistrarServicoSoap(prefixo + CaminhoConsultaProtocolo, schema("consSitNFe_v4.00.xsd"),
                              [this](const TRequisicao &r) { return Situacao(r); });
    mock.RegistrarServicoSoap(prefixo + CaminhoInutilizacao, schema("inutNFe_v4.00.xsd"),
                              [this](const TRequisicao &r) { return Inutilizacao(r); });
    mock.RegistrarServicoSoap(prefixo + CaminhoConsultaCadastro, schema("consCad_v2.00.xsd"),
                              [this](const TRequisicao &r) { return Cadastro(r); });
    // The one service here registered with an empty schema path; the other six name an XSD from
    // the folder.
    mock.RegistrarServicoSoap(prefixo + CaminhoCsc, QString(),
                              [this](const TRequisicao &r) { return Csc(r); });
    mock.RegistrarServicoSoap(prefixo + CaminhoDistribuicao, schema("distDFeInt_v1.01.xsd"),
                              [this](const TRequisicao &r) { return Distribuicao(r); });
}

// Builds the protocol of one NF-e. An empty digVal leaves that element out, and an empty
// xMotivoXml falls back to Motivo. A given xMotivoXml is inserted as it stands, so its special
// characters must already be escaped.
QString TFiscoConsultasMock::ProtNFe(const QString &chave, int cStat, const QString &digVal,
                                     const QString &nProt, const QString &xMotivoXml)
{
    // Authorized, cancelled and denied notes carry a protocol number, both as nProt and inside the
    // Id attribute. With another status, such as 204, the nProt argument is ignored and both are
    // left out.
    const bool comProtocolo =
        cStat == 100 || cStat == 110 || cStat == 101 || cStat == 301 || cStat == 302;
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt%1><tpAmb>2</tpAmb>"
                          "<verAplic>%2</verAplic><chNFe>%3</chNFe><dhRecbto>%4</dhRecbto>")
               .arg(comProtocolo ? QStringLiteral(" Id=\"ID%1\"").arg(nProt) : QString(), kVerAplic,
                    chave, Agora()) +
           (comProtocolo ? QStringLiteral("<nProt>%1</nProt>").arg(nProt) : QString()) +
           (digVal.isEmpty() ? QString() : QStringLiteral("<digVal>%1</digVal>").arg(digVal)) +
           QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo></infProt></protNFe>")
               .arg(cStat)
               .arg(xMotivoXml.isEmpty() ? Motivo(cStat) : xMotivoXml);
}

// Builds the summary of a note as the distribution service delivers it. xNome is escaped here, so
// callers pass plain text; escaping it beforehand would double it. The key and CNPJ are inserted
// unchanged.
QString TFiscoConsultasMock::ResNFe(const QString &chave, const QString &cnpj, const QString &xNome,
                                    int cSitNFe)
{
    return QStringLiteral("<resNFe %1 versao=\"1.01\"><chNFe>%2</chNFe><CNPJ>%3</CNPJ>"
                          "<xNome>%4</xNome><IE>111222333444</IE>"
                          "<dhEmi>2024-12-10T09:00:00-03:00</dhEmi><tpNF>1</tpNF>"
                          "<vNF>1234.56</vNF><digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal>"
                          "<dhRecbto>2024-12-10T09:01:00-03:00</dhRecbto>"
                          "<nProt>135240000000777</nProt><cSitNFe>%5</cSitNFe></resNFe>")
        .arg(kNs, chave, cnpj, xNome.toHtmlEscaped())
        .arg(cSitNFe);
}

// Builds an event summary for the distribution service. The CNPJ is not a parameter: it is cut
// from the access key, where it follows two digits of state and four of year and month. A key
// starting 35241212345678000195 gives 12345678000195.
QString TFiscoConsultasMock::ResEvento(const QString &chave, const QString &tpEvento,
                                       int nSeqEvento)
{
    return QStringLiteral("<resEvento %1 versao=\"1.01\"><cOrgao>35</cOrgao>"
                          "<CNPJ>%2</CNPJ><chNFe>%3</chNFe>"
                          "<dhEvento>2024-12-11T10:00:00-03:00</dhEvento>"
                          "<tpEvento>%4</tpEvento><nSeqEvento>%5</nSeqEvento>"
                          "<xEvento>Cancelamento</xEvento>"
                          "<dhRecbto>2024-12-11T10:00:05-03:00</dhRecbto>"
                          "<nProt>135240000000888</nProt></resEvento>")
        .arg(kNs, chave.mid(6, 14), chave, tpEvento)
        .arg(nSeqEvento);
}

// Builds a complete event together with the authority's answer to it, in the form EventosPorChave
// can hand to Situacao. Type 110111 becomes a cancellation and other types a correction letter.
// nProt is the protocol of the note being cancelled; it is not used for a correction letter, nor
// as the event's own protocol.
QString TFiscoConsultasMock::ProcEventoNFe(const QString &chave, const QString &tpEvento,
                                           int nSeqEvento, const QString &nProt)
{
    // Type, key and two-digit sequence: type 110111 with sequence 1 gives ID110111, the key, then
    // 01. The signature's Reference uses the same value, so the two must be built from one string.
    const QString id =
        QStringLiteral("ID%1%2%3").arg(tpEvento, chave).arg(nSeqEvento, 2, 10, QLatin1Char('0'));
    const bool cancelamento = tpEvento == QLatin1String("110111");
    const QString detalhe =
        cancelamento
            ? QStringLiteral("<descEvento>Cancelamento</descEvento><nProt>%1</nProt>"
                             "<xJust>Pedido cancelado pelo cliente</xJust>")
                  .arg(nProt)
            : QStringLiteral(
                  "<descEvento>Carta de Correcao</descEvento>"
                  "<xCorrecao>Endereco de entrega: Rua das Flores, 10</xCorrecao>"
                  "<xCondUso>A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o "
                  "do Convenio S/N, de 15 de dezembro de 1970 e pode ser utilizada para "
                  "regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
                  "erro nao esteja relacionado com: I - as variaveis que determinam o valor do "
                  "imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, "
                  "valor da operacao ou da prestacao; II - a correcao de dados cadastrais que "
                  "implique mudanca do remetente ou do destinatario; III - a data de emissao ou "
                  "de saida.</xCondUso>");
    // The detail and signature go in last and in a single call, so a percent sign inside them is
    // not taken for a placeholder. In the answer, the ending 901 or 902 completes both the Id and
    // nProt, giving 135240000000901 for a cancellation and 135240000000902 otherwise.
    return QStringLiteral("<procEventoNFe %1 versao=\"1.00\"><evento versao=\"1.00\">"
                          "<infEvento Id=\"%2\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
                          "<CNPJ>%3</CNPJ><chNFe>%4</chNFe>"
                          "<dhEvento>2024-12-11T10:00:00-03:00</dhEvento><tpEvento>%5</tpEvento>"
                          "<nSeqEvento>%6</nSeqEvento><verEvento>1.00</verEvento>"
                          "<detEvento versao=\"1.00\">%7</detEvento></infEvento>%8</evento>")
               .arg(kNs, id, chave.mid(6, 14), chave, tpEvento)
               .arg(nSeqEvento)
               .arg(detalhe, AssinaturaFicticia(id)) +
           QStringLiteral("<retEvento versao=\"1.00\"><infEvento Id=\"ID135240000000%1\">"
                          "<tpAmb>2</tpAmb><verAplic>%2</verAplic><cOrgao>35</cOrgao>"
                          "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e"
                          "</xMotivo><chNFe>%3</chNFe><tpEvento>%4</tpEvento>"
                          "<xEvento>%5</xEvento><nSeqEvento>%6</nSeqEvento>"
                          "<dhRegEvento>2024-12-11T10:00:05-03:00</dhRegEvento>"
                          "<nProt>135240000000%1</nProt></infEvento></retEvento></procEventoNFe>")
               .arg(cancelamento ? QStringLiteral("901") : QStringLiteral("902"), kVerAplic, chave,
                    tpEvento,
                    cancelamento ? QStringLiteral("Cancelamento registrado")
                                 : QStringLiteral("Carta de Correcao registrada"))
               .arg(nSeqEvento);
}

// Decides the outcome of one note, for both the synchronous and the receipt path. A key without an
// entry in StatusPorChave is authorized. Nothing here detects a repeated key: sending it again
// issues a new protocol, and a duplicate rejection has to be configured.
QString TFiscoConsultasMock::Protocolo(const QString &chave, const QString &digVal)
{
    const int cStat = StatusPorChave.value(chave, 100);
    // Seven fixed digits and the counter padded to eight make fifteen: counter 7 gives
    // 135240000000007. The counter advances for rejected notes too, although their reply does not
    // show the number.
    const QString nProt = QStringLiteral("1352400%1").arg(++sequencia_, 8, 10, QLatin1Char('0'));
    const QString prot = ProtNFe(chave, cStat, digVal, nProt, MotivoPorChave.value(chave));
    // Only status 100 is remembered, so Situacao answers 217 for a note that was rejected or
    // denied, unless its key is listed in Canceladas.
    if (cStat == 100)
        autorizadas_[chave] = prot;
    return prot;
}

// Receives a batch. It is refused whole, answered at once with the protocols, or given a receipt
// for RetAutorizacao to resolve, depending on StatusLote and the request's indSinc.
TResposta TFiscoConsultasMock::Autorizacao(const TRequisicao &r)
{
    const QString cabecalho =
        QStringLiteral("<retEnviNFe %1 versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>%2</verAplic>")
            .arg(kNs, kVerAplic);
    const QString rodape = QStringLiteral("<cUF>35</cUF><dhRecbto>%1</dhRecbto>").arg(Agora());
    // A non-zero StatusLote refuses the batch before its notes are read: no protocol is issued,
    // nothing is stored and the counter stays put.
    if (StatusLote != 0)
        return Resposta(cabecalho +
                        QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo>")
                            .arg(StatusLote)
                            .arg(Motivo(StatusLote)) +
                        rodape + QStringLiteral("</retEnviNFe>"));

    // The character after the name keeps longer element names from matching. The lazy match stops
    // at the first closing tag, so two notes in one batch stay two matches, and the option lets a
    // note span several lines.
    static const QRegularExpression nfe(QStringLiteral("<NFe[\\s>].*?</NFe>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // Takes the 44 digits after the NFe prefix of the Id. A note whose Id does not fit is still
    // kept, with an empty key.
    static const QRegularExpression id(QStringLiteral("Id=\"NFe(\\d{44})\""));
    QList<TNotaRecebida> notas;
    for (auto it = nfe.globalMatch(r.Dados); it.hasNext();) {
        const QString texto = it.next().captured(0);
        notas.append({id.match(texto).captured(1), Valor(texto, QStringLiteral("DigestValue"))});
    }
    // The synchronous answer carries the protocols itself and creates no receipt. Any other value
    // of indSinc, or none, takes the receipt path below.
    if (Valor(r.Dados, QStringLiteral("indSinc")) == QLatin1String("1")) {
        QString protocolos;
        for (const TNotaRecebida &n : notas)
            protocolos += Protocolo(n.Chave, n.DigVal);
        return Resposta(cabecalho +
                        QStringLiteral("<cStat>104</cStat><xMotivo>Lote processado</xMotivo>") +
                        rodape + protocolos + QStringLiteral("</retEnviNFe>"));
    }
    // The receipt takes its number before the notes do. If it gets counter value 1, it is
    // 351000000000001 and the first note's protocol ends in 2.
    const QString nRec = QStringLiteral("3510000%1").arg(++sequencia_, 8, 10, QLatin1Char('0'));
    // Processed as it arrives, as the authority does, whether or not its receipt is queried.
    TLote lote{notas, 0, {}};
    // The protocols are fixed now, so changing StatusPorChave or MotivoPorChave after the batch is
    // sent does not alter what its receipt returns.
    for (const TNotaRecebida &n : notas)
        lote.Protocolos << Protocolo(n.Chave, n.DigVal);
    lotes_[nRec] = lote;
    return Resposta(
        cabecalho +
        QStringLiteral("<cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo>") + rodape +
        QStringLiteral("<infRec><nRec>%1</nRec><tMed>1</tMed></infRec></retEnviNFe>").arg(nRec));
}

// Answers a receipt query from the stored batch. The batch is not removed afterwards, so once
// processed it returns the same protocols on every later query.
TResposta TFiscoConsultasMock::RetAutorizacao(const TRequisicao &r)
{
    const QString nRec = Valor(r.Dados, QStringLiteral("nRec"));
    const QString cabecalho = QStringLiteral("<retConsReciNFe %1 versao=\"4.00\"><tpAmb>2</tpAmb>"
                                             "<verAplic>%2</verAplic><nRec>%3</nRec>")
                                  .arg(kNs, kVerAplic, nRec);
    const QString rodape = QStringLiteral("<cUF>35</cUF><dhRecbto>%1</dhRecbto>").arg(Agora());
    const auto lote = lotes_.find(nRec);
    if (lote == lotes_.end())
        return Resposta(cabecalho +
                        QStringLiteral("<cStat>106</cStat><xMotivo>Lote nao localizado</xMotivo>") +
                        rodape + QStringLiteral("</retConsReciNFe>"));
    // The count belongs to the batch and is compared before it is raised. With
    // PollsEmProcessamento at 2, the first two queries answer 105 and the third delivers the
    // protocols; at 0 the first one does.
    if (lote->Polls++ < PollsEmProcessamento)
        return Resposta(
            cabecalho +
            QStringLiteral("<cStat>105</cStat><xMotivo>Lote em processamento</xMotivo>") + rodape +
            QStringLiteral("</retConsReciNFe>"));
    QString protocolos;
    // Prepending reverses the batch: notes A, B, C come back as C, B, A. A caller therefore has to
    // match protocols by chNFe and not by position.
    for (const QString &prot : lote->Protocolos)
        protocolos = ProtocolosEmOrdemInversa ? prot + protocolos : protocolos + prot;
    return Resposta(cabecalho +
                    QStringLiteral("<cStat>104</cStat><xMotivo>Lote processado</xMotivo>") +
                    rodape + protocolos + QStringLiteral("</retConsReciNFe>"));
}

// Answers the status of one key: 217 when unknown, 101 when listed in Canceladas, otherwise 100.
// Canceladas wins over a stored authorization, so a test can authorize a note and cancel it later
// by adding its key.
TResposta TFiscoConsultasMock::Situacao(const TRequisicao &r)
{
    const QString chave = Valor(r.Dados, QStringLiteral("chNFe"));
    QString texto = QStringLiteral("<retConsSitNFe %1 versao=\"4.00\"><tpAmb>2</tpAmb>"
                                   "<verAplic>%2</verAplic>")
                        .arg(kNs, kVerAplic);
    const QString rodape =
        QStringLiteral("<cUF>35</cUF><dhRecbto>%1</dhRecbto><chNFe>%2</chNFe>").arg(Agora(), chave);
    if (!autorizadas_.contains(chave) && !Canceladas.contains(chave))
        return Resposta(texto +
                        QStringLiteral("<cStat>217</cStat><xMotivo>Rejeicao: NF-e nao consta na "
                                       "base de dados da SEFAZ</xMotivo>") +
                        rodape + QStringLiteral("</retConsSitNFe>"));
    // A key may be in Canceladas without having been authorized through this mock. It then gets a
    // made-up authorization protocol, so that the reply still has a protNFe.
    QString prot = autorizadas_.value(chave);
    if (prot.isEmpty())
        prot = ProtNFe(chave, 100, QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA="),
                       QStringLiteral("135240000000555"));
    // For a cancelled note the outer status is 101 while the protNFe keeps its original status
    // 100. A reader that looks at the protocol alone would take the note as still authorized.
    if (Canceladas.contains(chave)) {
        texto += QStringLiteral("<cStat>101</cStat><xMotivo>%1</xMotivo>").arg(Motivo(101)) +
                 rodape + prot +
                 QStringLiteral("<retCancNFe versao=\"2.00\"><infCanc><tpAmb>2</tpAmb>"
                                "<verAplic>%1</verAplic><cStat>101</cStat><xMotivo>%2</xMotivo>"
                                "<cUF>35</cUF><chNFe>%3</chNFe><dhRecbto>%4</dhRecbto>"
                                "<nProt>135240000000999</nProt></infCanc></retCancNFe>")
                     .arg(kVerAplic, Motivo(101), chave, Agora());
    } else {
        texto += QStringLiteral("<cStat>100</cStat><xMotivo>%1</xMotivo>").arg(Motivo(100)) +
                 rodape + prot;
    }
    // Events are appended as they stand, in list order, for authorized and cancelled notes alike.
    // Each entry must be a complete element, such as ProcEventoNFe returns.
    for (const QString &evento : EventosPorChave.value(chave))
        texto += evento;
    return Resposta(texto + QStringLiteral("</retConsSitNFe>"));
}

// Voids a range of numbers by echoing the request. The range is not stored, so it has no effect on
// later authorizations or on a repeated request.
TResposta TFiscoConsultasMock::Inutilizacao(const TRequisicao &r)
{
    QString texto = QStringLiteral("<retInutNFe %1 versao=\"4.00\"><infInut><tpAmb>2</tpAmb>"
                                   "<verAplic>%2</verAplic>")
                        .arg(kNs, kVerAplic);
    const QString cUF = Valor(r.Dados, QStringLiteral("cUF"));
    // A non-zero StatusInutilizacao rejects the request. This reply has neither Id nor nProt,
    // repeats only cUF from the request, and does not advance the counter.
    if (StatusInutilizacao != 0)
        return Resposta(texto + QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>%3</cUF>"
                                               "<dhRecbto>%4</dhRecbto></infInut></retInutNFe>")
                                    .arg(StatusInutilizacao)
                                    .arg(Motivo(StatusInutilizacao), cUF, Agora()));
    const QString nProt = QStringLiteral("1352400%1").arg(++sequencia_, 8, 10, QLatin1Char('0'));
    // Both outcomes start from the same opening text, and only an accepted request has an Id. It
    // is added here, once the protocol number it contains is known.
    texto.replace(QStringLiteral("<infInut>"), QStringLiteral("<infInut Id=\"ID%1\">").arg(nProt));
    return Resposta(
        texto +
        QStringLiteral("<cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo>"
                       "<cUF>%1</cUF><ano>%2</ano><CNPJ>%3</CNPJ><mod>%4</mod><serie>%5</serie>"
                       "<nNFIni>%6</nNFIni><nNFFin>%7</nNFFin><dhRecbto>%8</dhRecbto>"
                       "<nProt>%9</nProt></infInut></retInutNFe>")
            .arg(cUF, Valor(r.Dados, QStringLiteral("ano")), Valor(r.Dados, QStringLiteral("CNPJ")),
                 Valor(r.Dados, QStringLiteral("mod")), Valor(r.Dados, QStringLiteral("serie")),
                 Valor(r.Dados, QStringLiteral("nNFIni")), Valor(r.Dados, QStringLiteral("nNFFin")),
                 Agora(), nProt));
}

// Answers a taxpayer lookup. Cadastros gives the number of records for an identifier, whichever
// kind it is; an identifier without an entry counts as zero and is rejected with 259.
TResposta TFiscoConsultasMock::Cadastro(const TRequisicao &r)
{
    QString identificador;
    QString elemento;
    // The first non-empty identifier wins, in the order IE, CNPJ, CPF. The element is rebuilt
    // under the tag that matched so the reply echoes the same kind. If none is present, the echo
    // is empty and the lookup uses an empty key.
    for (const QString &tag :
         {QStringLiteral("IE"), QStringLiteral("CNPJ"), QStringLiteral("CPF")}) {
        identificador = Valor(r.Dados, tag);
        if (!identificador.isEmpty()) {
            elemento = QStringLiteral("<%1>%2</%1>").arg(tag, identificador);
            break;
        }
    }
    const QString uf = Valor(r.Dados, QStringLiteral("UF"));
    const int ocorrencias = Cadastros.value(identificador, 0);
    QString texto =
        QStringLiteral("<retConsCad %1 versao=\"2.00\"><infCons><verAplic>%2</verAplic>")
            .arg(kNs, kVerAplic);
    const QString rodape =
        QStringLiteral("<UF>%1</UF>%2<dhCons>%3</dhCons><cUF>35</cUF>").arg(uf, elemento, Agora());
    if (ocorrencias == 0)
        return Resposta(texto +
                        QStringLiteral("<cStat>259</cStat><xMotivo>Rejeicao: CNPJ da consulta nao "
                                       "cadastrado como contribuinte na UF</xMotivo>") +
                        rodape + QStringLiteral("</infCons></retConsCad>"));
    texto += ocorrencias == 1 ? QStringLiteral("<cStat>111</cStat><xMotivo>Consulta cadastro com "
                                               "uma ocorrencia</xMotivo>")
                              : QStringLiteral("<cStat>112</cStat><xMotivo>Consulta cadastro com "
                                               "mais de uma ocorrencia</xMotivo>");
    texto += rodape;
    // The loop counter ends the IE and the CNPJ to keep the records distinct: two occurrences give
    // IE 111222333441 and 111222333442. Ten or more would lengthen both numbers by a digit. The
    // records do not repeat the identifier that was asked for.
    for (int i = 1; i <= ocorrencias; ++i)
        texto += QStringLiteral(
                     "<infCad><IE>11122233344%1</IE><CNPJ>234567800019%1</CNPJ><UF>%2</UF>"
                     "<cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe>"
                     "<xNome>DISTRIBUIDORA TESTE &amp; FILHOS LTDA</xNome><xFant>TESTE</xFant>"
                     "<xRegApur>NORMAL - REGIME PERIODICO DE APURACAO</xRegApur>"
                     "<CNAE>4639701</CNAE><dIniAtiv>2010-03-01</dIniAtiv>"
                     "<dUltSit>2010-03-01</dUltSit><ender><xLgr>RUA DAS FLORES</xLgr>"
                     "<nro>10</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
                     "<xMun>SAO PAULO</xMun><CEP>1001000</CEP></ender></infCad>")
                     .arg(i)
                     .arg(uf);
    return Resposta(texto + QStringLiteral("</infCons></retConsCad>"));
}

// Returns the same two codes whatever the operation asked for; only tpAmb and indOp come from the
// request, and no state is read or changed.
TResposta TFiscoConsultasMock::Csc(const TRequisicao &r)
{
    return Resposta(
        QStringLiteral("<retAdmCscNFCe %1 versao=\"1.00\"><tpAmb>%2</tpAmb><indOp>%3</indOp>"
                       "<cStat>150</cStat><xMotivo>Consulta CSC realizada com sucesso</xMotivo>"
                       "<dadosCsc><idCsc>000001</idCsc><codigoCsc>A1B2C3D4E5F6G7H8I9J0K1L2M3N4O5P6"
                       "</codigoCsc></dadosCsc><dadosCsc><idCsc>000002</idCsc>"
                       "<codigoCsc>Q7R8S9T0U1V2W3X4Y5Z6A7B8C9D0E1F2</codigoCsc></dadosCsc>"
                       "</retAdmCscNFCe>")
            .arg(kNs, Valor(r.Dados, QStringLiteral("tpAmb")),
                 Valor(r.Dados, QStringLiteral("indOp"))));
}

// Serves one page of Documentos. The caller pages by sending back the ultNSU it received. With
// documents 1 to 5 and a limit of 2, ultNSU 0 brings 1 and 2, then 2 brings 3 and 4, then 4 brings
// 5, while maxNSU stays at 5.
TResposta TFiscoConsultasMock::Distribuicao(const TRequisicao &r)
{
    const QString nsu = Valor(r.Dados, QStringLiteral("NSU"));
    const QString chave = Valor(r.Dados, QStringLiteral("chNFe"));
    // A missing ultNSU converts to 0, which asks for the documents from the start.
    const qint64 ultimo = Valor(r.Dados, QStringLiteral("ultNSU")).toLongLong();
    // Holds pointers into Documentos, which must not change until the reply is built.
    QList<const TDocumentoDistribuido *> lote;
    qint64 maior = 0;
    for (const TDocumentoDistribuido &d : Documentos) {
        // Taken over the whole list, before the filter and the page limit, because maxNSU has to
        // tell the caller that more documents remain.
        maior = qMax(maior, d.NSU);
        // A specific NSU takes precedence, then an access key, searched for anywhere in the
        // document's XML; only without either does ultNSU decide.
        const bool pedido = !nsu.isEmpty()     ? d.NSU == nsu.toLongLong()
                            : !chave.isEmpty() ? d.Xml.contains(chave.toUtf8())
                                               : d.NSU > ultimo;
        if (pedido && lote.size() < DocumentosPorLote)
            lote.append(&d);
    }
    // The last document of the page sets ultNSU, so Documentos must be in ascending NSU order or
    // paging would skip entries. An empty page reports the higher of the caller's position and the
    // newest document: position 9 with documents up to 5 stays at 9.
    const qint64 ult = lote.isEmpty() ? qMax(ultimo, maior) : lote.last()->NSU;
    // Pads an NSU to fifteen digits: 7 becomes 000000000000007.
    const auto quinze = [](qint64 n) {
        return QStringLiteral("%1").arg(n, 15, 10, QLatin1Char('0'));
    };
    QString texto = QStringLiteral("<retDistDFeInt %1 versao=\"1.01\"><tpAmb>2</tpAmb>"
                                   "<verAplic>1.7.6</verAplic>")
                        .arg(kNs);
    texto +=
        lote.isEmpty()
            ? QStringLiteral("<cStat>137</cStat><xMotivo>Nenhum documento localizado</xMotivo>")
            : QStringLiteral("<cStat>138</cStat><xMotivo>Documento localizado</xMotivo>");
    // maxNSU is raised to ultNSU where needed, so it is never the lower of the two.
    texto += QStringLiteral("<dhResp>%1</dhResp><ultNSU>%2</ultNSU><maxNSU>%3</maxNSU>")
                 .arg(Agora(), quinze(ult), quinze(qMax(maior, ult)));
    if (!lote.isEmpty()) {
        texto += QStringLiteral("<loteDistDFeInt>");
        for (const TDocumentoDistribuido *d : lote) {
            // A ready-made Zip is sent as it is, which lets a test deliver bytes that do not
            // correspond to Xml; otherwise Xml is compressed here.
            const QByteArray zip = d->Zip.isEmpty() ? CompactarGzip(d->Xml) : d->Zip;
            texto += QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
                         .arg(quinze(d->NSU), d->Schema, QString::fromLatin1(zip.toBase64()));
        }
        texto += QStringLiteral("</loteDistDFeInt>");
    }
    return Resposta(texto + QStringLiteral("</retDistDFeInt>"));
}
