// TCTeXmlWriter: the groups of the GTV-e (origem, destino, detGTV) and of the simplified CT-e
// (cargo, det items, its own infModal, billing, substitution and total).

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/xml/writer/CTeXmlWriter.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"

using namespace TagsNFe;

namespace fiscte {

namespace {

// The macro gives two rows of kTagDet the same text and is undefined once the tables are complete.
// kDescChave repeats these words for the CampoChave calls further down, so the two have to change
// together.
#define ORV_CHAVE_NFE "Chave de acesso das NF-e referenciadas"

// Rows are picked by name through Tag, so their order here does not set the order of the XML:
// qCarga is the second row but is written after the infEspecie groups. Each name the GTV-e methods
// pass to Tag with this table needs a row here.
constexpr TTag kTagGTVe[] = {
    {"fone", "126", Texto, 7, 12, opt, "Telefone"},
    {"qCarga", "#143", Decimal4, 1, 15, req, "Logradouro"},
    {"tpEspecie", "#139", Texto, 1, 1, req, "Tipo de Espécie"},
    {"vEspecie", "#140", Decimal2, 1, 15, req, "Valor em Espécie"},
    {"tpNumerario", "#141", Texto, 1, 1, req, "Tipo de Numerário"},
    {"xMoedaEstr", "#142", Texto, 2, 60, opt, "Nome da Moeda Estrangeira"},
    {"placa", "#145", Texto, 1, 7, req, "Placa do Veículo"},
    {"UF", "#146", Texto, 2, 2, opt, "Sigla da UF"},
    {"RNTRC", "#147", Texto, 8, 8, opt,
     "Registro Nacional de Transportadores Rodoviários de Carga"},
};

// Equal limits fix the size of a field: 7 and 7 for the municipality codes, 44 and 44 for the
// access keys. Only the two municipality rows carry the extra CodigoMunicipio check.
constexpr TTag kTagDet[] = {
    {"cMunIni", "#027", Inteiro, 7, 7, req, "Código do Município onde o CT-e está sendo emitido",
     TVerificacao::CodigoMunicipio},
    {"xMunIni", "#028", Texto, 2, 60, req, "Nome do município"},
    {"cMunFim", "#030", Inteiro, 7, 7, req, "Código do Município onde o CT-e está sendo emitido",
     TVerificacao::CodigoMunicipio},
    {"xMunFim", "#031", Texto, 2, 60, req, "Nome do município"},
    {"vPrest", "#209", Decimal2, 1, 15, req, "Valor total da prestação do serviço"},
    {"vRec", "#210", Decimal2, 1, 15, req, "Valor a Receber"},
    {"chCTe", "#298", Texto, 44, 44, req, ORV_CHAVE_NFE},
    {"tpPrest", "#349", Texto, 1, 1, req, "Tipo de Prestação"},
    {"chNFe", "#298", Texto, 44, 44, req, ORV_CHAVE_NFE},
};

// The ids #209 and #210 also mark vPrest and vRec in kTagDet, so an id alone does not tell an
// item's value from the document total; the field name does.
constexpr TTag kTagTotal[] = {
    {"vTPrest", "#209", Decimal2, 1, 15, req, "Valor total da prestação do serviço"},
    {"vTRec", "#210", Decimal2, 1, 15, req, "Valor a Receber"},
    {"vTotDFe", "#250", Decimal2, 1, 15, opt, "Valor total do documento fiscal"},
};

#undef ORV_CHAVE_NFE

constexpr const char *kDescChave = "Chave de acesso das NF-e referenciadas";

// Hands the amount to the Variant as a double. The item values and the vTPrest and vTRec totals go
// through here, while vEspecie, qCarga and vTotDFe are passed to Variant directly.
Variant ValorOutros(const Currency &c)
{
    return Variant(c.ToDouble());
}

} // namespace

// GTV-e -----------------------------------------------------------------------------------------

TCTeXmlWriter::TNo TCTeXmlWriter::GerarLocalGTVe(const char *nome, const TEnderEmit &end)
{
    // The street decides whether the place exists: with xLgr empty the result is nullptr, whatever
    // the other fields hold. The text is not trimmed, so a street made of one blank still counts
    // as filled.
    if (end.xLgr.isEmpty())
        return nullptr;
    TNo no = CreateElement(QString::fromLatin1(nome));
    // The address fields go straight into the place's own element, with no inner address group,
    // and fone follows them.
    MontarEnderecoNacional(*no, end);
    Campo(*no, Tag(kTagGTVe, "fone"), Variant(SomenteNumeros(end.fone)));
    return no;
}

// The order is fixed by the sequence of calls: infEspecie groups, then qCarga, then infVeiculo
// groups. Moving a block changes the order of the elements in the XML. There is no empty case as
// in GerarLocalGTVe: with both lists empty the element is still returned, with qCarga handled as
// usual.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarDetGTV()
{
    const TdetGTV &d = CTe.detGTV;
    TNo no = CreateElement(QStringLiteral("detGTV"));
    TFisXmlNode &e = *no;
    for (const auto &esp : d.infEspecie) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("infEspecie"));
        Campo(g, Tag(kTagGTVe, "tpEspecie"), Variant(ConverteTpEspecieParaStr(esp->tpEspecie)));
        Campo(g, Tag(kTagGTVe, "vEspecie"), Variant(esp->vEspecie));
        Campo(g, Tag(kTagGTVe, "tpNumerario"),
              Variant(ConverteTpNumerarioParaStr(esp->tpNumerario)));
        Campo(g, Tag(kTagGTVe, "xMoedaEstr"), Variant(esp->xMoedaEstr));
    }
    // The count is checked after the loop, so the alert cuts nothing: 999 entries pass, while 1000
    // are all written and then reported.
    if (d.infEspecie.Count() > 999)
        AlertaOcorrencias("#138", "infEspecie", "999");
    Campo(e, Tag(kTagGTVe, "qCarga"), Variant(d.qCarga));
    for (const auto &v : d.infVeiculo) {
        TFisXmlNode &g = *e.CreateChild(QStringLiteral("infVeiculo"));
        Campo(g, Tag(kTagGTVe, "placa"), Variant(v->placa));
        Campo(g, Tag(kTagGTVe, "UF"), Variant(v->UF));
        Campo(g, Tag(kTagGTVe, "RNTRC"), Variant(v->RNTRC));
    }
    // For whole counts this is the same limit as the > 999 test on infEspecie.
    if (d.infVeiculo.Count() >= 1000)
        AlertaOcorrencias("#148", "infVeiculo", "999");
    return no;
}

