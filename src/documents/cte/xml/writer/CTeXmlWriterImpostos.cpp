// TCTeXmlWriter: the tax group imp (ICMS by situation, ICMSUFFim, the federal taxes of the CT-e
// OS, and from 4.00 the IBS/CBS groups).

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/xml/writer/CTeXmlWriter.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"

using namespace TagsNFe;

namespace fiscte {

namespace {

// Builds the imp element of a CT-e from CTe.imp and returns it as a node tree. GerarImp drives the
// work: it attaches the ICMS group first and then the groups that depend on amounts, Versao and
// Modelo, in the order they take in the XML. Fields are written through Campo with a row that Tag
// finds by key, so the constexpr tables hold names, types, sizes and occurrence, while the methods
// hold order and conditions. Some builders return null when their group does not apply. The
// methods share the writer's CTe, Versao and Modelo and only read them here.
#define ORV_CST "Código da situação tributária "
#define ORV_VBC "Valor da BC do ICMS"
#define ORV_PICMS "Alíquota do imposto"
#define ORV_VICMS "Valor do ICMS"
#define ORV_PRED "Percentual da Redução de BC"
#define ORV_VCRED "Valor do Crédito outorgado/presumido"

// A row's key is its last column when that is filled, as in "00-vBC", and otherwise its XML name,
// as in this table. The keys are plain text repeated in the Campo calls below, so a renamed key
// has to change in both places.
constexpr TTag kTagImp[] = {
    {"vTotTrib", "#250", Decimal2, 1, 15, opt, "Valor do Componente"},
    {"infAdFisco", "#251", Texto, 1, 2000, opt, "Informações adicionais de interesse do Fisco"},
    {"vTotDFe", "#250", Decimal2, 1, 15, req, "Valor total do documento fiscal"},
};

// One table for the situation groups: the rows by group, keyed by group and tag.
constexpr TTag kTagICMS[] = {
    {"CST", "#217", Texto, 2, 2, req, ORV_CST, TVerificacao::Nenhuma, "00-CST"},
    {"vBC", "#218", Decimal2, 1, 15, req, ORV_VBC, TVerificacao::Nenhuma, "00-vBC"},
    {"pICMS", "#219", Decimal2, 1, 5, req, ORV_PICMS, TVerificacao::Nenhuma, "00-pICMS"},
    {"vICMS", "#220", Decimal2, 1, 15, req, ORV_VICMS, TVerificacao::Nenhuma, "00-vICMS"},
    {"CST", "#217", Texto, 2, 2, req, ORV_CST, TVerificacao::Nenhuma, "20-CST"},
    {"pRedBC", "#223", Decimal2, 1, 5, req, ORV_PRED, TVerificacao::Nenhuma, "20-pRedBC"},
    {"vBC", "#224", Decimal2, 1, 15, req, ORV_VBC, TVerificacao::Nenhuma, "20-vBC"},
    {"pICMS", "#225", Decimal2, 1, 5, req, ORV_PICMS, TVerificacao::Nenhuma, "20-pICMS"},
    {"vICMS", "#226", Decimal2, 1, 15, req, ORV_VICMS, TVerificacao::Nenhuma, "20-vICMS"},
    {"CST", "#228", Texto, 2, 2, req, ORV_CST, TVerificacao::Nenhuma, "45-CST"},
    {"CST", "#230", Texto, 2, 2, req, ORV_CST, TVerificacao::Nenhuma, "60-CST"},
    {"vBCSTRet", "#231", Decimal2, 1, 15, req, ORV_VBC},
    {"vICMSSTRet", "#232", Decimal2, 1, 15, req, ORV_VICMS},
    {"pICMSSTRet", "#233", Decimal2, 1, 5, req, ORV_PICMS},
    {"vCred", "#234", Decimal2, 1, 15, opt, ORV_VCRED, TVerificacao::Nenhuma, "60-vCred"},
    {"CST", "#236", Texto, 2, 2, req, ORV_CST, TVerificacao::Nenhuma, "90-CST"},
    {"pRedBC", "#237", Decimal2, 1, 5, opt, ORV_PRED, TVerificacao::Nenhuma, "90-pRedBC"},
    {"vBC", "#238", Decimal2, 1, 15, req, ORV_VBC, TVerificacao::Nenhuma, "90-vBC"},
    {"pICMS", "#239", Decimal2, 1, 5, req, ORV_PICMS, TVerificacao::Nenhuma, "90-pICMS"},
    {"vICMS", "#240", Decimal2, 1, 15, req, ORV_VICMS, TVerificacao::Nenhuma, "90-vICMS"},
    {"vCred", "#241", Decimal2, 1, 15, opt, ORV_VCRED, TVerificacao::Nenhuma, "90-vCred"},
    {"CST", "#243", Texto, 2, 2, req, ORV_CST, TVerificacao::Nenhuma, "OutraUF-CST"},
    {"pRedBCOutraUF", "#244", Decimal2, 1, 5, opt, ORV_PRED},
    {"vBCOutraUF", "#245", Decimal2, 1, 15, req, ORV_VBC},
    {"pICMSOutraUF", "#246", Decimal2, 1, 5, req, ORV_PICMS},
    {"vICMSOutraUF", "#247", Decimal2, 1, 15, req, ORV_VICMS},
    {"CST", "#248", Texto, 2, 2, req, ORV_CST, TVerificacao::Nenhuma, "SN-CST"},
    {"indSN", "#249", Inteiro, 1, 1, req, "Indicador de Simples Nacional"},
    {"vICMSDeson", "#227", Decimal2, 1, 15, req, "Valor de ICMS de Desoneração"},
    {"cBenef", "#228", Texto, 8, 10, req, "Código do Benefício Fiscal"},
};

// Several rows share the id #247, which does no harm to the lookup because it goes by name. The
// rows are all req, so it is the test in GerarICMSUFFim, not the occurrence column, that decides
// whether the group appears.
constexpr TTag kTagICMSUFFim[] = {
    {"vBCUFFim", "#244", Decimal2, 1, 15, req, ORV_VBC},
    {"pFCPUFFim", "#245", Decimal2, 1, 5, req, ORV_PICMS},
    {"pICMSUFFim", "#246", Decimal2, 1, 5, req, ORV_PICMS},
    {"pICMSInter", "#247", Decimal2, 1, 5, req, ORV_PICMS},
    {"vFCPUFFim", "#247", Decimal2, 1, 15, req, ORV_VICMS},
    {"vICMSUFFim", "#247", Decimal2, 1, 15, req, ORV_VICMS},
    {"vICMSUFIni", "#247", Decimal2, 1, 15, req, ORV_VICMS},
};

// The rows are all opt. GerarInfTribFed overrides that for vINSS alone, when the INSS has to be
// declared.
constexpr TTag kTagTribFed[] = {
    {"vPIS", "#244", Decimal2, 1, 15, opt, "Valor do PIS"},
    {"vCOFINS", "#244", Decimal2, 1, 15, opt, "Valor do COFINS"},
    {"vIR", "#244", Decimal2, 1, 15, opt, "Valor do IR"},
    {"vINSS", "#244", Decimal2, 1, 15, opt, "Valor do INSS"},
    {"vCSLL", "#244", Decimal2, 1, 15, opt, "Valor do CSLL"},
};

// One table serves the whole IBSCBS tree, so subgroups that reuse a name need their own key:
// pAliqEfetRegCBS and vTribRegCBS exist once with the "ALC-" prefix for gALCZFMCBS and once
// without it for gTribRegular. This is also the last table that can use the ORV_ macros, which are
// undefined right after it.
constexpr TTag kTagIBSCBS[] = {
    {"CST", "#1", Texto, 3, 3, req, ORV_CST},
    {"cClassTrib", "#2", Texto, 6, 6, req, "Código de Classificação Tributária do IBS e CBS"},
    {"indDoacao", "#3", Texto, 1, 1, opt, "Informar quando doação"},
    {"vBC", "#4", Decimal2, 1, 15, req, ORV_VBC},
    {"vIBS", "#26a", Decimal2, 1, 15, req, "Valor da IBS"},
    {"pIBSUF", "#6", Decimal4, 1, 7, req, "Alíquota do IBS de competência das UF"},
    {"vIBSUF", "#23", Decimal2, 1, 15, req, "Valor do IBS de competência da UF"},
    {"pIBSMun", "#6", Decimal4, 1, 7, req, "Alíquota do IBS de competência do Município"},
    {"vIBSMun", "#23", Decimal2, 1, 15, req, "Valor do IBS de competência do Município"},
    {"pCBS", "#44", Decimal4, 1, 7, req, "Alíquota da CBS"},
    {"vCBS", "#61", Decimal2, 1, 15, req, "Valor da CBS"},
    {"pDif", "#10", Decimal4, 1, 7, req, "Percentual de diferimento"},
    {"vDif", "#11", Decimal2, 1, 15, req, "Valor do Diferimento"},
    {"pDevTrib", "#12", Decimal2, 1, 15, opt, "Percentual de devolução do IBS"},
    {"vDevTrib", "#13", Decimal2, 1, 15, req, "Valor do tributo devolvido"},
    {"pRedAliq", "#15", Decimal4, 1, 7, req, "Percentual da redução de alíquota"},
    {"pAliqEfet", "#16", Decimal4, 1, 7, req,
     "Aliquota Efetiva do IBS de competência das UF que será aplicada a Base de Cálculo"},
    {"tpALCZFMCBS", "UB66b", Texto, 1, 1, req, "Tipo de aplicação da alíquota zero da CBS"},
    {"nProcSuframa", "UB66c", Texto, 8, 12, opt,
     "Número do processo na Suframa para o item comercializado"},
    {"pAliqEfetRegCBS", "UB66d", Decimal4, 1, 7, req, "Percentual efetivo sem a redução",
     TVerificacao::Nenhuma, "ALC-pAliqEfetRegCBS"},
    {"vTribRegCBS", "UB66e", Decimal2, 1, 15, req, "Valor efetivo sem a redução",
     TVerificacao::Nenhuma, "ALC-vTribRegCBS"},
    {"CSTReg", "#56", Texto, 3, 3, req, ORV_CST},
    {"cClassTribReg", "#57", Texto, 6, 6, req, "Código de Classificação Tributária do IBS e CBS"},
    {"pAliqEfetRegIBSUF", "#58", Decimal4, 1, 7, req, "Valor da alíquota"},
    {"vTribRegIBSUF", "#59", Decimal2, 1, 15, req, "Valor do Tributo"},
    {"pAliqEfetRegIBSMun", "#60", Decimal4, 1, 7, req, "Valor da alíquota"},
    {"vTribRegIBSMun", "#61", Decimal2, 1, 15, req, "Valor do Tributo"},
    {"pAliqEfetRegCBS", "#62", Decimal4, 1, 7, req, "Valor da alíquota"},
    {"vTribRegCBS", "#63", Decimal2, 1, 15, req, "Valor do Tributo"},
    {"pAliqIBSUF", "#1", Decimal4, 1, 7, req, "Aliquota do IBS UF"},
    {"vTribIBSUF", "#1", Decimal2, 1, 15, req, "Valor da Tributação do IBS UF"},
    {"pAliqIBSMun", "#1", Decimal4, 1, 7, req, "Aliquota do IBS Municipal"},
    {"vTribIBSMun", "#1", Decimal2, 1, 15, req, "Valor da Tributação do IBS Municipal"},
    {"pAliqCBS", "#1", Decimal4, 1, 7, req, "Aliquota do CBS"},
    {"vTribCBS", "#1", Decimal2, 1, 15, req, "Valor da Tributação do CBS"},
    {"vIBSEstCred", "#1", Decimal2, 1, 7, req, "Valor do IBS a ser estornado"},
    {"vCBSEstCred", "#1", Decimal2, 1, 15, req, "Valor do CBS a ser estornado"},
};

#undef ORV_CST
#undef ORV_VBC
#undef ORV_PICMS
#undef ORV_VICMS
#undef ORV_PRED
#undef ORV_VCRED

// Turns a Currency into the Variant that Campo takes, by way of double. The number of decimals is
// not fixed here but comes from the row, for instance Decimal2. Fields of the IBS/CBS groups are
// passed to Variant directly, without this step.
Variant ValorImp(const Currency &c)
{
    return Variant(c.ToDouble());
}

// Strictly greater than a default-built Currency, so neither a zero nor a negative amount makes a
// group appear.
bool Positivo(const Currency &c)
{
    return c > Currency();
}

} // namespace

// imp ---------------------------------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarImp()
{
    // The sequence of calls below is the sequence of the elements in the XML, and the layout of
    // the document is order-sensitive. A new field belongs at its place in the layout, not at the
    // end of the method.
    const TImp &imp = CTe.imp;
    TNo no = CreateElement(QStringLiteral("imp"));
    // An alias for the node that no holds: what is attached through e is part of the tree returned
    // at the end.
    TFisXmlNode &e = *no;
    e.AttachChild(GerarICMS());
    Campo(e, Tag(kTagImp, "vTotTrib"), ValorImp(imp.vTotTrib));
    Campo(e, Tag(kTagImp, "infAdFisco"), Variant(imp.infAdFisco));
    // This builder carries its own condition and may return null, which is passed on to
    // AttachChild as it is. It has no version or model test, unlike the two groups that follow.
    e.AttachChild(GerarICMSUFFim());
    // Both conditions are needed: the federal taxes belong to the CT-e OS alone, and only when
    // Desde300 holds. Even then GerarInfTribFed can return null.
    if (Desde300() && Modelo == TModeloCTe::moCTeOS)
        e.AttachChild(GerarInfTribFed());
    // vTotDFe depends on this test as well: without an IBSCBS group the document total is not
    // written, whatever imp.vTotDFe contains. With the group it is still limited to moCTe and
    // moCTeOS, so a moCTeSimp document gets IBSCBS without vTotDFe.
    if (EscreveIBSCBS()) {
        e.AttachChild(GerarIBSCBS());
        if (Modelo == TModeloCTe::moCTe || Modelo == TModeloCTe::moCTeOS)
            Campo(e, Tag(kTagImp, "vTotDFe"), Variant(imp.vTotDFe));
    }
    return no;
}

bool TCTeXmlWriter::EscreveIBSCBS() const
{
    // Three conditions must hold together: the version is exactly ve400, a CST has been set and
    // cClassTrib is filled. A CST with an empty cClassTrib therefore drops the whole group without
    // an alert from here. isEmpty does not trim, so a cClassTrib of blanks counts as filled. A
    // version added after ve400 would have to be included in this comparison.
    const TIBSCBS &g = CTe.imp.IBSCBS;
    return Versao == TVersaoCTe::ve400 && g.CST != TCSTIBSCBS::cstIBSCBSNenhum &&
           !g.cClassTrib.isEmpty();
}

void TCTeXmlWriter::GerarAlivioICMS(TFisXmlNode &grupo, double vICMSDeson, const QString &cBenef)
{
    // Both rows are req, so this guard is what keeps the pair out of groups without relief.
    // Written as a negated "greater than", it also stops a NaN, which "vICMSDeson <= 0" would let
    // through. A cBenef given with a value of 0 is not written.
    if (!(vICMSDeson > 0))
        return;
    Campo(grupo, Tag(kTagICMS, "vICMSDeson"), Variant(vICMSDeson));
    Campo(grupo, Tag(kTagICMS, "cBenef"), Variant(cBenef));
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarICMS()
{
    // Grupo() chooses a single situation group, and only the matching member of TICMS is read.
    // Data left in another member, say ICMS20 while Grupo() gives ICMS00, never reaches the XML.
    const TICMS &icms = CTe.imp.ICMS;
    TNo no = CreateElement(QStringLiteral("ICMS"));
    switch (icms.Grupo()) {
    // With no situation chosen the ICMS element is still returned, but empty.
    case TGrupoICMSCTe::Nenhum:
        break;
    case TGrupoICMSCTe::ICMS00: {
        const TCST00 &g = icms.ICMS00;
        TFisXmlNode &e = *no->CreateChild(QStringLiteral("ICMS00"));
        // The "00-" prefix picks the row of this group. CST, vBC, pICMS and vICMS occur in several
        // groups with other ids, and pRedBC even with another occurrence, so a prefix copied from
        // a neighbouring case would apply the wrong rule while the XML name stays the same.
        Campo(e, Tag(kTagICMS, "00-CST"), Variant(CSTIcmsToStr(g.CST)));
        Campo(e, Tag(kTagICMS, "00-vBC"), ValorImp(g.vBC));
        Campo(e, Tag(kTagICMS, "00-pICMS"), ValorImp(g.pICMS));
        Campo(e, Tag(kTagICMS, "00-vICMS"), ValorImp(g.vICMS));
        break;
    }
    case TGrupoICMSCTe::ICMS20: {
        const TCST20 &g = icms.ICMS20;
        TFisXmlNode &e = *no->CreateChild(QStringLiteral("ICMS20"));
        Campo(e, Tag(kTagICMS, "20-CST"), Variant(CSTIcmsToStr(g.CST)));
        Campo(e, Tag(kTagICMS, "20-pRedBC"), ValorImp(g.pRedBC));
        Campo(e, Tag(kTagICMS, "20-vBC"), ValorImp(g.vBC));
        Campo(e, Tag(kTagICMS, "20-pICMS"), ValorImp(g.pICMS));
        Campo(e, Tag(kTagICMS, "20-vICMS"), ValorImp(g.vICMS));
        // The relief pair closes the group in the cases that have it. ICMS00 and ICMSSN do not
        // call it.
        GerarAlivioICMS(e, g.vICMSDeson, g.cBenef);
        break;
    }
    case TGrupoICMSCTe::ICMS45: {
        const TCST45 &g = icms.ICMS45;
        TFisXmlNode &e = *no->CreateChild(QStringLiteral("ICMS45"));
        Campo(e, Tag(kTagICMS, "45-CST"), Variant(CSTIcmsToStr(g.CST)));
        // This group has no base, rate or value, so with vICMSDeson at 0 it consists of the CST
        // alone.
        GerarAlivioICMS(e, g.vICMSDeson, g.cBenef);
        break;
    }
    case TGrupoICMSCTe::ICMS60: {
        const TCST60 &g = icms.ICMS60;
        TFisXmlNode &e = *no->CreateChild(QStringLiteral("ICMS60"));
        Campo(e, Tag(kTagICMS, "60-CST"), Variant(CSTIcmsToStr(g.CST)));
        // Here the value comes before the rate (vBCSTRet, vICMSSTRet, pICMSSTRet), whereas the
        // other groups write base, rate, value. Keep this order when aligning the cases.
        Campo(e, Tag(kTagICMS, "vBCSTRet"), ValorImp(g.vBCSTRet));
        Campo(e, Tag(kTagICMS, "vICMSSTRet"), ValorImp(g.vICMSSTRet));
        Campo(e, Tag(kTagICMS, "pICMSSTRet"), ValorImp(g.pICMSSTRet));
        Campo(e, Tag(kTagICMS, "60-vCred"), ValorImp(g.vCred));
        GerarAlivioICMS(e, g.vICMSDeson, g.cBenef);
        break;
    }
    case TGrupoICMSCTe::ICMS90: {
        const TCST90 &g = icms.ICMS90;
        TFisXmlNode &e = *no->CreateChild(QStringLiteral("ICMS90"));
        Campo(e, Tag(kTagICMS, "90-CST"), Variant(CSTIcmsToStr(g.CST)));
        // Optional in this group but required in ICMS20, which is why the two have separate rows
        // for the same pRedBC element.
        Campo(e, Tag(kTagICMS, "90-pRedBC"), ValorImp(g.pRedBC));
        Campo(e, Tag(kTagICMS, "90-vBC"), ValorImp(g.vBC));
        Campo(e, Tag(kTagICMS, "90-pICMS"), ValorImp(g.pICMS));
        Campo(e, Tag(kTagICMS, "90-vICMS"), ValorImp(g.vICMS));
        Campo(e, Tag(kTagICMS, "90-vCred"), ValorImp(g.vCred));
        GerarAlivioICMS(e, g.vICMSDeson, g.cBenef);
        break;
    }
    case TGrupoICMSCTe::ICMSOutraUF: {
        const TICMSOutraUF &g = icms.ICMSOutraUF;
        TFisXmlNode &e = *no->CreateChild(QStringLiteral("ICMSOutraUF"));
        // Only the CST needs a prefixed key here, since the other four names end in OutraUF and
        // are already unique in the table.
        Campo(e, Tag(kTagICMS, "OutraUF-CST"), Variant(CSTIcmsToStr(g.CST)));
        Campo(e, Tag(kTagICMS, "pRedBCOutraUF"), ValorImp(g.pRedBCOutraUF));
        Campo(e, Tag(kTagICMS, "vBCOutraUF"), ValorImp(g.vBCOutraUF));
        Campo(e, Tag(kTagICMS, "pICMSOutraUF"), ValorImp(g.pICMSOutraUF));
        Campo(e, Tag(kTagICMS, "vICMSOutraUF"), ValorImp(g.vICMSOutraUF));
        GerarAlivioICMS(e, g.vICMSDeson, g.cBenef);
        break;
    }
    case TGrupoICMSCTe::ICMSSN: {
        TFisXmlNode &e = *no->CreateChild(QStringLiteral("ICMSSN"));
        // The CST of this group is the fixed text 90 and is not read from the data. It is written
        // only when Desde300 holds; before that the group holds indSN alone.
        if (Desde300())
            Campo(e, Tag(kTagICMS, "SN-CST"), Variant(QStringLiteral("90")));
        Campo(e, Tag(kTagICMS, "indSN"), Variant(icms.ICMSSN.indSN));
        break;
    }
    }
    return no;
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarICMSUFFim()
{
    // Returns null unless the group has an amount to show or the trip itself calls for it.
    // GerarImp runs it for any model and version.
    const TICMSUFFim &g = CTe.imp.ICMSUFFim;
    // One positive figure is enough. pICMSInter is not part of the test, so an interstate rate
    // filled in by itself does not create the group.
    const bool valores = Positivo(g.vBCUFFim) || Positivo(g.pFCPUFFim) || Positivo(g.pICMSUFFim) ||
                         Positivo(g.vFCPUFFim) || Positivo(g.vICMSUFFim) || Positivo(g.vICMSUFIni);
    // This case forces the group even with every amount at zero. From SP to RJ with indIEToma at
    // indIEDest9 and all values 0, the group is built with zero values; from SP to SP with the
    // same data the method returns null.
    const bool interestadualNaoContribuinte =
        CTe.ide.UFIni != CTe.ide.UFFim && CTe.ide.indIEToma == TindIEDest::indIEDest9;
    if (!valores && !interestadualNaoContribuinte)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("ICMSUFFim"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagICMSUFFim, "vBCUFFim"), ValorImp(g.vBCUFFim));
    Campo(e, Tag(kTagICMSUFFim, "pFCPUFFim"), ValorImp(g.pFCPUFFim));
    Campo(e, Tag(kTagICMSUFFim, "pICMSUFFim"), ValorImp(g.pICMSUFFim));
    Campo(e, Tag(kTagICMSUFFim, "pICMSInter"), ValorImp(g.pICMSInter));
    Campo(e, Tag(kTagICMSUFFim, "vFCPUFFim"), ValorImp(g.vFCPUFFim));
    Campo(e, Tag(kTagICMSUFFim, "vICMSUFFim"), ValorImp(g.vICMSUFFim));
    Campo(e, Tag(kTagICMSUFFim, "vICMSUFIni"), ValorImp(g.vICMSUFIni));
    return no;
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarInfTribFed()
{
    // Returns null when no tax is positive and the INSS is not mandatory, so an empty infTribFed
    // is not built.
    const TinfTribFed &g = CTe.imp.infTribFed;
    const TToma &toma = CTe.toma;
    const bool servico =
        CTe.ide.tpServ == TtpServ::svTranspPessoas || CTe.ide.tpServ == TtpServ::svExcessoBagagem;
    // The INSS is mandatory for the two service types above when the document of the toma has 14
    // characters or its country code is not 1058. The count is taken after
    // LetrasEDigitosMaiusculos, so that punctuation does not distort it: a formatted CNPJ has 18
    // characters, 14 of them significant, while a CPF has 11.
    const bool inssObrigatorio =
        servico && (LetrasEDigitosMaiusculos(toma.CNPJCPF.trimmed()).size() == 14 ||
                    toma.enderToma.cPais != 1058);
    // inssObrigatorio has to be part of this test. Without it a document with all five taxes at
    // zero would return here and lose the vINSS that it must declare.
    if (!Positivo(g.vPIS) && !Positivo(g.vCOFINS) && !Positivo(g.vIR) && !Positivo(g.vINSS) &&
        !inssObrigatorio && !Positivo(g.vCSLL))
        return nullptr;
    TNo no = CreateElement(QStringLiteral("infTribFed"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagTribFed, "vPIS"), ValorImp(g.vPIS));
    Campo(e, Tag(kTagTribFed, "vCOFINS"), ValorImp(g.vCOFINS));
    Campo(e, Tag(kTagTribFed, "vIR"), ValorImp(g.vIR));
    // The last argument replaces the occurrence of the row, which is opt, for this call only.
    Campo(e, Tag(kTagTribFed, "vINSS"), ValorImp(g.vINSS), inssObrigatorio ? req : opt);
    Campo(e, Tag(kTagTribFed, "vCSLL"), ValorImp(g.vCSLL));
    return no;
}

// IBS and CBS -------------------------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarIBSCBS()
{
    const TIBSCBS &g = CTe.imp.IBSCBS;
    TNo no = CreateElement(QStringLiteral("IBSCBS"));
    TFisXmlNode &e = *no;
    // Called only after EscreveIBSCBS has returned true, so CST and cClassTrib, both req, are
    // known to be filled at this point.
    Campo(e, Tag(kTagIBSCBS, "CST"), Variant(CSTIBSCBSToStr(g.CST)));
    Campo(e, Tag(kTagIBSCBS, "cClassTrib"), Variant(g.cClassTrib));
    // The element appears only for a donation, always with the value 1. There is no counterpart
    // for "no".
    if (g.indDoacao == TIndicadorEx::iexSim)
        Campo(e, Tag(kTagIBSCBS, "indDoacao"), Variant(QStringLiteral("1")));
    // Decides which CSTs carry the calculation group: 000 and 200 for moCTe and moCTeSimp, the
    // same two plus 222 for moCTeOS, and none for other models. CST 222 on a moCTe thus leaves
    // comGrupo false, and IBSCBS holds the classification without gIBSCBS.
    bool comGrupo = g.CST == TCSTIBSCBS::cstIBSCBS000 || g.CST == TCSTIBSCBS::cstIBSCBS200;
    if (Modelo == TModeloCTe::moCTeOS)
        comGrupo = comGrupo || g.CST == TCSTIBSCBS::cstIBSCBS222;
    else if (Modelo != TModeloCTe::moCTe && Modelo != TModeloCTe::moCTeSimp)
        comGrupo = false;
    if (comGrupo)
        e.AttachChild(GerarGIBSCBS(g.gIBSCBS));
    const TgEstornoCred &est = g.gEstornoCred;
    // Independent of comGrupo: a credit reversal is written even for a CST without gIBSCBS. One
    // positive value brings in both fields, the other one with whatever it holds.
    if (est.vIBSEstCred > 0 || est.vCBSEstCred > 0) {
        TFisXmlNode &ge = *e.CreateChild(QStringLiteral("gEstornoCred"));
        Campo(ge, Tag(kTagIBSCBS, "vIBSEstCred"), Variant(est.vIBSEstCred));
        Campo(ge, Tag(kTagIBSCBS, "vCBSEstCred"), Variant(est.vCBSEstCred));
    }
    return no;
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarGIBSCBS(const TgIBSCBS &g)
{
    TNo no = CreateElement(QStringLiteral("gIBSCBS"));
    TFisXmlNode &e = *no;
    // The base is common to the three spheres that follow, so it stands once, ahead of them.
    Campo(e, Tag(kTagIBSCBS, "vBC"), Variant(g.vBC));
    // State, municipality and CBS differ only in names, rows and data, so one helper writes them
    // all. The null argument marks a sphere without gALCZFMCBS.
    GerarEsferaIBSCBS(e, "gIBSUF", Tag(kTagIBSCBS, "pIBSUF"), g.gIBSUF.pIBSUF, g.gIBSUF.gDif,
                      g.gIBSUF.gDevTrib, g.gIBSUF.gRed, nullptr, Tag(kTagIBSCBS, "vIBSUF"),
                      g.gIBSUF.vIBSUF);
    GerarEsferaIBSCBS(e, "gIBSMun", Tag(kTagIBSCBS, "pIBSMun"), g.gIBSMun.pIBSMun, g.gIBSMun.gDif,
                      g.gIBSMun.gDevTrib, g.gIBSMun.gRed, nullptr, Tag(kTagIBSCBS, "vIBSMun"),
                      g.gIBSMun.vIBSMun);
    // The IBS total follows its two parts and precedes gCBS. It is taken from the data as given;
    // nothing here checks that it equals vIBSUF plus vIBSMun.
    Campo(e, Tag(kTagIBSCBS, "vIBS"), Variant(g.vIBS));
    GerarEsferaIBSCBS(e, "gCBS", Tag(kTagIBSCBS, "pCBS"), g.gCBS.pCBS, g.gCBS.gDif, g.gCBS.gDevTrib,
                      g.gCBS.gRed, &g.gCBS.gALCZFMCBS, Tag(kTagIBSCBS, "vCBS"), g.gCBS.vCBS);

    const TgTribRegular &r = g.gTribRegular;
    // The presence of CSTReg alone decides this group. Rates or values filled in without it are
    // left out.
    if (r.CSTReg != TCSTIBSCBS::cstIBSCBSNenhum) {
        TFisXmlNode &gr = *e.CreateChild(QStringLiteral("gTribRegular"));
        Campo(gr, Tag(kTagIBSCBS, "CSTReg"), Variant(CSTIBSCBSToStr(r.CSTReg)));
        Campo(gr, Tag(kTagIBSCBS, "cClassTribReg"), Variant(r.cClassTribReg));
        Campo(gr, Tag(kTagIBSCBS, "pAliqEfetRegIBSUF"), Variant(r.pAliqEfetRegIBSUF));
        Campo(gr, Tag(kTagIBSCBS, "vTribRegIBSUF"), Variant(r.vTribRegIBSUF));
        Campo(gr, Tag(kTagIBSCBS, "pAliqEfetRegIBSMun"), Variant(r.pAliqEfetRegIBSMun));
        Campo(gr, Tag(kTagIBSCBS, "vTribRegIBSMun"), Variant(r.vTribRegIBSMun));
        Campo(gr, Tag(kTagIBSCBS, "pAliqEfetRegCBS"), Variant(r.pAliqEfetRegCBS));
        Campo(gr, Tag(kTagIBSCBS, "vTribRegCBS"), Variant(r.vTribRegCBS));
    }
    const TgTribCompraGov &c = g.gTribCompraGov;
    // Needs both a positive state rate and a purchasing entity in ide.gCompraGov. The municipal
    // and CBS rates are not tested, so with pAliqIBSUF at 0 the group is absent even if they are
    // filled.
    if (c.pAliqIBSUF > 0 && CTe.ide.gCompraGov.tpEnteGov != TtpEnteGov::tpEnteGovNenhum) {
        TFisXmlNode &gc = *e.CreateChild(QStringLiteral("gTribCompraGov"));
        Campo(gc, Tag(kTagIBSCBS, "pAliqIBSUF"), Variant(c.pAliqIBSUF));
        Campo(gc, Tag(kTagIBSCBS, "vTribIBSUF"), Variant(c.vTribIBSUF));
        Campo(gc, Tag(kTagIBSCBS, "pAliqIBSMun"), Variant(c.pAliqIBSMun));
        Campo(gc, Tag(kTagIBSCBS, "vTribIBSMun"), Variant(c.vTribIBSMun));
        Campo(gc, Tag(kTagIBSCBS, "pAliqCBS"), Variant(c.pAliqCBS));
        Campo(gc, Tag(kTagIBSCBS, "vTribCBS"), Variant(c.vTribCBS));
    }
    return no;
}

void TCTeXmlWriter::GerarEsferaIBSCBS(TFisXmlNode &pai, const char *nome, const TTag &tAliquota,
                                      double aliquota, const TgDif &dif, const TgDevTrib &dev,
                                      const TgRed &red, const TgALCZFMCBS *alc, const TTag &tValor,
                                      double valor)
{
    // Writes one sphere as rate, optional subgroups, value. The value has to stay last, which is
    // why its row and amount are passed separately from those of the rate.
    TFisXmlNode &e = *pai.CreateChild(QString::fromLatin1(nome));
    Campo(e, tAliquota, Variant(aliquota));
    // Deferral is decided by the percentage, while the refund below is decided by its value: a
    // pDevTrib of 5 with vDevTrib at 0 writes no gDevTrib.
    if (dif.pDif > 0) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("gDif"));
        Campo(g, Tag(kTagIBSCBS, "pDif"), Variant(dif.pDif));
        Campo(g, Tag(kTagIBSCBS, "vDif"), Variant(dif.vDif));
    }
    if (dev.vDevTrib > 0) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("gDevTrib"));
        Campo(g, Tag(kTagIBSCBS, "pDevTrib"), Variant(dev.pDevTrib));
        Campo(g, Tag(kTagIBSCBS, "vDevTrib"), Variant(dev.vDevTrib));
    }
    // A government purchase with a reduction writes gRed in every sphere.
    if (red.pRedAliq > 0 || red.pAliqEfet > 0 || CTe.ide.gCompraGov.pRedutor > 0) {
        // Because of pRedutor this can run with both reduction figures at 0, and they are then
        // passed to Campo as zeros.
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("gRed"));
        Campo(g, Tag(kTagIBSCBS, "pRedAliq"), Variant(red.pRedAliq));
        Campo(g, Tag(kTagIBSCBS, "pAliqEfet"), Variant(red.pAliqEfet));
    }
    // The pointer is tested first because the two IBS spheres pass null; only gCBS supplies an
    // object.
    if (alc && (alc->pAliqEfetRegCBS > 0 || alc->vTribRegCBS > 0)) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("gALCZFMCBS"));
        Campo(g, Tag(kTagIBSCBS, "tpALCZFMCBS"), Variant(TpALCZFMCBSToStr(alc->tpALCZFMCBS)));
        Campo(g, Tag(kTagIBSCBS, "nProcSuframa"), Variant(alc->nProcSuframa));
        Campo(g, Tag(kTagIBSCBS, "ALC-pAliqEfetRegCBS"), Variant(alc->pAliqEfetRegCBS));
        Campo(g, Tag(kTagIBSCBS, "ALC-vTribRegCBS"), Variant(alc->vTribRegCBS));
    }
    Campo(e, tValor, Variant(valor));
}

} // namespace fiscte
