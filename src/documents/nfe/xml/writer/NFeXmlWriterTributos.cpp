// TNFeXmlWriter: the item's IPI, II, PIS, COFINS and their substitution groups, ISSQN, the
// interstate destination ICMS, the returned tax, the presumed credits and the item observations.

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"

using namespace TagsNFe;

namespace {

// Writes the tax groups of one item, found by its index in NFe.det, plus its presumed credits and
// observations. Most methods return a new node, or null when the item has no such data; GerarGCred
// appends to the prod node it is given. PIS and COFINS run through GerarContribuicao, and their
// substitution groups through GerarContribuicaoST, each fed with a table of rows and a set of five
// values. The layout version and the options decide which fields and checks apply. The model is
// only read, except that GerarIPI fills in a blank cEnq. Conflicting or invalid content raises an
// alert and does not stop the writing.
constexpr TTag kIPI[] = {
    {"clEnq", "O02", Texto, 1, 5, opt, "Classe de enquadramento do IPI para Cigarros e Bebidas"},
    {"CNPJProd", "O03", Texto, 14, 14, opt,
     "CNPJ do produtor da mercadoria, quando diferente do emitente"},
    {"cSelo", "O04", Texto, 1, 60, opt, "Código do selo"},
    {"qSelo", "O05", Inteiro, 1, 12, opt, "Quantidade de selo de controle"},
    {"cEnq", "O06", Texto, 3, 3, req, "Código de Enquadramento Legal do IPI"},
    {"CST", "O09", Codigo, 2, 2, req, "Código da situação tributária"},
    {"qUnid", "O11", Decimal4, 1, 16, req,
     "Quantidade total na unidade padrão para tributação (somente para os produtos tributados "
     "por unidade)"},
    {"vUnid", "O12", Decimal4, 1, 15, req, "Valor por Unidade Tributável"},
    {"vBC", "O10", Decimal2, 1, 15, req, "Valor da BC do ICMS"},
    {"pIPI", "O13", Aliquota, 1, 7, req, "Alíquota do IPI"},
    {"vIPI", "O14", Decimal2, 1, 15, req, "Valor do Imposto sobre Produtos Industrializados"},
};

constexpr TTag kII[] = {
    {"vBC", "P02", Decimal2, 1, 15, req, "Valor da BC do ICMS"},
    {"vDespAdu", "P03", Decimal2, 1, 15, req, "Valor das despesas aduaneiras"},
    {"vII", "P04", Decimal2, 1, 15, req, "Valor do Imposto de Importação"},
    {"vIOF", "P04", Decimal2, 1, 15, req, "Valor do Imposto sobre operações Financeiras"},
};

// PIS and COFINS share the keys of their rows ("aliquota", "valor"), so one routine writes both.
constexpr TTag kPIS[] = {
    {"CST", "Q06", Codigo, 2, 2, req, "Código da situação tributária"},
    {"vBC", "Q07", Decimal2, 1, 15, req, "Valor da BC do ICMS"},
    {"pPIS", "Q08", Aliquota, 1, 7, req, "Alíquota do PIS (em percentual)", TVerificacao::Nenhuma,
     "aliquota"},
    {"qBCProd", "Q10", Decimal4, 1, 16, req, "BC da CIDE"},
    {"vAliqProd", "Q11", Decimal4, 1, 15, req, "Valor da alíquota (em reais)"},
    {"vPIS", "Q09", Decimal2, 1, 15, req, "Valor do PIS", TVerificacao::Nenhuma, "valor"},
};
// A substitution group has no CST row. Instead it ends with the row keyed "indicador", which
// GerarPISST hands over separately, as GerarPIS does with the CST.
constexpr TTag kPISST[] = {
    {"vBC", "R02", Decimal2, 1, 15, req, "Valor da BC do ICMS"},
    {"pPIS", "R03", Aliquota, 1, 7, req, "Alíquota do PIS (em percentual)", TVerificacao::Nenhuma,
     "aliquota"},
    {"qBCProd", "R04", Decimal4, 1, 16, req, "BC da CIDE"},
    {"vAliqProd", "R05", Decimal4, 1, 15, req, "Valor da alíquota (em reais)"},
    {"vPIS", "R06", Decimal2, 1, 15, req, "Valor do PIS", TVerificacao::Nenhuma, "valor"},
    {"indSomaPISST", "R07", Codigo, 1, 1, req,
     "Indica se o valor do PIS ST compõe o valor total da NF-e", TVerificacao::Nenhuma,
     "indicador"},
};
// The last text of a row is its lookup key when it must differ from the tag name: pCOFINS here and
// pPIS above are both found as "aliquota".
constexpr TTag kCOFINS[] = {
    {"CST", "S06", Codigo, 2, 2, req, "Código da situação tributária"},
    {"vBC", "S07", Decimal2, 1, 15, req, "Valor da BC do ICMS"},
    {"pCOFINS", "S08", Aliquota, 1, 7, req, "Alíquota da COFINS (em percentual)",
     TVerificacao::Nenhuma, "aliquota"},
    {"qBCProd", "S09", Decimal4, 1, 16, req, "BC da CIDE"},
    {"vAliqProd", "S10", Decimal4, 1, 15, req, "Valor da alíquota (em reais)"},
    {"vCOFINS", "S11", Decimal2, 1, 15, req, "Valor do COFINS", TVerificacao::Nenhuma, "valor"},
};
constexpr TTag kCOFINSST[] = {
    {"vBC", "T02", Decimal2, 1, 15, req, "Valor da BC do ICMS"},
    {"pCOFINS", "T03", Aliquota, 1, 7, req, "Alíquota da COFINS (em percentual)",
     TVerificacao::Nenhuma, "aliquota"},
    {"qBCProd", "T04", Decimal4, 1, 16, req, "BC da CIDE"},
    {"vAliqProd", "T05", Decimal4, 1, 15, req, "Valor da alíquota (em reais)"},
    {"vCOFINS", "T06", Decimal2, 1, 15, req, "Valor do COFINS", TVerificacao::Nenhuma, "valor"},
    {"indSomaCOFINSST", "T07", Codigo, 1, 1, req,
     "Indica se o valor da COFINS ST compõe o valor total da NF-e", TVerificacao::Nenhuma,
     "indicador"},
};

// cListServ has two rows because its format depends on the version: 3 or 4 characters such as
// "1401" before 3.10, exactly 5 such as "14.01" from then on. The key "cListServ-3.10" tells them
// apart.
constexpr TTag kISSQN[] = {
    {"vBC", "U02", Decimal2, 1, 15, req, "Valor da Base de Cálculo do ISSQN"},
    {"vAliq", "U03", Aliquota, 1, 7, req, "Alíquota"},
    {"vISSQN", "U04", Decimal2, 1, 15, req, "Valor do Imposto sobre Serviço de Qualquer Natureza"},
    {"cMunFG", "U05", Inteiro, 7, 7, req, "Código do Município FG", TVerificacao::CodigoMunicipio},
    {"cListServ", "U06", Texto, 3, 4, req, "Lista Prestação de Serviços"},
    {"cListServ", "U06", Texto, 5, 5, req, "Lista Prestação de Serviços", TVerificacao::Nenhuma,
     "cListServ-3.10"},
    {"cSitTrib", "U07", Codigo, 1, 1, req, "Código de Tributação do ISSQN"},
    {"vDeducao", "U07", Decimal2, 1, 15, opt, "Valor da Dedução"},
    {"vOutro", "U08", Decimal2, 1, 15, opt, "Valor Outras Deduções"},
    {"vDescIncond", "U09", Decimal2, 1, 15, opt, "Valor Desconto Incondicionado"},
    {"vDescCond", "U10", Decimal2, 1, 15, opt, "Valor Desconto Condicionado"},
    {"vISSRet", "U12", Decimal2, 1, 15, opt, "Valor Retenção ISS"},
    {"indISS", "U13", Codigo, 1, 1, req, "Indicador da Exigibilidade do ISS"},
    {"cServico", "U14", Texto, 1, 20, opt, "Código do Serviço"},
    {"cMun", "U15", Inteiro, 1, 7, opt, "Código IBGE do município"},
    {"cPais", "U16", Inteiro, 1, 4, opt, "Código do País"},
    {"nProcesso", "U17", Texto, 1, 30, opt, "Número do Processo"},
    {"indIncentivo", "U18", Codigo, 1, 1, req, "Indicador de Incentivo Fiscal"},
};

constexpr TTag kICMSUFDest[] = {
    {"vBCUFDest", "NA03", Decimal2, 1, 15, req, "Valor da BC do ICMS na UF do destinatário"},
    {"vBCFCPUFDest", "NA04", Decimal2, 1, 15, req, "Valor da BC do ICMS na UF do destinatário"},
    {"pFCPUFDest", "NA05", Aliquota, 1, 7, req,
     "Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza"},
    {"pICMSUFDest", "NA07", Aliquota, 1, 7, req, "Alíquota interna da UF do destinatário"},
    {"pICMSInter", "NA09", Decimal2, 1, 5, req, "Alíquota interestadual das UF envolvidas"},
    {"pICMSInterPart", "NA11", Aliquota, 1, 7, req,
     "Percentual provisório de partilha entre os Estados"},
    {"vFCPUFDest", "NA13", Decimal2, 1, 15, req,
     "Valor do ICMS realtivo ao Fundo de Combate à Pobreza"},
    {"vICMSUFDest", "NA15", Decimal2, 1, 15, req,
     "Valor do ICMS de partilha para a UF do destinatário"},
    {"vICMSUFRemet", "NA17", Decimal2, 1, 15, req,
     "Valor do ICMS de partilha para a UF do remetente"},
};

// vIPIDevol is written inside an IPI child, while pDevol sits directly under impostoDevol.
constexpr TTag kImpostoDevol[] = {
    {"pDevol", "U51", Decimal2, 1, 5, req, "Percentual da Mercadoria Devolvida"},
    {"vIPIDevol", "U61", Decimal2, 1, 15, req, "Valor do IPI Devolvido"},
};

constexpr TTag kGCred[] = {
    {"cCredPresumido", "I05h", Texto, 8, 10, req,
     "Código de Benefício Fiscal de Crédito Presumido na UF aplicado ao item"},
    {"pCredPresumido", "I05i", Aliquota, 1, 7, req, "Percentual do Crédito Presumido"},
    {"vCredPresumido", "I05j", Decimal2, 1, 15, req, "Valor do Crédito Presumido"},
};

// The observation's xCampo attribute is checked by hand (ID, tag, description); xTexto is a row.
constexpr TTag kObsCont[] = {
    {"xCampo", "VA03", Texto, 1, 20, req, "Identificação do Campo"},
    {"xTexto", "VA04", Texto, 1, 60, req, "Conteúdo do Campo"},
};
constexpr TTag kObsFisco[] = {
    {"xCampo", "VA06", Texto, 1, 20, req, "Identificação do Campo"},
    {"xTexto", "VA07", Texto, 1, 60, req, "Conteúdo do Campo"},
};

// "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>".
QString MensagemFormasConflitantes(const char *aliquota)
{
    // Only the rate tag varies between the contributions: pPIS or pCOFINS takes the place of %1.
    return QStringLiteral("As TAG <vBC> e <%1> não podem ser informadas em conjunto com as TAG "
                          "<qBCProd> e <vAliqProd>")
        .arg(QLatin1String(aliquota));
}

// The service code the list checks: the code itself before 3.10, from 3.10 the first two
// characters and the fourth and fifth ("14.01" gives 1401); 0 when it is not a number.
QString CodigoServicoConferido(const QString &cListServ, bool versao310)
{
    // mid(3, 2) skips the character at index 2, the dot. Going through a number also drops leading
    // zeros: "07.02" becomes "0702" and then 702. A code in another form, such as "7.02" from
    // 3.10, gives "7." plus "2", which is no number, so the result is "0".
    const QString codigo = versao310 ? cListServ.left(2) + cListServ.mid(3, 2) : cListServ;
    bool ok = false;
    const int numero = codigo.toInt(&ok);
    return QString::number(ok ? numero : 0);
}

} // namespace

