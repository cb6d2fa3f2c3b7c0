// TCTeXmlWriter: the normal document (infCTeNorm: cargo, documents carried, earlier documents,
// insurance, dangerous goods of 2.00, new vehicles, billing, substitution, global CT-e, linked
// multimodal services, the CT-e OS service groups) and the complement and voiding groups.

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/xml/writer/CTeXmlWriter.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"

using namespace TagsNFe;

namespace fiscte {

namespace {

// Writes the body groups of a CT-e as XML nodes, driven by constant tables that give each field
// its name, format and limits. GerarInfCTeNorm is the hub: it reads the document from the shared
// CTe object and uses Modelo, Versao, service type and transport mode to decide which group
// builders run. Builders either return a node, sometimes null when there is nothing to say, or
// append straight to a parent. The order of calls is the order of elements in the output. Content
// problems found here become alerts while writing goes on. GerarComplementoAnulacao stands apart
// and fills the complement and voiding groups.
#define ORV_CHAVE_NFE "Chave de acesso das NF-e referenciadas"
#define ORV_SERIE "Série do Documento Fiscal"
#define ORV_DEMI "Data de emissão"
#define ORV_DPREV "Data prevista de entrega"
#define ORV_SUFRAMA "Inscrição na SUFRAMA"

// Columns are element name, field id used in alerts, format, minimum and maximum length, required
// or optional, and description; some rows add a check and a separate lookup name. Code fetches
// rows by name through Tag, so row order does not affect the XML, but renaming a row breaks the
// lookups that spell it out.
constexpr TTag kTagCarga[] = {
    {"vCarga", "#254", Decimal2, 1, 15, req, "Valor total da mercadoria"},
    {"proPred", "#255", Texto, 1, 60, req, "Produto predominante"},
    {"xOutCat", "#256", Texto, 1, 30, opt, "Outras características da carga"},
    {"cUnid", "#258", Texto, 2, 2, req, "Código da unidade de medida"},
    {"tpMed", "#259", Texto, 1, 20, req, "Tipo da Medida"},
    {"qCarga", "#260", Decimal4, 1, 15, req, "Quantidade"},
    {"vCargaAverb", "#250", Decimal2, 1, 15, opt, "Valor total da mercadoria"},
};

// The monetary rows from vBC to vNF are required while nPeso is optional and has its own
// three-decimal format. The PIN length of 2 to 9 given here is separate from the registration
// check that VerificarPIN may run.
constexpr TTag kTagInfNF[] = {
    {"nRoma", "#263", Texto, 1, 20, opt, "Numero do Romaneio"},
    {"nPed", "#264", Texto, 1, 20, opt, "Numero do Pedido"},
    {"mod", "#265", Texto, 2, 2, req, "Modelo do Documento Fiscal"},
    {"serie", "#266", Texto, 1, 3, req, ORV_SERIE},
    {"nDoc", "#267", Texto, 1, 20, req, "Número da Nota Fiscal"},
    {"dEmi", "#268", Data, 10, 10, req, ORV_DEMI},
    {"vBC", "#269", Decimal2, 1, 15, req, "Valor da BC do ICMS"},
    {"vICMS", "#270", Decimal2, 1, 15, req, "Valor do ICMS"},
    {"vBCST", "#271", Decimal2, 1, 15, req, "Valor da BC do ICMS ST"},
    {"vST", "#272", Decimal2, 1, 15, req, "Valor do ICMS Substituição Tributária"},
    {"vProd", "#273", Decimal2, 1, 15, req, "Valor Total Bruto dos Produtos ou Serviços"},
    {"vNF", "#274", Decimal2, 1, 15, req, "Valor Total do DF-e"},
    {"nCFOP", "#275", Inteiro, 4, 4, req, "CFOP"},
    {"nPeso", "#276", Decimal3, 1, 15, opt, "Peso"},
    {"PIN", "#277", Texto, 2, 9, opt, ORV_SUFRAMA},
    {"dPrev", "#278", Data, 10, 10, opt, ORV_DPREV},
};

// Two rows describe the same key field under two element names. GerarInfNFe picks chNFe for the
// simplified layout and chave otherwise; GerarInfDoc also uses the chave row for infDCe, so a
// change to that row affects both groups.
constexpr TTag kTagInfNFe[] = {
    {"chave", "#298", Texto, 44, 44, req, ORV_CHAVE_NFE},
    {"chNFe", "#298", Texto, 44, 44, req, ORV_CHAVE_NFE},
    {"PIN", "#299", Texto, 2, 9, opt, ORV_SUFRAMA},
    {"dPrev", "#300", Data, 10, 10, opt, ORV_DPREV},
};

// Only tpDoc is required here; the other fields describe the document as far as its data allows,
// so they are all marked optional.
constexpr TTag kTagInfOutros[] = {
    {"tpDoc", "#320", Texto, 2, 2, req, "Tipo de documento originário"},
    {"descOutros", "#321", Texto, 1, 100, opt, "Descrição"},
    {"nDoc", "#322", Texto, 1, 20, opt, "Número do Logradouro"},
    {"dEmi", "#323", Data, 10, 10, opt, ORV_DEMI},
    {"vDocFisc", "#324", Decimal2, 1, 15, opt, "Valor do documento"},
    {"dPrev", "#325", Data, 10, 10, opt, ORV_DPREV},
};

// The element names nLacre and qtdRat each occur twice, so a last column supplies a distinct
// lookup name: nLacre-Transp and nLacre-Carga differ in field id, qtdRat and qtdRat-4.00 in
// decimal places. The lookup name serves only to find the row; the element keeps the name in the
// first column.
constexpr TTag kTagUnidades[] = {
    {"tpUnidTransp", "#280", Texto, 1, 1, req, "Tipo de Unidade de Transporte"},
    {"idUnidTransp", "#281", Texto, 1, 20, req, "Identificação da Unidade de Transporte"},
    {"nLacre", "#283", Texto, 1, 20, req, "Número dos Lacres", TVerificacao::Nenhuma,
     "nLacre-Transp"},
    {"tpUnidCarga", "#292", Texto, 1, 1, req, "Tipo de Unidade de Carga"},
    {"idUnidCarga", "#293", Texto, 1, 20, req, "Identificação da Unidade de Carga"},
    {"nLacre", "#295", Texto, 1, 20, req, "Número dos Lacres", TVerificacao::Nenhuma,
     "nLacre-Carga"},
    {"qtdRat", "#296", Decimal2, 1, 5, opt, "Quantidade Rateada"},
    {"qtdRat", "#296", Decimal3, 1, 5, opt, "Quantidade Rateada", TVerificacao::Nenhuma,
     "qtdRat-4.00"},
};

// The chCTe and chave rows share id #359 because they hold the same key under the name each layout
// version expects; GerarDocAnt chooses between them with Desde300.
constexpr TTag kTagDocAnt[] = {
    {"UF", "#349", Texto, 2, 2, req, "Sigla da UF", TVerificacao::SiglaUF},
    {"xNome", "#350", Texto, 2, 60, req, "Razão social ou Nome"},
    {"tpDoc", "#353", Texto, 2, 2, req, "Tipo do Documento Fiscal"},
    {"serie", "#354", Texto, 1, 3, req, ORV_SERIE},
    {"subser", "#355", Texto, 1, 2, opt, ORV_SERIE},
    {"nDoc", "#356", Texto, 1, 30, req, "Numero do Documento Fiscal"},
    {"dEmi", "#357", Data, 10, 10, req, ORV_DEMI},
    {"chCTe", "#359", Texto, 44, 44, req, "Chave do DFe"},
    {"chave", "#359", Texto, 44, 44, req, "Chave do DFe"},
};

// vCarga here is the value declared for the insurance and has its own id and optional flag, unlike
// the required vCarga row in kTagCarga. Keep the tables apart, since lookups rely on the name
// within one table.
constexpr TTag kTagSeg[] = {
    {"respSeg", "#361", Texto, 1, 1, req, "Responsável pelo Seguro"},
    {"xSeg", "#362", Texto, 1, 30, opt, "Nome da Seguradora"},
    {"nApol", "#363", Texto, 1, 20, opt, "Número da Apólice"},
    {"nAver", "#364", Texto, 1, 20, opt, "Número da Averbação"},
    {"vCarga", "#365", Decimal2, 1, 15, opt, "Valor da mercadoria para efeito de averbação"},
};

// Used by GerarPeri200 alone, which runs only for layouts before 3.00. Quantities are text rather
// than decimals, so they are passed on as the strings the document holds.
constexpr TTag kTagPeri200[] = {
    {"nONU", "#370", Texto, 1, 4, req, "Número ONU/UN"},
    {"xNomeAE", "#371", Texto, 1, 150, req, "Nome apropriado para embarque do produto"},
    {"xClaRisco", "#372", Texto, 1, 40, req, "Classe e Risco secundário"},
    {"grEmb", "#373", Texto, 1, 6, opt, "Grupo de Embalagem"},
    {"qTotProd", "#374", Texto, 1, 20, req, "Quantidade total por produto"},
    {"qVolTipo", "#375", Texto, 1, 60, opt, "Quantidade e tipo de volumes"},
    {"pontoFulgor", "#376", Texto, 1, 6, opt, "Ponto de Fulgor"},
};

constexpr TTag kTagVeicNovos[] = {
    {"chassi", "#378", Texto, 17, 17, req, "Número do chassi"},
    {"cCor", "#379", Texto, 1, 4, req, "Cor do Veículo"},
    {"xCor", "#380", Texto, 1, 40, req, "Descrição da Cor"},
    {"cMod", "#381", Texto, 1, 6, req, "Modelo do Veículo"},
    {"vUnit", "#382", Decimal2, 1, 15, req, "Valor Unitário do Veículo"},
    {"vFrete", "#383", Decimal2, 1, 15, req, "Frete Unitário"},
};

// Every row is optional, so an invoice or instalment may carry just some of its fields. Whether
// the groups appear at all is decided in GerarCobr, not by these flags.
constexpr TTag kTagCobr[] = {
    {"nFat", "#386", Texto, 1, 60, opt, "Número da fatura"},
    {"vOrig", "#387", Decimal2, 1, 15, opt, "Valor Original da Fatura"},
    {"vDesc", "#388", Decimal2, 1, 15, opt, "Valor do desconto"},
    {"vLiq", "#389", Decimal2, 1, 15, opt, "Valor Líquido da Fatura"},
    {"nDup", "#391", Texto, 1, 60, opt, "Número da duplicata"},
    {"dVenc", "#392", Data, 10, 10, opt, "Data de vencimento"},
    {"vDup", "#393", Decimal2, 1, 15, opt, "Valor da duplicata"},
};

// refCteAnu appears twice with different ids: the plain row serves the 3.00 layout, where the key
// sits directly in infCteSub, and refCteAnu-tomaNaoICMS serves 2.00, where it sits inside
// tomaNaoICMS.
constexpr TTag kTagSub[] = {
    {"chCte", "#395", Texto, 44, 44, req, "Chave do DFe"},
    {"refCteAnu", "#372", Texto, 44, 44, req, "Chave do DFe"},
    {"indAlteraToma", "#385", Texto, 1, 1, opt, "Indicador de alteração de Tomador"},
    {"refNFe", "#397", Texto, 44, 44, req, "Chave do DFe"},
    {"refCte", "#407", Texto, 44, 44, req, "Chave do DFe"},
    {"mod", "#401", Texto, 2, 2, req, "Modelo do Documento Fiscal"},
    {"serie", "#402", Inteiro, 1, 3, req, ORV_SERIE},
    {"subserie", "#403", Inteiro, 1, 3, opt, ORV_SERIE},
    {"nro", "#404", Inteiro, 1, 6, req, "Numero do Documento Fiscal"},
    {"valor", "#405", Decimal2, 1, 15, req, "Valor do documento"},
    {"dEmi", "#406", Data, 10, 10, req, ORV_DEMI},
    {"refCteAnu", "#409", Texto, 44, 44, req, "Chave do DFe", TVerificacao::Nenhuma,
     "refCteAnu-tomaNaoICMS"},
};

// Gathers rows for several small groups: the global CT-e, linked multimodal services, the
// cancelled CT-e reference, and the service, referenced document and GTV-e groups. Some ids
// repeat, for instance #390 and #133, so an id alone does not identify a row; the name does.
constexpr TTag kTagOutros[] = {
    {"xObs", "#387", Texto, 15, 256, req, "Observações Gerais"},
    {"chCTeMultimodal", "#390", Texto, 44, 44, req, "Chave do CT-e Multimodal"},
    {"refCTeCanc", "#133", Texto, 44, 44, opt, "Chave do DFe"},
    {"xDescServ", "#133", Texto, 1, 30, req, "Descrição do Serviço"},
    {"qCarga", "#135", Decimal4, 1, 15, req, "Quantidade de Carga"},
    {"chBPe", "#137", Texto, 44, 44, req, "Chave do BP-e"},
    {"nDoc", "#137", Texto, 1, 20, req, "Número da Nota Fiscal"},
    {"serie", "#138", Texto, 1, 3, opt, ORV_SERIE},
    {"subserie", "#139", Texto, 1, 3, opt, ORV_SERIE},
    {"dEmi", "#140", Data, 10, 10, req, ORV_DEMI},
    {"vDoc", "#141", Decimal2, 1, 15, opt, "Valor Total do DF-e"},
    {"chCTe", "#390", Texto, 44, 44, req, "Chave do DFe"},
    {"tpComp", "#212", Texto, 1, 1, req, "Tipo de Componente"},
    {"vComp", "#213", Decimal2, 1, 15, req, "Valor do Componente"},
    {"xComp", "#213", Texto, 1, 15, opt, "Descrição do Componente"},
};

// chCTe-4.00 is a lookup name for a second chCTe row whose alerts carry #383 instead of #411. The
// chave row is for complements before 3.00, and chCte, with its lower-case t, belongs to the
// voiding group.
constexpr TTag kTagCompAnu[] = {
    {"chCTe", "#411", Texto, 44, 44, req, "Chave do DFe"},
    {"chave", "#411", Texto, 44, 44, req, "Chave do DFe"},
    {"chCte", "#413", Texto, 44, 44, req, "Chave do DFe"},
    {"dEmi", "#414", Data, 10, 10, req, ORV_DEMI},
    {"chCTe", "#383", Texto, 44, 44, req, "Chave do DFe", TVerificacao::Nenhuma, "chCTe-4.00"},
};

#undef ORV_CHAVE_NFE
#undef ORV_SERIE
#undef ORV_DEMI
#undef ORV_DPREV
#undef ORV_SUFRAMA

// Gives Campo a currency amount as a floating-point Variant. The number of decimals is not fixed
// here but by the table row used with it, so the same helper serves Decimal2, Decimal3 and
// Decimal4 fields.
Variant ValorNorm(const Currency &c)
{
    return Variant(c.ToDouble());
}

// Holds the same text as ORV_CHAVE_NFE, because the macros are undefined once the tables end and
// the functions below still need the description for CampoChave.
constexpr const char *kDescChaveNFe = "Chave de acesso das NF-e referenciadas";

} // namespace

// Keys and shared pieces --------------------------------------------------------------------------

void TCTeXmlWriter::CampoChave(TFisXmlNode &pai, const TTag &t, const QString &chave,
                               const char *descricaoAlerta, const char *idAlerta,
                               const char *tagAlerta)
{
    // The prefix comes off before both the write and the check, so the two work on the same text
    // and callers may pass a key with or without it.
    const QString valor = RemoverPrefixoChave(chave);
    Campo(pai, t, Variant(valor));
    // An invalid key has already been written by this point and only adds an alert. An empty key
    // is not checked here, which leaves its handling to Campo and the row's required or optional
    // flag.
    if (!valor.isEmpty() && !VerificarChaveAcesso(valor))
        AddAlerta(QString::fromLatin1(idAlerta ? idAlerta : t.id),
                  QString::fromLatin1(tagAlerta ? tagAlerta : t.tag),
                  QString::fromUtf8(descricaoAlerta), QStringLiteral("Conteúdo inválido"));
}

// Raises an alert and changes nothing in the XML, so callers write the field themselves with the
// same row. It stays silent when ConferirInscricoes is off or when the PIN is blank, as the field
// is optional.
void TCTeXmlWriter::VerificarPIN(const TTag &t, const QString &pin)
{
    if (Opcoes().ConferirInscricoes && !pin.trimmed().isEmpty() && !VerificarInscricaoSUFRAMA(pin))
        Alerta(t, QStringLiteral("Conteúdo inválido"));
}

// Builds the cargo group and always returns a node, even with no quantities, so the caller decides
// whether the group belongs in the document.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarInfCarga(const TInfCarga &c)
{
    TNo no = CreateElement(QStringLiteral("infCarga"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagCarga, "vCarga"), ValorNorm(c.vCarga));
    Campo(e, Tag(kTagCarga, "proPred"), Variant(c.proPred));
    Campo(e, Tag(kTagCarga, "xOutCat"), Variant(c.xOutCat));
    for (const auto &q : c.infQ) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("infQ"));
        Campo(g, Tag(kTagCarga, "cUnid"), Variant(UnidMedToStr(q->cUnid)));
        Campo(g, Tag(kTagCarga, "tpMed"), Variant(q->tpMed));
        Campo(g, Tag(kTagCarga, "qCarga"), ValorNorm(q->qCarga));
    }
    // The limit is tested after the loop, so nothing is cut off: 990 entries pass quietly, while
    // 991 are all written and raise one alert. The other limits of 990 below work the same way.
    if (c.infQ.Count() > 990)
        AlertaOcorrencias("#257", "infQ", "990",
                          QStringLiteral("Informações de quantidades da Carga"));
    // vCargaAverb comes after the infQ entries, so this test cannot be moved up beside vCarga
    // without changing the element order.
    if (Desde300())
        Campo(e, Tag(kTagCarga, "vCargaAverb"), ValorNorm(c.vCargaAverb));
    return no;
}

