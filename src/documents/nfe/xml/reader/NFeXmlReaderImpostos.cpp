// TNFeXmlReader: the taxes of one item (imposto): ICMS through one routine for every group,
// ICMSUFDest, IPI, II, PIS, COFINS and their substitution groups, ISSQN, IS and IBSCBS.

#include "documents/nfe/xml/reader/NFeXmlReader.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeGruposLeitura.h"

// The tags of PIS and of COFINS, twins but for their names.
struct TTagsContribuicaoLeitura
{
    // The first four name sub-groups looked up under the tax's node; aliquota and valor name tags
    // inside those sub-groups. The constants below fill the fields by position, so a change of
    // order here must be made in both.
    const char *aliq, *qtde, *nt, *outr, *aliquota, *valor;
};

namespace {

// The ICMS groups, in the order they are looked up; a later one overwrites an earlier one.
constexpr const char *kGruposICMSLeitura[] = {
    "ICMS00",    "ICMS02",    "ICMS10",    "ICMS15",    "ICMS20",    "ICMS30",   "ICMS40",
    "ICMS51",    "ICMS53",    "ICMS60",    "ICMS61",    "ICMS70",    "ICMS90",   "ICMSSN101",
    "ICMSSN102", "ICMSSN201", "ICMSSN202", "ICMSSN500", "ICMSSN900", "ICMSPart", "ICMSST"};

// By position, PISAliq is aliq, PISQtde is qtde, PISNT is nt and PISOutr is outr, then the rate
// tag pPIS and the amount tag vPIS. Two swapped names would still compile and just read the wrong
// tag.
constexpr TTagsContribuicaoLeitura kTagsPISLeitura{"PISAliq", "PISQtde", "PISNT",
                                                   "PISOutr", "pPIS",    "vPIS"};
constexpr TTagsContribuicaoLeitura kTagsCOFINSLeitura{"COFINSAliq", "COFINSQtde", "COFINSNT",
                                                      "COFINSOutr", "pCOFINS",    "vCOFINS"};

} // namespace

void TNFeXmlReader::LerImposto(TNo imposto, TImposto &i)
{
    // An item without imposto keeps its model as it was; below, a tax that is absent likewise
    // leaves its own part untouched.
    if (!imposto)
        return;
    i.vTotTrib = LerValor(imposto, "vTotTrib");
    LerICMS(Filho(imposto, "ICMS"), i.ICMS);
    // Percentages and amounts alike go through LerValor, so both end as Currency.
    if (TNo g = Filho(imposto, "ICMSUFDest")) {
        TICMSUFDest &u = i.ICMSUFDest;
        u.vBCUFDest = LerValor(g, "vBCUFDest");
        u.vBCFCPUFDest = LerValor(g, "vBCFCPUFDest");
        u.pFCPUFDest = LerValor(g, "pFCPUFDest");
        u.pICMSUFDest = LerValor(g, "pICMSUFDest");
        u.pICMSInter = LerValor(g, "pICMSInter");
        u.pICMSInterPart = LerValor(g, "pICMSInterPart");
        u.vFCPUFDest = LerValor(g, "vFCPUFDest");
        u.vICMSUFDest = LerValor(g, "vICMSUFDest");
        u.vICMSUFRemet = LerValor(g, "vICMSUFRemet");
    }
    // Depends on NFe->ide.tpNF, which LerXml has filled by the time the items are read.
    LerIPI(Filho(imposto, "IPI"), i.IPI);
    if (TNo g = Filho(imposto, "II")) {
        i.II.vBC = LerValor(g, "vBC");
        i.II.vDespAdu = LerValor(g, "vDespAdu");
        i.II.vII = LerValor(g, "vII");
        i.II.vIOF = LerValor(g, "vIOF");
    }
    // PIS and COFINS share one routine. The tag table says what to look for in the XML and the two
    // member pointers say where rate and amount go in the model, so table and pointers must belong
    // to the same tax.
    LerContribuicao(Filho(imposto, "PIS"), i.PIS, kTagsPISLeitura, &TPIS::pPIS, &TPIS::vPIS,
                    ConverteStrParaCSTPIS);
    // The substitution group holds its tags directly, with no sub-groups and no CST read, so
    // LerContribuicao does not fit it. Percentage and quantity fields are both read, and the pair
    // the note does not use becomes zero.
    if (TNo g = Filho(imposto, "PISST")) {
        i.PISST.vBC = LerValor(g, "vBC");
        i.PISST.pPIS = LerValor(g, "pPIS");
        i.PISST.qBCProd = LerValor(g, "qBCProd");
        i.PISST.vAliqProd = LerValor(g, "vAliqProd");
        i.PISST.vPIS = LerValor(g, "vPIS");
        i.PISST.indSomaPISST = LerCodigo(g, "indSomaPISST", ConverteStrParaIndSomaPISST);
    }
    LerContribuicao(Filho(imposto, "COFINS"), i.COFINS, kTagsCOFINSLeitura, &TCOFINS::pCOFINS,
                    &TCOFINS::vCOFINS, ConverteStrParaCSTCOFINS);
    // Same layout as PISST, with the COFINS names for rate, amount and the indicator.
    if (TNo g = Filho(imposto, "COFINSST")) {
        i.COFINSST.vBC = LerValor(g, "vBC");
        i.COFINSST.pCOFINS = LerValor(g, "pCOFINS");
        i.COFINSST.qBCProd = LerValor(g, "qBCProd");
        i.COFINSST.vAliqProd = LerValor(g, "vAliqProd");
        i.COFINSST.vCOFINS = LerValor(g, "vCOFINS");
        i.COFINSST.indSomaCOFINSST =
            LerCodigo(g, "indSomaCOFINSST", ConverteStrParaIndSomaCOFINSST);
    }
    LerISSQN(Filho(imposto, "ISSQN"), i.ISSQN);
    LerIS(Filho(imposto, "IS"), i.IS);
    LerIBSCBS(Filho(imposto, "IBSCBS"), i.IBSCBS);
}

