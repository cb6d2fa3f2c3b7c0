// The tax-authority mock's CT-e event reception.

#include "testsupport/TaxAuthorityMock.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Matches the bare element only, with no prefix or attributes, and takes its first occurrence. An
// absent element gives an empty string, which toInt() later turns into 0.
QString Valor(const QString &xml, const char *tag)
{
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(tag)));
    return re.match(xml).captured(1);
}

QString MotivoEventoCTe(int cStat)
{
    switch (cStat) {
    case 135:
        return QStringLiteral("Evento registrado e vinculado a CT-e");
    case 297:
        return QStringLiteral("Rejeicao: Assinatura difere do calculado");
    case 573:
        return QStringLiteral("Rejeicao: Duplicidade de evento");
    default:
        return QStringLiteral("Rejeicao: Evento nao registrado");
    }
}

// Builds one infEvento of the reply. The organ code is the key's first two digits, and an empty
// nProt leaves the element out. motivo goes in as it stands, so it must already be valid XML text.
QString EntradaEventoCTe(const QString &chave, const QString &tipo, int nSeq, int cStat,
                         const QString &motivo, const QString &nProt)
{
    // The ISO form of a UTC time ends in Z. Keeping 19 characters drops it before the fixed offset
    // is added: 15:00:00Z becomes 12:00:00-03:00.
    const QString agora =
        QDateTime::currentDateTimeUtc().addSecs(-3 * 3600).toString(Qt::ISODate).left(19) +
        QStringLiteral("-03:00");
    return QStringLiteral("<infEvento><tpAmb>2</tpAmb><verAplic>SP-CTe-EV</verAplic>"
                          "<cOrgao>%1</cOrgao><cStat>%2</cStat><xMotivo>%3</xMotivo>"
                          "<chCTe>%4</chCTe><tpEvento>%5</tpEvento><xEvento>Evento</xEvento>"
                          "<nSeqEvento>%6</nSeqEvento><dhRegEvento>%7</dhRegEvento>")
               .arg(chave.left(2), QString::number(cStat), motivo, chave, tipo,
                    QString::number(nSeq), agora) +
           (nProt.isEmpty() ? QString() : QStringLiteral("<nProt>%1</nProt>").arg(nProt)) +
           QStringLiteral("</infEvento>");
}

} // namespace

// The service holds regras by reference, so the caller must keep it alive while the service can be
// called. Changes made between requests take effect on the next one.
TTaxAuthorityMock::TServicoSoap ServicoEventoCTe(TRegrasEventoCTe &regras)
{
    return [&regras](const TTaxAuthorityMock::TRequisicaoSoap &r) {
        // Recorded before any decision, so rejected events are kept too and also advance the count
        // used for nProt.
        regras.Eventos.append(r.Dados);
        const QString chave = Valor(r.Dados, "chCTe");
        const QString tipo = Valor(r.Dados, "tpEvento");
        const int nSeq = Valor(r.Dados, "nSeqEvento").toInt();
        int cStat = regras.StatusPorChave.value(chave, 135);
        // Only the presence of a signature is checked. Its absence overrides the status configured
        // for the key.
        if (!r.Dados.contains(QStringLiteral("<Signature")))
            cStat = 297;
        const QString motivo = regras.MotivoPorChave.value(chave, MotivoEventoCTe(cStat));
        // Thirteen fixed digits plus the event count modulo 100 give fifteen: the third event gets
        // 135250000000003. Rejections get none.
        const QString nProt = cStat == 135
                                  ? QStringLiteral("1352500000000%1")
                                        .arg(regras.Eventos.size() % 100, 2, 10, QLatin1Char('0'))
                                  : QString();
        QString entradas;
        // The extra entry comes first and has the next sequence number, so a caller that takes the
        // first infEvento without comparing nSeqEvento reads the wrong answer.
        if (regras.OutroEventoDaChave)
            entradas += EntradaEventoCTe(chave, tipo, nSeq + 1, 135, MotivoEventoCTe(135),
                                         QStringLiteral("135259999999999"));
        entradas += EntradaEventoCTe(chave, tipo, nSeq, cStat, motivo, nProt);
        TTaxAuthorityMock::TRespostaSoap resposta;
        resposta.Conteudo = QStringLiteral("<retEventoCTe xmlns=\"http://www.portalfiscal.inf.br/"
                                           "cte\" versao=\"4.00\">") +
                            entradas + QStringLiteral("</retEventoCTe>");
        return resposta;
    };
}
