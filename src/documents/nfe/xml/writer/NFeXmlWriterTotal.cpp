// TNFeXmlWriter: the totals (total with ICMSTot, ISSQNtot, retTrib, ISTot, IBSCBSTot and vNFTot).
// The writer computes no total: it writes what the model holds.

#include "documents/core/FisConversao.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"

using namespace TagsNFe;

namespace {

// Each group has its own table of field rows, and the functions below pick a row by passing Tag()
// the table and a key. The order of rows does not decide the order of the XML: that comes from the
// sequence of Campo and AttachChild calls. A new field therefore needs both a row here and a call
// at the right place in the writer.
constexpr TTag kTotal[] = {
    {"vNFTot", "W60", Decimal2, 1, 15, opt,
     "Valor Total da NF considerando os impostos por fora IBS, CBS e IS"},
};

// Rows for ICMSTot, in the order GerarICMSTot writes them. The table holds the fields of every
// layout version together; which of them belong to an older layout is decided by the version tests
// in that function, not by the req/opt flag of the row.
constexpr TTag kICMSTot[] = {
    {"vBC", "W03", Decimal2, 1, 15, req, "Valor da BC do ICMS"},
    {"vICMS", "W04", Decimal2, 1, 15, req, "Valor do ICMS"},
    {"vICMSDeson", "W04a", Decimal2, 1, 15, req, "Valor do ICMS Desoneração"},
    {"vFCPUFDest", "W04c", Decimal2, 1, 15, opt, "Valor do ICMS"},
    {"vICMSUFDest", "W04e", Decimal2, 1, 15, opt, "Valor do ICMS"},
    {"vICMSUFRemet", "W04g", Decimal2, 1, 15, opt, "Valor do ICMS"},
    {"vFCP", "W04h", Decimal2, 1, 15, req,
     "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"vBCST", "W05", Decimal2, 1, 15, req, "Valor da BC do ICMS ST"},
    {"vST", "W06", Decimal2, 1, 15, req, "Valor TOTAL Icms substituição Tributária"},
    {"vFCPST", "W06a", Decimal2, 1, 15, req, "Valor do FCP retido por Substituição Tributária"},
    {"vFCPSTRet", "W06b", Decimal2, 1, 15, req, "Valor do FCP retido por Substituição Tributária"},
    {"qBCMono", "W06b1", Decimal2, 1, 15, opt, "Quantidade tributada"},
    {"vICMSMono", "W06c", Decimal2, 1, 15, opt, "Valor do ICMS próprio"},
    {"qBCMonoReten", "W06c1", Decimal2, 1, 15, opt, "Quantidade tributada sujeita a retenção"},
    {"vICMSMonoReten", "W06d", Decimal2, 1, 15, opt, "Valor do ICMS com retenção"},
    {"qBCMonoRet", "W06d1", Decimal2, 1, 15, opt, "Quantidade tributada retida anteriormente"},
    {"vICMSMonoRet", "W06e", Decimal2, 1, 15, opt, "Valor do ICMS retido anteriormente"},
    {"vProd", "W07", Decimal2, 1, 15, req, "Valor Total Bruto dos Produtos ou Serviços"},
    {"vFrete", "W08", Decimal2, 1, 15, req, "Valor Total do Frete"},
    {"vSeg", "W09", Decimal2, 1, 15, req, "Valor Total do Seguro"},
    {"vDesc", "W10", Decimal2, 1, 15, req, "Valor do desconto"},
    {"vII", "W11", Decimal2, 1, 15, req, "Valor do Imposto de Importação"},
    {"vIPI", "W12", Decimal2, 1, 15, req, "Valor do Imposto sobre Produtos Industrializados"},
    {"vIPIDevol", "W12a", Decimal2, 1, 15, req, "Valor do IPI Devolvido"},
    {"vPIS", "W13", Decimal2, 1, 15, req, "Valor do PIS"},
    {"vCOFINS", "W14", Decimal2, 1, 15, req, "Valor do COFINS"},
    {"vOutro", "W15", Decimal2, 1, 15, req, "Outras Despesas Acessórias"},
    {"vNF", "W16", Decimal2, 1, 15, req, "Valor Total do DF-e"},
    {"vTotTrib", "W16a", Decimal2, 1, 15, opt, "Valor Aproximado Total de Tributos"},
};

// vBC, vPIS, vCOFINS and vOutro also exist in kICMSTot under other codes (vBC is W19 here and W03
// there), so passing the wrong table to Tag() would still find a name but report the field under
// the wrong code. dCompet and cRegTrib are the two rows that are not amounts: a date of exactly 10
// characters and a one-character code.
constexpr TTag kISSQNtot[] = {
    {"vServ", "W18", Decimal2, 1, 15, opt,
     "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do "
     "Serviço"},
    {"vBC", "W19", Decimal2, 1, 15, opt, "Valor da BC do ICMS"},
    {"vISS", "W20", Decimal2, 1, 15, opt, "Valor do Imposto sobre Serviço"},
    {"vPIS", "W21", Decimal2, 1, 15, opt, "Valor do PIS"},
    {"vCOFINS", "W22", Decimal2, 1, 15, opt, "Valor do COFINS"},
    {"dCompet", "W22a", Data, 10, 10, req, "Data da Prestação do Serviço"},
    {"vDeducao", "W22b", Decimal2, 1, 15, opt, "Valor da Dedução"},
    {"vOutro", "W22c", Decimal2, 1, 15, opt, "Valor Outras Deduções"},
    {"vDescIncond", "W22d", Decimal2, 1, 15, opt, "Valor Desconto Incondicionado"},
    {"vDescCond", "W22e", Decimal2, 1, 15, opt, "Valor Desconto Condicionado"},
    {"vISSRet", "W22f", Decimal2, 1, 15, opt, "Valor Retenção ISS"},
    {"cRegTrib", "W22g", Codigo, 1, 1, opt, "Código do Regime Especial de Tributação"},
};

constexpr TTag kRetTrib[] = {
    {"vRetPIS", "W24", Decimal2, 1, 15, opt, "Valor Retido do PIS"},
    {"vRetCOFINS", "W25", Decimal2, 1, 15, opt, "Valor Retido do COFINS"},
    {"vRetCSLL", "W26", Decimal2, 1, 15, opt,
     "Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO"},
    {"vBCIRRF", "W27", Decimal2, 1, 15, opt, "Base de Cálculo do IRRF"},
    {"vIRRF", "W28", Decimal2, 1, 15, opt, "Valor do Imposto de Renda Retido na Fonte"},
    {"vBCRetPrev", "W29", Decimal2, 1, 15, opt,
     "Base de Cálculo da Retenção da Previdência Social"},
    {"vRetPrev", "W30", Decimal2, 1, 15, opt, "Valor da Retenção da Previdência Social"},
};

// Serves ISTot as well as IBSCBSTot: the vIS row is read by GerarISTot. XML names repeat here,
// since vDif and vDevTrib occur three times and vCredPres and vCredPresCondSus twice. Those rows
// end in a distinct key such as "vDif-UF", "vDif-Mun" or "vDif-CBS", and the writers look them up
// by that key while the element name stays vDif. Codes repeat too (W58 and W59 three times each),
// so a code does not identify a row.
constexpr TTag kIBSCBSTot[] = {
    {"vIS", "W35", Decimal2, 1, 15, req, "Valor Total do Imposto Seletivo"},
    {"vBCIBSCBS", "W35", Decimal2, 1, 15, req, "Valor total da BC do IBS e da CBS"},
    // gIBS with its gIBSUF and gIBSMun.
    {"vDif", "W38", Decimal2, 1, 15, req, "Valor do Diferimento", TVerificacao::Nenhuma, "vDif-UF"},
    {"vDevTrib", "W39", Decimal2, 1, 15, req, "Valor do tributo devolvido", TVerificacao::Nenhuma,
     "vDevTrib-UF"},
    {"vIBSUF", "W41", Decimal2, 1, 15, req, "Valor do IBS de competência da UF"},
    {"vDif", "W43", Decimal2, 1, 15, req, "Valor do Diferimento", TVerificacao::Nenhuma,
     "vDif-Mun"},
    {"vDevTrib", "W44", Decimal2, 1, 15, req, "Valor do tributo devolvido", TVerificacao::Nenhuma,
     "vDevTrib-Mun"},
    {"vIBSMun", "W46", Decimal2, 1, 15, req, "Valor do IBS de competência do Município"},
    {"vIBS", "W48", Decimal2, 1, 15, req, "Valor da IBS"},
    {"vCredPres", "W48", Decimal2, 1, 15, req, "Valor do Crédito Presumido", TVerificacao::Nenhuma,
     "vCredPres-IBS"},
    {"vCredPresCondSus", "W49", Decimal2, 1, 15, req,
     "Valor do Crédito Presumido em condição suspensiva.", TVerificacao::Nenhuma,
     "vCredPresCondSus-IBS"},
    // gCBS.
    {"vDif", "W53", Decimal2, 1, 15, req, "Valor do Diferimento", TVerificacao::Nenhuma,
     "vDif-CBS"},
    {"vDevTrib", "W54", Decimal2, 1, 15, req, "Valor do tributo devolvido", TVerificacao::Nenhuma,
     "vDevTrib-CBS"},
    {"vCBS", "W56", Decimal2, 1, 15, req, "Valor da CBS"},
    {"vCredPres", "W56a", Decimal2, 1, 15, req, "Valor total do crédito presumido",
     TVerificacao::Nenhuma, "vCredPres-CBS"},
    {"vCredPresCondSus", "W56b", Decimal2, 1, 15, req,
     "Valor do Crédito Presumido em condição suspensiva.", TVerificacao::Nenhuma,
     "vCredPresCondSus-CBS"},
    // gMono.
    {"vIBSMono", "W58", Decimal2, 1, 15, req, "Valor do IBS monofásico"},
    {"vCBSMono", "W59", Decimal2, 1, 15, req, "Valor da CBS monofásica"},
    {"vIBSMonoReten", "W58", Decimal2, 1, 15, req, "Valor do IBS monofásico sujeito a retenção"},
    {"vCBSMonoReten", "W59", Decimal2, 1, 15, req,
     "Valor total da CBS monofásica sujeita a retenção"},
    {"vIBSMonoRet", "W58", Decimal2, 1, 15, req, "Valor do IBS monofásico retido anteriormente"},
    {"vCBSMonoRet", "W59", Decimal2, 1, 15, req, "Valor da CBS monofásica retida anteriormente"},
    // gEstornoCred.
    {"vIBSEstCred", "#1", Decimal2, 1, 7, req, "Valor do IBS a ser estornado"},
    {"vCBSEstCred", "#1", Decimal2, 1, 15, req, "Valor do CBS a ser estornado"},
};

} // namespace

// The items must be written before this runs, because GerarIBSCBSTot depends on PossuiGrupoIBSCBS,
// which records whether any of them wrote an IBSCBS group.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarTotal()
{
    TNo no = CreateElement(QStringLiteral("total"));
    // The order of these calls is the order of the children of total, which the NF-e schema fixes
    // as a sequence. ICMSTot is the one group that is created in every case.
    no->AttachChild(GerarICMSTot());
    // The builders from here to GerarIBSCBSTot return nullptr when their group does not apply, and
    // the result goes to AttachChild untested, so this sequence relies on AttachChild accepting a
    // null node.
    no->AttachChild(GerarISSQNtot());
    no->AttachChild(GerarRetTrib());
    no->AttachChild(GerarISTot(NFe.total.ISTot));
    no->AttachChild(GerarIBSCBSTot(NFe.total.IBSCBSTot));
    // Comes last, after the tax groups, and is passed on whether or not ISTot and IBSCBSTot were
    // produced. The row is optional, unlike vNF in ICMSTot.
    Campo(*no, Tag(kTotal, "vNFTot"), Variant(NFe.total.vNFTot));
    return no;
}

// Builds the group with no test on its values, so a note without ICMS still gets an ICMSTot. The
// two version flags switch fields in at several points of a fixed sequence, which is why v400 is
// tested three times instead of once at the end.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarICMSTot()
{
    const TICMSTot &t = NFe.total.ICMSTot;
    const bool v310 = Desde(3.10);
    const bool v400 = Desde(4.00);
    TNo no = CreateElement(QStringLiteral("ICMSTot"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kICMSTot, "vBC"), Valor(t.vBC));
    Campo(e, Tag(kICMSTot, "vICMS"), Valor(t.vICMS));
    // With v310 true and v400 false, these four fields are written and vBCST follows directly,
    // with no vFCP between them.
    if (v310) {
        Campo(e, Tag(kICMSTot, "vICMSDeson"), Valor(t.vICMSDeson));
        Campo(e, Tag(kICMSTot, "vFCPUFDest"), Valor(t.vFCPUFDest));
        Campo(e, Tag(kICMSTot, "vICMSUFDest"), Valor(t.vICMSUFDest));
        Campo(e, Tag(kICMSTot, "vICMSUFRemet"), Valor(t.vICMSUFRemet));
    }
    // vFCP has to stand between vICMSUFRemet and vBCST, so it cannot be moved into the larger v400
    // block below.
    if (v400)
        Campo(e, Tag(kICMSTot, "vFCP"), Valor(t.vFCP));
    Campo(e, Tag(kICMSTot, "vBCST"), Valor(t.vBCST));
    Campo(e, Tag(kICMSTot, "vST"), Valor(t.vST));
    // The FCP amounts for ST and the single-phase quantities and values sit between vST and vProd.
    // Each qBCMono quantity goes right before the vICMSMono value it belongs to.
    if (v400) {
        Campo(e, Tag(kICMSTot, "vFCPST"), Valor(t.vFCPST));
        Campo(e, Tag(kICMSTot, "vFCPSTRet"), Valor(t.vFCPSTRet));
        Campo(e, Tag(kICMSTot, "qBCMono"), Valor(t.qBCMono));
        Campo(e, Tag(kICMSTot, "vICMSMono"), Valor(t.vICMSMono));
        Campo(e, Tag(kICMSTot, "qBCMonoReten"), Valor(t.qBCMonoReten));
        Campo(e, Tag(kICMSTot, "vICMSMonoReten"), Valor(t.vICMSMonoReten));
        Campo(e, Tag(kICMSTot, "qBCMonoRet"), Valor(t.qBCMonoRet));
        Campo(e, Tag(kICMSTot, "vICMSMonoRet"), Valor(t.vICMSMonoRet));
    }
    Campo(e, Tag(kICMSTot, "vProd"), Valor(t.vProd));
    Campo(e, Tag(kICMSTot, "vFrete"), Valor(t.vFrete));
    Campo(e, Tag(kICMSTot, "vSeg"), Valor(t.vSeg));
    Campo(e, Tag(kICMSTot, "vDesc"), Valor(t.vDesc));
    Campo(e, Tag(kICMSTot, "vII"), Valor(t.vII));
    Campo(e, Tag(kICMSTot, "vIPI"), Valor(t.vIPI));
    // Tested apart from the block above because vIPIDevol must come right after vIPI, and the
    // fields from vProd to vIPI belong to every version.
    if (v400)
        Campo(e, Tag(kICMSTot, "vIPIDevol"), Valor(t.vIPIDevol));
    Campo(e, Tag(kICMSTot, "vPIS"), Valor(t.vPIS));
    Campo(e, Tag(kICMSTot, "vCOFINS"), Valor(t.vCOFINS));
    Campo(e, Tag(kICMSTot, "vOutro"), Valor(t.vOutro));
    Campo(e, Tag(kICMSTot, "vNF"), Valor(t.vNF));
    Campo(e, Tag(kICMSTot, "vTotTrib"), Valor(t.vTotTrib));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarISSQNtot()
{
    const TISSQNtot &t = NFe.total.ISSQNtot;
    // These five amounts alone decide whether the group exists. Deductions, discounts and vISSRet
    // do not open it: with vISSRet = 50.00 and the five at zero, nullptr is returned and the
    // retention is not written.
    if (!AlgumPositivo({t.vServ, t.vBC, t.vISS, t.vPIS, t.vCOFINS}))
        return nullptr;
    TNo no = CreateElement(QStringLiteral("ISSQNtot"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kISSQNtot, "vServ"), Valor(t.vServ));
    Campo(e, Tag(kISSQNtot, "vBC"), Valor(t.vBC));
    Campo(e, Tag(kISSQNtot, "vISS"), Valor(t.vISS));
    Campo(e, Tag(kISSQNtot, "vPIS"), Valor(t.vPIS));
    Campo(e, Tag(kISSQNtot, "vCOFINS"), Valor(t.vCOFINS));
    // Without the Versao310 flag the group ends after the five amounts above. The early return
    // hands back a finished node, not a failure.
    if (!Versao310)
        return no;
    // Goes in as a plain Variant, not through Valor() like the amounts around it, because it is a
    // date. Its row is marked required, so once the group is opened under this layout the model
    // should carry the date.
    Campo(e, Tag(kISSQNtot, "dCompet"), Variant(t.dCompet));
    Campo(e, Tag(kISSQNtot, "vDeducao"), Valor(t.vDeducao));
    Campo(e, Tag(kISSQNtot, "vOutro"), Valor(t.vOutro));
    Campo(e, Tag(kISSQNtot, "vDescIncond"), Valor(t.vDescIncond));
    Campo(e, Tag(kISSQNtot, "vDescCond"), Valor(t.vDescCond));
    Campo(e, Tag(kISSQNtot, "vISSRet"), Valor(t.vISSRet));
    // cRegTrib0 stands for no special regime and leaves the element out; any other value is
    // converted to its code text first.
    if (t.cRegTrib != TRegTribISSQN::cRegTrib0)
        Campo(e, Tag(kISSQNtot, "cRegTrib"), Variant(RegTribISSQNToStr(t.cRegTrib)));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarRetTrib()
{
    const TretTrib &t = NFe.total.retTrib;
    // The test covers the same seven fields that are written below, so one positive amount is
    // enough: vBCIRRF = 1000.00 with the rest at zero still produces the group. A field added to
    // the group should be added to this list too, or it could not open the group by itself.
    if (!AlgumPositivo(
            {t.vRetPIS, t.vRetCOFINS, t.vRetCSLL, t.vBCIRRF, t.vIRRF, t.vBCRetPrev, t.vRetPrev}))
        return nullptr;
    TNo no = CreateElement(QStringLiteral("retTrib"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kRetTrib, "vRetPIS"), Valor(t.vRetPIS));
    Campo(e, Tag(kRetTrib, "vRetCOFINS"), Valor(t.vRetCOFINS));
    Campo(e, Tag(kRetTrib, "vRetCSLL"), Valor(t.vRetCSLL));
    Campo(e, Tag(kRetTrib, "vBCIRRF"), Valor(t.vBCIRRF));
    Campo(e, Tag(kRetTrib, "vIRRF"), Valor(t.vIRRF));
    Campo(e, Tag(kRetTrib, "vBCRetPrev"), Valor(t.vBCRetPrev));
    Campo(e, Tag(kRetTrib, "vRetPrev"), Valor(t.vRetPrev));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarISTot(const TISTot &t)
{
    // Zero and negative totals both leave the group out.
    if (!(t.vIS > 0))
        return nullptr;
    TNo no = CreateElement(QStringLiteral("ISTot"));
    Campo(*no, Tag(kIBSCBSTot, "vIS"), Variant(t.vIS));
    return no;
}

// Written when an item wrote its IBSCBS group; the subgroups by their values. gIBS is opened by
// its own values, deferrals, returned taxes and presumed credits: the shares alone do not open it
// (the schema takes the total without it).
TNFeXmlWriter::TNo TNFeXmlWriter::GerarIBSCBSTot(const TIBSCBSTot &t)
{
    // The flag, not the amounts, decides here. If an item wrote its group but every total is zero,
    // IBSCBSTot is still created, with vBCIBSCBS as the only field passed to it.
    if (!PossuiGrupoIBSCBS)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("IBSCBSTot"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kIBSCBSTot, "vBCIBSCBS"), Variant(t.vBCIBSCBS));
    const TgIBSTot &ibs = t.gIBS;
    // A vDif of 0.01 in gIBSMun alone opens gIBS with both its UF and Mun parts, while vIBSUF =
    // 10.00 with all the listed values at zero opens nothing.
    if (AlgumPositivo({ibs.vIBS, ibs.gIBSUF.vDif, ibs.gIBSMun.vDif, ibs.gIBSUF.vDevTrib,
                       ibs.gIBSMun.vDevTrib, ibs.vCredPres, ibs.vCredPresCondSus}))
        e.AttachChild(GerarTotGIBS(ibs));
    const TgCBSTot &cbs = t.gCBS;
    // Here the list matches all five fields of gCBS, so no positive amount can be left behind by
    // the test.
    if (AlgumPositivo({cbs.vCBS, cbs.vDif, cbs.vDevTrib, cbs.vCredPres, cbs.vCredPresCondSus}))
        e.AttachChild(GerarTotGCBS(cbs));
    const TgMono &m = t.gMono;
    if (AlgumPositivo({m.vIBSMono, m.vCBSMono, m.vIBSMonoReten, m.vCBSMonoReten, m.vIBSMonoRet,
                       m.vCBSMonoRet}))
        e.AttachChild(GerarTotGMono(m));
    // Either of the two reversals opens the group, and GerarTotGEstornoCred then passes on both,
    // including the one that is zero.
    if (AlgumPositivo({t.gEstornoCred.vIBSEstCred, t.gEstornoCred.vCBSEstCred}))
        e.AttachChild(GerarTotGEstornoCred(t.gEstornoCred));
    return no;
}

// Called once GerarIBSCBSTot has found a value worth writing, so it tests nothing itself. Both
// shares are attached unconditionally and ahead of vIBS, even when only one of them has amounts.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarTotGIBS(const TgIBSTot &g)
{
    TNo no = CreateElement(QStringLiteral("gIBS"));
    no->AttachChild(GerarTotGIBSUF(g.gIBSUF));
    no->AttachChild(GerarTotGIBSMun(g.gIBSMun));
    Campo(*no, Tag(kIBSCBSTot, "vIBS"), Variant(g.vIBS));
    Campo(*no, Tag(kIBSCBSTot, "vCredPres-IBS"), Variant(g.vCredPres));
    Campo(*no, Tag(kIBSCBSTot, "vCredPresCondSus-IBS"), Variant(g.vCredPresCondSus));
    return no;
}

// The "-UF" keys select the rows with codes W38 and W39; the "-Mun" ones would write the same
// element names under the codes of the municipal share.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarTotGIBSUF(const TgIBSUFTot &g)
{
    TNo no = CreateElement(QStringLiteral("gIBSUF"));
    Campo(*no, Tag(kIBSCBSTot, "vDif-UF"), Variant(g.vDif));
    Campo(*no, Tag(kIBSCBSTot, "vDevTrib-UF"), Variant(g.vDevTrib));
    Campo(*no, Tag(kIBSCBSTot, "vIBSUF"), Variant(g.vIBSUF));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarTotGIBSMun(const TgIBSMunTot &g)
{
    TNo no = CreateElement(QStringLiteral("gIBSMun"));
    Campo(*no, Tag(kIBSCBSTot, "vDif-Mun"), Variant(g.vDif));
    Campo(*no, Tag(kIBSCBSTot, "vDevTrib-Mun"), Variant(g.vDevTrib));
    Campo(*no, Tag(kIBSCBSTot, "vIBSMun"), Variant(g.vIBSMun));
    return no;
}

// Unlike gIBS there is no split by UF and Mun, so deferral and returned tax are direct children
// and come before vCBS, with the presumed credits after it.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarTotGCBS(const TgCBSTot &g)
{
    TNo no = CreateElement(QStringLiteral("gCBS"));
    Campo(*no, Tag(kIBSCBSTot, "vDif-CBS"), Variant(g.vDif));
    Campo(*no, Tag(kIBSCBSTot, "vDevTrib-CBS"), Variant(g.vDevTrib));
    Campo(*no, Tag(kIBSCBSTot, "vCBS"), Variant(g.vCBS));
    Campo(*no, Tag(kIBSCBSTot, "vCredPres-CBS"), Variant(g.vCredPres));
    Campo(*no, Tag(kIBSCBSTot, "vCredPresCondSus-CBS"), Variant(g.vCredPresCondSus));
    return no;
}

// Writes three IBS and CBS pairs: own, subject to retention, and retained earlier. All six are
// passed on even if a single one opened the group.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarTotGMono(const TgMono &g)
{
    TNo no = CreateElement(QStringLiteral("gMono"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kIBSCBSTot, "vIBSMono"), Variant(g.vIBSMono));
    Campo(e, Tag(kIBSCBSTot, "vCBSMono"), Variant(g.vCBSMono));
    Campo(e, Tag(kIBSCBSTot, "vIBSMonoReten"), Variant(g.vIBSMonoReten));
    Campo(e, Tag(kIBSCBSTot, "vCBSMonoReten"), Variant(g.vCBSMonoReten));
    Campo(e, Tag(kIBSCBSTot, "vIBSMonoRet"), Variant(g.vIBSMonoRet));
    Campo(e, Tag(kIBSCBSTot, "vCBSMonoRet"), Variant(g.vCBSMonoRet));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarTotGEstornoCred(const TgEstornoCred &g)
{
    TNo no = CreateElement(QStringLiteral("gEstornoCred"));
    Campo(*no, Tag(kIBSCBSTot, "vIBSEstCred"), Variant(g.vIBSEstCred));
    Campo(*no, Tag(kIBSCBSTot, "vCBSEstCred"), Variant(g.vCBSEstCred));
    return no;
}
