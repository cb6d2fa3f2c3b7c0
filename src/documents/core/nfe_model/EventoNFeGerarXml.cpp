// TEventoNFe: the envEvento request of the NF-e event reception service.

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/core/nfe_model/EventoNFe.h"

namespace EventoNFe {

namespace {

// Builds the XML of an event batch as a node tree and saves it as text without line breaks.
// GerarXml clears the document, makes the envEvento root and adds one evento per collection item
// through GerarEvento, which sets the event's Id before GerarInfEvento reads it. GerarInfEvento
// writes the fields common to the event types, then GerarDetEvento picks the detail by type:
// classic events go to GerarDetalheClassico, tax-reform events to GerarDetalheIBSCBS. Content that
// fails a check does not stop the run: it is written and an alert is added. The alerts, the
// document and the options are shared by the whole run.
const QString NamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

using TT = TTipoEventoDFe;
using CT = TTipoCampoXml;

// GerarAutor asks this twice: these four types keep the full 14-digit field of the key as the
// author's document, and they are left out of the shortening for series 910 to 969.
bool EhManifestacao(TT tipo)
{
    return tipo == TT::tevManifDestConfirmacao || tipo == TT::tevManifDestCiencia ||
           tipo == TT::tevManifDestDesconhecimento || tipo == TT::tevManifDestOperNaoRealizada;
}

// The types whose fixed texts carry accents: accent removal is switched off for them.
bool MantemAcentos(TT tipo)
{
    // EhIBSCBS is derived from this list. A type added here also counts as a tax-reform type
    // unless it is excluded there, and it then needs a case in GerarDetalheIBSCBS.
    switch (tipo) {
    case TT::tevAtorInteressadoNFe:
    case TT::tevCancConcFinanceira:
    case TT::tevPagIntegLibCredPresAdq:
    case TT::tevImporALCZFM:
    case TT::tevPerecPerdaRouboFurtoTranspContratFornec:
    case TT::tevFornecNaoRealizPagAntec:
    case TT::tevSolicApropCredPres:
    case TT::tevDestItemConsPessoal:
    case TT::tevPerecPerdaRouboFurtoTranspContratAqu:
    case TT::tevAceiteDebitoApuracaoNotaCredito:
    case TT::tevImobilizacaoItem:
    case TT::tevSolicApropCredCombustivel:
    case TT::tevSolicApropCredBensServicos:
    case TT::tevManifPedTransfCredIBSSucessao:
    case TT::tevManifPedTransfCredCBSSucessao:
    case TT::tevAtualizacaoDataPrevisaoEntrega:
        return true;
    default:
        return false;
    }
}

// The set is found by subtraction: the sixteen types of MantemAcentos less three classic ones
// leave thirteen, and these are the thirteen that have a case in GerarDetalheIBSCBS.
bool EhIBSCBS(TT tipo)
{
    return MantemAcentos(tipo) && tipo != TT::tevAtorInteressadoNFe &&
           tipo != TT::tevCancConcFinanceira && tipo != TT::tevAtualizacaoDataPrevisaoEntrega;
}

// Turns the letters of a state into its number by trying the codes 11 to 53 in turn until one
// converts to the same letters. The input is trimmed and put in upper case first, so " sp " is
// compared as "SP". The result is 0 when no code matches.
int CodigoDaSiglaUF(const QString &sigla)
{
    for (int codigo = 11; codigo <= 53; ++codigo) {
        if (ConverteCodigoUFParaSigla(codigo) == sigla.trimmed().toUpper())
            return codigo;
    }
    return 0;
}

QString MensagemOcorrencias(int maximo)
{
    return QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ") +
           QString::number(maximo);
}

} // namespace

// Only the length chooses the element: 14 characters give CNPJ under HP10, and every other length,
// an empty text included, gives CPF under HP11 with a fixed size of 11. Callers must therefore
// pass bare digits, since a punctuated CNPJ would be longer than 14 and end up as a CPF.
void AdicionarAutorEvento(TFisXmlWriter &w, TFisXmlNode &pai, const QString &documento)
{
    const bool cnpj = documento.size() == 14;
    const QString id = cnpj ? QStringLiteral("HP10") : QStringLiteral("HP11");
    const QString tag = cnpj ? QStringLiteral("CNPJ") : QStringLiteral("CPF");
    const QString descricao = cnpj ? QStringLiteral("CNPJ(MF)") : QStringLiteral("CPF");
    const int tamanho = cnpj ? 14 : 11;
    // AddNode may hand back no node, and then nothing is attached. Otherwise the parent takes over
    // the ownership.
    if (auto no = w.AddNode(TTipoCampoXml::ctTexto, id, tag, tamanho, tamanho, 1,
                            Variant(documento), descricao))
        pai.AttachChild(std::move(no));
    // The check runs whether or not a node was attached, so a document that fails it can stand in
    // the XML and be reported at the same time.
    if (cnpj ? !VerificarCNPJDFe(documento) : !VerificarCPFDFe(documento))
        w.AddAlerta(id, tag, descricao, QStringLiteral("Conteúdo inválido"));
}

TEventoNFe::TEventoNFe() = default;
TEventoNFe::~TEventoNFe() = default;

// Events have no settings of their own, so the plain writer options are handed over, owned by
// whoever receives them.
std::unique_ptr<TFisXmlWriterOptions> TEventoNFe::CreateOptions()
{
    return std::make_unique<TFisXmlWriterOptions>();
}

// Joins the two steps that nearly every field needs: make the node, then move it into its parent.
// When AddNode gives no node the parent stays as it was. The order of these calls sets the order
// of the elements, so moving a call moves the element in the XML.
void TEventoNFe::Adicionar(TFisXmlNode &pai, TTipoCampoXml tipo, const QString &id,
                           const QString &tag, int min, int max, int ocorrencia,
                           const Variant &valor, const QString &descricao)
{
    if (auto no = AddNode(tipo, id, tag, min, max, ocorrencia, valor, descricao))
        pai.AttachChild(std::move(no));
}

// Only reports; the elements are already in the tree and stay there. The limit itself is allowed:
// with a maximum of 20, 20 events pass and 21 add the alert.
void TEventoNFe::AlertaOcorrencias(const QString &tag, int quantidade, int maximo)
{
    if (quantidade > maximo)
        AddAlerta(QStringLiteral("#1"), tag, QString(), MensagemOcorrencias(maximo));
}

// The result is true even when alerts were added, so a caller has to read the alerts to learn
// about invalid content. The text is left in XML, and each event's Id is left in its own item.
bool TEventoNFe::GerarXml()
{
    // A fresh document: the alerts and the tree of an earlier run are gone; the options stay.
    LimparAlertas();
    Document().Clear();

    auto raiz = CreateElement(QStringLiteral("envEvento"), NamespaceNFe);
    raiz->PutAttribute(QStringLiteral("versao"), Versao);
    Adicionar(*raiz, CT::ctInteiro64, QStringLiteral("#1"), QStringLiteral("idLote"), 1, 15, 1,
              Variant(idLote), QStringLiteral("Numero do Lote"));
    // Not a read-only pass: GerarEvento stores the computed Id in the item, replacing whatever was
    // there.
    for (int i = 0; i < Evento->Count(); ++i)
        raiz->AttachChild(GerarEvento(*Evento->Items(i)));
    AlertaOcorrencias(QStringLiteral("evento"), Evento->Count(), 20);
    Document().SetRoot(std::move(raiz));

    // The text is reduced to a single line after saving, so literal line breaks are removed
    // wherever the saved text has them, inside a field's value as well as between elements. XML
    // must be set from this reduced text, not from the raw result.
    QString texto = Document().SaveToString();
    texto.remove(u'\r');
    texto.remove(u'\n');
    XML = texto;
    return true;
}

// The Id is made of "ID" (2), the event type (6), the access key without its prefix (44) and the
// sequence number (2), which makes 54 characters. The sequence is padded with a zero on the left,
// so 1 becomes "01". It is stored in the event first because GerarInfEvento takes the attribute
// from there.
std::unique_ptr<TFisXmlNode> TEventoNFe::GerarEvento(TInfEventoCollectionItem &item)
{
    TInfEvento &inf = *item.InfEvento;
    inf.Id = QStringLiteral("ID") + inf.GetTipoEvento() + RemoverPrefixoChave(inf.chNFe) +
             QStringLiteral("%1").arg(inf.nSeqEvento, 2, 10, QLatin1Char('0'));
    // A key or a type code with characters missing shows up here as a total under 54. With a
    // 43-digit key, for instance, the Id has 53 characters and the alert is added.
    if (inf.Id.size() < 54)
        AddAlerta(QStringLiteral("HP07"), QStringLiteral("ID"), QString(),
                  QStringLiteral("ID de Evento inválido"));

    auto evento = CreateElement(QStringLiteral("evento"), NamespaceNFe);
    evento->PutAttribute(QStringLiteral("versao"), Versao);
    evento->AttachChild(GerarInfEvento(inf));
    // Nothing is signed here. A signature already held by the item is copied into the tree after
    // infEvento, and a filled URI is the sign that there is one.
    if (!item.signature->URI.isEmpty())
        evento->AttachChild(CreateSignature(*item.signature));
    return evento;
}

// Expects inf.Id to be set already, as GerarEvento does. The fields up to verEvento are written
// for every event; for a type that GerarDetEvento does not know, infEvento simply ends there.
std::unique_ptr<TFisXmlNode> TEventoNFe::GerarInfEvento(TInfEvento &inf)
{
    auto no = CreateElement(QStringLiteral("infEvento"));
    no->PutAttribute(QStringLiteral("Id"), inf.Id);
    TFisXmlNode &i = *no;
    Adicionar(i, CT::ctInteiro, QStringLiteral("HP08"), QStringLiteral("cOrgao"), 1, 2, 1,
              Variant(inf.GetcOrgao()));
    Adicionar(i, CT::ctTexto, QStringLiteral("HP09"), QStringLiteral("tpAmb"), 1, 1, 1,
              Variant(TipoAmbienteToStr(inf.tpAmb)), QStringLiteral("Identificação do Ambiente"));
    GerarAutor(i, inf);
    Adicionar(i, CT::ctTexto, QStringLiteral("HP12"), QStringLiteral("chNFe"), 44, 44, 1,
              Variant(inf.chNFe), QStringLiteral("Chave do DFe"));
    // The key has just been written, so this check reports it but does not keep it out of the XML.
    if (!VerificarChaveAcesso(inf.chNFe))
        AddAlerta(QStringLiteral("HP12"), QStringLiteral("chNFe"), QString(),
                  QStringLiteral("Chave de NF-e inválida"));
    // The national bodies (90, 91) keep the Federal District's time.
    const int orgao = inf.GetcOrgao();
    // DataHoraComOffset needs a state code. 53 is the code of the Federal District, and any other
    // body number is used as the state code itself, so 35 stays 35.
    const int ufEvento = orgao == 90 || orgao == 91 ? 53 : orgao;
    Adicionar(i, CT::ctTexto, QStringLiteral("HP13"), QStringLiteral("dhEvento"), 1, 50, 1,
              Variant(DataHoraComOffset(inf.dhEvento, ufEvento)));
    Adicionar(i, CT::ctInteiro, QStringLiteral("HP14"), QStringLiteral("tpEvento"), 6, 6, 1,
              Variant(inf.GetTipoEvento()));
    Adicionar(i, CT::ctInteiro, QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), 1, 2, 1,
              Variant(inf.nSeqEvento));
    Adicionar(i, CT::ctTexto, QStringLiteral("HP16"), QStringLiteral("verEvento"), 1, 4, 1,
              Variant(Versao));