// The values of one contribution (PIS or COFINS, or their substitution group).
struct TValoresContribuicaoNFe
{
    // The callers fill this struct by position, so the order of the fields is part of the
    // contract: base, rate, value, quantity, value per unit. All are Currency, so a swapped pair
    // would compile and put amounts under the wrong tags.
    Currency vBC;
    Currency aliquota;
    Currency valor;
    Currency qBCProd;
    Currency vAliqProd;
};

// The rows of one contribution's table (by the keys PIS and COFINS share) and the texts of its
// alert about the two forms given together.
struct TTabelaContribuicaoNFe
{
    // Being consteval, the constructor resolves the row keys at compile time and no search is left
    // for run time. The array must hold the five keys vBC, aliquota, qBCProd, vAliqProd and valor.
    template <std::size_t N>
    consteval TTabelaContribuicaoNFe(const TTag (&t)[N], const char *aliquota, const char *id,
                                     const char *tag, const char *descricao)
        : vBC(Tag(t, "vBC"))
        , aliquota(Tag(t, "aliquota"))
        , qBCProd(Tag(t, "qBCProd"))
        , vAliqProd(Tag(t, "vAliqProd"))
        , valor(Tag(t, "valor"))
        , tagAliquota(aliquota)
        , idAlerta(id)
        , tagAlerta(tag)
        , descricaoAlerta(descricao)
    {
    }
    // These are references into the array given to the constructor, not copies, so that array
    // needs static storage, as the constexpr tables above have.
    const TTag &vBC;
    const TTag &aliquota;
    const TTag &qBCProd;
    const TTag &vAliqProd;
    const TTag &valor;
    // The rate tag as it appears in the conflict message; the other texts identify the group the
    // alert is about. The description can hold accented letters and is therefore read as UTF-8,
    // the plain ID and tags as Latin-1.
    const char *tagAliquota;
    const char *idAlerta;
    const char *tagAlerta;
    const char *descricaoAlerta;
};

