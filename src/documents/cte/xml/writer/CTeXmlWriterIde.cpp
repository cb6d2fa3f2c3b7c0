// TCTeXmlWriter: identification (ide, with the takers, the CT-e OS route and the government
// purchase), complement (compl) and issuer (emit).

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/xml/writer/CTeXmlWriter.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"

using namespace TagsNFe;
using V = TVerificacao;

namespace fiscte {

namespace {

// Each row gives tag, alert id, type, size range, occurrence and description. Where a tag name
// occurs in two rows, one carries a last string such as "dhEmi-2.00", and that string is the name
// GerarIde passes to Tag to pick it. The date rows differ in size: 19 characters are a plain
// date-time, and an offset such as -03:00 adds 6, giving the 25 of the text rows.
constexpr TTag kTagIde[] = {
    {"cUF", "#005", Inteiro, 2, 2, req, "Código IBGE da UF", V::CodigoUF},
    {"cCT", "#006", Inteiro, 8, 8, req, "Código do Documento Fiscal"},
    {"CFOP", "#007", Inteiro, 4, 4, req, "CFOP"},
    {"natOp", "#008", Texto, 1, 60, req, "Descrição da Natureza da Operação"},
    {"forPag", "#009", TagsNFe::Codigo, 1, 1, req, "Indicador da forma de pagamento"},
    {"mod", "#010", Inteiro, 2, 2, req},
    {"serie", "#011", Inteiro, 1, 3, req, "Série do Documento Fiscal"},
    {"nCT", "#012", Inteiro, 1, 9, req, "Numero do Documento Fiscal"},
    {"dhEmi", "#013", Texto, 25, 25, req, "Data de emissão"},
    {"dhEmi", "#013", DataHora, 19, 19, req, "Data de emissão", V::Nenhuma, "dhEmi-2.00"},
    {"tpImp", "#014", TagsNFe::Codigo, 1, 1, req, "Formato de Impressão do Documento Auxiliar"},
    {"tpEmis", "#015", TagsNFe::Codigo, 1, 1, req, "Tipo de Emissão"},
    {"cDV", "#016", Inteiro, 1, 1, req, "Digito Verificador"},
    {"tpAmb", "#017", TagsNFe::Codigo, 1, 1, req, "Identificação do Ambiente"},
    {"tpCTe", "#018", TagsNFe::Codigo, 1, 1, req, "Tipo do Conhecimento"},
    {"procEmi", "#019", TagsNFe::Codigo, 1, 1, req, "Processo de emissão do DF-e"},
    {"verProc", "#020", Texto, 1, 20, req, "Versão do processo de emissão"},
    {"indGlobalizado", "#020", TagsNFe::Codigo, 1, 1, req, "Indicador de CT-e Globalizado"},
    {"refCTE", "#021", Texto, 44, 44, opt, "Chave de acesso do CT-e referenciado"},
    {"cMunEnv", "#022", Inteiro, 7, 7, req, "Código do Município onde o CT-e está sendo emitido",
     V::CodigoMunicipio},
    {"xMunEnv", "#023", Texto, 2, 60, req, "Nome do município"},
    {"UFEnv", "#024", Texto, 2, 2, req, "Sigla da UF", V::SiglaUF},
    {"modal", "#025", TagsNFe::Codigo, 2, 2, req, "Tipo de Modal"},
    {"tpServ", "#026", TagsNFe::Codigo, 1, 1, req, "Tipo do Serviço"},
    {"indIEToma", "#027", TagsNFe::Codigo, 1, 1, req, "Indicador de I.E. do tomador", V::Nenhuma,
     "indIEToma-OS"},
    {"retira", "#034", TagsNFe::Codigo, 1, 1, req, "Recebedor retira na Filial?"},
    {"xDetRetira", "#035", Texto, 1, 160, opt, "Detalhes da Retirada"},
    {"indIEToma", "#036", TagsNFe::Codigo, 1, 1, req, "Indicador de I.E. do tomador"},
    {"dhSaidaOrig", "#037", Texto, 25, 25, req, "Data de emissão"},
    {"dhChegadaDest", "#038", Texto, 25, 25, req, "Data de emissão"},
    {"dhCont", "#057", Texto, 25, 25, req, "Data e Hora da entrada em contingência"},
    {"dhCont", "#057", DataHora, 19, 19, req, "Data e Hora da entrada em contingência", V::Nenhuma,
     "dhCont-2.00"},
    {"xJust", "#058", Texto, 15, 256, req, "Justificativa da entrada em contingência"},
};

// Start and end of the service: checked and required in the CT-e; in the CT-e OS the same rows
// are written optional and unchecked; the simplified CT-e writes only the UFs.
constexpr TTag kTagInicioFim[] = {
    {"cMunIni", "#028", Inteiro, 7, 7, req, "Código do Município onde o CT-e está sendo emitido",
     V::CodigoMunicipio},
    {"xMunIni", "#029", Texto, 2, 60, req, "Nome do município"},
    {"UFIni", "#030", Texto, 2, 2, req, "Sigla da UF", V::SiglaUF},
    {"cMunFim", "#031", Inteiro, 7, 7, req, "Código do Município onde o CT-e está sendo emitido",
     V::CodigoMunicipio},
    {"xMunFim", "#032", Texto, 2, 60, req, "Nome do município"},
    {"UFFim", "#033", Texto, 2, 2, req, "Sigla da UF", V::SiglaUF},
    {"cMunIni", "#028", Inteiro, 7, 7, opt, "Código do Município onde o CT-e está sendo emitido",
     V::Nenhuma, "cMunIni-OS"},
    {"xMunIni", "#029", Texto, 2, 60, opt, "Nome do município", V::Nenhuma, "xMunIni-OS"},
    {"UFIni", "#030", Texto, 2, 2, opt, "Sigla da UF", V::Nenhuma, "UFIni-OS"},
    {"cMunFim", "#031", Inteiro, 7, 7, opt, "Código do Município onde o CT-e está sendo emitido",
     V::Nenhuma, "cMunFim-OS"},
    {"xMunFim", "#032", Texto, 2, 60, opt, "Nome do município", V::Nenhuma, "xMunFim-OS"},
    {"UFFim", "#033", Texto, 2, 2, opt, "Sigla da UF", V::Nenhuma, "UFFim-OS"},
    {"UFIni", "#028", Texto, 2, 2, req, "Sigla da UF", V::SiglaUF, "UFIni-Simp"},
    {"UFFim", "#029", Texto, 2, 2, req, "Sigla da UF", V::SiglaUF, "UFFim-Simp"},
};

constexpr TTag kTagToma3[] = {
    {"toma", "#036", TagsNFe::Codigo, 1, 1, req, "Tomador do Serviço"},
};

// The taker's CNPJ or CPF, state registration and address have no row here, because
// IdentificarParte, MontarIE and MontarEndereco write them with their own rows.
constexpr TTag kTagToma4[] = {
    {"toma", "#038", TagsNFe::Codigo, 1, 1, req, "Tomador do Serviço"},
    {"xNome", "#042", Texto, 2, 60, req, "Razão social ou Nome"},
    {"xFant", "#043", Texto, 2, 60, opt, "Nome fantasia"},
    {"fone", "#044", Texto, 7, 12, opt, "Telefone"},
    {"email", "#056", Texto, 1, 60, opt, "Endereço de E-mail"},
};

constexpr TTag kTagPercurso[] = {
    {"UFPer", "#024", Texto, 2, 2, req, "Sigla da UF do percurso do veículo"},
};

// The refDFeAnt row serves a repeated element: GerarGCompraGov writes it once for each reference
// in the list.
constexpr TTag kTagCompraGov[] = {
    {"tpEnteGov", "B32", TagsNFe::Codigo, 1, 1, req, "Tipo de Ente governamental"},
    {"pRedutor", "B33", Decimal4, 1, 7, req,
     "Percentual de redução de aliquota em compra governamental"},
    {"tpOperGov", "B34", TagsNFe::Codigo, 1, 1, req, "Tipo de Operação com o ente governamental"},
    {"refDFeAnt", "B35", Texto, 44, 44, req, "Chave do DFe"},
};

// The two xObs rows have the same limits and differ in alert id: "xObs-CTe" is used for the CT-e
// and "xObs" for the other models. The xTexto row is shared by the contributor's and the tax
// authority's observations.
constexpr TTag kTagCompl[] = {
    {"xCaracAd", "#060", Texto, 1, 15, opt, "Caracteristica adicional do transporte"},
    {"xCaracSer", "#061", Texto, 1, 30, opt, "Caracteristica adicional do serviço"},
    {"xEmi", "#062", Texto, 1, 20, opt, "Funcionário emissor do CTe"},
    {"origCalc", "#063", Texto, 2, 40, opt, "Município origem para efeito de cálculo do frete"},
    {"destCalc", "#064", Texto, 2, 40, opt, "Município destino para efeito de cálculo do frete"},
    {"xObs", "#063", Texto, 1, 2000, opt, "Observações Gerais"},
    {"xObs", "#065", Texto, 1, 2000, opt, "Observações Gerais", V::Nenhuma, "xObs-CTe"},
    {"xTexto", "Z06", Texto, 1, 160, req, "Conteúdo do Campo"},
};

// xPass is required although the passages themselves are optional: it is written only inside a
// pass element, which exists only when the list has an item.
constexpr TTag kTagFluxo[] = {
    {"xOrig", "#064", Texto, 1, 60, opt, "Sigla ou código interno de Origem"},
    {"xPass", "#066", Texto, 1, 15, req, "Sigla ou código interno da Passagem"},
    {"xDest", "#067", Texto, 1, 60, opt, "Sigla ou código interno do Destino"},
    {"xRota", "#068", Texto, 1, 10, opt, "Código da Rota de Entrega"},
};

// The two descriptions are each used by several rows below, so they are held once as macros, and
// undefined after the table to keep the names out of the rest of the file.
#define ORV_TPPER "Tipo de data/período programado para entrega"
#define ORV_TPHOR "Tipo de hora para entrega"
// tpPer and tpHor have one row for each group that can hold them, equal except for the alert id,
// so that an alert points to the group actually written. The suffix after the hyphen is the name
// of that group.
constexpr TTag kTagEntrega[] = {
    {"tpPer", "#071", TagsNFe::Codigo, 1, 1, req, ORV_TPPER, V::Nenhuma, "tpPer-semData"},
    {"tpPer", "#073", TagsNFe::Codigo, 1, 1, req, ORV_TPPER, V::Nenhuma, "tpPer-comData"},
    {"dProg", "#074", Data, 10, 10, req, "Data programada"},
    {"tpPer", "#076", TagsNFe::Codigo, 1, 1, req, ORV_TPPER, V::Nenhuma, "tpPer-noPeriodo"},
    {"dIni", "#077", Data, 10, 10, req, "Data inicial"},
    {"dFim", "#078", Data, 10, 10, req, "Data final"},
    {"tpHor", "#080", TagsNFe::Codigo, 1, 1, req, ORV_TPHOR, V::Nenhuma, "tpHor-semHora"},
    {"tpHor", "#082", TagsNFe::Codigo, 1, 1, req, ORV_TPHOR, V::Nenhuma, "tpHor-comHora"},
    {"hProg", "#083", Hora, 8, 8, req, "Hora programada"},
    {"tpHor", "#085", TagsNFe::Codigo, 1, 1, req, ORV_TPHOR, V::Nenhuma, "tpHor-noInter"},
    {"hIni", "#086", Hora, 8, 8, req, "Hora inicial"},
    {"hFim", "#087", Hora, 8, 8, req, "Hora final"},
};
#undef ORV_TPPER
#undef ORV_TPHOR

// A single row rather than a table, because xCampo is an attribute and never goes through Campo.
// The row only labels the alerts; its limit of 20 is repeated by hand in GerarObservacoes, so both
// have to change together.
constexpr TTag kTagXCampo = {"xCampo", "ZO5", Texto, 1, 20, req, "Identificação do Campo"};

// The CRT row is optional, but GerarEmit overrides that by layout version. The IE row names no
// check since the check also needs the state, which a row cannot supply; GerarEmit does it
// separately.
constexpr TTag kTagEmit[] = {
    {"IE", "#099", Texto, 2, 14, req, "Inscrição Estadual"},
    {"IEST", "#100", Texto, 2, 14, opt, "Inscrição Estadual do Substituto tributário"},
    {"xNome", "#101", Texto, 2, 60, req, "Razão social ou Nome"},
    {"xFant", "#102", Texto, 2, 60, opt, "Nome fantasia"},
    {"CRT", "#103", TagsNFe::Codigo, 1, 1, opt, "Código do Regime Tributário"},
    {"ISUFEmit", "#104", Texto, 8, 9, opt, "Inscrição do emitente da Suframa"},
    {"fone", "C15", Texto, 7, 12, opt, "Telefone"},
};

bool Vazio(const QString &s)
{
    // Text made only of spaces counts as empty, so it neither selects a group nor causes one to be
    // written.
    return s.trimmed().isEmpty();
}

} // namespace

// Identification ---------------------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarIde()
{
    // The elements are written in the order the layout wants them, so a new one has to be inserted
    // at its place and not appended. The conditions on version and model decide which elements
    // exist at all.
    TIde &ide = CTe.ide;
    TNo no = CreateElement(QStringLiteral("ide"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagIde, "cUF"), Variant(ide.cUF));
    // cCT, like cDV further down, is taken from the model as it stands, so the values derived from
    // the access key must already be in place when this method runs.
    Campo(e, Tag(kTagIde, "cCT"), Variant(ide.cCT));
    Campo(e, Tag(kTagIde, "CFOP"), Variant(ide.CFOP));
    Campo(e, Tag(kTagIde, "natOp"), Variant(ide.natOp));
    // The payment form exists only in layout 2.00; later layouts omit the element.
    if (!Desde300())
        Campo(e, Tag(kTagIde, "forPag"), Variant(ConverteForPagParaStr(ide.forPag)));
    Campo(e, Tag(kTagIde, "mod"), Variant(ide.mod));
    Campo(e, Tag(kTagIde, "serie"), Variant(ide.serie));
    Campo(e, Tag(kTagIde, "nCT"), Variant(ide.nCT));
    // From 3.00 on the date goes out as text already carrying the UTC offset of the issuer's
    // state, checked for 25 characters. Layout 2.00 passes the date-time itself to a DataHora row,
    // which has no offset.
    if (Desde300())
        Campo(e, Tag(kTagIde, "dhEmi"), Variant(DataHoraTZ(ide.dhEmi)));
    else
        Campo(e, Tag(kTagIde, "dhEmi-2.00"), Variant(ide.dhEmi));
    Campo(e, Tag(kTagIde, "tpImp"), Variant(TipoImpressaoToStr(ide.tpImp)));
    Campo(e, Tag(kTagIde, "tpEmis"), Variant(ConverteTipoEmissaoParaStr(ide.tpEmis)));
    Campo(e, Tag(kTagIde, "cDV"), Variant(ide.cDV));
    Campo(e, Tag(kTagIde, "tpAmb"), Variant(ConverteTipoAmbienteParaStr(ide.tpAmb)));
    Campo(e, Tag(kTagIde, "tpCTe"), Variant(ConverteTpCTeParaStr(ide.tpCTe)));
    // The GTV-e has no procEmi element, so verProc directly follows tpCTe there.
    if (Modelo != TModeloCTe::moGTVe)
        Campo(e, Tag(kTagIde, "procEmi"), Variant(ProcessoEmissaoToStr(ide.procEmi)));
    Campo(e, Tag(kTagIde, "verProc"), Variant(ide.verProc));
    // The indicator is written only when it is yes; a CT-e that is not globalized shows this by
    // the absence of the element.
    if (Desde300() && Modelo == TModeloCTe::moCTe && ide.indGlobalizado == TIndicador::indSim)
        Campo(e, Tag(kTagIde, "indGlobalizado"), Variant(IndicadorToStr(ide.indGlobalizado)));
    // Only layout 2.00 carries the referenced key here. Its letter prefix is removed first, since
    // the row expects exactly 44 characters.
    if (!Desde300()) {
        const QString ref = RemoverPrefixoChave(ide.refCTE);
        Campo(e, Tag(kTagIde, "refCTE"), Variant(ref));
        // The key is checked after it is written: an invalid one stays in the document and adds an
        // alert. The reference is optional, so an empty one skips the check.
        if (!ref.isEmpty() && !VerificarChaveAcesso(ref))
            Alerta(Tag(kTagIde, "refCTE"), QStringLiteral("Conteúdo inválido"));
    }
    Campo(e, Tag(kTagIde, "cMunEnv"), Variant(ide.cMunEnv));
    Campo(e, Tag(kTagIde, "xMunEnv"), Variant(ide.xMunEnv));
    Campo(e, Tag(kTagIde, "UFEnv"), Variant(ide.UFEnv));
    Campo(e, Tag(kTagIde, "modal"), Variant(ModalToStr(ide.modal)));
    Campo(e, Tag(kTagIde, "tpServ"), Variant(ConverteTpServParaStr(ide.tpServ)));
    // indIEToma has two positions: the CT-e OS takes it here, before the start and end of the
    // service, while the CT-e and GTV-e take it after them. The two conditions name different
    // models, so it is written at most once.
    if (Desde300() && Modelo == TModeloCTe::moCTeOS)
        Campo(e, Tag(kTagIde, "indIEToma-OS"), Variant(IndIEDestToStr(ide.indIEToma)));
    GerarInicioFim(e);
    if (Modelo == TModeloCTe::moCTe || Modelo == TModeloCTe::moCTeSimp) {
        Campo(e, Tag(kTagIde, "retira"), Variant(ConverteRetiraParaStr(ide.retira)));
        Campo(e, Tag(kTagIde, "xDetRetira"), Variant(ide.xDetRetira));
    }
    if (Desde300() && (Modelo == TModeloCTe::moCTe || Modelo == TModeloCTe::moGTVe))
        Campo(e, Tag(kTagIde, "indIEToma"), Variant(IndIEDestToStr(ide.indIEToma)));
    // These two dates have no variant for layout 2.00: they go out with the offset whatever the
    // version.
    if (Modelo == TModeloCTe::moGTVe) {
        Campo(e, Tag(kTagIde, "dhSaidaOrig"), Variant(DataHoraTZ(ide.dhSaidaOrig)));
        Campo(e, Tag(kTagIde, "dhChegadaDest"), Variant(DataHoraTZ(ide.dhChegadaDest)));
    }
    // The CT-e OS and the simplified CT-e get no taker group inside ide.
    if (Modelo == TModeloCTe::moCTe || Modelo == TModeloCTe::moGTVe)
        GerarTomadores(e);
    if (Modelo == TModeloCTe::moCTeOS) {
        // Each state of the route gets its own infPercurso element with a single UFPer, so a route
        // through two states gives two sibling elements in list order.
        for (const auto &item : ide.infPercurso)
            Campo(*e.CreateChild(QStringLiteral("infPercurso")), Tag(kTagPercurso, "UFPer"),
                  Variant(item->UFPer));
        // The limit does not cut the list: with 11 states all 11 are written and one alert is
        // added.
        if (ide.infPercurso.Count() > 10)
            AlertaOcorrencias("#023", "infPercurso", "10");
    }
    // The contingency time and its justification belong only to the FS-DA emission type; any other
    // type leaves both out, even if the model holds values for them.
    if (ide.tpEmis == TFisTipoEmissao::teFSDA) {
        if (Desde300())
            Campo(e, Tag(kTagIde, "dhCont"), Variant(DataHoraTZ(ide.dhCont)));
        else
            Campo(e, Tag(kTagIde, "dhCont-2.00"), Variant(ide.dhCont));
        Campo(e, Tag(kTagIde, "xJust"), Variant(ide.xJust));
    }
    // The result is null when there is no government purchase, and it is passed on untested, so
    // AttachChild has to accept an empty pointer.
    e.AttachChild(GerarGCompraGov());
    return no;
}

// Each model has its own rows for the same six fields of ide. The switch has no default, so a
// model added to the enumeration would write nothing here until it gets a case.
void TCTeXmlWriter::GerarInicioFim(TFisXmlNode &ide)
{
    const TIde &i = CTe.ide;
    switch (Modelo) {
    // The GTV-e has no start and end of service in ide.
    case TModeloCTe::moGTVe:
        return;
    case TModeloCTe::moCTeSimp:
        Campo(ide, Tag(kTagInicioFim, "UFIni-Simp"), Variant(i.UFIni));
        Campo(ide, Tag(kTagInicioFim, "UFFim-Simp"), Variant(i.UFFim));
        return;
    case TModeloCTe::moCTe:
        Campo(ide, Tag(kTagInicioFim, "cMunIni"), Variant(i.cMunIni));
        Campo(ide, Tag(kTagInicioFim, "xMunIni"), Variant(i.xMunIni));
        Campo(ide, Tag(kTagInicioFim, "UFIni"), Variant(i.UFIni));
        Campo(ide, Tag(kTagInicioFim, "cMunFim"), Variant(i.cMunFim));
        Campo(ide, Tag(kTagInicioFim, "xMunFim"), Variant(i.xMunFim));
        Campo(ide, Tag(kTagInicioFim, "UFFim"), Variant(i.UFFim));
        return;
    case TModeloCTe::moCTeOS:
        Campo(ide, Tag(kTagInicioFim, "cMunIni-OS"), Variant(i.cMunIni));
        Campo(ide, Tag(kTagInicioFim, "xMunIni-OS"), Variant(i.xMunIni));
        Campo(ide, Tag(kTagInicioFim, "UFIni-OS"), Variant(i.UFIni));
        Campo(ide, Tag(kTagInicioFim, "cMunFim-OS"), Variant(i.cMunFim));
        Campo(ide, Tag(kTagInicioFim, "xMunFim-OS"), Variant(i.xMunFim));
        Campo(ide, Tag(kTagInicioFim, "UFFim-OS"), Variant(i.UFFim));
        return;
    }
}

// The name in toma4 decides between the two forms. With a name, only the full toma4 group is
// written; with neither name nor state registration, only the short group with the taker's code is
// written, pointing to a party already in the document.
void TCTeXmlWriter::GerarTomadores(TFisXmlNode &ide)
{
    const TIde &i = CTe.ide;
    const bool gtve = Modelo == TModeloCTe::moGTVe;
    if (Vazio(i.toma4.xNome)) {
        // The short group is toma03 in layout 2.00, toma3 from 3.00 on, and toma for a GTV-e from
        // 3.00 on. The content is the same single code in all three cases.
        QString nome = QStringLiteral("toma03");
        if (Desde300())
            nome = gtve ? QStringLiteral("toma") : QStringLiteral("toma3");
        TFisXmlNode *toma3 = ide.CreateChild(nome);
        Campo(*toma3, Tag(kTagToma3, "toma"), Variant(ConverteTomaParaStr(i.toma03.toma)));
    }
    if (!Vazio(i.toma4.IE) || !Vazio(i.toma4.xNome))
        ide.AttachChild(GerarToma4());
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarToma4()
{
    // Held by non-const reference because IdentificarParte may write into the address: a country
    // of 0 becomes 1058 in the model itself.
    TToma4 &t = CTe.ide.toma4;
    TNo no = CreateElement(Modelo == TModeloCTe::moGTVe ? QStringLiteral("tomaTerceiro")
                                                        : QStringLiteral("toma4"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagToma4, "toma"), Variant(ConverteTomaParaStr(t.toma)));
    // This has to come before MontarEndereco below, so that the address is built with the country
    // already filled in.
    IdentificarParte(e, t.CNPJCPF, t.enderToma, "#039", "#040");
    MontarIE(e, t.IE, t.enderToma.UF);
    Campo(e, Tag(kTagToma4, "xNome"), Variant(t.xNome));
    Campo(e, Tag(kTagToma4, "xFant"), Variant(t.xFant));
    // Only the digits count toward the 7 to 12 allowed: "(11) 3333-4444" becomes "1133334444",
    // which has 10.
    Campo(e, Tag(kTagToma4, "fone"), Variant(SomenteNumeros(t.fone)));
    e.AttachChild(MontarEndereco(QStringLiteral("enderToma"), t.enderToma));
    Campo(e, Tag(kTagToma4, "email"), Variant(t.email));
    return no;
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarGCompraGov()
{
    const TgCompraGovReduzido &g = CTe.ide.gCompraGov;
    // The reduction percentage alone decides whether the group exists: at zero, the entity type,
    // operation type and references are ignored. The negated comparison also leaves the group out
    // for a value that is not a number.
    if (!(g.pRedutor > 0))
        return nullptr;
    TNo no = CreateElement(QStringLiteral("gCompraGov"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagCompraGov, "tpEnteGov"), Variant(TpEnteGovToStr(g.tpEnteGov)));
    Campo(e, Tag(kTagCompraGov, "pRedutor"), Variant(g.pRedutor));
    Campo(e, Tag(kTagCompraGov, "tpOperGov"), Variant(TpOperGovToStr(g.tpOperGov)));
    for (const auto &item : g.refDFe)
        Campo(e, Tag(kTagCompraGov, "refDFeAnt"), Variant(item->refDFeAnt));
    return no;
}

// Complement -------------------------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarCompl()
{
    // Works in two passes: first it finds out whether any element would be written, then it writes
    // them. The tests of the first pass must match the conditions of the second, or the result is
    // either an empty compl or lost data. Returns null when there is nothing to write.
    const TCompl &c = CTe.Compl;
    const bool cte = Modelo == TModeloCTe::moCTe;
    const bool simp = Modelo == TModeloCTe::moCTeSimp;
    const bool comFluxo = Modelo != TModeloCTe::moGTVe;
    const TFluxo &f = c.fluxo;
    // One passage is enough to require the group, even with origin, destination and route all
    // blank.
    const bool temFluxo =
        !Vazio(f.xOrig) || !Vazio(f.xDest) || !Vazio(f.xRota) || f.pass.Count() > 0;
    // Both a date type and a time type are needed. A delivery with a programmed date but with the
    // time type left at hrNaoInformado writes no Entrega group.
    const bool temEntrega = c.Entrega.TipoData != TtpPer::dpNaoInformado &&
                            c.Entrega.TipoHora != TtpHor::hrNaoInformado;

    // xEmi is not counted for the simplified CT-e because it is not written there; a document
    // holding only xEmi would otherwise get an empty compl.
    bool escrever = !Vazio(c.xCaracAd) || !Vazio(c.xCaracSer) || (!simp && !Vazio(c.xEmi)) ||
                    !Vazio(c.xObs) || c.ObsCont.Count() > 0 || c.ObsFisco.Count() > 0;
    // Flow data in a GTV-e is not written, so it must not bring about a compl either.
    if (comFluxo)
        escrever = escrever || temFluxo;
    // Delivery and the origin and destination for freight calculation exist only in the CT-e, so
    // the other models ignore them in this decision too.
    if (cte)
        escrever = escrever || temEntrega || !Vazio(c.origCalc) || !Vazio(c.destCalc);
    if (!escrever)
        return nullptr;

    TNo no = CreateElement(QStringLiteral("compl"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagCompl, "xCaracAd"), Variant(c.xCaracAd));
    Campo(e, Tag(kTagCompl, "xCaracSer"), Variant(c.xCaracSer));
    if (!simp)
        Campo(e, Tag(kTagCompl, "xEmi"), Variant(c.xEmi));
    if (comFluxo && temFluxo)
        e.AttachChild(GerarFluxo());
    // In the CT-e the delivery and the two calculation places stand between the flow and the
    // general remarks, which is why xObs is written inside each branch.
    if (cte) {
        if (temEntrega)
            e.AttachChild(GerarEntrega());
        Campo(e, Tag(kTagCompl, "origCalc"), Variant(c.origCalc));
        Campo(e, Tag(kTagCompl, "destCalc"), Variant(c.destCalc));
        Campo(e, Tag(kTagCompl, "xObs-CTe"), Variant(c.xObs));
    } else {
        Campo(e, Tag(kTagCompl, "xObs"), Variant(c.xObs));
    }
    GerarObservacoes(e, c.ObsCont, "ObsCont", "Observações de interesse do Contribuite");
    GerarObservacoes(e, c.ObsFisco, "ObsFisco", "Observações de interesse do Fisco");
    return no;
}

// Called only when GerarCompl has found flow data, so it does not test for an empty group itself.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarFluxo()
{
    const TFluxo &f = CTe.Compl.fluxo;
    TNo no = CreateElement(QStringLiteral("fluxo"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagFluxo, "xOrig"), Variant(f.xOrig));
    // The passages stand between origin and destination, one pass element each, in the order of
    // the list.
    for (const auto &item : f.pass)
        Campo(*e.CreateChild(QStringLiteral("pass")), Tag(kTagFluxo, "xPass"),
              Variant(item->xPass));
    // 990 passages raise no alert; with 991 all are still written and one alert reports the
    // excess.
    if (f.pass.Count() > 990)
        AlertaOcorrencias("#065", "pass", "990");
    Campo(e, Tag(kTagFluxo, "xDest"), Variant(f.xDest));
    Campo(e, Tag(kTagFluxo, "xRota"), Variant(f.xRota));
    return no;
}

// Writes at most one date group and one time group, chosen independently, so a fixed date can be
// combined with a time interval. GerarCompl calls it only when both types are informed.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarEntrega()
{
    const TEntrega &ent = CTe.Compl.Entrega;
    TNo no = CreateElement(QStringLiteral("Entrega"));
    TFisXmlNode &e = *no;
    // GrupoData tells which of the date members of the model is in use; the members of the other
    // groups are not read.
    switch (ent.GrupoData()) {
    case TGrupoDataEntrega::Nenhum:
        break;
    case TGrupoDataEntrega::semData:
        // Without a fixed date only the period type is written.
        Campo(*e.CreateChild(QStringLiteral("semData")), Tag(kTagEntrega, "tpPer-semData"),
              Variant(ConverteTpPerParaStr(ent.semData.tpPer)));
        break;
    case TGrupoDataEntrega::comData: {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("comData"));
        Campo(g, Tag(kTagEntrega, "tpPer-comData"),
              Variant(ConverteTpPerParaStr(ent.comData.tpPer)));
        Campo(g, Tag(kTagEntrega, "dProg"), Variant(ent.comData.dProg));
        break;
    }
    // A period needs both ends, and both rows are required. The order of the two dates is not
    // compared here.
    case TGrupoDataEntrega::noPeriodo: {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("noPeriodo"));
        Campo(g, Tag(kTagEntrega, "tpPer-noPeriodo"),
              Variant(ConverteTpPerParaStr(ent.noPeriodo.tpPer)));
        Campo(g, Tag(kTagEntrega, "dIni"), Variant(ent.noPeriodo.dIni));
        Campo(g, Tag(kTagEntrega, "dFim"), Variant(ent.noPeriodo.dFim));
        break;
    }
    }
    // Mirrors the date part: type alone, type with one time, or type with start and end.
    switch (ent.GrupoHora()) {
    case TGrupoHoraEntrega::Nenhum:
        break;
    case TGrupoHoraEntrega::semHora:
        Campo(*e.CreateChild(QStringLiteral("semHora")), Tag(kTagEntrega, "tpHor-semHora"),
              Variant(ConverteTpHorParaStr(ent.semHora.tpHor)));
        break;
    case TGrupoHoraEntrega::comHora: {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("comHora"));
        Campo(g, Tag(kTagEntrega, "tpHor-comHora"),
              Variant(ConverteTpHorParaStr(ent.comHora.tpHor)));
        Campo(g, Tag(kTagEntrega, "hProg"), Variant(ent.comHora.hProg));
        break;
    }
    case TGrupoHoraEntrega::noInter: {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("noInter"));
        Campo(g, Tag(kTagEntrega, "tpHor-noInter"),
              Variant(ConverteTpHorParaStr(ent.noInter.tpHor)));
        Campo(g, Tag(kTagEntrega, "hIni"), Variant(ent.noInter.hIni));
        Campo(g, Tag(kTagEntrega, "hFim"), Variant(ent.noInter.hFim));
        break;
    }
    }
    return no;
}

