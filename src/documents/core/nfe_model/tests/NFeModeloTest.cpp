/*
 * Checks the in-memory model of an NF-e: what a freshly created document holds, how its lists grow
 * and empty, and which numeric fields round. Most tests build a TNFe, reach into its nested
 * records and compare them with the expected defaults. PreencheTudo fills the lists for the last
 * test, which creates and frees large documents several times. Items are made by the list that
 * holds them, through New or Add, and the tests write through the pointer they get back. Values
 * typed Currency round to four places when assigned, while those typed double keep what they are
 * given.
 */
#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/nfe_model/FisNFeClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The value an unset date-time is expected to hold. It is a real QDateTime for day zero, so the
// tests compare against it instead of asking whether the field is null.
const QDateTime Zero = MakeDateTime(DataZero());

// Fills every list of the document, nested lists included, so that freeing it walks them all.
void PreencheTudo(TNFe &nfe, int itens)
{
    // Each call appends three entries to these lists and clears nothing first, so a second call on
    // the same document leaves six in each.
    for (int i = 0; i < 3; ++i) {
        TNFrefCollectionItem *ref = nfe.ide.NFref.Add();
        // Four digits repeated eleven times give 44 characters, the length of an NF-e access key.
        ref->refNFe = QStringLiteral("3526").repeated(11);
        ref->refNFP.mod = QStringLiteral("04");
        nfe.ide.gCompraGov.refDFeAnt.New()->chave = ref->refNFe;
        nfe.ide.gPagAntecipado.refNFe.New()->chave = ref->refNFe;
        nfe.autXML.New()->CNPJCPF = QStringLiteral("12345678000195");
        nfe.agropecuario.defensivo.New()->nReceituario = QStringLiteral("R%1").arg(i);
        nfe.transp.reboque.New()->placa = QStringLiteral("ABC1D23");
        TVolCollectionItem *vol = nfe.transp.vol.Add();
        // Two seals in each volume make a list inside a list item, so freeing a volume has to free
        // its seals as well.
        vol->lacres.New()->nLacre = QStringLiteral("L1");
        vol->lacres.New()->nLacre = QStringLiteral("L2");
        nfe.cobr.dup.Add()->vDup = Currency(10.5);
        nfe.pag.New()->vPag = Currency(3.25);
        nfe.infAdic.obsCont.Add()->xTexto = QStringLiteral("contribuinte");
        nfe.infAdic.obsFisco.New()->xTexto = QStringLiteral("fisco");
        nfe.infAdic.procRef.New()->nProc = QStringLiteral("123");
        nfe.cana.forDia.New()->dia = i + 1;
        nfe.cana.deduc.New()->vDed = Currency(1);
    }
    // Item numbers start at 1 while list indexes start at 0: with 990 items, GetItem(989) returns
    // the one whose nItem is 990.
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem *det = nfe.det.Add();
        det->prod.nItem = i;
        det->prod.xProd = QStringLiteral("PRODUTO %1").arg(i);
        // The deepest nesting built here: the adi entries belong to a DI entry, which belongs to
        // the product of a det item.
        TDICollectionItem *di = det->prod.DI.New();
        di->adi.New()->nAdicao = 1;
        di->adi.New()->nAdicao = 2;
        det->prod.detExport.New()->nRE = QStringLiteral("RE");
        det->prod.rastro.New()->nLote = QStringLiteral("LOTE");
        det->prod.med.New()->cProdANVISA = QStringLiteral("ANVISA");
        det->prod.arma.New()->nSerie = QStringLiteral("S1");
        det->prod.NVE.New()->NVE = QStringLiteral("AA0001");
        det->prod.gCred.New()->cCredPresumido = QStringLiteral("SP000001");
        // This list hangs from the fuel record inside the product, not from the product itself, so
        // it is reached through one more member.
        det->prod.comb.origComb.New()->cUFOrig = 35;
    }
}

} // namespace

// ---- Document, header and parties ----

