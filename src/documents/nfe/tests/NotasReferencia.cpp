/*
 * Builds the reference notes that the NF-e tests write, sign and load, and reads parts of written
 * XML back for comparison. Each Preparar function runs Base for the common data, then adjusts the
 * regime or layout and adds taxes and totals to the items Base created. Items and payments are
 * appended, so a note must come in empty. Autorizar is a later step for a finished note, as it
 * works out the key from the current content. The reading helpers parse the text anew on each call
 * and find their elements through Elementos, so they share no state.
 */
#include "documents/nfe/tests/NotasReferencia.h"

#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/nfe/tests/VariantesNotaTeste.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"

namespace {

// A fixed instant in UTC keeps the written text and the access key, which holds the year and
// month, the same on every run and machine.
QDateTime Emissao()
{
    return QDateTime(QDate(2024, 12, 10), QTime(10, 0), Qt::UTC);
}

// A template, so that one body fills any address type that has these fields, the issuer's and the
// recipient's alike.
template <typename TEndereco> void Endereco(TEndereco &e, const char *logradouro, const char *nro)
{
    e.xLgr = QString::fromLatin1(logradouro);
    e.nro = QString::fromLatin1(nro);
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = 3550308;
    e.xMun = QStringLiteral("SAO PAULO");
    e.UF = QStringLiteral("SP");
    e.CEP = 1001000;
    e.cPais = 1058;
    e.xPais = QStringLiteral("BRASIL");
}

// The header, issuer, recipient and items every reference note shares.
void Base(TNFe &n, int modelo, int itens)
{
    n.infNFe.versao = 4.0;
    TIde &ide = n.ide;
    ide.cUF = 35;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.mod = modelo;
    ide.serie = 1;
    ide.nNF = 1;
    ide.dhEmi = Emissao();
    ide.tpNF = TtpNF::tpNFSaida;
    ide.idDest = TidDest::idDest1;
    ide.cMunFG = 3550308;
    // The model also decides the print layout here and, below, the final consumer mark: 65 gives
    // tiNFCe and indFinal1, 55 gives tiRetrato and indFinal0.
    ide.tpImp = modelo == 65 ? TFisTipoImpressao::tiNFCe : TFisTipoImpressao::tiRetrato;
    ide.tpEmis = TFisTipoEmissao::teNormal;
    ide.tpAmb = TFisTipoAmbiente::taHomologacao;
    ide.finNFe = TfinNFe::finNFe1;
    ide.indFinal = modelo == 65 ? TindFinal::indFinal1 : TindFinal::indFinal0;
    ide.indPres = TindPres::indPres1;
    ide.procEmi = TFisProcessoEmissao::procEmi0;
    ide.verProc = QStringLiteral("Orvalek 1.0");

    n.emit.CNPJCPF = QStringLiteral("12345678000195");
    n.emit.xNome = QStringLiteral("EMPRESA TESTE LTDA");
    Endereco(n.emit.enderEmit, "RUA DE TESTE", "100");
    n.emit.IE = QStringLiteral("111111111119");
    n.emit.CRT = TCRT::crt3;

    // Only model 55 gets a recipient; the NFC-e is left without an identified buyer.
    if (modelo == 55) {
        n.dest.CNPJCPF = QStringLiteral("11222333000181");
        n.dest.xNome = QStringLiteral("CLIENTE TESTE LTDA");
        Endereco(n.dest.enderDest, "AVENIDA CLIENTE", "200");
        n.dest.indIEDest = TindIEDest::indIEDest9;
    }

    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem *d = n.det.New();
        TProd &p = d->prod;
        p.nItem = i;
        // Padded with zeros to six digits: item 3 becomes "000003".
        p.cProd = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        p.cEAN = QStringLiteral("SEM GTIN");
        p.xProd = QStringLiteral("PRODUTO DE TESTE %1").arg(i);
        p.NCM = QStringLiteral("22021000");
        p.CFOP = QStringLiteral("5102");
        p.uCom = QStringLiteral("UN");
        p.qCom = Currency(2);
        p.vUnCom = 10.5;
        // Must stay quantity times unit price, 2 × 10.5 = 21. The tax bases, the totals and the
        // payment repeat this 21 as a literal, so a change here has to be made there too.
        p.vProd = Currency(21);
        p.cEANTrib = QStringLiteral("SEM GTIN");
        p.uTrib = QStringLiteral("UN");
        p.qTrib = Currency(2);
        p.vUnTrib = 10.5;
        p.indTot = TindTot::indTot1;
    }
    n.transp.modFrete = TmodFrete::modFrete9;
    TpagCollectionItem *pag = n.pag.New();
    pag->tPag = TFormaPagamento::fpDinheiro;
    // The payment covers the whole note: two items give 42, the same as the vNF set later with the
    // totals.
    pag->vPag = Currency(21.0 * itens);
    n.infAdic.infCpl = QStringLiteral("DOCUMENTO DE TESTE");
}

