// TNFeXmlReader: the items (det), their products with the special groups, the returned tax,
// the item observations, the item value and the referenced document.

#include "documents/nfe/xml/reader/NFeXmlReader.h"

#include "documents/core/FisConversao.h"

// Copies one det element of the XML into a new entry of NFe->det, with its product, tax, returned
// tax, observations and referenced document. LerDet adds the entry and hands each child node to
// the method for that group; LerProd does the same for LerDI, LerVeicProd and LerComb. LerProd,
// LerVeicProd, LerComb and LerObservacaoItem accept a missing node and then leave their target
// untouched, so callers pass the result of Filho unchecked. Nothing here empties NFe->det, so
// entries add up over repeated calls. The product code expects a freshly created entry, because
// some of its lists are filled without being cleared first.
void TNFeXmlReader::LerDet(TNo det)
{
    // The entry has to exist before Count() is read below: for the third det, New() brings the
    // count to 3 and nItem becomes 3.
    TDetCollectionItem &item = *NFe->det.New();
    // Numbered by position; the nItem attribute is not read.
    item.prod.nItem = NFe->det.Count();
    item.infAdProd = LerTexto(det, "infAdProd");
    LerProd(Filho(det, "prod"), item.prod);
    LerImposto(Filho(det, "imposto"), item.imposto);
    // The returned percentage sits directly in impostoDevol while the amount is one level deeper,
    // in its IPI child. Without the group both fields keep the values the new entry started with.
    if (TNo devol = Filho(det, "impostoDevol")) {
        item.pDevol = LerValor(devol, "pDevol");
        if (TNo ipi = Filho(devol, "IPI"))
            item.vIPIDevol = LerValor(ipi, "vIPIDevol");
    }
    if (TNo obs = Filho(det, "obsItem")) {
        LerObservacaoItem(Filho(obs, "obsCont"), item.obsCont);
        LerObservacaoItem(Filho(obs, "obsFisco"), item.obsFisco);
    }
    item.vItem = LerValor(det, "vItem");
    if (TNo ref = Filho(det, "DFeReferenciado")) {
        item.DFeReferenciado.chaveAcesso = LerTexto(ref, "chaveAcesso");
        // Unlike prod.nItem, this number is taken from the XML, since it points to an item of the
        // referenced document and not to a position in this one.
        item.DFeReferenciado.nItem = LerInteiro(ref, "nItem");
    }
}

// Fills a single observation in place, whereas LerObservacoes handles the repeated ones of the
// whole note. When obs is missing, o keeps what it had.
void TNFeXmlReader::LerObservacaoItem(TNo obs, TobsItem &o)
{
    if (!obs)
        return;
    // Without the attribute the field reads as empty text.
    QString campo;
    Atributo(obs, "xCampo", campo);
    o.xCampo = campo;
    o.xTexto = LerTexto(obs, "xTexto");
}

