// TNFeXmlWriter: the closing groups of infNFe (infAdic, exporta, compra, cana, infRespTec), the
// authorisation protocol of nfeProc (protNFe) and the government purchase of ide (gCompraGov).

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"

using namespace TagsNFe;

namespace {

// Turns the closing data of NFe into XML groups. The methods that return a TNo build a detached
// node for the caller to attach, and give nullptr when their source is empty, except GerarProtNFe,
// which builds its node every time. The others write repeated children straight into the parent
// they receive. Besides NFe, the code reads the writer's Versao310, IdCSRT, CSRT and ChaveNFe,
// which must be set beforehand. xCampo and xTexto appear twice in this table, so they are looked
// up by the longer key at the end of the entry.
constexpr TTag kInfAdic[] = {
    {"infAdFisco", "Z02", Texto, 1, 2000, opt, "Informações adicionais de interesse do Fisco"},
    {"infCpl", "Z03", Texto, 1, 5000, opt,
     "Informações complementares de interesse do Contribuinte"},
    {"xCampo", "Z05", Texto, 1, 20, req, "Identificação do Campo", TVerificacao::Nenhuma,
     "xCampo-Cont"},
    {"xTexto", "Z06", Texto, 1, 60, req, "Conteúdo do Campo", TVerificacao::Nenhuma, "xTexto-Cont"},
    {"xCampo", "Z08", Texto, 1, 20, req, "Identificação do Campo", TVerificacao::Nenhuma,
     "xCampo-Fisco"},
    {"xTexto", "Z09", Texto, 1, 60, req, "Conteúdo do Campo", TVerificacao::Nenhuma,
     "xTexto-Fisco"},
    {"nProc", "Z11", Texto, 1, 60, req, "Identificador do processo ou ato concessório"},
    {"indProc", "Z12", Codigo, 1, 1, req, "Indicador da origem do processo"},
    {"tpAto", "Z13", Codigo, 2, 2, opt, "Tipo do Ato Concessório"},
};

// Holds two alternative pairs of UF and place; GerarExporta uses one pair or the other according
// to Versao310, never both.
constexpr TTag kExporta[] = {
    {"UFEmbarq", "ZA02", Texto, 2, 2, req, "Sigla da UF onde ocorrerá o embarque dos produtos"},
    {"xLocEmbarq", "ZA03", Texto, 1, 60, req, "Local onde ocorrerá o embarque dos produtos"},
    {"UFSaidaPais", "ZA02", Texto, 2, 2, req, "Sigla da UF onde ocorrerá o embarque dos produtos"},
    {"xLocExporta", "ZA03", Texto, 1, 60, req, "Local onde ocorrerá o embarque dos produtos"},
    {"xLocDespacho", "ZA04", Texto, 1, 60, opt, "Local de Despacho"},
};

constexpr TTag kCompra[] = {
    {"xNEmp", "ZB02", Texto, 1, 22, opt, "Nota de Empenho"},
    {"xPed", "ZB03", Texto, 1, 60, opt, "Pedido"},
    {"xCont", "ZB04", Texto, 1, 60, opt, "Contrato"},
};

// One flat table for three levels: qtde belongs to forDia, xDed and vDed to deduc, and the rest to
// cana itself.
constexpr TTag kCana[] = {
    {"safra", "ZC02", Texto, 4, 9, opt, "Identificação da safra"},
    {"ref", "ZC03", Texto, 4, 9, opt, "Mês e ano de referência"},
    {"qtde", "ZC06", Decimal10, 11, 21, req, "Quantidade"},
    {"qTotMes", "ZC07", Decimal10, 1, 21, req, "Quantidade Total do Mês"},
    {"qTotAnt", "ZC08", Decimal10, 1, 21, req, "Quantidade Total Anterior"},
    {"qTotGer", "ZC09", Decimal10, 1, 21, req, "Quantidade Total Geral"},
    {"xDed", "ZC11", Texto, 1, 60, req, "Descrição da Dedução"},
    {"vDed", "ZC12", Decimal2, 1, 15, req, "Valor da Dedução"},
    {"vFor", "ZC13", Decimal2, 1, 15, req, "Valor dos Fornecimentos"},
    {"vTotDed", "ZC14", Decimal2, 1, 15, req, "Valor Total da Dedução"},
    {"vLiqFor", "ZC15", Decimal2, 1, 15, req, "Valor Líquido dos Fornecimentos"},
};

// idCSRT and hashCSRT are marked required, but that applies only once GerarInfRespTec decides to
// write them.
constexpr TTag kInfRespTec[] = {
    {"xContato", "#083", Texto, 2, 60, req, "Nome da pessoa a ser contatada"},
    {"email", "#084", Texto, 6, 60, req, "Endereço de E-mail"},
    {"fone", "#085", Texto, 7, 12, req, "Telefone"},
    {"idCSRT", "#086", Inteiro, 2, 2, req,
     "Identificador do código de segurança do responsável técnico"},
    {"hashCSRT", "#087", Texto, 28, 28, req,
     "Hash do token do código de segurança do responsável técnico"},
};

// refDFeAnt may be written several times from this single entry, one for each earlier document.
constexpr TTag kGCompraGov[] = {
    {"tpEnteGov", "BB02", Codigo, 1, 1, req, "Tipo de Ente governamental"},
    {"pRedutor", "BB03", Decimal4, 1, 7, req,
     "Percentual de redução de aliquota em compra governamental"},
    {"tpOperGov", "BB04", Codigo, 1, 1, req, "Tipo de Operação com o ente governamental"},
    {"refDFeAnt", "BB05", Texto, 44, 44, req, "Chave de acesso do documento fiscal anterior"},
};

} // namespace

