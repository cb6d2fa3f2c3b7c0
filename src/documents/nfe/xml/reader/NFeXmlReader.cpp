// TNFeXmlReader: the frame (root, protocol, infNFe and the order of its groups, infNFeSupl,
// infPAA, signature), the identification and the parties.

#include "documents/nfe/xml/reader/NFeXmlReader.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FormatacaoCampoXml.h"
#include "documents/core/fis/EFisException.h"
#include "platform/rtl/SysUtils.h"

// Frame ------------------------------------------------------------------------------------------

bool TNFeXmlReader::Desde(double versao) const
{
    // The margin absorbs binary rounding of the parsed version: a "4.00" held as 3.9999999999
    // still passes Desde(4.00), while 3.10 is far outside it. The answer rests on infNFe.versao,
    // so LerXml must store that before it reads a group that asks.
    return NFe->infNFe.versao >= versao - 1e-9;
}

// An absent tag and a tag holding 0.00 both end as zero, so a caller that must tell them apart has
// to look for the node itself.
Currency TNFeXmlReader::LerValor(TNo pai, const char *tag)
{
    // Most value tags a group may hold are absent: their zero needs no conversion.
    TNo no = Filho(pai, tag);
    if (!no)
        return Currency();
    return Currency(ObterConteudo(no, TTipoCampoXml::ctDecimal4).AsFloat());
}

QDateTime TNFeXmlReader::LerCompetencia(TNo pai, const char *tag)
{
    // An absent or empty tag fails the size test and raises like a malformed one, so a group that
    // calls this must carry the tag. The size is tested first because at(4) would be out of range
    // on a shorter text.
    const QString texto = LerTexto(pai, tag);
    // "YYYY-MM" and nothing else: the first day of that month.
    bool valido = texto.size() == 7 && texto.at(4) == u'-';
    // Position 4 is the hyphen already checked; the other six must be digits.
    for (qsizetype i = 0; valido && i < texto.size(); ++i)
        valido = i == 4 || texto.at(i).isDigit();
    // "2026-03" gives 2026 and 3, hence 1 March 2026. "2026-13" passes the pattern, but QDate
    // finds no such month and the read stops below.
    const QDate data = valido ? QDate(texto.left(4).toInt(), texto.mid(5, 2).toInt(), 1) : QDate();
    if (!data.isValid())
        throw EFisException(
            QStringLiteral("Conteúdo inválido em %1: \"%2\" não é um mês no formato AAAA-MM.")
                .arg(QString::fromLatin1(tag), texto));
    return MakeDateTime(data);
}

// Takes the text in Arquivo into the model NFe points to. A failure raises instead of returning
// false, and what was read before it stays in the model.
bool TNFeXmlReader::LerXml()
{
    if (!NFe)
        throw Exception(
            QStringLiteral("Destino não informado, informe a classe [TNFe] de destino."));
    if (Arquivo.isEmpty())
        throw Exception(QStringLiteral("Arquivo xml da Nfe não carregado."));

    TFisXmlDocument &doc = Documento();
    doc.Clear();
    doc.LoadFromString(Arquivo);
    TNo raiz = doc.Root();

    // A root with neither wrapper name is taken as the NFe element itself; a document of another
    // kind is then stopped by its missing infNFe.
    TNo nfe = raiz;
    const QString nomeRaiz = raiz->GetQualifiedName();
    if (nomeRaiz == u"nfeProc" || nomeRaiz == u"procNFe") {
        LerProtNFe(Filho(raiz, "protNFe"));
        nfe = Filho(raiz, "NFe");
    }
    // A wrapper without an NFe child still counts as read: its protocol has been taken and the
    // rest of the model is left as it was.
    if (!nfe)
        return true;

    TNo inf = Filho(nfe, "infNFe");
    if (!inf)
        throw Exception(QStringLiteral("Arquivo xml incorreto."));
    QString valor;
    // Id and versao are the two attributes a read cannot do without; both raise when missing.
    if (!Atributo(inf, "Id", valor))
        throw Exception(QStringLiteral("Não encontrei o atributo: Id"));
    NFe->infNFe.Id = valor;
    if (!Atributo(inf, "versao", valor))
        throw Exception(QStringLiteral("Não encontrei o atributo: versao"));
    // Must come before the groups: LerIde and LerDest choose their tags by this version through
    // Desde.
    NFe->infNFe.versao = TextoParaDecimalXml(valor.trimmed());

    // Goes before the items because LerIPI presets its CST from ide.tpNF; with det read first it
    // would see the value left from before.
    LerIde(Filho(inf, "ide"));
    LerEmit(Filho(inf, "emit"));
    LerAvulsa(Filho(inf, "avulsa"));
    LerDest(Filho(inf, "dest"));
    // Retirada and entrega share one layout but not one model type, hence the template behind both
    // calls.
    LerLocal(Filho(inf, "retirada"), NFe->retirada);
    LerLocal(Filho(inf, "entrega"), NFe->entrega);
    for (TNo aut : Filhos(inf, "autXML"))
        LerAutXML(aut);
    for (TNo det : Filhos(inf, "det"))
        LerDet(det);
    LerTotal(Filho(inf, "total"));
    LerTransp(Filho(inf, "transp"));
    // Receives infNFe itself, not a child, and so has to find its own groups below it.
    LerCobrEPag(inf);
    LerInfIntermed(Filho(inf, "infIntermed"));
    LerInfAdic(Filho(inf, "infAdic"));
    LerExporta(Filho(inf, "exporta"));
    LerCompra(Filho(inf, "compra"));
    LerCana(Filho(inf, "cana"));
    LerInfRespTec(Filho(inf, "infRespTec"));
    LerAgropecuario(Filho(inf, "agropecuario"));

    // These last three are siblings of infNFe, so they are looked up from the NFe element.
    LerInfNFeSupl(Filho(nfe, "infNFeSupl"));
    LerInfPAA(Filho(nfe, "infPAA"));
    LerSignature(Filho(nfe, "Signature"), NFe->Signature);
    return true;
}