// Appends one infUnidCarga per cargo unit. It serves both units placed directly under a document
// and units nested in a transport unit, so a change here shows up at both levels.
void TCTeXmlWriter::GerarUnidadesCarga(TFisXmlNode &pai, const TinfUnidCargaCollection &lista)
{
    // Version 4.00 takes the three-decimal row and other versions the two-decimal one, so an
    // apportioned quantity of 1.255 keeps its third decimal only in 4.00. The row is chosen once,
    // before the loop, because the version does not change between units.
    const TTag &tQtd = Versao == TVersaoCTe::ve400 ? Tag(kTagUnidades, "qtdRat-4.00")
                                                   : Tag(kTagUnidades, "qtdRat");
    for (const auto &u : lista) {
        TFisXmlNode &g = *pai.CreateChild(QStringLiteral("infUnidCarga"));
        Campo(g, Tag(kTagUnidades, "tpUnidCarga"), Variant(UnidCargaToStr(u->tpUnidCarga)));
        Campo(g, Tag(kTagUnidades, "idUnidCarga"), Variant(u->idUnidCarga));
        // Each seal gets a lacUnidCarga element of its own holding a single nLacre, rather than
        // one element listing all the seals.
        for (const auto &l : u->lacUnidCarga)
            Campo(*g.CreateChild(QStringLiteral("lacUnidCarga")), Tag(kTagUnidades, "nLacre-Carga"),
                  Variant(l->nLacre));
        Campo(g, tQtd, Variant(u->qtdRat));
    }
}

