// TNFeXmlWriter: billing (cobr with fat and dup), payment (pag with detPag and card), the
// intermediary (infIntermed) and the advance payments of ide (gPagAntecipado).

#include "documents/core/FisConversao.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"

using namespace TagsNFe;

namespace {

// Turns the billing, payment, intermediary and advance-payment data of the shared NFe model into
// XML nodes. Each table row holds an element's name, ID, format, size limits, occurrence and
// description; the methods look rows up by name with Tag and pass them with a value to Campo, so
// elements follow the order of the calls, not of the table. Optional groups come back as a node,
// or as null when there is nothing to write, while lists are added straight to the parent
// received. Desde selects the rules of the layout version.
constexpr TTag kCobr[] = {
    {"nFat", "Y03", Texto, 1, 60, opt, "Número da fatura"},
    {"vOrig", "Y04", Decimal2, 1, 15, opt, "Valor Original da Fatura"},
    {"vDesc", "Y05", Decimal2, 1, 15, opt, "Valor do desconto"},
    {"vLiq", "Y06", Decimal2, 1, 15, opt, "Valor Líquido da Fatura"},
    {"nDup", "Y08", Texto, 1, 60, req, "Número da duplicata"},
    {"dVenc", "Y09", Data, 10, 10, req, "Data de vencimento"},
    {"vDup", "Y10", Decimal2, 1, 15, req, "Valor da duplicata"},
};

constexpr TTag kPag[] = {
    {"indPag", "YA01b", Codigo, 1, 1, opt, "Indicador da forma de pagamento"},
    {"tPag", "YA02", Codigo, 2, 2, req, "Forma de Pagamento"},
    {"xPag", "YA02a", Texto, 2, 60, opt, "Descrição da forma de Pagamento"},
    {"vPag", "YA03", Decimal2, 1, 15, req, "Valor do Pagamento"},
    {"dPag", "YA03a", Data, 10, 10, opt, "Data de pagamento do Documento de Arrecadação"},
    {"CNPJPag", "YA03c", Texto, 14, 14, req, "CNPJ Transacional do Pagamento"},
    {"UFPag", "YA03d", Texto, 2, 2, req,
     "UF do CNPJ do estabelecimento onde o pagamento foi processado/transacionado/recebido"},
    {"tpIntegra", "YA04a", Codigo, 1, 1, req, "Tipo de Integração para pagamento"},
    {"CNPJ", "YA05", Texto, 14, 14, opt, "CNPJ(MF)"},
    {"tBand", "YA06", Codigo, 2, 2, opt, "Bandeira da Operadora de Cartão"},
    {"cAut", "YA07", Texto, 1, 128, opt, "Número da Autorização"},
    {"CNPJReceb", "YA07a", Texto, 14, 14, opt, "CNPJ do beneficiário do pagamento"},
    {"idTermPag", "YA07b", Texto, 0, 40, opt, "Identificador do terminal de pagamento"},
    {"vTroco", "YA09", Decimal2, 1, 15, opt, "Valor do Pagamento"},
};

constexpr TTag kInfIntermed[] = {
    {"CNPJ", "YB02", Texto, 14, 14, req, "CNPJ do Intermediador da Transação"},
    {"idCadIntTran", "YB03", Texto, 2, 60, req,
     "Nome do usuário ou identificação do perfil do vendedor no site do intermediador"},
};

constexpr TTag kGPagAntecipado[] = {
    {"refNFe", "BC02", Texto, 44, 44, req, "Chave de acesso das NF-e referenciadas"},
};

} // namespace

TNFeXmlWriter::TNo TNFeXmlWriter::GerarCobr()
{
    const TCobr &c = NFe.cobr;
    TNo fat = GerarFat();
    // Duplicatas alone are enough for cobr, so fat may still be null when it is attached below,
    // ahead of the dup elements.
    if (!fat && c.dup.Count() == 0)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("cobr"));
    no->AttachChild(std::move(fat));
    GerarDup(*no);
    return no;
}

// Its four rows required from 4.00 when the option asks for them.
TNFeXmlWriter::TNo TNFeXmlWriter::GerarFat()
{
    const TFat &f = NFe.cobr.fat;
    // Decided before oc is worked out, so the option that makes the rows required cannot force out
    // a fat with a blank number and no positive value.
    if (f.nFat.trimmed().isEmpty() && !AlgumPositivo({f.vOrig, f.vDesc, f.vLiq}))
        return nullptr;
    const TOcorrencia oc = Opcoes().CamposFatObrigatorios && Desde(4.00) ? req : opt;
    TNo no = CreateElement(QStringLiteral("fat"));
    Campo(*no, Tag(kCobr, "nFat"), Variant(f.nFat), oc);
    Campo(*no, Tag(kCobr, "vOrig"), Valor(f.vOrig), oc);
    Campo(*no, Tag(kCobr, "vDesc"), Valor(f.vDesc), oc);
    Campo(*no, Tag(kCobr, "vLiq"), Valor(f.vLiq), oc);
    return no;
}