    // Has to come before GerarDetEvento, because the nodes that hold the accented fixed texts are
    // made there.
    if (MantemAcentos(inf.tpEvento))
        Opcoes().RetirarAcentos = false;
    if (auto det = GerarDetEvento(inf))
        i.AttachChild(std::move(det));
    return no;
}

// Finds who signs the event. The CNPJ field of the event comes first, reduced to its digits, and
// the document inside the access key is used only when that field has no digits. The length of the
// final text then decides between CNPJ and CPF in AdicionarAutorEvento.
void TEventoNFe::GerarAutor(TFisXmlNode &pai, const TInfEvento &inf)
{
    QString documento = SomenteNumeros(inf.CNPJ);
    if (documento.isEmpty()) {
        documento = ObterCNPJCPFDaChave(inf.chNFe);
        // A manifestation keeps the whole CNPJ field of the key, also when it holds a CPF.
        if (documento.size() == 11 && EhManifestacao(inf.tpEvento))
            documento = RemoverPrefixoChave(inf.chNFe).mid(6, 14);
    }
    // The series is read from the key even when the document came from the event's own field. Both
    // ends count, so 910 and 969 are included. Dropping the first three of 14 digits leaves 11,
    // the length of a CPF, and the author is then written as a CPF. A document that already has 11
    // digits is not touched.
    const int serie = ObterSerieDaChave(inf.chNFe);
    if (documento.size() == 14 && serie >= 910 && serie <= 969 && !EhManifestacao(inf.tpEvento))
        documento = documento.mid(3);

    AdicionarAutorEvento(*this, pai, documento);
}