// Serves both kinds of observation: nome is the element repeated for each item and also the tag in
// the alert for too many items, while descricao is used only in that alert.
void TCTeXmlWriter::GerarObservacoes(TFisXmlNode &compl_, const TObsContCollection &lista,
                                     const char *nome, const char *descricao)
{
    const QString nomeGrupo = QString::fromLatin1(nome);
    for (const auto &item : lista) {
        TFisXmlNode *obs = compl_.CreateChild(nomeGrupo);
        obs->PutAttribute(QStringLiteral("xCampo"), item->xCampo);
        // The attribute is checked here (no element carries it): no value in the message.
        const QString campo = item->xCampo.trimmed();
        // Length is counted without surrounding spaces: 20 characters pass and 21 raise the alert.
        // This and the next test exclude each other, so an item gets at most one alert for its
        // xCampo.
        if (campo.size() > 20)
            Alerta(kTagXCampo, QStringLiteral("Tamanho maior que o máximo permitido"));
        if (campo.isEmpty())
            Alerta(kTagXCampo, QStringLiteral("Nenhum valor informado"));
        // The text goes through Campo, so its limits of 1 to 160 characters come from the row and
        // need no test here.
        Campo(*obs, Tag(kTagCompl, "xTexto"), Variant(item->xTexto));
    }
    // All items are written even beyond 10. The description contains accented letters and is
    // therefore decoded as UTF-8, while the tag names are plain ASCII and can be read as Latin-1.
    if (lista.Count() > 10)
        AlertaOcorrencias("F01", nome, "10", QString::fromUtf8(descricao));
}

