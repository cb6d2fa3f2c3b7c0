// TNFeXmlReader: the groups after the items: totals, transport, billing and payment, the
// intermediary, additional information, export, purchase, sugar cane, the technical contact and
// the agricultural group.

#include "documents/nfe/xml/reader/NFeXmlReader.h"

#include "documents/core/FisConversao.h"
#include "documents/core/fis/EFisException.h"
#include "platform/rtl/SysUtils.h"

// Copies the note-level groups that follow the items from the XML into the shared NFe object. Each
// method fills its own part of NFe and, apart from LerPagamento and LerObservacoes, returns
// without changes when its node is missing or, in LerCobrEPag, skips the groups it does not find.
// LerTotal passes one subgroup on to LerIBSCBSTot, LerCobrEPag calls LerPagamento once per
// payment, and LerInfAdic uses LerObservacoes for its two observation lists. The layout version,
// tested with Desde, decides which ISSQN totals are read and where payments are found. Amounts are
// stored as the XML states them, with no sums recalculated or compared.
void TNFeXmlReader::LerTotal(TNo total)
{
    if (!total)
        return;
    TTotal &t = NFe->total;
    if (TNo g = Filho(total, "ICMSTot")) {
        TICMSTot &i = t.ICMSTot;
        // Pairs each tag with the address of the field it fills, so a new total of this group
        // needs one more line here. The pointers lead into NFe->total through the reference i, so
        // writing through them changes the note itself.
        const std::pair<const char *, Currency *> campos[] = {
            {"vBC", &i.vBC},
            {"vICMS", &i.vICMS},
            {"vICMSDeson", &i.vICMSDeson},
            {"vFCPUFDest", &i.vFCPUFDest},
            {"vICMSUFDest", &i.vICMSUFDest},
            {"vICMSUFRemet", &i.vICMSUFRemet},
            {"vFCP", &i.vFCP},
            {"vBCST", &i.vBCST},
            {"vST", &i.vST},
            {"vFCPST", &i.vFCPST},
            {"vFCPSTRet", &i.vFCPSTRet},
            {"qBCMono", &i.qBCMono},
            {"vICMSMono", &i.vICMSMono},
            {"qBCMonoReten", &i.qBCMonoReten},
            {"vICMSMonoReten", &i.vICMSMonoReten},
            {"qBCMonoRet", &i.qBCMonoRet},
            {"vICMSMonoRet", &i.vICMSMonoRet},
            {"vProd", &i.vProd},
            {"vFrete", &i.vFrete},
            {"vSeg", &i.vSeg},
            {"vDesc", &i.vDesc},
            {"vII", &i.vII},
            {"vIPI", &i.vIPI},
            {"vIPIDevol", &i.vIPIDevol},
            {"vPIS", &i.vPIS},
            {"vCOFINS", &i.vCOFINS},
            {"vOutro", &i.vOutro},
            {"vNF", &i.vNF},
            {"vTotTrib", &i.vTotTrib},
        };
        // For the pair {"vFCPST", &i.vFCPST} this stores LerValor(g, "vFCPST") in i.vFCPST. Every
        // field of the table is assigned once ICMSTot exists, even if its own tag is missing;
        // without the group none is touched.
        for (const auto &[tag, campo] : campos)
            *campo = LerValor(g, tag);
    }
    if (TNo g = Filho(total, "ISSQNtot")) {
        TISSQNtot &s = t.ISSQNtot;
        s.vServ = LerValor(g, "vServ");
        s.vBC = LerValor(g, "vBC");
        s.vISS = LerValor(g, "vISS");
        s.vPIS = LerValor(g, "vPIS");
        s.vCOFINS = LerValor(g, "vCOFINS");
        // Below 3.00 only the five totals above are taken, and these fields keep their previous
        // values.
        if (Desde(3.00)) {
            s.dCompet = LerDataHora(g, "dCompet");
            s.vDeducao = LerValor(g, "vDeducao");
            s.vOutro = LerValor(g, "vOutro");
            s.vDescIncond = LerValor(g, "vDescIncond");
            s.vDescCond = LerValor(g, "vDescCond");
            s.vISSRet = LerValor(g, "vISSRet");
            s.cRegTrib = LerCodigo(g, "cRegTrib", ConverteStrParaRegTribISSQN);
        }
    }
    if (TNo g = Filho(total, "retTrib")) {
        TretTrib &r = t.retTrib;
        r.vRetPIS = LerValor(g, "vRetPIS");
        r.vRetCOFINS = LerValor(g, "vRetCOFINS");
        r.vRetCSLL = LerValor(g, "vRetCSLL");
        r.vBCIRRF = LerValor(g, "vBCIRRF");
        r.vIRRF = LerValor(g, "vIRRF");
        r.vBCRetPrev = LerValor(g, "vBCRetPrev");
        r.vRetPrev = LerValor(g, "vRetPrev");
    }
    if (TNo g = Filho(total, "ISTot"))
        t.ISTot.vIS = LerDecimal(g, "vIS");
    // The node may be missing; LerIBSCBSTot checks for that itself.
    LerIBSCBSTot(Filho(total, "IBSCBSTot"), t.IBSCBSTot);
    // vNFTot stands directly under total and not in a subgroup, so it is read whichever groups are
    // present.
    t.vNFTot = LerDecimal(total, "vNFTot");
}