namespace {

// The alert names PISOutr because GerarContribuicao looks for conflicting forms only in the "other
// operations" branch; for the other codes the CST alone settles the form.
constexpr TTabelaContribuicaoNFe kTabelaPIS(kPIS, "pPIS", "Q05", "PISOutr",
                                            "Grupo PIS outras operações");
constexpr TTabelaContribuicaoNFe kTabelaCOFINS(kCOFINS, "pCOFINS", "S05", "COFINSOutr",
                                               "Grupo PIS outras operações");
constexpr TTabelaContribuicaoNFe kTabelaPISST(kPISST, "pPIS", "R01", "PISST",
                                              "Grupo PIS outras operações");
// For a substitution group the alert names the group itself, as there is no inner element per
// form.
constexpr TTabelaContribuicaoNFe kTabelaCOFINSST(kCOFINSST, "pCOFINS", "T01", "COFINSST",
                                                 "Grupo de COFINS Substituição Tributária");

} // namespace

// IPI and II ---------------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarIPI(int item)
{
    // The IPI group exists only for the NF-e; for the other model the item gets none, whatever its
    // values.
    if (!EhNFe())
        return nullptr;
    // Not const, because a blank cEnq is replaced in the model further down.
    fisnfe::TIPI &ipi = NFe.det.Items(item)->imposto.IPI;
    const QString cst = ConverteCSTIPIParaStr(ipi.CST);
    // These four codes take the IPITrib form with values; any other code takes IPINT with the CST
    // alone, and is left out entirely unless GerarIPINaoTributado is set.
    const bool tributado = ipi.CST == TCSTIpi::ipi00 || ipi.CST == TCSTIpi::ipi49 ||
                           ipi.CST == TCSTIpi::ipi50 || ipi.CST == TCSTIpi::ipi99;
    if (!Opcoes().GerarIPINaoTributado && !tributado)
        return nullptr;
    const Currency zero;
    // CST 00 with no code and no amounts is taken as an item without IPI. The test relies on cEnq
    // still being blank, so it must stay ahead of the 999 default. With CST 50 and the same zeros
    // the group is written.
    if (ipi.cEnq.trimmed().isEmpty() && ipi.CST == TCSTIpi::ipi00 && ipi.vBC == zero &&
        ipi.qUnid == zero && ipi.vUnid == zero && ipi.pIPI == zero && ipi.vIPI == zero)
        return nullptr;
    // The general code; kept in the model.
    if (ipi.cEnq.trimmed().isEmpty())
        ipi.cEnq = QStringLiteral("999");

    TNo no = CreateElement(QStringLiteral("IPI"));
    // clEnq is left out from layout 4.00 on.
    if (!Desde(4.00))
        Campo(*no, Tag(kIPI, "clEnq"), Variant(ipi.clEnq));
    Campo(*no, Tag(kIPI, "CNPJProd"), Variant(ipi.CNPJProd));
    Campo(*no, Tag(kIPI, "cSelo"), Variant(ipi.cSelo));
    Campo(*no, Tag(kIPI, "qSelo"), Variant(ipi.qSelo));
    Campo(*no, Tag(kIPI, "cEnq"), Variant(ipi.cEnq));
    // The untaxed form ends here: inside IPINT there is nothing but the CST.
    if (!tributado) {
        TFisXmlNode *nt = no->CreateChild(QStringLiteral("IPINT"));
        Campo(*nt, Tag(kIPI, "CST"), Variant(cst));
        return no;
    }
    // Each sum asks whether at least one of the two fields is filled: a rate of 5 with a base of 0
    // gives 5, so the rate form counts as given.
    const bool porAliquota = Positivo(ipi.pIPI + ipi.vBC);
    const bool porQuantidade = Positivo(ipi.vUnid + ipi.qUnid);
    // Both forms given is reported, yet one is still written: the quantity form wins below and vBC
    // and pIPI are dropped.
    if (porAliquota && porQuantidade)
        AddAlerta(QStringLiteral("O07"), QStringLiteral("IPITrib"),
                  QStringLiteral("IPI Tributável"),
                  QStringLiteral("As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com "
                                 "as TAG <qUnid> e <vUnid>"));
    TFisXmlNode *trib = no->CreateChild(QStringLiteral("IPITrib"));
    Campo(*trib, Tag(kIPI, "CST"), Variant(cst));
    // With neither form filled, the else branch writes the rate form with zeros, so IPITrib has a
    // complete set of fields.
    if (porQuantidade) {
        Campo(*trib, Tag(kIPI, "qUnid"), Valor(ipi.qUnid));
        Campo(*trib, Tag(kIPI, "vUnid"), Valor(ipi.vUnid));
    } else {
        Campo(*trib, Tag(kIPI, "vBC"), Valor(ipi.vBC));
        Campo(*trib, Tag(kIPI, "pIPI"), Valor(ipi.pIPI));
    }
    Campo(*trib, Tag(kIPI, "vIPI"), Valor(ipi.vIPI));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarII(int item)
{
    // The whole item is needed, not just its II, because the CFOP of the product takes part in the
    // decision. With CFOP 3102 and all amounts zero the group is written with zeros; with 5102 it
    // is not.
    const TDetCollectionItem &det = *NFe.det.Items(item);
    const TII &ii = det.imposto.II;
    // An import (CFOP starting with 3) always carries the group.
    if (!AlgumPositivo({ii.vBC, ii.vDespAdu, ii.vII, ii.vIOF}) &&
        !det.prod.CFOP.trimmed().startsWith(u'3'))
        return nullptr;
    TNo no = CreateElement(QStringLiteral("II"));
    Campo(*no, Tag(kII, "vBC"), Valor(ii.vBC));
    Campo(*no, Tag(kII, "vDespAdu"), Valor(ii.vDespAdu));
    Campo(*no, Tag(kII, "vII"), Valor(ii.vII));
    Campo(*no, Tag(kII, "vIOF"), Valor(ii.vIOF));
    return no;
}

// PIS and COFINS ----------------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarPIS(int item)
{
    const TPIS &p = NFe.det.Items(item)->imposto.PIS;
    // The values go in the order of TValoresContribuicaoNFe, where the tax amount comes third,
    // before the quantity pair.
    return GerarContribuicao(QStringLiteral("PIS"), kTabelaPIS, Tag(kPIS, "CST"),
                             CSTPisToStr(p.CST), {p.vBC, p.pPIS, p.vPIS, p.qBCProd, p.vAliqProd});
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarCOFINS(int item)
{
    const TCOFINS &c = NFe.det.Items(item)->imposto.COFINS;
    return GerarContribuicao(QStringLiteral("COFINS"), kTabelaCOFINS, Tag(kCOFINS, "CST"),
                             CSTCofinsToStr(c.CST),
                             {c.vBC, c.pCOFINS, c.vCOFINS, c.qBCProd, c.vAliqProd});
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarPISST(int item)
{
    const TPISST &p = NFe.det.Items(item)->imposto.PISST;
    // The indicator is passed as text, already converted; GerarContribuicaoST leaves it out when
    // it is empty.
    return GerarContribuicaoST(QStringLiteral("PISST"), kTabelaPISST, Tag(kPISST, "indicador"),
                               ConverteIndSomaPISSTParaStr(p.indSomaPISST),
                               {p.vBC, p.pPIS, p.vPIS, p.qBCProd, p.vAliqProd});
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarCOFINSST(int item)
{
    const TCOFINSST &c = NFe.det.Items(item)->imposto.COFINSST;
    return GerarContribuicaoST(QStringLiteral("COFINSST"), kTabelaCOFINSST,
                               Tag(kCOFINSST, "indicador"),
                               ConverteIndSomaCOFINSSTParaStr(c.indSomaCOFINSST),
                               {c.vBC, c.pCOFINS, c.vCOFINS, c.qBCProd, c.vAliqProd});
}

// The contribution's group and its form by CST: "01" and "02" by rate, "03" by quantity, "04" to
// "09" not taxed, every code from "49" other operations (by quantity when one is given).
TNFeXmlWriter::TNo TNFeXmlWriter::GerarContribuicao(const QString &grupo,
                                                    const TTabelaContribuicaoNFe &t,
                                                    const TTag &tagCST, const QString &cst,
                                                    const TValoresContribuicaoNFe &v)
{
    // toInt gives 0 for a text that is not a number, and 0 falls into the rate form below.
    const int codigo = cst.toInt();
    const bool naoTributado = codigo >= 4 && codigo <= 9;
    // In the test that follows, an NFC-e item with CST 01 and all five values at zero gets no
    // group, while the same item with CST 07, 49 or 99 does. An NF-e item never leaves at that
    // point.
    const Currency zero;
    // An NFC-e item without values gets the group only for the codes that need no values.
    if (!EhNFe() && v.vBC == zero && v.aliquota == zero && v.valor == zero && v.qBCProd == zero &&
        v.vAliqProd == zero && !naoTributado && codigo != 49 && codigo != 99)
        return nullptr;

    TNo no = CreateElement(grupo);
    QString forma;
    bool porQuantidade = false;
    // The form's suffix is joined to the group name to make the inner element: "PIS" and "Aliq"
    // give PISAliq, "COFINS" and "Outr" give COFINSOutr.
    if (codigo <= 2) {
        forma = QStringLiteral("Aliq");
    } else if (codigo == 3) {
        forma = QStringLiteral("Qtde");
        porQuantidade = true;
    } else if (naoTributado) {
        forma = QStringLiteral("NT");
    } else {
        forma = QStringLiteral("Outr");
        // Only in this branch do the values choose the form. A quantity or a value per unit above
        // zero selects the quantity form; otherwise the rate form is used, even with everything at
        // zero.
        porQuantidade = Positivo(v.vAliqProd + v.qBCProd);
        // With vBC 100 and qBCProd 10 both sums are positive: the alert is raised, and then only
        // the quantity pair is written.
        if (porQuantidade && Positivo(v.aliquota + v.vBC))
            AddAlerta(QString::fromLatin1(t.idAlerta), QString::fromLatin1(t.tagAlerta),
                      QString::fromUtf8(t.descricaoAlerta),
                      MensagemFormasConflitantes(t.tagAliquota));
    }
    TFisXmlNode &f = *no->CreateChild(grupo + forma);
    Campo(f, tagCST, Variant(cst));
    if (naoTributado)
        return no;
    // For the codes 01 to 03 the form is fixed, so values of the other form are ignored without an
    // alert: a quantity given with CST 01 does not appear.
    if (porQuantidade) {
        Campo(f, t.qBCProd, Valor(v.qBCProd));
        Campo(f, t.vAliqProd, Valor(v.vAliqProd));
    } else {
        Campo(f, t.vBC, Valor(v.vBC));
        Campo(f, t.aliquota, Valor(v.aliquota));
    }
    Campo(f, t.valor, Valor(v.valor));
    return no;
}

// The substitution group: by rate or by quantity; both given, the quantity form wins (after an
// alert); only the value, nothing.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarContribuicaoST(const QString &grupo,
                                                      const TTabelaContribuicaoNFe &t,
                                                      const TTag &tagIndicador,
                                                      const QString &indicador,
                                                      const TValoresContribuicaoNFe &v)
{
    // valor takes part in this test but not in the two flags below. An item with only valor filled
    // therefore passes here, finds both flags false and ends with the null porTaxa.
    if (!AlgumPositivo({v.vBC, v.aliquota, v.qBCProd, v.vAliqProd, v.valor}))
        return nullptr;
    const bool porAliquota = Positivo(v.aliquota + v.vBC);
    const bool porQuantidade = Positivo(v.vAliqProd + v.qBCProd);
    if (porAliquota && porQuantidade)
        AddAlerta(QString::fromLatin1(t.idAlerta), QString::fromLatin1(t.tagAlerta),
                  QString::fromUtf8(t.descricaoAlerta), MensagemFormasConflitantes(t.tagAliquota));
    // Builds the complete group in one of its two forms; the tax value, and from 4.00 a non-empty
    // indicator, close both of them.
    auto montar = [&](bool quantidade) {
        TNo no = CreateElement(grupo);
        if (quantidade) {
            Campo(*no, t.qBCProd, Valor(v.qBCProd));
            Campo(*no, t.vAliqProd, Valor(v.vAliqProd));
        } else {
            Campo(*no, t.vBC, Valor(v.vBC));
            Campo(*no, t.aliquota, Valor(v.aliquota));
        }
        Campo(*no, t.valor, Valor(v.valor));
        if (Desde(4.00) && !indicador.isEmpty())
            Campo(*no, tagIndicador, Variant(indicador));
        return no;
    };
    // When both forms are given, the rate node is built first and then discarded in favour of the
    // quantity one. Campo has by then run over the rate fields as well, although that node is not
    // returned.
    TNo porTaxa = porAliquota ? montar(false) : nullptr;
    if (porQuantidade)
        return montar(true);
    return porTaxa;
}

// ISSQN, ICMSUFDest, impostoDevol ---------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarISSQN(int item)
{
    const TISSQN &s = NFe.det.Items(item)->imposto.ISSQN;
    // A city code or a service code is enough to create the group, even with base, rate and tax at
    // zero.
    if (!AlgumPositivo({s.vBC, s.vAliq, s.vISSQN}) && s.cMunFG <= 0 &&
        s.cListServ.trimmed().isEmpty())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("ISSQN"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kISSQN, "vBC"), Valor(s.vBC));
    Campo(e, Tag(kISSQN, "vAliq"), Valor(s.vAliq));
    Campo(e, Tag(kISSQN, "vISSQN"), Valor(s.vISSQN));
    Campo(e, Tag(kISSQN, "cMunFG"), Variant(s.cMunFG));
    // The chosen row serves both the field and the alert below, so both follow the same version.
    const TTag &tListServ = Versao310 ? Tag(kISSQN, "cListServ-3.10") : Tag(kISSQN, "cListServ");
    Campo(e, tListServ, Variant(s.cListServ));
    // The option turns the list check on, and a blank code skips it. The code is first brought to
    // its numeric form, since the written text may contain a dot; a rejected code stays in the
    // XML.
    if (Opcoes().ConferirCodigoServico && !s.cListServ.trimmed().isEmpty() &&
        !VerificarItemListaServico(CodigoServicoConferido(s.cListServ, Versao310)))
        Alerta(tListServ, QStringLiteral("Conteúdo inválido"));
    // cSitTrib exists only in layouts from 2.00 up to, but not including, 3.00.
    if (Desde(2.00) && !Desde(3.00))
        Campo(e, Tag(kISSQN, "cSitTrib"),
              Variant(ConverteSituacaoTributariaISSQNParaStr(s.cSitTrib)));
    // Everything after this point belongs to the 3.10 layout; earlier ones end with the fields
    // above.
    if (!Versao310)
        return no;
    Campo(e, Tag(kISSQN, "vDeducao"), Valor(s.vDeducao));
    Campo(e, Tag(kISSQN, "vOutro"), Valor(s.vOutro));
    Campo(e, Tag(kISSQN, "vDescIncond"), Valor(s.vDescIncond));
    Campo(e, Tag(kISSQN, "vDescCond"), Valor(s.vDescCond));
    Campo(e, Tag(kISSQN, "vISSRet"), Valor(s.vISSRet));
    Campo(e, Tag(kISSQN, "indISS"), Variant(ConverteIndISSParaStr(s.indISS)));
    Campo(e, Tag(kISSQN, "cServico"), Variant(s.cServico));
    Campo(e, Tag(kISSQN, "cMun"), Variant(s.cMun));
    Campo(e, Tag(kISSQN, "cPais"), Variant(s.cPais));
    Campo(e, Tag(kISSQN, "nProcesso"), Variant(s.nProcesso));
    Campo(e, Tag(kISSQN, "indIncentivo"), Variant(IndIncentivoToStr(s.indIncentivo)));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarICMSUFDest(int item)
{
    // There is no test for empty values: a node is returned even when they are all zero, so this
    // should be called only for an item that is to carry the group.
    const TICMSUFDest &d = NFe.det.Items(item)->imposto.ICMSUFDest;
    TNo no = CreateElement(QStringLiteral("ICMSUFDest"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kICMSUFDest, "vBCUFDest"), Valor(d.vBCUFDest));
    // The separate base for the poverty fund comes in with 4.00 and has its place right after
    // vBCUFDest.
    if (Desde(4.00))
        Campo(e, Tag(kICMSUFDest, "vBCFCPUFDest"), Valor(d.vBCFCPUFDest));
    Campo(e, Tag(kICMSUFDest, "pFCPUFDest"), Valor(d.pFCPUFDest));
    Campo(e, Tag(kICMSUFDest, "pICMSUFDest"), Valor(d.pICMSUFDest));
    Campo(e, Tag(kICMSUFDest, "pICMSInter"), Valor(d.pICMSInter));
    Campo(e, Tag(kICMSUFDest, "pICMSInterPart"), Valor(d.pICMSInterPart));
    Campo(e, Tag(kICMSUFDest, "vFCPUFDest"), Valor(d.vFCPUFDest));
    Campo(e, Tag(kICMSUFDest, "vICMSUFDest"), Valor(d.vICMSUFDest));
    Campo(e, Tag(kICMSUFDest, "vICMSUFRemet"), Valor(d.vICMSUFRemet));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarImpostoDevol(int item)
{
    // Both values are stored on the item itself, not under imposto. As with ICMSUFDest, the node
    // is returned even when they are zero.
    const TDetCollectionItem &det = *NFe.det.Items(item);
    TNo no = CreateElement(QStringLiteral("impostoDevol"));
    Campo(*no, Tag(kImpostoDevol, "pDevol"), Valor(det.pDevol));
    TFisXmlNode *ipi = no->CreateChild(QStringLiteral("IPI"));
    Campo(*ipi, Tag(kImpostoDevol, "vIPIDevol"), Valor(det.vIPIDevol));
    return no;
}

// gCred and obsItem -------------------------------------------------------------------------------

void TNFeXmlWriter::GerarGCred(TFisXmlNode &prod, int item)
{
    const TCredPresumidoCollection &lista = NFe.det.Items(item)->prod.gCred;
    for (const auto &c : lista) {
        // AttachChild hands back the attached child, and the fields are then written through that
        // pointer into the node already inside prod.
        TFisXmlNode *e = prod.AttachChild(CreateElement(QStringLiteral("gCred")));
        Campo(*e, Tag(kGCred, "cCredPresumido"), Variant(c->cCredPresumido));
        Campo(*e, Tag(kGCred, "pCredPresumido"), Variant(c->pCredPresumido));
        Campo(*e, Tag(kGCred, "vCredPresumido"), Variant(c->vCredPresumido));
    }
    // The limit does not cut the list: a fifth credit is written like the others and the alert
    // comes afterwards.
    if (lista.Count() > 4)
        AlertaOcorrencias(QStringLiteral("I05g"), QStringLiteral("gCred"), 4,
                          QStringLiteral("Quantidade de Documento Fiscal"));
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarObsItem(int item)
{
    const TDetCollectionItem &det = *NFe.det.Items(item);
    // Only the texts decide. An observation with xCampo but no xTexto is dropped, while a text
    // made of blanks counts as given because nothing is trimmed here.
    if (det.obsCont.xTexto.isEmpty() && det.obsFisco.xTexto.isEmpty())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("obsItem"));
    // Each observation is tested again on its own, as one of the two may be missing; obsCont comes
    // before obsFisco.
    if (!det.obsCont.xTexto.isEmpty())
        GerarObservacao(*no, QStringLiteral("obsCont"), det.obsCont.xCampo, det.obsCont.xTexto,
                        Tag(kObsCont, "xCampo"), Tag(kObsCont, "xTexto"));
    if (!det.obsFisco.xTexto.isEmpty())
        GerarObservacao(*no, QStringLiteral("obsFisco"), det.obsFisco.xCampo, det.obsFisco.xTexto,
                        Tag(kObsFisco, "xCampo"), Tag(kObsFisco, "xTexto"));
    return no;
}