// Writes the units of one carried document. Cargo units passed in carga go directly under the
// document and come first; those belonging to a transport unit go inside that unit. Empty lists
// add no elements, so callers need no test beforehand.
void TCTeXmlWriter::GerarUnidades(TFisXmlNode &pai, const TinfUnidTranspCollection &transp,
                                  const TinfUnidCargaCollection &carga)
{
    GerarUnidadesCarga(pai, carga);
    const TTag &tQtd = Versao == TVersaoCTe::ve400 ? Tag(kTagUnidades, "qtdRat-4.00")
                                                   : Tag(kTagUnidades, "qtdRat");
    for (const auto &u : transp) {
        TFisXmlNode &g = *pai.CreateChild(QStringLiteral("infUnidTransp"));
        Campo(g, Tag(kTagUnidades, "tpUnidTransp"), Variant(UnidTranspToStr(u->tpUnidTransp)));
        Campo(g, Tag(kTagUnidades, "idUnidTransp"), Variant(u->idUnidTransp));
        for (const auto &l : u->lacUnidTransp)
            Campo(*g.CreateChild(QStringLiteral("lacUnidTransp")),
                  Tag(kTagUnidades, "nLacre-Transp"), Variant(l->nLacre));
        // The nested cargo units must come after the transport unit's seals and before its own
        // qtdRat, matching the order in which this method and GerarUnidadesCarga build each level.
        GerarUnidadesCarga(g, u->infUnidCarga);
        Campo(g, tQtd, Variant(u->qtdRat));
    }
}

