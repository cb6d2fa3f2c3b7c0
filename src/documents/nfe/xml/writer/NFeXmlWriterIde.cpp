// TNFeXmlWriter: identification (ide) and referenced documents (NFref).

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"

using namespace TagsNFe;
using V = TVerificacao;

namespace {

// Builds the ide element and the NFref groups inside it. GerarIde writes one Campo after another
// from NFe.ide, taking each rule (id, type, size, required or not) from the tables by tag name, so
// the order of the calls is the order of the elements in the XML. The layout version, asked
// through Desde, decides which fields exist and where NFref goes. GerarNFref walks the referenced
// documents and hands each item to the GerarRef methods, which return nodes for it to attach.
constexpr TTag kIde[] = {
    {"cUF", "B02", Inteiro, 2, 2, req, "Código IBGE da UF", V::CodigoUF},
    {"cNF", "B03", Inteiro, 8, 8, req, "Código do Documento Fiscal"},
    {"natOp", "B04", Texto, 1, 60, req, "Descrição da Natureza da Operação"},
    {"indPag", "B05", Codigo, 1, 1, req, "Indicador da forma de pagamento"},
    {"mod", "B06", Inteiro, 2, 2, req, "Modelo do Documento Fiscal"},
    {"serie", "B07", Inteiro, 1, 3, req, "Série do Documento Fiscal"},
    {"nNF", "B08", Inteiro, 1, 9, req, "Numero do Documento Fiscal"},
    // From 3.00: date-times with the UF's offset.
    {"dhEmi", "B09", Texto, 25, 25, req, "Data de emissão"},
    {"dhSaiEnt", "B10", Texto, 25, 25, opt, "Data de saída ou entrada da mercadoria/produto"},
    // Before 3.00.
    {"dEmi", "B09", Data, 10, 10, req, "Data de emissão"},
    {"dSaiEnt", "B10", Data, 10, 10, opt, "Data de saída ou entrada da mercadoria/produto"},
    {"hSaiEnt", "B10a", Hora, 8, 8, opt, "Hora de saída ou entrada da mercadoria/produto"},
    {"dPrevEntrega", "B09", Data, 10, 10, opt, "Data de previsão de entrega"},
    {"tpNF", "B11", Codigo, 1, 1, req, "Tipo do Documento Fiscal"},
    {"idDest", "B11a", Codigo, 1, 1, req, "Destino da Operação"},
    {"cMunFG", "B12", Inteiro, 7, 7, req, "Código do Município FG", V::CodigoMunicipio},
    {"cMunFGIBS", "B12a", Inteiro, 7, 7, opt,
     "Código do Município de consumo, fato gerador do IBS / CBS", V::CodigoMunicipio},
    {"tpImp", "B21", Codigo, 1, 1, req, "Formato de Impressão do Documento Auxiliar"},
    {"tpEmis", "B22", Codigo, 1, 1, req, "Tipo de Emissão"},
    {"cDV", "B23", Inteiro, 1, 1, req, "Digito Verificador"},
    {"tpAmb", "B24", Codigo, 1, 1, req, "Identificação do Ambiente"},
    {"finNFe", "B25", Codigo, 1, 1, req, "Finalidade de emissão da NFe"},
    {"tpNFDebito", "B25a", Codigo, 2, 2, opt, "Tipo de Nota de Débito"},
    {"tpNFCredito", "B25b", Codigo, 2, 2, opt, "Tipo de Nota de Crédito"},
    {"indFinal", "B25a", Codigo, 1, 1, req, "Indicador de Operação com Consumidor Final"},
    {"indPres", "B25b", Codigo, 1, 1, req, "Indicador de Presença do Consumidor Final"},
    {"indIntermed", "B25b", Codigo, 1, 1, opt, "Indicador de Intermediador/marketplace"},
    {"cIndOp", "B25c", TextoZeros, 6, 6, opt,
     "Código indicador do local da operação de fornecimento"},
    {"procEmi", "B26", Codigo, 1, 1, req, "Processo de emissão do DF-e"},
    {"verProc", "B27", Texto, 1, 20, req, "Versão do processo de emissão"},
    {"dhCont", "B28", Texto, 25, 25, req, "Data e Hora da entrada em contingência"},
    {"dhCont", "B28", DataHora, 19, 19, req, "Data e Hora da entrada em contingência", V::Nenhuma,
     "dhCont-2.00"},
    {"xJust", "B29", Texto, 1, 256, req, "Justificativa da entrada em contingência"},
};

// Both entries share id B13 and the 44 character size, but the refNFe entry carries the
// ChaveAcesso check and the refNFeSig entry does not. GerarRefNFe picks between them.
constexpr TTag kRefNFe[] = {
    {"refNFe", "B13", Texto, 44, 44, req, "Chave de acesso das NF-e referenciadas", V::ChaveAcesso},
    {"refNFeSig", "B13", Texto, 44, 44, req, "Chave de acesso das NF-e referenciadas"},
};

// There is no entry for the CNPJ: its id, B17, falls between AAMM and mod, and GerarRefNF passes
// it directly to AddNodeCNPJ.
constexpr TTag kRefNF[] = {
    {"cUF", "B15", Inteiro, 2, 2, req, "Código IBGE da UF", V::CodigoUF},
    {"AAMM", "B16", Numerico, 4, 4, req, "Ano e Mês", V::AnoMes},
    {"mod", "B18", Inteiro, 2, 2, req, "Modelo do Documento Fiscal", V::ModeloNFref},
    {"serie", "B19", Inteiro, 1, 3, req, "Série do Documento Fiscal"},
    {"nNF", "B20", Inteiro, 1, 9, req, "Numero do Documento Fiscal"},
};

// Ids B20d and B20e (CNPJ or CPF) are not listed because GerarRefNFP gives them to AddNodeCNPJCPF.
constexpr TTag kRefNFP[] = {
    {"cUF", "B20b", Inteiro, 2, 2, req, "Código IBGE da UF", V::CodigoUF},
    {"AAMM", "B20c", Numerico, 4, 4, req, "Ano e Mês", V::AnoMes},
    {"IE", "B20f", Texto, 1, 14, req, "Inscrição Estadual"},
    {"mod", "B20f", Inteiro, 2, 2, req, "Modelo do Documento Fiscal"},
    {"serie", "B20g", Inteiro, 1, 3, req, "Série do Documento Fiscal"},
    {"nNF", "B20h", Inteiro, 1, 9, req, "Numero do Documento Fiscal"},
};

constexpr TTag kRefCTe[] = {
    {"refCTe", "B20i", Texto, 44, 44, req, "Chave de acesso do CT-e referenciado", V::ChaveAcesso},
};

// nECF and nCOO have a minimum equal to their maximum, so short numbers are padded: 7 becomes 007
// in nECF and 123 becomes 000123 in nCOO.
constexpr TTag kRefECF[] = {
    {"mod", "B20k", Codigo, 2, 2, req, "Modelo do Documento Fiscal"},
    {"nECF", "B20l", Inteiro, 3, 3, req, "Número de ordem seqüencial do ECF"},
    {"nCOO", "B20m", Inteiro, 6, 6, req, "Número do Contador de Ordem de Operação - COO"},
};

bool DataInformada(const QDateTime &d)
{
    // 30/12/1899 is day zero of the Delphi TDateTime, so it counts as "not informed" along with an
    // invalid date. Only the date part is compared: a bare time on that day is also treated as not
    // informed.
    return d.isValid() && d.date() != QDate(1899, 12, 30);
}

// An integer from a text: 0 when it is not one (written as zeros padded to the minimum).
int InteiroDoTexto(const QString &texto)
{
    // The whole trimmed text must be a decimal number that fits an int. " 012 " gives 12, while
    // "12a", an empty text or an overflowing number give 0.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

TNFeXmlWriter::TNo TNFeXmlWriter::GerarIde()
{
    const TIde &ide = NFe.ide;
    // Settles the date format, the presence of idDest, indFinal and indPres, and the position of
    // NFref. Fields that depend on 4.00 ask Desde again.
    const bool v300 = Desde(3.00);
    TNo no = CreateElement(QStringLiteral("ide"));
    TFisXmlNode &e = *no;
    Campo(e, Tag(kIde, "cUF"), Variant(ide.cUF));
    Campo(e, Tag(kIde, "cNF"), Variant(ide.cNF));
    Campo(e, Tag(kIde, "natOp"), Variant(ide.natOp));
    if (!Desde(4.00))
        Campo(e, Tag(kIde, "indPag"), Variant(IndicadorPagamentoToStr(ide.indPag)));
    Campo(e, Tag(kIde, "mod"), Variant(ide.mod));
    Campo(e, Tag(kIde, "serie"), Variant(ide.serie));
    Campo(e, Tag(kIde, "nNF"), Variant(ide.nNF));
    if (v300) {
        // The offset comes from ide.cUF, so the UF code must be filled in for the time to be
        // right. A text such as 2024-05-10T14:30:00-03:00 has exactly the 25 characters the table
        // asks for.
        Campo(e, Tag(kIde, "dhEmi"), Variant(DataHoraComOffset(ide.dhEmi, ide.cUF)));
        // The departure date goes out for model 55 only; with another model it is left out even
        // when filled in.
        if (ide.mod == 55 && DataInformada(ide.dhSaiEnt))
            Campo(e, Tag(kIde, "dhSaiEnt"), Variant(DataHoraComOffset(ide.dhSaiEnt, ide.cUF)));
    } else {
        // The older layouts read the same dhEmi and dhSaiEnt fields, but through entries of type
        // Data with 10 characters, so only the day is written.
        Campo(e, Tag(kIde, "dEmi"), Variant(ide.dhEmi));
        Campo(e, Tag(kIde, "dSaiEnt"), Variant(ide.dhSaiEnt));
        // The hour lives in its own field, and it is written only beside an informed departure
        // date: an hour alone is ignored.
        if (DataInformada(ide.dhSaiEnt))
            Campo(e, Tag(kIde, "hSaiEnt"), Variant(ide.hSaiEnt));
    }
    Campo(e, Tag(kIde, "dPrevEntrega"), Variant(ide.dPrevEntrega));
    Campo(e, Tag(kIde, "tpNF"), Variant(ConverteTipoNFParaStr(ide.tpNF)));
    if (v300)
        Campo(e, Tag(kIde, "idDest"), Variant(ConverteIdDestParaStr(ide.idDest)));
    Campo(e, Tag(kIde, "cMunFG"), Variant(ide.cMunFG));
    // Zero means no municipality was given for the IBS, so the element is left out.
    if (ide.cMunFGIBS > 0)
        Campo(e, Tag(kIde, "cMunFGIBS"), Variant(ide.cMunFGIBS));
    // Before 3.00 the references sit here, ahead of tpImp; from 3.00 they come after the
    // contingency fields. The two calls have opposite conditions, so the list is written once.
    if (!v300)
        GerarNFref(e);
    Campo(e, Tag(kIde, "tpImp"), Variant(TipoImpressaoToStr(ide.tpImp)));
    Campo(e, Tag(kIde, "tpEmis"), Variant(ConverteTipoEmissaoParaStr(ide.tpEmis)));
    Campo(e, Tag(kIde, "cDV"), Variant(ide.cDV));
    Campo(e, Tag(kIde, "tpAmb"), Variant(ConverteTipoAmbienteParaStr(ide.tpAmb)));
    Campo(e, Tag(kIde, "finNFe"), Variant(ConverteFinNFeParaStr(ide.finNFe)));
    if (Desde(4.00)) {
        // The debit type goes only with finNFe6 and the credit type only with finNFe5. At most one
        // of them is written, and a value left in the other field has no effect.
        if (ide.finNFe == TfinNFe::finNFe6)
            Campo(e, Tag(kIde, "tpNFDebito"), Variant(TpNFDebitoToStr(ide.tpNFDebito)));
        if (ide.finNFe == TfinNFe::finNFe5)
            Campo(e, Tag(kIde, "tpNFCredito"), Variant(TpNFCreditoToStr(ide.tpNFCredito)));
    }
    if (v300) {
        Campo(e, Tag(kIde, "indFinal"), Variant(ConverteIndFinalParaStr(ide.indFinal)));
        Campo(e, Tag(kIde, "indPres"), Variant(ConverteIndPresParaStr(ide.indPres)));
    }
    if (Desde(4.00)) {
        Campo(e, Tag(kIde, "indIntermed"), Variant(ConverteIndIntermedParaStr(ide.indIntermed)));
        Campo(e, Tag(kIde, "cIndOp"), Variant(ide.cIndOp));
    }
    Campo(e, Tag(kIde, "procEmi"), Variant(ProcessoEmissaoToStr(ide.procEmi)));
    Campo(e, Tag(kIde, "verProc"), Variant(ide.verProc));
    // The contingency entry: date-time and justification together.
    if (DataInformada(ide.dhCont) || !ide.xJust.isEmpty()) {
        // The element is called dhCont in both cases. The key dhCont-2.00 selects the second table
        // entry, with 19 characters and no offset (2012-03-01T10:00:00), instead of the one with
        // 25.
        if (v300)
            Campo(e, Tag(kIde, "dhCont"), Variant(DataHoraComOffset(ide.dhCont, ide.cUF)));
        else
            Campo(e, Tag(kIde, "dhCont-2.00"), Variant(ide.dhCont));
        Campo(e, Tag(kIde, "xJust"), Variant(ide.xJust));
    }
    if (v300)
        GerarNFref(e);
    // GerarGCompraGov returns nullptr when there is no government purchase, and the result is
    // passed on untested, so this relies on AttachChild accepting an empty node.
    e.AttachChild(GerarGCompraGov());
    e.AttachChild(GerarGPagAntecipado());
    return no;
}

void TNFeXmlWriter::GerarNFref(TFisXmlNode &ide)
{
    const TNFrefCollection &lista = NFe.ide.NFref;
    // Each item gets its own NFref. The tests below are independent of one another, so the content
    // of the item alone decides which children it receives.
    for (const auto &item : lista) {
        TFisXmlNode *ref = ide.CreateChild(QStringLiteral("NFref"));
        if (!item->refNFe.isEmpty() || !item->refNFeSig.isEmpty())
            ref->AttachChild(GerarRefNFe(*item));
        // Groups with a numeric nNF count as filled when it is above zero. Those identified by a
        // text, such as refCTe or nCOO, count when the text is not empty.
        if (item->refNF.nNF > 0)
            ref->AttachChild(GerarRefNF(*item));
        if (item->refNFP.nNF > 0)
            ref->AttachChild(GerarRefNFP(*item));
        if (!item->refCTe.isEmpty())
            ref->AttachChild(GerarRefCTe(*item));
        if (!item->refECF.nCOO.isEmpty())
            ref->AttachChild(GerarRefECF(*item));
    }
    // The limit only raises an alert after everything is written: 999 references pass silently,
    // and with 1000 all are still in the XML.
    if (lista.Count() > 999)
        AlertaOcorrencias(QStringLiteral("B12a"), QStringLiteral("NFref"), 999,
                          QStringLiteral("Quantidade de Documento Fiscal"));
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarRefNFe(const TNFrefCollectionItem &item)
{
    // refNFe takes precedence: when both keys are filled, refNFeSig is ignored. GerarNFref calls
    // this only when at least one of them has text.
    if (!item.refNFe.isEmpty()) {
        const TTag &t = Tag(kRefNFe, "refNFe");
        // The node is built with No and checked separately by Verificar, because the two receive
        // different texts: the XML gets the key without its prefix, the check gets the text as the
        // item holds it.
        TNo no = No(t, Variant(RemoverPrefixoChave(item.refNFe)), t.ocorrencia);
        Verificar(t, Variant(item.refNFe));
        return no;
    }
    const TTag &t = Tag(kRefNFe, "refNFeSig");
    // No Verificar call here: this key is written without the access key check.
    return No(t, Variant(RemoverPrefixoChave(item.refNFeSig)), t.ocorrencia);
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarRefNF(const TNFrefCollectionItem &item)
{
    const TRefNF &r = item.refNF;
    TNo no = CreateElement(QStringLiteral("refNF"));
    Campo(*no, Tag(kRefNF, "cUF"), Variant(r.cUF));
    Campo(*no, Tag(kRefNF, "AAMM"), Variant(r.AAMM));
    // Must stay between AAMM and mod to keep the id order B16, B17, B18.
    no->AttachChild(AddNodeCNPJ(QStringLiteral("B17"), r.CNPJ));
    Campo(*no, Tag(kRefNF, "mod"), Variant(r.mod));
    Campo(*no, Tag(kRefNF, "serie"), Variant(r.serie));
    Campo(*no, Tag(kRefNF, "nNF"), Variant(r.nNF));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarRefNFP(const TNFrefCollectionItem &item)
{
    const TRefNFP &r = item.refNFP;
    TNo no = CreateElement(QStringLiteral("refNFP"));
    Campo(*no, Tag(kRefNFP, "cUF"), Variant(r.cUF));
    Campo(*no, Tag(kRefNFP, "AAMM"), Variant(r.AAMM));
    // Takes one text that may hold a CNPJ or a CPF, hence the two ids, one for each case.
    no->AttachChild(AddNodeCNPJCPF(QStringLiteral("B20d"), QStringLiteral("B20e"), r.CNPJCPF));
    Campo(*no, Tag(kRefNFP, "IE"), Variant(r.IE));
    // Here the model is a text, unlike in refNF, while the table entry is an integer of two
    // digits. "04" becomes 4 and is padded back to 04; an empty text becomes 00.
    Campo(*no, Tag(kRefNFP, "mod"), Variant(InteiroDoTexto(r.mod)));
    Campo(*no, Tag(kRefNFP, "serie"), Variant(r.serie));
    Campo(*no, Tag(kRefNFP, "nNF"), Variant(r.nNF));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarRefCTe(const TNFrefCollectionItem &item)
{
    const TTag &t = Tag(kRefCTe, "refCTe");
    // Same split as in GerarRefNFe: key without prefix in the node, original text in the check.
    TNo no = No(t, Variant(RemoverPrefixoChave(item.refCTe)), t.ocorrencia);
    Verificar(t, Variant(item.refCTe));
    return no;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarRefECF(const TNFrefCollectionItem &item)
{
    const TRefECF &r = item.refECF;
    TNo no = CreateElement(QStringLiteral("refECF"));
    Campo(*no, Tag(kRefECF, "mod"), Variant(ConverteModeloECFParaStr(r.mod)));
    // Both counters are stored as text and pass through InteiroDoTexto, so surrounding blanks
    // vanish and a text that is not a number goes out as zeros.
    Campo(*no, Tag(kRefECF, "nECF"), Variant(InteiroDoTexto(r.nECF)));
    Campo(*no, Tag(kRefECF, "nCOO"), Variant(InteiroDoTexto(r.nCOO)));
    return no;
}
