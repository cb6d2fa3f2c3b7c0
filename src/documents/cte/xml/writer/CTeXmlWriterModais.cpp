// TCTeXmlWriter: the modal groups of infModal (road, road of the CT-e OS, air, water, rail,
// pipeline and multimodal).

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/xml/writer/CTeXmlWriter.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"

using namespace TagsNFe;

namespace fiscte {

namespace {

// Builds the infModal element, which describes the transport by the modal of the CT-e.
// GerarInfModal looks at CTe.ide.modal, calls the one builder that fits and attaches the node it
// returns. The builders write their fields through Campo, with rows looked up by key in the
// constexpr tables, and several of them use Versao to decide which fields exist and where they
// stand, since 2.00 and the later layouts differ in order as well as content. Checks on state
// codes, registrations and list sizes raise alerts and do not remove anything from the XML.
#define ORV_RNTRC "Registro Nacional de Transportadores Rodoviários de Carga"
#define ORV_UF "Código IBGE da UF"
#define ORV_NOME "Razão social ou Nome"
#define ORV_TPPROP "Tipo de Proprietário"

// Lets the vTar row of kTagDuto name its type as briefly as the other rows do.
constexpr TTipoCampoXml Decimal6 = TTipoCampoXml::ctDecimal6;

// RNTRC has two rows for one XML element: the exempt form takes exactly 6 characters, the length
// of ISENTO, and the number exactly 8. CampoRNTRC picks between them, so neither row has to accept
// both lengths.
constexpr TTag kTagRodo[] = {
    {"RNTRC", "#02", Texto, 6, 6, req, ORV_RNTRC, TVerificacao::Nenhuma, "RNTRC-ISENTO"},
    {"RNTRC", "#02", Texto, 8, 8, req, ORV_RNTRC},
    {"dPrev", "#03", Data, 10, 10, req, "Data prevista de entrega"},
    {"lota", "#04", Texto, 1, 1, req, "Indicador de lotação"},
    {"CIOT", "#05", Texto, 12, 12, opt, "Código Identificador da Operação de Transporte"},
    {"serie", "#07", Texto, 1, 3, opt, "Série do Documento Fiscal"},
    {"nOcc", "#08", Inteiro, 1, 6, req, "Número da Ordem de Coleta"},
    {"dEmi", "#09", Data, 10, 10, req, "Data de emissão"},
    {"cInt", "#12", Texto, 1, 10, opt, "Código interno do emitente"},
    {"IE", "#13", Texto, 2, 14, req, "Inscrição Estadual"},
    {"UF", "#14", Texto, 2, 2, req, ORV_UF},
    {"fone", "#15", Texto, 7, 12, opt, "Telefone"},
    {"CNPJForn", "#17", Texto, 14, 14, req, "CNPJ(MF)"},
    {"nCompra", "#18", Texto, 1, 20, req, "Número do Comprovante de Compra"},
    {"CNPJPg", "#19", Texto, 14, 14, opt, "CNPJ(MF)"},
    {"vValePed", "#20", Decimal2, 1, 15, req, "Valor do Vale-Pedagio"},
    {"nLacre", "#42", Texto, 1, 20, req, "Número dos Lacres"},
    {"xNome", "#44", Texto, 2, 60, req, ORV_NOME, TVerificacao::Nenhuma, "moto-xNome"},
    {"CPF", "#45", Texto, 11, 11, req, "CPF"},
};

// Vehicle and owner share one table although both have UF and tpProp. The "prop-" keys select the
// owner's rows; the plain keys select the vehicle's. The owner's xNome needs no prefix because the
// vehicle has no such field.
constexpr TTag kTagVeic[] = {
    {"cInt", "#22", Texto, 1, 10, opt, "Código interno do Veículo"},
    {"RENAVAM", "#23", Texto, 9, 11, req, "RENAVAM"},
    {"placa", "#24", Texto, 1, 7, req, "Placa do Veículo"},
    {"tara", "#25", Inteiro, 1, 6, req, "Tara em KG"},
    {"capKG", "#26", Inteiro, 1, 6, req, "Capacidade em KG"},
    {"capM3", "#27", Inteiro, 1, 3, req, "Capacidade em M3"},
    {"tpProp", "#28", Texto, 1, 1, req, ORV_TPPROP},
    {"tpVeic", "#29", Texto, 1, 1, req, "Tipo de Veículo"},
    {"tpRod", "#30", Texto, 2, 2, req, "Tipo de Rodado"},
    {"tpCar", "#31", Texto, 2, 2, req, "Tipo de Carroceria"},
    {"UF", "#32", Texto, 2, 2, req, ORV_UF},
    // The owner.
    {"RNTRC", "#36", Texto, 6, 6, req, ORV_RNTRC, TVerificacao::Nenhuma, "prop-RNTRC-ISENTO"},
    {"RNTRC", "#36", Texto, 8, 8, req, ORV_RNTRC, TVerificacao::Nenhuma, "prop-RNTRC"},
    {"xNome", "#37", Texto, 2, 60, req, ORV_NOME},
    {"UF", "#39", Texto, 2, 2, req, ORV_UF, TVerificacao::Nenhuma, "prop-UF"},
    {"tpProp", "#40", Texto, 1, 1, req, ORV_TPPROP, TVerificacao::Nenhuma, "prop-tpProp"},
};

// TAF, NroRegEstadual and UF appear once for the issuer or vehicle and once, under a "prop-" key,
// for the vehicle's owner. The vehicle's UF is opt while the owner's is req.
constexpr TTag kTagRodoOS[] = {
    {"TAF", "#02", Texto, 12, 12, req, "Termo de Autorização de Fretamento"},
    {"NroRegEstadual", "#03", Texto, 25, 25, req, "Número do Registro Estadual"},
    {"placa", "#05", Texto, 1, 7, req, "Placa do Veículo"},
    {"RENAVAM", "#06", Texto, 9, 11, opt, "RENAVAM"},
    {"UF", "#16", Texto, 2, 2, opt, ORV_UF},
    {"tpFretamento", "#18", Texto, 1, 1, req, "Tipo de Fretamento"},
    {"dhViagem", "#19", Texto, 25, 25, opt, "Data / Hora da Viagem"},
    {"TAF", "#10", Texto, 12, 12, req, "", TVerificacao::Nenhuma, "prop-TAF"},
    {"NroRegEstadual", "#11", Texto, 25, 25, req, "", TVerificacao::Nenhuma, "prop-NroReg"},
    {"xNome", "#12", Texto, 2, 60, req, ORV_NOME},
    {"UF", "#14", Texto, 2, 2, req, ORV_UF, TVerificacao::Nenhuma, "prop-UF"},
    {"tpProp", "#15", Texto, 1, 1, req, ORV_TPPROP},
};

// The alert of a UF check that speaks of the abbreviation, under the row's or another id.
constexpr TTag kTagSiglaUF[] = {
    {"UF", "#14", Texto, 2, 2, req, "Sigla da UF", TVerificacao::Nenhuma, "occ"},
    {"UF", "#32", Texto, 2, 2, req, "Sigla da UF", TVerificacao::Nenhuma, "veic"},
    {"UF", "#39", Texto, 2, 2, req, "Sigla da UF", TVerificacao::Nenhuma, "prop"},
    {"UF", "#16", Texto, 2, 2, req, "Sigla da UF", TVerificacao::Nenhuma, "veicOS"},
};

constexpr TTag kTagAereo[] = {
    {"nMinu", "#02", Inteiro, 9, 9, opt, "Número da Minuta"},
    {"nOCA", "#03", Texto, 11, 11, opt, "Número Operacional do Conhecimento Aéreo"},
    {"dPrevAereo", "#04", Data, 10, 10, opt, "Data prevista de entrega"},
    {"xLAgEmi", "#05", Texto, 1, 20, opt, "Identificação do Emissor"},
    {"IdT", "#06", Texto, 1, 14, opt, "Identificação Interna do Tomador"},
    {"CL", "#08", Texto, 1, 2, req, "Classe"},
    {"cTar", "#09", Texto, 1, 4, opt, "Código da Tarifa"},
    {"vTar", "#10", Decimal2, 1, 15, req, "Valor da Tarifa"},
    {"xDime", "#12", Texto, 5, 14, opt, "Dimensão"},
    {"cInfManu", "#13", Texto, 1, 2, opt, "Informações de Manuseio"},
    {"cIMP", "#14", Texto, 3, 3, req, "Carga Especial"},
    {"nONU", "#13", Texto, 1, 4, req},
    {"qTotEmb", "#14", Texto, 1, 20, req, "Quantidade Total de Embalagens"},
    {"qTotProd", "#16", Texto, 1, 20, req},
    {"uniAP", "#17", Texto, 1, 1, req, "Unidade de Medida"},
};

// tpNav has two rows because its rule changes with the layout: required in the middle of the group
// for 2.00, optional at its end for the others. unidRat likewise has one row for infNF and one for
// infNFe.
constexpr TTag kTagAquav[] = {
    {"vPrest", "#02", Decimal2, 1, 15, req, "Valor da prestação BC do AFRMM"},
    {"vAFRMM", "#03", Decimal2, 1, 15, req, "Valor da AFRMM"},
    {"nBooking", "#04", Texto, 1, 10, opt, "Número do Booking"},
    {"nCtrl", "#05", Texto, 1, 10, opt, "Número de Controle"},
    {"xNavio", "#06", Texto, 1, 60, req, "Identificação do Navio"},
    {"xBalsa", "#08", Texto, 1, 60, req, "Identificador da Balsa"},
    {"nViag", "#09", Texto, 1, 10, opt, "Número da Viagem"},
    {"direc", "#10", Texto, 1, 1, req, "Direção"},
    {"prtEmb", "#11", Texto, 1, 60, opt, "Porto de Embarque"},
    {"prtTrans", "#12", Texto, 1, 60, opt, "Porto de Transbordo"},
    {"prtDest", "#13", Texto, 1, 60, opt, "Porto de Destino"},
    {"tpNav", "#14", Texto, 1, 1, req, "Tipo de Navegação"},
    {"irin", "#15", Texto, 1, 10, req, "Irin do navio sempre deverá ser informado"},
    {"tpNav", "#28", Texto, 1, 1, opt, "Tipo de Navegação", TVerificacao::Nenhuma, "tpNav-300"},
    {"nCont", "#17", Texto, 1, 20, req, "Identificação do Container"},
    {"nLacre", "#19", Texto, 1, 20, req, "Número dos Lacres"},
    {"serie", "#22", Texto, 1, 3, req, "Série do Documento Fiscal"},
    {"nDoc", "#23", Texto, 1, 20, req, "Número da Nota Fiscal"},
    {"unidRat", "#24", Decimal2, 1, 5, opt, "Quantidade Rateada"},
    {"chave", "#26", Texto, 44, 44, req, "Série do Documento Fiscal"},
    {"unidRat", "#27", Decimal2, 1, 5, opt, "Quantidade Rateada", TVerificacao::Nenhuma,
     "unidRat-NFe"},
};

// vFrete has two rows: the plain key for the field directly under ferrov in 2.00, and
// "vFrete-trafMut" for the one inside trafMut in other versions.
constexpr TTag kTagFerrov[] = {
    {"tpTraf", "#02", Texto, 1, 1, req, "Tipo de Tráfego"},
    {"respFat", "#04", Texto, 1, 1, req, "Responsável pelo Faturamento"},
    {"ferrEmi", "#05", Texto, 1, 1, req, "Ferrovia Emitente do CTe"},
    {"vFrete", "#06", Decimal2, 1, 15, opt, "Valor Total do Frete", TVerificacao::Nenhuma,
     "vFrete-trafMut"},
    {"chCTeFerroOrigem", "#07", Texto, 44, 44, opt, "Chave do DFe"},
    {"fluxo", "#22", Texto, 1, 10, req, "Fluxo Ferroviário"},
    {"idTrem", "#07", Texto, 1, 7, opt, "Identificação do Trem"},
    {"vFrete", "#08", Decimal2, 1, 15, opt, "Valor Total do Frete"},
    {"cInt", "#11", Texto, 1, 10, opt, "Código interno da Ferrovia envolvida"},
    {"IE", "#12", Texto, 2, 14, req, "Inscrição Estadual"},
    {"xNome", "#13", Texto, 2, 60, req, ORV_NOME},
};

// The tariff uses six decimals here, against two for the vTar of the air modal, so the two rows
// cannot be shared. Apart from the two dates, the rows are optional.
constexpr TTag kTagDuto[] = {
    {"vTar", "#02", Decimal6, 1, 15, opt, "Valor da Tarifa"},
    {"dIni", "#03", Data, 10, 10, req, "Data inicial"},
    {"dFim", "#04", Data, 10, 10, req, "Data final"},
    {"classDuto", "#05", Texto, 1, 1, opt, "Classificação do Dutoviário"},
    {"tpContratacao", "#06", Texto, 1, 1, opt,
     "Tipo de contratação do serviço de transporte (apenas para gasoduto)"},
    {"codPontoEntrada", "#07", Texto, 2, 20, opt, "Código do Ponto de Entrada"},
    {"codPontoSaida", "#08", Texto, 2, 20, opt, "Código do Ponto de Saída"},
    {"nContrato", "#09", Texto, 2, 20, opt, "Número do Contrato de Capacidade"},
};

constexpr TTag kTagMultimodal[] = {
    {"COTM", "#02", Texto, 1, 255, req,
     "Número do Certificado do Operador de Transporte Multimodal"},
    {"indNegociavel", "#03", Texto, 1, 1, req, "Indicador Negociável"},
    {"xSeg", "#06", Texto, 1, 30, opt, "Nome da Seguradora"},
    {"nApol", "#08", Texto, 1, 20, opt, "Número da Apólice"},
    {"nAver", "#09", Texto, 1, 20, opt, "Número da Averbação"},
};

#undef ORV_RNTRC
#undef ORV_UF
#undef ORV_NOME
#undef ORV_TPPROP

// Converts a Currency to the Variant that Campo takes, by way of double; the row decides the
// decimals that are written.
Variant ValorModal(const Currency &c)
{
    return Variant(c.ToDouble());
}

} // namespace

TCTeXmlWriter::TNo TCTeXmlWriter::GerarInfModal()
{
    TNo no = CreateElement(QStringLiteral("infModal"));
    // The modal has a layout version of its own, which depends on both the CT-e version and the
    // modal.
    no->PutAttribute(QStringLiteral("versaoModal"), ObterVersaoModal(Versao, CTe.ide.modal));
    // The switch works on the number in the modal's code, so a text such as "01" selects case 1.
    // toInt gives 0 for text that is not a number, and that lands in default: infModal then
    // carries its attribute but no child.
    switch (ModalToStr(CTe.ide.modal).toInt()) {
    case 1:
        // Road is the one modal with a separate builder for the CT-e OS. The other cases do not
        // look at Modelo.
        no->AttachChild(Modelo == TModeloCTe::moCTeOS ? GerarRodoOS(CTe.infCTeNorm.rodoOS)
                                                      : GerarRodo(CTe.infCTeNorm.rodo));
        break;
    case 2:
        no->AttachChild(GerarAereo(CTe.infCTeNorm.aereo));
        break;
    case 3:
        no->AttachChild(GerarAquav(CTe.infCTeNorm.aquav));
        break;
    case 4:
        no->AttachChild(GerarFerrov());
        break;
    case 5:
        no->AttachChild(GerarDuto());
        break;
    case 6:
        no->AttachChild(GerarMultimodal());
        break;
    default:
        break;
    }
    return no;
}

// Writes the same RNTRC element by one of two rules, for the issuer in GerarRodo and for a vehicle
// owner in GerarVeicRodo. The comparison is exact: "ISENTO" is written as text, while "isento" or
// " ISENTO" goes down the number path and through SomenteNumeros.
void TCTeXmlWriter::CampoRNTRC(TFisXmlNode &pai, const TTag &tIsento, const TTag &tNumero,
                               const QString &rntrc)
{
    if (rntrc == u"ISENTO")
        Campo(pai, tIsento, Variant(rntrc));
    else
        Campo(pai, tNumero, Variant(SomenteNumeros(rntrc)));
}

// Only raises an alert; the UF itself is written by the caller. The row passed in serves the
// message, so it comes from kTagSiglaUF and can differ from the row used to write the field.
void TCTeXmlWriter::VerificarSigla(const TTag &alerta, const QString &uf)
{
    if (!VerificarSiglaUF(uf))
        Alerta(alerta, QStringLiteral("Conteúdo inválido"));
}

// Road ------------------------------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarRodo(const TRodo &r)
{
    // The 2.00 layout has the full road group. For any other version the result is RNTRC plus the
    // collection orders, and the method returns halfway.
    const bool v200 = Versao == TVersaoCTe::ve200;
    // Vehicles and drivers are written only for a full load, and both blocks further down test
    // this flag.
    const bool lotacao = r.lota == Tlota::ltSim;
    TNo no = CreateElement(QStringLiteral("rodo"));
    TFisXmlNode &e = *no;
    CampoRNTRC(e, Tag(kTagRodo, "RNTRC-ISENTO"), Tag(kTagRodo, "RNTRC"), r.RNTRC);
    if (v200) {
        Campo(e, Tag(kTagRodo, "dPrev"), Variant(r.dPrev));
        Campo(e, Tag(kTagRodo, "lota"), Variant(ConverteLotaParaStr(r.lota)));
        Campo(e, Tag(kTagRodo, "CIOT"), Variant(r.CIOT));
    }
    for (const auto &o : r.occ) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("occ"));
        Campo(g, Tag(kTagRodo, "serie"), Variant(o->serie));
        Campo(g, Tag(kTagRodo, "nOcc"), Variant(o->nOcc));
        Campo(g, Tag(kTagRodo, "dEmi"), Variant(o->dEmi));
        TFisXmlNode &emi = *g.CreateChild(QStringLiteral("emiOcc"));
        emi.AttachChild(AddNodeCNPJ(QStringLiteral("#11"), o->emiOcc.CNPJ, 1058, true));
        Campo(emi, Tag(kTagRodo, "cInt"), Variant(o->emiOcc.cInt));
        // Kept in a reference so that the field and its possible alert use the same row.
        const TTag &tIE = Tag(kTagRodo, "IE");
        Campo(emi, tIE, Variant(SomenteNumeros(o->emiOcc.IE)));
        // The option is tested first, so with ConferirInscricoes off the registration is not
        // checked at all. The check receives the IE as entered together with its UF, because the
        // rules for a state registration differ from state to state, while the XML gets the
        // version passed through SomenteNumeros.
        if (Opcoes().ConferirInscricoes && !VerificarIEDFe(o->emiOcc.IE, o->emiOcc.UF))
            Alerta(tIE, QStringLiteral("Conteúdo inválido"));
        Campo(emi, Tag(kTagRodo, "UF"), Variant(o->emiOcc.UF));
        VerificarSigla(Tag(kTagSiglaUF, "occ"), o->emiOcc.UF);
        Campo(emi, Tag(kTagRodo, "fone"), Variant(SomenteNumeros(o->emiOcc.fone)));
    }
    // The limit is checked after the loop and cuts nothing: with 11 orders all 11 are in the XML
    // and one alert is raised. The other list limits in these builders work the same way.
    if (r.occ.Count() > 10)
        AlertaOcorrencias("#06", "occ", "10", QStringLiteral("Ordens de Coleta associados"));
    // Everything below belongs to 2.00 only. A field meant for later versions as well must be
    // written before this return.
    if (!v200)
        return no;
    for (const auto &p : r.valePed) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("valePed"));
        Campo(g, Tag(kTagRodo, "CNPJForn"), Variant(p->CNPJForn));
        Campo(g, Tag(kTagRodo, "nCompra"), Variant(p->nCompra));
        Campo(g, Tag(kTagRodo, "CNPJPg"), Variant(p->CNPJPg));
        Campo(g, Tag(kTagRodo, "vValePed"), ValorModal(p->vValePed));
    }
    if (r.valePed.Count() > 990)
        AlertaOcorrencias("#16", "valePed", "990", QStringLiteral("Valor do Vale-Pedagio"));
    // The count check sits inside the condition, so vehicles that are present but not written,
    // because the load is not a full one, raise no alert.
    if (lotacao) {
        for (const auto &v : r.veic)
            GerarVeicRodo(e, *v);
        if (r.veic.Count() > 4)
            AlertaOcorrencias("#21", "veic", "4", QStringLiteral("Veiculos"));
    }
    // Seals do not depend on the full load. They stand between vehicles and drivers in the layout,
    // which is why the lotacao test appears twice instead of enclosing one block.
    for (const auto &l : r.lacRodo)
        Campo(*e.CreateChild(QStringLiteral("lacRodo")), Tag(kTagRodo, "nLacre"),
              Variant(l->nLacre));
    if (r.lacRodo.Count() > 990)
        AlertaOcorrencias("#41", "lacRodo", "990", QStringLiteral("Grupo de lacres"));
    if (lotacao) {
        for (const auto &m : r.moto) {
            TFisXmlNode &g = *e.CreateChild(QStringLiteral("moto"));
            Campo(g, Tag(kTagRodo, "moto-xNome"), Variant(m->xNome));
            Campo(g, Tag(kTagRodo, "CPF"), Variant(m->CPF));
        }
        if (r.moto.Count() > 990)
            AlertaOcorrencias("#43", "moto", "990", QStringLiteral("Grupo de lacres"));
    }
    return no;
}