// Appends one infNFe per electronic invoice. The simplificado flag changes only the name of the
// key element, chNFe instead of chave; the PIN, forecast date and units are written alike in both
// layouts. An empty list adds nothing.
void TCTeXmlWriter::GerarInfNFe(TFisXmlNode &pai, const TInfNFeCollection &lista, bool simplificado)
{
    const char *nomeChave = simplificado ? "chNFe" : "chave";
    for (const auto &n : lista) {
        TFisXmlNode &g = *pai.CreateChild(QStringLiteral("infNFe"));
        CampoChave(g, simplificado ? Tag(kTagInfNFe, "chNFe") : Tag(kTagInfNFe, "chave"), n->chave,
                   kDescChaveNFe, nullptr, nomeChave);
        const TTag &tPin = Tag(kTagInfNFe, "PIN");
        Campo(g, tPin, Variant(n->PIN));
        VerificarPIN(tPin, n->PIN);
        Campo(g, Tag(kTagInfNFe, "dPrev"), Variant(n->dPrev));
        GerarUnidades(g, n->infUnidTransp, n->infUnidCarga);
    }
    if (lista.Count() > 990)
        AlertaOcorrencias("#297", "infNFe", "990",
                          QStringLiteral("Informações da Nota Fiscal Eletrônica"));
}

// Returns null when there is neither invoice data nor an instalment, so no empty cobr is built.
// Both branches of GerarInfCTeNorm use it, but at different positions among the other groups.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarCobr(const TCobr &c)
{
    const TFat &f = c.fat;
    // One filled field is enough for fat to appear: a non-blank number or an amount above zero.
    // With a blank number, amounts of 0 and two instalments, temFat is false, yet cobr is still
    // created and holds just two dup entries.
    const bool temFat = !f.nFat.trimmed().isEmpty() || f.vOrig > Currency() ||
                        f.vDesc > Currency() || f.vLiq > Currency();
    if (!temFat && c.dup.Count() == 0)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("cobr"));
    TFisXmlNode &e = *no;
    if (temFat) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("fat"));
        Campo(g, Tag(kTagCobr, "nFat"), Variant(f.nFat));
        Campo(g, Tag(kTagCobr, "vOrig"), ValorNorm(f.vOrig));
        Campo(g, Tag(kTagCobr, "vDesc"), ValorNorm(f.vDesc));
        Campo(g, Tag(kTagCobr, "vLiq"), ValorNorm(f.vLiq));
    }
    for (const auto &d : c.dup) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("dup"));
        Campo(g, Tag(kTagCobr, "nDup"), Variant(d->nDup));
        Campo(g, Tag(kTagCobr, "dVenc"), Variant(d->dVenc));
        Campo(g, Tag(kTagCobr, "vDup"), ValorNorm(d->vDup));
    }
    return no;
}