void TNFeXmlWriter::GerarDup(TFisXmlNode &cobr)
{
    const TDupCollection &lista = NFe.cobr.dup;
    // Overrides the req of the nDup and dVenc rows, which become optional before 4.00; vDup passes
    // no override and keeps its own req.
    const TOcorrencia oc = Desde(4.00) ? req : opt;
    for (const auto &d : lista) {
        TFisXmlNode *e = cobr.CreateChild(QStringLiteral("dup"));
        Campo(*e, Tag(kCobr, "nDup"), Variant(d->nDup), oc);
        Campo(*e, Tag(kCobr, "dVenc"), Variant(d->dVenc), oc);
        Campo(*e, Tag(kCobr, "vDup"), Valor(d->vDup));
    }
    // The alert cuts nothing: 121 duplicatas give 121 dup elements and one alert, 120 give no
    // alert.
    if (lista.Count() > 120)
        AlertaOcorrencias(QStringLiteral("Y07"), QStringLiteral("dup"), 120,
                          QStringLiteral("Numero do item"));
}

// From 4.00 one pag with a detPag per payment and the change; before, one pag per payment.
void TNFeXmlWriter::GerarPag(TFisXmlNode &infNFe)
{
    const TpagCollection &lista = NFe.pag;
    const bool v400 = Desde(4.00);
    // From 4.00 the single pag is created before the loop, so it exists even without payments.
    // Before 4.00 the pointer stays null, and each use of it sits behind v400.
    TFisXmlNode *pag = v400 ? infNFe.CreateChild(QStringLiteral("pag")) : nullptr;
    for (const auto &p : lista) {
        TFisXmlNode *e = v400 ? pag->CreateChild(QStringLiteral("detPag"))
                              : infNFe.CreateChild(QStringLiteral("pag"));
        if (v400)
            Campo(*e, Tag(kPag, "indPag"), Variant(IndicadorPagamentoToStr(p->indPag)));
        Campo(*e, Tag(kPag, "tPag"), Variant(ConverteFormaPagamentoParaStr(p->tPag)));
        Campo(*e, Tag(kPag, "xPag"), Variant(p->xPag));
        Campo(*e, Tag(kPag, "vPag"), Valor(p->vPag));
        Campo(*e, Tag(kPag, "dPag"), Variant(p->dPag));
        // The two go as a pair: filling either one sends both through Campo, where their rows are
        // required.
        if (!p->CNPJPag.isEmpty() || !p->UFPag.isEmpty()) {
            Campo(*e, Tag(kPag, "CNPJPag"), Variant(p->CNPJPag));
            Campo(*e, Tag(kPag, "UFPag"), Variant(p->UFPag));
        }
        // tpIntegra alone opens the card group; with tpIntegraNenhum the card fields are left out
        // even if the model has them filled.
        if (p->tpIntegra != TtpIntegra::tpIntegraNenhum) {
            TFisXmlNode *card = e->CreateChild(QStringLiteral("card"));
            Campo(*card, Tag(kPag, "tpIntegra"), Variant(TpIntegraToStr(p->tpIntegra)));
            Campo(*card, Tag(kPag, "CNPJ"), Variant(p->CNPJ));
            Campo(*card, Tag(kPag, "tBand"), Variant(ConverteBandeiraCartaoParaStr(p->tBand)));
            Campo(*card, Tag(kPag, "cAut"), Variant(p->cAut));
            Campo(*card, Tag(kPag, "CNPJReceb"), Variant(p->CNPJReceb));
            Campo(*card, Tag(kPag, "idTermPag"), Variant(p->idTermPag));
        }
    }
    // The change belongs to the list, not to one payment, and is written after the loop so that it
    // follows the last detPag.
    if (v400)
        Campo(*pag, Tag(kPag, "vTroco"), Valor(lista.vTroco));
    if (lista.Count() > 100)
        AlertaOcorrencias(QStringLiteral("YA01"), QStringLiteral("pag"), 100);
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarInfIntermed()
{
    const TinfIntermed &i = NFe.infIntermed;
    // One filled field opens the group: a CNPJ of spaces and an idCadIntTran of \"ab\" join to
    // \"ab\", and then both required rows are written.
    if (!Desde(4.00) || (i.CNPJ.trimmed() + i.idCadIntTran.trimmed()).isEmpty())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("infIntermed"));
    Campo(*no, Tag(kInfIntermed, "CNPJ"), Variant(i.CNPJ));
    Campo(*no, Tag(kInfIntermed, "idCadIntTran"), Variant(i.idCadIntTran));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarGPagAntecipado()
{
    const TDFErefCollection &lista = NFe.ide.gPagAntecipado.refNFe;
    // Without references there is no group at all; otherwise each key becomes its own refNFe.
    if (lista.Count() == 0)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("gPagAntecipado"));
    for (const auto &r : lista)
        Campo(*no, Tag(kGPagAntecipado, "refNFe"), Variant(r->chave));
    return no;
}