// infAdic ----------------------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarInfAdic()
{
    const TInfAdic &a = NFe.infAdic;
    // Texts made of blanks count as empty, but a single entry in any of the three lists is enough
    // to create the group.
    if (a.infAdFisco.trimmed().isEmpty() && a.infCpl.trimmed().isEmpty() &&
        a.obsCont.Count() == 0 && a.obsFisco.Count() == 0 && a.procRef.Count() == 0)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("infAdic"));
    Campo(*no, Tag(kInfAdic, "infAdFisco"), Variant(a.infAdFisco));
    Campo(*no, Tag(kInfAdic, "infCpl"), Variant(a.infCpl));
    // The three lists must follow the two texts in this order, which is that of their ids: Z04,
    // Z07, Z10.
    GerarObsCont(*no);
    GerarObsFisco(*no);
    GerarProcRef(*no);
    return no;
}

// One observation with its xCampo attribute as given (checked on its trimmed text) and xTexto.
void TNFeXmlWriter::GerarObservacao(TFisXmlNode &pai, const QString &nome, const QString &xCampo,
                                    const QString &xTexto, const TTag &tCampo, const TTag &tTexto)
{
    TFisXmlNode *e = pai.CreateChild(nome);
    // An attribute does not pass through Campo, so the checks on size and presence are made by
    // hand below. The value is written before them, and an alert does not remove it.
    e->PutAttribute(QStringLiteral("xCampo"), xCampo);
    // Trimming affects the check only. "  ABC  " is measured as 3 characters but keeps its blanks
    // in the XML; 20 characters pass and 21 raise the alert.
    const QString campo = xCampo.trimmed();
    if (campo.size() > tCampo.max)
        Alerta(tCampo, QStringLiteral("Tamanho maior que o máximo permitido"));
    else if (campo.isEmpty())
        Alerta(tCampo, QStringLiteral("Nenhum valor informado"));
    Campo(*e, tTexto, Variant(xTexto));
}

void TNFeXmlWriter::GerarObsCont(TFisXmlNode &infAdic)
{
    const TobsContCollection &lista = NFe.infAdic.obsCont;
    // The alert does not cut the list: with 11 observations there is one alert and all 11 are
    // written.
    if (lista.Count() > 10)
        AlertaOcorrencias(QStringLiteral("Z04"), QStringLiteral("obsCont"), 10,
                          QStringLiteral("Observações de interesse do Contribuite"));
    // The -Cont keys pick the entries with ids Z05 and Z06, so that alerts point to the taxpayer's
    // fields and not to those of the tax authority.
    for (const auto &o : lista)
        GerarObservacao(infAdic, QStringLiteral("obsCont"), o->xCampo, o->xTexto,
                        Tag(kInfAdic, "xCampo-Cont"), Tag(kInfAdic, "xTexto-Cont"));
}

void TNFeXmlWriter::GerarObsFisco(TFisXmlNode &infAdic)
{
    const TobsFiscoCollection &lista = NFe.infAdic.obsFisco;
    if (lista.Count() > 10)
        AlertaOcorrencias(QStringLiteral("Z07"), QStringLiteral("obsFisco"), 10,
                          QStringLiteral("Observações de interesse do Fisco"));
    // Same path as obsCont, with the -Fisco keys leading to ids Z08 and Z09.
    for (const auto &o : lista)
        GerarObservacao(infAdic, QStringLiteral("obsFisco"), o->xCampo, o->xTexto,
                        Tag(kInfAdic, "xCampo-Fisco"), Tag(kInfAdic, "xTexto-Fisco"));
}

