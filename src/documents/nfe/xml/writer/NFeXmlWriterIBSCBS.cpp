// TNFeXmlWriter: the tax-reform groups of the item (IS, IBSCBS and its subgroups) and the item's
// referenced document (DFeReferenciado).

#include "documents/core/FisConversao.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"

using namespace TagsNFe;

namespace {

// Each row gives element name, layout ID, type, minimum and maximum size, occurrence and
// description. Code finds a row through Tag by name, so renaming one here means changing the
// matching call. The ID and description serve the alerts.
constexpr TTag kIS[] = {
    {"CSTIS", "UB03", Texto, 3, 3, req, "Código da situação tributária"},
    {"cClassTribIS", "UB04", Texto, 6, 6, req, "Código de Classificação Tributária do IBS e CBS"},
    {"vBCIS", "UB06", Decimal2, 1, 15, req, "Valor da Base de Cálculo do Imposto Seletivo"},
    {"pIS", "UB07", Decimal2, 1, 5, req, "Alíquota do Imposto Seletivo"},
    {"adRemIS", "UB08", Decimal2, 1, 5, opt,
     "Alíquota específica por unidade de medida apropriada"},
    {"uTrib", "UB09", Texto, 1, 6, req, "Unidade Tributável"},
    {"qTrib", "UB10", Decimal4, 1, 15, opt, "Quantidade Tributável"},
    {"vIS", "UB11", Decimal2, 1, 15, req, "Valor do Imposto Seletivo"},
};

// One table serves every level of gIBSCBS: the state, municipal and CBS parts share the gDif,
// gDevTrib and gRed rows, so an alert on pDif reads the same from any of the three. Where an
// element name occurs twice, one row carries a separate lookup name as its last field:
// "pAliqEfetRegCBS-ZFM" picks the gALCZFMCBS row, the plain name the gTribRegular one, and both
// write pAliqEfetRegCBS.
constexpr TTag kIBSCBS[] = {
    {"CST", "UB12", Codigo, 3, 3, req, "Código da situação tributária"},
    {"cClassTrib", "UB13", Texto, 6, 6, req, "Código de Classificação Tributária do IBS e CBS"},
    {"indDoacao", "#3", Texto, 1, 1, opt, "Informar quando doação"},
    // gIBSCBS.
    {"vBC", "UB16", Decimal2, 1, 15, req, "Valor da BC do ICMS"},
    {"vIBS", "UB35", Decimal2, 1, 15, req, "Valor da IBS"},
    {"pIBSUF", "UB18", Decimal4, 1, 7, req, "Alíquota do IBS de competência das UF"},
    {"vIBSUF", "UB35", Decimal2, 1, 15, req, "Valor do IBS de competência da UF"},
    {"pIBSMun", "UB18", Decimal4, 1, 7, req, "Alíquota do IBS de competência do Município"},
    {"vIBSMun", "UB35", Decimal2, 1, 15, req, "Valor do IBS de competência da UF"},
    {"pCBS", "UB61", Decimal4, 1, 7, req, "Alíquota da CBS"},
    {"vCBS", "UB83", Decimal2, 1, 15, req, "Valor da CBS"},
    // gDif, gDevTrib, gRed.
    {"pDif", "UB22", Decimal4, 1, 7, req, "Percentual do diferimento"},
    {"vDif", "UB23", Decimal2, 1, 15, req, "Valor do Diferimento"},
    {"pDevTrib", "#1", Decimal4, 1, 7, opt, "Percentual de devolução do IBS"},
    {"vDevTrib", "#2", Decimal2, 1, 15, req, "Valor do tributo devolvido"},
    {"pRedAliq", "UB27", Decimal4, 1, 7, req, "Percentual da redução de alíquota"},
    {"pAliqEfet", "UB28", Decimal4, 1, 7, req,
     "Aliquota Efetiva do IBS de competência das UF que será aplicada a Base de Cálculo"},
    // gALCZFMCBS.
    {"tpALCZFMCBS", "UB66b", Codigo, 1, 1, req, "Tipo de aplicação da alíquota zero da CBS"},
    {"nProcSuframa", "UB66c", Texto, 8, 12, opt,
     "Número do processo na Suframa para o item comercializado"},
    {"pAliqEfetRegCBS", "UB66d", Decimal4, 1, 7, req, "Percentual efetivo sem a redução",
     TVerificacao::Nenhuma, "pAliqEfetRegCBS-ZFM"},
    {"vTribRegCBS", "UB66e", Decimal2, 1, 15, req, "Valor efetivo sem a redução",
     TVerificacao::Nenhuma, "vTribRegCBS-ZFM"},
    // gTribRegular.
    {"CSTReg", "#56", Codigo, 3, 3, req, "Código da situação tributária"},
    {"cClassTribReg", "#57", Texto, 6, 6, req, "Código de Classificação Tributária do IBS e CBS"},
    {"pAliqEfetRegIBSUF", "#58", Decimal4, 1, 7, req, "Valor da alíquota"},
    {"vTribRegIBSUF", "#59", Decimal2, 1, 15, req, "Valor do Tributo"},
    {"pAliqEfetRegIBSMun", "#60", Decimal4, 1, 7, req, "Valor da alíquota"},
    {"vTribRegIBSMun", "#61", Decimal2, 1, 15, req, "Valor do Tributo"},
    {"pAliqEfetRegCBS", "#62", Decimal4, 1, 7, req, "Valor da alíquota"},
    {"vTribRegCBS", "#63", Decimal2, 1, 15, req, "Valor do Tributo"},
    // gTribCompraGov.
    {"pAliqIBSUF", "#1", Decimal4, 1, 7, req, "Aliquota do IBS UF"},
    {"vTribIBSUF", "#1", Decimal2, 1, 15, req, "Valor da Tributação do IBS UF"},
    {"pAliqIBSMun", "#1", Decimal4, 1, 7, req, "Aliquota do IBS Municipal"},
    {"vTribIBSMun", "#1", Decimal2, 1, 15, req, "Valor da Tributação do IBS Municipal"},
    {"pAliqCBS", "#1", Decimal4, 1, 7, req, "Aliquota do CBS"},
    {"vTribCBS", "#1", Decimal2, 1, 15, req, "Valor da Tributação do CBS"},
};

// The quantities are optional and the rates and values required. GerarGIBSCBSMono follows the same
// split: a quantity alone does not open a subgroup.
constexpr TTag kIBSCBSMono[] = {
    {"qBCMono", "UB85", Decimal4, 1, 15, opt, "Quantidade tributada"},
    {"adRemIBS", "UB86", Decimal4, 1, 7, req, "Alíquota ad rem do IBS"},
    {"adRemCBS", "UB87", Decimal4, 1, 7, req, "Alíqutoa ad rem da CBS"},
    {"vIBSMono", "UB88", Decimal2, 1, 15, req, "Valor do IBS monofásico"},
    {"vCBSMono", "UB89", Decimal2, 1, 15, req, "Valor da CBS monofásica"},
    {"qBCMonoReten", "UB91", Decimal4, 1, 15, opt, "Quantidade tributada sujeita a retenção"},
    {"adRemIBSReten", "UB92", Decimal4, 1, 7, req, "Alíquota ad rem do imposto sujeito a retenção"},
    {"vIBSMonoReten", "UB93", Decimal2, 1, 15, req, "Valor do IBS monofásico sujeito a retenção"},
    {"adRemCBSReten", "UB92", Decimal4, 1, 7, req, "Alíquota ad rem do imposto sujeito a retenção"},
    {"vCBSMonoReten", "UB93", Decimal2, 1, 15, req, "Valor do IBS monofásico sujeito a retenção"},
    {"qBCMonoRet", "UB91", Decimal4, 1, 15, opt, "Quantidade tributada sujeita a retenção"},
    {"adRemIBSRet", "UB92", Decimal4, 1, 7, req, "Alíquota ad rem do imposto sujeito a retenção"},
    {"vIBSMonoRet", "UB93", Decimal2, 1, 15, req, "Valor do IBS monofásico sujeito a retenção"},
    {"adRemCBSRet", "UB92", Decimal4, 1, 7, req, "Alíquota ad rem do imposto sujeito a retenção"},
    {"vCBSMonoRet", "UB93", Decimal2, 1, 15, req, "Valor do IBS monofásico sujeito a retenção"},
    {"pDifIBS", "UB100", Decimal4, 1, 7, req, "Percentual do diferimento do imposto monofásico"},
    {"vIBSMonoDif", "UB101", Decimal2, 1, 15, req, "Valor do IBS mono diferido."},
    {"pDifCBS", "UB102", Decimal4, 1, 7, req, "Percentual do diferimento do imposto monofásico"},
    {"vCBSMonoDif", "UB103", Decimal2, 1, 15, req, "Valor do CBS Mono diferido."},
    {"vTotIBSMonoItem", "UB104", Decimal2, 1, 15, req, "Total de IBS Monofásico."},
    {"vTotCBSMonoItem", "UB105", Decimal2, 1, 15, req, "Total da CBS Monofásica"},
};

// vIBS, vCBS and competApur recur here with different IDs, so their rows are looked up by suffixed
// names. The suffix never reaches the document; it makes an alert on the transferred vIBS cite
// UB85 and one on the adjusted vIBS cite UB113.
constexpr TTag kIBSCBSCredito[] = {
    // gTransfCred.
    {"vIBS", "UB85", Decimal2, 1, 15, req, "Valor da IBS", TVerificacao::Nenhuma, "vIBS-Transf"},
    {"vCBS", "UB86", Decimal2, 1, 15, req, "Valor da CBS", TVerificacao::Nenhuma, "vCBS-Transf"},
    // gAjusteCompet.
    {"competApur", "UB112", Texto, 7, 7, req, "", TVerificacao::Nenhuma, "competApur-Ajuste"},
    {"vIBS", "UB113", Decimal2, 1, 15, req, "Valor da IBS", TVerificacao::Nenhuma, "vIBS-Ajuste"},
    {"vCBS", "UB114", Decimal2, 1, 15, req, "Valor da CBS", TVerificacao::Nenhuma, "vCBS-Ajuste"},
    // gEstornoCred.
    {"vIBSEstCred", "#1", Decimal2, 1, 7, req, "Valor do IBS a ser estornado"},
    {"vCBSEstCred", "#1", Decimal2, 1, 15, req, "Valor do CBS a ser estornado"},
    // gCredPresOper and its gIBSCredPres / gCBSCredPres.
    {"vBCCredPres", "#1", Decimal2, 1, 15, req,
     "Valor da Base de Cálculo do Crédito Presumido da Operação"},
    {"cCredPres", "#1", Codigo, 2, 2, req, "Valor do CBS a ser estornado"},
    {"pCredPres", "UB57", Decimal4, 1, 7, req, "Percentual do Crédito Presumido"},
    {"vCredPresCondSus", "UB59", Decimal2, 1, 15, req,
     "Valor do Crédito Presumido em condição suspensiva."},
    {"vCredPres", "UB58", Decimal2, 1, 15, req, "Valor do Crédito Presumido"},
    // gCredPresIBSZFM.
    {"competApur", "UB132", Texto, 7, 7, req, "", TVerificacao::Nenhuma, "competApur-ZFM"},
    {"tpCredPresIBSZFM", "UB133", Codigo, 1, 15, req,
     "Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do crédito "
     "presumido na ZFM"},
    {"vCredPresIBSZFM", "UB134", Decimal2, 1, 15, req,
     "Valor do crédito presumido calculado sobre o saldo devedor apurado"},
};

// The key row carries a check, so Campo validates the key as well as its 44-character length.
constexpr TTag kDFeReferenciado[] = {
    {"chaveAcesso", "VB02", Texto, 44, 44, req, "Chave de acesso do DF-e referenciado",
     TVerificacao::ChaveAcesso},
    {"nItem", "VB03", Inteiro, 1, 3, opt, "Numero do item"},
};

// The assessment month as "yyyy-MM"; an unset date (day zero of the model) is no month: empty,
// so the required element is written empty with its alert.
QString MesApuracao(const QDateTime &d)
{
    // 30 December 1899 is a valid QDate, so isValid alone would let it through and write "1899-12"
    // as the month.
    if (!d.isValid() || d.date() == QDate(1899, 12, 30))
        return QString();
    // Capital MM is the month in Qt formats; mm would be minutes. 15 March 2026 gives "2026-03",
    // the seven characters the competApur rows demand.
    return d.toString(QStringLiteral("yyyy-MM"));
}

} // namespace