void TNFeXmlReader::LerICMS(TNo icms, fisnfe::TICMS &c)
{
    if (!icms)
        return;
    // A note normally carries one of these groups per item. A new group needs its name in the
    // table, and its tags in LerGrupoICMS if they are not there yet.
    for (const char *grupo : kGruposICMSLeitura) {
        if (TNo g = Filho(icms, grupo))
            LerGrupoICMS(g, c);
    }
    // The sharing and the transfer groups carry plain CSTs: their pseudo codes say which.
    if (FilhoLocal(icms, "ICMSPart")) {
        // Has to follow the loop, which sets c.CST. Under ICMSPart a CST of "10" is read as cst10
        // and becomes cst10Part here; the same "10" under ICMS10 stays cst10. Codes other than 10
        // and 90 are left as read.
        if (c.CST == TCSTIcms::cst10)
            c.CST = TCSTIcms::cst10Part;
        else if (c.CST == TCSTIcms::cst90)
            c.CST = TCSTIcms::cst90Part;
    } else if (FilhoLocal(icms, "ICMSST")) {
        // In the same way "41" under ICMSST becomes cst41Rep and "60" becomes cst60Rep. This is
        // tested only without an ICMSPart.
        if (c.CST == TCSTIcms::cst41)
            c.CST = TCSTIcms::cst41Rep;
        else if (c.CST == TCSTIcms::cst60)
            c.CST = TCSTIcms::cst60Rep;
    }
}

