// TEventoCTe: the eventoCTe message of the CT-e event reception service.

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/core/nfe_model/EventoNFe.h"
#include "documents/cte/model/CTeEventoCTe.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"

namespace fiscte {

namespace {

using CT = TTipoCampoXml;

// The accented descriptions passed here are UTF-8 literals. Latin-1 decoding, used for the plain
// ASCII group names, would turn each accented letter into two characters.
QString S(const char *texto)
{
    return QString::fromUtf8(texto);
}

// A plain text child of a detail group: a text member of the detail, or a fixed value.
struct TCampoGrupo
{
    const char *id;
    // Null marks an unused slot: a row naming fewer than two fields leaves the rest
    // zero-initialised, and GerarDetEvento skips those.
    const char *tag;
    int min, max, ocorrencia;
    // A pointer to member lets the constant table name a field of TDetEvento before any event
    // exists. When it is null, fixo is written instead, so a used slot needs one of the two.
    QString TDetEvento::*valor;
    const char *fixo;
};

// What a group writes after its plain children.
enum class TCorpoGrupo { Nenhum, CCe, EPEC, GTV, Entrega, Insucesso, Pgto };

// The detail groups of the CT-e events: the service sends those `enviado`; the others are the
// authorities' own, only ever read from their answers.
struct TLinhaGrupo
{
    TGrupoEventoCTe grupo;
    bool enviado;
    // Field id given to descEvento, which differs between rows (HP19, EP02, IP02). It is empty in
    // rows that are not sent, because GerarDetEvento never receives them.
    const char *idDescricao;
    TCampoGrupo campos[2];
    TCorpoGrupo corpo;
};

// Codes must stay unique, since the lookup stops at the first match. A row sets the order of the
// group's content: descEvento, then campos in array order, then corpo; 110111 therefore gives
// evCancCTe with descEvento, nProt and xJust. A new event to send also needs a row in kDescricoes,
// otherwise its descEvento has no text.
constexpr TLinhaGrupo kGrupos[] = {
    {{"110110", "evCCeCTe", TSchemaCTe::schevCCeCTe}, true, "HP19", {}, TCorpoGrupo::CCe},
    {{"110111", "evCancCTe", TSchemaCTe::schevCancCTe},
     true,
     "EP02",
     {{"EP03", "nProt", 15, 15, 1, &TDetEvento::nProt, nullptr},
      {"EP04", "xJust", 15, 255, 1, &TDetEvento::xJust, nullptr}},
     TCorpoGrupo::Nenhum},
    {{"110113", "evEPECCTe", TSchemaCTe::schevEPECCTe}, true, "EP02", {}, TCorpoGrupo::EPEC},
    {{"110160", "evRegMultimodal", TSchemaCTe::schevRegMultimodal},
     true,
     "HP19",
     {{"EP03", "xRegistro", 15, 1000, 1, &TDetEvento::xRegistro, nullptr},
      {"EP04", "nDoc", 1, 43, 0, &TDetEvento::nDoc, nullptr}},
     TCorpoGrupo::Nenhum},
    {{"610110", "evPrestDesacordo", TSchemaCTe::schevPrestDesacordo},
     true,
     "EP02",
     {{"EP03", "indDesacordoOper", 1, 1, 1, nullptr, "1"},
      {"EP04", "xObs", 15, 255, 1, &TDetEvento::xObs, nullptr}},
     TCorpoGrupo::Nenhum},
    {{"610111", "evCancPrestDesacordo", TSchemaCTe::schevCancPrestDesacordo},
     true,
     "EP02",
     {{"EP03", "nProtEvPrestDes", 1, 15, 1, &TDetEvento::nProt, nullptr}},
     TCorpoGrupo::Nenhum},
    {{"110170", "evGTV", TSchemaCTe::schevGTV}, true, "EP02", {}, TCorpoGrupo::GTV},
    {{"110180", "evCECTe", TSchemaCTe::schevCECTe}, true, "EP02", {}, TCorpoGrupo::Entrega},
    {{"110181", "evCancCECTe", TSchemaCTe::schevCancCECTe},
     true,
     "IP02",
     {{"IP03", "nProt", 15, 15, 1, &TDetEvento::nProt, nullptr},
      {"IP04", "nProtCE", 15, 15, 1, &TDetEvento::nProtCE, nullptr}},
     TCorpoGrupo::Nenhum},
    {{"110190", "evIECTe", TSchemaCTe::schevIECTe}, true, "EP02", {}, TCorpoGrupo::Insucesso},
    {{"110191", "evCancIECTe", TSchemaCTe::schevCancIECTe},
     true,
     "IP02",
     {{"IP03", "nProt", 15, 15, 1, &TDetEvento::nProt, nullptr},
      {"IP04", "nProtIE", 15, 15, 1, &TDetEvento::nProtIE, nullptr}},
     TCorpoGrupo::Nenhum},
    {{"110300", "evVincPgto", TSchemaCTe::schevVincPgto},
     true,
     "EP02",
     {{"EP03", "nProt", 15, 15, 1, &TDetEvento::nProt, nullptr}},
     TCorpoGrupo::Pgto},
    {{"110301", "evCancVincPgto", TSchemaCTe::schevCancVincPgto},
     true,
     "EP02",
     {{"EP03", "nProt", 15, 15, 1, &TDetEvento::nProt, nullptr},
      {"EP04", "nProtVincPgto", 15, 15, 1, &TDetEvento::nProtVincPgto, nullptr}},
     TCorpoGrupo::Nenhum},
    {{"310610", "evCTeAutorizadoMDFe", TSchemaCTe::schErro}, false, "", {}, TCorpoGrupo::Nenhum},
    {{"510630", "evCTeRegPassagemAutoMDFe", TSchemaCTe::schErro},
     false,
     "",
     {},
     TCorpoGrupo::Nenhum},
};

// The result points into the constant table, so it stays valid and must not be freed. Null means
// an unknown code or, with soEnviados, a row the service does not send: 310610 is found with false
// and gives null with true.
const TLinhaGrupo *LinhaDoGrupo(const QString &codigo, bool soEnviados)
{
    // The condition groups as (!soEnviados || l.enviado) ? &l : nullptr. The search ends at the
    // first row with the code, whether or not that row qualifies.
    for (const TLinhaGrupo &l : kGrupos)
        if (codigo == QLatin1StringView(l.grupo.codigo))
            return !soEnviados || l.enviado ? &l : nullptr;
    return nullptr;
}

} // namespace

// On false, grupo keeps whatever the caller had in it, so the result must be checked before it is
// read. On true it receives a copy of the row's entry, whose text pointers refer to string
// literals and need no release.
bool GrupoEventoCTe(const QString &codigo, TGrupoEventoCTe &grupo)
{
    const TLinhaGrupo *l = LinhaDoGrupo(codigo, true);
    if (l)
        grupo = l->grupo;
    return l != nullptr;
}

QString NomeGrupoEventoCTe(const QString &codigo)
{
    const TLinhaGrupo *l = LinhaDoGrupo(codigo, true);
    return l ? QString::fromLatin1(l->grupo.grupo) : QString();
}

// Passing false lets the unsent rows count: 310610 gives "evCTeAutorizadoMDFe" here but an empty
// name from NomeGrupoEventoCTe.
QString NomeGrupoEventoLidoCTe(const QString &codigo)
{
    const TLinhaGrupo *l = LinhaDoGrupo(codigo, false);
    return l ? QString::fromLatin1(l->grupo.grupo) : QString();
}

// The owner is held as a plain pointer and is not deleted by this class.
TEventoCTe::TEventoCTe(TFisCTe *owner) : owner_(owner) {}
TEventoCTe::~TEventoCTe() = default;

std::unique_ptr<TFisXmlWriterOptions> TEventoCTe::CreateOptions()
{
    return std::make_unique<TFisXmlWriterOptions>();
}

void TEventoCTe::Adicionar(TFisXmlNode &pai, TTipoCampoXml tipo, const QString &id,
                           const QString &tag, int min, int max, int ocorrencia,
                           const Variant &valor, const QString &descricao)
{
    // AddNode may return no node, and then nothing is attached; otherwise pai takes ownership.
    // Children are attached in the order of the calls, so moving a call in the methods below moves
    // the element in the message.
    if (auto no = AddNode(tipo, id, tag, min, max, ocorrencia, valor, descricao))
        pai.AttachChild(std::move(no));
}

bool TEventoCTe::GerarXml()
{
    bool ok = false;
    // Must come before any node is built: GerarInfEvento picks the width of the sequence number
    // from VersaoDF, and GerarEPEC picks element names and fields from it.
    VersaoDF = ConverteStrParaVersaoCTe(ok, Versao);
    // An unrecognised Versao makes the content follow the ve200 rules, while the versao and
    // versaoEvento attributes still carry the text of Versao unchanged.
    if (!ok)
        VersaoDF = TVersaoCTe::ve200;
    // Alerts and document belong to the writer and outlive a call, so both are emptied here;
    // otherwise a second call would mix in the results of the first.
    LimparAlertas();
    Document().Clear();

    auto raiz = CreateElement(QStringLiteral("eventoCTe"), NamespaceCTe());
    raiz->PutAttribute(QStringLiteral("versao"), Versao);
    // Only the first event is written: the service sends one event per message.
    TInfEventoCollectionItem &item = *Evento->GetItem(0);
    // Takes the event by non-const reference because GerarInfEvento stores the new Id in it.
    raiz->AttachChild(GerarInfEvento(item.InfEvento));
    // An empty URI means the event has no signature yet, and the message is written unsigned. When
    // present, the signature is a sibling that follows infEvento, not a child of it.
    if (!item.signature.URI.isEmpty())
        raiz->AttachChild(CreateSignature(item.signature));
    Document().SetRoot(std::move(raiz));

    QString texto = Document().SaveToString();
    // The search finds the end mark of the declaration, and adding 2 steps over its two
    // characters, which would otherwise remain at the front of the message. Text without a
    // declaration is left as it is.
    if (texto.startsWith(QStringLiteral("<?xml")))
        texto = texto.mid(texto.indexOf(QStringLiteral("?>")) + 2);
    // This works on the whole text, so literal line breaks inside a field value disappear too, not
    // just those between elements.
    texto.remove(u'\r');
    texto.remove(u'\n');
    XML = texto;
    return true;
}

std::unique_ptr<TFisXmlNode> TEventoCTe::GerarInfEvento(TInfEvento &inf)
{
    // The width is a minimum with zero padding: sequence 1 becomes "001" under ve400 and "01"
    // otherwise, while 100 keeps its three digits in both cases.
    const int digitos = VersaoDF == TVersaoCTe::ve400 ? 3 : 2;
    inf.Id = QStringLiteral("ID") + inf.GetTipoEvento() + RemoverPrefixoChave(inf.chCTe) +
             QStringLiteral("%1").arg(inf.nSeqEvento, digitos, 10, QLatin1Char('0'));
    // 54 is the length with a two-digit sequence: "ID" (2) + event code (6) + key (44) + sequence
    // (2). Under ve400 a complete Id has 55. A short Id only raises an alert; the message is still
    // written with it.
    if (inf.Id.size() < 54)
        AddAlerta(QStringLiteral("HP07"), QStringLiteral("ID"), QString(),
                  QStringLiteral("ID de Evento inválido"));

    auto no = CreateElement(QStringLiteral("infEvento"));
    no->PutAttribute(QStringLiteral("Id"), inf.Id);
    TFisXmlNode &i = *no;
    // Uses the getter, not the field, so an event whose cOrgao was left at 0 is sent with the
    // state code taken from its key.
    Adicionar(i, CT::ctInteiro, QStringLiteral("HP08"), QStringLiteral("cOrgao"), 1, 2, 1,
              Variant(inf.GetcOrgao()));
    Adicionar(i, CT::ctTexto, QStringLiteral("HP09"), QStringLiteral("tpAmb"), 1, 1, 1,
              Variant(ConverteTipoAmbienteParaStr(inf.tpAmb)), S("Identificação do Ambiente"));

    // Strips punctuation but keeps letters, since a CNPJ may contain them. A field holding nothing
    // but punctuation therefore counts as empty, and the author is then taken from the access key.
    QString autor = ExtraiAlfanumericosMaiusculos(inf.CNPJ);
    if (autor.isEmpty())
        autor = ObterCNPJCPFDaChave(inf.chCTe);
    EventoNFe::AdicionarAutorEvento(*this, i, autor);

    Adicionar(i, CT::ctTexto, QStringLiteral("HP12"), QStringLiteral("chCTe"), 44, 44, 1,
              Variant(inf.chCTe), QStringLiteral("Chave do DFe"));
    // This is separate from the length bounds given above: a key of 44 characters can still fail
    // here. Failure adds an alert, and the element already attached stays.
    if (!VerificarChaveAcesso(inf.chCTe))
        AddAlerta(QStringLiteral("HP12"), QStringLiteral("chCTe"), QString(),
                  S("Chave de CT-e inválida"));
    // The offset is chosen by state, so it needs the same resolved code as the cOrgao element; the
    // raw field could still be 0.
    Adicionar(i, CT::ctTexto, QStringLiteral("HP13"), QStringLiteral("dhEvento"), 1, 50, 1,
              Variant(DataHoraComOffset(inf.dhEvento, inf.GetcOrgao())));
    Adicionar(i, CT::ctInteiro, QStringLiteral("HP14"), QStringLiteral("tpEvento"), 6, 6, 1,
              Variant(inf.GetTipoEvento()));
    Adicionar(i, CT::ctInteiro, QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), 1, 2, 1,
              Variant(inf.nSeqEvento));
    i.AttachChild(GerarDetEvento(inf));
    return no;
}