void TNFeXmlReader::LerProtNFe(TNo protNFe)
{
    TNo inf = FilhoLocal(protNFe, "infProt");
    // Without infProt the protocol in the model keeps what it held before.
    if (!inf)
        return;
    TProcNFe &p = NFe->procNFe;
    p.tpAmb = LerCodigo(inf, "tpAmb", ConverteStrParaTipoAmbiente);
    p.verAplic = LerTexto(inf, "verAplic");
    p.chNFe = LerTexto(inf, "chNFe");
    p.dhRecbto = LerDataHora(inf, "dhRecbto");
    p.nProt = LerTexto(inf, "nProt");
    p.digVal = LerTexto(inf, "digVal");
    p.cStat = LerInteiro(inf, "cStat");
    p.xMotivo = LerTexto(inf, "xMotivo");
    p.cMsg = LerInteiro(inf, "cMsg");
    p.xMsg = LerTexto(inf, "xMsg");
}

void TNFeXmlReader::LerInfNFeSupl(TNo supl)
{
    if (!supl)
        return;
    // The text may still hold the CDATA marks as plain characters. The opening one has 9 and the
    // closing one 3: "<![CDATA[abc]]>" becomes "abc]]>" and then "abc".
    QString qr = LerTexto(supl, "qrCode");
    const qsizetype abre = qr.indexOf(QLatin1StringView("<![CDATA["));
    if (abre >= 0)
        qr.remove(abre, 9);
    // Searched after the first removal, so that the position fits the shortened text.
    const qsizetype fecha = qr.indexOf(QLatin1StringView("]]>"));
    if (fecha >= 0)
        qr.remove(fecha, 3);
    NFe->infNFeSupl.qrCode = qr;
    NFe->infNFeSupl.urlChave = LerTexto(supl, "urlChave");
}

void TNFeXmlReader::LerInfPAA(TNo paa)
{
    if (!paa)
        return;
    TinfPAA &p = NFe->infPAA;
    // Stored before the signature is looked for, so a group without PAASignature still gives its
    // CNPJ and leaves the signature fields alone.
    p.CNPJPAA = LerTexto(paa, "CNPJPAA");
    TNo assinatura = Filho(paa, "PAASignature");
    if (!assinatura)
        return;
    p.SignatureValue = LerTexto(assinatura, "SignatureValue");
    if (TNo rsa = Filho(assinatura, "RSAKeyValue")) {
        p.Modulus = LerTexto(rsa, "Modulus");
        p.Exponent = LerTexto(rsa, "Exponent");
    }
}

// Identification ---------------------------------------------------------------------------------

