// TNFeXmlWriter: the transport group (transp with the carrier, the retained ICMS, the vehicle,
// the trailers, wagon, ferry and the volumes with their seals).

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisValidador.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"

using namespace TagsNFe;

namespace {

// Builds the transp node from NFe.transp, which is only read here. GerarTransp creates the node
// and fixes the element order through the order of its calls, since XML children come out in the
// order they are added. The single-occurrence groups are built by helpers that return null when
// their source fields are blank or without positive amounts, and the result goes straight to
// AttachChild. Trailers and volumes can repeat, so their helpers take the parent node and append
// to it. The tables hold the ID, size and description of each field, and Tag picks a row by name.
constexpr TTag kTransp[] = {
    {"modFrete", "X02", Codigo, 1, 1, req, "Modalidade do Frete"},
    {"vagao", "X25a", Texto, 1, 20, opt, "Identificação do vagão"},
    {"balsa", "X25b", Texto, 1, 20, opt, "Identificação da balsa"},
};

// The carrier's CNPJ or CPF has no row here: AddNodeCNPJCPF writes it under the IDs X04 and X05.
constexpr TTag kTransporta[] = {
    {"xNome", "X06", Texto, 1, 60, opt, "Razão social ou Nome"},
    {"IE", "X07", Texto, 2, 14, opt, "Inscrição Estadual"},
    {"xEnder", "X08", Texto, 1, 60, opt, "Endereço Completo"},
    {"xMun", "X09", Texto, 1, 60, opt, "Nome do município"},
    {"UF", "X10", Texto, 1, 2, opt, "Sigla da UF", TVerificacao::SiglaUF},
};

// Every row is required, so GerarRetTransp decides once for the whole group whether it is written.
// cMunFG is a Texto row of exactly 7 characters, which is why the numeric code is turned into a
// string first.
constexpr TTag kRetTransp[] = {
    {"vServ", "X12", Decimal2, 1, 15, req,
     "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do "
     "Serviço"},
    {"vBCRet", "X13", Decimal2, 1, 15, req, "BC da Retenção do ICMS"},
    {"pICMSRet", "X14", Decimal2, 1, 5, req, "Alíquota da Retenção"},
    {"vICMSRet", "X15", Decimal2, 1, 15, req, "Valor do ICMS Retido"},
    {"CFOP", "X16", Numerico, 4, 4, req, "CFOP"},
    {"cMunFG", "X17", Texto, 7, 7, req, "Código do Município FG"},
};

// The vehicle's and the trailers' rows; the UF check only for a UF given.
constexpr TTag kVeicTransp[] = {
    {"placa", "X19", Texto, 6, 7, req, "Placa do Veículo"},
    {"UF", "X20", Texto, 2, 2, opt, "Sigla da UF", TVerificacao::SiglaUFOpcional},
    {"RNTC", "X21", Texto, 1, 20, opt, "Registro Nacional de Transportador de Carga (ANTT)"},
};
// Differs from kVeicTransp only in the IDs, so a trailer field is reported under X23 to X25 and
// not as the vehicle's.
constexpr TTag kReboque[] = {
    {"placa", "X23", Texto, 6, 7, req, "Placa do Veículo"},
    {"UF", "X24", Texto, 2, 2, opt, "Sigla da UF", TVerificacao::SiglaUFOpcional},
    {"RNTC", "X25", Texto, 1, 20, opt, "Registro Nacional de Transportador de Carga (ANTT)"},
};

// nLacre belongs to the lacres child, not to vol itself; GerarLacres takes its row from this
// table.
constexpr TTag kVol[] = {
    {"qVol", "X27", Inteiro, 1, 15, req, "Quantidade de volumes transportados"},
    {"esp", "X28", Texto, 1, 60, opt, "Espécie dos volumes transportados"},
    {"marca", "X29", Texto, 1, 60, opt, "Marca dos volumes transportados"},
    {"nVol", "X30", Texto, 1, 60, opt, "Numeração dos volumes transportados"},
    {"pesoL", "X31", Decimal3, 1, 15, opt, "Peso Líquido (em kg)"},
    {"pesoB", "X32", Decimal3, 1, 15, opt, "Peso Bruto (em kg)"},
    {"nLacre", "X34", Texto, 1, 60, req, "Número dos Lacres"},
};

} // namespace