std::unique_ptr<TFisXmlNode> TEventoCTe::GerarDetEvento(const TInfEvento &inf)
{
    auto det = CreateElement(QStringLiteral("detEvento"));
    // Takes the layout from the message, not from inf.versaoEvento, which belongs to the reading
    // side.
    det->PutAttribute(QStringLiteral("versaoEvento"), Versao);

    // A type without a row to send, including an empty code, yields a detEvento that has its
    // attribute but no group. No alert is raised at this point.
    const TLinhaGrupo *linha = LinhaDoGrupo(inf.GetTipoEvento(), true);
    if (!linha)
        return det;
    const TDetEvento &d = inf.detEvento;
    auto no = CreateElement(QString::fromLatin1(linha->grupo.grupo));
    TFisXmlNode &g = *no;
    // The text comes from the fixed table through GetDescEvento; whatever is stored in
    // detEvento.descEvento is not used.
    Adicionar(g, CT::ctTexto, QLatin1StringView(linha->idDescricao), QStringLiteral("descEvento"),
              4, 60, 1, Variant(inf.GetDescEvento()));
    // A null valor selects the fixed text, as for indDesacordoOper, which is "1" whatever the
    // event holds. With a pointer, d.*c.valor reads that field from this event.
    for (const TCampoGrupo &c : linha->campos)
        if (c.tag)
            Adicionar(g, CT::ctTexto, QLatin1StringView(c.id), QLatin1StringView(c.tag), c.min,
                      c.max, c.ocorrencia,
                      Variant(c.valor ? d.*c.valor : QString::fromLatin1(c.fixo)));
    // There is no default case, so a new TCorpoGrupo value needs its own case here; without one,
    // the group would end after its plain children.
    switch (linha->corpo) {
    case TCorpoGrupo::Nenhum:
        break;
    case TCorpoGrupo::CCe:
        GerarCCe(g, d);
        break;
    case TCorpoGrupo::EPEC:
        GerarEPEC(g, d);
        break;
    case TCorpoGrupo::GTV:
        GerarGTV(g, d);
        break;
    case TCorpoGrupo::Entrega:
    // Delivery and failed delivery share one writer because both begin with nProt and end with the
    // infEntrega list; the flag selects the fields in between.
    case TCorpoGrupo::Insucesso:
        GerarEntrega(g, d, linha->corpo == TCorpoGrupo::Insucesso);
        break;
    case TCorpoGrupo::Pgto:
        GerarPgto(g, d);
        break;
    }
    det->AttachChild(std::move(no));
    return det;
}