// Simplified CT-e -------------------------------------------------------------------------------

void TCTeXmlWriter::GerarDet(TFisXmlNode &infCte)
{
    // The item number is counted here and not read from the data: three items get nItem 1, 2 and
    // 3, so reordering CTe.det renumbers them.
    int nItem = 0;
    for (const auto &d : CTe.det) {
        TFisXmlNode &e = *infCte.CreateChild(QStringLiteral("det"));
        e.PutAttribute(QStringLiteral("nItem"), QString::number(++nItem));
        Campo(e, Tag(kTagDet, "cMunIni"), Variant(d->cMunIni));
        Campo(e, Tag(kTagDet, "xMunIni"), Variant(d->xMunIni));
        Campo(e, Tag(kTagDet, "cMunFim"), Variant(d->cMunFim));
        Campo(e, Tag(kTagDet, "xMunFim"), Variant(d->xMunFim));
        Campo(e, Tag(kTagDet, "vPrest"), ValorOutros(d->vPrest));
        Campo(e, Tag(kTagDet, "vRec"), ValorOutros(d->vRec));
        // Shared with GerarVPrest, so an item's components follow the same skipping rule, and the
        // limit of 990 applies to each item on its own.
        GerarComp(e, d->Comp);
        GerarInfNFe(e, d->infNFe, true);
        for (const auto &ant : d->infDocAnt) {
            TFisXmlNode &g = *e.CreateChild(QStringLiteral("infDocAnt"));
            CampoChave(g, Tag(kTagDet, "chCTe"), ant->chCTe, kDescChave);
            Campo(g, Tag(kTagDet, "tpPrest"), Variant(ConverteTpPrestParaStr(ant->tpPrest)));
            // Every NF-e key gets its own infNFeTranspParcial element; the keys are not gathered
            // under one parent.
            for (const auto &p : ant->infNFeTranspParcial)
                CampoChave(*g.CreateChild(QStringLiteral("infNFeTranspParcial")),
                           Tag(kTagDet, "chNFe"), p->chNFe, kDescChave);
            // Counted per previous document: two documents with 600 keys each raise nothing, one
            // with 1000 does.
            if (ant->infNFeTranspParcial.Count() >= 1000)
                AlertaOcorrencias("#351", "infNFeTranspParcial", "999",
                                  QStringLiteral("Documentos de transporte anterior"));
        }
        // Counted per det item: 990 previous documents pass and 991 raise the alert.
        if (d->infDocAnt.Count() > 990)
            AlertaOcorrencias("#345", "infDocAnt", "990",
                              QStringLiteral("Emissor do documento anterior"));
    }
    if (CTe.det.Count() >= 1000)
        AlertaOcorrencias("#148", "det", "999");
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarInfModalSimp()
{
    TNo no = CreateElement(QStringLiteral("infModal"));
    no->PutAttribute(QStringLiteral("versaoModal"), ObterVersaoModal(Versao, CTe.ide.modal));
    // The switch works on the number in the modal's text, so a leading zero makes no difference:
    // "01" and "1" both reach case 1. Text that is not a number gives 0 and ends in the default.
    switch (ModalToStr(CTe.ide.modal).toInt()) {
    case 1:
        no->AttachChild(GerarRodo(CTe.infModal.rodo));
        break;
    case 2:
        no->AttachChild(GerarAereo(CTe.infModal.aereo));
        break;
    case 3:
        no->AttachChild(GerarAquav(CTe.infModal.aquav));
        break;
    // Any other modal leaves infModal with its versaoModal attribute and no child group.
    default:
        break;
    }
    return no;
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarTotal()
{
    TNo no = CreateElement(QStringLiteral("total"));
    Campo(*no, Tag(kTagTotal, "vTPrest"), ValorOutros(CTe.total.vTPrest));
    Campo(*no, Tag(kTagTotal, "vTRec"), ValorOutros(CTe.total.vTRec));
    // Written for layout 4.00 only, and read from CTe.imp, unlike the two values above, which come
    // from CTe.total.
    if (Versao == TVersaoCTe::ve400)
        Campo(*no, Tag(kTagTotal, "vTotDFe"), Variant(CTe.imp.vTotDFe));
    return no;
}

} // namespace fiscte