// Expects p to come straight from a new det entry. DI, detExport, rastro, med and arma are cleared
// before filling, but gCred and NVE are only appended to, so a second call on the same product
// would repeat their entries.
void TNFeXmlReader::LerProd(TNo prod, TProd &p)
{
    if (!prod)
        return;
    p.cProd = LerTexto(prod, "cProd");
    p.cEAN = LerTexto(prod, "cEAN");
    p.cBarra = LerTexto(prod, "cBarra");
    p.xProd = LerTexto(prod, "xProd");
    p.NCM = LerTexto(prod, "NCM");
    p.CEST = LerTexto(prod, "CEST");
    // Below 4.00 these tags are not looked up even if the XML has them, and the fields and the
    // gCred list stay as they were.
    if (Desde(4.00)) {
        p.indEscala = LerCodigo(prod, "indEscala", ConverteStrParaIndEscala);
        p.CNPJFab = LerTexto(prod, "CNPJFab");
        p.cBenef = LerTexto(prod, "cBenef");
        for (TNo g : Filhos(prod, "gCred")) {
            TCredPresumidoCollectionItem &c = *p.gCred.New();
            c.cCredPresumido =
                ObterConteudo(FilhoLocal(g, "cCredPresumido"), TTipoCampoXml::ctTexto).AsString();
            // The percentage is converted as ctDecimal4 and the amount below as ctDecimal2, so the
            // field type has to be chosen for each tag.
            c.pCredPresumido =
                ObterConteudo(FilhoLocal(g, "pCredPresumido"), TTipoCampoXml::ctDecimal4).AsFloat();
            c.vCredPresumido =
                ObterConteudo(FilhoLocal(g, "vCredPresumido"), TTipoCampoXml::ctDecimal2).AsFloat();
        }
    }
    // Read for every layout, as it stands outside the 4.00 block, and converted directly from the
    // text instead of through LerCodigo.
    p.tpCredPresIBSZFM = StrToTpCredPresIBSZFM(LerTexto(prod, "tpCredPresIBSZFM"));
    p.EXTIPI = LerTexto(prod, "EXTIPI");
    p.SetCFOP(LerTexto(prod, "CFOP"));
    p.uCom = LerTexto(prod, "uCom");
    p.qCom = LerValor(prod, "qCom");
    // Unit prices go through LerDecimal, here and in vUnTrib, while quantities and totals use
    // LerValor.
    p.vUnCom = LerDecimal(prod, "vUnCom");
    p.vProd = LerValor(prod, "vProd");
    p.cEANTrib = LerTexto(prod, "cEANTrib");
    p.cBarraTrib = LerTexto(prod, "cBarraTrib");
    p.uTrib = LerTexto(prod, "uTrib");
    p.qTrib = LerValor(prod, "qTrib");
    p.vUnTrib = LerDecimal(prod, "vUnTrib");
    p.vFrete = LerValor(prod, "vFrete");
    p.vSeg = LerValor(prod, "vSeg");
    p.vDesc = LerValor(prod, "vDesc");
    p.vOutro = LerValor(prod, "vOutro");
    p.indTot = LerCodigo(prod, "indTot", ConverteStrParaIndTot);
    p.xPed = LerTexto(prod, "xPed");
    p.nItemPed = LerTexto(prod, "nItemPed");
    p.nRECOPI = LerTexto(prod, "nRECOPI");
    p.nFCI = LerTexto(prod, "nFCI");
    p.indBemMovelUsado = LerCodigo(prod, "indBemMovelUsado", ConverteStrParaIndicadorOpcional);
    for (TNo nve : Filhos(prod, "NVE"))
        p.NVE.New()->NVE = ObterConteudo(nve, TTipoCampoXml::ctTexto).AsString();

    // The list is emptied here and not in LerDI, which runs once per DI element and would
    // otherwise drop the declarations already read.
    p.DI.Clear();
    for (TNo di : Filhos(prod, "DI"))
        LerDI(di, p);
    p.detExport.Clear();
    for (TNo e : Filhos(prod, "detExport")) {
        TdetExportCollectionItem &x = *p.detExport.New();
        x.nDraw = LerTexto(e, "nDraw");
        // A detExport may carry only nDraw; the three export fields then keep the defaults of the
        // new entry.
        if (TNo ind = Filho(e, "exportInd")) {
            x.nRE = LerTexto(ind, "nRE");
            x.chNFe = LerTexto(ind, "chNFe");
            x.qExport = LerValor(ind, "qExport");
        }
    }
    p.rastro.Clear();
    for (TNo r : Filhos(prod, "rastro")) {
        TRastroCollectionItem &x = *p.rastro.New();
        x.nLote = LerTexto(r, "nLote");
        x.qLote = LerValor(r, "qLote");
        x.dFab = LerDataHora(r, "dFab");
        x.dVal = LerDataHora(r, "dVal");
        x.cAgreg = LerTexto(r, "cAgreg");
    }
    LerVeicProd(Filho(prod, "veicProd"), p.veicProd);
    p.med.Clear();
    for (TNo m : Filhos(prod, "med")) {
        TMedCollectionItem &x = *p.med.New();
        x.cProdANVISA = LerTexto(m, "cProdANVISA");
        x.xMotivoIsencao = LerTexto(m, "xMotivoIsencao");
        x.nLote = LerTexto(m, "nLote");
        x.qLote = LerValor(m, "qLote");
        x.dFab = LerDataHora(m, "dFab");
        x.dVal = LerDataHora(m, "dVal");
        x.vPMC = LerValor(m, "vPMC");
    }
    p.arma.Clear();
    for (TNo a : Filhos(prod, "arma")) {
        TArmaCollectionItem &x = *p.arma.New();
        x.tpArma = LerCodigo(a, "tpArma", ConverteStrParaTpArma);
        x.nSerie = LerTexto(a, "nSerie");
        x.nCano = LerTexto(a, "nCano");
        x.descr = LerTexto(a, "descr");
    }
    LerComb(Filho(prod, "comb"), p.comb);
}

