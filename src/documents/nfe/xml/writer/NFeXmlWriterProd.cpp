// TNFeXmlWriter: items (det), products (prod) with their lists and the product special groups
// (veicProd, med, arma, comb).

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"

using namespace TagsNFe;
using V = TVerificacao;

namespace {

// Writes the det elements of the note, each with its product, the lists inside the product and the
// special groups for vehicles, medicines, weapons and fuel. GerarDet walks the items and passes an
// index down; the methods below use it to fetch their part of the shared NFe model again. Groups
// that occur once return a node or null, and lists are added directly to the parent, with one
// alert when they pass their limit. The order of the calls is the order of the elements. Desde
// switches rows, names and whole groups by layout version, and GerarProd also changes some product
// fields in the model before writing.
constexpr TTag kDet[] = {
    {"infAdProd", "V01", Texto, 1, 500, opt, "Informações adicionais do Produto"},
    {"vItem", "V01", Decimal2, 1, 15, opt, "Valor total do Item"},
};

// CEST has two rows with the same element name but different IDs and occurrence. The last field of
// the second, \"CEST-3.10\", is the key by which GerarProd reaches it, since a search for \"CEST\"
// is meant for the first. Several other rows also get their type or occurrence replaced at the
// call.
constexpr TTag kProd[] = {
    {"cProd", "I02", Texto, 1, 60, req, "Código do produto ou serviço"},
    {"cEAN", "I03", Texto, 0, 14, req, "Código de Barra do Item", V::GTIN},
    {"cBarra", "I03a", Texto, 3, 30, opt, "Código de Barras próprio ou de terceiros"},
    {"xProd", "I04", Texto, 1, 120, req, "Descrição do Produto ou Serviço"},
    {"NCM", "I05", Texto, 2, 8, req, "Código NCM"},
    {"CEST", "I05c", Digitos, 7, 7, req, "Código Identificador da Substitução Tributária"},
    {"indEscala", "I05d", Codigo, 1, 1, opt, "Indicador de Escala de Produção"},
    {"CNPJFab", "I05e", Texto, 14, 14, opt, "CNPJ do Fabricante da Mercadoria"},
    {"cBenef", "I05f", Texto, 8, 10, opt, "Código de Benefício Fiscal na UF aplicado ao item"},
    {"CEST", "I05w", Digitos, 7, 7, opt, "Código Identificador da Substitução Tributária",
     V::Nenhuma, "CEST-3.10"},
    {"tpCredPresIBSZFM", "I06", Codigo, 1, 1, opt,
     "Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do crédito "
     "presumido na ZFM"},
    {"EXTIPI", "I06", Texto, 2, 3, opt, "EX_TIPI"},
    {"CFOP", "I08", Numerico, 4, 4, req, "CFOP"},
    {"uCom", "I09", Texto, 1, 6, req, "Unidade Comercial"},
    {"qCom", "I10", Decimal4, 0, 15, req, "Quantidade Comercial"},
    {"vUnCom", "I10a", Decimal10, 0, 21, req, "Valor Unitário de Comercialização"},
    {"vProd", "I11", Decimal2, 0, 15, req, "Valor Total Bruto dos Produtos ou Serviços"},
    {"cEANTrib", "I12", Texto, 0, 14, req, "Código de Barra do Item Tributação", V::GTIN},
    {"cBarraTrib", "I12a", Texto, 3, 30, opt,
     "Código de Barras próprio ou de terceiros (Tributação)"},
    {"uTrib", "I13", Texto, 1, 6, req, "Unidade Tributável"},
    {"qTrib", "I14", Decimal4, 0, 15, req, "Quantidade Tributável"},
    {"vUnTrib", "I14a", Decimal10, 0, 21, req, "Valor unitário de Tributação"},
    {"vFrete", "I15", Decimal2, 0, 15, opt, "Valor Total do Frete"},
    {"vSeg", "I16", Decimal2, 0, 15, opt, "Valor Total do Seguro"},
    {"vDesc", "I17", Decimal2, 0, 15, opt, "Valor do desconto"},
    {"vOutro", "I17a", Decimal2, 0, 15, opt, "Outras Despesas Acessórias"},
    {"indTot", "I17b", Codigo, 1, 1, req, "Indicador de soma no total da NFe"},
    {"indBemMovelUsado", "I17c", Codigo, 1, 1, req, "Indicador de fornecimento de bem móvel usado"},
    {"xPed", "I30", Texto, 1, 15, opt, "Pedido"},
    {"nItemPed", "I31", Digitos, 1, 6, opt, "Item do Pedido de Compra da DI – adição"},
    {"nFCI", "I70", Texto, 36, 36, opt, "Número de Controle da FCI"},
    {"nRECOPI", "L109", Texto, 20, 20, opt, "Número do RECOPI", V::RECOPI},
};

constexpr TTag kNVE[] = {
    {"NVE", "I05a", Texto, 6, 6, opt, "Nomenclatura de Valor Aduaneiro e Estatística", V::NVE},
};

// UFTerceiro uses the optional form of the UF check because its row may stay empty, unlike
// UFDesemb. The rows from tpViaTransp to UFTerceiro are used only from layout 3.00.
constexpr TTag kDI[] = {
    {"nDI", "I19", Texto, 1, 15, req, "Numero do Documento de Importação DI/DSI/DA"},
    {"dDI", "I20", Data, 10, 10, req, "Data de registro da DI/DSI/DA"},
    {"xLocDesemb", "I21", Texto, 1, 60, req, "Local de Desembaraço"},
    {"UFDesemb", "I22", Texto, 2, 2, req, "Sigla da UF onde ocorreu o Desembaraço Aduaneiro",
     V::SiglaUF},
    {"dDesemb", "I23", Data, 10, 10, req, "Data do Desembaraço Aduaneiro"},
    {"tpViaTransp", "I23a", Codigo, 2, 2, req, "Via de Transporte Internacional"},
    {"vAFRMM", "I23b", Decimal2, 0, 15, opt, "Valor da AFRMM"},
    {"tpIntermedio", "I23c", Codigo, 1, 1, req, "Forma de Importação"},
    {"UFTerceiro", "I23e", Texto, 2, 2, opt, "Sigla da UF", V::SiglaUFOpcional},
    {"cExportador", "I24", Texto, 1, 60, req, "Código do exportador"},
};

constexpr TTag kAdi[] = {
    {"nAdicao", "I26", Inteiro, 1, 3, opt, "Numero da Adição"},
    {"nSeqAdic", "I27", Inteiro, 1, 3, req, "Numero seqüencial do item dentro da adição"},
    {"cFabricante", "I28", Texto, 1, 60, req, "Fabricante"},
    {"vDescDI", "I29", Decimal2, 0, 15, opt, "Valor do desconto do item da DI – adição"},
    {"nDraw", "I29a", Texto, 9, 20, opt, "Número do Drawback", V::Drawback},
};

// nDraw belongs to detExport itself; the other three rows go into the nested exportInd.
constexpr TTag kDetExport[] = {
    {"nDraw", "I51", Texto, 9, 20, opt, "Número do Drawback", V::Drawback},
    {"nRE", "I53", Texto, 0, 12, req, "Número do Registro de Exportação", V::NumeroRE},
    {"chNFe", "I54", Texto, 44, 44, req, "Chave de acesso das NF-e referenciadas", V::ChaveAcesso},
    {"qExport", "I55", Decimal4, 0, 15, req, "Qtde Exportada"},
};

constexpr TTag kRastro[] = {
    {"nLote", "I81", Texto, 1, 20, req, "Número do Lote do medicamento"},
    {"qLote", "I82", Decimal3, 0, 11, req, "Quantidade de produto no Lote do medicamento"},
    {"dFab", "I83", Data, 10, 10, req, "Data de fabricação"},
    {"dVal", "I84", Data, 10, 10, req, "Data de validade"},
    {"cAgreg", "I85", Texto, 1, 20, opt, "Código de Agregação"},
};

// cilin and CM3 share the ID J07, as CMT and CMKG share J13: each pair is one field whose element
// name depends on the layout, and GerarVeicProd writes one name of each pair.
constexpr TTag kVeicProd[] = {
    {"tpOp", "J02", Codigo, 1, 1, req, "Tipo da operação"},
    {"chassi", "J03", Texto, 17, 17, req, "Número do chassi"},
    {"cCor", "J04", Texto, 1, 4, req, "Cor do Veículo"},
    {"xCor", "J05", Texto, 1, 40, req, "Descrição da Cor"},
    {"pot", "J06", Texto, 1, 4, req, "Potência Motor"},
    {"cilin", "J07", Texto, 4, 4, req, "Cilindradas"},
    {"CM3", "J07", Texto, 4, 4, req, "Cilindradas"},
    {"pesoL", "J08", Texto, 0, 9, req, "Peso Líquido (em kg)"},
    {"pesoB", "J09", Texto, 0, 9, req, "Peso Bruto (em kg)"},
    {"nSerie", "J10", Texto, 0, 9, req, "Número de série"},
    {"tpComb", "J11", Texto, 1, 2, req, "Tipo de combustível"},
    {"nMotor", "J12", Texto, 0, 21, req, "Número de Motor"},
    {"CMT", "J13", Texto, 9, 9, req, "Capacidade Máxima de Tração"},
    {"CMKG", "J13", Texto, 9, 9, req, "Capacidade Máxima de Tração"},
    {"dist", "J14", Texto, 0, 4, req, "Distância entre os eixos"},
    {"anoMod", "J16", Inteiro, 0, 4, req, "Ano do Modelo de Fabricação"},
    {"anoFab", "J17", Inteiro, 0, 4, req, "Ano de Fabricação"},
    {"tpPint", "J18", Texto, 0, 1, req, "Tipo de Pintura"},
    {"tpVeic", "J19", Inteiro, 0, 2, req, "Tipo de Veículo"},
    {"espVeic", "J20", Inteiro, 0, 1, req, "Espécie de veículo"},
    {"VIN", "J21", Texto, 0, 1, req, "Condição do VIN"},
    {"condVeic", "J22", Codigo, 0, 1, req, "Condições do Veículo"},
    {"cMod", "J23", Texto, 0, 6, req, "Modelo do Veículo"},
    {"cCorDENATRAN", "J24", Texto, 0, 2, req, "Código da Cor DENATRAN"},
    {"lota", "J25", Inteiro, 1, 3, req, "Indicador de lotação"},
    {"tpRest", "J26", Inteiro, 1, 1, req, "Restrição"},
};

// Holds the rows of two layouts: the ANVISA rows are used from 4.00, the batch rows before it, and
// vPMC in both.
constexpr TTag kMed[] = {
    {"cProdANVISA", "K01a", Texto, 6, 13, req, "Código de Produto da ANVISA"},
    {"xMotivoIsencao", "K01b", Texto, 1, 255, opt, "Motivo da isenção da ANVISA"},
    {"nLote", "K02", Texto, 1, 20, req, "Número do Lote do medicamento"},
    {"qLote", "K03", Decimal3, 0, 11, req, "Quantidade de produto no Lote do medicamento"},
    {"dFab", "K04", Data, 10, 10, req, "Data de fabricação"},
    {"dVal", "K05", Data, 10, 10, req, "Data de validade"},
    {"vPMC", "K06", Decimal2, 0, 15, req, "Preço Máximo ao Consumidor"},
};

constexpr TTag kArma[] = {
    {"tpArma", "L02", Codigo, 1, 1, req, "Indicador do tipo de arma de fogo"},
    {"nSerie", "L03", Texto, 1, 15, req, "Número de série"},
    {"nCano", "L04", Texto, 1, 15, req, "Numero de série do cano"},
    {"descr", "L05", Texto, 1, 256, req, "Descrição completa"},
};

// UFCons serves two places: directly under comb, and inside ICMSCons for the older form of the
// group.
constexpr TTag kComb[] = {
    {"cProdANP", "L102", Inteiro, 9, 9, req, "Código do produto ANP"},
    {"descANP", "LA03", Texto, 2, 95, req, "Descrição do produto conforme ANP"},
    {"pGLP", "LA03a", Decimal4, 1, 7, req, "Percentual do GLP derivado do petróleo no produto GLP"},
    {"pGNn", "LA03b", Decimal4, 1, 7, req,
     "Percentual de Gás Natural Nacional – GLGNn para o produto GLP"},
    {"pGNi", "LA03c", Decimal4, 1, 7, req,
     "Percentual de Gás Natural Importado – GLGNi para o produto GLP"},
    {"vPart", "LA03d", Decimal2, 1, 15, opt, "Valor de partida"},
    {"pMixGN", "L102a", Decimal4, 0, 6, opt, "Percentual de Gás Natural"},
    {"CODIF", "L103", Numerico, 0, 21, req, "Código de autorização / registro do CODIF"},
    {"qTemp", "L104", Decimal4, 1, 16, req,
     "Quantidade de combustível faturada à temperatura ambiente."},
    {"UFCons", "L120", Texto, 2, 2, req, "Sigla da UF de consumo"},
    {"pBio", "LA17", Decimal4, 1, 7, opt, "Percentual do índice de mistura do Biodiesel"},
};

constexpr TTag kCIDE[] = {
    {"qBCProd", "L106", Decimal4, 1, 16, req, "BC da CIDE"},
    {"vAliqProd", "L107", Decimal4, 1, 15, req, "Valor da alíquota (em reais)"},
    {"vCIDE", "L108", Decimal2, 1, 15, req, "Valor da CIDE"},
};

constexpr TTag kEncerrante[] = {
    {"nBico", "LA12", Inteiro, 1, 3, req, "Número de identificação do bico"},
    {"nBomba", "LA13", Inteiro, 1, 3, opt, "Número de identificação da bomba"},
    {"nTanque", "LA14", Inteiro, 1, 3, req, "Número de identificação do tanque"},
    {"vEncIni", "LA15", Decimal3, 1, 15, req, "Valor do Encerrante no início do abastecimento"},
    {"vEncFin", "LA16", Decimal3, 1, 15, req, "Valor do Encerrante no final do abastecimento"},
};

constexpr TTag kOrigComb[] = {
    {"indImport", "LA19", Codigo, 1, 1, req},
    {"cUFOrig", "LA20", Inteiro, 2, 2, req},
    {"pOrig", "LA21", Decimal4, 1, 7, req},
};

// One table for three groups: GerarICMSComb, GerarICMSInter and GerarICMSCons each take their own
// rows from it.
constexpr TTag kICMSComb[] = {
    {"vBCICMS", "L110", Decimal2, 1, 15, req, "BC do ICMS"},
    {"vICMS", "L111", Decimal2, 1, 15, req, "Valor do ICMS"},
    {"vBCICMSST", "L112", Decimal2, 1, 15, req, "BC do ICMS ST retido"},
    {"vICMSST", "L113", Decimal2, 1, 15, req, "Valor do ICMS Substituição Tributaria"},
    {"vBCICMSSTDest", "L115", Decimal2, 1, 15, req, "BC do ICMS ST da UF de destino"},
    {"vICMSSTDest", "L116", Decimal2, 1, 15, req,
     "Valor do ICMS Substituição Tributaria da UF de Destino"},
    {"vBCICMSSTCons", "L118", Decimal2, 1, 15, req, "Valor do ICMS ST da UF de consumo"},
    {"vICMSSTCons", "L119", Decimal2, 1, 15, req,
     "Valor do ICMS Substituição Tributaria da UF de Consumo"},
};

// Takes the place of the description of item 1; GerarProd decides for which notes.
const QString kXProdHomologacao =
    QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// The UF of consumption is checked under the tag "UFcons" (the element is UFCons).
void VerificarUFCons(TNFeXmlWriter &w, const QString &uf)
{
    // Called by GerarComb and GerarICMSCons right after each writes UFCons. The alert is added to
    // the writer passed in, and its description comes from the table row so that the wording is
    // kept in one place.
    if (!VerificarSiglaUF(uf))
        w.AddAlerta(QStringLiteral("L120"), QStringLiteral("UFcons"),
                    QString::fromUtf8(Tag(kComb, "UFCons").descricao),
                    QStringLiteral("Conteúdo inválido"));
}

} // namespace

