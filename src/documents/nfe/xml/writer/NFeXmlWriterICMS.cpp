// TNFeXmlWriter: the item's imposto frame and its ICMS group (the subgroups of the normal regime,
// the monophase subgroups and those of the Simples Nacional).

#include "documents/core/FisConversao.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"

using namespace TagsNFe;

namespace {

// Builds the imposto element of one NF-e item and, inside it, the ICMS group that fits the item's
// tax code and the issuer's regime. GerarImposto picks the tax groups; GerarICMS routes to the
// monophase, normal-regime or Simples Nacional writer, and those share the GerarBloco methods. The
// tables hold each tag's format and occurrence, looked up through Tag, while the order of the
// Campo calls sets the element order, which the NF-e schema fixes. Amounts go out as stored in the
// item; none is calculated here. The layout version, tested with Desde, switches many rows on or
// off.
constexpr TTag kImposto[] = {
    {"vTotTrib", "M02", Decimal2, 1, 15, opt, "Valor Aproximado Total de Tributos"},
};

// The rows every subgroup of the normal regime shares, and the blocks of tags they write.
constexpr TTag kICMS[] = {
    {"orig", "N11", Codigo, 1, 1, req, "Origem da mercadoria"},
    {"CST", "N12", Codigo, 2, 2, req, "Código da situação tributária"},
    {"modBC", "N13", Codigo, 1, 1, req, "Modalidade de determinação da BC do ICMS"},
    {"pRedBC", "N14", Aliquota, 1, 7, req, "Percentual da Redução de BC"},
    {"pRedBC", "N14", Decimal2, 1, 5, opt, "Percentual da Redução de BC", TVerificacao::Nenhuma,
     "pRedBC-2"},
    {"cBenefRBC", "N14a", Texto, 8, 10, opt,
     "Código de Benefício Fiscal na UF aplicado ao item quando houver RBC."},
    {"vBC", "N15", Decimal2, 1, 15, req, "Valor da BC do ICMS"},
    {"pICMS", "N16", Aliquota, 1, 7, req, "Alíquota do imposto"},
    {"vICMS", "N17", Decimal2, 1, 15, req, "Valor do ICMS"},
    // Block ST.
    {"modBCST", "N18", Codigo, 1, 1, req, "Modalidade de determinação da BC do ICMS ST"},
    {"pMVAST", "N19", Aliquota, 1, 7, opt, "Percentual da margem de valor Adicionado do ICMS ST"},
    {"pMVAST", "N19", Decimal2, 1, 5, opt, "Percentual da margem de valor Adicionado do ICMS ST",
     TVerificacao::Nenhuma, "pMVAST-2"},
    {"pRedBCST", "N20", Aliquota, 1, 7, opt, "Percentual da Redução de BC do ICMS ST"},
    {"vBCST", "N21", Decimal2, 1, 15, req, "Valor da BC do ICMS ST"},
    {"pICMSST", "N22", Aliquota, 1, 7, req, "Alíquota do imposto do ICMS ST"},
    {"vICMSST", "N23", Decimal2, 1, 15, req, "Valor do ICMS Substituição Tributaria"},
    // Block FCP.
    {"vBCFCP", "N17a", Decimal2, 1, 15, req, "Valor da Base de Cálculo do FCP"},
    {"pFCP", "N17b", Aliquota, 1, 7, req,
     "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"vFCP", "N17c", Decimal2, 1, 15, req,
     "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    // Block FCPST.
    {"vBCFCPST", "N23a", Decimal2, 1, 15, req,
     "Valor da Base de Cálculo do FCP por Substituição Tributária"},
    {"pFCPST", "N23b", Aliquota, 1, 7, req, "Percentual do FCP retido por Substituição Tributária"},
    {"vFCPST", "N23d", Decimal2, 1, 15, req, "Valor do FCP retido por Substituição Tributária"},
    // Block Deson.
    {"vICMSDeson", "N27a", Decimal2, 1, 15, req, "Valor do ICMS Desoneração"},
    {"motDesICMS", "N28", Codigo, 1, 2, req, "Motivo da desoneração do ICMS"},
    {"indDeduzDeson", "N28b", Codigo, 1, 1, opt},
    // Block STDeson.
    {"vICMSSTDeson", "N33a", Decimal2, 1, 15, req, "Valor do ICMS- ST desonerado"},
    {"motDesICMSST", "N33b", Codigo, 1, 2, req, "Motivo da desoneração do ICMS- ST"},
    // Block Part.
    {"pBCOp", "N25", Aliquota, 1, 7, req, "Percentual da BC operação própria"},
    {"UFST", "N24", Texto, 2, 2, req, "UF para qual é devido o ICMS ST"},
    // Block Efet.
    {"pRedBCEfet", "N34", Aliquota, 1, 7, req, "Percentual de redução da base de cálculo efetiva"},
    {"vBCEfet", "N35", Decimal2, 1, 15, req, "Valor da base de cálculo efetiva"},
    {"pICMSEfet", "N36", Aliquota, 1, 7, req, "Alíquota do ICMS efetiva"},
    {"vICMSEfet", "N37", Decimal2, 1, 15, req, "Valor do ICMS efetivo"},
    // Block FCPDif.
    {"pFCPDif", "N17d", Aliquota, 1, 7, req,
     "Percentual do diferimento do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"vFCPDif", "N17e", Decimal2, 1, 15, req,
     "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) diferido"},
    {"vFCPEfet", "N17f", Decimal2, 1, 15, opt,
     "Valor efetivo do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
};

// motDesICMS appears twice because its place and size changed with the layout: one digit next to
// vICMS before 3.10, up to two digits next to vICMSDeson from 3.10 on. The second row has the key
// motDesICMS-Deson so that Tag can tell them apart; GerarICMS40 picks one by version.
constexpr TTag kICMS40[] = {
    {"vICMS", "N17", Decimal2, 1, 15, opt, "Valor do ICMS"},
    {"motDesICMS", "N28", Codigo, 1, 1, opt, "Motivo da desoneração do ICMS"},
    {"vICMSDeson", "N13a", Decimal2, 1, 15, req, "Valor do ICMS Desoneração"},
    {"motDesICMS", "N13b", Codigo, 1, 2, req, "Motivo da desoneração do ICMS",
     TVerificacao::Nenhuma, "motDesICMS-Deson"},
    {"indDeduzDeson", "N13c", Codigo, 1, 1, opt},
};

// The deferral rows of ICMS51 and of ICMS90 (other IDs).
constexpr TTag kICMS51[] = {
    {"vICMSOp", "N16a", Decimal2, 1, 15, req, "Valor do ICMS"},
    {"pDif", "N16b", Aliquota, 1, 7, req, "Percentual do diferimento"},
    {"vICMSDif", "N16c", Decimal2, 1, 15, req, "Valor do ICMS"},
};
// Same three tags as kICMS51 with the IDs shifted by one letter, so the tables can't be merged
// without changing the ID that goes with a tag.
constexpr TTag kICMS90[] = {
    {"vICMSOp", "N16b", Decimal2, 1, 15, req, "Valor do ICMS"},
    {"pDif", "N16c", Aliquota, 1, 7, req, "Percentual do diferimento"},
    {"vICMSDif", "N16d", Decimal2, 1, 15, req, "Valor do ICMS"},
};

// The retained rows of ICMS60 and ICMSSN500.
constexpr TTag kICMSRetido[] = {
    {"vBCSTRet", "N26", Decimal2, 1, 15, req, "Valor da BC do ICMS ST Retido"},
    {"pST", "N26.1", Aliquota, 1, 7, req, "Alíquota suportada pelo Consumidor Final"},
    {"vICMSSubstituto", "N26b", Decimal2, 1, 15, req, "Valor do ICMS Substituto"},
    {"vICMSSTRet", "N27", Decimal2, 1, 15, req, "Valor do ICMS Substituição Tributaria Retido"},
    {"vBCFCPSTRet", "N27a", Decimal2, 1, 15, req,
     "Valor da Base de Cálculo do FCP por Substituição Tributária"},
    {"pFCPSTRet", "N27b", Aliquota, 1, 7, req,
     "Percentual do FCP retido anteriormente por Substituição Tributária"},
    {"vFCPSTRet", "N27d", Decimal2, 1, 15, req, "Valor do FCP retido por Substituição Tributária"},
};

// Kept apart from kICMSRetido although seven tags coincide: here the three FCP rows are optional,
// some IDs differ, and the two rows for the destination state are added.
constexpr TTag kICMSST[] = {
    {"vBCSTRet", "N26", Decimal2, 1, 15, req, "BC do ICMS ST retido"},
    {"pST", "N26a", Aliquota, 1, 7, req, "Alíquota suportada pelo Consumidor Final"},
    {"vICMSSubstituto", "N26b", Decimal2, 1, 15, req, "Valor do ICMS Substituto"},
    {"vICMSSTRet", "N27", Decimal2, 1, 15, req, "Valor do ICMS Substituição Tributaria Retido"},
    {"vBCFCPSTRet", "N27a", Decimal2, 1, 15, opt, "Valor da Base de Cálculo do FCP"},
    {"pFCPSTRet", "N27b", Aliquota, 1, 7, opt,
     "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"vFCPSTRet", "N27c", Decimal2, 1, 15, opt,
     "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"vBCSTDest", "N31", Decimal2, 1, 15, req, "BC do ICMS ST da UF de destino"},
    {"vICMSSTDest", "N32", Decimal2, 1, 15, req,
     "Valor do ICMS Substituição Tributaria da UF de Destino"},
};

// Monophase subgroups (ICMS02, ICMS15, ICMS53, ICMS61).
constexpr TTag kICMSMono[] = {
    {"qBCMono", "N15", Decimal4, 1, 15, req, "Quantidade tributada"},
    {"adRemICMS", "N15", Decimal4, 1, 7, req, "Alíquota ad rem do imposto"},
    {"vICMSMono", "N17", Decimal2, 1, 15, req, "Valor do ICMS próprio"},
    {"qBCMonoReten", "N15", Decimal4, 1, 15, req, "Quantidade tributada sujeita a retenção"},
    {"adRemICMSReten", "N15", Decimal4, 1, 7, req, "Alíquota ad rem do imposto com retenção"},
    {"vICMSMonoReten", "N17", Decimal2, 1, 15, req, "Valor do ICMS com retenção"},
    {"pRedAdRem", "N15", Decimal2, 1, 5, req,
     "Percentual de redução do valor da alíquota adrem do ICMS"},
    {"motRedAdRem", "N33b", Codigo, 1, 1, req, "Motivo da redução do adrem"},
    {"vICMSMonoOp", "N15", Decimal2, 1, 15, opt, "Valor do ICMS da operação"},
    {"qBCMonoDif", "N15", Decimal4, 1, 15, opt, "Quantidade tributada diferida"},
    {"adRemICMSDif", "N15", Decimal4, 1, 7, opt, "Alíquota ad rem do imposto diferido"},
    {"pDif", "N15", Decimal4, 1, 7, opt, "Percentual do diferimento"},
    {"vICMSMonoDif", "N43", Decimal2, 1, 15, opt, "Valor do ICMS diferido"},
    {"vICMSMono", "N39", Decimal2, 1, 15, opt, "Valor do ICMS próprio", TVerificacao::Nenhuma,
     "vICMSMono-53"},
    {"qBCMonoRet", "N15", Decimal4, 1, 15, req, "Quantidade tributada retida anteriormente"},
    {"adRemICMSRet", "N15", Decimal4, 1, 7, req, "Alíquota ad rem do imposto retido anteriormente"},
    {"vICMSMonoRet", "N17", Decimal2, 1, 15, req, "Valor do ICMS retido anteriormente"},
};

// Just the rows that are specific to Simples Nacional. GerarICMSSN takes orig, the ST block and
// the base and rate rows from kICMS.
constexpr TTag kICMSSN[] = {
    {"CSOSN", "N12a", Codigo, 3, 3, req, "Código de Situação da Operação – Simples Nacional"},
    {"pCredSN", "N29", Aliquota, 1, 7, req,
     "Alíquota aplicável de cálculo do crédito (Simples Nacional)."},
    {"vCredICMSSN", "N30", Decimal2, 1, 15, req,
     "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples "
     "Nacional)"},
};

// Turns a forcing option into yes or no for the environment of the note. With
// fgtSomenteHomologacao, for example, a note in taHomologacao gives true and one in taProducao
// gives false. fgtNunca, like a value outside the enumeration, falls through to the final false.
bool ForcarGeracao(TForcarGeracaoTag opcao, TFisTipoAmbiente ambiente)
{
    switch (opcao) {
    case TForcarGeracaoTag::fgtSempre:
        return true;
    case TForcarGeracaoTag::fgtSomenteProducao:
        return ambiente == TFisTipoAmbiente::taProducao;
    case TForcarGeracaoTag::fgtSomenteHomologacao:
        return ambiente == TFisTipoAmbiente::taHomologacao;
    case TForcarGeracaoTag::fgtNunca:
        break;
    }
    return false;
}

} // namespace

// imposto ------------------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarImposto(int item)
{
    const TImposto &imp = NFe.det.Items(item)->imposto;
    const TIde &ide = NFe.ide;
    TNo no = CreateElement(QStringLiteral("imposto"));
    // vTotTrib comes before the tax groups and does not depend on which of them are chosen below.
    Campo(*no, Tag(kImposto, "vTotTrib"), Valor(imp.vTotTrib));

    // Credit and debit notes and a government purchase of type 2 carry the classic groups only
    // for the types that adjust them.
    bool classicos = ide.finNFe != TfinNFe::finNFe5 && ide.finNFe != TfinNFe::finNFe6 &&
                     ide.gCompraGov.tpOperGov != TtpOperGov::tpOperGov2;
    // Second chance for the notes excluded above: one listed credit or debit type is enough to
    // bring the classic groups back. A finNFe6 note with tpNFDebito07 writes them; a finNFe6 note
    // with none of the listed types goes straight on to IS and IBSCBS.
    if (!classicos)
        classicos = ide.tpNFCredito == TtpNFCredito::tpNFCredito03 ||
                    ide.tpNFCredito == TtpNFCredito::tpNFCredito04 ||
                    ide.tpNFCredito == TtpNFCredito::tpNFCredito06 ||
                    ide.tpNFDebito == TtpNFDebito::tpNFDebito06 ||
                    ide.tpNFDebito == TtpNFDebito::tpNFDebito07;
    if (classicos) {
        // An item counts as a service if it has an ISSQN tax situation or, in layouts above 3.00,
        // a filled service list code. The small margin keeps a version stored as 3.00 out of the
        // second test despite floating-point noise, while 3.10 passes it.
        const bool servico =
            imp.ISSQN.cSitTrib != TcSitTribISSQN::cSitTribNenhum ||
            (NFe.infNFe.versao > 3.0 + 1e-9 && !imp.ISSQN.cListServ.trimmed().isEmpty());
        // ISSQN and ICMS exclude each other within an item. A service also skips II, and it gets
        // IPI just from 3.00 on, placed before ISSQN; goods get ICMS, IPI and II in that order.
        if (servico) {
            if (Desde(3.00))
                no->AttachChild(GerarIPI(item));
            no->AttachChild(GerarISSQN(item));
        } else {
            no->AttachChild(GerarICMS(item));
            no->AttachChild(GerarIPI(item));
            no->AttachChild(GerarII(item));
        }
        no->AttachChild(GerarPIS(item));
        no->AttachChild(GerarPISST(item));
        no->AttachChild(GerarCOFINS(item));
        no->AttachChild(GerarCOFINSST(item));
        // The interstate share for the final consumer hangs on pICMSInterPart alone; the other
        // values of that group do not trigger it.
        if (Positivo(imp.ICMSUFDest.pICMSInterPart))
            no->AttachChild(GerarICMSUFDest(item));
    }
    // IS needs both a code and a positive base, so a CSTIS with a zero vBCIS writes no group. This
    // test and IBSCBS stand outside the classicos branch, so they also apply to notes that leave
    // the classic groups out.
    if (!imp.IS.CSTIS.trimmed().isEmpty() && imp.IS.vBCIS > 0)
        no->AttachChild(GerarIS(item));
    no->AttachChild(GerarIBSCBS(item));
    return no;
}

// Tells GerarRetidosST and GerarICMSST whether the retained ST rows must go out even with zero
// amounts. The answer depends on the configured option and on the environment of the note, not on
// the item.
bool TNFeXmlWriter::DeveGerarTagRejeicao938()
{
    return ForcarGeracao(Opcoes().ForcarGerarTagRejeicao938, NFe.ide.tpAmb);
}

bool TNFeXmlWriter::DeveGerarTagRejeicao906()
{
    // Unlike the 938 switch, this one also requires indFinal1, so for other notes the option has
    // no effect and GerarBlocoEfet falls back on its amounts.
    return NFe.ide.indFinal == TindFinal::indFinal1 &&
           ForcarGeracao(Opcoes().ForcarGerarTagRejeicao906, NFe.ide.tpAmb);
}

// ICMS ---------------------------------------------------------------------------------------

QString TNFeXmlWriter::SufixoGrupoICMS(TCSTIcms cst) const
{
    switch (cst) {
    case TCSTIcms::cst00:
        return QStringLiteral("00");
    case TCSTIcms::cst10:
        return QStringLiteral("10");
    case TCSTIcms::cst20:
    case TCSTIcms::cst20Part:
        return QStringLiteral("20");
    case TCSTIcms::cst30:
        return QStringLiteral("30");
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst50:
        return QStringLiteral("40");
    case TCSTIcms::cst51:
        return QStringLiteral("51");
    case TCSTIcms::cst60:
        return QStringLiteral("60");
    case TCSTIcms::cst70:
        return QStringLiteral("70");
    case TCSTIcms::cst80:
        return QStringLiteral("80");
    case TCSTIcms::cst81:
        return QStringLiteral("81");
    case TCSTIcms::cst90:
        return QStringLiteral("90");
    // The shared-operation variants of 10 and 90 have one group between them, ICMSPart. cst20Part
    // has none of its own and stays in ICMS20.
    case TCSTIcms::cst10Part:
    case TCSTIcms::cst90Part:
        return QStringLiteral("Part");
    case TCSTIcms::cst41Rep:
        return QStringLiteral("ST");
    case TCSTIcms::cst60Rep:
        // From 4.00 on this variant moves to ICMSST; before that it stays in ICMS60. The rows come
        // from GerarICMSST in both cases, so only the group name depends on the version.
        return Desde(4.00) ? QStringLiteral("ST") : QStringLiteral("60");
    case TCSTIcms::cst02:
    case TCSTIcms::cst15:
    case TCSTIcms::cst53:
    case TCSTIcms::cst61:
        // For the monophase codes the group ending is the code itself. GerarICMSMonofasico asks
        // for it through this method.
        return CSTIcmsToStr(cst);
    default:
        // None, "45", "91", "SN" and the codes no NF-e group uses.
        return QString();
    }
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarICMS(int item)
{
    const fisnfe::TICMS &c = NFe.det.Items(item)->imposto.ICMS;
    TNo no = CreateElement(QStringLiteral("ICMS"));
    // The monophase codes must be caught before the regime is looked at. GerarICMSSN chooses its
    // group by CSOSN and does not read CST, so a Simples Nacional issuer would otherwise lose the
    // monophase group.
    switch (c.CST) {
    case TCSTIcms::cst02:
    case TCSTIcms::cst15:
    case TCSTIcms::cst53:
    case TCSTIcms::cst61:
        // Monophase: whatever the regime.
        GerarICMSMonofasico(*no, c);
        return no;
    default:
        break;
    }
    // crt1 and crt4 are written by CSOSN; crt2 and crt3 by CST, like the normal regime.
    switch (NFe.emit.CRT) {
    case TCRT::crt1:
    case TCRT::crt4:
        GerarICMSSN(*no, c);
        break;
    case TCRT::crt2:
    case TCRT::crt3:
        GerarICMSRegimeNormal(*no, c);
        break;
    }
    return no;
}

void TNFeXmlWriter::GerarICMSRegimeNormal(TFisXmlNode &icms, const fisnfe::TICMS &c)
{
    // The suffix is fetched before any child is created, so a code without a group leaves ICMS
    // without a half-built subgroup.
    const QString sufixo = SufixoGrupoICMS(c.CST);
    if (sufixo.isEmpty()) {
        // A code without a group: the schema refuses the empty ICMS; the alert says why.
        Alerta(Tag(kICMS, "CST"), QStringLiteral("Conteúdo inválido"));
        return;
    }
    TFisXmlNode &g = *icms.CreateChild(QStringLiteral("ICMS") + sufixo);
    Campo(g, Tag(kICMS, "orig"), Variant(OrigemMercadoriaToStr(c.orig)));
    Campo(g, Tag(kICMS, "CST"), Variant(CSTIcmsToStr(c.CST)));

    // Converted once for the cases below that write it directly. GerarICMS51 and GerarICMS90 do
    // their own conversion because they write modBC under conditions.
    const Variant modBC(ConverteModBCParaStr(c.modBC));
    switch (c.CST) {
    case TCSTIcms::cst00:
        Campo(g, Tag(kICMS, "modBC"), modBC);
        Campo(g, Tag(kICMS, "vBC"), Valor(c.vBC));
        Campo(g, Tag(kICMS, "pICMS"), Valor(c.pICMS));
        Campo(g, Tag(kICMS, "vICMS"), Valor(c.vICMS));
        // ICMS00 has no vBCFCP row, so GerarBlocoFCP can't be used here. One positive value is
        // enough to send both rows: pFCP 2 with vFCP 0 still passes both to Campo.
        if (Desde(4.00) && AlgumPositivo({c.pFCP, c.vFCP})) {
            Campo(g, Tag(kICMS, "pFCP"), Valor(c.pFCP));
            Campo(g, Tag(kICMS, "vFCP"), Valor(c.vFCP));
        }
        break;
    case TCSTIcms::cst10:
    case TCSTIcms::cst10Part: {
        const bool partilha = c.CST == TCSTIcms::cst10Part;
        Campo(g, Tag(kICMS, "modBC"), modBC);
        Campo(g, Tag(kICMS, "vBC"), Valor(c.vBC));
        // The same test as in GerarBlocoPart, so the base reduction is offered exactly when pBCOp
        // and UFST are. A plain cst10 with no UFST and no pBCOp skips all three. Change both
        // places together.
        if (!c.UFST.trimmed().isEmpty() || c.pBCOp != Currency() || partilha)
            Campo(g, Tag(kICMS, "pRedBC-2"), Valor(c.pRedBC));
        Campo(g, Tag(kICMS, "pICMS"), Valor(c.pICMS));
        Campo(g, Tag(kICMS, "vICMS"), Valor(c.vICMS));
        GerarBlocoFCP(g, c, req);
        GerarBlocoST(g, c);
        GerarBlocoFCPST(g, c, req);
        GerarBlocoPart(g, c, partilha);
        GerarBlocoSTDeson(g, c);
        // Within this case the exemption rows belong to the shared variant, and from 4.00 on. A
        // plain cst10 can have the ST exemption above but not this one.
        if (partilha && Desde(4.00))
            GerarBlocoDeson(g, c);
        break;
    }
    case TCSTIcms::cst20:
    case TCSTIcms::cst20Part:
        Campo(g, Tag(kICMS, "modBC"), modBC);
        Campo(g, Tag(kICMS, "pRedBC"), Valor(c.pRedBC));
        Campo(g, Tag(kICMS, "vBC"), Valor(c.vBC));
        Campo(g, Tag(kICMS, "pICMS"), Valor(c.pICMS));
        Campo(g, Tag(kICMS, "vICMS"), Valor(c.vICMS));
        GerarBlocoFCP(g, c, req);
        // The starting version differs by code: at 3.10 a cst20 item gets its exemption rows and a
        // cst20Part item does not; at 4.00 both do. GerarBlocoDeson leaves this test to its
        // callers for that reason.
        if (Desde(c.CST == TCSTIcms::cst20 ? 3.10 : 4.00))
            GerarBlocoDeson(g, c);
        break;
    case TCSTIcms::cst30:
        // ICMS30 has no rows for the operation's own ICMS, so modBC, vBC, pICMS and vICMS are left
        // out even if the item has them filled.
        GerarBlocoST(g, c);
        GerarBlocoFCPST(g, c, req);
        if (Desde(3.10))
            GerarBlocoDeson(g, c);
        break;
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst50:
        GerarICMS40(g, c);
        break;
    case TCSTIcms::cst51:
        GerarICMS51(g, c);
        break;
    case TCSTIcms::cst60:
        GerarICMS60(g, c);
        break;
    case TCSTIcms::cst70:
        Campo(g, Tag(kICMS, "modBC"), modBC);
        Campo(g, Tag(kICMS, "pRedBC"), Valor(c.pRedBC));
        Campo(g, Tag(kICMS, "vBC"), Valor(c.vBC));
        Campo(g, Tag(kICMS, "pICMS"), Valor(c.pICMS));
        Campo(g, Tag(kICMS, "vICMS"), Valor(c.vICMS));
        GerarBlocoFCP(g, c, req);
        GerarBlocoST(g, c);
        GerarBlocoFCPST(g, c, req);
        // The threshold here is 3.00, against 3.10 for cst20 and cst30, so the version tests can't
        // be pulled together into GerarBlocoDeson.
        if (Desde(3.00))
            GerarBlocoDeson(g, c);
        GerarBlocoSTDeson(g, c);
        break;
    case TCSTIcms::cst90:
    case TCSTIcms::cst90Part:
        // Both codes share one writer; the flag removes the rows that ICMSPart does not take.
        GerarICMS90(g, c, c.CST == TCSTIcms::cst90Part);
        break;
    case TCSTIcms::cst41Rep:
    case TCSTIcms::cst60Rep:
        GerarICMSST(g, c);
        break;
    default:
        // ICMS80 and ICMS81: only orig and CST.
        break;
    }
}

// Completes the group for 40, 41 and 50 after orig and CST. The amount is read from vICMS before
// 3.10 and from vICMSDeson afterwards. With vICMSDeson at 12.50, layout 3.10 gets the amount and
// the reason, and 4.00 adds indDeduzDeson; with zero the group ends after CST.
void TNFeXmlWriter::GerarICMS40(TFisXmlNode &g, const fisnfe::TICMS &c)
{
    if (!Desde(3.10)) {
        Campo(g, Tag(kICMS40, "vICMS"), Valor(c.vICMS));
        // The reason makes sense only beside an amount, so a zero vICMS drops it.
        if (Positivo(c.vICMS))
            Campo(g, Tag(kICMS40, "motDesICMS"), Variant(ConverteMotDesICMSParaStr(c.motDesICMS)));
        return;
    }
    if (!Positivo(c.vICMSDeson))
        return;
    Campo(g, Tag(kICMS40, "vICMSDeson"), Valor(c.vICMSDeson));
    Campo(g, Tag(kICMS40, "motDesICMS-Deson"), Variant(ConverteMotDesICMSParaStr(c.motDesICMS)));
    if (Desde(4.00))
        Campo(g, Tag(kICMS40, "indDeduzDeson"), Variant(IndicadorExToStr(c.indDeduzDeson)));
}

void TNFeXmlWriter::GerarICMS51(TFisXmlNode &g, const fisnfe::TICMS &c)
{
    // Required in the states that demand the deferral rows, optional elsewhere.
    const int uf = NFe.ide.cUF;
    // Passed with each call below to replace the occurrence in the table, since the same rows are
    // required for some issuers and optional for others. It goes by the issuer's state in ide.cUF.
    const TOcorrencia ocUF = uf == 33 || uf == 35 || uf == 41 ? req : opt;
    // A modBC that was not chosen is left out in every state, including those where the other rows
    // are required.
    if (c.modBC != TmodBC::modBCNenhum)
        Campo(g, Tag(kICMS, "modBC"), Variant(ConverteModBCParaStr(c.modBC)), ocUF);
    Campo(g, Tag(kICMS, "pRedBC"), Valor(c.pRedBC), ocUF);
    // Does not take ocUF: the benefit code stays optional, as in its table row, whatever the
    // state.
    Campo(g, Tag(kICMS, "cBenefRBC"), Variant(c.cBenefRBC));
    Campo(g, Tag(kICMS, "vBC"), Valor(c.vBC), ocUF);
    Campo(g, Tag(kICMS, "pICMS"), Valor(c.pICMS), ocUF);
    // The three deferral rows stand between pICMS and vICMS. They must stay there, ahead of the
    // final vICMS.
    Campo(g, Tag(kICMS51, "vICMSOp"), Valor(c.vICMSOp), ocUF);
    Campo(g, Tag(kICMS51, "pDif"), Valor(c.pDif), ocUF);
    Campo(g, Tag(kICMS51, "vICMSDif"), Valor(c.vICMSDif), ocUF);
    Campo(g, Tag(kICMS, "vICMS"), Valor(c.vICMS), ocUF);
    GerarBlocoFCP(g, c, req);
    GerarBlocoFCPDif(g, c);
}

void TNFeXmlWriter::GerarICMS60(TFisXmlNode &g, const fisnfe::TICMS &c)
{
    // Before 2.00 the group used the ordinary ST tags and fields, vBCST and vICMSST, in place of
    // the retained ones.
    if (!Desde(2.00)) {
        Campo(g, Tag(kICMS, "vBCST"), Valor(c.vBCST));
        Campo(g, Tag(kICMS, "vICMSST"), Valor(c.vICMSST));
        return;
    }
    GerarRetidosST(g, c, false);
}

// The retained rows of ICMS60 (from 2.00) and ICMSSN500.
void TNFeXmlWriter::GerarRetidosST(TFisXmlNode &g, const fisnfe::TICMS &c, bool todasVersoes)
{
    // Two independent sets follow, each tested on its own amounts: retained ST and retained FCP
    // ST. An item with retained FCP alone writes the second set without the first. ICMSSN500
    // passes todasVersoes as true to lift the 2.00 limit on the first set; the FCP set needs 4.00
    // for both callers.
    const bool v400 = Desde(4.00);
    const bool forcar938 = DeveGerarTagRejeicao938();
    // The 938 switch opens the set even if its four amounts are zero.
    if ((todasVersoes || Desde(2.00)) &&
        (AlgumPositivo({c.vBCSTRet, c.pST, c.vICMSSubstituto, c.vICMSSTRet}) || forcar938)) {
        Campo(g, Tag(kICMSRetido, "vBCSTRet"), Valor(c.vBCSTRet));
        if (v400) {
            Campo(g, Tag(kICMSRetido, "pST"), Valor(c.pST));
            // The table marks vICMSSubstituto as required, but here it is optional unless the 938
            // switch is on. pST has no such override and keeps its required row.
            Campo(g, Tag(kICMSRetido, "vICMSSubstituto"), Valor(c.vICMSSubstituto),
                  forcar938 ? req : opt);
        }
        Campo(g, Tag(kICMSRetido, "vICMSSTRet"), Valor(c.vICMSSTRet));
    }
    if (v400 && AlgumPositivo({c.vBCFCPSTRet, c.pFCPSTRet, c.vFCPSTRet})) {
        Campo(g, Tag(kICMSRetido, "vBCFCPSTRet"), Valor(c.vBCFCPSTRet));
        Campo(g, Tag(kICMSRetido, "pFCPSTRet"), Valor(c.pFCPSTRet));
        Campo(g, Tag(kICMSRetido, "vFCPSTRet"), Valor(c.vFCPSTRet));
    }
    // The false makes the effective rows wait for 4.00, also when ICMSSN500 is the caller.
    GerarBlocoEfet(g, c, false);
}

// Writes ICMS90 and, with partilha, ICMSPart. Unlike cst10 or cst70, the own-ICMS and ST parts are
// each conditional, so an item with no amounts can end after CST. partilha takes out the deferral,
// FCP, FCPST and ST exemption rows and makes GerarBlocoPart write its rows unconditionally.
void TNFeXmlWriter::GerarICMS90(TFisXmlNode &g, const fisnfe::TICMS &c, bool partilha)
{
    const bool v400 = Desde(4.00);
    // A base or a value opens this part. The deferral rows are nested in it, so with vBC 1000,
    // vICMS 0 and pDif 100 they are still written, because the base alone is enough.
    if (AlgumPositivo({c.vBC, c.vICMS})) {
        Campo(g, Tag(kICMS, "modBC"), Variant(ConverteModBCParaStr(c.modBC)));
        Campo(g, Tag(kICMS, "vBC"), Valor(c.vBC));
        Campo(g, Tag(kICMS, "pRedBC"), Valor(c.pRedBC), opt);
        Campo(g, Tag(kICMS, "cBenefRBC"), Variant(c.cBenefRBC));
        Campo(g, Tag(kICMS, "pICMS"), Valor(c.pICMS));
        if (v400 && !partilha && AlgumPositivo({c.vICMSOp, c.pDif, c.vICMSDif})) {
            Campo(g, Tag(kICMS90, "vICMSOp"), Valor(c.vICMSOp));
            Campo(g, Tag(kICMS90, "pDif"), Valor(c.pDif));
            Campo(g, Tag(kICMS90, "vICMSDif"), Valor(c.vICMSDif));
        }
        Campo(g, Tag(kICMS, "vICMS"), Valor(c.vICMS));
    }
    if (!partilha)
        GerarBlocoFCP(g, c, opt);
    GerarBlocoFCPDif(g, c);
    // The third value lets an ST rate without base or amount open the block, which ICMSSN900 does
    // not do. The true selects the two-decimal pMVAST row.
    if (AlgumPositivo({c.vBCST, c.vICMSST, c.pICMSST}))
        GerarBlocoST(g, c, true);
    if (!partilha)
        GerarBlocoFCPST(g, c, opt);
    if (Desde(3.10))
        GerarBlocoDeson(g, c);
    GerarBlocoPart(g, c, partilha);
    if (!partilha)
        GerarBlocoSTDeson(g, c);
}

// ICMSST: the repasse of "41" and of "60" (ICMS60 before 4.00, with these tags).
void TNFeXmlWriter::GerarICMSST(TFisXmlNode &g, const fisnfe::TICMS &c)
{
    const bool v400 = Desde(4.00);
    // Covers pST and vICMSSubstituto, whose table rows are required; without the 938 switch both
    // are sent as optional.
    const TOcorrencia oc938 = DeveGerarTagRejeicao938() ? req : opt;
    Campo(g, Tag(kICMSST, "vBCSTRet"), Valor(c.vBCSTRet));
    if (v400) {
        Campo(g, Tag(kICMSST, "pST"), Valor(c.pST), oc938);
        Campo(g, Tag(kICMSST, "vICMSSubstituto"), Valor(c.vICMSSubstituto), oc938);
    }
    Campo(g, Tag(kICMSST, "vICMSSTRet"), Valor(c.vICMSSTRet));
    // No version test here, unlike GerarRetidosST: the amounts alone decide, and the rows are
    // optional in kICMSST.
    if (AlgumPositivo({c.vBCFCPSTRet, c.pFCPSTRet, c.vFCPSTRet})) {
        Campo(g, Tag(kICMSST, "vBCFCPSTRet"), Valor(c.vBCFCPSTRet));
        Campo(g, Tag(kICMSST, "pFCPSTRet"), Valor(c.pFCPSTRet));
        Campo(g, Tag(kICMSST, "vFCPSTRet"), Valor(c.vFCPSTRet));
    }
    // The destination-state pair has no condition and follows the FCP rows whether or not those
    // were written.
    Campo(g, Tag(kICMSST, "vBCSTDest"), Valor(c.vBCSTDest));
    Campo(g, Tag(kICMSST, "vICMSSTDest"), Valor(c.vICMSSTDest));
    // The true lifts the 4.00 limit on the effective rows; they still need a positive amount or
    // the 906 switch.
    GerarBlocoEfet(g, c, true);
}

// Shared blocks --------------------------------------------------------------------------------

void TNFeXmlWriter::GerarBlocoST(TFisXmlNode &g, const fisnfe::TICMS &c, bool pMVASTDuasCasas)
{
    Campo(g, Tag(kICMS, "modBCST"), Variant(ConverteModBCSTParaStr(c.modBCST)));
    Campo(g, pMVASTDuasCasas ? Tag(kICMS, "pMVAST-2") : Tag(kICMS, "pMVAST"), Valor(c.pMVAST));
    Campo(g, Tag(kICMS, "pRedBCST"), Valor(c.pRedBCST));
    Campo(g, Tag(kICMS, "vBCST"), Valor(c.vBCST));
    Campo(g, Tag(kICMS, "pICMSST"), Valor(c.pICMSST));
    Campo(g, Tag(kICMS, "vICMSST"), Valor(c.vICMSST));
}

// Tests version and amounts itself, so callers need no condition. One positive value opens all
// three rows; ocorrencia then decides how they are treated, req for most codes and opt for cst90.
void TNFeXmlWriter::GerarBlocoFCP(TFisXmlNode &g, const fisnfe::TICMS &c, TOcorrencia ocorrencia)
{
    if (!Desde(4.00) || !AlgumPositivo({c.vBCFCP, c.pFCP, c.vFCP}))
        return;
    Campo(g, Tag(kICMS, "vBCFCP"), Valor(c.vBCFCP), ocorrencia);
    Campo(g, Tag(kICMS, "pFCP"), Valor(c.pFCP), ocorrencia);
    Campo(g, Tag(kICMS, "vFCP"), Valor(c.vFCP), ocorrencia);
}

// Same scheme as GerarBlocoFCP for the FCP on ST, but independent of it and of GerarBlocoST: an
// item may have either set without the other.
void TNFeXmlWriter::GerarBlocoFCPST(TFisXmlNode &g, const fisnfe::TICMS &c, TOcorrencia ocorrencia)
{
    if (!Desde(4.00) || !AlgumPositivo({c.vBCFCPST, c.pFCPST, c.vFCPST}))
        return;
    Campo(g, Tag(kICMS, "vBCFCPST"), Valor(c.vBCFCPST), ocorrencia);
    Campo(g, Tag(kICMS, "pFCPST"), Valor(c.pFCPST), ocorrencia);
    Campo(g, Tag(kICMS, "vFCPST"), Valor(c.vFCPST), ocorrencia);
}

// The amount alone opens the block; a reason without a positive vICMSDeson is not written. The
// version at which the block starts is up to the caller, and just indDeduzDeson is tested here, as
// it came with 4.00.
void TNFeXmlWriter::GerarBlocoDeson(TFisXmlNode &g, const fisnfe::TICMS &c)
{
    if (!Positivo(c.vICMSDeson))
        return;
    Campo(g, Tag(kICMS, "vICMSDeson"), Valor(c.vICMSDeson));
    Campo(g, Tag(kICMS, "motDesICMS"), Variant(ConverteMotDesICMSParaStr(c.motDesICMS)));
    if (Desde(4.00))
        Campo(g, Tag(kICMS, "indDeduzDeson"), Variant(IndicadorExToStr(c.indDeduzDeson)));
}

void TNFeXmlWriter::GerarBlocoSTDeson(TFisXmlNode &g, const fisnfe::TICMS &c)
{
    // Here the version test is inside, because the start at 4.00 is the same for all callers.
    if (!Desde(4.00) || !Positivo(c.vICMSSTDeson))
        return;
    Campo(g, Tag(kICMS, "vICMSSTDeson"), Valor(c.vICMSSTDeson));
    Campo(g, Tag(kICMS, "motDesICMSST"), Variant(ConverteMotDesICMSParaStr(c.motDesICMSST)));
}

void TNFeXmlWriter::GerarBlocoPart(TFisXmlNode &g, const fisnfe::TICMS &c, bool partilha)
{
    // A filled UFST or a pBCOp other than zero is enough, so a plain cst10 or cst90 can have these
    // rows too. With partilha they go out regardless, as ICMSPart requires them.
    if (c.UFST.trimmed().isEmpty() && c.pBCOp == Currency() && !partilha)
        return;
    Campo(g, Tag(kICMS, "pBCOp"), Valor(c.pBCOp));
    Campo(g, Tag(kICMS, "UFST"), Variant(c.UFST));
}

// Writes the effective base and rate rows if one amount is positive or if the 906 switch asks for
// them, in which case they may all be zero. The version limit comes first, so with todasVersoes
// false the switch has no effect before 4.00.
void TNFeXmlWriter::GerarBlocoEfet(TFisXmlNode &g, const fisnfe::TICMS &c, bool todasVersoes)
{
    if (!todasVersoes && !Desde(4.00))
        return;
    if (!AlgumPositivo({c.pRedBCEfet, c.vBCEfet, c.pICMSEfet, c.vICMSEfet}) &&
        !DeveGerarTagRejeicao906())
        return;
    Campo(g, Tag(kICMS, "pRedBCEfet"), Valor(c.pRedBCEfet));
    Campo(g, Tag(kICMS, "vBCEfet"), Valor(c.vBCEfet));
    Campo(g, Tag(kICMS, "pICMSEfet"), Valor(c.pICMSEfet));
    Campo(g, Tag(kICMS, "vICMSEfet"), Valor(c.vICMSEfet));
}

// Independent of GerarBlocoFCP: deferred FCP is written even if the ordinary FCP rows were
// skipped. The effective value may open the block too, although its own row is optional.
void TNFeXmlWriter::GerarBlocoFCPDif(TFisXmlNode &g, const fisnfe::TICMS &c)
{
    if (!Desde(4.00) || !AlgumPositivo({c.pFCPDif, c.vFCPDif, c.vFCPEfet}))
        return;
    Campo(g, Tag(kICMS, "pFCPDif"), Valor(c.pFCPDif));
    Campo(g, Tag(kICMS, "vFCPDif"), Valor(c.vFCPDif));
    Campo(g, Tag(kICMS, "vFCPEfet"), Valor(c.vFCPEfet));
}

// Monophase and Simples Nacional ---------------------------------------------------------------

void TNFeXmlWriter::GerarICMSMonofasico(TFisXmlNode &icms, const fisnfe::TICMS &c)
{
    // There is no test for an empty suffix, so the caller must pass one of the four monophase
    // codes, as GerarICMS does.
    TFisXmlNode &g = *icms.CreateChild(QStringLiteral("ICMS") + SufixoGrupoICMS(c.CST));
    Campo(g, Tag(kICMS, "orig"), Variant(OrigemMercadoriaToStr(c.orig)));
    Campo(g, Tag(kICMS, "CST"), Variant(CSTIcmsToStr(c.CST)));
    switch (c.CST) {
    case TCSTIcms::cst02:
    case TCSTIcms::cst15:
        Campo(g, Tag(kICMSMono, "qBCMono"), Valor(c.qBCMono));
        Campo(g, Tag(kICMSMono, "adRemICMS"), Valor(c.adRemICMS));
        Campo(g, Tag(kICMSMono, "vICMSMono"), Valor(c.vICMSMono));
        // ICMS02 is the first half of ICMS15 and stops here; ICMS15 goes on with the rows subject
        // to retention.
        if (c.CST == TCSTIcms::cst02)
            break;
        Campo(g, Tag(kICMSMono, "qBCMonoReten"), Valor(c.qBCMonoReten));
        Campo(g, Tag(kICMSMono, "adRemICMSReten"), Valor(c.adRemICMSReten));
        Campo(g, Tag(kICMSMono, "vICMSMonoReten"), Valor(c.vICMSMonoReten));
        if (c.qBCMono != Currency()) {
            Campo(g, Tag(kICMSMono, "pRedAdRem"), Valor(c.pRedAdRem));
            Campo(g, Tag(kICMSMono, "motRedAdRem"),
                  Variant(ConverteMotRedAdRemParaStr(c.motRedAdRem)));
        }
        break;
    case TCSTIcms::cst53: {
        Campo(g, Tag(kICMSMono, "qBCMono"), Valor(c.qBCMono));
        // Made optional for this code; the table row is required for ICMS02 and ICMS15.
        Campo(g, Tag(kICMSMono, "adRemICMS"), Valor(c.adRemICMS), opt);
        Campo(g, Tag(kICMSMono, "vICMSMonoOp"), Valor(c.vICMSMonoOp));
        Campo(g, Tag(kICMSMono, "qBCMonoDif"), Valor(c.qBCMonoDif));
        Campo(g, Tag(kICMSMono, "adRemICMSDif"), Valor(c.adRemICMSDif));
        // A full deferral goes with two places.
        TTag pDif = Tag(kICMSMono, "pDif");
        if (c.pDif == Currency(100))
            pDif.tipo = Decimal2;
        Campo(g, pDif, Valor(c.pDif));
        Campo(g, Tag(kICMSMono, "vICMSMonoDif"), Valor(c.vICMSMonoDif));
        // Same field and tag as in ICMS02, but through a separate optional row, and placed last,
        // after the deferral.
        Campo(g, Tag(kICMSMono, "vICMSMono-53"), Valor(c.vICMSMono));
        break;
    }
    default:
        // Reached for cst61, the one monophase code left: it has just the amounts retained
        // earlier.
        Campo(g, Tag(kICMSMono, "qBCMonoRet"), Valor(c.qBCMonoRet));
        Campo(g, Tag(kICMSMono, "adRemICMSRet"), Valor(c.adRemICMSRet));
        Campo(g, Tag(kICMSMono, "vICMSMonoRet"), Valor(c.vICMSMonoRet));
        break;
    }
}

void TNFeXmlWriter::GerarICMSSN(TFisXmlNode &icms, const fisnfe::TICMS &c)
{
    // Several CSOSN codes can share a group, so the name comes from the group while the CSOSN tag
    // keeps the exact code. An empty group ends in an alert and an ICMS without children, as in
    // GerarICMSRegimeNormal.
    const QString sufixo = CSOSNIcmsToGrupo(c.CSOSN);
    if (sufixo.isEmpty()) {
        Alerta(Tag(kICMSSN, "CSOSN"), QStringLiteral("Conteúdo inválido"));
        return;
    }
    TFisXmlNode &g = *icms.CreateChild(QStringLiteral("ICMSSN") + sufixo);
    // Compared by group rather than by code, so that every CSOSN written as ICMSSN102 is covered.
    const bool origemOpcional = sufixo == u"102" || sufixo == u"900";
    Campo(g, Tag(kICMS, "orig"), Variant(OrigemMercadoriaToStr(c.orig)),
          origemOpcional ? opt : req);
    Campo(g, Tag(kICMSSN, "CSOSN"), Variant(CSOSNIcmsToStr(c.CSOSN)));
    // The credit pair closes the groups that have it. It is a lambda so that 101, 201 and 900 can
    // each call it at the right point, after their ST rows if there are any.
    auto credito = [&] {
        Campo(g, Tag(kICMSSN, "pCredSN"), Valor(c.pCredSN));
        Campo(g, Tag(kICMSSN, "vCredICMSSN"), Valor(c.vCredICMSSN));
    };
    switch (c.CSOSN) {
    case TCSOSNIcms::csosn101:
        credito();
        break;
    case TCSOSNIcms::csosn201:
        GerarBlocoST(g, c);
        GerarBlocoFCPST(g, c, req);
        credito();
        break;
    case TCSOSNIcms::csosn202:
    case TCSOSNIcms::csosn203:
        GerarBlocoST(g, c);
        GerarBlocoFCPST(g, c, req);
        break;
    case TCSOSNIcms::csosn500:
        // true because ICMSSN500 has its retained rows in every layout, with no older form like
        // the one GerarICMS60 keeps.
        GerarRetidosST(g, c, true);
        break;
    case TCSOSNIcms::csosn900:
        // As in GerarICMS90, a base or a value opens the own-ICMS rows, but without the benefit
        // code and the deferral rows.
        if (AlgumPositivo({c.vBC, c.vICMS})) {
            Campo(g, Tag(kICMS, "modBC"), Variant(ConverteModBCParaStr(c.modBC)));
            Campo(g, Tag(kICMS, "vBC"), Valor(c.vBC));
            Campo(g, Tag(kICMS, "pRedBC"), Valor(c.pRedBC), opt);
            Campo(g, Tag(kICMS, "pICMS"), Valor(c.pICMS));
            Campo(g, Tag(kICMS, "vICMS"), Valor(c.vICMS));
        }
        if (AlgumPositivo({c.vBCST, c.vICMSST}))
            GerarBlocoST(g, c);
        // Needs no condition, as the block tests version and amounts itself; it can appear even if
        // the ST rows above were skipped.
        GerarBlocoFCPST(g, c, req);
        // The rate decides: a vCredICMSSN with pCredSN at zero is not written. 101 and 201 write
        // the pair without this test.
        if (Positivo(c.pCredSN))
            credito();
        break;
    default:
        // ICMSSN102: orig and CSOSN only.
        break;
    }
}