// Follows the nesting of the XML, with one block for each subgroup, so a missing subgroup leaves
// only its own fields unchanged.
void TNFeXmlReader::LerIBSCBSTot(TNo g, TIBSCBSTot &t)
{
    if (!g)
        return;
    t.vBCIBSCBS = LerDecimal(g, "vBCIBSCBS");
    if (TNo ibs = Filho(g, "gIBS")) {
        if (TNo uf = Filho(ibs, "gIBSUF")) {
            t.gIBS.gIBSUF.vDif = LerDecimal(uf, "vDif");
            t.gIBS.gIBSUF.vDevTrib = LerDecimal(uf, "vDevTrib");
            t.gIBS.gIBSUF.vIBSUF = LerDecimal(uf, "vIBSUF");
        }
        if (TNo mun = Filho(ibs, "gIBSMun")) {
            t.gIBS.gIBSMun.vDif = LerDecimal(mun, "vDif");
            t.gIBS.gIBSMun.vDevTrib = LerDecimal(mun, "vDevTrib");
            t.gIBS.gIBSMun.vIBSMun = LerDecimal(mun, "vIBSMun");
        }
        // These three belong to gIBS as a whole and are looked up on ibs, beside the state and
        // municipal subgroups. vIBS is the figure given in the XML, not the sum of vIBSUF and
        // vIBSMun computed here.
        t.gIBS.vIBS = LerDecimal(ibs, "vIBS");
        t.gIBS.vCredPres = LerDecimal(ibs, "vCredPres");
        t.gIBS.vCredPresCondSus = LerDecimal(ibs, "vCredPresCondSus");
    }
    // Flat, unlike gIBS: vDif and vDevTrib are direct children here because there is no split by
    // state and municipality.
    if (TNo cbs = Filho(g, "gCBS")) {
        t.gCBS.vDif = LerDecimal(cbs, "vDif");
        t.gCBS.vDevTrib = LerDecimal(cbs, "vDevTrib");
        t.gCBS.vCBS = LerDecimal(cbs, "vCBS");
        t.gCBS.vCredPres = LerDecimal(cbs, "vCredPres");
        t.gCBS.vCredPresCondSus = LerDecimal(cbs, "vCredPresCondSus");
    }
    if (TNo mono = Filho(g, "gMono")) {
        t.gMono.vIBSMono = LerDecimal(mono, "vIBSMono");
        t.gMono.vCBSMono = LerDecimal(mono, "vCBSMono");
        t.gMono.vIBSMonoReten = LerDecimal(mono, "vIBSMonoReten");
        t.gMono.vCBSMonoReten = LerDecimal(mono, "vCBSMonoReten");
        t.gMono.vIBSMonoRet = LerDecimal(mono, "vIBSMonoRet");
        t.gMono.vCBSMonoRet = LerDecimal(mono, "vCBSMonoRet");
    }
    if (TNo est = Filho(g, "gEstornoCred")) {
        t.gEstornoCred.vIBSEstCred = LerDecimal(est, "vIBSEstCred");
        t.gEstornoCred.vCBSEstCred = LerDecimal(est, "vCBSEstCred");
    }
}