// The cases list the classic types that have a detail, and the default lets the tax-reform types
// through. Any other type returns null, and the caller then adds no detEvento. A new classic type
// needs an entry here as well as a case in GerarDetalheClassico, or its fields are never reached.
std::unique_ptr<TFisXmlNode> TEventoNFe::GerarDetEvento(const TInfEvento &inf)
{
    switch (inf.tpEvento) {
    case TT::tevCCe:
    case TT::tevCancelamento:
    case TT::tevManifDestConfirmacao:
    case TT::tevManifDestCiencia:
    case TT::tevManifDestDesconhecimento:
    case TT::tevManifDestOperNaoRealizada:
    case TT::tevEPECNFe:
    case TT::tevPedProrrog1:
    case TT::tevPedProrrog2:
    case TT::tevCanPedProrrog1:
    case TT::tevCanPedProrrog2:
    case TT::tevCancelamentoPorSubstituicao:
    case TT::tevComprEntregaNFe:
    case TT::tevCancComprEntregaNFe:
    case TT::tevAtorInteressadoNFe:
    case TT::tevInsucessoEntregaNFe:
    case TT::tevCancInsucessoEntregaNFe:
    case TT::tevConcFinanceira:
    case TT::tevCancConcFinanceira:
    case TT::tevCancGenerico:
    case TT::tevAtualizacaoDataPrevisaoEntrega:
        break;
    default:
        if (!EhIBSCBS(inf.tpEvento))
            return nullptr;
    }

    auto no = CreateElement(QStringLiteral("detEvento"));
    no->PutAttribute(QStringLiteral("versao"), Versao);
    const TT tipo = inf.tpEvento;
    // Affects only the field id given to the writer for the description, P19 or HP19. The element
    // is descEvento in both cases.
    const bool idP = tipo == TT::tevConcFinanceira || tipo == TT::tevCancConcFinanceira ||
                     tipo == TT::tevAtualizacaoDataPrevisaoEntrega || EhIBSCBS(tipo);
    // The fixed descriptions longer than 60 characters (tax-reform types) are their own limit.
    const QString descricao = inf.GetDescEvento();
    // A description of 80 characters gets a maximum of 80, while one of 30 keeps the maximum of
    // 60, so the upper limit never rejects a fixed text.
    Adicionar(*no, CT::ctTexto, idP ? QStringLiteral("P19") : QStringLiteral("HP19"),
              QStringLiteral("descEvento"), 4, qMax(60, int(descricao.size())), 1,
              Variant(descricao));
    if (EhIBSCBS(tipo))
        GerarDetalheIBSCBS(*no, inf);
    else
        GerarDetalheClassico(*no, inf);
    return no;
}