// Every tag of every ICMS group, whatever the group: a tag the group lacks reads as empty.
void TNFeXmlReader::LerGrupoICMS(TNo g, fisnfe::TICMS &c)
{
    c.orig = LerCodigo(g, "orig", ConverteStrParaOrigemMercadoria);
    // A group carries either CST or CSOSN. The one it lacks is converted from an empty text and
    // gets the converter's fallback, so a value in c.CST alone does not show that the note had
    // one: ICMSSN102, for example, has only CSOSN.
    c.CST = LerCodigo(g, "CST", ConverteStrParaCSTICMS);
    c.CSOSN = LerCodigo(g, "CSOSN", ConverteStrParaCSOSN);
    c.modBC = LerCodigo(g, "modBC", ConverteStrParaModBC);
    // Amounts missing from the group become zero, which also wipes values an earlier group or read
    // had left here.
    c.pRedBC = LerValor(g, "pRedBC");
    c.vBC = LerValor(g, "vBC");
    c.pICMS = LerValor(g, "pICMS");
    c.vICMSOp = LerValor(g, "vICMSOp");
    c.pDif = LerValor(g, "pDif");
    c.vICMSDif = LerValor(g, "vICMSDif");
    c.vICMS = LerValor(g, "vICMS");
    c.vBCFCP = LerValor(g, "vBCFCP");
    c.pFCP = LerValor(g, "pFCP");
    c.vFCP = LerValor(g, "vFCP");
    c.modBCST = LerCodigo(g, "modBCST", ConverteStrParaModBCST);
    c.pMVAST = LerValor(g, "pMVAST");
    c.pRedBCST = LerValor(g, "pRedBCST");
    c.vBCST = LerValor(g, "vBCST");
    c.pICMSST = LerValor(g, "pICMSST");
    c.vICMSST = LerValor(g, "vICMSST");
    c.vBCFCPST = LerValor(g, "vBCFCPST");
    c.pFCPST = LerValor(g, "pFCPST");
    c.vFCPST = LerValor(g, "vFCPST");
    c.UFST = LerTexto(g, "UFST");
    c.pBCOp = LerValor(g, "pBCOp");
    c.vBCSTRet = LerValor(g, "vBCSTRet");
    c.vICMSSTRet = LerValor(g, "vICMSSTRet");
    c.vICMSDeson = LerValor(g, "vICMSDeson");
    c.vBCFCPSTRet = LerValor(g, "vBCFCPSTRet");
    c.pFCPSTRet = LerValor(g, "pFCPSTRet");
    c.vFCPSTRet = LerValor(g, "vFCPSTRet");
    c.pST = LerValor(g, "pST");
    c.motDesICMS = LerCodigo(g, "motDesICMS", ConverteStrParaMotDesICMS);
    c.pCredSN = LerValor(g, "pCredSN");
    c.vCredICMSSN = LerValor(g, "vCredICMSSN");
    c.vBCSTDest = LerValor(g, "vBCSTDest");
    c.vICMSSTDest = LerValor(g, "vICMSSTDest");
    c.pRedBCEfet = LerValor(g, "pRedBCEfet");
    c.vBCEfet = LerValor(g, "vBCEfet");
    c.pICMSEfet = LerValor(g, "pICMSEfet");
    c.vICMSEfet = LerValor(g, "vICMSEfet");
    c.vICMSSubstituto = LerValor(g, "vICMSSubstituto");
    c.vICMSSTDeson = LerValor(g, "vICMSSTDeson");
    // Takes its codes from the same list as motDesICMS, hence the shared converter.
    c.motDesICMSST = LerCodigo(g, "motDesICMSST", ConverteStrParaMotDesICMS);
    c.pFCPDif = LerValor(g, "pFCPDif");
    c.vFCPDif = LerValor(g, "vFCPDif");
    c.vFCPEfet = LerValor(g, "vFCPEfet");
    c.adRemICMS = LerValor(g, "adRemICMS");
    c.vICMSMono = LerValor(g, "vICMSMono");
    c.adRemICMSReten = LerValor(g, "adRemICMSReten");
    c.vICMSMonoReten = LerValor(g, "vICMSMonoReten");
    c.vICMSMonoDif = LerValor(g, "vICMSMonoDif");
    c.adRemICMSRet = LerValor(g, "adRemICMSRet");
    c.vICMSMonoRet = LerValor(g, "vICMSMonoRet");
    c.qBCMono = LerValor(g, "qBCMono");
    c.qBCMonoReten = LerValor(g, "qBCMonoReten");
    c.pRedAdRem = LerValor(g, "pRedAdRem");
    // The reason is read only with a reduction other than zero, so pRedAdRem has to be read first.
    // Without one, motRedAdRem keeps its earlier value, an exception to the overwriting done by
    // the other fields.
    if (c.pRedAdRem != Currency())
        c.motRedAdRem = LerCodigo(g, "motRedAdRem", ConverteStrParaMotRedAdRem);
    c.qBCMonoRet = LerValor(g, "qBCMonoRet");
    c.vICMSMonoOp = LerValor(g, "vICMSMonoOp");
    c.qBCMonoDif = LerValor(g, "qBCMonoDif");
    c.adRemICMSDif = LerValor(g, "adRemICMSDif");
    // Three states, so that a missing tag is not mistaken for a "no": "1" gives iexSim, "0" gives
    // iexNao, and an absent tag or another text gives iexNenhum.
    const QString deduz = LerTexto(g, "indDeduzDeson");
    c.indDeduzDeson = deduz == u"1"   ? TIndicadorEx::iexSim
                      : deduz == u"0" ? TIndicadorEx::iexNao
                                      : TIndicadorEx::iexNenhum;
    c.cBenefRBC = LerTexto(g, "cBenefRBC");
}