void TCTeXmlWriter::GerarVeicRodo(TFisXmlNode &rodo, const TVeicCollectionItem &v)
{
    TFisXmlNode &g = *rodo.CreateChild(QStringLiteral("veic"));
    // Unlike in GerarRodoOS, the vehicle's own UF is written before the owner, and it is always
    // checked.
    Campo(g, Tag(kTagVeic, "cInt"), Variant(v.cInt));
    Campo(g, Tag(kTagVeic, "RENAVAM"), Variant(v.RENAVAM));
    Campo(g, Tag(kTagVeic, "placa"), Variant(v.placa));
    Campo(g, Tag(kTagVeic, "tara"), Variant(v.tara));
    Campo(g, Tag(kTagVeic, "capKG"), Variant(v.capKG));
    Campo(g, Tag(kTagVeic, "capM3"), Variant(v.capM3));
    Campo(g, Tag(kTagVeic, "tpProp"), Variant(ConverteTpPropVeiculoParaStr(v.tpProp)));
    Campo(g, Tag(kTagVeic, "tpVeic"), Variant(ConverteTpVeicParaStr(v.tpVeic)));
    Campo(g, Tag(kTagVeic, "tpRod"), Variant(TipoRodadoToStr(v.tpRod)));
    Campo(g, Tag(kTagVeic, "tpCar"), Variant(TipoCarroceriaToStr(v.tpCar)));
    Campo(g, Tag(kTagVeic, "UF"), Variant(v.UF));
    VerificarSigla(Tag(kTagSiglaUF, "veic"), v.UF);
    const TProp &p = v.prop;
    // The owner is written when at least one of document, RNTRC or name is filled; IE, UF and
    // tpProp alone are not enough. The return ends the whole method, so a new vehicle field has to
    // go above this test.
    if (p.CNPJCPF.trimmed().isEmpty() && p.RNTRC.trimmed().isEmpty() && p.xNome.trimmed().isEmpty())
        return;
    TFisXmlNode &gp = *g.CreateChild(QStringLiteral("prop"));
    gp.AttachChild(AddNodeCNPJCPF(QStringLiteral("#34"), QStringLiteral("#35"), p.CNPJCPF));
    CampoRNTRC(gp, Tag(kTagVeic, "prop-RNTRC-ISENTO"), Tag(kTagVeic, "prop-RNTRC"), p.RNTRC);
    Campo(gp, Tag(kTagVeic, "xNome"), Variant(p.xNome));
    // The UF goes along with the IE here, ahead of its own element, and is then written and
    // checked on the next lines.
    MontarIE(gp, p.IE, p.UF);
    Campo(gp, Tag(kTagVeic, "prop-UF"), Variant(p.UF));
    VerificarSigla(Tag(kTagSiglaUF, "prop"), p.UF);
    Campo(gp, Tag(kTagVeic, "prop-tpProp"), Variant(TpPropToStr(p.tpProp)));
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarRodoOS(const TRodoOS &r)
{
    TNo no = CreateElement(QStringLiteral("rodoOS"));
    TFisXmlNode &e = *no;
    // TAF and NroRegEstadual are alternatives, and TAF wins when both are filled. If both are
    // empty the NroRegEstadual row, marked req, is the one handed to Campo. isEmpty does not trim,
    // so a TAF of blanks still counts as filled.
    if (!r.TAF.isEmpty())
        Campo(e, Tag(kTagRodoOS, "TAF"), Variant(r.TAF));
    else
        Campo(e, Tag(kTagRodoOS, "NroRegEstadual"), Variant(r.NroRegEstadual));
    const TVeicOS &v = r.veic;
    // The plate decides the whole vehicle: without it RENAVAM, owner and UF are left out even if
    // they are filled.
    if (!v.placa.trimmed().isEmpty()) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("veic"));
        Campo(g, Tag(kTagRodoOS, "placa"), Variant(v.placa));
        Campo(g, Tag(kTagRodoOS, "RENAVAM"), Variant(v.RENAVAM));
        const TPropOS &p = v.prop;
        // For the OS an owner needs a document or a name; a TAF or state registration number alone
        // does not create prop.
        if (!p.CNPJCPF.trimmed().isEmpty() || !p.xNome.trimmed().isEmpty()) {
            TFisXmlNode &gp = *g.CreateChild(QStringLiteral("prop"));
            gp.AttachChild(AddNodeCNPJCPF(QStringLiteral("#08"), QStringLiteral("#09"), p.CNPJCPF));
            // The same choice as for the issuer, using the owner's own rows.
            if (!p.TAF.isEmpty())
                Campo(gp, Tag(kTagRodoOS, "prop-TAF"), Variant(p.TAF));
            else
                Campo(gp, Tag(kTagRodoOS, "prop-NroReg"), Variant(p.NroRegEstadual));
            Campo(gp, Tag(kTagRodoOS, "xNome"), Variant(p.xNome));
            MontarIE(gp, p.IE, p.UF);
            Campo(gp, Tag(kTagRodoOS, "prop-UF"), Variant(p.UF));
            VerificarSigla(Tag(kTagSiglaUF, "prop"), p.UF);
            Campo(gp, Tag(kTagRodoOS, "tpProp"), Variant(TpPropToStr(p.tpProp)));
        }
        // In this layout the vehicle's UF follows the owner. The field is optional, so the check
        // on the next line runs only when there is something to check; an empty UF is accepted
        // without an alert.
        Campo(g, Tag(kTagRodoOS, "UF"), Variant(v.UF));
        if (!v.UF.isEmpty())
            VerificarSigla(Tag(kTagSiglaUF, "veicOS"), v.UF);
    }
    const TinfFretamento &f = r.infFretamento;
    // Charter data requires passenger transport as well as a charter type, so a type left over in
    // a document for another service is ignored.
    if (CTe.ide.tpServ == TtpServ::svTranspPessoas && f.tpFretamento != TtpFretamento::ftNenhum) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("infFretamento"));
        Campo(g, Tag(kTagRodoOS, "tpFretamento"),
              Variant(ConverteTpFretamentoParaStr(f.tpFretamento)));
        // The date and time of the trip are written only for an occasional charter. For another
        // type a filled dhViagem has no effect.
        if (f.tpFretamento == TtpFretamento::ftEventual)
            Campo(g, Tag(kTagRodoOS, "dhViagem"), Variant(DataHoraTZ(f.dhViagem)));
    }
    return no;
}