// Returns null unless the CT-e is a substitute. The simplified substitute type is accepted too,
// although GerarInfCTeNorm returns early for it, so that type never gets here by that path.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarInfCteSub(const TInfCteSub &s)
{
    if (CTe.ide.tpCTe != TtpCTe::ctSubstituto && CTe.ide.tpCTe != TtpCTe::ctSubstCTeSimp)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("infCteSub"));
    TFisXmlNode &e = *no;
    CampoChave(e, Tag(kTagSub, "chCte"), s.chCte, kDescChaveNFe);
    // How the taker is described depends on the version. In 2.00 a filled refCteAnu is wrapped in
    // tomaNaoICMS; in 3.00 it is written directly under infCteSub. In both, a blank one leads to
    // tomaICMS instead. Version 4.00 matches neither branch and writes neither form.
    if (Versao == TVersaoCTe::ve200) {
        if (s.tomaNaoICMS.refCteAnu.trimmed().isEmpty()) {
            e.AttachChild(GerarTomaICMS(s.tomaICMS));
        } else {
            TFisXmlNode &g = *e.CreateChild(QStringLiteral("tomaNaoICMS"));
            CampoChave(g, Tag(kTagSub, "refCteAnu-tomaNaoICMS"), s.tomaNaoICMS.refCteAnu,
                       kDescChaveNFe);
        }
    } else if (Versao == TVersaoCTe::ve300) {
        if (s.refCteAnu.trimmed().isEmpty())
            e.AttachChild(GerarTomaICMS(s.tomaICMS));
        else
            CampoChave(e, Tag(kTagSub, "refCteAnu"), s.refCteAnu, "Chave do DFe");
    }
    // The indicator is written only to say yes, with the fixed text 1. For any other value the
    // element is left out rather than written as a no.
    if (Desde300() && s.indAlteraToma == TIndicador::indSim)
        Campo(e, Tag(kTagSub, "indAlteraToma"), Variant(QStringLiteral("1")));
    return no;
}

// Writes exactly one reference, chosen in a fixed order: the electronic invoice key, then the
// paper invoice, then the CT-e key. If several are filled in, the earlier one wins and the rest
// are ignored.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarTomaICMS(const TTomaICMS &t)
{
    TNo no = CreateElement(QStringLiteral("tomaICMS"));
    TFisXmlNode &e = *no;
    if (!t.refNFe.trimmed().isEmpty()) {
        CampoChave(e, Tag(kTagSub, "refNFe"), t.refNFe, kDescChaveNFe);
    } else if (!t.refNF.CNPJCPF.trimmed().isEmpty()) {
        const TRefNF &r = t.refNF;
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("refNF"));
        g.AttachChild(AddNodeCNPJCPF(QStringLiteral("#399"), QStringLiteral("#400"), r.CNPJCPF));
        Campo(g, Tag(kTagSub, "mod"), Variant(r.mod));
        Campo(g, Tag(kTagSub, "serie"), Variant(r.serie));
        Campo(g, Tag(kTagSub, "subserie"), Variant(r.subserie));
        Campo(g, Tag(kTagSub, "nro"), Variant(r.nro));
        Campo(g, Tag(kTagSub, "valor"), ValorNorm(r.valor));
        Campo(g, Tag(kTagSub, "dEmi"), Variant(r.dEmi));
    } else {
        // This is the fallback, reached without testing refCte, so an empty key also arrives here.
        // CampoChave then skips its validity check and passes the empty value to Campo with a
        // required row.
        CampoChave(e, Tag(kTagSub, "refCte"), t.refCte, kDescChaveNFe);
    }
    return no;
}

// infCTeNorm ------------------------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarInfCTeNorm()
{
    const TtpCTe tp = CTe.ide.tpCTe;
    if (tp != TtpCTe::ctNormal && tp != TtpCTe::ctSubstituto)
        return nullptr;
    const TInfCTeNorm &n = CTe.infCTeNorm;
    const TtpServ serv = CTe.ide.tpServ;
    TNo no = CreateElement(QStringLiteral("infCTeNorm"));
    TFisXmlNode &e = *no;
    if (Modelo == TModeloCTe::moCTeOS) {
        // From 3.00 on, the OS model describes a service and its referenced documents. Earlier OS
        // layouts still use the cargo, carried documents and earlier documents groups, under the
        // same service type conditions as the main branch.
        if (Desde300()) {
            e.AttachChild(GerarInfServico());
            GerarInfDocRef(e);
        } else {
            e.AttachChild(GerarInfCarga(n.infCarga));
            if (serv != TtpServ::svRedespIntermediario && serv != TtpServ::svVincMultimodal)
                e.AttachChild(GerarInfDoc());
            if (n.docAnt.emiDocAnt.Count() > 0)
                e.AttachChild(GerarDocAnt());
        }
        // Insurance is written for the OS model in every version, whereas the main branch below
        // drops it from 3.00 on.
        GerarSeg(e);
        // For OS, the transport mode group needs road transport and a service other than transport
        // of valuables. The main branch writes it unconditionally.
        if (CTe.ide.modal == TModal::mdRodoviario && serv != TtpServ::svTranspValores)
            e.AttachChild(GerarInfModal());
        // Here the substitution group comes before billing, the reverse of the main branch.
        // Merging the two branches would have to preserve this difference.
        e.AttachChild(GerarInfCteSub(n.infCteSub));
        // Only transport of valuables carries the cancelled CT-e reference. The row's id is
        // overridden with a bare # so that an invalid key is reported without a field number.
        if (serv == TtpServ::svTranspValores)
            CampoChave(e, Tag(kTagOutros, "refCTeCanc"), n.refCTeCanc, kDescChaveNFe, "#",
                       "refCTeCanc");
        e.AttachChild(GerarCobr(n.cobr));
        GerarInfGTVe(e);
        return no;
    }
    e.AttachChild(GerarInfCarga(n.infCarga));
    // Intermediate redispatch and linked multimodal services list no carried documents of their
    // own. For other services GerarInfDoc may still return null if all of its lists are empty.
    if (serv != TtpServ::svRedespIntermediario && serv != TtpServ::svVincMultimodal)
        e.AttachChild(GerarInfDoc());
    // The count has to be tested here because GerarDocAnt creates its node without checking;
    // calling it with an empty list would give a docAnt with no content.
    if (n.docAnt.emiDocAnt.Count() > 0)
        e.AttachChild(GerarDocAnt());
    if (!Desde300())
        GerarSeg(e);
    e.AttachChild(GerarInfModal());
    // Dangerous goods follow the transport mode group and exist here only for layouts before 3.00,
    // the same condition that governs insurance above.
    if (!Desde300())
        GerarPeri200(e);
    for (const auto &v : n.veicNovos) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("veicNovos"));
        Campo(g, Tag(kTagVeicNovos, "chassi"), Variant(v->chassi));
        Campo(g, Tag(kTagVeicNovos, "cCor"), Variant(v->cCor));
        Campo(g, Tag(kTagVeicNovos, "xCor"), Variant(v->xCor));
        Campo(g, Tag(kTagVeicNovos, "cMod"), Variant(v->cMod));
        Campo(g, Tag(kTagVeicNovos, "vUnit"), ValorNorm(v->vUnit));
        Campo(g, Tag(kTagVeicNovos, "vFrete"), ValorNorm(v->vFrete));
    }
    if (n.veicNovos.Count() > 990)
        AlertaOcorrencias("#377", "veicNovos", "990", QStringLiteral("Veículos Novos"));
    e.AttachChild(GerarCobr(n.cobr));
    e.AttachChild(GerarInfCteSub(n.infCteSub));
    // The global CT-e and linked multimodal groups require both the moCTe model and a layout from
    // 3.00 on; other models that reach this branch skip them.
    if (Modelo == TModeloCTe::moCTe && Desde300()) {
        // A blank note suppresses the whole infGlobalizado element, since xObs is its sole
        // content.
        if (!n.infGlobalizado.xObs.trimmed().isEmpty())
            Campo(*e.CreateChild(QStringLiteral("infGlobalizado")), Tag(kTagOutros, "xObs"),
                  Variant(n.infGlobalizado.xObs));
        const TInfCTeMultimodalCollection &vinc = n.infServVinc.infCTeMultimodal;
        if (vinc.Count() > 0) {
            TFisXmlNode &g = *e.CreateChild(QStringLiteral("infServVinc"));
            for (const auto &m : vinc)
                Campo(*g.CreateChild(QStringLiteral("infCTeMultimodal")),
                      Tag(kTagOutros, "chCTeMultimodal"), Variant(m->chCTeMultimodal));
            // The ceiling for this group is 999, not 990: a count of 1000 is the first to raise
            // the alert.
            if (vinc.Count() >= 1000)
                AlertaOcorrencias("#389", "infCTeMultimodal", "999",
                                  QStringLiteral("Informações do CT-e Multimodal"));
        }
    }
    return no;
}

