/*
 * Writes the taxpayer-register query and reads its reply. The request carries the state and a
 * single identifier. In the reply everything but the version sits under infCons: its own fields
 * describe the query result, and each infCad below it becomes one InfCad item with an optional
 * address. At both levels CNPJ and CPF pass through local helpers that restore leading zeros.
 */
#include "documents/core/nfe_model/ConsCad.h"

#include "documents/core/FisXmlDocument.h"
#include "documents/core/nfe_model/LeituraRespostas.h"

using namespace LeituraRespostas;

QString TConsCad::GerarXml() const
{
    QString identificador;
    // The order decides: with IE and CNPJ both filled only the IE is sent. The CPF branch is also
    // the one taken when all three are empty.
    if (!IE.isEmpty())
        identificador = Elemento(QStringLiteral("IE"), IE);
    else if (!CNPJ.isEmpty())
        identificador = Elemento(QStringLiteral("CNPJ"), CNPJ);
    else
        identificador = Elemento(QStringLiteral("CPF"), CPF);
    return QStringLiteral("<ConsCad ") + AtributoNamespaceNFe + QStringLiteral(" versao=\"") +
           Versao + QStringLiteral("\"><infCons><xServ>CONS-CAD</xServ>") +
           Elemento(QStringLiteral("UF"), UF) + identificador +
           QStringLiteral("</infCons></ConsCad>");
}

namespace {

// A 13-digit "1234567000195" becomes "01234567000195". An empty text stays empty, so a missing
// CNPJ does not turn into fourteen zeros.
QString LerCNPJ(const TFisXmlNode *no)
{
    const QString cnpj = Texto(no, QStringLiteral("CNPJ"));
    return !cnpj.isEmpty() && cnpj.size() < 14 ? cnpj.rightJustified(14, u'0') : cnpj;
}

// The same for 11 digits: "123456789" becomes "00123456789". Texts of 11 characters or more are
// returned unchanged.
QString LerCPF(const TFisXmlNode *no)
{
    const QString cpf = Texto(no, QStringLiteral("CPF"));
    return !cpf.isEmpty() && cpf.size() <= 10 ? cpf.rightJustified(11, u'0') : cpf;
}

// Reads the element as a plain date (ctData), whereas dhCons goes through DataHora.
QDateTime Data(const TFisXmlNode *no, const QString &nome)
{
    return ObterConteudoNo(Filho(no, nome), TTipoCampoXml::ctData).AsDateTime();
}

} // namespace

bool TRetConsCad::LerXml()
{
    return LerResposta(XmlRetorno, [&](const TFisXmlNode *raiz) {
        versao = Atributo(raiz, QStringLiteral("versao"));
        const TFisXmlNode *infCons = Filho(raiz, QStringLiteral("infCons"));
        // Without infCons the reply still counts as read, but only versao is set; the other fields
        // and InfCad keep what they held.
        if (!infCons)
            return true;
        CNPJ = LerCNPJ(infCons);
        CPF = LerCPF(infCons);
        verAplic = Texto(infCons, QStringLiteral("verAplic"));
        cStat = Inteiro(infCons, QStringLiteral("cStat"));
        xMotivo = Texto(infCons, QStringLiteral("xMotivo"));
        UF = Texto(infCons, QStringLiteral("UF"));
        IE = Texto(infCons, QStringLiteral("IE"));
        dhCons = DataHora(infCons, QStringLiteral("dhCons"));
        cUF = Inteiro(infCons, QStringLiteral("cUF"));

        // Cleared before the loop so that entries of an earlier read are not mixed with the new
        // ones.
        InfCad.Clear();
        for (const TFisXmlNode *cad :
             infCons->Childs().FindAllByLocalName(QStringLiteral("infCad"))) {
            TInfCadCollectionItem *item = InfCad.New();
            item->CNPJ = LerCNPJ(cad);
            item->CPF = LerCPF(cad);
            item->IE = Texto(cad, QStringLiteral("IE"));
            item->UF = Texto(cad, QStringLiteral("UF"));
            item->cSit = Inteiro(cad, QStringLiteral("cSit"));
            item->indCredNFe = Inteiro(cad, QStringLiteral("indCredNFe"));
            item->indCredCTe = Inteiro(cad, QStringLiteral("indCredCTe"));
            item->xNome = Texto(cad, QStringLiteral("xNome"));
            item->xFant = Texto(cad, QStringLiteral("xFant"));
            item->xRegApur = Texto(cad, QStringLiteral("xRegApur"));
            item->CNAE = Inteiro(cad, QStringLiteral("CNAE"));
            item->dIniAtiv = Data(cad, QStringLiteral("dIniAtiv"));
            item->dUltSit = Data(cad, QStringLiteral("dUltSit"));
            item->dBaixa = Data(cad, QStringLiteral("dBaixa"));
            item->IEUnica = Texto(cad, QStringLiteral("IEUnica"));
            item->IEAtual = Texto(cad, QStringLiteral("IEAtual"));
            // An entry without ender keeps the default values in its address fields.
            if (const TFisXmlNode *ender = Filho(cad, QStringLiteral("ender"))) {
                item->xLgr = Texto(ender, QStringLiteral("xLgr"));
                item->nro = Texto(ender, QStringLiteral("nro"));
                item->xCpl = Texto(ender, QStringLiteral("xCpl"));
                item->xBairro = Texto(ender, QStringLiteral("xBairro"));
                item->cMun = Inteiro(ender, QStringLiteral("cMun"));
                item->xMun = Texto(ender, QStringLiteral("xMun"));
                item->CEP = Texto(ender, QStringLiteral("CEP"));
            }
        }
        return true;
    });
}