// Appends one import declaration to p.DI together with its additions. LerProd clears the list
// before the first call.
void TNFeXmlReader::LerDI(TNo di, TProd &p)
{
    TDICollectionItem &d = *p.DI.New();
    d.nDI = LerTexto(di, "nDI");
    d.dDI = LerDataHora(di, "dDI");
    d.xLocDesemb = LerTexto(di, "xLocDesemb");
    d.UFDesemb = LerTexto(di, "UFDesemb");
    d.dDesemb = LerDataHora(di, "dDesemb");
    bool ok = false;
    // Read as numbers: "01" is code 1.
    d.tpViaTransp = ConverteStrParaTpViaTransp(ok, QString::number(LerInteiro(di, "tpViaTransp")));
    d.vAFRMM = LerValor(di, "vAFRMM");
    // Takes the same route as tpViaTransp: "02" is read as 2 and reaches the converter as "2".
    d.tpIntermedio =
        ConverteStrParaTpIntermedio(ok, QString::number(LerInteiro(di, "tpIntermedio")));
    // Receives the DI node itself and no tag name, because the lookup of the identifier is left to
    // LerCNPJCPF.
    d.CNPJ = LerCNPJCPF(di);
    d.UFTerceiro = LerTexto(di, "UFTerceiro");
    d.cExportador = LerTexto(di, "cExportador");
    d.adi.Clear();
    for (TNo adi : Filhos(di, "adi")) {
        TAdiCollectionItem &a = *d.adi.New();
        a.nAdicao = LerInteiro(adi, "nAdicao");
        a.nSeqAdic = LerInteiro(adi, "nSeqAdic");
        a.cFabricante = LerTexto(adi, "cFabricante");
        a.vDescDI = LerValor(adi, "vDescDI");
        a.nDraw = LerTexto(adi, "nDraw");
    }
}

// Weights, power, displacement and similar data stay as text, exactly as LerTexto returns them, so
// they need converting before any arithmetic. Fields read with LerInteiro lose leading zeros: a
// tpVeic of "06" becomes 6.
void TNFeXmlReader::LerVeicProd(TNo veic, TveicProd &v)
{
    if (!veic)
        return;
    v.tpOp = LerCodigo(veic, "tpOp", ConverteStrParaTpOp);
    v.chassi = LerTexto(veic, "chassi");
    v.cCor = LerTexto(veic, "cCor");
    v.xCor = LerTexto(veic, "xCor");
    v.pot = LerTexto(veic, "pot");
    v.cilin = LerTexto(veic, "cilin");
    v.pesoL = LerTexto(veic, "pesoL");
    v.pesoB = LerTexto(veic, "pesoB");
    v.nSerie = LerTexto(veic, "nSerie");
    v.tpComb = LerTexto(veic, "tpComb");
    v.nMotor = LerTexto(veic, "nMotor");
    v.CMT = LerTexto(veic, "CMT");
    v.dist = LerTexto(veic, "dist");
    v.anoMod = LerInteiro(veic, "anoMod");
    v.anoFab = LerInteiro(veic, "anoFab");
    v.tpPint = LerTexto(veic, "tpPint");
    v.tpVeic = LerInteiro(veic, "tpVeic");
    v.espVeic = LerInteiro(veic, "espVeic");
    v.VIN = LerTexto(veic, "VIN");
    v.condVeic = LerCodigo(veic, "condVeic", ConverteStrParaCondVeic);
    v.cMod = LerTexto(veic, "cMod");
    v.cCorDENATRAN = LerTexto(veic, "cCorDENATRAN");
    v.lota = LerInteiro(veic, "lota");
    v.tpRest = LerInteiro(veic, "tpRest");
}

