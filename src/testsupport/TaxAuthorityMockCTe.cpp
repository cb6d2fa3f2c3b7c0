// The mock's CT-e synchronous reception.

#include "testsupport/TaxAuthorityMock.h"

#include "platform/files/Compactacao.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

QString AgoraCTe()
{
    return QDateTime::currentDateTime()
               .toTimeZone(QTimeZone(-3 * 3600))
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("-03:00");
}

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

} // namespace

TTaxAuthorityMock::TServicoSoap ServicoRecepcaoSincronaCTe(TRegrasRecepcaoCTe &regras)
{
    return [&regras](const TTaxAuthorityMock::TRequisicaoSoap &r) {
        static const QRegularExpression raizRe(
            QStringLiteral("^\\s*<(CTeOS|CTeSimp|GTVe|CTe)[\\s>]"));
        static const QRegularExpression chaveRe(QStringLiteral("Id=\"CTe(\\d{44})\""));
        static const QRegularExpression digestRe(
            QStringLiteral("<(?:\\w+:)?DigestValue>([^<]*)</(?:\\w+:)?DigestValue>"));
        const QString ns = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/cte\"");
        QString documento;
        try {
            documento = QString::fromUtf8(
                DescompactarGzip(DecodificarBase64(r.DadosCompactados.toLatin1())));
        } catch (const std::exception &) {
        }
        const QString raiz = raizRe.match(documento).captured(1);
        TTaxAuthorityMock::TRespostaSoap resposta;
        const QString cabecalho = QStringLiteral("<ret%1 %2 versao=\"4.00\"><tpAmb>2</tpAmb>"
                                                 "<cUF>35</cUF><verAplic>SP-CTe-4</verAplic>")
                                      .arg(raiz.isEmpty() ? QStringLiteral("CTe") : raiz, ns);
        if (raiz.isEmpty()) {
            resposta.Conteudo = cabecalho + QStringLiteral("<cStat>244</cStat><xMotivo>%1"
                                                           "</xMotivo></retCTe>")
                                                .arg(MotivoRecepcaoCTe(244));
            return resposta;
        }
        regras.Documentos.append(documento);
        const QString chave = chaveRe.match(documento).captured(1);
        const int cStat = regras.StatusPorChave.value(chave, 100);
        const QString digVal =
            regras.DigestPorChave.value(chave, digestRe.match(documento).captured(1));
        const QString motivo = regras.MotivoPorChave.value(chave, MotivoRecepcaoCTe(cStat));
        const bool comProtocolo = cStat == 100 || cStat == 150 || cStat == 110;
        const QString nProt =
            QStringLiteral("1352600%1").arg(regras.Documentos.size(), 8, 10, QLatin1Char('0'));
        resposta.Conteudo =
            cabecalho +
            QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo><protCTe versao=\"4.00\">"
                           "<infProt><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic>"
                           "<chCTe>%3</chCTe><dhRecbto>%4</dhRecbto>")
                .arg(QString::number(cStat), motivo, chave, AgoraCTe()) +
            (comProtocolo ? QStringLiteral("<nProt>%1</nProt>").arg(nProt) : QString()) +
            QStringLiteral("<digVal>%1</digVal><cStat>%2</cStat><xMotivo>%3</xMotivo></infProt>"
                           "</protCTe></ret%4>")
                .arg(digVal, QString::number(cStat), motivo, raiz);
        return resposta;
    };
}