QDateTime TNFeXmlReader::LerHoraSaida(TNo ide)
{
    const QString texto = LerTexto(ide, "hSaiEnt");
    // No departure time is an accepted case and gives the "not set" date; a time that is present
    // but malformed raises.
    if (texto.isEmpty())
        return DataHoraNaoInformada();
    int h = 0, m = 0, s = 0;
    // Digits are taken by position (0, 3 and 6) and the separators are not compared: "14:30:05"
    // gives 14, 30 and 5.
    const bool ok = TryStrToInt(texto.mid(0, 2), h) && TryStrToInt(texto.mid(3, 2), m);
    // Seconds may be missing: "14:30" has nothing at position 6 and is read as 14:30:00. Hours and
    // minutes get no such tolerance.
    if (!TryStrToInt(texto.mid(6, 2), s))
        s = 0;
    // QTime checks the ranges, so "24:00:00" converts to numbers but is refused.
    const QTime hora(h, m, s);
    if (!ok || !hora.isValid())
        throw EFisException(
            QStringLiteral(
                "Conteúdo inválido em hSaiEnt: \"%1\" não é uma hora no formato HH:MM:SS.")
                .arg(texto));
    // The date part is a placeholder; the day of departure is in dhSaiEnt.
    return MakeDateTime(DataZero(), hora);
}

void TNFeXmlReader::LerIde(TNo ide)
{
    if (!ide)
        return;
    TIde &i = NFe->ide;
    i.cUF = LerInteiro(ide, "cUF");
    i.cNF = LerInteiro(ide, "cNF");
    // A zero code is kept as the key builder's mark for the code 00000000.
    if (i.cNF == 0)
        i.cNF = -2;
    i.natOp = LerTexto(ide, "natOp");
    i.indPag = StrToIndicadorPagamento(LerTexto(ide, "indPag"));
    i.mod = LerInteiro(ide, "mod");
    i.serie = LerInteiro(ide, "serie");
    i.nNF = LerInteiro(ide, "nNF");
    // Layouts from 3.00 on use dhEmi and dhSaiEnt; earlier ones use dEmi and dSaiEnt with the hour
    // apart in hSaiEnt. Both fill the same two model fields, so the branches must exclude each
    // other: reading the absent pair as well would clear what the other had read.
    if (Desde(3.00)) {
        i.dhEmi = LerDataHora(ide, "dhEmi");
        i.dhSaiEnt = LerDataHora(ide, "dhSaiEnt");
    } else {
        i.dhEmi = LerDataHora(ide, "dEmi");
        i.dhSaiEnt = LerDataHora(ide, "dSaiEnt");
        i.hSaiEnt = LerHoraSaida(ide);
    }
    i.dPrevEntrega = LerDataHora(ide, "dPrevEntrega");
    i.tpNF = LerCodigo(ide, "tpNF", ConverteStrParaTipoNF);
    // Below the version that has the tag the field is skipped, not read as empty, and so keeps the
    // model's value instead of the converter's result for an empty text. The other Desde tests
    // here work alike.
    if (Desde(3.00))
        i.idDest = LerCodigo(ide, "idDest", ConverteStrParaIdDest);
    i.cMunFG = LerInteiro(ide, "cMunFG");
    i.cMunFGIBS = LerInteiro(ide, "cMunFGIBS");
    i.tpImp = LerCodigo(ide, "tpImp", ConverteStrParaTipoImpressao);
    i.tpEmis = LerCodigo(ide, "tpEmis", ConverteStrParaTipoEmissao);
    i.cDV = LerInteiro(ide, "cDV");
    i.tpAmb = LerCodigo(ide, "tpAmb", ConverteStrParaTipoAmbiente);
    i.finNFe = LerCodigo(ide, "finNFe", ConverteStrParaFinNFe);
    if (Desde(4.00)) {
        i.tpNFDebito = StrToTpNFDebito(LerTexto(ide, "tpNFDebito"));
        i.tpNFCredito = StrToTpNFCredito(LerTexto(ide, "tpNFCredito"));
    }
    if (Desde(3.00)) {
        i.indFinal = LerCodigo(ide, "indFinal", ConverteStrParaIndFinal);
        i.indPres = LerCodigo(ide, "indPres", ConverteStrParaIndPres);
    }
    if (Desde(4.00))
        i.indIntermed = LerCodigo(ide, "indIntermed", ConverteStrParaIndIntermed);
    i.procEmi = LerCodigo(ide, "procEmi", ConverteStrParaProcessoEmissao);
    i.verProc = LerTexto(ide, "verProc");
    i.dhCont = LerDataHora(ide, "dhCont");
    i.xJust = LerTexto(ide, "xJust");
    i.cIndOp = LerTexto(ide, "cIndOp");

    for (TNo ref : Filhos(ide, "NFref"))
        LerNFref(ref);
    LerGCompraGov(Filho(ide, "gCompraGov"));
    LerGPagAntecipado(Filho(ide, "gPagAntecipado"));
}