void TEventoCTe::GerarCCe(TFisXmlNode &g, const TDetEvento &d)
{
    for (const auto &item : d.infCorrecao) {
        auto c = CreateElement(QStringLiteral("infCorrecao"));
        Adicionar(*c, CT::ctTexto, QStringLiteral("EP04"), QStringLiteral("grupoAlterado"), 1, 20,
                  1, Variant(item->grupoAlterado));
        Adicionar(*c, CT::ctTexto, QStringLiteral("EP05"), QStringLiteral("campoAlterado"), 1, 20,
                  1, Variant(item->campoAlterado));
        Adicionar(*c, CT::ctTexto, QStringLiteral("EP06"), QStringLiteral("valorAlterado"), 1, 500,
                  1, Variant(item->valorAlterado));
        Adicionar(*c, CT::ctInteiro, QStringLiteral("EP07"), QStringLiteral("nroItemAlterado"), 2,
                  2, 0, Variant(item->nroItemAlterado));
        g.AttachChild(std::move(c));
    }
    // The alert does not cut the list: 990 corrections pass quietly, while 991 are all written and
    // raise it. It comes after the loop so that it appears once per group.
    if (d.infCorrecao.Count() > 990)
        TagsNFe::AlertarOcorrencias(*this, QStringLiteral("#1"), QStringLiteral("infCorrecao"),
                                    QStringLiteral("990"));
    Adicionar(g, CT::ctTexto, QStringLiteral("HP20a"), QStringLiteral("xCondUso"), 1, 5000, 1,
              Variant(d.xCondUso()));
}

