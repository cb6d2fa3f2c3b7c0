/*
 * Turns two kinds of CT-e service answer into objects: the result of registering events, and the
 * situation of one document with its protocol, cancellation and attached events. Both LerXml
 * methods pass their XML text to LerResposta with a lambda that works on the root element. The
 * situation reader hands each attached event's text to a TRetEventoCTe, so those events follow the
 * same path as an event answer received directly. The helpers above them fill a sent event from
 * the outside in: common fields, then the detail group, then its lists.
 */
#include "documents/cte/model/RetEventoCTe.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/nfe_model/LeituraRespostas.h"
#include "documents/cte/model/CTeEventoCTe.h"

#include <QList>

using namespace LeituraRespostas;

namespace fiscte {

namespace {

// The conversion flag is dropped, so callers have only the returned type to go by.
TTipoEventoDFe TipoEvento(const TFisXmlNode *no)
{
    bool ok = false;
    return ConverteStrParaTipoEventoCTe(ok, Texto(no, QStringLiteral("tpEvento")));
}

// Two decimals, for money; qCarga and the coordinates call Decimal directly because they need four
// and six.
Currency Valor(const TFisXmlNode *no, const QString &nome)
{
    return Currency(Decimal(no, nome, TTipoCampoXml::ctDecimal2));
}

// The detail group that each event type carries.
QString GrupoDoEvento(TTipoEventoDFe tipo)
{
    // The empty name is the signal by which LerEvento stops before looking for a detail group.
    if (tipo == TTipoEventoDFe::tevNaoMapeado)
        return QString();
    return NomeGrupoEventoLidoCTe(ConverteTipoEventoParaCodigo(tipo));
}

// Callers pass the result of Filho unchecked, so the node may be null when the group is absent;
// the helpers used here must go on accepting that.
void LerRemDest(const TFisXmlNode *no, TInfRemDest &p)
{
    p.CNPJCPF = ObterCNPJCPF(no);
    p.IE = Texto(no, QStringLiteral("IE"));
    p.UF = Texto(no, QStringLiteral("UF"));
    p.xNome = Texto(no, QStringLiteral("xNome"));
}

// One pass serves every event type: all known fields are looked up whatever the type, and those
// the group does not carry are simply not found. A new event type therefore needs only its new
// fields here and a group name in the conversion. The lists are appended to, so det should start
// out empty.
void LerDetalhe(const TFisXmlNode &g, TDetEvento &det)
{
    bool ok = false;
    det.descEvento = Texto(&g, QStringLiteral("descEvento"));
    det.nProt = Texto(&g, QStringLiteral("nProt"));
    det.xJust = Texto(&g, QStringLiteral("xJust"));
    det.vICMS = Valor(&g, QStringLiteral("vICMS"));
    det.vICMSST = Valor(&g, QStringLiteral("vICMSST"));
    det.vTPrest = Valor(&g, QStringLiteral("vTPrest"));
    det.vCarga = Valor(&g, QStringLiteral("vCarga"));

    // The same group is known under two names; toma4 wins when both are present. If neither is,
    // the reads below receive a null node.
    const TFisXmlNode *toma = Filho(&g, QStringLiteral("toma4"));
    if (!toma)
        toma = Filho(&g, QStringLiteral("toma04"));
    det.toma = ConverteStrParaToma(ok, Texto(toma, QStringLiteral("toma")));
    det.UF = Texto(toma, QStringLiteral("UF"));
    det.CNPJCPF = ObterCNPJCPF(toma);
    det.IE = Texto(toma, QStringLiteral("IE"));

    det.modal = ConverteStrParaModal(ok, Texto(&g, QStringLiteral("modal")));
    det.UFIni = Texto(&g, QStringLiteral("UFIni"));
    det.UFFim = Texto(&g, QStringLiteral("UFFim"));
    // Also the EPEC's issue date and the multimodal registration, which the event carries and a
    // read back would otherwise lose.
    det.dhEmi = DataHora(&g, QStringLiteral("dhEmi"));
    det.xRegistro = Texto(&g, QStringLiteral("xRegistro"));
    det.xObs = Texto(&g, QStringLiteral("xOBS"));
    // The second spelling is tried not only when xOBS is absent but also when it is present and
    // empty.
    if (det.xObs.isEmpty())
        det.xObs = Texto(&g, QStringLiteral("xObs"));

    det.dhEntrega = DataHora(&g, QStringLiteral("dhEntrega"));
    det.nDoc = Texto(&g, QStringLiteral("nDoc"));
    det.xNome = Texto(&g, QStringLiteral("xNome"));
    det.latitude = Decimal(&g, QStringLiteral("latitude"), TTipoCampoXml::ctDecimal6);
    det.longitude = Decimal(&g, QStringLiteral("longitude"), TTipoCampoXml::ctDecimal6);
    det.hashEntrega = Texto(&g, QStringLiteral("hashEntrega"));
    det.dhHashEntrega = DataHora(&g, QStringLiteral("dhHashEntrega"));
    det.nProtCE = Texto(&g, QStringLiteral("nProtCE"));
    det.dhTentativaEntrega = DataHora(&g, QStringLiteral("dhTentativaEntrega"));
    det.nTentativa = Inteiro(&g, QStringLiteral("nTentativa"));
    det.tpMotivo = ConverteStrParaTpMotivo(ok, Texto(&g, QStringLiteral("tpMotivo")));
    det.xJustMotivo = Texto(&g, QStringLiteral("xJustMotivo"));
    det.hashTentativaEntrega = Texto(&g, QStringLiteral("hashTentativaEntrega"));
    det.dhHashTentativaEntrega = DataHora(&g, QStringLiteral("dhHashTentativaEntrega"));
    det.nProtIE = Texto(&g, QStringLiteral("nProtIE"));

    // Each correction becomes one item, so a letter changing three fields gives three items in
    // infCorrecao.
    for (const TFisXmlNode *no : g.Childs().FindAllByName(QStringLiteral("infCorrecao"))) {
        TInfCorrecaoCollectionItem &c = *det.infCorrecao.New();
        c.grupoAlterado = Texto(no, QStringLiteral("grupoAlterado"));
        c.campoAlterado = Texto(no, QStringLiteral("campoAlterado"));
        c.valorAlterado = Texto(no, QStringLiteral("valorAlterado"));
        c.nroItemAlterado = Inteiro(no, QStringLiteral("nroItemAlterado"));
    }

    // Two levels of lists: the inner loop searches from this infGTV, not from the detail group, so
    // each species stays with its own GTV. Two infGTV holding two and one infEspecie give two
    // items with two and one species.
    for (const TFisXmlNode *no : g.Childs().FindAllByName(QStringLiteral("infGTV"))) {
        TInfGTVCollectionItem &gtv = *det.infGTV.New();
        gtv.nDoc = Texto(no, QStringLiteral("nDoc"));
        gtv.id = Texto(no, QStringLiteral("id"));
        gtv.serie = Texto(no, QStringLiteral("serie"));
        gtv.subserie = Texto(no, QStringLiteral("subserie"));
        // Only a date is expected here, so the node is converted as ctData instead of going
        // through the DataHora helper.
        gtv.dEmi =
            ObterConteudoNo(Filho(no, QStringLiteral("dEmi")), TTipoCampoXml::ctData).AsDateTime();
        gtv.nDV = Inteiro(no, QStringLiteral("nDV"));
        gtv.qCarga = Currency(Decimal(no, QStringLiteral("qCarga"), TTipoCampoXml::ctDecimal4));
        gtv.placa = Texto(no, QStringLiteral("placa"));
        gtv.UF = Texto(no, QStringLiteral("UF"));
        gtv.RNTRC = Texto(no, QStringLiteral("RNTRC"));
        for (const TFisXmlNode *e : no->Childs().FindAllByName(QStringLiteral("infEspecie"))) {
            TInfEspecieCollectionItem &especie = *gtv.infEspecie.New();
            especie.tpEspecie = ConverteStrParaTpEspecie(ok, Texto(e, QStringLiteral("tpEspecie")));
            especie.vEspecie = Valor(e, QStringLiteral("vEspecie"));
        }
        LerRemDest(Filho(no, QStringLiteral("rem")), gtv.rem);
        LerRemDest(Filho(no, QStringLiteral("dest")), gtv.dest);
    }

    for (const TFisXmlNode *no : g.Childs().FindAllByName(QStringLiteral("infEntrega")))
        det.infEntrega.New()->chNFe = Texto(no, QStringLiteral("chNFe"));

    // modal, dhEmi and nProt also exist as fields of the detail itself; reading them from this
    // child keeps the two sets apart.
    const TFisXmlNode *mdfe = Filho(&g, QStringLiteral("MDFe"));
    det.MDFe.chMDFe = Texto(mdfe, QStringLiteral("chMDFe"));
    det.MDFe.modal = ConverteStrParaModal(ok, Texto(mdfe, QStringLiteral("modal")));
    det.MDFe.dhEmi = DataHora(mdfe, QStringLiteral("dhEmi"));
    det.MDFe.nProt = Texto(mdfe, QStringLiteral("nProt"));
    det.MDFe.dhRecbto = DataHora(mdfe, QStringLiteral("dhRecbto"));

    LerRemDest(Filho(&g, QStringLiteral("emit")), det.emit);

    det.cUFTransito = Inteiro(&g, QStringLiteral("cUFTransito"));
    det.cUnidFiscal = Inteiro(&g, QStringLiteral("cUnidFiscal"));
    det.xUnidFiscal = Texto(&g, QStringLiteral("xUnidFiscal"));
    det.dhPass = DataHora(&g, QStringLiteral("dhPass"));
    det.CPFFunc = Texto(&g, QStringLiteral("CPFFunc"));
    det.xFunc = Texto(&g, QStringLiteral("xFunc"));
    det.tpTransm = Texto(&g, QStringLiteral("tpTransm"));
    det.tpSentido = Texto(&g, QStringLiteral("tpSentido"));
    det.placa = Texto(&g, QStringLiteral("placa"));
    det.SegCodBarras = Texto(&g, QStringLiteral("SegCodBarras"));
    det.chMDFe = Texto(&g, QStringLiteral("chMDFe"));
    det.nProtVincPgto = Texto(&g, QStringLiteral("nProtVincPgto"));

    const TFisXmlNode *pgto = Filho(&g, QStringLiteral("pgto"));
    // nPag and idTransacao are attributes of pgto, while the values after them are child elements.
    // A missing or non-numeric nPag becomes 0.
    det.pgto.nPag = Atributo(pgto, QStringLiteral("nPag")).toInt();
    det.pgto.idTransacao = Atributo(pgto, QStringLiteral("idTransacao"));
    det.pgto.tpMeioPgto = Texto(pgto, QStringLiteral("tpMeioPgto"));
    det.pgto.CNPJReceb = Texto(pgto, QStringLiteral("CNPJReceb"));
    det.pgto.CNPJBasePSP = Texto(pgto, QStringLiteral("CNPJBasePSP"));
}

// The event as sent (an infEvento element).
void LerEvento(const TFisXmlNode *no, TInfEvento &inf)
{
    // Without infEvento the target keeps the values it had.
    if (!no)
        return;
    inf.Id = Atributo(no, QStringLiteral("Id"));
    inf.tpAmb = AmbienteDe(no);
    inf.cOrgao = Inteiro(no, QStringLiteral("cOrgao"));
    inf.CNPJ = ObterCNPJCPF(no);
    inf.chCTe = Texto(no, QStringLiteral("chCTe"));
    inf.dhEvento = DataHora(no, QStringLiteral("dhEvento"));
    inf.tpEvento = TipoEvento(no);
    inf.nSeqEvento = Inteiro(no, QStringLiteral("nSeqEvento"));
    const TFisXmlNode *det = Filho(no, QStringLiteral("detEvento"));
    // The common fields are stored by now, so this exit and the one for a type without a group
    // leave a usable event with an empty detail rather than an error.
    if (!det)
        return;
    inf.versaoEvento = Atributo(det, QStringLiteral("versaoEvento"));
    // The group name depends on tpEvento, which must have been read before this point.
    const QString grupo = GrupoDoEvento(inf.tpEvento);
    if (grupo.isEmpty())
        return;
    if (const TFisXmlNode *g = Filho(det, grupo))
        LerDetalhe(*g, inf.detEvento);
}

} // namespace

bool TRetEventoCTe::LerXml()
{
    return LerResposta(XML, [&](const TFisXmlNode *raiz) {
        // Every infEvento of a retEventoCTe is one answer; the object's status is the last one's.
        const auto lerRespostas = [this](const TFisXmlNode *ret) {
            for (const TFisXmlNode *e :
                 ret->Childs().FindAllByLocalName(QStringLiteral("infEvento"))) {
                // Answers are appended and the list is not emptied here, so a second read on the
                // same object adds to the first one's entries.
                TRetInfEvento &r = retEvento.New()->RetInfEvento;
                r.XML = e->DumpToString();
                LerInicioRetornoEvento(e, r);
                r.chCTe = Texto(e, QStringLiteral("chCTe"));
                r.tpEvento = TipoEvento(e);
                r.xEvento = Texto(e, QStringLiteral("xEvento"));
                r.nSeqEvento = Inteiro(e, QStringLiteral("nSeqEvento"));
                r.CNPJDest = Texto(e, QStringLiteral("CNPJDest"));
                r.dhRegEvento = DataHora(e, QStringLiteral("dhRegEvento"));
                r.nProt = Texto(e, QStringLiteral("nProt"));
                // With two answers of status 135 and 573, the object ends with cStat 573; the
                // outcome of each event has to be taken from its own entry in retEvento.
                tpAmb = r.tpAmb;
                cStat = r.cStat;
                xMotivo = r.xMotivo;
            }
        };
        const auto lerEventoEnviado = [this](const TFisXmlNode *evento) {
            LerSignature(Filho(evento, QStringLiteral("Signature")), signature);
            LerEvento(Filho(evento, QStringLiteral("infEvento")), InfEvento);
        };

        // The local name ignores any namespace prefix, and it selects the layout: event with its
        // answer, answer alone, or event alone.
        const QString nome = raiz->GetLocalName();
        if (nome == u"procEventoCTe") {
            versao = Atributo(raiz, QStringLiteral("versao"));
            const TFisXmlNode *evento = Filho(raiz, QStringLiteral("eventoCTe"));
            if (!evento)
                evento = Filho(raiz, QStringLiteral("evento"));
            // A wrapper without its event is refused, whereas one without retEventoCTe is accepted
            // and simply yields no answers.
            if (!evento)
                return false;
            lerEventoEnviado(evento);
            if (const TFisXmlNode *ret = Filho(raiz, QStringLiteral("retEventoCTe")))
                lerRespostas(ret);
        } else if (nome == u"retEventoCTe") {
            lerRespostas(raiz);
        } else if (nome == u"eventoCTe" || nome == u"evento") {
            lerEventoEnviado(raiz);
        }
        // A root of any other name also ends here with nothing read, so the caller should look at
        // the fields and not only at the result.
        return true;
    });
}

// The namespace and the two element names are fixed for the protocol object; only the version
// comes from the caller.
TRetConsSitCTe::TRetConsSitCTe(const QString &versao_)
    : protCTe(versao_, QStringLiteral("xmlns=\"") + NamespaceCTe() + u'"',
              QStringLiteral("cteProc"), QStringLiteral("CTe"))
{
}

bool TRetConsSitCTe::LerXml()
{
    return LerResposta(XML, [&](const TFisXmlNode *raiz) {
        // Has to come first: the cStat it fills decides below which groups are read.
        LerCabecalhoResposta(raiz, *this);
        chCTe = Texto(raiz, QStringLiteral("chCTe"));

        // 101, 151 and 155 are in both status lists, so such an answer can yield a protocol and a
        // cancellation; 100, 104 and 150 yield only a protocol.
        static const QList<int> comProtocolo{100, 101, 104, 150, 151, 155};
        if (comProtocolo.contains(cStat)) {
            if (const TFisXmlNode *prot = Filho(raiz, QStringLiteral("protCTe"))) {
                // The element's text is kept even when it has no infProt to take values from.
                XMLprotCTe = prot->DumpToString();
                if (const TFisXmlNode *inf = Filho(prot, QStringLiteral("infProt"))) {
                    protCTe.tpAmb = StrToTipoAmbiente(Texto(inf, QStringLiteral("tpAmb")));
                    LerValoresProtocolo(inf, QStringLiteral("chCTe"), protCTe);
                    if (const TFisXmlNode *fisco = Filho(inf, QStringLiteral("infFisco"))) {
                        protCTe.cMsg = Inteiro(fisco, QStringLiteral("cMsg"));
                        protCTe.xMsg = Texto(fisco, QStringLiteral("xMsg"));
                    }
                }
            }
        }

        // Reset on every read, so an earlier answer's cancellation status does not survive into
        // one that carries none.
        retCancCTe.cStat = 0;
        static const QList<int> comCancelamento{101, 151, 155};
        if (comCancelamento.contains(cStat)) {
            // The cancellation may sit directly under the root or inside retCancCTe; the direct
            // one is preferred.
            const TFisXmlNode *inf = Filho(raiz, QStringLiteral("infCanc"));
            if (!inf)
                inf = Filho(Filho(raiz, QStringLiteral("retCancCTe")), QStringLiteral("infCanc"));
            // The member pointer tells the shared reader which field of retCancCTe receives the
            // key.
            if (inf)
                LerCancelamento(inf, QStringLiteral("chCTe"), retCancCTe, &TRetCancCTe::chCTe);
        }

        // A new collection on each read keeps events from piling up; do not hold references into
        // the previous one across calls.
        procEventoCTe = std::make_unique<TRetEventoCTeCollection>();
        for (const TFisXmlNode *evento :
             raiz->Childs().FindAllByLocalName(QStringLiteral("procEventoCTe"))) {
            TRetEventoCTe &ret = procEventoCTe->New()->RetEventoCTe;
            // The text must be in place before LerXml, which parses it. That call's result is not
            // used, so an event that cannot be read still stays in the list with its raw text.
            ret.XML = evento->DumpToString();
            ret.XMLEvento = ret.XML;
            ret.LerXml();
        }
        return true;
    });
}

} // namespace fiscte