void TNFeXmlReader::LerNFref(TNo ref)
{
    // One entry is added per NFref, whatever it holds. The kinds of reference found fill their own
    // part and the groups not found stay as New made them.
    TNFrefCollectionItem &r = *NFe->ide.NFref.New();
    r.refNFe = LerTexto(ref, "refNFe");
    r.refNFeSig = LerTexto(ref, "refNFeSig");
    if (TNo nf = Filho(ref, "refNF")) {
        r.refNF.cUF = LerInteiro(nf, "cUF");
        // Kept as text because a number would lose the leading zero: "0803" would become 803.
        r.refNF.AAMM = LerTexto(nf, "AAMM");
        r.refNF.CNPJ = LerTexto(nf, "CNPJ");
        r.refNF.mod = LerInteiro(nf, "mod");
        r.refNF.serie = LerInteiro(nf, "serie");
        r.refNF.nNF = LerInteiro(nf, "nNF");
    }
    if (TNo nfp = Filho(ref, "refNFP")) {
        r.refNFP.cUF = LerInteiro(nfp, "cUF");
        r.refNFP.AAMM = LerTexto(nfp, "AAMM");
        r.refNFP.CNPJCPF = LerCNPJCPF(nfp);
        r.refNFP.IE = LerTexto(nfp, "IE");
        // Held without its leading zero ("04" is "4"); the writer pads it back.
        r.refNFP.mod = QString::number(LerInteiro(nfp, "mod"));
        r.refNFP.serie = LerInteiro(nfp, "serie");
        r.refNFP.nNF = LerInteiro(nfp, "nNF");
    }
    if (TNo ecf = Filho(ref, "refECF")) {
        r.refECF.mod = LerCodigo(ecf, "mod", ConverteStrParaModeloECF);
        r.refECF.nECF = LerTexto(ecf, "nECF");
        r.refECF.nCOO = LerTexto(ecf, "nCOO");
    }
    r.refCTe = LerTexto(ref, "refCTe");
}

void TNFeXmlReader::LerGCompraGov(TNo g)
{
    if (!g)
        return;
    TgCompraGov &c = NFe->ide.gCompraGov;
    c.tpEnteGov = StrToTpEnteGov(LerTexto(g, "tpEnteGov"));
    c.pRedutor = LerDecimal(g, "pRedutor");
    c.tpOperGov = StrToTpOperGov(LerTexto(g, "tpOperGov"));
    // The element's own content is the key, so it is read from the node itself, while LerTexto
    // looks for a named child.
    for (TNo ref : Filhos(g, "refDFeAnt"))
        c.refDFeAnt.New()->chave = ObterConteudo(ref, TTipoCampoXml::ctTexto).AsString();
}

void TNFeXmlReader::LerGPagAntecipado(TNo g)
{
    if (!g)
        return;
    for (TNo ref : Filhos(g, "refNFe"))
        NFe->ide.gPagAntecipado.refNFe.New()->chave =
            ObterConteudo(ref, TTipoCampoXml::ctTexto).AsString();
}

// Parties ----------------------------------------------------------------------------------------

template <typename TEnder> void TNFeXmlReader::LerEndereco(TNo ender, TEnder &e)
{
    // Serves the issuer's and the recipient's addresses, two types with the same field names. An
    // absent address gets no country defaults either.
    if (!ender)
        return;
    e.xLgr = LerTexto(ender, "xLgr");
    e.nro = LerTexto(ender, "nro");
    e.xCpl = LerTexto(ender, "xCpl");
    e.xBairro = LerTexto(ender, "xBairro");
    e.cMun = LerInteiro(ender, "cMun");
    e.xMun = LerTexto(ender, "xMun");
    e.UF = LerTexto(ender, "UF");
    // Held as a number, so a leading zero is dropped: 01310100 is kept as 1310100.
    e.CEP = LerInteiro(ender, "CEP");
    e.cPais = LerInteiro(ender, "cPais");
    // An address that omits its country is taken as Brazilian. Code and name are tested
    // separately, each default replacing just its own missing tag.
    if (e.cPais == 0)
        e.cPais = 1058;
    e.xPais = LerTexto(ender, "xPais");
    if (e.xPais.isEmpty())
        e.xPais = QStringLiteral("BRASIL");
    e.fone = LerTexto(ender, "fone");
}

