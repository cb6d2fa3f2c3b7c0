/*
 * Copies columns of a statement's current row into the NF-e's issuer, recipient address, PIS and
 * COFINS. The row is reached only through functions taking a column name, so the same code serves
 * any statement that yields those names. Texts pass through the two local helpers, one for accents
 * and one for integers, and the tax part copies the amounts it is given without calculating. The
 * functions keep no state and can be called in any order.
 */
#include "invoicing/nfe/PartesNFe.h"

#include "core/text/Texto.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/nfe_model/FisNFeClasses.h"

namespace {

QString SemAcentoParte(const QString &texto)
{
    return RemoveAcentos(texto, false, false);
}

// Text that is empty, not a number or too large for an int gives 0 instead of an error, so a bad
// code column does not stop the load.
int InteiroParte(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

void PreencheEmitenteNFe(TEmit &emit, const TColunaNFe &coluna)
{
    emit.CNPJCPF = ExtraiDigitos(coluna("emi_CNPJ"));
    emit.xNome = SemAcentoParte(coluna("emi_xNome"));
    emit.xFant = SemAcentoParte(coluna("emi_xFant"));
    TenderEmit &ee = emit.enderEmit;
    ee.xLgr = SemAcentoParte(coluna("emi_xLgr"));
    ee.nro = SemAcentoParte(coluna("emi_nro"));
    ee.xCpl.clear(); // "." is no complement
    ee.xBairro = SemAcentoParte(coluna("emi_xBairro"));
    ee.xMun = SemAcentoParte(coluna("emi_xMun"));
    ee.UF = SemAcentoParte(coluna("emi_UF"));
    ee.cMun = InteiroParte(coluna("emi_cMun"));
    // Punctuation has to go before the conversion: "01310-100" becomes "01310100" and then
    // 1310100, while the raw text would fail to convert and give 0.
    ee.CEP = InteiroParte(ExtraiDigitos(coluna("emi_CEP")));
    ee.cPais = InteiroParte(coluna("emi_cPais"));
    ee.xPais = coluna("emi_xPais");
    // Area code and number are joined first, so "(11)" and "4002-8922" give "1140028922".
    ee.fone =
        ExtraiDigitos(SemAcentoParte(coluna("emi_dddfone")) + SemAcentoParte(coluna("emi_fone")));
    emit.IE = ExtraiDigitos(coluna("emi_IE"));
}

void PreencheEnderecoDestinatarioNFe(TEnderDest &ed, const TColunaNFe &coluna)
{
    ed.xLgr = SemAcentoParte(coluna("dest_xLgr"));
    ed.nro = SemAcentoParte(coluna("dest_nro"));
    ed.xCpl.clear(); // "*" is no complement
    ed.xBairro = SemAcentoParte(coluna("dest_xBairro"));
    ed.xMun = SemAcentoParte(coluna("dest_xMun"));
    ed.UF = SemAcentoParte(coluna("dest_UF"));
    ed.cMun = InteiroParte(coluna("dest_cMun"));
    ed.CEP = InteiroParte(ExtraiDigitos(coluna("dest_CEP")));
    ed.cPais = InteiroParte(coluna("dest_cPais"));
    ed.xPais = coluna("dest_xPais");
    ed.fone = ExtraiDigitos(coluna("dest_dddfone") + coluna("dest_fone"));
}

// When `recusa` returns, the group's amounts are still filled beside the unchanged situation; when
// it throws, nothing after that point is read.
void PreenchePISCOFINSNFe(TPIS &pis, TCOFINS &cofins, const TColunaNFe &texto,
                          const TValorNFe &valor, const char *grupoPis, const char *grupoCofins,
                          const std::function<void(const QString &)> &recusa)
{
    bool ok = false;
    const QString cstPis = texto("pis_CST");
    const TCSTPis vPis = ConverteStrParaCSTPIS(ok, cstPis);
    if (ok)
        pis.CST = vPis;
    else
        recusa(QStringLiteral("Erro ao encontrar o valor do CST PIS\r\nValor Buscado : ") + cstPis);
    // A group that is neither 'Aliq' nor 'Qtde' leaves the amounts as the caller had them.
    const QString gPis = texto(grupoPis);
    if (gPis == u"Aliq") {
        pis.vBC = Currency(valor("pis_vBC"));
        pis.pPIS = Currency(valor("pis_pPIS"));
        pis.vPIS = Currency(valor("pis_vPIS"));
    } else if (gPis == u"Qtde") {
        pis.qBCProd = Currency(valor("pis_qBCProd"));
        pis.vAliqProd = Currency(valor("pis_vAliqProd"));
        pis.vPIS = Currency(valor("pis_vPIS"));
    }

    const QString cstCofins = texto("cofins_CST");
    const TCSTCofins vCofins = ConverteStrParaCSTCOFINS(ok, cstCofins);
    if (ok)
        cofins.CST = vCofins;
    else
        recusa(QStringLiteral("Erro ao encontrar o valor do CST COFINS\r\nValor Buscado : ") +
               cstCofins);
    const QString gCofins = texto(grupoCofins);
    if (gCofins == u"Aliq") {
        cofins.vBC = Currency(valor("cofins_vBC"));
        cofins.pCOFINS = Currency(valor("cofins_pCOFINS"));
        cofins.vCOFINS = Currency(valor("cofins_vCOFINS"));
    } else if (gCofins == u"Qtde") {
        cofins.qBCProd = Currency(valor("cofins_qBCProd"));
        cofins.vAliqProd = Currency(valor("cofins_vAliqProd"));
        cofins.vCOFINS = Currency(valor("cofins_vCOFINS"));
    }
}