void TEventoCTe::GerarSiglaUF(TFisXmlNode &pai, const QString &id, const QString &tag,
                              const QString &uf, int ocorrencia)
{
    Adicionar(pai, CT::ctTexto, id, tag, 2, 2, ocorrencia, Variant(uf),
              QStringLiteral("Sigla da UF"));
    // With occurrence 0 the list of state codes is not consulted, so an absent optional UF causes
    // no complaint here. The element was handed to Adicionar beforehand, so a wrong code is
    // reported but not removed.
    if (ocorrencia == 1 && !VerificarSiglaUF(uf))
        AddAlerta(id, tag, QStringLiteral("Sigla da UF"), S("Conteúdo inválido"));
}

void TEventoCTe::GerarIE(TFisXmlNode &pai, const QString &id, const QString &ie, const QString &uf)
{
    // Without this return, an absent registration would go on to the check below; instead it gives
    // neither an element nor an alert.
    if (ie.isEmpty())
        return;
    // "ISENTO" has to bypass the digit filter, which would leave nothing of it. Other values lose
    // their punctuation, so "123.456.789" becomes "123456789".
    const QString valor = ie.trimmed() == u"ISENTO" ? ie : SomenteNumeros(ie);
    const QString descricao = S("Inscrição Estadual");
    Adicionar(pai, CT::ctTexto, id, QStringLiteral("IE"), 0, 14, 0, Variant(valor), descricao);
    // The state is needed because the format and check digits of a state registration differ from
    // one state to another.
    if (!VerificarIEDFe(valor, uf))
        AddAlerta(id, QStringLiteral("IE"), descricao, S("Conteúdo inválido"));
}