// Air -------------------------------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarAereo(const TAereo &a)
{
    // Version 2.00 and the others differ in three ways here: the extra fields xLAgEmi, IdT and
    // cIMP, the order of tarifa and natCarga, and the peri list, which 2.00 does not have.
    const bool v200 = Versao == TVersaoCTe::ve200;
    TNo no = CreateElement(QStringLiteral("aereo"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagAereo, "nMinu"), Variant(a.nMinu));
    Campo(e, Tag(kTagAereo, "nOCA"), Variant(a.nOCA));
    Campo(e, Tag(kTagAereo, "dPrevAereo"), Variant(a.dPrevAereo));
    if (v200) {
        Campo(e, Tag(kTagAereo, "xLAgEmi"), Variant(a.xLAgEmi));
        Campo(e, Tag(kTagAereo, "IdT"), Variant(a.IdT));
    }
    // The two groups are lambdas because their order depends on the version; each then exists once
    // in the code. They add to e when called, not where they are defined.
    auto tarifa = [&] {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("tarifa"));
        Campo(g, Tag(kTagAereo, "CL"), Variant(a.tarifa.CL));
        Campo(g, Tag(kTagAereo, "cTar"), Variant(a.tarifa.cTar));
        Campo(g, Tag(kTagAereo, "vTar"), ValorModal(a.tarifa.vTar));
    };
    auto natCarga = [&] {
        const TNatCarga &n = a.natCarga;
        // natCarga is skipped when it would have nothing to show. cIMP counts only in 2.00,
        // because only there is it written: with nothing but cIMP filled, 2.00 builds the group
        // and a later version leaves it out.
        if (n.xDime.trimmed().isEmpty() && n.cInfManu.Count() == 0 &&
            !(v200 && !n.cIMP.trimmed().isEmpty()))
            return;
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("natCarga"));
        Campo(g, Tag(kTagAereo, "xDime"), Variant(n.xDime));
        // The handling codes are repeated elements directly under natCarga, with no wrapper around
        // the list.
        for (const auto &m : n.cInfManu)
            Campo(g, Tag(kTagAereo, "cInfManu"), Variant(ConverteCInfManuParaStr(m->cInfManu)));
        if (v200)
            Campo(g, Tag(kTagAereo, "cIMP"), Variant(n.cIMP));
    };
    // 2.00 puts the tariff first and ends here; other versions put the nature of the cargo first
    // and go on to the dangerous goods.
    if (v200) {
        tarifa();
        natCarga();
        return no;
    }
    natCarga();
    tarifa();
    for (const auto &p : a.peri) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("peri"));
        Campo(g, Tag(kTagAereo, "nONU"), Variant(p->nONU));
        Campo(g, Tag(kTagAereo, "qTotEmb"), Variant(p->qTotEmb));
        // The totals of a dangerous product have a subgroup of their own, while qTotEmb stays one
        // level up, next to nONU.
        TFisXmlNode &ap = *g.CreateChild(QStringLiteral("infTotAP"));
        Campo(ap, Tag(kTagAereo, "qTotProd"), Variant(p->qTotProd));
        Campo(ap, Tag(kTagAereo, "uniAP"), Variant(ConverteUniAPParaStr(p->uniAP)));
    }
    if (a.peri.Count() > 990)
        AlertaOcorrencias("#369", "peri", "990", QStringLiteral("Produtos Perigosos"));
    return no;
}