// Single groups are written over the existing data, while the reboque and vol lists are rebuilt
// from empty. A missing transp returns before the clearing, so the lists then keep their entries.
void TNFeXmlReader::LerTransp(TNo transp)
{
    if (!transp)
        return;
    TTransp &t = NFe->transp;
    t.modFrete = LerCodigo(transp, "modFrete", ConverteStrParaModalidadeFrete);
    t.vagao = LerTexto(transp, "vagao");
    t.balsa = LerTexto(transp, "balsa");
    if (TNo g = Filho(transp, "transporta")) {
        t.transporta.CNPJCPF = LerCNPJCPF(g);
        // Only the carrier's name passes through DecodificarEntidades; the other texts of the
        // group are stored as LerTexto returns them.
        t.transporta.xNome = DecodificarEntidades(LerTexto(g, "xNome"));
        t.transporta.IE = LerTexto(g, "IE");
        t.transporta.xEnder = LerTexto(g, "xEnder");
        t.transporta.xMun = LerTexto(g, "xMun");
        t.transporta.UF = LerTexto(g, "UF");
    }
    if (TNo g = Filho(transp, "retTransp")) {
        t.retTransp.vServ = LerValor(g, "vServ");
        t.retTransp.vBCRet = LerValor(g, "vBCRet");
        t.retTransp.pICMSRet = LerValor(g, "pICMSRet");
        t.retTransp.vICMSRet = LerValor(g, "vICMSRet");
        t.retTransp.CFOP = LerTexto(g, "CFOP");
        t.retTransp.cMunFG = LerInteiro(g, "cMunFG");
    }
    if (TNo g = Filho(transp, "veicTransp")) {
        t.veicTransp.placa = LerTexto(g, "placa");
        t.veicTransp.UF = LerTexto(g, "UF");
        t.veicTransp.RNTC = LerTexto(g, "RNTC");
    }
    t.reboque.Clear();
    for (TNo g : Filhos(transp, "reboque")) {
        TReboqueCollectionItem &r = *t.reboque.New();
        r.placa = LerTexto(g, "placa");
        r.UF = LerTexto(g, "UF");
        r.RNTC = LerTexto(g, "RNTC");
    }
    t.vol.Clear();
    for (TNo g : Filhos(transp, "vol")) {
        TVolCollectionItem &v = *t.vol.New();
        v.qVol = LerInteiro(g, "qVol");
        v.esp = LerTexto(g, "esp");
        v.marca = LerTexto(g, "marca");
        v.nVol = LerTexto(g, "nVol");
        // Volume weights are numbers, unlike the vehicle weights in LerVeicProd, which are kept as
        // text.
        v.pesoL = LerValor(g, "pesoL");
        v.pesoB = LerValor(g, "pesoB");
        v.lacres.Clear();
        // Each lacres element yields one entry holding its nLacre, so a volume with two lacres
        // elements gets two seals.
        for (TNo l : Filhos(g, "lacres"))
            v.lacres.New()->nLacre = LerTexto(l, "nLacre");
    }
}

// Takes the parent node of cobr and pag rather than a group of its own, because it reads both and,
// in older layouts, pag itself repeats.
void TNFeXmlReader::LerCobrEPag(TNo inf)
{
    if (TNo cobr = FilhoLocal(inf, "cobr")) {
        if (TNo fat = FilhoLocal(cobr, "fat")) {
            TFat &f = NFe->cobr.fat;
            f.nFat = LerTexto(fat, "nFat");
            f.vOrig = LerValor(fat, "vOrig");
            f.vDesc = LerValor(fat, "vDesc");
            f.vLiq = LerValor(fat, "vLiq");
        }
        TDupCollection &dups = NFe->cobr.dup;
        // Cleared only when cobr is present, but even if that group has no dup; without cobr any
        // earlier instalments remain.
        dups.Clear();
        for (TNo g : Filhos(cobr, "dup")) {
            TDupCollectionItem &d = *dups.New();
            d.nDup = LerTexto(g, "nDup");
            d.dVenc = LerDataHora(g, "dVenc");
            d.vDup = LerValor(g, "vDup");
        }
    }
    // Below 3.00 payments are not read and NFe->pag is left as it is, not emptied.
    if (!Desde(3.00))
        return;
    NFe->pag.Clear();
    // From 4.00 a single pag wraps one detPag per payment and also holds the change, vTroco. From
    // 3.00 up to that version each pag is a payment by itself and vTroco is not read. Two payments
    // thus arrive as one pag with two detPag or as two pag elements, and both forms give two
    // entries in NFe->pag.
    if (Desde(4.00)) {
        if (TNo pag = FilhoLocal(inf, "pag")) {
            NFe->pag.vTroco = LerValor(pag, "vTroco");
            for (TNo det : FilhosLocal(pag, "detPag"))
                LerPagamento(det);
        }
    } else {
        for (TNo pag : FilhosLocal(inf, "pag"))
            LerPagamento(pag);
    }
}