void TEventoCTe::GerarEPEC(TFisXmlNode &g, const TDetEvento &d)
{
    // Gives the four amounts the same type, bounds and occurrence, so a change here applies to all
    // of them.
    const auto valor = [&](const char *id, const char *tag, const Currency &v, const char *desc) {
        Adicionar(g, CT::ctDecimal2, QLatin1StringView(id), QLatin1StringView(tag), 1, 15, 1,
                  Variant(v.ToDouble()), S(desc));
    };
    Adicionar(g, CT::ctTexto, QStringLiteral("EP04"), QStringLiteral("xJust"), 15, 255, 1,
              Variant(d.xJust));
    valor("EP05", "vICMS", d.vICMS, "Valor do ICMS");
    valor("EP05", "vICMSST", d.vICMSST, "Valor do ICMS");
    valor("EP06", "vTPrest", d.vTPrest, "Valor total da prestação do serviço");
    valor("EP07", "vCarga", d.vCarga, "Valor total da mercadoria");

    // The name of this element depends on the layout. An unrecognised Versao has been mapped to
    // ve200 by GerarXml and therefore gets toma04.
    auto toma = CreateElement(VersaoDF == TVersaoCTe::ve200 ? QStringLiteral("toma04")
                                                            : QStringLiteral("toma4"));
    Adicionar(*toma, CT::ctTexto, QStringLiteral("EP09"), QStringLiteral("toma"), 1, 1, 1,
              Variant(ConverteTomaParaStr(d.toma)), S("Tomador do Serviço"));
    GerarSiglaUF(*toma, QStringLiteral("EP10"), QStringLiteral("UF"), d.UF, 1);
    if (auto doc = AddNodeCNPJCPF(QStringLiteral("EP11"), QStringLiteral("EP12"), d.CNPJCPF))
        toma->AttachChild(std::move(doc));
    // d.UF is the state of the service taker written just above, and the registration is checked
    // against that state, not against UFIni or UFFim.
    GerarIE(*toma, QStringLiteral("EP13"), d.IE, d.UF);
    g.AttachChild(std::move(toma));

    Adicionar(g, CT::ctTexto, QStringLiteral("EP14"), QStringLiteral("modal"), 2, 2, 1,
              Variant(ConverteModalParaStr(d.modal)), QStringLiteral("Tipo de Modal"));
    GerarSiglaUF(g, QStringLiteral("EP15"), QStringLiteral("UFIni"), d.UFIni, 1);
    GerarSiglaUF(g, QStringLiteral("EP16"), QStringLiteral("UFFim"), d.UFFim, 1);
    // Under ve200 the group ends with UFFim; tpCTe and dhEmi belong to the later layouts.
    if (VersaoDF == TVersaoCTe::ve200)
        return;
    // The value is fixed: TDetEvento has no tpCTe field, and an EPEC is written with "0".
    Adicionar(g, CT::ctTexto, QStringLiteral("EP17"), QStringLiteral("tpCTe"), 1, 1, 1,
              Variant(QStringLiteral("0")), QStringLiteral("Tipo do Conhecimento"));
    // The 25 characters are date, time and offset, as in 2024-01-31T10:00:00-03:00 (10 + 1 + 8 +
    // 6). The offset follows the taker's state in d.UF, unlike dhEvento, which uses GetcOrgao.
    Adicionar(g, CT::ctTexto, QStringLiteral("EP18"), QStringLiteral("dhEmi"), 25, 25, 1,
              Variant(DataHoraComOffset(d.dhEmi, ConverteSiglaUFParaCodigo(d.UF))),
              S("Data de emissão"));
}