// Water -----------------------------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarAquav(const TAquav &a)
{
    // Besides fields that exist only in 2.00, this flag controls the position of tpNav, which is
    // written once in either case: before irin in 2.00, after the containers otherwise.
    const bool v200 = Versao == TVersaoCTe::ve200;
    TNo no = CreateElement(QStringLiteral("aquav"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagAquav, "vPrest"), ValorModal(a.vPrest));
    Campo(e, Tag(kTagAquav, "vAFRMM"), ValorModal(a.vAFRMM));
    if (v200) {
        Campo(e, Tag(kTagAquav, "nBooking"), Variant(a.nBooking));
        Campo(e, Tag(kTagAquav, "nCtrl"), Variant(a.nCtrl));
    }
    Campo(e, Tag(kTagAquav, "xNavio"), Variant(a.xNavio));
    // Each barge gets its own balsa element around the single xBalsa field. More than 3 of them
    // raise an alert but are all written.
    for (const auto &b : a.balsa)
        Campo(*e.CreateChild(QStringLiteral("balsa")), Tag(kTagAquav, "xBalsa"),
              Variant(b->xBalsa));
    if (a.balsa.Count() > 3)
        AlertaOcorrencias("#07", "balsa", "3", QStringLiteral("Identificador da Balsa"));
    Campo(e, Tag(kTagAquav, "nViag"), Variant(a.nViag));
    Campo(e, Tag(kTagAquav, "direc"), Variant(ConverteDirecParaStr(a.direc)));
    if (v200) {
        Campo(e, Tag(kTagAquav, "prtEmb"), Variant(a.prtEmb));
        Campo(e, Tag(kTagAquav, "prtTrans"), Variant(a.prtTrans));
        Campo(e, Tag(kTagAquav, "prtDest"), Variant(a.prtDest));
        Campo(e, Tag(kTagAquav, "tpNav"), Variant(TipoNavegacaoToStr(a.tpNav)));
    }
    Campo(e, Tag(kTagAquav, "irin"), Variant(a.irin));
    for (const auto &c : a.detCont) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("detCont"));
        Campo(g, Tag(kTagAquav, "nCont"), Variant(c->nCont));
        for (const auto &l : c->lacre)
            Campo(*g.CreateChild(QStringLiteral("lacre")), Tag(kTagAquav, "nLacre"),
                  Variant(l->nLacre));
        // Counted per container: two containers with 3 seals each are within the limit, and one
        // container with 4 is not.
        if (c->lacre.Count() > 3)
            AlertaOcorrencias("#18", "lacre", "3", QStringLiteral("Número dos Lacres"));
        const TInfDocAquav &d = c->infDoc;
        // A container without documents gets no infDoc. The continue also skips the rest of the
        // loop body, so anything new for the container that does not concern its documents must be
        // written before this point.
        if (d.infNF.Count() == 0 && d.infNFe.Count() == 0)
            continue;
        TFisXmlNode &gd = *g.CreateChild(QStringLiteral("infDoc"));
        for (const auto &nf : d.infNF) {
            TFisXmlNode &gn = *gd.CreateChild(QStringLiteral("infNF"));
            Campo(gn, Tag(kTagAquav, "serie"), Variant(nf->serie));
            // The note number is reduced by SomenteNumeros before it is written, while the series
            // is passed on as entered.
            Campo(gn, Tag(kTagAquav, "nDoc"), Variant(SomenteNumeros(nf->nDoc)));
            Campo(gn, Tag(kTagAquav, "unidRat"), Variant(nf->unidRat));
        }
        if (d.infNF.Count() > 999)
            AlertaOcorrencias("#21", "infNF", "999", QStringLiteral("Informações da Nota Fiscal"));
        for (const auto &nfe : d.infNFe) {
            TFisXmlNode &gn = *gd.CreateChild(QStringLiteral("infNFe"));
            // An access key takes CampoChave instead of Campo, together with the text that
            // describes it in this context.
            CampoChave(gn, Tag(kTagAquav, "chave"), nfe->chave,
                       "Chave de acesso das NF-e referenciadas");
            Campo(gn, Tag(kTagAquav, "unidRat-NFe"), Variant(nfe->unidRat));
        }
        if (d.infNFe.Count() > 999)
            AlertaOcorrencias("#25", "infNFe", "999", QStringLiteral("Informações da Nota Fiscal"));
    }
    // Same rule as the "> 999" tests above, written the other way: 999 containers pass and the
    // thousandth raises the alert.
    if (a.detCont.Count() >= 1000)
        AlertaOcorrencias("#16", "detCont", "999", QStringLiteral("Detalhamento dos Containers"));
    // The later layouts place tpNav here, as an optional field. Writing it next to direc would
    // break their order.
    if (!v200)
        Campo(e, Tag(kTagAquav, "tpNav-300"), Variant(TipoNavegacaoToStr(a.tpNav)));
    return no;
}