bool TNFeXmlWriter::CompraGovernamental() const
{
    const TgCompraGov &g = NFe.ide.gCompraGov;
    // One of the two types alone does not make a government purchase. The answer forces
    // gTribCompraGov in GerarGIBSCBS and gRed in the three rate groups, even with zero values.
    return g.tpEnteGov != TtpEnteGov::tpEnteGovNenhum && g.tpOperGov != TtpOperGov::tpOperGovNenhum;
}

// IS ---------------------------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarIS(int item)
{
    const TgIS &is = NFe.det.Items(item)->imposto.IS;
    TNo no = CreateElement(QStringLiteral("IS"));
    TFisXmlNode &e = *no;
    // The two codes are written before the test below, so an item with no tax figures still gets
    // an IS element holding just them.
    Campo(e, Tag(kIS, "CSTIS"), Variant(is.CSTIS));
    Campo(e, Tag(kIS, "cClassTribIS"), Variant(is.cClassTribIS));
    const bool semUnidade = is.uTrib.trimmed().isEmpty();
    // A unit by itself keeps the group going: "KG" with all figures at zero writes the value
    // fields, while a unit of blanks counts as none and stops here. The specific rate adRemIS is
    // not part of the test.
    if (!AlgumPositivo({is.vBCIS, is.pIS, is.qTrib, is.vIS}) && semUnidade)
        return no;
    Campo(e, Tag(kIS, "vBCIS"), Variant(is.vBCIS));
    Campo(e, Tag(kIS, "pIS"), Variant(is.pIS));
    Campo(e, Tag(kIS, "adRemIS"), Variant(is.adRemIS));
    // Unit and quantity go together. A quantity of 10 with no unit still writes both, so the
    // missing unit gets its alert instead of vanishing.
    if (!semUnidade || is.qTrib > 0) {
        Campo(e, Tag(kIS, "uTrib"), Variant(is.uTrib));
        Campo(e, Tag(kIS, "qTrib"), Variant(is.qTrib));
    }
    Campo(e, Tag(kIS, "vIS"), Variant(is.vIS));
    return no;
}