// Returns null when none of the four document lists has an entry. The kinds are not exclusive
// here: if several lists are filled, all are written, in the order infNF, infNFe, infOutros,
// infDCe.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarInfDoc()
{
    const TInfDoc &d = CTe.infCTeNorm.infDoc;
    if (d.infNF.Count() == 0 && d.infNFe.Count() == 0 && d.infOutros.Count() == 0 &&
        d.infDCe.Count() == 0)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("infDoc"));
    TFisXmlNode &e = *no;
    for (const auto &nf : d.infNF) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("infNF"));
        Campo(g, Tag(kTagInfNF, "nRoma"), Variant(nf->nRoma));
        Campo(g, Tag(kTagInfNF, "nPed"), Variant(nf->nPed));
        Campo(g, Tag(kTagInfNF, "mod"), Variant(ModeloNFToStr(nf->mod)));
        Campo(g, Tag(kTagInfNF, "serie"), Variant(nf->serie));
        // The paper invoice number is reduced to its digits before writing, so 12.345 becomes
        // 12345. The nDoc of infOutros further down is passed on unchanged, as it belongs to other
        // kinds of document.
        Campo(g, Tag(kTagInfNF, "nDoc"), Variant(SomenteNumeros(nf->nDoc)));
        Campo(g, Tag(kTagInfNF, "dEmi"), Variant(nf->dEmi));
        Campo(g, Tag(kTagInfNF, "vBC"), ValorNorm(nf->vBC));
        Campo(g, Tag(kTagInfNF, "vICMS"), ValorNorm(nf->vICMS));
        Campo(g, Tag(kTagInfNF, "vBCST"), ValorNorm(nf->vBCST));
        Campo(g, Tag(kTagInfNF, "vST"), ValorNorm(nf->vST));
        Campo(g, Tag(kTagInfNF, "vProd"), ValorNorm(nf->vProd));
        Campo(g, Tag(kTagInfNF, "vNF"), ValorNorm(nf->vNF));
        Campo(g, Tag(kTagInfNF, "nCFOP"), Variant(nf->nCFOP));
        Campo(g, Tag(kTagInfNF, "nPeso"), ValorNorm(nf->nPeso));
        const TTag &tPin = Tag(kTagInfNF, "PIN");
        Campo(g, tPin, Variant(nf->PIN));
        VerificarPIN(tPin, nf->PIN);
        Campo(g, Tag(kTagInfNF, "dPrev"), Variant(nf->dPrev));
        GerarUnidades(g, nf->infUnidTransp, nf->infUnidCarga);
    }
    if (d.infNF.Count() > 990)
        AlertaOcorrencias("#262", "infNF", "990", QStringLiteral("Informações da Nota Fiscal"));
    // The false argument selects the chave element name of the full layout. The method also tests
    // the infNFe limit itself, which is why no count check follows here.
    GerarInfNFe(e, d.infNFe, false);
    for (const auto &o : d.infOutros) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("infOutros"));
        Campo(g, Tag(kTagInfOutros, "tpDoc"), Variant(ConverteTpDocOutrosParaStr(o->tpDoc)));
        Campo(g, Tag(kTagInfOutros, "descOutros"), Variant(o->descOutros));
        Campo(g, Tag(kTagInfOutros, "nDoc"), Variant(o->nDoc));
        Campo(g, Tag(kTagInfOutros, "dEmi"), Variant(o->dEmi));
        Campo(g, Tag(kTagInfOutros, "vDocFisc"), ValorNorm(o->vDocFisc));
        Campo(g, Tag(kTagInfOutros, "dPrev"), Variant(o->dPrev));
        GerarUnidades(g, o->infUnidTransp, o->infUnidCarga);
    }
    if (d.infOutros.Count() > 990)
        AlertaOcorrencias("#319", "infOutros", "990",
                          QStringLiteral("informações dos demais documentos"));
    // Each infDCe holds nothing but its key, without the PIN, forecast date or units that the
    // other carried documents have.
    for (const auto &dce : d.infDCe)
        CampoChave(*e.CreateChild(QStringLiteral("infDCe")), Tag(kTagInfNFe, "chave"), dce->chave,
                   kDescChaveNFe);
    if (d.infDCe.Count() > 990)
        AlertaOcorrencias("#297", "infDCe", "990",
                          QStringLiteral("Informações da Nota Fiscal Eletrônica"));
    return no;
}

