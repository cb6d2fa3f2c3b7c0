/*
 * Reads an event document or the reply to one into a TRetEventoNFe. LerXml looks at the root
 * element and decides which of two parts are present: the event sent, read by LerCabecalho and
 * LerDetalhe, and the results, read by LerLote and LerResultado. Required elements that are
 * missing raise inside and surface as false from LerXml. The event type has to be read before the
 * detail, because the detail's lists are chosen by it.
 */
#include "documents/core/nfe_model/RetEventoNFe.h"

#include "documents/core/FisXmlDocument.h"
#include "documents/core/fis/EFisException.h"
#include "documents/core/nfe_model/LeituraRespostas.h"

namespace EventoNFe {

namespace {

// These helpers take a reference where those of LeituraRespostas take a pointer: here the parent
// is known to exist and only the child may be missing.
const TFisXmlNode *Filho(const TFisXmlNode &no, const QString &nome)
{
    return no.Childs().FindByLocalName(nome);
}

// The child that the document's layout requires at this point of the path.
const TFisXmlNode &FilhoObrigatorio(const TFisXmlNode &no, const QString &nome)
{
    // Used for the steps of a path without which the rest cannot be read. The exception names both
    // elements and ends in the catch of LerXml.
    const TFisXmlNode *filho = Filho(no, nome);
    if (!filho)
        throw EFisException(
            QStringLiteral("Elemento <%1> não encontrado em <%2>.").arg(nome, no.GetLocalName()));
    return *filho;
}

QString Texto(const TFisXmlNode &no, const QString &nome)
{
    return ObterConteudoNo(Filho(no, nome), TTipoCampoXml::ctTexto).AsString();
}

int Inteiro(const TFisXmlNode &no, const QString &nome)
{
    return ObterConteudoNo(Filho(no, nome), TTipoCampoXml::ctInteiro).AsInteger();
}

double Decimal(const TFisXmlNode &no, const QString &nome, TTipoCampoXml tipo)
{
    return ObterConteudoNo(Filho(no, nome), tipo).AsFloat();
}

QDateTime DataHora(const TFisXmlNode &no, const QString &nome,
                   TTipoCampoXml tipo = TTipoCampoXml::ctDataHora)
{
    return ObterConteudoNo(Filho(no, nome), tipo).AsDateTime();
}

QString Atributo(const TFisXmlNode &no, const QString &nome)
{
    return ObterConteudoAtributo(no.Attributes().FindByName(nome));
}

TFisTipoAmbiente Ambiente(const QString &texto)
{
    // The flag is required by the converter and not examined, so an unknown code yields whatever
    // value the converter returns.
    bool ok = false;
    return ConverteStrParaTipoAmbiente(ok, texto);
}

TTipoEventoDFe TipoEvento(const QString &texto)
{
    bool ok = false;
    return ConverteStrParaTpEventoNFe(ok, texto);
}

// Items of a tax-reform list: nItem is the position among the elements of that name (from 1),
// then vIBS and vCBS; lerEstoque reads the stock group when present.
template <typename TLista, typename TLeEstoque>
void LerItensComEstoque(const TFisXmlNode &det, const QString &nome, TLista &lista,
                        TLeEstoque lerEstoque)
{
    // The position is counted here; an nItem attribute on the element is not consulted.
    int posicao = 0;
    for (const TFisXmlNode *no : det.Childs().FindAllByName(nome)) {
        auto *item = lista.New();
        item->nItem = ++posicao;
        item->vIBS = Decimal(*no, QStringLiteral("vIBS"), TTipoCampoXml::ctDecimal2);
        item->vCBS = Decimal(*no, QStringLiteral("vCBS"), TTipoCampoXml::ctDecimal2);
        // The item must come from New with its gControleEstoque already allocated, since it is
        // dereferenced here. Without the group in the XML it keeps its defaults.
        if (const TFisXmlNode *estoque = Filho(*no, QStringLiteral("gControleEstoque")))
            lerEstoque(*estoque, *item->gControleEstoque);
    }
}

// Quantities are read with four decimals, amounts of money with two.
double Quantidade(const TFisXmlNode &no, const QString &nome)
{
    return Decimal(no, nome, TTipoCampoXml::ctDecimal4);
}

} // namespace

// The three parts exist from construction on, so the readers dereference them without a null
// check.
TRetEventoNFe::TRetEventoNFe()
    : retEvento(std::make_unique<TRetInfEventoCollection>())
    , InfEvento(std::make_unique<TInfEvento>())
    , signature(std::make_unique<TSignature>())
{
}

// Defined here, where the types owned by the smart pointers are complete, as their deletion
// requires.
TRetEventoNFe::~TRetEventoNFe() = default;

// Members are filled as the reading goes, so after false they may hold part of the document.
bool TRetEventoNFe::LerXml()
{
    if (XML.isEmpty())
        return false;
    try {
        TFisXmlDocument documento;
        documento.LoadFromString(XML);
        const TFisXmlNode *raiz = documento.Root();
        if (!raiz)
            return false;
        // The local name is compared, so a namespace prefix on the root does not matter. A root
        // with a name not listed below reads no event and no result, yet still gives true.
        const QString nome = raiz->GetLocalName();
        // Both roots hold evento directly below them. Any retEvento elements beside it are picked
        // up by LerLote from the same root.
        if (nome == u"procEventoNFe" || nome == u"envEvento") {
            const TFisXmlNode &evento = FilhoObrigatorio(*raiz, QStringLiteral("evento"));
            LerCabecalho(FilhoObrigatorio(evento, QStringLiteral("infEvento")));
            LerLote(*raiz);
        } else if (nome == u"NFeDFe") {
            // The version and the results come from the inner processed event, so that a
            // distributed document reads as the processed event it wraps.
            const TFisXmlNode &externo = FilhoObrigatorio(*raiz, QStringLiteral("procEventoNFe"));
            // The wrapper contains two nested elements of the same name, hence the second step
            // down.
            const TFisXmlNode &proc = FilhoObrigatorio(externo, QStringLiteral("procEventoNFe"));
            const TFisXmlNode &evento = FilhoObrigatorio(proc, QStringLiteral("evento"));
            LerCabecalho(FilhoObrigatorio(evento, QStringLiteral("infEvento")));
            LerLote(proc);
        } else if (nome == u"retEnvEvento") {
            // A reply holds results but no copy of the event sent, so InfEvento is not touched.
            LerLote(*raiz);
        } else if (nome == u"evento") {
            // An event on its own has no results, so the batch fields and the result list are left
            // as they were.
            LerCabecalho(FilhoObrigatorio(*raiz, QStringLiteral("infEvento")));
        }
        // This looks at the root's own children. A signature inside an evento below the root is
        // therefore not read, while that of a root evento is.
        if (const TFisXmlNode *assinatura = raiz->Childs().FindByName(QStringLiteral("Signature")))
            LerSignature(assinatura, *signature);
        return true;
    } catch (...) {
        // Catches everything: a refused text, a missing required element and a value that cannot
        // be converted all end as false.
        return false;
    }
}

// Reads the answer's header and then its results. It is given the element that holds the retEvento
// children, which is the root or, in a distributed document, the inner procEventoNFe.
void TRetEventoNFe::LerLote(const TFisXmlNode &raiz)
{
    versao = Atributo(raiz, QStringLiteral("versao"));
    // The batch number is read as a 64-bit integer, because it may have more digits than an int
    // holds.
    idLote = ObterConteudoNo(Filho(raiz, QStringLiteral("idLote")), TTipoCampoXml::ctInteiro64)
                 .AsLargeInt();
    // A processed event has no tpAmb at this level, so an absent one leaves the present value
    // alone.
    const QString ambiente = Texto(raiz, QStringLiteral("tpAmb"));
    if (!ambiente.isEmpty())
        tpAmb = Ambiente(ambiente);
    verAplic = Texto(raiz, QStringLiteral("verAplic"));
    cOrgao = Inteiro(raiz, QStringLiteral("cOrgao"));
    cStat = Inteiro(raiz, QStringLiteral("cStat"));
    xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
    // A retEvento without infEvento adds no record; the others are appended in document order,
    // after those already held.
    for (const TFisXmlNode *ret : raiz.Childs().FindAllByName(QStringLiteral("retEvento")))
        if (const TFisXmlNode *inf = Filho(*ret, QStringLiteral("infEvento")))
            LerResultado(*inf);
}

// Appends one record to the result list and fills it from an infEvento of the answer.
void TRetEventoNFe::LerResultado(const TFisXmlNode &e)
{
    TRetInfEvento &r = *retEvento->New()->RetInfEvento;
    // Keeps the element's own text beside the values read from it.
    r.XML = e.DumpToString();
    // Covers Id, environment, application version, authority, status and reason; the lines below
    // add what is particular to the NF-e.
    LeituraRespostas::LerInicioRetornoEvento(&e, r);
    r.chNFe = Texto(e, QStringLiteral("chNFe"));
    r.tpEvento = TipoEvento(Texto(e, QStringLiteral("tpEvento")));
    r.xEvento = Texto(e, QStringLiteral("xEvento"));
    r.nSeqEvento = Inteiro(e, QStringLiteral("nSeqEvento"));
    r.CNPJDest = Texto(e, QStringLiteral("CNPJDest"));
    // One member serves both kinds of recipient: the CPF is tried when no CNPJ is given.
    if (r.CNPJDest.isEmpty())
        r.CNPJDest = Texto(e, QStringLiteral("CPFDest"));
    r.emailDest = Texto(e, QStringLiteral("emailDest"));
    r.cOrgaoAutor = Inteiro(e, QStringLiteral("cOrgaoAutor"));
    r.dhRegEvento = DataHora(e, QStringLiteral("dhRegEvento"));
    r.nProt = Texto(e, QStringLiteral("nProt"));
    // The element may repeat, and its text is the key itself, so the node is read directly instead
    // of through a child.
    for (const TFisXmlNode *pend : e.Childs().FindAllByName(QStringLiteral("chNFePend")))
        r.chNFePend->New()->chNFePend = ObterConteudoNo(pend, TTipoCampoXml::ctTexto).AsString();
}

// Fills InfEvento from the infEvento of the event sent, as opposed to that of an answer, and
// passes detEvento on to LerDetalhe.
void TRetEventoNFe::LerCabecalho(const TFisXmlNode &h)
{
    TInfEvento &inf = *InfEvento;
    inf.Id = Atributo(h, QStringLiteral("Id"));
    inf.cOrgao = Inteiro(h, QStringLiteral("cOrgao"));
    inf.tpAmb = Ambiente(Texto(h, QStringLiteral("tpAmb")));
    // Takes the CNPJ or the CPF of the author, whichever the element holds.
    inf.CNPJ = ObterCNPJCPF(&h);
    inf.chNFe = Texto(h, QStringLiteral("chNFe"));
    inf.dhEvento = DataHora(h, QStringLiteral("dhEvento"));
    // Must stay ahead of LerDetalhe, whose switch reads this member. Set later, the lists would be
    // chosen by the type of an earlier document.
    inf.tpEvento = TipoEvento(Texto(h, QStringLiteral("tpEvento")));
    inf.nSeqEvento = Inteiro(h, QStringLiteral("nSeqEvento"));
    inf.verEvento = Texto(h, QStringLiteral("verEvento"));
    if (const TFisXmlNode *det = Filho(h, QStringLiteral("detEvento")))
        LerDetalhe(*det);
}

// Works in two stages. Elements whose names mean the same in the events handled here are read
// without regard to the type, and those an event lacks give the reader's value for a missing node.
// The switch at the end then reads what depends on the type.
void TRetEventoNFe::LerDetalhe(const TFisXmlNode &d)
{
    TDetEvento &det = *InfEvento->detEvento;
    // Shared by the converters below and not examined after them.
    bool ok = false;

    det.descEvento = Texto(d, QStringLiteral("descEvento"));
    det.xCorrecao = Texto(d, QStringLiteral("xCorrecao"));
    det.SetxCondUso(Texto(d, QStringLiteral("xCondUso")));
    det.nProt = Texto(d, QStringLiteral("nProt"));
    det.xJust = Texto(d, QStringLiteral("xJust"));

    det.cOrgaoAutor = Inteiro(d, QStringLiteral("cOrgaoAutor"));
    // Converted only when present, so that an absent element keeps the member's default instead of
    // the converter's answer to an empty text. The other guarded codes in this method follow the
    // same pattern.
    if (const QString t = Texto(d, QStringLiteral("tpAutor")); !t.isEmpty())
        det.tpAutor = ConverteStrParaTpAutor(ok, t);
    det.verAplic = Texto(d, QStringLiteral("verAplic"));
    det.dhEmi = DataHora(d, QStringLiteral("dhEmi"));
    if (const QString t = Texto(d, QStringLiteral("tpNF")); !t.isEmpty())
        det.tpNF = ConverteStrParaTipoNF(ok, t);
    det.IE = Texto(d, QStringLiteral("IE"));

    det.dhEntrega = DataHora(d, QStringLiteral("dhEntrega"));
    det.nDoc = Texto(d, QStringLiteral("nDoc"));
    det.xNome = Texto(d, QStringLiteral("xNome"));
    // Coordinates need six decimals; two would move the point by hundreds of metres.
    det.latGPS = Decimal(d, QStringLiteral("latGPS"), TTipoCampoXml::ctDecimal6);
    det.longGPS = Decimal(d, QStringLiteral("longGPS"), TTipoCampoXml::ctDecimal6);
    det.hashComprovante = Texto(d, QStringLiteral("hashComprovante"));
    det.dhHashComprovante = DataHora(d, QStringLiteral("dhHashComprovante"));
    det.nProtEvento = Texto(d, QStringLiteral("nProtEvento"));
    det.idPedidoCancelado = Texto(d, QStringLiteral("idPedidoCancelado"));
    if (const QString t = Texto(d, QStringLiteral("tpAutorizacao")); !t.isEmpty())
        det.tpAutorizacao = ConverteStrParaTpAutorizacao(ok, t);

    det.dhTentativaEntrega = DataHora(d, QStringLiteral("dhTentativaEntrega"));
    det.nTentativa = Inteiro(d, QStringLiteral("nTentativa"));
    // Converted without a guard, so an absent element stores the converter's result for an empty
    // text.
    det.tpMotivo = ConverteStrParaTpMotivo(ok, Texto(d, QStringLiteral("tpMotivo")));
    det.xJustMotivo = Texto(d, QStringLiteral("xJustMotivo"));
    det.hashTentativaEntrega = Texto(d, QStringLiteral("hashTentativaEntrega"));
    det.dhHashTentativaEntrega = DataHora(d, QStringLiteral("dhHashTentativaEntrega"));

    // Without dest, its members and the three totals below keep their values.
    if (const TFisXmlNode *dest = Filho(d, QStringLiteral("dest"))) {
        det.dest->UF = Texto(*dest, QStringLiteral("UF"));
        det.dest->CNPJCPF = ObterCNPJCPF(dest);
        det.dest->idEstrangeiro = Texto(*dest, QStringLiteral("idEstrangeiro"));
        det.dest->IE = Texto(*dest, QStringLiteral("IE"));
        // The totals stand inside dest in the XML but are members of the detail itself.
        det.vNF = Currency(Decimal(*dest, QStringLiteral("vNF"), TTipoCampoXml::ctDecimal2));
        det.vICMS = Currency(Decimal(*dest, QStringLiteral("vICMS"), TTipoCampoXml::ctDecimal2));
        det.vST = Currency(Decimal(*dest, QStringLiteral("vST"), TTipoCampoXml::ctDecimal2));
    }

    // A single autXML is read, so the list grows by one item at most.
    if (const TFisXmlNode *aut = Filho(d, QStringLiteral("autXML")))
        det.autXML->New()->CNPJCPF = ObterCNPJCPF(aut);

    for (const TFisXmlNode *no : d.Childs().FindAllByName(QStringLiteral("itemPedido"))) {
        auto *item = det.itemPedido->New();
        item->qtdeItem = Currency(Quantidade(*no, QStringLiteral("qtdeItem")));
        // The request writer puts numItem in an attribute; a child element is read as well.
        const QString numItem = Atributo(*no, QStringLiteral("numItem"));
        // An attribute that is not a number gives 0, since toInt does not raise.
        item->numItem =
            numItem.isEmpty() ? Inteiro(*no, QStringLiteral("numItem")) : numItem.toInt();
    }

    // One item for each payment, in document order.
    for (const TFisXmlNode *no : d.Childs().FindAllByName(QStringLiteral("detPag"))) {
        auto *pag = det.detPag->New();
        // Goes to the converter even when empty, unlike tPag and tBand, which are skipped when
        // absent.
        pag->indPag = StrToIndicadorPagamento(Texto(*no, QStringLiteral("indPag")));
        if (const QString t = Texto(*no, QStringLiteral("tPag")); !t.isEmpty())
            pag->tPag = ConverteStrParaFormaPagamento(ok, t);
        pag->xPag = Texto(*no, QStringLiteral("xPag"));
        pag->vPag = Currency(Decimal(*no, QStringLiteral("vPag"), TTipoCampoXml::ctDecimal2));
        // Read as a date without a time of day.
        pag->dPag = DataHora(*no, QStringLiteral("dPag"), TTipoCampoXml::ctData);
        pag->CNPJPag = Texto(*no, QStringLiteral("CNPJPag"));
        pag->UFPag = Texto(*no, QStringLiteral("UFPag"));
        pag->CNPJIF = Texto(*no, QStringLiteral("CNPJIF"));
        if (const QString t = Texto(*no, QStringLiteral("tBand")); !t.isEmpty())
            pag->tBand = ConverteStrParaBandeiraCartao(ok, t);
        pag->cAut = Texto(*no, QStringLiteral("cAut"));
        pag->CNPJReceb = Texto(*no, QStringLiteral("CNPJReceb"));
        pag->UFReceb = Texto(*no, QStringLiteral("UFReceb"));
    }

    // The type must decide here, because element names repeat between events: gConsumo and
    // gPerecimento each occur in two of them with a different stock group and a different target
    // list. A new event with its own list needs a case of its own.
    switch (InfEvento->tpEvento) {
    case TTipoEventoDFe::tevCancelamentoPorSubstituicao:
        det.chNFeRef = Texto(d, QStringLiteral("chNFeRef"));
        break;
    case TTipoEventoDFe::tevCancGenerico:
        det.tpEventoAut = Texto(d, QStringLiteral("tpEventoAut"));
        det.nProtEvento = Texto(d, QStringLiteral("nProtEvento"));
        break;
    case TTipoEventoDFe::tevImporALCZFM:
        // Shares the element name gConsumo with the personal consumption event but fills
        // gConsumoZFM. The lambda reads the stock group, which is the part that differs from list
        // to list.
        LerItensComEstoque(d, QStringLiteral("gConsumo"), *det.gConsumoZFM,
                           [](const TFisXmlNode &g, TgControleEstoqueZFM &e) {
                               e.qtde = Quantidade(g, QStringLiteral("qtde"));
                               e.unidade = Texto(g, QStringLiteral("unidade"));
                           });
        break;
    case TTipoEventoDFe::tevPerecPerdaRouboFurtoTranspContratFornec:
        // The supplier's version of gPerecimento. Its stock group has vIBS and vCBS of its own, in
        // addition to those that the helper reads from the item.
        LerItensComEstoque(d, QStringLiteral("gPerecimento"), *det.gPerecimentoForn,
                           [](const TFisXmlNode &g, TgControleEstoquePerecimentoForn &e) {
                               e.qPerecimento = Quantidade(g, QStringLiteral("qPerecimento"));
                               e.uPerecimento = Texto(g, QStringLiteral("uPerecimento"));
                               e.vIBS =
                                   Decimal(g, QStringLiteral("vIBS"), TTipoCampoXml::ctDecimal2);
                               e.vCBS =
                                   Decimal(g, QStringLiteral("vCBS"), TTipoCampoXml::ctDecimal2);
                           });
        break;
    case TTipoEventoDFe::tevFornecNaoRealizPagAntec:
        // The plain form of the shared helper: a quantity and its unit are all that the stock
        // group adds.
        LerItensComEstoque(d, QStringLiteral("gItemNaoFornecido"), *det.gItemNaoFornecido,
                           [](const TFisXmlNode &g, TgControleEstoqueItemNaoFornecido &e) {
                               e.qNaoFornecida = Quantidade(g, QStringLiteral("qNaoFornecida"));
                               e.uNaoFornecida = Texto(g, QStringLiteral("uNaoFornecida"));
                           });
        break;
    // Has its own loop because the items carry a calculation base and two credit groups in place
    // of vIBS, vCBS and a stock group.
    case TTipoEventoDFe::tevSolicApropCredPres: {
        int posicao = 0;
        for (const TFisXmlNode *no : d.Childs().FindAllByName(QStringLiteral("gCredPresOper"))) {
            auto *item = det.gCredPres->New();
            item->nItem = ++posicao;
            item->vBCCredPres =
                Decimal(*no, QStringLiteral("vBCCredPres"), TTipoCampoXml::ctDecimal2);
            item->cCredPres = StrToCCredPres(Texto(*no, QStringLiteral("cCredPres")));
            // Accepts null so that the result of Filho can be passed straight in; an absent group
            // leaves its target unchanged.
            const auto lerCredito = [](const TFisXmlNode *g, TgIBSgCBS_CredPres &c) {
                if (!g)
                    return;
                c.pCredPres = Decimal(*g, QStringLiteral("pCredPres"), TTipoCampoXml::ctDecimal2);
                c.vCredPres = Decimal(*g, QStringLiteral("vCredPres"), TTipoCampoXml::ctDecimal2);
            };
            // The IBS and CBS groups have the same layout, so one reader serves both.
            lerCredito(Filho(*no, QStringLiteral("gIBSCredPres")), *item->gIBSCredPres);
            lerCredito(Filho(*no, QStringLiteral("gCBSCredPres")), *item->gCBSCredPres);
        }
        break;
    }
    case TTipoEventoDFe::tevDestItemConsPessoal: {
        int posicao = 0;
        // The shared helper does not fit here, because these items also refer to another document.
        for (const TFisXmlNode *no : d.Childs().FindAllByName(QStringLiteral("gConsumo"))) {
            auto *item = det.gConsumo->New();
            item->nItem = ++posicao;
            item->vIBS = Decimal(*no, QStringLiteral("vIBS"), TTipoCampoXml::ctDecimal2);
            item->vCBS = Decimal(*no, QStringLiteral("vCBS"), TTipoCampoXml::ctDecimal2);
            if (const TFisXmlNode *g = Filho(*no, QStringLiteral("gControleEstoque"))) {
                item->gControleEstoque->qConsumo = Quantidade(*g, QStringLiteral("qConsumo"));
                item->gControleEstoque->uConsumo = Texto(*g, QStringLiteral("uConsumo"));
            }
            if (const TFisXmlNode *ref = Filho(*no, QStringLiteral("DFeReferenciado"))) {
                // This number comes from the XML and belongs to the referenced document, while the
                // nItem set above is a counted position.
                item->DFeReferenciado->nItem = Inteiro(*ref, QStringLiteral("nItem"));
                item->DFeReferenciado->chaveAcesso = Texto(*ref, QStringLiteral("chaveAcesso"));
            }
        }
        break;
    }
    case TTipoEventoDFe::tevPerecPerdaRouboFurtoTranspContratAqu:
        // The buyer's version of gPerecimento, whose stock group has a quantity and a unit but no
        // tax amounts.
        LerItensComEstoque(d, QStringLiteral("gPerecimento"), *det.gPerecimento,
                           [](const TFisXmlNode &g, TgControleEstoquePerecimento &e) {
                               e.qPerecimento = Quantidade(g, QStringLiteral("qPerecimento"));
                               e.uPerecimento = Texto(g, QStringLiteral("uPerecimento"));
                           });
        break;
    case TTipoEventoDFe::tevImobilizacaoItem:
        LerItensComEstoque(d, QStringLiteral("gImobilizacao"), *det.gImobilizacao,
                           [](const TFisXmlNode &g, TgControleEstoqueImobilizacao &e) {
                               e.qImobilizado = Quantidade(g, QStringLiteral("qImobilizado"));
                               e.uImobilizado = Texto(g, QStringLiteral("uImobilizado"));
                           });
        break;
    case TTipoEventoDFe::tevSolicApropCredCombustivel:
        LerItensComEstoque(d, QStringLiteral("gConsumoComb"), *det.gConsumoComb,
                           [](const TFisXmlNode &g, TgControleEstoqueComb &e) {
                               e.qComb = Quantidade(g, QStringLiteral("qComb"));
                               e.uComb = Texto(g, QStringLiteral("uComb"));
                           });
        break;
    // Items hold two credit amounts and no stock group, hence another loop with its own counter.
    case TTipoEventoDFe::tevSolicApropCredBensServicos: {
        int posicao = 0;
        for (const TFisXmlNode *no : d.Childs().FindAllByName(QStringLiteral("gCredito"))) {
            auto *item = det.gCredito->New();
            item->nItem = ++posicao;
            item->vCredIBS = Decimal(*no, QStringLiteral("vCredIBS"), TTipoCampoXml::ctDecimal2);
            item->vCredCBS = Decimal(*no, QStringLiteral("vCredCBS"), TTipoCampoXml::ctDecimal2);
        }
        break;
    }
    // Three events share one answer, the acceptance indicator, and need nothing else beyond the
    // common fields.
    case TTipoEventoDFe::tevAceiteDebitoApuracaoNotaCredito:
    case TTipoEventoDFe::tevManifPedTransfCredIBSSucessao:
    case TTipoEventoDFe::tevManifPedTransfCredCBSSucessao:
        det.SetindAceitacao(StrToIndAceitacao(Texto(d, QStringLiteral("indAceitacao"))));
        break;
    case TTipoEventoDFe::tevAtualizacaoDataPrevisaoEntrega:
        // A forecast day, read as a date without a time.
        det.dPrevEntrega = DataHora(d, QStringLiteral("dPrevEntrega"), TTipoCampoXml::ctData);
        break;
    // For the remaining types the common fields read above are the whole result.
    default:
        break;
    }
}

} // namespace EventoNFe