TEST(NFeModelo, NewDocumentHasTheDefaultsAndEmptyLists)
{
    // Declared const, so everything read below, including Count() on the lists, has to work on a
    // document that cannot be changed.
    const TNFe nfe;
    EXPECT_EQ(nfe.infNFe.versao, 0.0);
    // The tax regime starts at a real choice, not at an empty one: a document whose issuer was
    // never filled already converts to "3".
    EXPECT_EQ(nfe.emit.CRT, TCRT::crt3);
    EXPECT_EQ(ConverteCRTParaStr(nfe.emit.CRT), QStringLiteral("3"));
    EXPECT_EQ(nfe.emit.enderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(nfe.emit.enderEmit.cPais, 1058);
    EXPECT_EQ(nfe.dest.enderDest.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(nfe.dest.enderDest.cPais, 1058);
    EXPECT_EQ(nfe.retirada.cPais, 0); // only the two addresses of the parties
    EXPECT_EQ(nfe.agropecuario.guiaTransito.tpGuia, TtpGuia::tpGuiaNenhum);
    EXPECT_EQ(nfe.pag.vTroco, Currency());
    EXPECT_EQ(nfe.procNFe.nProt, QString());

    // The counts are taken while the table is built. The name beside each one is printed on
    // failure, because every list is checked by the same line of the loop.
    const struct
    {
        const char *lista;
        int count;
    } listas[] = {
        {"ide.NFref", nfe.ide.NFref.Count()},
        {"ide.gCompraGov.refDFeAnt", nfe.ide.gCompraGov.refDFeAnt.Count()},
        {"ide.gPagAntecipado.refNFe", nfe.ide.gPagAntecipado.refNFe.Count()},
        {"det", nfe.det.Count()},
        {"transp.vol", nfe.transp.vol.Count()},
        {"transp.reboque", nfe.transp.reboque.Count()},
        {"cobr.dup", nfe.cobr.dup.Count()},
        {"pag", nfe.pag.Count()},
        {"infAdic.obsCont", nfe.infAdic.obsCont.Count()},
        {"infAdic.obsFisco", nfe.infAdic.obsFisco.Count()},
        {"infAdic.procRef", nfe.infAdic.procRef.Count()},
        {"cana.forDia", nfe.cana.forDia.Count()},
        {"cana.deduc", nfe.cana.deduc.Count()},
        {"autXML", nfe.autXML.Count()},
        {"agropecuario.defensivo", nfe.agropecuario.defensivo.Count()},
    };
    for (const auto &l : listas)
        EXPECT_EQ(l.count, 0) << l.lista;

    // Date-times start at day zero (not set), never at the program's null date.
    const struct
    {
        const char *campo;
        // Holds a copy of each date-time, paired with its path so that a failure tells which field
        // did not start at day zero.
        QDateTime valor;
    } datas[] = {
        {"ide.dhEmi", nfe.ide.dhEmi},
        {"ide.dhSaiEnt", nfe.ide.dhSaiEnt},
        {"ide.hSaiEnt", nfe.ide.hSaiEnt},
        {"ide.dhCont", nfe.ide.dhCont},
        {"ide.dPrevEntrega", nfe.ide.dPrevEntrega},
        {"avulsa.dEmi", nfe.avulsa.dEmi},
        {"avulsa.dPag", nfe.avulsa.dPag},
        {"total.ISSQNtot.dCompet", nfe.total.ISSQNtot.dCompet},
        {"procNFe.dhRecbto", nfe.procNFe.dhRecbto},
    };
    for (const auto &d : datas)
        EXPECT_EQ(d.valor, Zero) << d.campo;
    // The same default seen as a number: day zero converts to exactly 0.0, so code that tests the
    // float form for zero also recognises a date that was not set.
    EXPECT_EQ(DateTimeToFloat(nfe.ide.dhEmi), 0.0);
}

TEST(NFeModelo, ReferencedDocumentsKeepTheirKinds)
{
    TNFe nfe;
    // Add returns the stored item itself, not a copy. GetItem(0) gives the same pointer, and what
    // is written through ref is later read back through the list.
    TNFrefCollectionItem *ref = nfe.ide.NFref.Add();
    EXPECT_EQ(nfe.ide.NFref.Count(), 1);
    EXPECT_EQ(nfe.ide.NFref.GetItem(0), ref);
    ref->refNFP.mod = QStringLiteral("04"); // a text: the leading zero stays
    ref->refNF.mod = 1;                     // an integer
    EXPECT_EQ(nfe.ide.NFref.GetItem(0)->refNFP.mod, QStringLiteral("04"));
    EXPECT_EQ(nfe.ide.NFref.GetItem(0)->refNF.mod, 1);
    EXPECT_EQ(ref->refECF.mod, TmodRefECF::modRefECFNenhum);

    // New and Add both append a fresh item; an index outside the list raises.
    TNFrefCollectionItem *segundo = nfe.ide.NFref.New();
    // The second item must be another object. If New handed back the existing one, filling the
    // second reference would overwrite the first.
    EXPECT_NE(segundo, ref);
    EXPECT_EQ(nfe.ide.NFref.Count(), 2);
    // Valid indexes run from 0 to Count() - 1. With two items, 2 is the first index outside the
    // list.
    EXPECT_THROW(nfe.ide.NFref.GetItem(2), EFisException);
    // Clear takes the items away from the list, so neither ref nor segundo is used after this
    // point.
    nfe.ide.NFref.Clear();
    EXPECT_EQ(nfe.ide.NFref.Count(), 0);
}

// ---- Items and products ----

TEST(NFeModelo, NewItemStartsWithItsDefaultsAndEmptyGroups)
{
    TNFe nfe;
    const TDetCollectionItem *det = nfe.det.Add();
    const TProd &prod = det->prod;
    // Two kinds of default: indTot starts at a choice that converts to "1", while indEscala starts
    // unset and converts to an empty text.
    EXPECT_EQ(ConverteIndTotParaStr(prod.indTot), QStringLiteral("1"));
    EXPECT_EQ(ConverteIndEscalaParaStr(prod.indEscala), QString());
    const struct
    {
        const char *lista;
        int count;
    } listas[] = {
        {"DI", prod.DI.Count()},         {"detExport", prod.detExport.Count()},
        {"rastro", prod.rastro.Count()}, {"med", prod.med.Count()},
        {"arma", prod.arma.Count()},     {"NVE", prod.NVE.Count()},
        {"gCred", prod.gCred.Count()},   {"comb.origComb", prod.comb.origComb.Count()},
    };
    for (const auto &l : listas)
        EXPECT_EQ(l.count, 0) << l.lista;

    // The fuel group and its five records are there, all zero.
    const TComb &comb = prod.comb;
    EXPECT_EQ(comb.cProdANP, 0);
    // Takes at least one value from each record nested in the fuel group. The last two, pDevol and
    // vItem, belong to the item and not to its product.
    const Currency zeros[] = {comb.qMixGN,
                              comb.CIDE.qBCProd,
                              comb.CIDE.vCIDE,
                              comb.ICMSComb.vICMS,
                              comb.ICMSInter.vICMSSTDest,
                              comb.ICMSCons.vICMSSTCons,
                              comb.encerrante.vEncFin,
                              comb.pBio,
                              det->pDevol,
                              det->vItem};
    for (const Currency &z : zeros)
        EXPECT_EQ(z, Currency());
    EXPECT_EQ(comb.encerrante.nBico, 0);
    EXPECT_TRUE(comb.ICMSCons.UFCons.isEmpty());
    EXPECT_EQ(prod.rastro.Count(), 0);
    EXPECT_EQ(det->DFeReferenciado.nItem, 0);
    EXPECT_TRUE(det->obsCont.xCampo.isEmpty() && det->obsFisco.xTexto.isEmpty());
}

TEST(NFeModelo, UnitPricesKeepTenPlacesWhileQuantitiesHoldFour)
{
    TNFe nfe;
    TProd &prod = nfe.det.New()->prod;
    // The unit prices are doubles and keep all ten places. As a Currency, 0.0000000001 would
    // become zero.
    prod.vUnCom = 1.0123456789;
    prod.vUnTrib = 0.0000000001;
    // Rounding happens on assignment and goes to the nearest fourth place, not down: 1.23456789
    // becomes 1.2346, and 2.00006 becomes 2.0001 where truncation would give 2.0000.
    prod.qCom = 1.23456789;
    prod.qTrib = 2.00006;
    // The setter does not trim, so a caller that needs the bare code has to remove the spaces
    // itself.
    prod.SetCFOP(QStringLiteral(" 5102 "));
    EXPECT_EQ(prod.vUnCom, 1.0123456789);
    EXPECT_EQ(prod.vUnTrib, 0.0000000001);
    EXPECT_EQ(prod.qCom, Currency::Parse(QStringLiteral("1.2346")));
    EXPECT_EQ(prod.qCom.ToString(), QStringLiteral("1.2346"));
    EXPECT_EQ(prod.qTrib.ToString(), QStringLiteral("2.0001"));
    EXPECT_EQ(prod.CFOP, QStringLiteral(" 5102 ")); // stored unchanged
}

// ---- Item taxes ----

TEST(NFeModelo, NewItemTaxesArePresentAndEmpty)
{
    TNFe nfe;
    const TImposto &imp = nfe.det.New()->imposto;
    EXPECT_EQ(IndicadorExToStr(imp.ICMS.indDeduzDeson), QString());
    // The tax record exists from the start, but its situation is a separate empty value, so an
    // item nobody filled is not mistaken for one with a real CST.
    EXPECT_EQ(imp.ICMS.CST, TCSTIcms::cstVazio);
    EXPECT_TRUE(imp.ICMS.UFST.isEmpty() && imp.ICMS.cBenefRBC.isEmpty());
    // Samples every tax record of the item, the ones for tax substitution and for the destination
    // state included, since each has its own fields to initialise.
    const Currency zeros[] = {imp.vTotTrib,
                              imp.ICMS.vBC,
                              imp.ICMS.pDif,
                              imp.ICMS.qBCMonoRet,
                              imp.ICMSUFDest.vICMSUFRemet,
                              imp.IPI.vIPI,
                              imp.II.vIOF,
                              imp.PIS.vAliqProd,
                              imp.PISST.vPIS,
                              imp.COFINS.qBCProd,
                              imp.COFINSST.vCOFINS,
                              imp.ISSQN.vISSRet};
    for (const Currency &z : zeros)
        EXPECT_EQ(z, Currency());
    EXPECT_EQ(imp.IPI.qSelo, 0);
    EXPECT_EQ(imp.ISSQN.cMun, 0);
}

TEST(NFeModelo, IcmsSituationTakesThePseudoCodes)
{
    fisnfe::TICMS icms;
    // A pseudo code is an enum value of its own that shares its printed text with a regular one.
    // Both cst10Part and cst10 write "10", so the text cannot tell them apart and code that must
    // distinguish them has to compare the enum.
    icms.CST = TCSTIcms::cst10Part;
    EXPECT_NE(icms.CST, TCSTIcms::cst10);
    EXPECT_EQ(CSTIcmsToStr(icms.CST), CSTIcmsToStr(TCSTIcms::cst10)); // both write "10"
    EXPECT_EQ(CSTIcmsToStr(icms.CST), QStringLiteral("10"));
    // The field has to keep each pseudo value as assigned, without folding it into the regular
    // code of the same number.
    for (TCSTIcms pseudo : {TCSTIcms::cst90Part, TCSTIcms::cst41Rep, TCSTIcms::cst60Rep}) {
        icms.CST = pseudo;
        EXPECT_EQ(icms.CST, pseudo);
    }
}

// ---- IBS, CBS and IS ----

TEST(NFeModelo, NewItemIbsCbsGroupsArePresentAndZero)
{
    TNFe nfe;
    const TImposto &imp = nfe.det.New()->imposto;
    const TIBSCBS &g = imp.IBSCBS;
    EXPECT_EQ(CSTIBSCBSToStr(g.CST), QString());
    EXPECT_TRUE(g.cClassTrib.isEmpty() && imp.IS.CSTIS.isEmpty());
    // These fields are doubles, unlike the Currency values of the older taxes, and are compared
    // with 0.0 exactly because nothing has been calculated yet. The last four come from the totals
    // of the document, not from the item.
    const double zeros[] = {
        imp.IS.vIS,
        g.gIBSCBS.vBC,
        g.gIBSCBS.gIBSUF.gDif.pDif,
        g.gIBSCBS.gIBSMun.gRed.pAliqEfet,
        g.gIBSCBS.gCBS.gALCZFMCBS.pAliqEfetRegCBS,
        g.gIBSCBS.gCBS.gALCZFMCBS.vTribRegCBS,
        g.gIBSCBS.gCBS.gDevTrib.vDevTrib,
        g.gIBSCBS.gTribRegular.vTribRegCBS,
        g.gIBSCBS.gTribCompraGov.vTribIBSMun,
        g.gIBSCBSMono.gMonoPadrao.vCBSMono,
        g.gIBSCBSMono.gMonoDif.pDifIBS,
        g.gIBSCBSMono.gMonoDif.vCBSMonoDif,
        g.gTransfCred.vCBS,
        g.gAjusteCompet.vIBS,
        g.gEstornoCred.vCBSEstCred,
        g.gCredPresOper.vBCCredPres,
        g.gCredPresOper.gIBSCredPres.pCredPres,
        g.gCredPresOper.gIBSCredPres.vCredPresCondSus,
        g.gCredPresOper.gCBSCredPres.pCredPres,
        g.gCredPresOper.gCBSCredPres.vCredPres,
        g.gCredPresIBSZFM.vCredPresIBSZFM,
        nfe.total.IBSCBSTot.gIBS.gIBSMun.vIBSMun,
        nfe.total.IBSCBSTot.gMono.vCBSMonoRet,
        nfe.total.ISTot.vIS,
        nfe.total.vNFTot,
    };
    for (double z : zeros)
        EXPECT_EQ(z, 0.0);
    EXPECT_TRUE(g.gIBSCBS.gCBS.gALCZFMCBS.nProcSuframa.isEmpty());
    EXPECT_EQ(g.gAjusteCompet.competApur, Zero);
    EXPECT_EQ(g.gCredPresIBSZFM.competApur, Zero);
    // The two presumed-credit records are distinct objects.
    EXPECT_NE(&g.gCredPresOper.gIBSCredPres, &g.gCredPresOper.gCBSCredPres);
}

TEST(NFeModelo, AssessmentPeriodIsHeldAsTheFirstDayOfTheMonth)
{
    TIBSCBS g;
    // The caller reduces the date before storing it: 17 March 2026 becomes 1 March 2026, and only
    // the month and year of the period carry meaning.
    g.gAjusteCompet.competApur = StartOfTheMonth(MakeDateTime(QDate(2026, 3, 17)));
    g.gCredPresIBSZFM.competApur = g.gAjusteCompet.competApur;
    EXPECT_EQ(g.gAjusteCompet.competApur, MakeDateTime(QDate(2026, 3, 1)));
    EXPECT_EQ(g.gCredPresIBSZFM.competApur.toString(QStringLiteral("dd/MM/yyyy")),
              QStringLiteral("01/03/2026"));
    // IBS/CBS values are doubles: no rounding to four places.
    g.gIBSCBS.gIBSUF.vIBSUF = 0.123456789;
    EXPECT_EQ(g.gIBSCBS.gIBSUF.vIBSUF, 0.123456789);
}

// ---- Totals, transport, billing, payment and closing ----

TEST(NFeModelo, NewPaymentHasNoCardBrandAndNoIndicator)
{
    TNFe nfe;
    // pag is a list that also carries a value of its own, the change vTroco, which can be read
    // while the list has no payments.
    EXPECT_EQ(nfe.pag.Count(), 0);
    EXPECT_EQ(nfe.pag.vTroco, Currency(0));
    const TpagCollectionItem *pag = nfe.pag.New();
    // The unset brand is the number 255 and converts to an empty text, so it cannot be confused
    // with a brand that has a code.
    EXPECT_EQ(int(pag->tBand), 255);
    EXPECT_EQ(ConverteBandeiraCartaoParaStr(pag->tBand), QString());
    EXPECT_EQ(ConverteIndicadorPagamentoParaStr(pag->indPag), QString());
    EXPECT_EQ(pag->tpIntegra, TtpIntegra::tpIntegraNenhum);
    EXPECT_EQ(pag->dPag, Zero);
}

TEST(NFeModelo, SugarCaneDailyQuantitiesHoldFourPlaces)
{
    TNFe nfe;
    TForDiaCollectionItem *dia = nfe.cana.forDia.New();
    dia->dia = 1;
    // Held as Currency, the quantity is cut to four places on assignment: 1234.5678912345 becomes
    // 1234.5679. The monthly total below gets the same number and keeps every digit.
    dia->qtde = 1234.5678912345; // the layout allows ten places
    nfe.cana.qTotMes = 1234.5678912345;
    EXPECT_EQ(dia->qtde.ToString(), QStringLiteral("1234.5679"));
    EXPECT_EQ(nfe.cana.qTotMes, 1234.5678912345); // totals of the month are doubles
}

TEST(NFeModelo, ListsWithAddAppendLikeNew)
{
    TNFe nfe;
    // Each function appends to one list of the shared document and returns its new size. They
    // capture nfe by reference, so the second call sees the item added by the first.
    const std::function<int()> adds[] = {
        [&] {
            nfe.det.Add();
            return nfe.det.Count();
        },
        [&] {
            nfe.ide.NFref.Add();
            return nfe.ide.NFref.Count();
        },
        [&] {
            nfe.transp.vol.Add();
            return nfe.transp.vol.Count();
        },
        [&] {
            nfe.cobr.dup.Add();
            return nfe.cobr.dup.Count();
        },
        [&] {
            nfe.infAdic.obsCont.Add();
            return nfe.infAdic.obsCont.Count();
        },
    };
    // Running each function twice shows that Add appends: the size goes from 1 to 2 instead of
    // staying at 1.
    for (const auto &add : adds) {
        EXPECT_EQ(add(), 1);
        EXPECT_EQ(add(), 2);
    }
    // Add also takes an item made elsewhere.
    auto dup = std::make_unique<TDupCollectionItem>();
    dup->nDup = QStringLiteral("003");
    // Ownership moves into the list and dup is left null, so the item is read through the pointer
    // that Add returns.
    EXPECT_EQ(nfe.cobr.dup.Add(std::move(dup))->nDup, QStringLiteral("003"));
    // The loop above left two entries in this list, so the one moved in is the third and has index
    // 2.
    EXPECT_EQ(nfe.cobr.dup.GetItem(2)->nDup, QStringLiteral("003"));
}

// Run under AddressSanitizer (a build folder configured with -DORV_SANITIZE=ON): freeing a
// document with every list filled must free every item and nested record once.
TEST(NFeModelo, FreeingAFullDocumentFreesEverything)
{
    // Repeats the whole life of a document, so that memory wrongly shared or left over from one
    // round can show up in the next.
    for (int vez = 0; vez < 3; ++vez) {
        auto nfe = std::make_unique<TNFe>();
        PreencheTudo(*nfe, 990);
        EXPECT_EQ(nfe->det.Count(), 990);
        EXPECT_EQ(nfe->det.GetItem(989)->prod.DI.GetItem(0)->adi.Count(), 2);
        EXPECT_EQ(nfe->transp.vol.GetItem(2)->lacres.Count(), 2);
        // Only the items are cleared. The other lists keep their three entries, and the refill
        // below adds three more to each.
        nfe->det.Clear();
        PreencheTudo(*nfe, 10); // refilled after clearing
        EXPECT_EQ(nfe->det.Count(), 10);
        // Destroys the document while its lists are full, so the destructor does the freeing here
        // and not Clear.
        nfe.reset();
    }
}