// Nests three levels: issuer, then groups of documents, then paper or electronic entries. The
// caller must make sure that there is at least one issuer.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarDocAnt()
{
    const TEmiDocAntCollection &lista = CTe.infCTeNorm.docAnt.emiDocAnt;
    TNo no = CreateElement(QStringLiteral("docAnt"));
    for (const auto &emi : lista) {
        TFisXmlNode &g = *no->CreateChild(QStringLiteral("emiDocAnt"));
        g.AttachChild(AddNodeCNPJCPF(QStringLiteral("#346"), QStringLiteral("#347"), emi->CNPJCPF));
        // The state registration is handed over together with the issuer's UF, and is added before
        // the UF element itself. Keep this call between the CNPJ or CPF and the UF to preserve the
        // order.
        MontarIE(g, emi->IE, emi->UF);
        Campo(g, Tag(kTagDocAnt, "UF"), Variant(emi->UF));
        Campo(g, Tag(kTagDocAnt, "xNome"), Variant(emi->xNome));
        for (const auto &id : emi->idDocAnt) {
            TFisXmlNode &gi = *g.CreateChild(QStringLiteral("idDocAnt"));
            // One idDocAnt may hold both kinds; paper documents are all written first and
            // electronic ones after them. Each list has its own limit of 990, counted per idDocAnt
            // and not across the whole issuer.
            for (const auto &pap : id->idDocAntPap) {
                TFisXmlNode &gp = *gi.CreateChild(QStringLiteral("idDocAntPap"));
                Campo(gp, Tag(kTagDocAnt, "tpDoc"),
                      Variant(ConverteTpDocAnteriorParaStr(pap->tpDoc)));
                Campo(gp, Tag(kTagDocAnt, "serie"), Variant(pap->serie));
                Campo(gp, Tag(kTagDocAnt, "subser"), Variant(pap->subser));
                Campo(gp, Tag(kTagDocAnt, "nDoc"), Variant(pap->nDoc));
                Campo(gp, Tag(kTagDocAnt, "dEmi"), Variant(pap->dEmi));
            }
            if (id->idDocAntPap.Count() > 990)
                AlertaOcorrencias("#352", "idDocAntPap", "990",
                                  QStringLiteral("Documentos de transporte anterior de Papel"));
            for (const auto &ele : id->idDocAntEle) {
                TFisXmlNode &ge = *gi.CreateChild(QStringLiteral("idDocAntEle"));
                // The version decides not only the element name but also the source field: chCTe
                // from 3.00 on, chave before. Code filling the document must set the field that
                // matches its layout.
                if (Desde300())
                    CampoChave(ge, Tag(kTagDocAnt, "chCTe"), ele->chCTe,
                               "Chave de acesso do CT-e referenciado");
                else
                    CampoChave(ge, Tag(kTagDocAnt, "chave"), ele->chave,
                               "Chave de acesso do CT-e referenciado");
            }
            if (id->idDocAntEle.Count() > 990)
                AlertaOcorrencias("#358", "idDocAntEle", "990",
                                  QStringLiteral("Documentos de transporte anterior eletrônicos"));
        }
        // Each issuer may have two idDocAnt groups before an alert is raised, so a third one
        // triggers it but is still written.
        if (emi->idDocAnt.Count() > 2)
            AlertaOcorrencias("#351", "idDocAnt", "02",
                              QStringLiteral("Documentos de transporte anterior"));
    }
    if (lista.Count() > 990)
        AlertaOcorrencias("#345", "emiDocAnt", "990",
                          QStringLiteral("Emissor do documento anterior"));
    return no;
}

// Appends the seg elements directly to infCTeNorm without a wrapper. With an empty list it adds
// nothing, which lets callers invoke it without a count test.
void TCTeXmlWriter::GerarSeg(TFisXmlNode &infCTeNorm)
{
    const TSegCollection &lista = CTe.infCTeNorm.seg;
    for (const auto &s : lista) {
        TFisXmlNode &g = *infCTeNorm.CreateChild(QStringLiteral("seg"));
        Campo(g, Tag(kTagSeg, "respSeg"), Variant(ConverteRespSegParaStr(s->respSeg)));
        Campo(g, Tag(kTagSeg, "xSeg"), Variant(s->xSeg));
        Campo(g, Tag(kTagSeg, "nApol"), Variant(s->nApol));
        // The endorsement number and insured value belong to the moCTe model only. For the OS
        // model a seg ends at nApol, even if the other two fields are filled in.
        if (Modelo == TModeloCTe::moCTe) {
            Campo(g, Tag(kTagSeg, "nAver"), Variant(s->nAver));
            Campo(g, Tag(kTagSeg, "vCarga"), ValorNorm(s->vCarga));
        }
    }
    if (lista.Count() > 990)
        AlertaOcorrencias("#360", "seg", "990", QStringLiteral("Informações de seguro da carga"));
}

// Appends dangerous goods directly to infCTeNorm. It does not test the version itself, so the
// caller has to restrict it to layouts before 3.00.
void TCTeXmlWriter::GerarPeri200(TFisXmlNode &infCTeNorm)
{
    const TPeriCollection &lista = CTe.infCTeNorm.peri;
    for (const auto &p : lista) {
        TFisXmlNode &g = *infCTeNorm.CreateChild(QStringLiteral("peri"));
        Campo(g, Tag(kTagPeri200, "nONU"), Variant(p->nONU));
        Campo(g, Tag(kTagPeri200, "xNomeAE"), Variant(p->xNomeAE));
        Campo(g, Tag(kTagPeri200, "xClaRisco"), Variant(p->xClaRisco));
        Campo(g, Tag(kTagPeri200, "grEmb"), Variant(p->grEmb));
        Campo(g, Tag(kTagPeri200, "qTotProd"), Variant(p->qTotProd));
        Campo(g, Tag(kTagPeri200, "qVolTipo"), Variant(p->qVolTipo));
        Campo(g, Tag(kTagPeri200, "pontoFulgor"), Variant(p->pontoFulgor));
    }
    if (lista.Count() > 990)
        AlertaOcorrencias("#369", "peri", "990", QStringLiteral("Produtos Perigosos"));
}

