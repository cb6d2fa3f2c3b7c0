/*
 * Builds the request that administers the NFC-e security code and reads the reply back into fields
 * through the shared LeituraRespostas helpers.
 */
#include "documents/core/nfe_model/AdmCSCNFCe.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/nfe_model/LeituraRespostas.h"

using namespace LeituraRespostas;

QString TAdmCSCNFCe::GerarXml() const
{
    QString xml = QStringLiteral("<admCscNFCe ") + AtributoNamespaceNFe +
                  QStringLiteral(" versao=\"") + versao + QStringLiteral("\"><tpAmb>") +
                  TipoAmbienteToStr(tpAmb) + QStringLiteral("</tpAmb><indOp>") +
                  ConverteIndOpParaStr(indOp) + QStringLiteral("</indOp>") +
                  Elemento(QStringLiteral("raizCNPJ"), raizCNPJ);
    // The test is on the code written to the XML, not on the enum value; for other operations
    // idCsc and codigoCsc are ignored even when filled. idCsc is padded to six digits, so 1 is
    // sent as 000001.
    if (ConverteIndOpParaStr(indOp) == QLatin1String("3"))
        xml += QStringLiteral("<dadosCsc>") +
               Elemento(QStringLiteral("idCsc"),
                        QStringLiteral("%1").arg(idCsc, 6, 10, QLatin1Char('0'))) +
               Elemento(QStringLiteral("codigoCsc"), codigoCsc) + QStringLiteral("</dadosCsc>");
    return xml + QStringLiteral("</admCscNFCe>");
}

// XmlRetorno must hold the reply text before the call; the lambda handed to LerResposta copies the
// values under the root into the fields.
bool TRetAdmCSCNFCe::LerXml()
{
    return LerResposta(XmlRetorno, [&](const TFisXmlNode *raiz) {
        bool ok = false;
        versao = Atributo(raiz, QStringLiteral("versao"));
        tpAmb = AmbienteDe(raiz);
        indOp = ConverteStrParaIndOp(ok, Texto(raiz, QStringLiteral("indOp")));
        cStat = Inteiro(raiz, QStringLiteral("cStat"));
        xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
        // Emptied first so that a second read into the same object does not append to the codes of
        // the first.
        dadosCsc.Clear();
        for (const TFisXmlNode *dados :
             raiz->Childs().FindAllByLocalName(QStringLiteral("dadosCsc"))) {
            TRetdadosCscCollectionItem *item = dadosCsc.New();
            item->idCsc = Inteiro(dados, QStringLiteral("idCsc"));
            item->codigoCsc = Texto(dados, QStringLiteral("codigoCsc"));
        }
        return true;
    });
}