// Issuer -----------------------------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarEmit()
{
    // The issuer is only read, unlike the taker in GerarToma4: its country is taken as Brazil and
    // nothing is filled into its address here.
    const TEmit &emit = CTe.emit;
    TNo no = CreateElement(QStringLiteral("emit"));
    TFisXmlNode &e = *no;
    // The country is fixed at 1058, Brazil, instead of being read from the issuer's address.
    e.AttachChild(AddNodeCNPJ(QStringLiteral("#098"), emit.CNPJCPF, 1058, true));
    const TTag &tIE = Tag(kTagEmit, "IE");
    Campo(e, tIE, Variant(SomenteNumeros(emit.IE)));
    // This check is optional and needs the state as well as the number. It runs after the element
    // is written, so a registration that fails it remains in the document with an alert.
    if (Opcoes().ConferirInscricoes && !VerificarIEDFe(emit.IE, emit.enderEmit.UF))
        Alerta(tIE, QStringLiteral("Conteúdo inválido"));
    // The substitute taxpayer's registration is written only for a CT-e from layout 3.00 on.
    if (Desde300() && Modelo == TModeloCTe::moCTe)
        Campo(e, Tag(kTagEmit, "IEST"), Variant(SomenteNumeros(emit.IEST)));
    Campo(e, Tag(kTagEmit, "xNome"), Variant(emit.xNome));
    Campo(e, Tag(kTagEmit, "xFant"), Variant(emit.xFant));

    // MontarEnderecoNacional writes the rows shared with the GTV-e places, which do not include
    // the phone; the issuer's phone is therefore added afterwards, still inside enderEmit.
    TFisXmlNode &ender = *e.CreateChild(QStringLiteral("enderEmit"));
    MontarEnderecoNacional(ender, emit.enderEmit);
    Campo(ender, Tag(kTagEmit, "fone"), Variant(SomenteNumeros(emit.enderEmit.fone)));

    // The occurrence given here replaces the optional one of the row: in layout 4.00 a missing tax
    // regime raises an alert, while in 2.00 and 3.00 it is accepted. The GTV-e has no CRT element.
    if (Modelo != TModeloCTe::moGTVe)
        Campo(e, Tag(kTagEmit, "CRT"), Variant(ConverteCRTCTeParaStr(emit.CRT)),
              Versao == TVersaoCTe::ve400 ? req : opt);
    Campo(e, Tag(kTagEmit, "ISUFEmit"), Variant(emit.ISUFEmit));
    return no;
}

} // namespace fiscte