// Each case writes its fields in the order of the layout for that type. The same element often has
// another id in another type, which is why the ids are passed along with each call instead of
// being tied to the tag.
void TEventoNFe::GerarDetalheClassico(TFisXmlNode &det, const TInfEvento &inf)
{
    const TDetEvento &d = *inf.detEvento;
    // The id and the tag are read as Latin-1, so they have to stay plain ASCII; the description is
    // a QString and can carry accents. The lambda holds references to det and is meant for use
    // within this call only.
    const auto texto = [&](const char *id, const char *tag, int min, int max, int ocorrencia,
                           const QString &valor, const QString &descricao = QString()) {
        Adicionar(det, CT::ctTexto, QLatin1StringView(id), QLatin1StringView(tag), min, max,
                  ocorrencia, Variant(valor), descricao);
    };
    const auto orgaoAutor = [&](const char *id) {
        Adicionar(det, CT::ctInteiro, QLatin1StringView(id), QStringLiteral("cOrgaoAutor"), 1, 2, 1,
                  Variant(d.cOrgaoAutor));
    };
    // The value of tpAutor for the types where it is fixed. The interested-party event and the
    // delivery-forecast event take it from the event data instead.
    const QString um = QStringLiteral("1");

    switch (inf.tpEvento) {
    case TT::tevCCe:
        texto("HP20", "xCorrecao", 15, 1000, 1, d.xCorrecao);
        texto("HP20a", "xCondUso", 1, 5000, 1, d.xCondUso());
        break;
    case TT::tevCancelamento:
        texto("HP20", "nProt", 15, 17, 1, d.nProt);
        texto("HP21", "xJust", 15, 255, 1, d.xJust);
        break;
    case TT::tevManifDestDesconhecimento:
        // The same text and limits as in the next case, but with occurrence 0 instead of 1.
        texto("HP20", "xJust", 15, 255, 0, d.xJust);
        break;
    case TT::tevManifDestOperNaoRealizada:
        texto("HP20", "xJust", 15, 255, 1, d.xJust);
        break;
    case TT::tevEPECNFe:
        GerarEPEC(det, inf);
        break;
    case TT::tevPedProrrog1:
    case TT::tevPedProrrog2:
        texto("HP20", "nProt", 15, 17, 1, d.nProt);
        // Each requested item becomes its own group, with the item number as an attribute and the
        // quantity as a child. Every item is written before the count is compared with 990.
        for (int i = 0; i < d.itemPedido->Count(); ++i) {
            const TitemPedidoCollectionItem &item = *d.itemPedido->Items(i);
            auto grupo = CreateElement(QStringLiteral("itemPedido"));
            grupo->PutAttribute(QStringLiteral("numItem"), QString::number(item.numItem));
            Adicionar(*grupo, CT::ctDecimal2, QStringLiteral("HP22"), QStringLiteral("qtdeItem"), 1,
                      15, 1, Variant(item.qtdeItem.ToDouble()));
            det.AttachChild(std::move(grupo));
        }
        AlertaOcorrencias(QStringLiteral("itemPedido"), d.itemPedido->Count(), 990);
        break;
    case TT::tevCanPedProrrog1:
    case TT::tevCanPedProrrog2:
        // The fixed length of 54 is that of an event Id as GerarEvento builds it: 2 + 6 + 44 + 2.
        texto("HP20", "idPedidoCancelado", 54, 54, 1, d.idPedidoCancelado);
        texto("HP21", "nProt", 15, 17, 1, d.nProt);
        break;
    case TT::tevCancelamentoPorSubstituicao:
        orgaoAutor("HP20");
        texto("HP21", "tpAutor", 1, 1, 1, um);
        texto("HP22", "verAplic", 1, 20, 1, d.verAplic);
        texto("HP23", "nProt", 15, 17, 1, d.nProt);
        texto("HP24", "xJust", 15, 255, 1, d.xJust);
        texto("HP25", "chNFeRef", 44, 44, 1, d.chNFeRef, QStringLiteral("Chave do DFe"));
        // This is a second key, apart from the event's own key that GerarInfEvento checks, so one
        // event can raise an alert for each.
        if (!VerificarChaveAcesso(d.chNFeRef))
            AddAlerta(QStringLiteral("HP31"), QStringLiteral("chNFeRef"), QString(),
                      QStringLiteral("Chave de NF-e Refenciada inválida"));
        break;
    case TT::tevComprEntregaNFe:
        orgaoAutor("HP20");
        texto("HP21", "tpAutor", 1, 1, 1, um);
        texto("HP22", "verAplic", 1, 20, 1, d.verAplic);
        // A time with its offset, such as 2024-01-31T10:20:30-03:00, has exactly 25 characters: 10
        // for the date, 1 for the T, 8 for the time and 6 for the offset. The author's body number
        // serves as the state code for the offset.
        texto("HP23", "dhEntrega", 25, 25, 1, DataHoraComOffset(d.dhEntrega, d.cOrgaoAutor),
              QStringLiteral("Data de emissão"));
        texto("HP24", "nDoc", 2, 20, 1, d.nDoc);
        texto("HP25", "xNome", 2, 60, 1, d.xNome);
        // With six decimals a latitude such as -23.550520 takes 10 characters. A longitude may
        // have three digits before the point, as in -180.000000, and so gets 11.
        Adicionar(det, CT::ctDecimal6, QStringLiteral("HP26"), QStringLiteral("latGPS"), 1, 10, 0,
                  Variant(d.latGPS));
        Adicionar(det, CT::ctDecimal6, QStringLiteral("HP27"), QStringLiteral("longGPS"), 1, 11, 0,
                  Variant(d.longGPS));
        texto("HP28", "hashComprovante", 28, 28, 1, d.hashComprovante);
        texto("HP29", "dhHashComprovante", 25, 25, 1,
              DataHoraComOffset(d.dhHashComprovante, d.cOrgaoAutor),
              QStringLiteral("Data de emissão"));
        break;
    case TT::tevCancComprEntregaNFe:
        orgaoAutor("HP20");
        texto("HP21", "tpAutor", 1, 1, 1, um);
        texto("HP22", "verAplic", 1, 20, 1, d.verAplic);
        texto("HP23", "nProtEvento", 15, 17, 1, d.nProtEvento);
        break;
    case TT::tevAtorInteressadoNFe:
        orgaoAutor("HP20");
        texto("HP21", "tpAutor", 1, 1, 1, ConverteTpAutorParaStr(d.tpAutor));
        texto("HP22", "verAplic", 1, 20, 1, d.verAplic);
        // Every entry is written, though the limit checked after the loop is one: a second entry
        // stays in the XML and adds the alert. AddNodeCNPJCPF receives both ids, HP24 and HP25,
        // and the group is attached even if it returns no node.
        for (int i = 0; i < d.autXML->Count(); ++i) {
            auto grupo = CreateElement(QStringLiteral("autXML"));
            if (auto doc = AddNodeCNPJCPF(QStringLiteral("HP24"), QStringLiteral("HP25"),
                                          d.autXML->Items(i)->CNPJCPF, true, true))
                grupo->AttachChild(std::move(doc));
            det.AttachChild(std::move(grupo));
        }
        AlertaOcorrencias(QStringLiteral("autXML"), d.autXML->Count(), 1);
        texto("HP27", "tpAutorizacao", 1, 1, 0, ConverteTpAutorizacaoParaStr(d.tpAutorizacao));
        // The condition text goes with this one authorization value and is left out for any other.
        // Its accented words are the reason this type stands in MantemAcentos.
        if (d.tpAutorizacao == TtpAutorizacao::tpAutorizacao1)
            texto("HP28", "xCondUso", 1, 255, 1,
                  QStringLiteral("O emitente ou destinatário da NF-e, declara que permite o "
                                 "transportador declarado no campo CNPJ/CPF deste evento a "
                                 "autorizar os transportadores subcontratados ou redespachados a "
                                 "terem acesso ao download da NF-e"));
        break;
    case TT::tevInsucessoEntregaNFe: {
        // The state comes as letters here, while the time offset needs its number. Both times of
        // this event use this code, not cOrgaoAutor as the delivery proof does.
        const int uf = CodigoDaSiglaUF(d.UF);
        orgaoAutor("P20");
        texto("P21", "verAplic", 1, 20, 1, d.verAplic);
        texto("P30", "dhTentativaEntrega", 1, 50, 1, DataHoraComOffset(d.dhTentativaEntrega, uf));
        Adicionar(det, CT::ctInteiro, QStringLiteral("P31"), QStringLiteral("nTentativa"), 3, 3, 0,
                  Variant(d.nTentativa));
        texto("P32", "tpMotivo", 1, 1, 1, ConverteTpMotivoParaStr(d.tpMotivo));
        // The free justification belongs to reason 4 alone; for the other reasons a filled
        // xJustMotivo is not written.
        if (d.tpMotivo == TtpMotivo::tpMotivo4)
            texto("P33", "xJustMotivo", 25, 250, 0, d.xJustMotivo);
        Adicionar(det, CT::ctDecimal6, QStringLiteral("P34"), QStringLiteral("latGPS"), 1, 10, 0,
                  Variant(d.latGPS));
        Adicionar(det, CT::ctDecimal6, QStringLiteral("P35"), QStringLiteral("longGPS"), 1, 11, 0,
                  Variant(d.longGPS));
        // A SHA-1 in Base64 has 28 characters, as the delivery proof's hash.
        texto("P36", "hashTentativaEntrega", 28, 28, 1, d.hashTentativaEntrega);
        texto("P37", "dhHashTentativaEntrega", 25, 25, 0,
              DataHoraComOffset(d.dhHashTentativaEntrega, uf));
        break;
    }
    case TT::tevCancInsucessoEntregaNFe:
        orgaoAutor("P20");
        texto("P21", "verAplic", 1, 20, 1, d.verAplic);
        texto("HP23", "nProtEvento", 15, 17, 1, d.nProtEvento);
        break;
    // This event and its cancellation carry neither cOrgaoAutor nor tpAutor; verAplic follows the
    // description directly.
    case TT::tevConcFinanceira:
        texto("P20", "verAplic", 1, 20, 1, d.verAplic);
        GerarDetPag(det, d);
        break;
    case TT::tevCancConcFinanceira:
        texto("P22", "verAplic", 1, 20, 1, d.verAplic);
        texto("P23", "nProtEvento", 15, 17, 1, d.nProtEvento);
        break;
    case TT::tevCancGenerico:
        orgaoAutor("HP20");
        texto("P21", "verAplic", 1, 20, 1, d.verAplic);
        texto("HP22", "tpEventoAut", 6, 6, 1, d.tpEventoAut);
        texto("HP23", "nProtEvento", 15, 17, 1, d.nProtEvento);
        break;
    case TT::tevAtualizacaoDataPrevisaoEntrega:
        orgaoAutor("P20");
        texto("P21", "tpAutor", 1, 1, 1, ConverteTpAutorParaStr(d.tpAutor));
        texto("P22", "verAplic", 1, 20, 1, d.verAplic);
        // The date is written with its hyphens: ten characters.
        Adicionar(det, CT::ctData, QStringLiteral("P23"), QStringLiteral("dPrevEntrega"), 10, 10, 1,
                  Variant(d.dPrevEntrega));
        break;
    default: // the two manifestations that carry only their description
        break;
    }
}