void TNFeXmlReader::LerIPI(TNo ipi, fisnfe::TIPI &p)
{
    if (!ipi)
        return;
    // These tags belong to the IPI node itself and are read whichever of the two groups follows.
    p.clEnq = LerTexto(ipi, "clEnq");
    p.CNPJProd = LerTexto(ipi, "CNPJProd");
    p.cSelo = LerTexto(ipi, "cSelo");
    p.qSelo = LerInteiro(ipi, "qSelo");
    p.cEnq = LerTexto(ipi, "cEnq");
    // Preset from the kind of note, for an IPI that carries neither group.
    p.CST = NFe->ide.tpNF == TtpNF::tpNFEntrada ? TCSTIpi::ipi53 : TCSTIpi::ipi03;
    // Replaces the preset CST with the one in the note. The tax comes either from base and rate
    // (vBC, pIPI) or from quantity and unit value (qUnid, vUnid); the pair not used reads as zero.
    if (TNo trib = Filho(ipi, "IPITrib")) {
        p.CST = LerCodigo(trib, "CST", ConverteStrParaCSTIPI);
        p.vBC = LerValor(trib, "vBC");
        p.qUnid = LerValor(trib, "qUnid");
        p.vUnid = LerValor(trib, "vUnid");
        p.pIPI = LerValor(trib, "pIPI");
        p.vIPI = LerValor(trib, "vIPI");
    }
    // IPINT gives a CST and no amounts, so the value fields are left alone. Being read last, its
    // CST stands if both groups are present.
    if (TNo nt = Filho(ipi, "IPINT"))
        p.CST = LerCodigo(nt, "CST", ConverteStrParaCSTIPI);
}

// Its sub-groups in order, each when present: a later one overwrites what an earlier one read.
template <typename TGrupo, typename TCST>
void TNFeXmlReader::LerContribuicao(TNo no, TGrupo &c, const TTagsContribuicaoLeitura &t,
                                    Currency TGrupo::*aliquota, Currency TGrupo::*valor,
                                    TCST (*conversor)(bool &, const QString &))
{
    // The template is defined in this source file, where LerImposto uses it; a call from another
    // source file would not find its body.
    if (!no)
        return;
    if (TNo g = Filho(no, t.aliq)) {
        c.CST = LerCodigo(g, "CST", conversor);
        c.vBC = LerValor(g, "vBC");
        // Two things with like names: t.aliquota is the tag to read and aliquota the member to
        // fill. For PIS the text of pPIS goes to TPIS::pPIS, for COFINS that of pCOFINS to
        // TCOFINS::pCOFINS.
        c.*aliquota = LerValor(g, t.aliquota);
        c.*valor = LerValor(g, t.valor);
    }
    // Taxed by quantity: qBCProd and vAliqProd take the place of base and rate, which are not
    // touched here.
    if (TNo g = Filho(no, t.qtde)) {
        c.CST = LerCodigo(g, "CST", conversor);
        c.qBCProd = LerValor(g, "qBCProd");
        c.vAliqProd = LerValor(g, "vAliqProd");
        c.*valor = LerValor(g, t.valor);
    }
    // This sub-group gives the CST and nothing else; base, rate and amount keep what the model
    // held.
    if (TNo g = Filho(no, t.nt))
        c.CST = LerCodigo(g, "CST", conversor);
    // May be stated by percentage or by quantity, so both sets are read and the one missing from
    // the note becomes zero.
    if (TNo g = Filho(no, t.outr)) {
        c.CST = LerCodigo(g, "CST", conversor);
        c.vBC = LerValor(g, "vBC");
        c.*aliquota = LerValor(g, t.aliquota);
        c.qBCProd = LerValor(g, "qBCProd");
        c.vAliqProd = LerValor(g, "vAliqProd");
        c.*valor = LerValor(g, t.valor);
    }
}