void TotaisICMS00(TNFe &n, int itens)
{
    // Fills the items that already exist, so Base must have run first with the same count. The
    // values are the rates on 21, rounded to cents: 18% gives 3.78, 1.65% gives 0.3465 and so
    // 0.35, 7.6% gives 1.596 and so 1.60.
    for (const auto &d : n.det) {
        TImposto &imp = d->imposto;
        imp.ICMS.orig = TOrigemMercadoria::orig0;
        imp.ICMS.CST = TCSTIcms::cst00;
        imp.ICMS.modBC = TmodBC::modBC3;
        imp.ICMS.vBC = Currency(21);
        imp.ICMS.pICMS = Currency(18);
        imp.ICMS.vICMS = Currency(3.78);
        imp.PIS.CST = TCSTPis::pis01;
        imp.PIS.vBC = Currency(21);
        imp.PIS.pPIS = Currency(1.65);
        imp.PIS.vPIS = Currency(0.35);
        imp.COFINS.CST = TCSTCofins::cof01;
        imp.COFINS.vBC = Currency(21);
        imp.COFINS.pCOFINS = Currency(7.6);
        imp.COFINS.vCOFINS = Currency(1.60);
    }
    TICMSTot &t = n.total.ICMSTot;
    // Totals are sums of the rounded item values, not rates on the total base. For three items PIS
    // is 3 × 0.35 = 1.05, while 1.65% of 63 would round to 1.04.
    t.vBC = Currency(21.0 * itens);
    t.vICMS = Currency(3.78 * itens);
    t.vProd = Currency(21.0 * itens);
    t.vPIS = Currency(0.35 * itens);
    t.vCOFINS = Currency(1.60 * itens);
    t.vNF = Currency(21.0 * itens);
}

void TotaisSimples(TNFe &n, int itens, TCSOSNIcms csosn)
{
    for (const auto &d : n.det) {
        TImposto &imp = d->imposto;
        imp.ICMS.orig = TOrigemMercadoria::orig0;
        imp.ICMS.CST = TCSTIcms::cstSN;
        imp.ICMS.CSOSN = csosn;
        // Only CSOSN 101 carries the credit: 1.25% of 21 is 0.2625, rounded to 0.26.
        if (csosn == TCSOSNIcms::csosn101) {
            imp.ICMS.pCredSN = Currency(1.25);
            imp.ICMS.vCredICMSSN = Currency(0.26);
        }
        imp.PIS.CST = TCSTPis::pis99;
        imp.COFINS.CST = TCSTCofins::cof99;
    }
    // No tax amounts are set on these items, so only the product and note totals are filled.
    n.total.ICMSTot.vProd = Currency(21.0 * itens);
    n.total.ICMSTot.vNF = Currency(21.0 * itens);
}

} // namespace

void PrepararNFeRegimeNormal(TNFe &nfe, int itens)
{
    Base(nfe, 55, itens);
    TotaisICMS00(nfe, itens);
}

void PrepararNFCe(TNFe &nfe, int itens)
{
    Base(nfe, 65, itens);
    // Replaces the crt3 that Base sets, to agree with the CSOSN codes on the items.
    nfe.emit.CRT = TCRT::crt1;
    TotaisSimples(nfe, itens, TCSOSNIcms::csosn102);
}

void PrepararNFeSimplesNacional(TNFe &nfe, int itens)
{
    Base(nfe, 55, itens);
    nfe.emit.CRT = TCRT::crt1;
    TotaisSimples(nfe, itens, TCSOSNIcms::csosn101);
}

void PrepararNFe310(TNFe &nfe, int itens)
{
    Base(nfe, 55, itens);
    nfe.infNFe.versao = 3.10;
    nfe.ide.indPag = TfisIndicadorPagamento::indPag0;
    // Drops the payment Base added; in this layout the note states its payment through indPag
    // instead.
    nfe.pag.Clear();
    // The 3.10 layout knows no "SEM GTIN": an item without a code leaves it empty.
    for (const auto &d : nfe.det) {
        d->prod.cEAN.clear();
        d->prod.cEANTrib.clear();
    }
    TotaisICMS00(nfe, itens);
}