// IBSCBS -----------------------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarIBSCBS(int item)
{
    const TIBSCBS &t = NFe.det.Items(item)->imposto.IBSCBS;
    // Both codes are needed. With either one absent the item has no group at all, and the
    // document-wide flag below stays as it was.
    if (t.CST == TCSTIBSCBS::cstIBSCBSNenhum || t.cClassTrib.trimmed().isEmpty())
        return nullptr;
    // One item with the group is enough for the whole document. GerarXml clears the flag at its
    // start, so code that depends on it must run after the items.
    PossuiGrupoIBSCBS = true;
    TNo no = CreateElement(QStringLiteral("IBSCBS"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kIBSCBS, "CST"), Variant(CSTIBSCBSToStr(t.CST)));
    Campo(e, Tag(kIBSCBS, "cClassTrib"), Variant(t.cClassTrib));
    // Only a yes is written; any other state leaves the element out instead of writing a zero.
    if (t.indDoacao == TIndicadorEx::iexSim)
        Campo(e, Tag(kIBSCBS, "indDoacao"), Variant(QStringLiteral("1")));

    const bool nfe = EhNFe();
    // The tax situation picks at most one main group, and for some codes the document model
    // decides too. An NFC-e item with code 550 therefore keeps CST and cClassTrib but gets no
    // gIBSCBS. The credit groups after the switch have their own conditions and can follow any
    // code.
    switch (t.CST) {
    case TCSTIBSCBS::cstIBSCBS000:
    case TCSTIBSCBS::cstIBSCBS200:
    case TCSTIBSCBS::cstIBSCBS220:
    case TCSTIBSCBS::cstIBSCBS510:
        e.AttachChild(GerarGIBSCBS(t.gIBSCBS));
        break;
    case TCSTIBSCBS::cstIBSCBS515:
    case TCSTIBSCBS::cstIBSCBS550:
    case TCSTIBSCBS::cstIBSCBS830:
        // These three situations carry the regular group in an NF-e only.
        if (nfe)
            e.AttachChild(GerarGIBSCBS(t.gIBSCBS));
        break;
    case TCSTIBSCBS::cstIBSCBS620:
        // The single-phase tax replaces gIBSCBS altogether and is written for both models.
        e.AttachChild(GerarGIBSCBSMono(t.gIBSCBSMono));
        break;
    case TCSTIBSCBS::cstIBSCBS800:
        if (nfe)
            e.AttachChild(GerarGTransfCred(t.gTransfCred));
        break;
    case TCSTIBSCBS::cstIBSCBS811:
        if (nfe)
            e.AttachChild(GerarGAjusteCompet(t.gAjusteCompet));
        break;
    // Any other code is complete with the elements already written, so it is not treated as an
    // error.
    default:
        break;
    }

    // A debit note of type 07 (credit reversal) carries the group even with zero values.
    if (AlgumPositivo({t.gEstornoCred.vIBSEstCred, t.gEstornoCred.vCBSEstCred}) ||
        (nfe && NFe.ide.tpNFDebito == TtpNFDebito::tpNFDebito07))
        e.AttachChild(GerarGEstornoCred(t.gEstornoCred));

    // At most one presumed-credit group is written. If the model has both filled, gCredPresOper
    // wins and gCredPresIBSZFM is silently left out.
    if (t.gCredPresOper.cCredPres != TcCredPres::cCredPresNenhum)
        e.AttachChild(GerarGCredPresOper(t.gCredPresOper));
    else if (t.gCredPresIBSZFM.tpCredPresIBSZFM != TTpCredPresIBSZFM::tpCredPresIBSZFMNenhum)
        e.AttachChild(GerarGCredPresIBSZFM(t.gCredPresIBSZFM));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGIBSCBS(const TgIBSCBS &g)
{
    TNo no = CreateElement(QStringLiteral("gIBSCBS"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kIBSCBS, "vBC"), Variant(g.vBC));
    e.AttachChild(GerarGIBSUF(g.gIBSUF));
    e.AttachChild(GerarGIBSMun(g.gIBSMun));
    // Stands after both IBS parts because it is their total in the layout, but it is not added up
    // here: vIBSUF, vIBSMun and vIBS each go out as the model holds them, so the caller must keep
    // them consistent.
    Campo(e, Tag(kIBSCBS, "vIBS"), Variant(g.vIBS));
    e.AttachChild(GerarGCBS(g.gCBS));
    // The regular-taxation group depends on its own CSTReg, not on the item's CST.
    if (g.gTribRegular.CSTReg != TCSTIBSCBS::cstIBSCBSNenhum)
        e.AttachChild(GerarGTribRegular(g.gTribRegular));
    // Decided by the document header, so under a government purchase every gIBSCBS has this group,
    // even if its six figures are zero.
    if (CompraGovernamental())
        e.AttachChild(GerarGTribCompraGov(g.gTribCompraGov));
    return no;
}

// gIBSUF, gIBSMun and gCBS: the rate, the deferral, the returned tax, the reduction (always under
// a government purchase), the value.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarGIBSUF(const TgIBSUF &g)
{
    TNo no = CreateElement(QStringLiteral("gIBSUF"));
    Campo(*no, Tag(kIBSCBS, "pIBSUF"), Variant(g.pIBSUF));
    // This and the next two calls return nullptr when they have nothing to write, so a plain rate
    // gives just pIBSUF and vIBSUF.
    no->AttachChild(GerarGDif(g.gDif));
    no->AttachChild(GerarGDevTrib(g.gDevTrib));
    no->AttachChild(GerarGRed(g.gRed));
    Campo(*no, Tag(kIBSCBS, "vIBSUF"), Variant(g.vIBSUF));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGIBSMun(const TgIBSMun &g)
{
    // Same sequence as gIBSUF with the municipal rate and value; the order of the subgroups must
    // stay the same in both.
    TNo no = CreateElement(QStringLiteral("gIBSMun"));
    Campo(*no, Tag(kIBSCBS, "pIBSMun"), Variant(g.pIBSMun));
    no->AttachChild(GerarGDif(g.gDif));
    no->AttachChild(GerarGDevTrib(g.gDevTrib));
    no->AttachChild(GerarGRed(g.gRed));
    Campo(*no, Tag(kIBSCBS, "vIBSMun"), Variant(g.vIBSMun));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGCBS(const TgCBS &g)
{
    TNo no = CreateElement(QStringLiteral("gCBS"));
    Campo(*no, Tag(kIBSCBS, "pCBS"), Variant(g.pCBS));
    no->AttachChild(GerarGDif(g.gDif));
    no->AttachChild(GerarGDevTrib(g.gDevTrib));
    no->AttachChild(GerarGRed(g.gRed));
    // Opened by the rate or the value alone. A type or a Suframa process number without either
    // writes nothing. Its place is after the reduction and before vCBS.
    if (AlgumPositivo({g.gALCZFMCBS.pAliqEfetRegCBS, g.gALCZFMCBS.vTribRegCBS}))
        no->AttachChild(GerarGALCZFMCBS(g.gALCZFMCBS));
    Campo(*no, Tag(kIBSCBS, "vCBS"), Variant(g.vCBS));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGDif(const TgDif &g)
{
    // The percentage decides: a deferred value with a percentage of zero or less writes nothing.
    if (!(g.pDif > 0))
        return nullptr;
    TNo no = CreateElement(QStringLiteral("gDif"));
    Campo(*no, Tag(kIBSCBS, "pDif"), Variant(g.pDif));
    Campo(*no, Tag(kIBSCBS, "vDif"), Variant(g.vDif));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGDevTrib(const TgDevTrib &g)
{
    // Here the value decides, unlike gDif. A percentage without a returned value leaves the group
    // out, while a value without its percentage is written.
    if (!(g.vDevTrib > 0))
        return nullptr;
    TNo no = CreateElement(QStringLiteral("gDevTrib"));
    Campo(*no, Tag(kIBSCBS, "pDevTrib"), Variant(g.pDevTrib));
    Campo(*no, Tag(kIBSCBS, "vDevTrib"), Variant(g.vDevTrib));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGRed(const TgRed &g)
{
    // Outside a government purchase, one positive figure is enough and the other is written with
    // it. Under a purchase the group appears even with both at zero, so an item without a
    // reduction still states it.
    if (!AlgumPositivo({g.pRedAliq, g.pAliqEfet}) && !CompraGovernamental())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("gRed"));
    Campo(*no, Tag(kIBSCBS, "pRedAliq"), Variant(g.pRedAliq));
    Campo(*no, Tag(kIBSCBS, "pAliqEfet"), Variant(g.pAliqEfet));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGALCZFMCBS(const TgALCZFMCBS &g)
{
    TNo no = CreateElement(QStringLiteral("gALCZFMCBS"));
    Campo(*no, Tag(kIBSCBS, "tpALCZFMCBS"), Variant(TpALCZFMCBSToStr(g.tpALCZFMCBS)));
    Campo(*no, Tag(kIBSCBS, "nProcSuframa"), Variant(g.nProcSuframa));
    // The suffixed lookup name selects row UB66d. With the plain name, an alert would cite the
    // gTribRegular row instead.
    Campo(*no, Tag(kIBSCBS, "pAliqEfetRegCBS-ZFM"), Variant(g.pAliqEfetRegCBS));
    Campo(*no, Tag(kIBSCBS, "vTribRegCBS-ZFM"), Variant(g.vTribRegCBS));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGTribRegular(const TgTribRegular &g)
{
    TNo no = CreateElement(QStringLiteral("gTribRegular"));
    TFisXmlNode &e = *no;
    // Uses the same code conversion as the item's CST, since both fields share one enumeration.
    // The caller has already excluded the empty value.
    Campo(e, Tag(kIBSCBS, "CSTReg"), Variant(CSTIBSCBSToStr(g.CSTReg)));
    Campo(e, Tag(kIBSCBS, "cClassTribReg"), Variant(g.cClassTribReg));
    Campo(e, Tag(kIBSCBS, "pAliqEfetRegIBSUF"), Variant(g.pAliqEfetRegIBSUF));
    Campo(e, Tag(kIBSCBS, "vTribRegIBSUF"), Variant(g.vTribRegIBSUF));
    Campo(e, Tag(kIBSCBS, "pAliqEfetRegIBSMun"), Variant(g.pAliqEfetRegIBSMun));
    Campo(e, Tag(kIBSCBS, "vTribRegIBSMun"), Variant(g.vTribRegIBSMun));
    // The plain names belong to this group; the suffixed ones are for gALCZFMCBS.
    Campo(e, Tag(kIBSCBS, "pAliqEfetRegCBS"), Variant(g.pAliqEfetRegCBS));
    Campo(e, Tag(kIBSCBS, "vTribRegCBS"), Variant(g.vTribRegCBS));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGTribCompraGov(const TgTribCompraGov &g)
{
    // Makes no test of its own: GerarGIBSCBS calls it only for a government purchase, and then all
    // three rate and value pairs go through Campo.
    TNo no = CreateElement(QStringLiteral("gTribCompraGov"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kIBSCBS, "pAliqIBSUF"), Variant(g.pAliqIBSUF));
    Campo(e, Tag(kIBSCBS, "vTribIBSUF"), Variant(g.vTribIBSUF));
    Campo(e, Tag(kIBSCBS, "pAliqIBSMun"), Variant(g.pAliqIBSMun));
    Campo(e, Tag(kIBSCBS, "vTribIBSMun"), Variant(g.vTribIBSMun));
    Campo(e, Tag(kIBSCBS, "pAliqCBS"), Variant(g.pAliqCBS));
    Campo(e, Tag(kIBSCBS, "vTribCBS"), Variant(g.vTribCBS));
    return no;
}

// gIBSCBSMono: each subgroup when one of its rates or values is given (the quantity that opens
// the standard, retention and retained subgroups does not count), then the item's totals.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarGIBSCBSMono(const TgIBSCBSMono &g)
{
    TNo no = CreateElement(QStringLiteral("gIBSCBSMono"));
    TFisXmlNode &e = *no;
    using TLinha = std::pair<const TTag &, double>;
    // The order of the lines passed in is the order of the elements written. The pairs refer to
    // rows of the constant table, which outlive the call.
    auto subgrupo = [&](const char *nome, bool comQuantidade,
                        std::initializer_list<TLinha> linhas) {
        bool valor = false;
        // With comQuantidade the first line must be the quantity, because it is skipped by
        // position. For gMonoPadrao, a quantity of 100 with zero rates and values writes nothing;
        // a quantity of 0 with vIBSMono at 5 writes all five lines.
        for (auto it = linhas.begin() + (comQuantidade ? 1 : 0); it != linhas.end(); ++it)
            valor = valor || it->second > 0;
        if (!valor)
            return;
        // The child is attached at once, so the subgroups land in the order of the calls below.
        TFisXmlNode *s = e.CreateChild(QString::fromLatin1(nome));
        for (const TLinha &l : linhas)
            Campo(*s, l.first, Variant(l.second));
    };
    const TgMonoPadrao &p = g.gMonoPadrao;
    // Here both rates come before both values; the retention, retained and deferral subgroups
    // instead keep the rate and value of each tax together. Reordering the lines would reorder the
    // XML.
    subgrupo("gMonoPadrao", true,
             {{Tag(kIBSCBSMono, "qBCMono"), p.qBCMono},
              {Tag(kIBSCBSMono, "adRemIBS"), p.adRemIBS},
              {Tag(kIBSCBSMono, "adRemCBS"), p.adRemCBS},
              {Tag(kIBSCBSMono, "vIBSMono"), p.vIBSMono},
              {Tag(kIBSCBSMono, "vCBSMono"), p.vCBSMono}});
    const TgMonoReten &r = g.gMonoReten;
    subgrupo("gMonoReten", true,
             {{Tag(kIBSCBSMono, "qBCMonoReten"), r.qBCMonoReten},
              {Tag(kIBSCBSMono, "adRemIBSReten"), r.adRemIBSReten},
              {Tag(kIBSCBSMono, "vIBSMonoReten"), r.vIBSMonoReten},
              {Tag(kIBSCBSMono, "adRemCBSReten"), r.adRemCBSReten},
              {Tag(kIBSCBSMono, "vCBSMonoReten"), r.vCBSMonoReten}});
    const TgMonoRet &a = g.gMonoRet;
    subgrupo("gMonoRet", true,
             {{Tag(kIBSCBSMono, "qBCMonoRet"), a.qBCMonoRet},
              {Tag(kIBSCBSMono, "adRemIBSRet"), a.adRemIBSRet},
              {Tag(kIBSCBSMono, "vIBSMonoRet"), a.vIBSMonoRet},
              {Tag(kIBSCBSMono, "adRemCBSRet"), a.adRemCBSRet},
              {Tag(kIBSCBSMono, "vCBSMonoRet"), a.vCBSMonoRet}});
    const TgMonoDif &d = g.gMonoDif;
    // There is no quantity in this subgroup, so every line counts. With true, pDifIBS would be
    // skipped, and a deferral given only by that percentage would be lost.
    subgrupo("gMonoDif", false,
             {{Tag(kIBSCBSMono, "pDifIBS"), d.pDifIBS},
              {Tag(kIBSCBSMono, "vIBSMonoDif"), d.vIBSMonoDif},
              {Tag(kIBSCBSMono, "pDifCBS"), d.pDifCBS},
              {Tag(kIBSCBSMono, "vCBSMonoDif"), d.vCBSMonoDif}});
    // Both totals are passed on even when no subgroup was opened. They come from the model and are
    // not summed from the subgroups.
    Campo(e, Tag(kIBSCBSMono, "vTotIBSMonoItem"), Variant(g.vTotIBSMonoItem));
    Campo(e, Tag(kIBSCBSMono, "vTotCBSMonoItem"), Variant(g.vTotCBSMonoItem));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGTransfCred(const TgTransfCred &g)
{
    TNo no = CreateElement(QStringLiteral("gTransfCred"));
    // The element is still named vIBS. The lookup name only separates this row from the one for
    // gAjusteCompet in the same table.
    Campo(*no, Tag(kIBSCBSCredito, "vIBS-Transf"), Variant(g.vIBS));
    Campo(*no, Tag(kIBSCBSCredito, "vCBS-Transf"), Variant(g.vCBS));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGAjusteCompet(const TgAjusteCompet &g)
{
    TNo no = CreateElement(QStringLiteral("gAjusteCompet"));
    // Only year and month are kept, so the day in the model has no effect.
    Campo(*no, Tag(kIBSCBSCredito, "competApur-Ajuste"), Variant(MesApuracao(g.competApur)));
    Campo(*no, Tag(kIBSCBSCredito, "vIBS-Ajuste"), Variant(g.vIBS));
    Campo(*no, Tag(kIBSCBSCredito, "vCBS-Ajuste"), Variant(g.vCBS));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGEstornoCred(const TgEstornoCred &g)
{
    // Has no test for zero, because GerarIBSCBS also calls it for debit notes of type 07, which
    // need the group whatever its values.
    TNo no = CreateElement(QStringLiteral("gEstornoCred"));
    Campo(*no, Tag(kIBSCBSCredito, "vIBSEstCred"), Variant(g.vIBSEstCred));
    Campo(*no, Tag(kIBSCBSCredito, "vCBSEstCred"), Variant(g.vCBSEstCred));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGCredPresOper(const TgCredPresOper &g)
{
    TNo no = CreateElement(QStringLiteral("gCredPresOper"));
    Campo(*no, Tag(kIBSCBSCredito, "vBCCredPres"), Variant(g.vBCCredPres));
    Campo(*no, Tag(kIBSCBSCredito, "cCredPres"), Variant(CCredPresToStr(g.cCredPres)));
    // Each tax is decided by its own percentage, so a credit value with a percentage of zero is
    // not written. Base and code stay even if neither subgroup follows.
    if (g.gIBSCredPres.pCredPres > 0)
        no->AttachChild(GerarGCredPres(g.gIBSCredPres, QStringLiteral("gIBSCredPres")));
    if (g.gCBSCredPres.pCredPres > 0)
        no->AttachChild(GerarGCredPres(g.gCBSCredPres, QStringLiteral("gCBSCredPres")));
    return no;
}

// One value: the suspended credit when there is one, the credit otherwise.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarGCredPres(const TgIBSCBSCredPres &g, const QString &nome)
{
    // The name is the only difference between the IBS and CBS credits; they share the rows, so
    // their alerts look alike too.
    TNo no = CreateElement(nome);
    Campo(*no, Tag(kIBSCBSCredito, "pCredPres"), Variant(g.pCredPres));
    // When both values are zero the second branch runs, so the required vCredPres still goes
    // through Campo. When both are positive only the suspended one is written.
    if (g.vCredPresCondSus > 0)
        Campo(*no, Tag(kIBSCBSCredito, "vCredPresCondSus"), Variant(g.vCredPresCondSus));
    else
        Campo(*no, Tag(kIBSCBSCredito, "vCredPres"), Variant(g.vCredPres));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGCredPresIBSZFM(const TCredPresIBSZFM &g)
{
    // Reached only when the item has no gCredPresOper. An unset month follows the same path as in
    // gAjusteCompet: an empty required element and an alert.
    TNo no = CreateElement(QStringLiteral("gCredPresIBSZFM"));
    Campo(*no, Tag(kIBSCBSCredito, "competApur-ZFM"), Variant(MesApuracao(g.competApur)));
    Campo(*no, Tag(kIBSCBSCredito, "tpCredPresIBSZFM"),
          Variant(TpCredPresIBSZFMToStr(g.tpCredPresIBSZFM)));
    Campo(*no, Tag(kIBSCBSCredito, "vCredPresIBSZFM"), Variant(g.vCredPresIBSZFM));
    return no;
}

// DFeReferenciado ------------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarDFeReferenciado(int item)
{
    const TDFeReferenciado &r = NFe.det.Items(item)->DFeReferenciado;
    // The key alone decides: an item number without a key is dropped. Blanks count as no key.
    if (r.chaveAcesso.trimmed().isEmpty())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("DFeReferenciado"));
    // Trimming served only the test above; the text is passed as given. A malformed key raises an
    // alert through the row's check, but the element stays in the document.
    Campo(*no, Tag(kDFeReferenciado, "chaveAcesso"), Variant(r.chaveAcesso));
    Campo(*no, Tag(kDFeReferenciado, "nItem"), Variant(r.nItem));
    return no;
}