void TNFeXmlReader::LerISSQN(TNo g, TISSQN &i)
{
    // An item without ISSQN leaves this part of the model unchanged.
    if (!g)
        return;
    i.vBC = LerValor(g, "vBC");
    i.vAliq = LerValor(g, "vAliq");
    i.vISSQN = LerValor(g, "vISSQN");
    i.cMunFG = LerInteiro(g, "cMunFG");
    // The service code stays text: as a number, one such as "01.05" would lose its leading zero.
    i.cListServ = LerTexto(g, "cListServ");
    i.cSitTrib = LerCodigo(g, "cSitTrib", ConverteStrParaSituacaoTributariaISSQN);
    i.vDeducao = LerValor(g, "vDeducao");
    i.vOutro = LerValor(g, "vOutro");
    i.vDescIncond = LerValor(g, "vDescIncond");
    i.vDescCond = LerValor(g, "vDescCond");
    i.vISSRet = LerValor(g, "vISSRet");
    // Like cSitTrib and indIncentivo, a tolerant code: an unknown text does not stop the read.
    i.indISS = LerCodigo(g, "indISS", ConverteStrParaIndISS);
    i.cServico = LerTexto(g, "cServico");
    i.cMun = LerInteiro(g, "cMun");
    i.cPais = LerInteiro(g, "cPais");
    i.nProcesso = LerTexto(g, "nProcesso");
    i.indIncentivo = LerCodigo(g, "indIncentivo", ConverteStrParaIndIncentivo);
}

void TNFeXmlReader::LerIS(TNo g, TgIS &i)
{
    if (!g)
        return;
    // The CST of IS is kept as text.
    i.CSTIS = LerTexto(g, "CSTIS");
    i.cClassTribIS = LerTexto(g, "cClassTribIS");
    // Figures of IS and of the IBS and CBS groups below are read with LerDecimal, not with the
    // LerValor used for the older taxes.
    i.vBCIS = LerDecimal(g, "vBCIS");
    i.pIS = LerDecimal(g, "pIS");
    i.adRemIS = LerDecimal(g, "adRemIS");
    i.uTrib = LerTexto(g, "uTrib");
    i.qTrib = LerDecimal(g, "qTrib");
    i.vIS = LerDecimal(g, "vIS");
}

// gDif, gDevTrib and gRed of gIBSUF, gIBSMun and gCBS.
void TNFeXmlReader::LerIBSCBS(TNo g, TIBSCBS &t)
{
    if (!g)
        return;
    // CST and cClassTrib belong to the group itself; the sub-groups that follow are independent of
    // one another, and one that is absent leaves its part of t as it was.
    t.CST = StrToCSTIBSCBS(LerTexto(g, "CST"));
    t.cClassTrib = LerTexto(g, "cClassTrib");
    t.indDoacao = LerCodigo(g, "indDoacao", ConverteStrParaIndicadorOpcional);
    LerGIBSCBS(Filho(g, "gIBSCBS"), t.gIBSCBS);
    LerGIBSCBSMono(Filho(g, "gIBSCBSMono"), t.gIBSCBSMono);
    if (TNo s = Filho(g, "gTransfCred")) {
        t.gTransfCred.vIBS = LerDecimal(s, "vIBS");
        t.gTransfCred.vCBS = LerDecimal(s, "vCBS");
    }
    // Once this group is present its competApur must be a real month: an absent or malformed one
    // makes LerCompetencia raise and ends the read of the whole note. "2026-03" is stored as 1
    // March 2026.
    if (TNo s = Filho(g, "gAjusteCompet")) {
        t.gAjusteCompet.competApur = LerCompetencia(s, "competApur");
        t.gAjusteCompet.vIBS = LerDecimal(s, "vIBS");
        t.gAjusteCompet.vCBS = LerDecimal(s, "vCBS");
    }
    if (TNo s = Filho(g, "gEstornoCred")) {
        t.gEstornoCred.vIBSEstCred = LerDecimal(s, "vIBSEstCred");
        t.gEstornoCred.vCBSEstCred = LerDecimal(s, "vCBSEstCred");
    }
    LerGCredPresOper(Filho(g, "gCredPresOper"), t.gCredPresOper);
    // The same rule on competApur holds here, so this group too can stop the read.
    if (TNo s = Filho(g, "gCredPresIBSZFM")) {
        TCredPresIBSZFM &z = t.gCredPresIBSZFM;
        z.competApur = LerCompetencia(s, "competApur");
        z.tpCredPresIBSZFM = StrToTpCredPresIBSZFM(LerTexto(s, "tpCredPresIBSZFM"));
        z.vCredPresIBSZFM = LerDecimal(s, "vCredPresIBSZFM");
    }
}