// Expects a fresh product, since origComb is appended to without being cleared. Each subgroup is
// optional and, when missing, leaves its part of c unchanged.
void TNFeXmlReader::LerComb(TNo comb, TComb &c)
{
    if (!comb)
        return;
    c.cProdANP = LerInteiro(comb, "cProdANP");
    // The tag and the field differ in their first letter: pMixGN in the XML fills qMixGN.
    c.qMixGN = LerValor(comb, "pMixGN");
    c.descANP = LerTexto(comb, "descANP");
    c.pGLP = LerValor(comb, "pGLP");
    c.pGNn = LerValor(comb, "pGNn");
    c.pGNi = LerValor(comb, "pGNi");
    c.vPart = LerValor(comb, "vPart");
    c.CODIF = LerTexto(comb, "CODIF");
    c.qTemp = LerValor(comb, "qTemp");
    c.UFCons = LerTexto(comb, "UFCons");
    // A lower-case UFcons straight under comb goes to the ICMSCons UF (ICMSCons overwrites it).
    c.ICMSCons.UFCons = LerTexto(comb, "UFcons");
    if (TNo cide = Filho(comb, "CIDE")) {
        c.CIDE.qBCProd = LerValor(cide, "qBCProd");
        c.CIDE.vAliqProd = LerValor(cide, "vAliqProd");
        c.CIDE.vCIDE = LerValor(cide, "vCIDE");
    }
    if (TNo enc = Filho(comb, "encerrante")) {
        c.encerrante.nBico = LerInteiro(enc, "nBico");
        c.encerrante.nBomba = LerInteiro(enc, "nBomba");
        c.encerrante.nTanque = LerInteiro(enc, "nTanque");
        c.encerrante.vEncIni = LerValor(enc, "vEncIni");
        c.encerrante.vEncFin = LerValor(enc, "vEncFin");
    }
    c.pBio = LerValor(comb, "pBio");
    for (TNo o : Filhos(comb, "origComb")) {
        TorigCombCollectionItem &x = *c.origComb.New();
        x.indImport = LerCodigo(o, "indImport", ConverteStrParaIndImport);
        x.cUFOrig = LerInteiro(o, "cUFOrig");
        x.pOrig = LerValor(o, "pOrig");
    }
    if (TNo g = Filho(comb, "ICMSComb")) {
        c.ICMSComb.vBCICMS = LerValor(g, "vBCICMS");
        c.ICMSComb.vICMS = LerValor(g, "vICMS");
        c.ICMSComb.vBCICMSST = LerValor(g, "vBCICMSST");
        c.ICMSComb.vICMSST = LerValor(g, "vICMSST");
    }
    if (TNo g = Filho(comb, "ICMSInter")) {
        c.ICMSInter.vBCICMSSTDest = LerValor(g, "vBCICMSSTDest");
        c.ICMSInter.vICMSSTDest = LerValor(g, "vICMSSTDest");
    }
    // Has to stay after the UFcons read above. With "SP" in comb/UFcons and "RJ" in
    // ICMSCons/UFCons the result is "RJ"; without the ICMSCons group "SP" remains.
    if (TNo g = Filho(comb, "ICMSCons")) {
        c.ICMSCons.vBCICMSSTCons = LerValor(g, "vBCICMSSTCons");
        c.ICMSCons.vICMSSTCons = LerValor(g, "vICMSSTCons");
        c.ICMSCons.UFCons = LerTexto(g, "UFCons");
    }
}