TNFeXmlWriter::TNo TNFeXmlWriter::GerarTransp()
{
    const TTransp &t = NFe.transp;
    TNo no = CreateElement(QStringLiteral("transp"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTransp, "modFrete"), Variant(ConverteModalidadeFreteParaStr(t.modFrete)));
    e.AttachChild(GerarTransporta());
    e.AttachChild(GerarRetTransp());
    e.AttachChild(GerarVeicTransp());
    // Appends zero or more reboque elements directly; it has to run before vagao and balsa to keep
    // them after the trailers.
    GerarReboque(e);
    Campo(e, Tag(kTransp, "vagao"), Variant(t.vagao));
    Campo(e, Tag(kTransp, "balsa"), Variant(t.balsa));
    GerarVol(e);
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarTransporta()
{
    const TTransporta &t = NFe.transp.transporta;
    // One non-blank field is enough to create the group, so a carrier with nothing but a UF still
    // yields transporta.
    if (t.CNPJCPF.trimmed().isEmpty() && t.xNome.trimmed().isEmpty() && t.IE.trimmed().isEmpty() &&
        t.xEnder.trimmed().isEmpty() && t.xMun.trimmed().isEmpty() && t.UF.trimmed().isEmpty())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("transporta"));
    TFisXmlNode &e = *no;
    if (!t.CNPJCPF.trimmed().isEmpty())
        e.AttachChild(AddNodeCNPJCPF(QStringLiteral("X04"), QStringLiteral("X05"), t.CNPJCPF));
    Campo(e, Tag(kTransporta, "xNome"), Variant(t.xNome));
    // "ISENTO" as written (case matters); any other registration by its digits.
    const TTag &tIE = Tag(kTransporta, "IE");
    // The comparison ignores outer blanks but not case: "Isento" is not exempt, so it is reduced
    // to its digits, of which it has none, and is then checked like a normal registration.
    const bool isento = t.IE.trimmed() == u"ISENTO";
    Campo(e, tIE, Variant(isento ? t.IE : SomenteNumeros(t.IE)));
    // The check depends on the state, hence the UF argument. It runs after the field is written
    // and only adds an alert; the content stays in the XML.
    if (Opcoes().ConferirInscricoes && !isento && !t.IE.trimmed().isEmpty() &&
        !VerificarIEDFe(t.IE, t.UF.trimmed()))
        Alerta(tIE, QStringLiteral("Conteúdo inválido"));
    Campo(e, Tag(kTransporta, "xEnder"), Variant(t.xEnder));
    Campo(e, Tag(kTransporta, "xMun"), Variant(t.xMun));
    // This UF row uses SiglaUF and not SiglaUFOpcional as the vehicle rows do, so a blank UF must
    // not reach Campo.
    if (!t.UF.trimmed().isEmpty())
        Campo(e, Tag(kTransporta, "UF"), Variant(t.UF));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarRetTransp()
{
    const TretTransp &r = NFe.transp.retTransp;
    // The group is left out only if no amount is positive, the CFOP is blank and the city code is
    // below 1. A city code alone, such as 3550308, brings the whole group with its amounts at
    // zero.
    if (!AlgumPositivo({r.vServ, r.vBCRet, r.pICMSRet, r.vICMSRet}) && r.CFOP.trimmed().isEmpty() &&
        r.cMunFG < 1)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("retTransp"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kRetTransp, "vServ"), Valor(r.vServ));
    Campo(e, Tag(kRetTransp, "vBCRet"), Valor(r.vBCRet));
    Campo(e, Tag(kRetTransp, "pICMSRet"), Valor(r.pICMSRet));
    Campo(e, Tag(kRetTransp, "vICMSRet"), Valor(r.vICMSRet));
    // A numeric field: its digits must be there (an empty one is also invalid).
    const TTag &tCFOP = Tag(kRetTransp, "CFOP");
    // Punctuation is dropped, so "5.353" goes out as "5353".
    const QString cfop = SomenteNumeros(r.CFOP);
    if (cfop.isEmpty())
        Alerta(tCFOP, QStringLiteral("Conteúdo inválido"));
    Campo(e, tCFOP, Variant(cfop));
    const TTag &tMun = Tag(kRetTransp, "cMunFG");
    Campo(e, tMun, Variant(QString::number(r.cMunFG)));
    if (!VerificarCodigoMunicipio(r.cMunFG))
        Alerta(tMun, QStringLiteral("Conteúdo inválido"));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarVeicTransp()
{
    const TveicTransp &v = NFe.transp.veicTransp;
    if (v.placa.trimmed().isEmpty() && v.UF.trimmed().isEmpty() && v.RNTC.trimmed().isEmpty())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("veicTransp"));
    Campo(*no, Tag(kVeicTransp, "placa"), Variant(v.placa));
    Campo(*no, Tag(kVeicTransp, "UF"), Variant(v.UF));
    Campo(*no, Tag(kVeicTransp, "RNTC"), Variant(v.RNTC));
    return no;
}