// Appends one payment, with g being a detPag or a whole pag depending on the layout. LerCobrEPag
// has to clear the list first and must pass an existing node, as there is no check here.
void TNFeXmlReader::LerPagamento(TNo g)
{
    TpagCollectionItem &p = *NFe->pag.New();
    p.indPag = StrToIndicadorPagamento(LerTexto(g, "indPag"));
    p.tPag = LerCodigo(g, "tPag", ConverteStrParaFormaPagamento);
    p.xPag = LerTexto(g, "xPag");
    p.vPag = LerValor(g, "vPag");
    p.dPag = LerDataHora(g, "dPag");
    p.CNPJPag = LerTexto(g, "CNPJPag");
    p.UFPag = LerTexto(g, "UFPag");
    // CNPJ inside card is a different field from CNPJPag and CNPJReceb, so the three must not be
    // merged. Without card, its fields keep the defaults of the new entry.
    if (TNo card = Filho(g, "card")) {
        p.tpIntegra = LerCodigo(card, "tpIntegra", ConverteStrParaTpIntegra);
        p.CNPJ = LerTexto(card, "CNPJ");
        p.tBand = LerCodigo(card, "tBand", ConverteStrParaBandeiraCartao);
        p.cAut = LerTexto(card, "cAut");
        p.CNPJReceb = LerTexto(card, "CNPJReceb");
        p.idTermPag = LerTexto(card, "idTermPag");
    }
}

void TNFeXmlReader::LerInfIntermed(TNo g)
{
    if (!g)
        return;
    NFe->infIntermed.CNPJ = LerTexto(g, "CNPJ");
    NFe->infIntermed.idCadIntTran = LerTexto(g, "idCadIntTran");
}

// A template so that obsCont and obsFisco can share one body whatever their list types are; it
// needs only Clear, New and items with xCampo and xTexto. Since the body is in a .cpp file, a call
// from another source file with a list type not instantiated here would fail to link.
template <typename TLista>
void TNFeXmlReader::LerObservacoes(TNo infAdic, const char *tag, TLista &lista)
{
    lista.Clear();
    for (TNo g : Filhos(infAdic, tag)) {
        auto &o = *lista.New();
        // Without the attribute the field reads as empty text.
        QString campo;
        Atributo(g, "xCampo", campo);
        o.xCampo = campo;
        o.xTexto = LerTexto(g, "xTexto");
    }
}

void TNFeXmlReader::LerInfAdic(TNo g)
{
    if (!g)
        return;
    TInfAdic &a = NFe->infAdic;
    a.infAdFisco = LerTexto(g, "infAdFisco");
    a.infCpl = LerTexto(g, "infCpl");
    LerObservacoes(g, "obsCont", a.obsCont);
    LerObservacoes(g, "obsFisco", a.obsFisco);
    // Like the two observation lists, this one is rebuilt from empty, so reading the same group
    // twice does not double the entries.
    a.procRef.Clear();
    for (TNo p : Filhos(g, "procRef")) {
        TprocRefCollectionItem &r = *a.procRef.New();
        r.nProc = LerTexto(p, "nProc");
        r.indProc = LerCodigo(p, "indProc", ConverteStrParaIndProc);
        r.tpAto = LerCodigo(p, "tpAto", ConverteStrParaTpAto);
    }
}

void TNFeXmlReader::LerExporta(TNo g)
{
    if (!g)
        return;
    TExporta &e = NFe->exporta;
    e.UFEmbarq = LerTexto(g, "UFEmbarq");
    e.xLocEmbarq = LerTexto(g, "xLocEmbarq");
    e.UFSaidaPais = LerTexto(g, "UFSaidaPais");
    e.xLocExporta = LerTexto(g, "xLocExporta");
    e.xLocDespacho = LerTexto(g, "xLocDespacho");
}