void TEventoCTe::GerarGTV(TFisXmlNode &g, const TDetEvento &d)
{
    // Writes rem and dest with one routine, since their fields are identical and only the
    // numbering differs.
    const auto parte = [&](const char *nome, const TInfRemDest &p, int base) {
        // Field ids run on from base: with 15 the document gets EP15 or EP16, then come IE as
        // EP17, UF as EP18 and xNome as EP19. With 21 they run from EP21 to EP25, and placa
        // continues at EP26.
        const auto id = [base](int deslocamento) {
            return QStringLiteral("EP%1").arg(base + deslocamento);
        };
        auto e = CreateElement(QLatin1StringView(nome));
        if (auto doc = AddNodeCNPJCPF(id(0), id(1), p.CNPJCPF))
            e->AttachChild(std::move(doc));
        GerarIE(*e, id(2), p.IE, p.UF);
        Adicionar(*e, CT::ctTexto, id(3), QStringLiteral("UF"), 2, 2, 1, Variant(p.UF));
        Adicionar(*e, CT::ctTexto, id(4), QStringLiteral("xNome"), 2, 60, 1, Variant(p.xNome));
        return e;
    };
    for (const auto &item : d.infGTV) {
        const TInfGTVCollectionItem &v = *item;
        auto e = CreateElement(QStringLiteral("infGTV"));
        TFisXmlNode &n = *e;
        Adicionar(n, CT::ctTexto, QStringLiteral("EP04"), QStringLiteral("nDoc"), 20, 20, 1,
                  Variant(v.nDoc));
        Adicionar(n, CT::ctTexto, QStringLiteral("EP05"), QStringLiteral("id"), 20, 20, 1,
                  Variant(v.id));
        Adicionar(n, CT::ctTexto, QStringLiteral("EP06"), QStringLiteral("serie"), 3, 3, 0,
                  Variant(v.serie));
        Adicionar(n, CT::ctTexto, QStringLiteral("EP07"), QStringLiteral("subserie"), 3, 3, 0,
                  Variant(v.subserie));
        Adicionar(n, CT::ctData, QStringLiteral("EP08"), QStringLiteral("dEmi"), 10, 10, 1,
                  Variant(v.dEmi));
        Adicionar(n, CT::ctInteiro, QStringLiteral("EP09"), QStringLiteral("nDV"), 1, 1, 1,
                  Variant(v.nDV));
        Adicionar(n, CT::ctDecimal4, QStringLiteral("EP10"), QStringLiteral("qCarga"), 1, 15, 1,
                  Variant(v.qCarga.ToDouble()));
        // The species belong to the GTV being written and stand between qCarga and rem. An empty
        // list leaves no trace in the message.
        for (const auto &especie : v.infEspecie) {
            auto s = CreateElement(QStringLiteral("infEspecie"));
            Adicionar(*s, CT::ctTexto, QStringLiteral("EP12"), QStringLiteral("tpEspecie"), 1, 1, 1,
                      Variant(ConverteTpEspecieParaStr(especie->tpEspecie)));
            Adicionar(*s, CT::ctDecimal2, QStringLiteral("EP13"), QStringLiteral("vEspecie"), 1, 15,
                      0, Variant(especie->vEspecie.ToDouble()));
            n.AttachChild(std::move(s));
        }
        n.AttachChild(parte("rem", v.rem, 15));
        n.AttachChild(parte("dest", v.dest, 21));
        Adicionar(n, CT::ctTexto, QStringLiteral("EP26"), QStringLiteral("placa"), 7, 7, 0,
                  Variant(v.placa));
        Adicionar(n, CT::ctTexto, QStringLiteral("EP27"), QStringLiteral("UF"), 2, 2, 0,
                  Variant(v.UF));
        Adicionar(n, CT::ctTexto, QStringLiteral("EP28"), QStringLiteral("RNTRC"), 6, 8, 0,
                  Variant(v.RNTRC));
        g.AttachChild(std::move(e));
    }
    // As with corrections, items beyond 990 are still written, and a single alert reports the
    // excess.
    if (d.infGTV.Count() > 990)
        TagsNFe::AlertarOcorrencias(*this, QStringLiteral("#1"), QStringLiteral("infGTV"),
                                    QStringLiteral("990"));
}