void TNFeXmlWriter::GerarReboque(TFisXmlNode &transp)
{
    const TReboqueCollection &lista = NFe.transp.reboque;
    // The limit only raises an alert: with six trailers, all six are still written below.
    if (lista.Count() > 5)
        AlertaOcorrencias(QStringLiteral("X22"), QStringLiteral("reboque"), 5,
                          QStringLiteral("Reboque"));
    for (const auto &r : lista) {
        TFisXmlNode *e = transp.CreateChild(QStringLiteral("reboque"));
        Campo(*e, Tag(kReboque, "placa"), Variant(r->placa));
        Campo(*e, Tag(kReboque, "UF"), Variant(r->UF));
        Campo(*e, Tag(kReboque, "RNTC"), Variant(r->RNTC));
    }
}

void TNFeXmlWriter::GerarVol(TFisXmlNode &transp)
{
    // Neither the number of volumes nor blank contents are tested here: each item in the list
    // gives one vol element, in list order.
    const TVolCollection &lista = NFe.transp.vol;
    for (int i = 0; i < lista.Count(); ++i) {
        const TVolCollectionItem &v = *lista.Items(i);
        TFisXmlNode *e = transp.CreateChild(QStringLiteral("vol"));
        Campo(*e, Tag(kVol, "qVol"), Variant(v.qVol));
        Campo(*e, Tag(kVol, "esp"), Variant(v.esp));
        Campo(*e, Tag(kVol, "marca"), Variant(v.marca));
        Campo(*e, Tag(kVol, "nVol"), Variant(v.nVol));
        Campo(*e, Tag(kVol, "pesoL"), Valor(v.pesoL));
        Campo(*e, Tag(kVol, "pesoB"), Valor(v.pesoB));
        // The index, not the item, is passed on, so GerarLacres reads the same volume from the
        // model again. The seals come last inside vol.
        GerarLacres(*e, i);
    }
}

void TNFeXmlWriter::GerarLacres(TFisXmlNode &vol, int volume)
{
    // volume must be a valid index of NFe.transp.vol. Each seal gets its own lacres element with a
    // single nLacre.
    for (const auto &l : NFe.transp.vol.Items(volume)->lacres) {
        TFisXmlNode *e = vol.CreateChild(QStringLiteral("lacres"));
        Campo(*e, Tag(kVol, "nLacre"), Variant(l->nLacre));
    }
}