// The xPed read here applies to the whole note and is separate from the xPed that LerProd stores
// for each item.
void TNFeXmlReader::LerCompra(TNo g)
{
    if (!g)
        return;
    NFe->compra.xNEmp = LerTexto(g, "xNEmp");
    NFe->compra.xPed = LerTexto(g, "xPed");
    NFe->compra.xCont = LerTexto(g, "xCont");
}

// Quantity totals are read with LerDecimal and amounts with LerValor. The daily quantities in
// forDia also use LerValor.
void TNFeXmlReader::LerCana(TNo g)
{
    if (!g)
        return;
    Tcana &c = NFe->cana;
    c.safra = LerTexto(g, "safra");
    c.ref = LerTexto(g, "ref");
    c.qTotMes = LerDecimal(g, "qTotMes");
    c.qTotAnt = LerDecimal(g, "qTotAnt");
    c.qTotGer = LerDecimal(g, "qTotGer");
    c.vFor = LerValor(g, "vFor");
    c.vTotDed = LerValor(g, "vTotDed");
    c.vLiqFor = LerValor(g, "vLiqFor");
    c.forDia.Clear();
    for (TNo f : Filhos(g, "forDia")) {
        TForDiaCollectionItem &d = *c.forDia.New();
        // Without the attribute the day reads as 0; a day that is not a whole number stops.
        QString dia;
        // The conversion runs only if the attribute was found, and surrounding spaces are removed
        // first: " 5 " gives 5, while "5a" raises the exception. By then the new entry is already
        // in forDia, so a caller that catches the error holds a partly filled note.
        if (Atributo(f, "dia", dia) && !TryStrToInt(dia.trimmed(), d.dia))
            throw EFisException(
                QStringLiteral("Conteúdo inválido em forDia/@dia: \"%1\" não é um número inteiro.")
                    .arg(dia));
        d.qtde = LerValor(f, "qtde");
    }
    c.deduc.Clear();
    for (TNo d : Filhos(g, "deduc")) {
        TDeducCollectionItem &x = *c.deduc.New();
        x.xDed = LerTexto(d, "xDed");
        x.vDed = LerValor(d, "vDed");
    }
}

void TNFeXmlReader::LerInfRespTec(TNo g)
{
    if (!g)
        return;
    TinfRespTec &r = NFe->infRespTec;
    r.CNPJ = LerTexto(g, "CNPJ");
    r.xContato = LerTexto(g, "xContato");
    r.email = LerTexto(g, "email");
    r.fone = LerTexto(g, "fone");
    // Stored as a number, so "01" becomes 1 and the leading zero has to be put back wherever the
    // two-digit form is needed.
    r.idCSRT = LerInteiro(g, "idCSRT");
    r.hashCSRT = LerTexto(g, "hashCSRT");
}

// Reads the defensivo list and the transit guide independently, so either can be missing. The list
// is appended to without being cleared, so NFe->agropecuario should start empty.
void TNFeXmlReader::LerAgropecuario(TNo g)
{
    if (!g)
        return;
    Tagropecuario &a = NFe->agropecuario;
    for (TNo d : Filhos(g, "defensivo")) {
        TdefensivoCollectionItem &x = *a.defensivo.New();
        x.nReceituario =
            ObterConteudo(FilhoLocal(d, "nReceituario"), TTipoCampoXml::ctTexto).AsString();
        x.CPFRespTec =
            ObterConteudo(FilhoLocal(d, "CPFRespTec"), TTipoCampoXml::ctTexto).AsString();
    }
    if (TNo guia = FilhoLocal(g, "guiaTransito")) {
        // Shortens the repeated lookup of a text child of guiaTransito. It captures guia by
        // reference and so is valid only inside this block.
        auto texto = [&](const char *tag) {
            return ObterConteudo(FilhoLocal(guia, tag), TTipoCampoXml::ctTexto).AsString();
        };
        TguiaTransito &t = a.guiaTransito;
        t.UFGuia = texto("UFGuia");
        t.tpGuia = StrToTpGuia(texto("tpGuia"));
        t.serieGuia = texto("serieGuia");
        // Kept as its number: "000123" is "123".
        t.nGuia = QString::number(
            ObterConteudo(FilhoLocal(guia, "nGuia"), TTipoCampoXml::ctInteiro).AsInteger());
    }
}