// Rail, pipeline and multimodal -------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarFerrov()
{
    const TFerrov &f = CTe.infCTeNorm.ferrov;
    const bool v200 = Versao == TVersaoCTe::ve200;
    TNo no = CreateElement(QStringLiteral("ferrov"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagFerrov, "tpTraf"), Variant(ConverteTpTrafParaStr(f.tpTraf)));
    // The mutual traffic data is written only for trMutuo; for other traffic types f.trafMut is
    // not read.
    if (f.tpTraf == TtpTraf::trMutuo) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("trafMut"));
        Campo(g, Tag(kTagFerrov, "respFat"), Variant(ConverteFerroviaParaStr(f.trafMut.respFat)));
        Campo(g, Tag(kTagFerrov, "ferrEmi"), Variant(ConverteFerroviaParaStr(f.trafMut.ferrEmi)));
        // Where the railways involved are listed depends on the version. Outside 2.00 they are
        // inside trafMut, so without mutual traffic they are not written at all. In 2.00 they
        // stand directly under ferrov, after vFrete, whatever the traffic type.
        if (!v200) {
            Campo(g, Tag(kTagFerrov, "vFrete-trafMut"), ValorModal(f.trafMut.vFrete));
            CampoChave(g, Tag(kTagFerrov, "chCTeFerroOrigem"), f.trafMut.chCTeFerroOrigem,
                       "Chave do DFe");
            GerarFerroEnv(g);
        }
    }
    Campo(e, Tag(kTagFerrov, "fluxo"), Variant(f.fluxo));
    // The freight likewise moves: 2.00 takes it from f.vFrete, the other versions from
    // f.trafMut.vFrete above. Filling the field of the wrong version has no effect on the XML.
    if (v200) {
        Campo(e, Tag(kTagFerrov, "idTrem"), Variant(f.idTrem));
        Campo(e, Tag(kTagFerrov, "vFrete"), ValorModal(f.vFrete));
        GerarFerroEnv(e);
    }
    return no;
}