void TNFeXmlWriter::GerarProcRef(TFisXmlNode &infAdic)
{
    const TprocRefCollection &lista = NFe.infAdic.procRef;
    for (const auto &p : lista) {
        TFisXmlNode *e = infAdic.CreateChild(QStringLiteral("procRef"));
        Campo(*e, Tag(kInfAdic, "nProc"), Variant(p->nProc));
        Campo(*e, Tag(kInfAdic, "indProc"), Variant(ConverteIndProcParaStr(p->indProc)));
        // tpAtoNenhum means no type was given; the element is optional and is left out.
        if (p->tpAto != TtpAto::tpAtoNenhum)
            Campo(*e, Tag(kInfAdic, "tpAto"), Variant(ConverteTpAtoParaStr(p->tpAto)));
    }
    // Checked after the loop, unlike the two lists above, so this alert comes after any raised by
    // the fields of the entries.
    if (lista.Count() > 100)
        AlertaOcorrencias(QStringLiteral("Z10"), QStringLiteral("procRef"), 100,
                          QStringLiteral("Observações de interesse do Fisco"));
}

// exporta, compra, cana ---------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarExporta()
{
    const TExporta &x = NFe.exporta;
    const bool v310 = Versao310;
    // Both are references to fields of NFe.exporta, not copies. The pair not chosen is ignored,
    // even when it is the only one filled.
    const QString &uf = v310 ? x.UFSaidaPais : x.UFEmbarq;
    const QString &local = v310 ? x.xLocExporta : x.xLocEmbarq;
    // The joined text is empty only when both parts are blank, so either the UF or the place is
    // enough to create the group. xLocDespacho does not take part in this decision.
    if ((uf.trimmed() + local.trimmed()).isEmpty())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("exporta"));
    // Kept in a variable because the alert below must name the same entry the value was written
    // with.
    const TTag &tUF = v310 ? Tag(kExporta, "UFSaidaPais") : Tag(kExporta, "UFEmbarq");
    Campo(*no, tUF, Variant(uf));
    // Runs even when only the place was given, so a blank UF is tested too. The element is already
    // written by then: a bad UF gives an alert and stays in the XML.
    if (!VerificarSiglaUF(uf))
        Alerta(tUF, QStringLiteral("Conteúdo inválido"));
    Campo(*no, v310 ? Tag(kExporta, "xLocExporta") : Tag(kExporta, "xLocEmbarq"), Variant(local));
    if (v310)
        Campo(*no, Tag(kExporta, "xLocDespacho"), Variant(x.xLocDespacho));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarCompra()
{
    const TCompra &c = NFe.compra;
    // Any one of the three texts is enough; blanks alone do not count.
    if ((c.xNEmp.trimmed() + c.xPed.trimmed() + c.xCont.trimmed()).isEmpty())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("compra"));
    Campo(*no, Tag(kCompra, "xNEmp"), Variant(c.xNEmp));
    Campo(*no, Tag(kCompra, "xPed"), Variant(c.xPed));
    Campo(*no, Tag(kCompra, "xCont"), Variant(c.xCont));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarCana()
{
    const Tcana &c = NFe.cana;
    // The totals are not looked at: with no harvest, reference, daily supply or deduction, the
    // group is omitted even if totals are filled in.
    if (c.safra.trimmed().isEmpty() && c.ref.trimmed().isEmpty() && c.forDia.Count() == 0 &&
        c.deduc.Count() == 0)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("cana"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kCana, "safra"), Variant(c.safra));
    Campo(e, Tag(kCana, "ref"), Variant(c.ref));
    // The daily supplies go between ref and the quantity totals, and the deductions between those
    // totals and the values, following the ids from ZC02 to ZC15.
    GerarForDia(e);
    Campo(e, Tag(kCana, "qTotMes"), Variant(c.qTotMes));
    Campo(e, Tag(kCana, "qTotAnt"), Variant(c.qTotAnt));
    Campo(e, Tag(kCana, "qTotGer"), Variant(c.qTotGer));
    GerarDeduc(e);
    Campo(e, Tag(kCana, "vFor"), Valor(c.vFor));
    Campo(e, Tag(kCana, "vTotDed"), Valor(c.vTotDed));
    Campo(e, Tag(kCana, "vLiqFor"), Valor(c.vLiqFor));
    return no;
}

void TNFeXmlWriter::GerarForDia(TFisXmlNode &cana)
{
    const TForDiaCollection &lista = NFe.cana.forDia;
    // At most one group for each day of a month; above 31 there is an alert, but every entry is
    // still written.
    if (lista.Count() > 31)
        AlertaOcorrencias(QStringLiteral("ZC04"), QStringLiteral("forDia"), 31,
                          QStringLiteral("Grupo de Fornecimento diário de cana"));
    for (const auto &f : lista) {
        TFisXmlNode *e = cana.CreateChild(QStringLiteral("forDia"));
        // The day goes out as a plain number without padding, so day 5 is written as 5. No check
        // is made on its range.
        e->PutAttribute(QStringLiteral("dia"), QString::number(f->dia));
        Campo(*e, Tag(kCana, "qtde"), Valor(f->qtde));
    }
}