// CT-e OS ---------------------------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarInfServico()
{
    const TInfServico &s = CTe.infCTeNorm.infServico;
    TNo no = CreateElement(QStringLiteral("infServico"));
    Campo(*no, Tag(kTagOutros, "xDescServ"), Variant(s.xDescServ));
    // infQ is created only for a quantity above zero, so a service without a measured quantity
    // gets no empty infQ around a zero.
    if (s.qCarga > Currency())
        Campo(*no->CreateChild(QStringLiteral("infQ")), Tag(kTagOutros, "qCarga"),
              ValorNorm(s.qCarga));
    return no;
}

// Each referenced document is identified either by its BP-e key or by the fields of a paper
// document, never both. The list may mix the two forms, as the choice is made per entry.
void TCTeXmlWriter::GerarInfDocRef(TFisXmlNode &infCTeNorm)
{
    const TinfDocRefCollection &lista = CTe.infCTeNorm.infDocRef;
    for (const auto &d : lista) {
        TFisXmlNode &g = *infCTeNorm.CreateChild(QStringLiteral("infDocRef"));
        // A filled key takes priority: the continue skips number, series, date and value, even if
        // the entry has them.
        if (!d->chBPe.isEmpty()) {
            CampoChave(g, Tag(kTagOutros, "chBPe"), d->chBPe, "Chave do BP-e");
            continue;
        }
        Campo(g, Tag(kTagOutros, "nDoc"), Variant(SomenteNumeros(d->nDoc)));
        Campo(g, Tag(kTagOutros, "serie"), Variant(d->serie));
        Campo(g, Tag(kTagOutros, "subserie"), Variant(d->subserie));
        Campo(g, Tag(kTagOutros, "dEmi"), Variant(d->dEmi));
        Campo(g, Tag(kTagOutros, "vDoc"), ValorNorm(d->vDoc));
    }
    if (lista.Count() > 990)
        AlertaOcorrencias("#136", "infDocRef", "990",
                          QStringLiteral("Informações de quantidades da Carga"));
}

// Appends the infGTVe entries, each with its key and value components. The OS branch calls it for
// every service type, so an empty list is what keeps the group out of other documents.
void TCTeXmlWriter::GerarInfGTVe(TFisXmlNode &infCTeNorm)
{
    const TinfGTVeCollection &lista = CTe.infCTeNorm.infGTVe;
    for (const auto &gtv : lista) {
        TFisXmlNode &g = *infCTeNorm.CreateChild(QStringLiteral("infGTVe"));
        Campo(g, Tag(kTagOutros, "chCTe"), Variant(gtv->chCTe));
        for (const auto &c : gtv->Comp) {
            // Components worth exactly zero are dropped before their element is created, so no
            // empty Comp is left behind. With values 10, 0 and 5, two Comp elements are written.
            if (c->vComp == Currency())
                continue;
            TFisXmlNode &gc = *g.CreateChild(QStringLiteral("Comp"));
            Campo(gc, Tag(kTagOutros, "tpComp"), Variant(ConverteTpCompGTVeParaStr(c->tpComp)));
            Campo(gc, Tag(kTagOutros, "vComp"), ValorNorm(c->vComp));
            Campo(gc, Tag(kTagOutros, "xComp"), Variant(c->xComp));
        }
        if (gtv->Comp.Count() > 990)
            AlertaOcorrencias("#211", "Comp", "990");
    }
    // Equivalent to more than 999, the limit shown in the alert: 999 entries are accepted quietly
    // and 1000 raise it.
    if (lista.Count() >= 1000)
        AlertaOcorrencias("#", "infGTVe", "999", QStringLiteral("Informações do GTVe"));
}

// Complement and voiding ------------------------------------------------------------------------

void TCTeXmlWriter::GerarComplementoAnulacao(TFisXmlNode &infCte)
{
    const TtpCTe tp = CTe.ide.tpCTe;
    // Version 4.00 reads a list and writes one infCteComp per complemented CT-e, alerting from the
    // 11th on. It returns in every case, so this version never reaches the voiding group below.
    if (Versao == TVersaoCTe::ve400) {
        if (tp != TtpCTe::ctComplemento)
            return;
        for (const auto &c : CTe.infCteCompLista)
            CampoChave(*infCte.CreateChild(QStringLiteral("infCteComp")),
                       Tag(kTagCompAnu, "chCTe-4.00"), c->chCTe, kDescChaveNFe);
        if (CTe.infCteCompLista.Count() > 10)
            AlertaOcorrencias("#382", "infCteComp", "10");
        return;
    }
    // Before 4.00 a complement refers to a single CT-e, taken from infCteComp and not from the
    // list. The element is chCTe from 3.00 on and chave earlier, but alerts name it chave in both
    // cases.
    if (tp == TtpCTe::ctComplemento)
        CampoChave(*infCte.CreateChild(QStringLiteral("infCteComp")),
                   Desde300() ? Tag(kTagCompAnu, "chCTe") : Tag(kTagCompAnu, "chave"),
                   CTe.infCteComp.chCTe, kDescChaveNFe, nullptr, "chave");
    // Voiding needs the date as well as the key of the CT-e being voided.
    if (tp == TtpCTe::ctAnulacao) {
        TFisXmlNode &g = *infCte.CreateChild(QStringLiteral("infCteAnu"));
        CampoChave(g, Tag(kTagCompAnu, "chCte"), CTe.infCteAnu.chCte, kDescChaveNFe);
        Campo(g, Tag(kTagCompAnu, "dEmi"), Variant(CTe.infCteAnu.dEmi));
    }
}

} // namespace fiscte