void TNFeXmlReader::LerEmit(TNo emit)
{
    if (!emit)
        return;
    TEmit &e = NFe->emit;
    e.CNPJCPF = LerCNPJCPF(emit);
    e.xNome = LerTexto(emit, "xNome");
    e.xFant = LerTexto(emit, "xFant");
    e.IE = LerTexto(emit, "IE");
    e.IEST = LerTexto(emit, "IEST");
    e.IM = LerTexto(emit, "IM");
    e.CNAE = LerTexto(emit, "CNAE");
    e.CRT = LerCodigo(emit, "CRT", ConverteStrParaCRT);
    e.ISUFEmit = LerTexto(emit, "ISUFEmit");
    LerEndereco(Filho(emit, "enderEmit"), e.enderEmit);
}

void TNFeXmlReader::LerAvulsa(TNo avulsa)
{
    if (!avulsa)
        return;
    TAvulsa &a = NFe->avulsa;
    a.CNPJ = LerTexto(avulsa, "CNPJ");
    a.xOrgao = LerTexto(avulsa, "xOrgao");
    a.matr = LerTexto(avulsa, "matr");
    a.xAgente = LerTexto(avulsa, "xAgente");
    a.fone = LerTexto(avulsa, "fone");
    a.UF = LerTexto(avulsa, "UF");
    a.nDAR = LerTexto(avulsa, "nDAR");
    a.dEmi = LerDataHora(avulsa, "dEmi");
    a.vDAR = LerValor(avulsa, "vDAR");
    a.repEmi = LerTexto(avulsa, "repEmi");
    a.dPag = LerDataHora(avulsa, "dPag");
}

void TNFeXmlReader::LerDest(TNo dest)
{
    TDest &d = NFe->dest;
    // Unlike the other groups, an absent dest changes the model: the recipient is marked
    // indIEDest9. The remaining fields keep their values.
    if (!dest) {
        d.indIEDest = TindIEDest::indIEDest9;
        return;
    }
    d.CNPJCPF = LerCNPJCPF(dest);
    if (Desde(3.00))
        d.idEstrangeiro = LerTexto(dest, "idEstrangeiro");
    // Entities left in the name are turned back into characters, as in LerLocal; the other texts
    // of dest are stored as LerTexto gives them.
    d.xNome = DecodificarEntidades(LerTexto(dest, "xNome"));
    if (Desde(3.00))
        d.indIEDest = LerCodigo(dest, "indIEDest", ConverteStrParaIndIEDest);
    d.IE = LerTexto(dest, "IE");
    d.ISUF = LerTexto(dest, "ISUF");
    if (Desde(3.00))
        d.IM = LerTexto(dest, "IM");
    d.email = LerTexto(dest, "email");
    LerEndereco(Filho(dest, "enderDest"), d.enderDest);
}

template <typename TLocal> void TNFeXmlReader::LerLocal(TNo no, TLocal &l)
{
    if (!no)
        return;
    // Identity and address tags sit side by side in this group, so LerEndereco, which expects an
    // address node, is not used. Its country defaults do not apply: an absent cPais stays 0.
    l.CNPJCPF = LerCNPJCPF(no);
    l.xNome = DecodificarEntidades(LerTexto(no, "xNome"));
    l.xLgr = LerTexto(no, "xLgr");
    l.nro = LerTexto(no, "nro");
    l.xCpl = LerTexto(no, "xCpl");
    l.xBairro = LerTexto(no, "xBairro");
    l.cMun = LerInteiro(no, "cMun");
    l.xMun = LerTexto(no, "xMun");
    l.UF = LerTexto(no, "UF");
    l.CEP = LerInteiro(no, "CEP");
    l.cPais = LerInteiro(no, "cPais");
    l.xPais = LerTexto(no, "xPais");
    l.fone = LerTexto(no, "fone");
    l.email = LerTexto(no, "email");
    l.IE = LerTexto(no, "IE");
}

void TNFeXmlReader::LerAutXML(TNo aut)
{
    // One entry is added per autXML element, in document order.
    NFe->autXML.New()->CNPJCPF = LerCNPJCPF(aut);
}
