// TCTeXmlReader: the service value and the taxes (ICMS by situation, the interstate sharing,
// the federal taxes of the CT-e OS and IBS/CBS, whose elements are found by exact name).

#include "documents/core/FisDFeGruposLeitura.h"
#include "documents/core/FormatacaoCampoXml.h"
#include "documents/cte/xml/reader/CTeXmlReader.h"

namespace fiscte {

// Fills CTe->vPrest and CTe->imp from the XML nodes handed in. LerImp leads the tax side: it reads
// the plain totals itself, then passes the ICMS child to LerICMS and the IBSCBS child to
// LerIBSCBS, which write into the same CTe->imp. A null node ends each method before it touches
// anything, so an absent group keeps the values the document already held.
void TCTeXmlReader::LerVPrest(TNo no)
{
    if (!no)
        return;
    TVPrest &v = CTe->vPrest;
    v.vTPrest = Valor(no, "vTPrest");
    v.vRec = Valor(no, "vRec");
    // New appends to the list, so without this a second read into the same document would double
    // the components.
    v.Comp.Clear();
    for (TNo c : FilhosLocal(no, "Comp")) {
        TCompCollectionItem &item = *v.Comp.New();
        item.xNome = Texto(c, "xNome");
        item.vComp = Valor(c, "vComp");
    }
}

void TCTeXmlReader::LerImp(TNo no)
{
    if (!no)
        return;
    TImp &i = CTe->imp;
    i.vTotTrib = Valor(no, "vTotTrib");
    i.infAdFisco = Texto(no, "infAdFisco");
    LerICMS(FilhoLocal(no, "ICMS"));
    if (TNo g = FilhoLocal(no, "ICMSUFFim")) {
        TICMSUFFim &u = i.ICMSUFFim;
        u.vBCUFFim = Valor(g, "vBCUFFim");
        u.pFCPUFFim = Valor(g, "pFCPUFFim");
        u.pICMSUFFim = Valor(g, "pICMSUFFim");
        u.pICMSInter = Valor(g, "pICMSInter");
        u.pICMSInterPart = Valor(g, "pICMSInterPart");
        u.vFCPUFFim = Valor(g, "vFCPUFFim");
        u.vICMSUFFim = Valor(g, "vICMSUFFim");
        u.vICMSUFIni = Valor(g, "vICMSUFIni");
    }
    // The optional groups are tested one by one; a missing infTribFed leaves its five values as
    // they were instead of writing zeros over them.
    if (TNo g = FilhoLocal(no, "infTribFed")) {
        TinfTribFed &f = i.infTribFed;
        f.vPIS = Valor(g, "vPIS");
        f.vCOFINS = Valor(g, "vCOFINS");
        f.vIR = Valor(g, "vIR");
        f.vINSS = Valor(g, "vINSS");
        f.vCSLL = Valor(g, "vCSLL");
    }
    LerIBSCBS(Filho(no, "IBSCBS"));
    i.vTotDFe = Numero(no, "vTotDFe");
}

// Looks for each ICMS group in turn, without else, and takes SituacaoTributaria from the name of
// the group found. If several were present their fields would be filled side by side and the last
// one met would decide the situation.
void TCTeXmlReader::LerICMS(TNo no)
{
    if (!no)
        return;
    TICMS &m = CTe->imp.ICMS;
    auto cst = [this](TNo g) { return StrToCSTIcms(Texto(g, "CST")); };
    // The relief pair the writer adds to every group but 00 and SN is read back with it.
    auto desoneracao = [this](TNo g, auto &grupo) {
        grupo.vICMSDeson = Numero(g, "vICMSDeson");
        grupo.cBenef = Texto(g, "cBenef");
    };
    // 00, 20 and 90: base, rate and value, with the reduction, the credit and the relief pair
    // where the group has them.
    auto comBase = [&](TNo g, auto &grupo) {
        grupo.CST = cst(g);
        // The lambda is generic, so a field the group type lacks makes the requires test false and
        // drops the branch at compile time. One body thus serves ICMS00, ICMS20 and ICMS90, though
        // their fields differ.
        if constexpr (requires { grupo.pRedBC; })
            grupo.pRedBC = Valor(g, "pRedBC");
        grupo.vBC = Valor(g, "vBC");
        grupo.pICMS = Valor(g, "pICMS");
        grupo.vICMS = Valor(g, "vICMS");
        if constexpr (requires { grupo.vCred; })
            grupo.vCred = Valor(g, "vCred");
        if constexpr (requires { grupo.vICMSDeson; })
            desoneracao(g, grupo);
    };
    if (TNo g = FilhoLocal(no, "ICMS00")) {
        m.SituacaoTributaria = TCSTIcms::cst00;
        comBase(g, m.ICMS00);
    }
    if (TNo g = FilhoLocal(no, "ICMS20")) {
        m.SituacaoTributaria = TCSTIcms::cst20;
        comBase(g, m.ICMS20);
    }
    if (TNo g = FilhoLocal(no, "ICMS45")) {
        // ICMS45 stands for several situations, so here the CST decides and has to be read before
        // the test below. With any other code the group's fields are filled but SituacaoTributaria
        // keeps its earlier value.
        m.ICMS45.CST = cst(g);
        desoneracao(g, m.ICMS45);
        // Only an exempt, untaxed or deferred situation is taken from the group.
        if (m.ICMS45.CST == TCSTIcms::cst40 || m.ICMS45.CST == TCSTIcms::cst41 ||
            m.ICMS45.CST == TCSTIcms::cst51)
            m.SituacaoTributaria = m.ICMS45.CST;
    }
    if (TNo g = FilhoLocal(no, "ICMS60")) {
        m.SituacaoTributaria = TCSTIcms::cst60;
        m.ICMS60.CST = cst(g);
        m.ICMS60.vBCSTRet = Valor(g, "vBCSTRet");
        m.ICMS60.vICMSSTRet = Valor(g, "vICMSSTRet");
        m.ICMS60.pICMSSTRet = Valor(g, "pICMSSTRet");
        m.ICMS60.vCred = Valor(g, "vCred");
        desoneracao(g, m.ICMS60);
    }
    if (TNo g = FilhoLocal(no, "ICMS90")) {
        m.SituacaoTributaria = TCSTIcms::cst90;
        comBase(g, m.ICMS90);
    }
    if (TNo g = FilhoLocal(no, "ICMSOutraUF")) {
        // The situation is set from the element name, which keeps this group apart from ICMS90
        // even when both carry the same CST text.
        m.SituacaoTributaria = TCSTIcms::cst90OutraUF;
        m.ICMSOutraUF.CST = cst(g);
        m.ICMSOutraUF.pRedBCOutraUF = Valor(g, "pRedBCOutraUF");
        m.ICMSOutraUF.vBCOutraUF = Valor(g, "vBCOutraUF");
        m.ICMSOutraUF.pICMSOutraUF = Valor(g, "pICMSOutraUF");
        m.ICMSOutraUF.vICMSOutraUF = Valor(g, "vICMSOutraUF");
        desoneracao(g, m.ICMSOutraUF);
    }
    if (TNo g = FilhoLocal(no, "ICMSSN")) {
        m.SituacaoTributaria = TCSTIcms::cstSN;
        m.ICMSSN.CST = cst(g);
        m.ICMSSN.indSN = Inteiro(g, "indSN");
    }
}

// Defines its own two lookups, by exact name through Filho, and hands them to LerGIBSCBS, so the
// shared reader finds its elements by the same rule as the fields read here.
void TCTeXmlReader::LerIBSCBS(TNo no)
{
    if (!no)
        return;
    // Everything inside IBSCBS is found by its exact name.
    auto texto = [this](TNo pai, const char *tag) {
        return ObterConteudo(Filho(pai, tag), TTipoCampoXml::ctTexto).AsString();
    };
    // The tag is used twice: to find the child and as the field name given to Decimal.
    auto numero = [this](TNo pai, const char *tag) { return Decimal(Filho(pai, tag), tag); };
    TIBSCBS &t = CTe->imp.IBSCBS;
    t.CST = StrToCSTIBSCBS(texto(no, "CST"));
    t.cClassTrib = texto(no, "cClassTrib");
    t.indDoacao = StrToIndicadorEx(texto(no, "indDoacao"));
    leituradfe::LerGIBSCBS(Filho(no, "gIBSCBS"), t.gIBSCBS, texto, numero);
    // The credit reversal is a sibling of gIBSCBS, not part of it, so it is read here and not by
    // the shared reader.
    if (TNo e = Filho(no, "gEstornoCred")) {
        t.gEstornoCred.vIBSEstCred = numero(e, "vIBSEstCred");
        t.gEstornoCred.vCBSEstCred = numero(e, "vCBSEstCred");
    }
}

} // namespace fiscte