void TEventoCTe::GerarEntrega(TFisXmlNode &g, const TDetEvento &d, bool insucesso)
{
    // One state code serves all the date offsets of this group, so d.UF must be filled even though
    // the group has no UF element.
    const int uf = ConverteSiglaUFParaCodigo(d.UF);
    const QString emissao = S("Data de emissão");
    const auto texto = [&](const char *id, const char *tag, int min, int max, int ocorrencia,
                           const QString &valor, const QString &descricao = QString()) {
        Adicionar(g, CT::ctTexto, QLatin1StringView(id), QLatin1StringView(tag), min, max,
                  ocorrencia, Variant(valor), descricao);
    };
    // The two limits differ by one integer digit. With six decimals, -33.868800 takes 10
    // characters, enough for a latitude, while -151.209300 takes 11.
    const auto coordenada = [&](const char *id, const char *tag, int max, double valor) {
        Adicionar(g, CT::ctDecimal6, QLatin1StringView(id), QLatin1StringView(tag), 1, max, 0,
                  Variant(valor));
    };
    texto("EP03", "nProt", 15, 15, 1, d.nProt);
    // Field ids are not in numeric order: dhEntrega (EP05) precedes nDoc (EP04), and in the other
    // branch dhTentativaEntrega precedes nTentativa. The sequence of calls sets the position, so
    // sorting them by id would change the message.
    if (!insucesso) {
        texto("EP05", "dhEntrega", 25, 25, 1, DataHoraComOffset(d.dhEntrega, uf), emissao);
        texto("EP04", "nDoc", 2, 20, 1, d.nDoc);
        texto("EP06", "xNome", 2, 60, 1, d.xNome);
        coordenada("EP07", "latitude", 10, d.latitude);
        coordenada("EP08", "longitude", 11, d.longitude);
        texto("EP09", "hashEntrega", 28, 28, 1, d.hashEntrega);
        texto("EP10", "dhHashEntrega", 25, 25, 1, DataHoraComOffset(d.dhHashEntrega, uf), emissao);
    } else {
        texto("EP05", "dhTentativaEntrega", 25, 25, 1, DataHoraComOffset(d.dhTentativaEntrega, uf),
              emissao);
        Adicionar(g, CT::ctInteiro, QStringLiteral("EP04"), QStringLiteral("nTentativa"), 3, 3, 0,
                  Variant(d.nTentativa));
        texto("EP06", "tpMotivo", 1, 1, 1, ConverteTpMotivoParaStr(d.tpMotivo));
        // The justification accompanies this reason alone. For another tpMotivo, text stored in
        // xJustMotivo stays in the event and is not sent.
        if (d.tpMotivo == TtpMotivo::tpMotivo4)
            texto("EP07", "xJustMotivo", 25, 250, 0, d.xJustMotivo);
        coordenada("EP08", "latitude", 10, d.latitude);
        coordenada("EP09", "longitude", 11, d.longitude);
        // Hash and hash date are passed with occurrence 0 here, whereas their counterparts for a
        // completed delivery use 1.
        texto("EP10", "hashTentativaEntrega", 28, 28, 0, d.hashTentativaEntrega);
        texto("EP11", "dhHashTentativaEntrega", 25, 25, 0,
              DataHoraComOffset(d.dhHashTentativaEntrega, uf));
    }
    // Stands outside the branches because the list of NF-e closes both groups.
    GerarEntregas(g, d);
}