// Writes one of two layouts after the shared head, chosen by the model in the event's key. For
// model 55 the recipient group is always present and holds its IE and the totals, vST included.
// For any other model the recipient is optional and has no IE, and the totals stand directly in
// detEvento without vST.
void TEventoNFe::GerarEPEC(TFisXmlNode &det, const TInfEvento &inf)
{
    const TDetEvento &d = *inf.detEvento;
    Adicionar(det, CT::ctInteiro, QStringLiteral("HP20"), QStringLiteral("cOrgaoAutor"), 1, 2, 1,
              Variant(d.cOrgaoAutor));
    Adicionar(det, CT::ctTexto, QStringLiteral("HP21"), QStringLiteral("tpAutor"), 1, 1, 1,
              Variant(QStringLiteral("1")));
    Adicionar(det, CT::ctTexto, QStringLiteral("HP22"), QStringLiteral("verAplic"), 1, 20, 1,
              Variant(d.verAplic));
    Adicionar(det, CT::ctTexto, QStringLiteral("HP23"), QStringLiteral("dhEmi"), 1, 50, 1,
              Variant(DataHoraComOffset(d.dhEmi, d.cOrgaoAutor)));
    Adicionar(det, CT::ctTexto, QStringLiteral("HP24"), QStringLiteral("tpNF"), 1, 1, 1,
              Variant(TpNFToStr(d.tpNF)));
    Adicionar(det, CT::ctTexto, QStringLiteral("HP25"), QStringLiteral("IE"), 2, 14, 1,
              Variant(d.IE));

    // The parent is a parameter because the two layouts put the totals in different places: inside
    // dest for model 55, in detEvento otherwise.
    const auto totais = [&](TFisXmlNode &pai, bool comST) {
        Adicionar(pai, CT::ctDecimal2, QStringLiteral("HP32"), QStringLiteral("vNF"), 1, 15, 1,
                  Variant(d.vNF.ToDouble()), QStringLiteral("Valor Total do DF-e"));
        Adicionar(pai, CT::ctDecimal2, QStringLiteral("HP33"), QStringLiteral("vICMS"), 1, 15, 1,
                  Variant(d.vICMS.ToDouble()), QStringLiteral("Valor do ICMS"));
        if (comST)
            Adicionar(pai, CT::ctDecimal2, QStringLiteral("HP34"), QStringLiteral("vST"), 1, 15, 1,
                      Variant(d.vST.ToDouble()),
                      QStringLiteral("Valor TOTAL Icms substituição Tributária"));
    };
    const TDestinatario &dest = *d.dest;
    if (ObterModeloDaChave(inf.chNFe) == QLatin1StringView("55")) {
        auto grupo = CreateElement(QStringLiteral("dest"));
        GerarDestEPEC(*grupo, dest);
        Adicionar(*grupo, CT::ctTexto, QStringLiteral("HP31"), QStringLiteral("IE"), 2, 14, 0,
                  Variant(dest.IE));
        totais(*grupo, true);
        det.AttachChild(std::move(grupo));
        return;
    }
    // The group needs both a state and some identification. With UF "SP" but neither CNPJCPF nor
    // idEstrangeiro filled, no dest is written, and the totals still follow.
    if (!dest.UF.isEmpty() && (!dest.CNPJCPF.isEmpty() || !dest.idEstrangeiro.isEmpty())) {
        auto grupo = CreateElement(QStringLiteral("dest"));
        GerarDestEPEC(*grupo, dest);
        det.AttachChild(std::move(grupo));
    }
    totais(det, false);
}

