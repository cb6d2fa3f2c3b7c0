// TCTeXmlReader: the normal content (infCTeNorm) of the CT-e and the CT-e OS, with its cargo,
// documents and their units, earlier documents, billing, substitution and the seven modals, and
// the simplified CT-e's items.

#include "documents/core/fis/EFisException.h"
#include "documents/cte/xml/reader/CTeXmlReader.h"
#include "platform/rtl/SysUtils.h"

namespace fiscte {

// Turns infCTeNorm, and the det items of the simplified CT-e, into the document's objects.
// LerInfCTeNorm is the hub: it finds each child group and passes it to a reader, which returns at
// once on a null node, so the hub need not test for absent groups first. Some readers write
// straight into CTe->infCTeNorm, while others take their target by reference and can fill the same
// type elsewhere. LerInfNFe and the two unit readers are shared between document kinds. Repeated
// elements become list items through New, which appends in the order of the XML.
void TCTeXmlReader::LerInfCTeNorm(TNo no)
{
    if (!no)
        return;
    TInfCTeNorm &n = CTe->infCTeNorm;
    n.refCTeCanc = Chave(no, "refCTeCanc");
    if (TNo s = FilhoLocal(no, "infServico")) {
        n.infServico.xDescServ = Texto(s, "xDescServ");
        // The service has a single quantity, so one infQ is read into a plain field, unlike the
        // infQ list that LerInfCarga builds.
        if (TNo q = FilhoLocal(s, "infQ"))
            n.infServico.qCarga = Valor(q, "qCarga");
    }
    n.infDocRef.Clear();
    for (TNo d : FilhosLocal(no, "infDocRef")) {
        TinfDocRefCollectionItem &i = *n.infDocRef.New();
        i.nDoc = Texto(d, "nDoc");
        i.serie = Texto(d, "serie");
        i.subserie = Texto(d, "subserie");
        i.dEmi = DataHora(d, "dEmi");
        i.vDoc = Valor(d, "vDoc");
        i.chBPe = Chave(d, "chBPe");
    }
    LerInfCarga(FilhoLocal(no, "infCarga"), n.infCarga);
    LerInfDoc(FilhoLocal(no, "infDoc"));
    LerDocAnt(FilhoLocal(no, "docAnt"));
    for (TNo s : FilhosLocal(no, "seg")) {
        TSegCollectionItem &i = *n.seg.New();
        i.respSeg = Codigo(s, "respSeg", ConverteStrParaRespSeg);
        i.xSeg = Texto(s, "xSeg");
        i.nApol = Texto(s, "nApol");
        i.nAver = Texto(s, "nAver");
        i.vCarga = Valor(s, "vCarga");
    }
    // Layout 2.00's dangerous goods, written in infCTeNorm, read back with it.
    if (FilhoLocal(no, "peri")) {
        n.peri.Clear();
        for (TNo p : FilhosLocal(no, "peri")) {
            TPeriCollectionItem &i = *n.peri.New();
            i.nONU = Texto(p, "nONU");
            i.xNomeAE = Texto(p, "xNomeAE");
            i.xClaRisco = Texto(p, "xClaRisco");
            i.grEmb = Texto(p, "grEmb");
            i.qTotProd = Texto(p, "qTotProd");
            i.qVolTipo = Texto(p, "qVolTipo");
            i.pontoFulgor = Texto(p, "pontoFulgor");
        }
    }
    // Each modal reader is called with its own child and returns if that child is null, so no
    // choice by modal code is needed: the element present in the XML decides which structure is
    // filled.
    if (TNo m = FilhoLocal(no, "infModal")) {
        LerRodo(FilhoLocal(m, "rodo"), n.rodo);
        LerRodoOS(FilhoLocal(m, "rodoOS"));
        LerAereo(FilhoLocal(m, "aereo"), n.aereo);
        LerAquav(FilhoLocal(m, "aquav"), n.aquav);
        LerFerrov(FilhoLocal(m, "ferrov"));
        LerDuto(FilhoLocal(m, "duto"));
        LerMultimodal(FilhoLocal(m, "multimodal"));
    }
    n.veicNovos.Clear();
    for (TNo v : FilhosLocal(no, "veicNovos")) {
        TVeicNovosCollectionItem &i = *n.veicNovos.New();
        i.chassi = Texto(v, "chassi");
        i.cCor = Texto(v, "cCor");
        i.xCor = Texto(v, "xCor");
        i.cMod = Texto(v, "cMod");
        i.vUnit = Valor(v, "vUnit");
        i.vFrete = Valor(v, "vFrete");
    }
    LerCobr(FilhoLocal(no, "cobr"), n.cobr);
    for (TNo g : FilhosLocal(no, "infGTVe")) {
        TinfGTVeCollectionItem &i = *n.infGTVe.New();
        i.chCTe = Chave(g, "chCTe");
        // The components belong to the infGTVe item just created, so each referenced key carries
        // its own list.
        i.Comp.Clear();
        for (TNo c : FilhosLocal(g, "Comp")) {
            TinfGTVeCompCollectionItem &comp = *i.Comp.New();
            comp.tpComp = Codigo(c, "tpComp", ConverteStrParaTpCompGTVe);
            comp.vComp = Valor(c, "vComp");
            comp.xComp = Texto(c, "xComp");
        }
    }
    LerInfCteSub(FilhoLocal(no, "infCteSub"), n.infCteSub);
    // Only a present group sets xObs; without infGlobalizado the field keeps what it had.
    if (TNo g = FilhoLocal(no, "infGlobalizado"))
        n.infGlobalizado.xObs = Texto(g, "xObs");
    if (TNo v = FilhoLocal(no, "infServVinc")) {
        n.infServVinc.infCTeMultimodal.Clear();
        // New returns the item just appended, so its one field can be set in the same statement.
        // The same form is used for the other lists whose items need a single value, such as the
        // seals.
        for (TNo m : FilhosLocal(v, "infCTeMultimodal"))
            n.infServVinc.infCTeMultimodal.New()->chCTeMultimodal = Chave(m, "chCTeMultimodal");
    }
}

// Takes the cargo to fill as a parameter, so it does not depend on infCTeNorm as its place. On a
// null node both the fields and the infQ list stay as they were.
void TCTeXmlReader::LerInfCarga(TNo no, TInfCarga &c)
{
    if (!no)
        return;
    c.vCarga = Valor(no, "vCarga");
    c.proPred = Texto(no, "proPred");
    c.xOutCat = Texto(no, "xOutCat");
    c.vCargaAverb = Valor(no, "vCargaAverb");
    c.infQ.Clear();
    for (TNo q : FilhosLocal(no, "infQ")) {
        TInfQCollectionItem &i = *c.infQ.New();
        // The code is the position in the unit list ("00" the first).
        const int posicao = TextoInteiro(q, "cUnid");
        // The range test has to come before the cast, since a number outside the list would give a
        // TUnidMed with no named value. Code "00" gives 0 and is taken; a code past umMMBTU is
        // skipped, and cUnid stays as New left it while tpMed and qCarga are still read.
        if (posicao >= 0 && posicao <= static_cast<int>(TUnidMed::umMMBTU))
            i.cUnid = static_cast<TUnidMed>(posicao);
        i.tpMed = Texto(q, "tpMed");
        i.qCarga = Valor(q, "qCarga");
    }
}

// Appends the cargo units found directly under pai, each with its seals. It does not empty the
// list: the callers pass the list of an item they have just created. A caller that reuses an item
// must clear the list first or the units pile up.
void TCTeXmlReader::LerUnidadesCarga(TNo pai, TinfUnidCargaCollection &lista)
{
    for (TNo u : FilhosLocal(pai, "infUnidCarga")) {
        TinfUnidCargaCollectionItem &i = *lista.New();
        i.tpUnidCarga = StrToUnidCarga(Texto(u, "tpUnidCarga"));
        i.idUnidCarga = Texto(u, "idUnidCarga");
        i.qtdRat = Numero(u, "qtdRat");
        for (TNo l : FilhosLocal(u, "lacUnidCarga"))
            i.lacUnidCarga.New()->nLacre = Texto(l, "nLacre");
    }
}

// Appends the transport units under pai and, for each, the cargo units nested in it. As in
// LerUnidadesCarga the list is not emptied, so it has to belong to a new item.
void TCTeXmlReader::LerUnidadesTransp(TNo pai, TinfUnidTranspCollection &lista)
{
    for (TNo u : FilhosLocal(pai, "infUnidTransp")) {
        TinfUnidTranspCollectionItem &i = *lista.New();
        i.tpUnidTransp = StrToUnidTransp(Texto(u, "tpUnidTransp"));
        i.idUnidTransp = Texto(u, "idUnidTransp");
        i.qtdRat = Numero(u, "qtdRat");
        for (TNo l : FilhosLocal(u, "lacUnidTransp"))
            i.lacUnidTransp.New()->nLacre = Texto(l, "nLacre");
        // The search starts at this transport unit, not at pai, so its cargo units stay with it.
        // Those lying directly under the document are read by the document's own call to
        // LerUnidadesCarga.
        LerUnidadesCarga(u, i.infUnidCarga);
    }
}

// Rebuilds the list of electronic invoices found under pai, for both LerInfDoc and LerDet. The
// list is emptied first, so a parent without infNFe leaves it empty.
void TCTeXmlReader::LerInfNFe(TNo pai, TInfNFeCollection &lista)
{
    lista.Clear();
    for (TNo n : FilhosLocal(pai, "infNFe")) {
        TInfNFeCollectionItem &i = *lista.New();
        i.chave = Chave(n, "chave");
        // The key may come under either of two names. The second is tried only when the first
        // gives nothing, so an item with both keeps the value of chave.
        if (i.chave.isEmpty())
            i.chave = Chave(n, "chNFe");
        i.PIN = Texto(n, "PIN");
        i.dPrev = DataHora(n, "dPrev");
        // The two unit levels are read independently: infNFe > infUnidTransp > infUnidCarga for
        // cargo inside a transport unit, and infNFe > infUnidCarga for cargo tied directly to the
        // invoice.
        LerUnidadesTransp(n, i.infUnidTransp);
        LerUnidadesCarga(n, i.infUnidCarga);
    }
}

// Reads the four kinds of document the cargo may have, each into its own list. Once infDoc exists
// all four lists are rebuilt, so kinds missing from the XML end up empty; without infDoc none of
// them changes.
void TCTeXmlReader::LerInfDoc(TNo no)
{
    if (!no)
        return;
    TInfDoc &d = CTe->infCTeNorm.infDoc;
    d.infNF.Clear();
    for (TNo n : FilhosLocal(no, "infNF")) {
        TInfNFCollectionItem &i = *d.infNF.New();
        i.nRoma = Texto(n, "nRoma");
        i.nPed = Texto(n, "nPed");
        i.mod = StrToModeloNF(Texto(n, "mod"));
        i.serie = Texto(n, "serie");
        i.nDoc = Texto(n, "nDoc");
        i.dEmi = DataHora(n, "dEmi");
        i.vBC = Valor(n, "vBC");
        i.vICMS = Valor(n, "vICMS");
        i.vBCST = Valor(n, "vBCST");
        i.vST = Valor(n, "vST");
        i.vProd = Valor(n, "vProd");
        i.vNF = Valor(n, "vNF");
        i.nCFOP = Inteiro(n, "nCFOP");
        i.nPeso = Valor(n, "nPeso");
        i.PIN = Texto(n, "PIN");
        i.dPrev = DataHora(n, "dPrev");
        LerUnidadesTransp(n, i.infUnidTransp);
        LerUnidadesCarga(n, i.infUnidCarga);
    }
    // LerInfNFe gets infDoc itself, not a child, because it searches for the infNFe elements under
    // the node it is given.
    LerInfNFe(no, d.infNFe);
    d.infOutros.Clear();
    for (TNo o : FilhosLocal(no, "infOutros")) {
        TInfOutrosCollectionItem &i = *d.infOutros.New();
        i.tpDoc = Codigo(o, "tpDoc", ConverteStrParaTpDocOutros);
        i.descOutros = Texto(o, "descOutros");
        i.nDoc = Texto(o, "nDoc");
        i.dEmi = DataHora(o, "dEmi");
        i.vDocFisc = Valor(o, "vDocFisc");
        i.dPrev = DataHora(o, "dPrev");
        LerUnidadesTransp(o, i.infUnidTransp);
        LerUnidadesCarga(o, i.infUnidCarga);
    }
    d.infDCe.Clear();
    for (TNo c : FilhosLocal(no, "infDCe"))
        d.infDCe.New()->chave = Chave(c, "chave");
}

// Rebuilds the earlier documents as a tree of three levels: issuer (emiDocAnt), group (idDocAnt),
// then the paper and electronic documents of that group. The lower lists need no clearing, since
// each belongs to an item created in the same pass.
void TCTeXmlReader::LerDocAnt(TNo no)
{
    if (!no)
        return;
    TEmiDocAntCollection &lista = CTe->infCTeNorm.docAnt.emiDocAnt;
    lista.Clear();
    for (TNo e : FilhosLocal(no, "emiDocAnt")) {
        TEmiDocAntCollectionItem &emi = *lista.New();
        emi.CNPJCPF = CNPJCPF(e);
        emi.IE = Texto(e, "IE");
        emi.UF = Texto(e, "UF");
        emi.xNome = Texto(e, "xNome");
        for (TNo id : FilhosLocal(e, "idDocAnt")) {
            // The XML grouping is kept. Two idDocAnt elements under one issuer give two items,
            // even if one holds only paper documents and the other only keys.
            TIdDocAntCollectionItem &grupo = *emi.idDocAnt.New();
            for (TNo p : FilhosLocal(id, "idDocAntPap")) {
                TIdDocAntPapCollectionItem &pap = *grupo.idDocAntPap.New();
                pap.tpDoc = Codigo(p, "tpDoc", ConverteStrParaTpDocAnterior);
                pap.serie = Texto(p, "serie");
                pap.subser = Texto(p, "subser");
                pap.nDoc = Texto(p, "nDoc");
                pap.dEmi = DataHora(p, "dEmi");
            }
            for (TNo el : FilhosLocal(id, "idDocAntEle"))
                grupo.idDocAntEle.New()->chCTe = Chave(el, "chCTe");
        }
    }
}

// Fills the billing given by the caller. The invoice and the instalments are independent: without
// fat its four fields keep their values, while dup is rebuilt whenever cobr exists.
void TCTeXmlReader::LerCobr(TNo no, TCobr &c)
{
    if (!no)
        return;
    if (TNo f = FilhoLocal(no, "fat")) {
        c.fat.nFat = Texto(f, "nFat");
        c.fat.vOrig = Valor(f, "vOrig");
        c.fat.vDesc = Valor(f, "vDesc");
        c.fat.vLiq = Valor(f, "vLiq");
    }
    c.dup.Clear();
    for (TNo d : FilhosLocal(no, "dup")) {
        TDupCollectionItem &i = *c.dup.New();
        i.nDup = Texto(d, "nDup");
        i.dVenc = DataHora(d, "dVenc");
        i.vDup = Valor(d, "vDup");
    }
}

void TCTeXmlReader::LerInfCteSub(TNo no, TInfCteSub &s)
{
    if (!no)
        return;
    // XML names are case-sensitive: this tag is chCte, while infGTVe and idDocAntEle use chCTe.
    // Keep each spelling as it stands.
    s.chCte = Chave(no, "chCte");
    s.refCteAnu = Chave(no, "refCteAnu");
    // The target goes in as an argument instead of being assigned from a result, so the helper
    // decides whether indAlteraToma changes.
    CodigoSePresente(no, "indAlteraToma", StrToIndicador, s.indAlteraToma);
    // The taker's document comes in one of three forms, refNFe, refCte or the refNF group, and no
    // form excludes another here. The group is entered only if present, so refNF is otherwise left
    // alone.
    if (TNo t = FilhoLocal(no, "tomaICMS")) {
        s.tomaICMS.refNFe = Chave(t, "refNFe");
        s.tomaICMS.refCte = Chave(t, "refCte");
        if (TNo nf = FilhoLocal(t, "refNF")) {
            TRefNF &r = s.tomaICMS.refNF;
            r.CNPJCPF = CNPJCPF(nf);
            r.mod = Texto(nf, "mod");
            r.serie = Inteiro(nf, "serie");
            r.subserie = Inteiro(nf, "subserie");
            r.nro = Inteiro(nf, "nro");
            r.valor = Valor(nf, "valor");
            r.dEmi = DataHora(nf, "dEmi");
        }
    }
    // refCteAnu is read at two levels into two separate fields: directly under infCteSub above,
    // and inside tomaNaoICMS here.
    if (TNo t = FilhoLocal(no, "tomaNaoICMS"))
        s.tomaNaoICMS.refCteAnu = Chave(t, "refCteAnu");
}

// Modals ----------------------------------------------------------------------------------------

void TCTeXmlReader::LerRodo(TNo no, TRodo &r)
{
    // Without a rodo node nothing is cleared; with one, its occ, valePed, veic, lacRodo and moto
    // lists are all rebuilt from the XML.
    if (!no)
        return;
    r.RNTRC = Texto(no, "RNTRC");
    r.dPrev = DataHora(no, "dPrev");
    r.lota = Codigo(no, "lota", ConverteStrParaLota);
    r.CIOT = Texto(no, "CIOT");
    r.occ.Clear();
    for (TNo o : FilhosLocal(no, "occ")) {
        TOccCollectionItem &i = *r.occ.New();
        i.serie = Texto(o, "serie");
        i.nOcc = Inteiro(o, "nOcc");
        i.dEmi = DataHora(o, "dEmi");
        if (TNo e = FilhoLocal(o, "emiOcc")) {
            i.emiOcc.CNPJ = Cnpj(e, "CNPJ");
            i.emiOcc.cInt = Texto(e, "cInt");
            i.emiOcc.IE = Texto(e, "IE");
            i.emiOcc.UF = Texto(e, "UF");
            i.emiOcc.fone = Texto(e, "fone");
        }
    }
    r.valePed.Clear();
    for (TNo v : FilhosLocal(no, "valePed")) {
        TValePedCollectionItem &i = *r.valePed.New();
        i.CNPJForn = Texto(v, "CNPJForn");
        i.nCompra = Texto(v, "nCompra");
        i.CNPJPg = Texto(v, "CNPJPg");
        i.vValePed = Valor(v, "vValePed");
    }
    r.veic.Clear();
    // A vehicle's cInt goes through an integer and back, so "0042" becomes 42 and is stored as
    // "42". The cInt of emiOcc above is kept as text instead.
    for (TNo v : FilhosLocal(no, "veic")) {
        TVeicCollectionItem &i = *r.veic.New();
        // Kept as its number: letters and leading zeros go (a text of the layout, not checked
        // as a number).
        i.cInt = QString::number(
            ObterConteudo(FilhoLocal(v, "cInt"), TTipoCampoXml::ctInteiro).AsInteger());
        i.RENAVAM = Texto(v, "RENAVAM");
        i.placa = Texto(v, "placa");
        i.tara = Inteiro(v, "tara");
        i.capKG = Inteiro(v, "capKG");
        i.capM3 = Inteiro(v, "capM3");
        // This tpProp and the one inside prop are different fields with different converters: the
        // first describes the vehicle, the second its owner. They cannot be swapped.
        i.tpProp = Codigo(v, "tpProp", ConverteStrParaTpPropVeiculo);
        i.tpVeic = Codigo(v, "tpVeic", ConverteStrParaTpVeic);
        i.tpRod = StrToTipoRodado(Texto(v, "tpRod"));
        i.tpCar = StrToTipoCarroceria(Texto(v, "tpCar"));
        i.UF = Texto(v, "UF");
        if (TNo p = FilhoLocal(v, "prop")) {
            i.prop.CNPJCPF = CNPJCPF(p);
            i.prop.RNTRC = Texto(p, "RNTRC");
            i.prop.xNome = Texto(p, "xNome");
            i.prop.IE = Texto(p, "IE");
            i.prop.UF = Texto(p, "UF");
            i.prop.tpProp = StrToTpProp(Texto(p, "tpProp"));
        }
    }
    r.lacRodo.Clear();
    for (TNo l : FilhosLocal(no, "lacRodo"))
        r.lacRodo.New()->nLacre = Texto(l, "nLacre");
    r.moto.Clear();
    for (TNo m : FilhosLocal(no, "moto")) {
        TMotoCollectionItem &i = *r.moto.New();
        i.xNome = Texto(m, "xNome");
        i.CPF = Cpf(m, "CPF");
    }
}

// The road modal of the CT-e OS has one vehicle, not a list, so the fields are set in place and
// nothing is cleared. A missing veic, prop or infFretamento leaves that part as it was.
void TCTeXmlReader::LerRodoOS(TNo no)
{
    if (!no)
        return;
    TRodoOS &r = CTe->infCTeNorm.rodoOS;
    r.TAF = Texto(no, "TAF");
    r.NroRegEstadual = Texto(no, "NroRegEstadual");
    if (TNo v = FilhoLocal(no, "veic")) {
        r.veic.placa = Texto(v, "placa");
        r.veic.RENAVAM = Texto(v, "RENAVAM");
        r.veic.UF = Texto(v, "UF");
        if (TNo p = FilhoLocal(v, "prop")) {
            TPropOS &o = r.veic.prop;
            o.CNPJCPF = CNPJCPF(p);
            o.TAF = Texto(p, "TAF");
            o.NroRegEstadual = Texto(p, "NroRegEstadual");
            o.xNome = Texto(p, "xNome");
            o.IE = Texto(p, "IE");
            o.UF = Texto(p, "UF");
            o.tpProp = StrToTpProp(Texto(p, "tpProp"));
        }
    }
    if (TNo f = FilhoLocal(no, "infFretamento")) {
        r.infFretamento.tpFretamento = Codigo(f, "tpFretamento", ConverteStrParaTpFretamento);
        r.infFretamento.dhViagem = DataHora(f, "dhViagem");
    }
}

void TCTeXmlReader::LerAereo(TNo no, TAereo &a)
{
    if (!no)
        return;
    a.nMinu = Inteiro(no, "nMinu");
    a.nOCA = Texto(no, "nOCA");
    a.dPrevAereo = DataHora(no, "dPrevAereo");
    a.xLAgEmi = Texto(no, "xLAgEmi");
    a.IdT = Texto(no, "IdT");
    if (TNo t = FilhoLocal(no, "tarifa")) {
        a.tarifa.CL = Texto(t, "CL");
        a.tarifa.cTar = Texto(t, "cTar");
        a.tarifa.vTar = Valor(t, "vTar");
    }
    if (TNo n = FilhoLocal(no, "natCarga")) {
        a.natCarga.xDime = Texto(n, "xDime");
        a.natCarga.cIMP = Texto(n, "cIMP");
        a.natCarga.cInfManu.Clear();
        // The code is the content of cInfManu itself, so the node is read directly instead of
        // through a child's tag. The converter requires the ok flag, but the flag does not filter:
        // each element found yields one item.
        for (TNo c : Filhos(n, "cInfManu")) {
            bool ok = false;
            a.natCarga.cInfManu.New()->cInfManu =
                ConverteStrParaCInfManu(ok, ObterConteudo(c, TTipoCampoXml::ctTexto).AsString());
        }
    }
    a.peri.Clear();
    for (TNo p : FilhosLocal(no, "peri")) {
        TPeriCollectionItem &i = *a.peri.New();
        i.nONU = Texto(p, "nONU");
        i.qTotEmb = Texto(p, "qTotEmb");
        // The item type is the one used for infCTeNorm's peri, but the total comes from a
        // different place: here from inside infTotAP together with its unit, there directly from
        // peri.
        if (TNo t = FilhoLocal(p, "infTotAP")) {
            i.qTotProd = Texto(t, "qTotProd");
            i.uniAP = Codigo(t, "uniAP", ConverteStrParaUniAP);
        }
    }
}

void TCTeXmlReader::LerAquav(TNo no, TAquav &a)
{
    if (!no)
        return;
    // This vPrest belongs to the waterway group and is separate from the service value group that
    // fills CTe->vPrest.
    a.vPrest = Valor(no, "vPrest");
    a.vAFRMM = Valor(no, "vAFRMM");
    a.nBooking = Texto(no, "nBooking");
    a.nCtrl = Texto(no, "nCtrl");
    a.xNavio = Texto(no, "xNavio");
    a.nViag = Texto(no, "nViag");
    a.direc = Codigo(no, "direc", ConverteStrParaDirec);
    a.prtEmb = Texto(no, "prtEmb");
    a.prtTrans = Texto(no, "prtTrans");
    a.prtDest = Texto(no, "prtDest");
    CodigoSePresente(no, "tpNav", StrToTipoNavegacao, a.tpNav);
    a.irin = Texto(no, "irin");
    a.balsa.Clear();
    for (TNo b : FilhosLocal(no, "balsa"))
        a.balsa.New()->xBalsa = Texto(b, "xBalsa");
    a.detCont.Clear();
    for (TNo c : FilhosLocal(no, "detCont")) {
        TdetContCollectionItem &i = *a.detCont.New();
        i.nCont = Texto(c, "nCont");
        i.lacre.Clear();
        for (TNo l : FilhosLocal(c, "lacre"))
            i.lacre.New()->nLacre = Texto(l, "nLacre");
        // The documents are tied to the container being read. Their lists sit inside the new
        // detCont item, so they start with it and are not cleared.
        if (TNo d = FilhoLocal(c, "infDoc")) {
            for (TNo n : FilhosLocal(d, "infNF")) {
                TInfNFAquavCollectionItem &nf = *i.infDoc.infNF.New();
                nf.serie = Texto(n, "serie");
                nf.nDoc = Texto(n, "nDoc");
                nf.unidRat = Numero(n, "unidRat");
            }
            for (TNo n : FilhosLocal(d, "infNFe")) {
                TInfNFeAquavCollectionItem &nfe = *i.infDoc.infNFe.New();
                nfe.chave = Chave(n, "chave");
                nfe.unidRat = Numero(n, "unidRat");
            }
        }
    }
}

// Reads the rail modal. vFrete occurs both in ferrov and in trafMut, and each goes to its own
// field.
void TCTeXmlReader::LerFerrov(TNo no)
{
    if (!no)
        return;
    TFerrov &f = CTe->infCTeNorm.ferrov;
    f.tpTraf = Codigo(no, "tpTraf", ConverteStrParaTpTraf);
    f.fluxo = Texto(no, "fluxo");
    f.idTrem = Texto(no, "idTrem");
    f.vFrete = Valor(no, "vFrete");
    if (TNo t = FilhoLocal(no, "trafMut")) {
        f.trafMut.respFat = Codigo(t, "respFat", ConverteStrParaFerrovia);
        f.trafMut.ferrEmi = Codigo(t, "ferrEmi", ConverteStrParaFerrovia);
        f.trafMut.vFrete = Valor(t, "vFrete");
        f.trafMut.chCTeFerroOrigem = Chave(t, "chCTeFerroOrigem");
        // In the XML ferroEnv lies inside trafMut, but the object keeps the list on the modal
        // itself. It is therefore rebuilt only when trafMut is present, and stays as it was
        // otherwise.
        f.ferroEnv.Clear();
        for (TNo e : FilhosLocal(t, "ferroEnv")) {
            TFerroEnvCollectionItem &i = *f.ferroEnv.New();
            i.CNPJ = Cnpj(e, "CNPJ");
            i.cInt = Texto(e, "cInt");
            i.IE = Texto(e, "IE");
            i.xNome = Texto(e, "xNome");
            if (TNo d = FilhoLocal(e, "enderFerro")) {
                TEnderFerro &x = i.enderFerro;
                x.xLgr = Texto(d, "xLgr");
                x.nro = Texto(d, "nro");
                x.xCpl = Texto(d, "xCpl");
                x.xBairro = Texto(d, "xBairro");
                x.cMun = Inteiro(d, "cMun");
                x.xMun = Texto(d, "xMun");
                x.CEP = Inteiro(d, "CEP");
                x.UF = Texto(d, "UF");
            }
        }
    }
}

// A flat group: every field is read straight from the node into CTe->infCTeNorm.duto, with no
// lists to rebuild.
void TCTeXmlReader::LerDuto(TNo no)
{
    if (!no)
        return;
    TDuto &d = CTe->infCTeNorm.duto;
    d.vTar = Numero(no, "vTar");
    d.dIni = DataHora(no, "dIni");
    d.dFim = DataHora(no, "dFim");
    d.classDuto = StrToClassDuto(Texto(no, "classDuto"));
    d.tpContratacao = StrToTpContratacao(Texto(no, "tpContratacao"));
    d.codPontoEntrada = Texto(no, "codPontoEntrada");
    d.codPontoSaida = Texto(no, "codPontoSaida");
    d.nContrato = Texto(no, "nContrato");
}

void TCTeXmlReader::LerMultimodal(TNo no)
{
    if (!no)
        return;
    TMultimodal &m = CTe->infCTeNorm.multimodal;
    m.COTM = Texto(no, "COTM");
    m.indNegociavel = Codigo(no, "indNegociavel", ConverteStrParaIndNegociavel);
    // The insurance is flattened: the policy and endorsement numbers come from seg, the insurer's
    // name and CNPJ from infSeg one level below, and all four land directly on TMultimodal.
    // Without infSeg the first two are still read.
    if (TNo s = FilhoLocal(no, "seg")) {
        m.nApol = Texto(s, "nApol");
        m.nAver = Texto(s, "nAver");
        if (TNo i = FilhoLocal(s, "infSeg")) {
            m.xSeg = Texto(i, "xSeg");
            m.CNPJ = Cnpj(i, "CNPJ");
        }
    }
}

// Simplified CT-e -------------------------------------------------------------------------------

void TCTeXmlReader::LerDet(TNo inf)
{
    CTe->det.Clear();
    for (TNo d : FilhosLocal(inf, "det")) {
        TdetCollectionItem &i = *CTe->det.New();
        i.cMunIni = Inteiro(d, "cMunIni");
        i.xMunIni = Texto(d, "xMunIni");
        i.cMunFim = Inteiro(d, "cMunFim");
        i.xMunFim = Texto(d, "xMunFim");
        i.vPrest = Valor(d, "vPrest");
        i.vRec = Valor(d, "vRec");
        i.Comp.Clear();
        for (TNo c : FilhosLocal(d, "Comp")) {
            TCompCollectionItem &comp = *i.Comp.New();
            comp.xNome = Texto(c, "xNome");
            comp.vComp = Valor(c, "vComp");
        }
        // The invoices lie directly in the det node here, with no infDoc around them, so the item
        // node itself is the parent to search.
        LerInfNFe(d, i.infNFe);
        i.infDocAnt.Clear();
        for (TNo a : FilhosLocal(d, "infDocAnt")) {
            TinfDocAntCollectionItem &ant = *i.infDocAnt.New();
            ant.chCTe = Chave(a, "chCTe");
            ant.tpPrest = Codigo(a, "tpPrest", ConverteStrParaTpPrest);
            // Each partly carried invoice is an element wrapping its key, so the loop goes over
            // the wrappers and reads chNFe from inside each.
            for (TNo p : FilhosLocal(a, "infNFeTranspParcial"))
                ant.infNFeTranspParcial.New()->chNFe = Chave(p, "chNFe");
        }
    }
}

} // namespace fiscte