void Autorizar(TNFe &nfe)
{
    // The writer runs only to work out the key; its text is not used. Call this after the last
    // change to the note, or chNFe will no longer match its content.
    TNFeXmlWriter chave(nfe);
    chave.GerarXml();
    TProcNFe &p = nfe.procNFe;
    p.tpAmb = TFisTipoAmbiente::taHomologacao;
    p.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    p.chNFe = chave.ChaveNFe;
    p.dhRecbto = QDateTime(QDate(2024, 12, 10), QTime(10, 5, 30));
    p.nProt = QStringLiteral("135240000000001");
    p.digVal = QStringLiteral("7Nw6P1oI7F2lRC0YtJQZ7kQmM1c=");
    p.cStat = 100;
    p.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
}

// XML reading ---------------------------------------------------------------------------------

namespace {

// The elements the path names, from the document's root.
QList<const TFisXmlNode *> Elementos(const TFisXmlNode *raiz, const QString &caminho)
{
    // Goes down one level per path part and keeps all matches in document order. The root itself
    // is not named: under an NFe root, "infNFe/det" gives every item, and an empty path gives the
    // root. Local names are compared, so a namespace prefix does not matter. The pointers belong
    // to the document and are valid only while it lives.
    QList<const TFisXmlNode *> atuais{raiz};
    for (const QString &nivel : caminho.split(u'/', Qt::SkipEmptyParts)) {
        QList<const TFisXmlNode *> proximos;
        for (const TFisXmlNode *no : atuais) {
            for (const auto &filho : no->Childs()) {
                if (filho->GetLocalName() == nivel)
                    proximos << filho.get();
            }
        }
        atuais = proximos;
    }
    return atuais;
}

} // namespace

QStringList FilhosDe(const QString &xml, const QString &caminho)
{
    TFisXmlDocument doc;
    doc.LoadFromString(xml);
    const auto nos = Elementos(doc.Root(), caminho);
    QStringList nomes;
    // A missing path gives an empty list, the same as an element with no child elements.
    if (nos.isEmpty())
        return nomes;
    for (const auto &filho : nos.first()->Childs()) {
        // Skips text and comment nodes, so indentation in the XML does not add names.
        if (filho->Handle()->type == XML_ELEMENT_NODE)
            nomes << filho->GetLocalName();
    }
    return nomes;
}

QString TextoDe(const QString &xml, const QString &caminho)
{
    TFisXmlDocument doc;
    doc.LoadFromString(xml);
    const auto nos = Elementos(doc.Root(), caminho);
    // The marker tells a missing element apart from one that is present but empty. With several
    // matches the first one counts.
    return nos.isEmpty() ? QStringLiteral("<ausente>") : nos.first()->GetContent();
}

QString SubarvoreDe(const QString &xml, const QString &caminho)
{
    TFisXmlDocument doc;
    doc.LoadFromString(xml);
    const auto nos = Elementos(doc.Root(), caminho);
    return nos.isEmpty() ? QStringLiteral("<ausente>") : nos.first()->DumpToString();
}

int ContarElementos(const QString &xml, const QString &caminho)
{
    TFisXmlDocument doc;
    doc.LoadFromString(xml);
    // Counts across all parents: with three items, "infNFe/det/prod" gives 3.
    return int(Elementos(doc.Root(), caminho).size());
}

::testing::AssertionResult AlertasIguais(const QStringList &obtidos, const QStringList &esperados)
{
    // Order and repeats count: the same alerts in another order are a failure.
    if (obtidos == esperados)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "obtidos:\n  " << obtidos.join(QStringLiteral("\n  ")).toStdString()
           << "\nesperados:\n  " << esperados.join(QStringLiteral("\n  ")).toStdString();
}

QString Alerta(const QString &id, const QString &tag, const QString &descricao,
               const QString &mensagem)
{
    // All four values go in with a single arg() call, so a "%1" inside one of them is not replaced
    // again. The final full stop is added here, so mensagem comes without one.
    return QStringLiteral("TAG: ID:%1/%2(%3) - %4.").arg(id, tag, descricao, mensagem);
}