void TNFeXmlReader::LerGIBSCBS(TNo g, TgIBSCBS &t)
{
    // The shared routine knows nothing of this class and gets its two ways of reading, text and
    // decimal, as functions. They capture this and so work through the reader that is making the
    // call.
    leituradfe::LerGIBSCBS(
        g, t, [this](TNo pai, const char *tag) { return LerTexto(pai, tag); },
        [this](TNo pai, const char *tag) { return LerDecimal(pai, tag); });
}

void TNFeXmlReader::LerGIBSCBSMono(TNo g, TgIBSCBSMono &t)
{
    if (!g)
        return;
    // The four sub-groups are tested one by one and may occur together. Their tags differ by
    // suffix (qBCMono, qBCMonoReten, qBCMonoRet), so a name copied from one block to another would
    // read as absent.
    if (TNo s = Filho(g, "gMonoPadrao")) {
        t.gMonoPadrao.qBCMono = LerDecimal(s, "qBCMono");
        t.gMonoPadrao.adRemIBS = LerDecimal(s, "adRemIBS");
        t.gMonoPadrao.adRemCBS = LerDecimal(s, "adRemCBS");
        t.gMonoPadrao.vIBSMono = LerDecimal(s, "vIBSMono");
        t.gMonoPadrao.vCBSMono = LerDecimal(s, "vCBSMono");
    }
    if (TNo s = Filho(g, "gMonoReten")) {
        t.gMonoReten.qBCMonoReten = LerDecimal(s, "qBCMonoReten");
        t.gMonoReten.adRemIBSReten = LerDecimal(s, "adRemIBSReten");
        t.gMonoReten.vIBSMonoReten = LerDecimal(s, "vIBSMonoReten");
        t.gMonoReten.adRemCBSReten = LerDecimal(s, "adRemCBSReten");
        t.gMonoReten.vCBSMonoReten = LerDecimal(s, "vCBSMonoReten");
    }
    if (TNo s = Filho(g, "gMonoRet")) {
        t.gMonoRet.qBCMonoRet = LerDecimal(s, "qBCMonoRet");
        t.gMonoRet.adRemIBSRet = LerDecimal(s, "adRemIBSRet");
        t.gMonoRet.vIBSMonoRet = LerDecimal(s, "vIBSMonoRet");
        t.gMonoRet.adRemCBSRet = LerDecimal(s, "adRemCBSRet");
        t.gMonoRet.vCBSMonoRet = LerDecimal(s, "vCBSMonoRet");
    }
    // Holds percentages (pDifIBS, pDifCBS) and the resulting amounts; unlike the three before it,
    // no quantity or adRem rate is read.
    if (TNo s = Filho(g, "gMonoDif")) {
        t.gMonoDif.pDifIBS = LerDecimal(s, "pDifIBS");
        t.gMonoDif.vIBSMonoDif = LerDecimal(s, "vIBSMonoDif");
        t.gMonoDif.pDifCBS = LerDecimal(s, "pDifCBS");
        t.gMonoDif.vCBSMonoDif = LerDecimal(s, "vCBSMonoDif");
    }
    // The item's totals are children of gIBSCBSMono itself, so they are read even when none of the
    // four sub-groups is there.
    t.vTotIBSMonoItem = LerDecimal(g, "vTotIBSMonoItem");
    t.vTotCBSMonoItem = LerDecimal(g, "vTotCBSMonoItem");
}

void TNFeXmlReader::LerGCredPresOper(TNo g, TgCredPresOper &t)
{
    if (!g)
        return;
    t.vBCCredPres = LerDecimal(g, "vBCCredPres");
    t.cCredPres = StrToCCredPres(LerTexto(g, "cCredPres"));
    // Both credits have the same type and the same tags, so pairing the group's name with its
    // destination lets one loop read the two. The pointers lead into t, which the loop fills
    // directly.
    const std::pair<const char *, TgIBSCBSCredPres *> grupos[] = {
        {"gIBSCredPres", &t.gIBSCredPres}, {"gCBSCredPres", &t.gCBSCredPres}};
    for (const auto &[nome, destino] : grupos) {
        // A credit missing from the note is passed over and its destination keeps its values: with
        // gIBSCredPres alone, t.gCBSCredPres is not touched.
        if (TNo s = Filho(g, nome)) {
            destino->pCredPres = LerDecimal(s, "pCredPres");
            destino->vCredPres = LerDecimal(s, "vCredPres");
            destino->vCredPresCondSus = LerDecimal(s, "vCredPresCondSus");
        }
    }
}