// Items
// --------------------------------------------------------------------------------------------

void TNFeXmlWriter::GerarDet(TFisXmlNode &infNFe)
{
    // Walks by index, not by element, because the methods called below take the position and look
    // the item up themselves.
    for (int i = 0; i < NFe.det.Count(); ++i) {
        TDetCollectionItem &item = *NFe.det.Items(i);
        TFisXmlNode *det = infNFe.CreateChild(QStringLiteral("det"));
        // The number comes from the model, not from the loop: an item at position 0 with nItem 5
        // is written as 5. Numbering the items is therefore up to whoever fills the model.
        det->PutAttribute(QStringLiteral("nItem"), QString::number(item.prod.nItem));
        det->AttachChild(GerarProd(i));
        det->AttachChild(GerarImposto(i));
        // Only an item with a positive pDevol gets the returned-tax group, which has to follow the
        // imposto node.
        if (Positivo(item.pDevol))
            det->AttachChild(GerarImpostoDevol(i));
        Campo(*det, Tag(kDet, "infAdProd"), Variant(item.infAdProd));
        det->AttachChild(GerarObsItem(i));
        Campo(*det, Tag(kDet, "vItem"), Valor(item.vItem));
        det->AttachChild(GerarDFeReferenciado(i));
    }
    // Items beyond the 990th are written too; the alert only tells that the limit was passed.
    if (NFe.det.Count() > 990)
        AlertaOcorrencias(QStringLiteral("H02"), QStringLiteral("nItem"), 990,
                          QStringLiteral("Numero do item"));
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarProd(int item)
{
    // Not const: the GTIN texts and the homologation description are stored in the model and then
    // written from there, so later readers of the model see them as well.
    TProd &prod = NFe.det.Items(item)->prod;
    const TIde &ide = NFe.ide;
    const bool v400 = Desde(4.00);

    // "SEM GTIN" for an empty code from layout 4.00 on notes issued after 01/12/2018.
    const bool semGtin = v400 && ide.dhEmi.date() > QDate(2018, 12, 1);
    // The date test is strict: a 4.00 note of 1 December 2018 keeps its empty code, one of 2
    // December gets the text. Codes made only of spaces count as empty.
    if (semGtin && prod.cEAN.trimmed().isEmpty())
        prod.cEAN = QStringLiteral("SEM GTIN");
    // Handled apart from cEAN, so an item with a commercial code but no taxable one gets the text
    // only here.
    if (semGtin && prod.cEANTrib.trimmed().isEmpty())
        prod.cEANTrib = QStringLiteral("SEM GTIN");
    // The homologation text on item 1, only in homologation: an NFC-e, or an NF-e printed as
    // the simplified type 2.
    if (prod.nItem == 1 && ide.tpAmb == TFisTipoAmbiente::taHomologacao &&
        (ide.mod == 65 || (ide.mod == 55 && ide.tpImp == TFisTipoImpressao::tiSimplificadoTipo2)))
        prod.xProd = kXProdHomologacao;

    TNo no = CreateElement(QStringLiteral("prod"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kProd, "cProd"), Variant(prod.cProd));
    Campo(e, Tag(kProd, "cEAN"), Variant(prod.cEAN));
    Campo(e, Tag(kProd, "cBarra"), Variant(prod.cBarra));
    Campo(e, Tag(kProd, "xProd"), Variant(prod.xProd));
    // The occurrence in the row is overridden, since NCM is optional before 2.00.
    Campo(e, Tag(kProd, "NCM"), Variant(prod.NCM), Desde(2.00) ? req : opt);
    // The NVE elements have to stand between NCM and CEST, which is why the list is written in the
    // middle of the plain fields.
    GerarNVE(e, item);
    // Punctuation is dropped first, because the rows take exactly seven digits: 17.001.00 becomes
    // 1700100.
    const QString cest = SomenteNumeros(prod.CEST);
    if (v400) {
        // The required CEST row is used only when there is a code, so its absence is no error.
        // indEscala and CNPJFab depend on it and are left out with it.
        if (!cest.isEmpty()) {
            Campo(e, Tag(kProd, "CEST"), Variant(cest));
            Campo(e, Tag(kProd, "indEscala"), Variant(ConverteIndEscalaParaStr(prod.indEscala)));
            Campo(e, Tag(kProd, "CNPJFab"), Variant(prod.CNPJFab));
        }
        Campo(e, Tag(kProd, "cBenef"), Variant(prod.cBenef));
        GerarGCred(e, item);
    } else {
        // The older layouts use the optional row, so an empty CEST can be handed over without a
        // test, and none of the fields tied to it in 4.00 are written.
        Campo(e, Tag(kProd, "CEST-3.10"), Variant(cest));
    }
    Campo(e, Tag(kProd, "tpCredPresIBSZFM"), Variant(TpCredPresIBSZFMToStr(prod.tpCredPresIBSZFM)));
    Campo(e, Tag(kProd, "EXTIPI"), Variant(prod.EXTIPI));
    Campo(e, Tag(kProd, "CFOP"), Variant(SomenteNumeros(prod.CFOP)));
    Campo(e, Tag(kProd, "uCom"), Variant(prod.uCom));
    Campo(e, Tag(kProd, "qCom"), Valor(prod.qCom));
    // Unit values: ten decimals from layout 2.00, four before.
    TTag tvUn = Tag(kProd, "vUnCom");
    // The table is constexpr, so the type is changed on a copy. This replaces the Decimal10 of the
    // row by the type that fits the layout.
    tvUn.tipo = TipoCampoValorUnitario;
    Campo(e, tvUn, Variant(prod.vUnCom));
    Campo(e, Tag(kProd, "vProd"), Valor(prod.vProd));
    Campo(e, Tag(kProd, "cEANTrib"), Variant(prod.cEANTrib));
    Campo(e, Tag(kProd, "cBarraTrib"), Variant(prod.cBarraTrib));
    Campo(e, Tag(kProd, "uTrib"), Variant(prod.uTrib));
    Campo(e, Tag(kProd, "qTrib"), Valor(prod.qTrib));
    // Assigning the row again overwrites the whole copy, including tipo, so the type has to be set
    // a second time.
    tvUn = Tag(kProd, "vUnTrib");
    tvUn.tipo = TipoCampoValorUnitario;
    Campo(e, tvUn, Variant(prod.vUnTrib));
    Campo(e, Tag(kProd, "vFrete"), Valor(prod.vFrete));
    Campo(e, Tag(kProd, "vSeg"), Valor(prod.vSeg));
    Campo(e, Tag(kProd, "vDesc"), Valor(prod.vDesc));
    Campo(e, Tag(kProd, "vOutro"), Valor(prod.vOutro));
    if (Desde(2.00))
        Campo(e, Tag(kProd, "indTot"), Variant(ConverteIndTotParaStr(prod.indTot)));
    // Written only for a yes; a no is expressed by leaving the element out.
    if (v400 && prod.indBemMovelUsado == TIndicadorEx::iexSim)
        Campo(e, Tag(kProd, "indBemMovelUsado"), Variant(IndicadorExToStr(prod.indBemMovelUsado)));
    // The import and export lists belong between the totals indicators and the order data, so
    // these two calls cannot be moved to the end with the special groups.
    GerarDI(e, item);
    GerarDetExport(e, item);
    Campo(e, Tag(kProd, "xPed"), Variant(prod.xPed));
    Campo(e, Tag(kProd, "nItemPed"), Variant(SomenteNumeros(prod.nItemPed)));
    Campo(e, Tag(kProd, "nFCI"), Variant(prod.nFCI));
    // From 4.00 batch data is written in rastro for the product; before it, GerarMed writes the
    // batch inside med.
    if (v400)
        GerarRastro(e, item);
    // These four calls run for every product and add nothing when it has no such data: the single
    // groups return null, and the lists have nothing to loop over.
    e.AttachChild(GerarVeicProd(item));
    GerarMed(e, item);
    GerarArma(e, item);
    e.AttachChild(GerarComb(item));
    Campo(e, Tag(kProd, "nRECOPI"), Variant(prod.nRECOPI));
    return no;
}

void TNFeXmlWriter::GerarNVE(TFisXmlNode &prod, int item)
{
    const TNVECollection &lista = NFe.det.Items(item)->prod.NVE;
    // NVE has no group around it: each code is a repeated element directly under prod.
    for (const auto &nve : lista)
        Campo(prod, Tag(kNVE, "NVE"), Variant(nve->NVE));
    // The alert carries the text about the item number because the limit applies to each product,
    // not to the note.
    if (lista.Count() > 8)
        AlertaOcorrencias(QStringLiteral("I05a"), QStringLiteral("NVE"), 8,
                          QStringLiteral("Numero do item"));
}

void TNFeXmlWriter::GerarDI(TFisXmlNode &prod, int item)
{
    const TDICollection &lista = NFe.det.Items(item)->prod.DI;
    const bool v300 = Desde(3.00);
    for (int i = 0; i < lista.Count(); ++i) {
        const TDICollectionItem &di = *lista.Items(i);
        TFisXmlNode *e = prod.CreateChild(QStringLiteral("DI"));
        Campo(*e, Tag(kDI, "nDI"), Variant(di.nDI));
        Campo(*e, Tag(kDI, "dDI"), Variant(di.dDI));
        Campo(*e, Tag(kDI, "xLocDesemb"), Variant(di.xLocDesemb));
        Campo(*e, Tag(kDI, "UFDesemb"), Variant(di.UFDesemb));
        Campo(*e, Tag(kDI, "dDesemb"), Variant(di.dDesemb));
        // Transport, intermediation and the third party's data are skipped before 3.00, where
        // xLocDesemb to dDesemb are followed directly by cExportador.
        if (v300) {
            Campo(*e, Tag(kDI, "tpViaTransp"), Variant(ConverteTpViaTranspParaStr(di.tpViaTransp)));
            // Required for maritime transport.
            Campo(*e, Tag(kDI, "vAFRMM"), Valor(di.vAFRMM),
                  di.tpViaTransp == TtpViaTransp::tpViaTransp1 ? req : opt);
            Campo(*e, Tag(kDI, "tpIntermedio"),
                  Variant(ConverteTpIntermedioParaStr(di.tpIntermedio)));
            // The CNPJ or CPF of the third party has no row in kDI; its two possible IDs are given
            // here, and it goes between tpIntermedio and UFTerceiro.
            e->AttachChild(
                AddNodeCNPJCPF(QStringLiteral("I23d"), QStringLiteral("I23d1"), di.CNPJ, false));
            Campo(*e, Tag(kDI, "UFTerceiro"), Variant(di.UFTerceiro));
        }
        Campo(*e, Tag(kDI, "cExportador"), Variant(di.cExportador));
        // The position i goes along because GerarAdi finds its list again through the item and the
        // DI. The adi elements come last in their DI.
        GerarAdi(*e, item, i);
    }
    if (lista.Count() > 100)
        AlertaOcorrencias(QStringLiteral("I18"), QStringLiteral("DI"), 100,
                          QStringLiteral("Numero do item"));
}

void TNFeXmlWriter::GerarAdi(TFisXmlNode &di, int item, int indiceDI)
{
    // Both indexes must be valid: item for the product, indiceDI for the DI within it. GerarDI
    // guarantees this by passing its own loop counter.
    const TAdiCollection &lista = NFe.det.Items(item)->prod.DI.Items(indiceDI)->adi;
    for (const auto &adi : lista) {
        TFisXmlNode *e = di.CreateChild(QStringLiteral("adi"));
        Campo(*e, Tag(kAdi, "nAdicao"), Variant(adi->nAdicao));
        Campo(*e, Tag(kAdi, "nSeqAdic"), Variant(adi->nSeqAdic));
        Campo(*e, Tag(kAdi, "cFabricante"), Variant(adi->cFabricante));
        Campo(*e, Tag(kAdi, "vDescDI"), Valor(adi->vDescDI));
        Campo(*e, Tag(kAdi, "nDraw"), Variant(adi->nDraw));
    }
    // Counted for each DI on its own, so two DI with 600 adi each raise no alert.
    if (lista.Count() > 999)
        AlertaOcorrencias(QStringLiteral("I25"), QStringLiteral("adi"), 999,
                          QStringLiteral("Numero do item"));
}

void TNFeXmlWriter::GerarDetExport(TFisXmlNode &prod, int item)
{
    const TdetExportCollection &lista = NFe.det.Items(item)->prod.detExport;
    for (const auto &d : lista) {
        TFisXmlNode *e = prod.CreateChild(QStringLiteral("detExport"));
        Campo(*e, Tag(kDetExport, "nDraw"), Variant(d->nDraw));
        // Either field opens exportInd, and then all three rows are written. qExport alone does
        // not: an entry with just a quantity and a drawback number yields nDraw only.
        if (!d->nRE.isEmpty() || !d->chNFe.isEmpty()) {
            TFisXmlNode *ind = e->CreateChild(QStringLiteral("exportInd"));
            Campo(*ind, Tag(kDetExport, "nRE"), Variant(d->nRE));
            // The key is written without its prefix, while the check receives the value as it is
            // in the model.
            CampoVerificando(*ind, Tag(kDetExport, "chNFe"), Variant(RemoverPrefixoChave(d->chNFe)),
                             Variant(d->chNFe));
            Campo(*ind, Tag(kDetExport, "qExport"), Valor(d->qExport));
        }
    }
    if (lista.Count() > 500)
        AlertaOcorrencias(QStringLiteral("I50"), QStringLiteral("detExport"), 500,
                          QStringLiteral("Numero do item"));
}

void TNFeXmlWriter::GerarRastro(TFisXmlNode &prod, int item)
{
    // The caller tests for layout 4.00; this method does not test again and would write rastro for
    // an older layout too.
    const TRastroCollection &lista = NFe.det.Items(item)->prod.rastro;
    for (const auto &r : lista) {
        TFisXmlNode *e = prod.CreateChild(QStringLiteral("rastro"));
        Campo(*e, Tag(kRastro, "nLote"), Variant(r->nLote));
        Campo(*e, Tag(kRastro, "qLote"), Valor(r->qLote));
        Campo(*e, Tag(kRastro, "dFab"), Variant(r->dFab));
        Campo(*e, Tag(kRastro, "dVal"), Variant(r->dVal));
        Campo(*e, Tag(kRastro, "cAgreg"), Variant(r->cAgreg));
    }
    // Checked after the loop: with 501 batches, all 501 are in the XML and one alert is raised.
    if (lista.Count() > 500)
        AlertaOcorrencias(QStringLiteral("I80"), QStringLiteral("rastro"), 500,
                          QStringLiteral("Numero do item"));
}

// Product special groups ---------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::GerarVeicProd(int item)
{
    const TveicProd &v = NFe.det.Items(item)->prod.veicProd;
    // The chassi marks the product as a vehicle; while it is blank, all other fields of the group
    // are ignored.
    if (v.chassi.trimmed().isEmpty())
        return nullptr;
    const bool v200 = Desde(2.00);
    TNo no = CreateElement(QStringLiteral("veicProd"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kVeicProd, "tpOp"), Variant(ConverteTpOpParaStr(v.tpOp)));
    Campo(e, Tag(kVeicProd, "chassi"), Variant(v.chassi));
    Campo(e, Tag(kVeicProd, "cCor"), Variant(v.cCor));
    Campo(e, Tag(kVeicProd, "xCor"), Variant(v.xCor));
    Campo(e, Tag(kVeicProd, "pot"), Variant(v.pot));
    // The same value and ID in both cases; only the element name changes, CM3 before 2.00 and
    // cilin from it on. CMT and CMKG below follow the same pattern.
    Campo(e, v200 ? Tag(kVeicProd, "cilin") : Tag(kVeicProd, "CM3"), Variant(v.cilin));
    Campo(e, Tag(kVeicProd, "pesoL"), Variant(v.pesoL));
    Campo(e, Tag(kVeicProd, "pesoB"), Variant(v.pesoB));
    Campo(e, Tag(kVeicProd, "nSerie"), Variant(v.nSerie));
    Campo(e, Tag(kVeicProd, "tpComb"), Variant(v.tpComb));
    Campo(e, Tag(kVeicProd, "nMotor"), Variant(v.nMotor));
    Campo(e, v200 ? Tag(kVeicProd, "CMT") : Tag(kVeicProd, "CMKG"), Variant(v.CMT));
    Campo(e, Tag(kVeicProd, "dist"), Variant(v.dist));
    Campo(e, Tag(kVeicProd, "anoMod"), Variant(v.anoMod));
    Campo(e, Tag(kVeicProd, "anoFab"), Variant(v.anoFab));
    Campo(e, Tag(kVeicProd, "tpPint"), Variant(v.tpPint));
    Campo(e, Tag(kVeicProd, "tpVeic"), Variant(v.tpVeic));
    Campo(e, Tag(kVeicProd, "espVeic"), Variant(v.espVeic));
    Campo(e, Tag(kVeicProd, "VIN"), Variant(v.VIN));
    Campo(e, Tag(kVeicProd, "condVeic"), Variant(ConverteCondVeicParaStr(v.condVeic)));
    Campo(e, Tag(kVeicProd, "cMod"), Variant(v.cMod));
    // These three fields close the group and appear only from 2.00, so an older note ends with
    // cMod.
    if (v200) {
        Campo(e, Tag(kVeicProd, "cCorDENATRAN"), Variant(v.cCorDENATRAN));
        Campo(e, Tag(kVeicProd, "lota"), Variant(v.lota));
        Campo(e, Tag(kVeicProd, "tpRest"), Variant(v.tpRest));
    }
    return no;
}

void TNFeXmlWriter::GerarMed(TFisXmlNode &prod, int item)
{
    const TMedCollection &lista = NFe.det.Items(item)->prod.med;
    const bool v400 = Desde(4.00);
    for (const auto &m : lista) {
        TFisXmlNode *e = prod.CreateChild(QStringLiteral("med"));
        // The content of med depends on the layout: the ANVISA code and reason for exemption from
        // 4.00, otherwise the batch with its quantity and dates. vPMC follows either way.
        if (v400) {
            Campo(*e, Tag(kMed, "cProdANVISA"), Variant(m->cProdANVISA));
            Campo(*e, Tag(kMed, "xMotivoIsencao"), Variant(m->xMotivoIsencao));
        } else {
            Campo(*e, Tag(kMed, "nLote"), Variant(m->nLote));
            Campo(*e, Tag(kMed, "qLote"), Valor(m->qLote));
            Campo(*e, Tag(kMed, "dFab"), Variant(m->dFab));
            Campo(*e, Tag(kMed, "dVal"), Variant(m->dVal));
        }
        Campo(*e, Tag(kMed, "vPMC"), Valor(m->vPMC));
    }
    // The limit changes with the layout as well. Two med entries raise an alert with limit 1 from
    // 4.00, although both are written; before 4.00 the same two pass.
    const int limite = v400 ? 1 : 500;
    if (lista.Count() > limite)
        AlertaOcorrencias(QStringLiteral("K01"), QStringLiteral("med"), limite,
                          QStringLiteral("Numero do item"));
}

void TNFeXmlWriter::GerarArma(TFisXmlNode &prod, int item)
{
    const TArmaCollection &lista = NFe.det.Items(item)->prod.arma;
    // Each weapon is its own arma element directly under prod, in the order of the list.
    for (const auto &a : lista) {
        TFisXmlNode *e = prod.CreateChild(QStringLiteral("arma"));
        Campo(*e, Tag(kArma, "tpArma"), Variant(ConverteTpArmaParaStr(a->tpArma)));
        Campo(*e, Tag(kArma, "nSerie"), Variant(a->nSerie));
        Campo(*e, Tag(kArma, "nCano"), Variant(a->nCano));
        Campo(*e, Tag(kArma, "descr"), Variant(a->descr));
    }
    if (lista.Count() > 500)
        AlertaOcorrencias(QStringLiteral("L01"), QStringLiteral("arma"), 500,
                          QStringLiteral("Numero do item"));
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarComb(int item)
{
    const TComb &c = NFe.det.Items(item)->prod.comb;
    // The ANP code marks the product as fuel: 0 or a negative code gives no comb, even if other
    // fuel fields are filled.
    if (c.cProdANP < 1)
        return nullptr;
    TNo no = CreateElement(QStringLiteral("comb"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kComb, "cProdANP"), Variant(c.cProdANP));
    if (Desde(4.00)) {
        Campo(e, Tag(kComb, "descANP"), Variant(c.descANP));
        // The shares and vPart are written for this one product code only; for other codes they
        // are left out even when filled.
        if (c.cProdANP == 210203001) {
            // A share of exactly 100 goes with two decimals and may be left out; any other is
            // required with four.
            auto parcela = [&](const TTag &t, const Currency &valor) {
                // The comparison is exact. With shares of 100, 0 and 0, the first goes out as
                // optional with two decimals and both zeros as required with four, so a zero is
                // not treated as missing.
                if (valor == Currency(100)) {
                    // Changing tipo needs a copy, since t refers to the shared table row.
                    TTag dois = t;
                    dois.tipo = Decimal2;
                    Campo(e, dois, Valor(valor), opt);
                } else {
                    Campo(e, t, Valor(valor), req);
                }
            };
            parcela(Tag(kComb, "pGLP"), c.pGLP);
            parcela(Tag(kComb, "pGNn"), c.pGNn);
            parcela(Tag(kComb, "pGNi"), c.pGNi);
            Campo(e, Tag(kComb, "vPart"), Valor(c.vPart));
        }
    } else {
        // Before 4.00 this one percentage, taken from the model's qMixGN, stands in the place of
        // the description and shares.
        Campo(e, Tag(kComb, "pMixGN"), Valor(c.qMixGN));
    }
    // The CODIF row is required, so an empty code must not reach Campo; the test makes the element
    // optional in practice.
    if (!c.CODIF.trimmed().isEmpty())
        Campo(e, Tag(kComb, "CODIF"), Variant(c.CODIF));
    // The same approach for qTemp, whose row is also required: a zero quantity is left out instead
    // of being written.
    if (c.qTemp != Currency())
        Campo(e, Tag(kComb, "qTemp"), Valor(c.qTemp));

    const Currency zero;
    // True when none of the eight ICMS amounts is above zero. It matters only before 2.00, because
    // the next test accepts later layouts without looking at it.
    const bool semICMS = c.ICMSComb.vBCICMS <= zero && c.ICMSComb.vICMS <= zero &&
                         c.ICMSComb.vBCICMSST <= zero && c.ICMSComb.vICMSST <= zero &&
                         c.ICMSInter.vBCICMSSTDest <= zero && c.ICMSInter.vICMSSTDest <= zero &&
                         c.ICMSCons.vBCICMSSTCons <= zero && c.ICMSCons.vICMSSTCons <= zero;
    // Chooses between two forms of the group. Before 2.00, a vICMS of 12.00 makes semICMS false
    // and leads to the ICMS groups; with all amounts at zero, the same note takes the form with
    // UFCons directly under comb. From 2.00 the amounts have no influence.
    if (Desde(2.00) || semICMS) {
        Campo(e, Tag(kComb, "UFCons"), Variant(c.UFCons));
        VerificarUFCons(*this, c.UFCons);
        e.AttachChild(GerarCIDE(item));
        // A nozzle number above zero marks the encerrante as filled. The test sits here because
        // GerarEncerrante itself builds its node without checking.
        if (c.encerrante.nBico > 0)
            e.AttachChild(GerarEncerrante(item));
        Campo(e, Tag(kComb, "pBio"), Valor(c.pBio));
        // The origins come last in comb, after pBio, one origComb for each entry.
        GerarOrigComb(e, item);
    } else {
        // In this form CIDE comes first and UFCons is not a direct child; the UF is written inside
        // ICMSCons instead. ICMSComb is always created here, while the other three may come back
        // null.
        e.AttachChild(GerarCIDE(item));
        e.AttachChild(GerarICMSComb(item));
        e.AttachChild(GerarICMSInter(item));
        e.AttachChild(GerarICMSCons(item));
    }
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarCIDE(int item)
{
    const TCIDE &c = NFe.det.Items(item)->prod.comb.CIDE;
    const Currency zero;
    // One positive amount is enough for the group, and then all three required rows are written,
    // zeros included.
    if (!(c.qBCProd > zero || c.vAliqProd > zero || c.vCIDE > zero))
        return nullptr;
    TNo no = CreateElement(QStringLiteral("CIDE"));
    Campo(*no, Tag(kCIDE, "qBCProd"), Valor(c.qBCProd));
    Campo(*no, Tag(kCIDE, "vAliqProd"), Valor(c.vAliqProd));
    Campo(*no, Tag(kCIDE, "vCIDE"), Valor(c.vCIDE));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarEncerrante(int item)
{
    // The caller must have checked nBico; called for an item without one, this method would still
    // return a group.
    const Tencerrante &c = NFe.det.Items(item)->prod.comb.encerrante;
    TNo no = CreateElement(QStringLiteral("encerrante"));
    Campo(*no, Tag(kEncerrante, "nBico"), Variant(c.nBico));
    Campo(*no, Tag(kEncerrante, "nBomba"), Variant(c.nBomba));
    Campo(*no, Tag(kEncerrante, "nTanque"), Variant(c.nTanque));
    Campo(*no, Tag(kEncerrante, "vEncIni"), Valor(c.vEncIni));
    Campo(*no, Tag(kEncerrante, "vEncFin"), Valor(c.vEncFin));
    return no;
}

void TNFeXmlWriter::GerarOrigComb(TFisXmlNode &comb, int item)
{
    const TorigCombCollection &lista = NFe.det.Items(item)->prod.comb.origComb;
    for (const auto &o : lista) {
        TFisXmlNode *e = comb.CreateChild(QStringLiteral("origComb"));
        Campo(*e, Tag(kOrigComb, "indImport"), Variant(ConverteIndImportParaStr(o->indImport)));
        Campo(*e, Tag(kOrigComb, "cUFOrig"), Variant(o->cUFOrig));
        Campo(*e, Tag(kOrigComb, "pOrig"), Valor(o->pOrig));
    }
    // The limit applies to the origins of one product, and the surplus entries are written before
    // the alert is raised.
    if (lista.Count() > 30)
        AlertaOcorrencias(QStringLiteral("LA18"), QStringLiteral("origComb"), 30);
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarICMSComb(int item)
{
    // Does not test for empty amounts: it can run with all four at zero, when only an amount of
    // ICMSInter or ICMSCons made GerarComb take this branch.
    const TICMSComb &c = NFe.det.Items(item)->prod.comb.ICMSComb;
    TNo no = CreateElement(QStringLiteral("ICMSComb"));
    Campo(*no, Tag(kICMSComb, "vBCICMS"), Valor(c.vBCICMS));
    Campo(*no, Tag(kICMSComb, "vICMS"), Valor(c.vICMS));
    Campo(*no, Tag(kICMSComb, "vBCICMSST"), Valor(c.vBCICMSST));
    Campo(*no, Tag(kICMSComb, "vICMSST"), Valor(c.vICMSST));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarICMSInter(int item)
{
    const TICMSInter &c = NFe.det.Items(item)->prod.comb.ICMSInter;
    const Currency zero;
    // Left out unless the base or the tax for the destination UF is positive; one of them brings
    // both rows.
    if (!(c.vBCICMSSTDest > zero || c.vICMSSTDest > zero))
        return nullptr;
    TNo no = CreateElement(QStringLiteral("ICMSInter"));
    Campo(*no, Tag(kICMSComb, "vBCICMSSTDest"), Valor(c.vBCICMSSTDest));
    Campo(*no, Tag(kICMSComb, "vICMSSTDest"), Valor(c.vICMSSTDest));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarICMSCons(int item)
{
    const TICMSCons &c = NFe.det.Items(item)->prod.comb.ICMSCons;
    const Currency zero;
    // Unlike ICMSInter, a filled UFCons opens the group by itself: with UF SP and both amounts at
    // zero, the node is written with two zero values and the UF.
    if (!(c.vBCICMSSTCons > zero || c.vICMSSTCons > zero || !c.UFCons.trimmed().isEmpty()))
        return nullptr;
    TNo no = CreateElement(QStringLiteral("ICMSCons"));
    Campo(*no, Tag(kICMSComb, "vBCICMSSTCons"), Valor(c.vBCICMSSTCons));
    Campo(*no, Tag(kICMSComb, "vICMSSTCons"), Valor(c.vICMSSTCons));
    // The row comes from kComb because kICMSComb has none for the UF; the same check as in the
    // newer form follows, so both forms raise the same alert.
    Campo(*no, Tag(kComb, "UFCons"), Variant(c.UFCons));
    VerificarUFCons(*this, c.UFCons);
    return no;
}