// Appends the railways to the node it is given, which lets GerarFerrov place them at either level.
// It reads the list from CTe itself.
void TCTeXmlWriter::GerarFerroEnv(TFisXmlNode &pai)
{
    for (const auto &f : CTe.infCTeNorm.ferrov.ferroEnv) {
        // An entry is dropped only when both CNPJ and name are blank; one of them is enough to
        // write it.
        if (f->CNPJ.trimmed().isEmpty() && f->xNome.trimmed().isEmpty())
            continue;
        TFisXmlNode &g = *pai.CreateChild(QStringLiteral("ferroEnv"));
        g.AttachChild(AddNodeCNPJ(QStringLiteral("#10"), f->CNPJ, 1058, true));
        Campo(g, Tag(kTagFerrov, "cInt"), Variant(f->cInt));
        // The IE row is req, so a railway without a registration must not reach Campo at all. The
        // check of the number depends on ConferirInscricoes, as for the collection orders, and
        // uses the UF of the railway's address.
        if (!f->IE.trimmed().isEmpty()) {
            const TTag &tIE = Tag(kTagFerrov, "IE");
            Campo(g, tIE, Variant(f->IE));
            if (Opcoes().ConferirInscricoes && !VerificarIEDFe(f->IE, f->enderFerro.UF))
                Alerta(tIE, QStringLiteral("Conteúdo inválido"));
        }
        Campo(g, Tag(kTagFerrov, "xNome"), Variant(f->xNome));
        const TEnderFerro &end = f->enderFerro;
        // MontarEnderecoNacional is given a TEnderEmit, so the railway's address is copied into
        // one field by field. A field added to TEnderFerro stays out of the XML until it is copied
        // here too.
        TEnderEmit nacional;
        nacional.xLgr = end.xLgr;
        nacional.nro = end.nro;
        nacional.xCpl = end.xCpl;
        nacional.xBairro = end.xBairro;
        nacional.cMun = end.cMun;
        nacional.xMun = end.xMun;
        nacional.CEP = end.CEP;
        nacional.UF = end.UF;
        MontarEnderecoNacional(*g.CreateChild(QStringLiteral("enderFerro")), nacional);
    }
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarDuto()
{
    const TDuto &d = CTe.infCTeNorm.duto;
    TNo no = CreateElement(QStringLiteral("duto"));
    TFisXmlNode &e = *no;
    // The pipeline group has no version test: the same eight fields are passed to Campo for every
    // version. The tariff goes directly into the Variant, without ValorModal.
    Campo(e, Tag(kTagDuto, "vTar"), Variant(d.vTar));
    Campo(e, Tag(kTagDuto, "dIni"), Variant(d.dIni));
    Campo(e, Tag(kTagDuto, "dFim"), Variant(d.dFim));
    Campo(e, Tag(kTagDuto, "classDuto"), Variant(ClassDutoToStr(d.classDuto)));
    Campo(e, Tag(kTagDuto, "tpContratacao"), Variant(TpContratacaoToStr(d.tpContratacao)));
    Campo(e, Tag(kTagDuto, "codPontoEntrada"), Variant(d.codPontoEntrada));
    Campo(e, Tag(kTagDuto, "codPontoSaida"), Variant(d.codPontoSaida));
    Campo(e, Tag(kTagDuto, "nContrato"), Variant(d.nContrato));
    return no;
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarMultimodal()
{
    const TMultimodal &m = CTe.infCTeNorm.multimodal;
    TNo no = CreateElement(QStringLiteral("multimodal"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagMultimodal, "COTM"), Variant(m.COTM));
    Campo(e, Tag(kTagMultimodal, "indNegociavel"),
          Variant(ConverteIndNegociavelParaStr(m.indNegociavel)));
    // The insurer's name decides the whole group. Without xSeg the CNPJ, policy and endorsement
    // numbers are not written, and before 3.00 the group does not exist.
    if (Desde300() && !m.xSeg.isEmpty()) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("seg"));
        // Only the name and CNPJ of the insurer go inside infSeg. nApol and nAver are written to
        // g, as siblings of infSeg within seg.
        TFisXmlNode &inf = *g.CreateChild(QStringLiteral("infSeg"));
        Campo(inf, Tag(kTagMultimodal, "xSeg"), Variant(m.xSeg));
        inf.AttachChild(AddNodeCNPJ(QStringLiteral("#07"), m.CNPJ, 1058, true));
        Campo(g, Tag(kTagMultimodal, "nApol"), Variant(m.nApol));
        Campo(g, Tag(kTagMultimodal, "nAver"), Variant(m.nAver));
    }
    return no;
}

} // namespace fiscte