void TNFeXmlWriter::GerarDeduc(TFisXmlNode &cana)
{
    const TDeducCollection &lista = NFe.cana.deduc;
    // As with forDia, the limit of 10 alerts and does not truncate: an eleventh deduction is
    // written as well.
    if (lista.Count() > 10)
        AlertaOcorrencias(QStringLiteral("ZC10"), QStringLiteral("deduc"), 10,
                          QStringLiteral("Grupo de Deduções – Taxas e Contribuições"));
    for (const auto &d : lista) {
        TFisXmlNode *e = cana.CreateChild(QStringLiteral("deduc"));
        Campo(*e, Tag(kCana, "xDed"), Variant(d->xDed));
        Campo(*e, Tag(kCana, "vDed"), Valor(d->vDed));
    }
}

// infRespTec, protNFe, gCompraGov -----------------------------------------------------------------

// The security code itself is never written: only its hash with the document's key.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarInfRespTec()
{
    const TinfRespTec &r = NFe.infRespTec;
    // The CNPJ alone decides whether the group exists; a contact, e-mail or phone without it is
    // dropped.
    if (r.CNPJ.isEmpty())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("infRespTec"));
    TFisXmlNode &e = *no;
    e.AttachChild(AddNodeCNPJ(QStringLiteral("#82"), r.CNPJ, 1058, true));
    Campo(e, Tag(kInfRespTec, "xContato"), Variant(r.xContato));
    Campo(e, Tag(kInfRespTec, "email"), Variant(r.email));
    Campo(e, Tag(kInfRespTec, "fone"), Variant(r.fone));
    // Number and code are needed together: if either is missing, neither element is written and
    // the group ends at fone.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        Campo(e, Tag(kInfRespTec, "idCSRT"), Variant(IdCSRT));
        // The hash depends on ChaveNFe, so the document's key must be final before this call;
        // changing the key later would leave a hash that no longer matches it.
        Campo(e, Tag(kInfRespTec, "hashCSRT"), Variant(ObterHashCSRT(CSRT, ChaveNFe)));
    }
    return no;
}

// The authority's protocol as it came: no alerts, no cleaning, empty values written empty. Its
// texts go in as plain text (escaped like any text, never turned into markup).
TNFeXmlWriter::TNo TNFeXmlWriter::GerarProtNFe()
{
    const TProcNFe &p = NFe.procNFe;
    TNo no = CreateElement(QStringLiteral("protNFe"));
    // Fixed at two decimals with a point, so that 4 becomes 4.00 and 3.1 becomes 3.10.
    no->PutAttribute(QStringLiteral("versao"), QString::number(NFe.infNFe.versao, 'f', 2));
    TFisXmlNode *inf = no->CreateChild(QStringLiteral("infProt"));
    // Writes straight to the node, bypassing Campo and with it the table rules and alerts. It
    // holds inf by reference, so it is meant for use inside this method only.
    auto texto = [&](const char *tag, const QString &valor) {
        inf->CreateChild(QString::fromLatin1(tag))->SetTexto(valor);
    };
    texto("tpAmb", ConverteTipoAmbienteParaStr(p.tpAmb));
    texto("verAplic", p.verAplic);
    texto("chNFe", p.chNFe);
    // With Versao310 the receipt time carries the offset of the issuer's UF. Otherwise it is first
    // brought to that UF's local time and written without offset, as in 2013-05-10T09:15:00.
    texto("dhRecbto", Versao310 ? DataHoraComOffset(p.dhRecbto, NFe.ide.cUF)
                                : DataHoraLocalDaUF(p.dhRecbto, NFe.ide.cUF)
                                      .toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")));
    texto("nProt", p.nProt);
    texto("digVal", p.digVal);
    texto("cStat", QString::number(p.cStat));
    texto("xMotivo", p.xMotivo);
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGCompraGov()
{
    // CompraGovernamental makes the decision for the whole group; GerarIde calls this method and
    // attaches the result near the end of ide.
    if (!CompraGovernamental())
        return nullptr;
    const TgCompraGov &g = NFe.ide.gCompraGov;
    TNo no = CreateElement(QStringLiteral("gCompraGov"));
    Campo(*no, Tag(kGCompraGov, "tpEnteGov"), Variant(TpEnteGovToStr(g.tpEnteGov)));
    Campo(*no, Tag(kGCompraGov, "pRedutor"), Variant(g.pRedutor));
    Campo(*no, Tag(kGCompraGov, "tpOperGov"), Variant(TpOperGovToStr(g.tpOperGov)));
    // One refDFeAnt for each key in the list, in list order; an empty list writes none and raises
    // no alert here.
    for (const auto &r : g.refDFeAnt)
        Campo(*no, Tag(kGCompraGov, "refDFeAnt"), Variant(r->chave));
    return no;
}