void TEventoCTe::GerarEntregas(TFisXmlNode &g, const TDetEvento &d)
{
    for (const auto &item : d.infEntrega) {
        auto e = CreateElement(QStringLiteral("infEntrega"));
        Adicionar(*e, CT::ctTexto, QStringLiteral("EP12"), QStringLiteral("chNFe"), 44, 44, 1,
                  Variant(item->chNFe));
        g.AttachChild(std::move(e));
    }
    // 2000 entries raise nothing; 2001 raise one alert and are all written.
    if (d.infEntrega.Count() > 2000)
        TagsNFe::AlertarOcorrencias(*this, QStringLiteral("#1"), QStringLiteral("infEntrega"),
                                    QStringLiteral("2000"));
}

void TEventoCTe::GerarPgto(TFisXmlNode &g, const TDetEvento &d)
{
    auto p = CreateElement(QStringLiteral("pgto"));
    // Attributes do not go through Adicionar, so neither of them gets its length bounds. An nPag
    // that was never set is written as "0".
    p->PutAttribute(QStringLiteral("nPag"), QString::number(d.pgto.nPag));
    p->PutAttribute(QStringLiteral("idTransacao"), d.pgto.idTransacao);
    Adicionar(*p, CT::ctTexto, QStringLiteral("#44"), QStringLiteral("tpMeioPgto"), 2, 2, 1,
              Variant(d.pgto.tpMeioPgto), QStringLiteral("Meio de pagamento utilizado"));
    // Punctuation is removed before the length is judged, so a formatted CNPJ still fits the 14
    // characters; letters survive and are put in upper case.
    Adicionar(*p, CT::ctTexto, QStringLiteral("#44"), QStringLiteral("CNPJReceb"), 14, 14, 1,
              Variant(ExtraiAlfanumericosMaiusculos(d.pgto.CNPJReceb)),
              QStringLiteral("CNPJ do recebedor do pagamento"));
    // The caller must store the eight-character base itself: a full CNPJ is not shortened here and
    // would exceed the maximum.
    Adicionar(*p, CT::ctTexto, QStringLiteral("#44"), QStringLiteral("CNPJBasePSP"), 8, 8, 1,
              Variant(ExtraiAlfanumericosMaiusculos(d.pgto.CNPJBasePSP)),
              S("CNPJ base da instituição financeira"));
    g.AttachChild(std::move(p));
}

} // namespace fiscte