// After the state exactly one kind of identification is tried. A filled foreign id or the state
// "EX" wins and ends the method, so a CNPJ or CPF filled as well is ignored. With "EX" the foreign
// id is requested even if it is empty.
void TEventoNFe::GerarDestEPEC(TFisXmlNode &dest, const TDestinatario &d)
{
    Adicionar(dest, CT::ctTexto, QStringLiteral("HP27"), QStringLiteral("UF"), 2, 2, 1,
              Variant(d.UF));
    if (!d.idEstrangeiro.isEmpty() || d.UF == QLatin1StringView("EX")) {
        Adicionar(dest, CT::ctTexto, QStringLiteral("HP30"), QStringLiteral("idEstrangeiro"), 5, 20,
                  1, Variant(d.idEstrangeiro));
        return;
    }
    // Punctuation is dropped before the length is tested. 14 digits mean a CNPJ; everything else,
    // an empty text included, takes the CPF branch.
    const QString documento = SomenteNumeros(d.CNPJCPF);
    if (documento.size() == 14) {
        Adicionar(dest, CT::ctTexto, QStringLiteral("HP28"), QStringLiteral("CNPJ"), 14, 14, 1,
                  Variant(documento), QStringLiteral("CNPJ(MF)"));
        if (!VerificarCNPJDFe(documento))
            AddAlerta(QStringLiteral("HP28"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"),
                      QStringLiteral("Conteúdo inválido"));
    } else {
        Adicionar(dest, CT::ctTexto, QStringLiteral("HP29"), QStringLiteral("CPF"), 11, 11, 1,
                  Variant(documento), QStringLiteral("CPF"));
        if (!VerificarCPFDFe(documento))
            AddAlerta(QStringLiteral("HP29"), QStringLiteral("CPF"), QStringLiteral("CPF"),
                      QStringLiteral("Conteúdo inválido"));
    }
}

// Writes one detPag per payment. The fields on the paying side and on the receiving side form two
// groups that are decided independently for each payment.
void TEventoNFe::GerarDetPag(TFisXmlNode &det, const TDetEvento &d)
{
    for (int i = 0; i < d.detPag->Count(); ++i) {
        const TdetPagCollectionItem &p = *d.detPag->Items(i);
        auto g = CreateElement(QStringLiteral("detPag"));
        const auto texto = [&](const char *id, const char *tag, int min, int max, int ocorrencia,
                               const QString &valor, const char *descricao) {
            // The descriptions are decoded as UTF-8 because they contain accents; reading them as
            // Latin-1, like the id and the tag, would garble them.
            Adicionar(*g, CT::ctTexto, QLatin1StringView(id), QLatin1StringView(tag), min, max,
                      ocorrencia, Variant(valor), QString::fromUtf8(descricao));
        };
        texto("P22", "indPag", 1, 1, 0, ConverteIndicadorPagamentoParaStr(p.indPag),
              "Indicador da forma de pagamento");
        texto("P23", "tPag", 2, 2, 1, ConverteFormaPagamentoParaStr(p.tPag), "Forma de Pagamento");
        texto("P24", "xPag", 2, 60, 0, p.xPag, "Descrição da forma de Pagamento");
        Adicionar(*g, CT::ctDecimal2, QStringLiteral("P25"), QStringLiteral("vPag"), 1, 15, 1,
                  Variant(p.vPag.ToDouble()), QStringLiteral("Valor do Pagamento"));
        Adicionar(*g, CT::ctData, QStringLiteral("P26"), QStringLiteral("dPag"), 10, 10, 1,
                  Variant(p.dPag), QStringLiteral("Data de pagamento do Documento de Arrecadação"));
        // One filled field of the pair is enough to open the group, and both are then requested
        // with occurrence 1. CNPJIF, tBand and cAut depend on the same condition: when CNPJPag and
        // UFPag are both empty they are not written, whatever they hold.
        if (!p.CNPJPag.isEmpty() || !p.UFPag.isEmpty()) {
            texto("P28", "CNPJPag", 14, 14, 1, p.CNPJPag, "CNPJ Transacional do Pagamento");
            texto("P29", "UFPag", 2, 2, 1, p.UFPag,
                  "UF do CNPJ do estabelecimento onde o pagamento foi "
                  "processado/transacionado/recebido");
            texto("P30", "CNPJIF", 14, 14, 0, p.CNPJIF,
                  "CNPJ da instituição financeira, de pagamento, adquirente ou subadquirente.");
            texto("P31", "tBand", 2, 2, 0, ConverteBandeiraCartaoParaStr(p.tBand),
                  "Bandeira da Operadora de Cartão");
            texto("P32", "cAut", 1, 128, 0, p.cAut, "Número da Autorização");
        }
        if (!p.CNPJReceb.isEmpty() || !p.UFReceb.isEmpty()) {
            texto("P28", "CNPJReceb", 14, 14, 1, p.CNPJReceb, "CNPJ do beneficiário do pagamento");
            texto("P29", "UFReceb", 2, 2, 1, p.UFReceb,
                  "UF do CNPJ do estabelecimento beneficiário do pagamento.");
        }
        det.AttachChild(std::move(g));
    }
    AlertaOcorrencias(QStringLiteral("dePag"), d.detPag->Count(), 100);
}

// Writes a head shared by all tax-reform types (author's body, author type, application version)
// and then the body of the type. Most bodies are a list of items with an IBS value, a CBS value
// and a stock group, and these go through lista. Bodies of another shape have their own code.
void TEventoNFe::GerarDetalheIBSCBS(TFisXmlNode &det, const TInfEvento &inf)
{
    const TDetEvento &d = *inf.detEvento;
    const TT tipo = inf.tpEvento;
    // Chooses only the ids of the first two fields, P20 and P21 or HP20 and HP21. Tags and values
    // are the same for every type.
    const bool cabecalhoP =
        tipo == TT::tevImporALCZFM || tipo == TT::tevPerecPerdaRouboFurtoTranspContratFornec ||
        tipo == TT::tevFornecNaoRealizPagAntec || tipo == TT::tevManifPedTransfCredIBSSucessao ||
        tipo == TT::tevManifPedTransfCredCBSSucessao;
    Adicionar(det, CT::ctInteiro, cabecalhoP ? QStringLiteral("P20") : QStringLiteral("HP20"),
              QStringLiteral("cOrgaoAutor"), 1, 2, 1, Variant(d.cOrgaoAutor));
    Adicionar(det, CT::ctTexto, cabecalhoP ? QStringLiteral("P21") : QStringLiteral("HP21"),
              QStringLiteral("tpAutor"), 1, 1, 1, Variant(ConverteTpAutorParaStr(d.tpAutor)));
    Adicionar(det, CT::ctTexto, QStringLiteral("P22"), QStringLiteral("verAplic"), 1, 20, 1,
              Variant(d.verAplic));

    // These helpers fix the number formats: money has two decimals, quantities have four and a
    // unit has 1 to 6 characters. The parent is passed in because the fields land in different
    // groups.
    const auto valor = [&](TFisXmlNode &pai, const QString &id, const char *tag, double v) {
        Adicionar(pai, CT::ctDecimal2, id, QLatin1StringView(tag), 1, 15, 1, Variant(v));
    };
    // The maximum can be changed by the caller; the undelivered-item event passes 14 instead of
    // 15.
    const auto quantidade = [&](TFisXmlNode &pai, const QString &id, const char *tag, double v,
                                int max = 15) {
        Adicionar(pai, CT::ctDecimal4, id, QLatin1StringView(tag), 1, max, 1, Variant(v));
    };
    const auto unidade = [&](TFisXmlNode &pai, const QString &id, const char *tag,
                             const QString &v) {
        Adicionar(pai, CT::ctTexto, id, QLatin1StringView(tag), 1, 6, 1, Variant(v));
    };
    const auto novoItem = [&](const char *nome, int nItem) {
        auto g = CreateElement(QLatin1StringView(nome));
        g->PutAttribute(QStringLiteral("nItem"), QString::number(nItem));
        return g;
    };
    // One element per item, the stock group written by escreverEstoque; the limit alert after.
    const auto lista = [&](const auto &colecao, const char *nome, const char *tagLimite,
                           const QString &idIBS, const QString &idCBS, auto escreverEstoque) {
        // The types are checked only when lista is used with a collection: its items must have
        // nItem, vIBS, vCBS and gControleEstoque. A collection without these members does not
        // compile here and needs its own loop, as gCredPres and gCredito have.
        for (int i = 0; i < colecao.Count(); ++i) {
            const auto &item = *colecao.Items(i);
            auto g = novoItem(nome, item.nItem);
            valor(*g, idIBS, "vIBS", item.vIBS);
            valor(*g, idCBS, "vCBS", item.vCBS);
            auto estoque = CreateElement(QStringLiteral("gControleEstoque"));
            // The callback fills the group while this code still owns it; afterwards the group
            // moves into the item and the item into det. The two values must be written earlier
            // because they stand before the stock group.
            escreverEstoque(*estoque, *item.gControleEstoque);
            g->AttachChild(std::move(estoque));
            det.AttachChild(std::move(g));
        }
        AlertaOcorrencias(QLatin1StringView(tagLimite), colecao.Count(), 990);
    };
    const QString P24 = QStringLiteral("P24"), P25 = QStringLiteral("P25"),
                  P26 = QStringLiteral("P26"), P28 = QStringLiteral("P28"),
                  P29 = QStringLiteral("P29"), HP25 = QStringLiteral("HP25"),
                  HP26 = QStringLiteral("HP26"), HP28 = QStringLiteral("HP28"),
                  HP29 = QStringLiteral("HP29");

    switch (tipo) {
    case TT::tevPagIntegLibCredPresAdq:
        // The indicator is the constant "1"; nothing in the event data can change it.
        Adicionar(det, CT::ctTexto, QStringLiteral("P23"), QStringLiteral("indQuitacao"), 1, 1, 1,
                  Variant(QStringLiteral("1")));
        break;
    case TT::tevImporALCZFM:
        // The collection gConsumoZFM goes out under the element name gConsumo, the same name that
        // the personal-consumption event uses for a different collection.
        lista(*d.gConsumoZFM, "gConsumo", "gConsumo", P25, P26,
              [&](TFisXmlNode &e, const TgControleEstoqueZFM &s) {
                  quantidade(e, P28, "qtde", s.qtde);
                  unidade(e, P29, "unidade", s.unidade);
              });
        break;
    case TT::tevPerecPerdaRouboFurtoTranspContratFornec:
        lista(*d.gPerecimentoForn, "gPerecimento", "gPerecimento", P25, P26,
              [&](TFisXmlNode &e, const TgControleEstoquePerecimentoForn &s) {
                  quantidade(e, P28, "qPerecimento", s.qPerecimento);
                  unidade(e, P29, "uPerecimento", s.uPerecimento);
                  // These two values belong to the stock group. They are separate from the vIBS
                  // and vCBS that lista has already written for the item itself.
                  valor(e, QStringLiteral("P31"), "vIBS", s.vIBS);
                  valor(e, QStringLiteral("P32"), "vCBS", s.vCBS);
              });
        break;
    case TT::tevFornecNaoRealizPagAntec:
        lista(*d.gItemNaoFornecido, "gItemNaoFornecido", "gItemNaoFornecido", P24, P25,
              [&](TFisXmlNode &e, const TgControleEstoqueItemNaoFornecido &s) {
                  quantidade(e, P28, "qNaoFornecida", s.qNaoFornecida, 14);
                  unidade(e, P29, "uNaoFornecida", s.uNaoFornecida);
              });
        break;
    case TT::tevSolicApropCredPres:
        for (int i = 0; i < d.gCredPres->Count(); ++i) {
            const TgCredPresCollectionItem &item = *d.gCredPres->Items(i);
            auto g = novoItem("gCredPresOper", item.nItem);
            valor(*g, QStringLiteral("HP22"), "vBCCredPres", item.vBCCredPres);
            Adicionar(*g, CT::ctTexto, QStringLiteral("P25a"), QStringLiteral("cCredPres"), 1, 2, 1,
                      Variant(CCredPresToStr(item.cCredPres)));
            // Defined inside the loop because it attaches to the g of the current item. Both calls
            // have to come before g is moved into det, since the pointer is empty after that.
            const auto credito = [&](const char *nome, const TgIBSgCBS_CredPres &c) {
                auto grupo = CreateElement(QLatin1StringView(nome));
                Adicionar(*grupo, CT::ctDecimal2, QStringLiteral("HP28"),
                          QStringLiteral("pCredPres"), 1, 7, 1, Variant(c.pCredPres));
                valor(*grupo, QStringLiteral("HP29"), "vCredPres", c.vCredPres);
                g->AttachChild(std::move(grupo));
            };
            credito("gIBSCredPres", *item.gIBSCredPres);
            credito("gCBSCredPres", *item.gCBSCredPres);
            det.AttachChild(std::move(g));
        }
        AlertaOcorrencias(QStringLiteral("gCredPres"), d.gCredPres->Count(), 990);
        break;
    case TT::tevDestItemConsPessoal:
        // Does not use lista because each item has one more group after the stock: the document it
        // refers to.
        for (int i = 0; i < d.gConsumo->Count(); ++i) {
            const TgConsumoCollectionItem &item = *d.gConsumo->Items(i);
            auto g = novoItem("gConsumo", item.nItem);
            valor(*g, HP25, "vIBS", item.vIBS);
            valor(*g, HP26, "vCBS", item.vCBS);
            auto estoque = CreateElement(QStringLiteral("gControleEstoque"));
            quantidade(*estoque, HP28, "qConsumo", item.gControleEstoque->qConsumo);
            unidade(*estoque, HP29, "uConsumo", item.gControleEstoque->uConsumo);
            g->AttachChild(std::move(estoque));
            auto ref = CreateElement(QStringLiteral("DFeReferenciado"));
            Adicionar(*ref, CT::ctTexto, QStringLiteral("HP31"), QStringLiteral("chaveAcesso"), 1,
                      44, 1, Variant(item.DFeReferenciado->chaveAcesso));
            // An element inside the reference group, taken from DFeReferenciado. It is not the
            // nItem attribute that novoItem puts on the item.
            Adicionar(*ref, CT::ctInteiro, QStringLiteral("HP32"), QStringLiteral("nItem"), 1, 3, 1,
                      Variant(item.DFeReferenciado->nItem));
            g->AttachChild(std::move(ref));
            det.AttachChild(std::move(g));
        }
        AlertaOcorrencias(QStringLiteral("gConsumo"), d.gConsumo->Count(), 990);
        break;
    case TT::tevPerecPerdaRouboFurtoTranspContratAqu:
        lista(*d.gPerecimento, "gPerecimento", "gPerecimento", HP25, HP26,
              [&](TFisXmlNode &e, const TgControleEstoquePerecimento &s) {
                  quantidade(e, HP28, "qPerecimento", s.qPerecimento);
                  unidade(e, HP29, "uPerecimento", s.uPerecimento);
              });
        break;
    case TT::tevAceiteDebitoApuracaoNotaCredito:
        // The enumeration's integer value goes into the XML, so renumbering its members would
        // change the output. The two succession events write the same tag through
        // IndAceitacaoToStr instead.
        Adicionar(det, CT::ctInteiro, QStringLiteral("P23"), QStringLiteral("indAceitacao"), 1, 2,
                  1, Variant(int(d.indAceitacao())));
        break;
    case TT::tevImobilizacaoItem:
        lista(*d.gImobilizacao, "gImobilizacao", "gImobilizacao", HP25, HP26,
              [&](TFisXmlNode &e, const TgControleEstoqueImobilizacao &s) {
                  quantidade(e, HP28, "qImobilizado", s.qImobilizado);
                  unidade(e, HP29, "uImobilizado", s.uImobilizado);
              });
        break;
    case TT::tevSolicApropCredCombustivel:
        lista(*d.gConsumoComb, "gConsumoComb", "gConsumoComb", HP25, HP26,
              [&](TFisXmlNode &e, const TgControleEstoqueComb &s) {
                  quantidade(e, HP28, "qComb", s.qComb);
                  unidade(e, HP29, "uComb", s.uComb);
              });
        break;
    case TT::tevSolicApropCredBensServicos:
        // These items hold only the two credit values, under their own names and without a stock
        // group, so lista does not fit.
        for (int i = 0; i < d.gCredito->Count(); ++i) {
            const TgCreditoCollectionItem &item = *d.gCredito->Items(i);
            auto g = novoItem("gCredito", item.nItem);
            valor(*g, HP25, "vCredIBS", item.vCredIBS);
            valor(*g, HP26, "vCredCBS", item.vCredCBS);
            det.AttachChild(std::move(g));
        }
        AlertaOcorrencias(QStringLiteral("gCredito"), d.gCredito->Count(), 990);
        break;
    // The IBS and the CBS request have the same body; only the event type and its description tell
    // them apart.
    case TT::tevManifPedTransfCredIBSSucessao:
    case TT::tevManifPedTransfCredCBSSucessao:
        Adicionar(det, CT::ctTexto, QStringLiteral("P23"), QStringLiteral("indAceitacao"), 8, 8, 1,
                  Variant(IndAceitacaoToStr(d.indAceitacao())));
        break;
    // GerarDetEvento calls this method only for types accepted by EhIBSCBS, and each of them has a
    // case above. A type added to that set without a case would get the shared head and nothing
    // more.
    default:
        break;
    }
}

} // namespace EventoNFe
