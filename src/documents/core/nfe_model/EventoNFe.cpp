/*
 * Supplies the event model with its fixed texts, its derived values and the sub-objects it owns.
 * Creating a TInfEvento also creates its detail, and the detail in turn creates its recipient and
 * its item lists, so callers can fill the whole tree without allocating anything. The getters
 * store nothing: each call works from the current tpEvento, cOrgao and chNFe, so these fields must
 * be set before the getters are used. A value that cannot be derived comes back as an empty text
 * or 0, which callers have to tell apart from a real result.
 */
#include "documents/core/nfe_model/EventoNFe.h"

#include "documents/core/fis/EFisException.h"

namespace EventoNFe {

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be private to this file. The adjacent literals are joined with nothing
// between them, so each piece must keep its trailing space or two words run together.
const QString TextoCondicaoUsoPadrao = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de "
    "dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de "
    "documento fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que "
    "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, "
    "quantidade, valor da operacao ou da prestacao; II - a correcao de dados cadastrais que "
    "implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.");

// Maps through a plain switch, with no state and no failure path. The mapping cannot be reversed:
// tevEPEC and tevEPECNFe, for instance, both give "EPEC", so a type must not be looked up from its
// description.
QString DescricaoTipoEvento(TTipoEventoDFe tipo)
{
    switch (tipo) {
    case TTipoEventoDFe::tevCCe:
        return QStringLiteral("Carta de Correcao");
    case TTipoEventoDFe::tevCancelamento:
        return QStringLiteral("Cancelamento");
    case TTipoEventoDFe::tevManifDestConfirmacao:
        return QStringLiteral("Confirmacao da Operacao");
    case TTipoEventoDFe::tevManifDestCiencia:
        return QStringLiteral("Ciencia da Operacao");
    case TTipoEventoDFe::tevManifDestDesconhecimento:
        return QStringLiteral("Desconhecimento da Operacao");
    case TTipoEventoDFe::tevManifDestOperNaoRealizada:
        return QStringLiteral("Operacao nao Realizada");
    case TTipoEventoDFe::tevEncerramento:
        return QStringLiteral("Encerramento");
    case TTipoEventoDFe::tevEPEC:
        return QStringLiteral("EPEC");
    case TTipoEventoDFe::tevInclusaoCondutor:
        return QStringLiteral("Inclusao Condutor");
    case TTipoEventoDFe::tevMultiModal:
        return QStringLiteral("Registro Multimodal");
    case TTipoEventoDFe::tevRegistroPassagem:
        return QStringLiteral("Registro de Passagem");
    case TTipoEventoDFe::tevRegistroPassagemBRId:
        return QStringLiteral("Registro de Passagem BRId");
    case TTipoEventoDFe::tevEPECNFe:
        return QStringLiteral("EPEC");
    case TTipoEventoDFe::tevRegistroCTe:
        return QStringLiteral("CT-e Autorizado para NF-e");
    case TTipoEventoDFe::tevRegistroPassagemNFeCancelado:
        return QStringLiteral("Registro de Passagem para NF-e Cancelado");
    case TTipoEventoDFe::tevRegistroPassagemNFeRFID:
        return QStringLiteral("Registro de Passagem para NF-e RFID");
    case TTipoEventoDFe::tevCTeCancelado:
        return QStringLiteral("CT-e Cancelado");
    case TTipoEventoDFe::tevMDFeCancelado:
        return QStringLiteral("MDF-e Cancelado");
    case TTipoEventoDFe::tevVistoriaSuframa:
        return QStringLiteral("Vistoria SUFRAMA");
    case TTipoEventoDFe::tevPedProrrog1:
        return QStringLiteral("Pedido de Prorrogacao");
    case TTipoEventoDFe::tevPedProrrog2:
        return QStringLiteral("Pedido de Prorrogacao");
    case TTipoEventoDFe::tevCanPedProrrog1:
        return QStringLiteral("Cancelamento de Pedido de Prorrogacao");
    case TTipoEventoDFe::tevCanPedProrrog2:
        return QStringLiteral("Cancelamento de Pedido de Prorrogacao");
    // The four fisco answers share one text, so only tpEvento itself tells them apart.
    case TTipoEventoDFe::tevEventoFiscoPP1:
        return QStringLiteral("Evento Fisco");
    case TTipoEventoDFe::tevEventoFiscoPP2:
        return QStringLiteral("Evento Fisco");
    case TTipoEventoDFe::tevEventoFiscoCPP1:
        return QStringLiteral("Evento Fisco");
    case TTipoEventoDFe::tevEventoFiscoCPP2:
        return QStringLiteral("Evento Fisco");
    case TTipoEventoDFe::tevRegistroPassagemNFe:
        return QStringLiteral("Registro de Passagem NF-e");
    case TTipoEventoDFe::tevConfInternalizacao:
        return QStringLiteral("Confirmacao de Internalizacao da Mercadoria na SUFRAMA");
    case TTipoEventoDFe::tevCTeAutorizado:
        return QStringLiteral("CT-e Autorizado");
    case TTipoEventoDFe::tevMDFeAutorizado:
        return QStringLiteral("MDF-e Autorizado");
    case TTipoEventoDFe::tevMDFeAutorizado2:
        return QStringLiteral("MDF-e Autorizado");
    case TTipoEventoDFe::tevMDFeCancelado2:
        return QStringLiteral("MDF-e Cancelado");
    case TTipoEventoDFe::tevCancelamentoPorSubstituicao:
        return QStringLiteral("Cancelamento por substituicao");
    case TTipoEventoDFe::tevComprEntrega:
        return QStringLiteral("Comprovante de Entrega do CT-e");
    case TTipoEventoDFe::tevComprEntregaNFe:
        return QStringLiteral("Comprovante de Entrega da NF-e");
    case TTipoEventoDFe::tevCancComprEntregaNFe:
        return QStringLiteral("Cancelamento Comprovante de Entrega da NF-e");
    case TTipoEventoDFe::tevAtorInteressadoNFe:
        return QStringLiteral("Ator interessado na NF-e");
    case TTipoEventoDFe::tevInsucessoEntregaNFe:
        return QStringLiteral("Insucesso na Entrega da NF-e");
    case TTipoEventoDFe::tevCancInsucessoEntregaNFe:
        return QStringLiteral("Cancelamento Insucesso na Entrega da NF-e");
    case TTipoEventoDFe::tevConcFinanceira:
        return QStringLiteral("ECONF");
    // From here on some texts carry accents while the earlier ones are plain ASCII. Keep the
    // spelling of each entry as it stands, and keep this file in an encoding the compiler reads
    // correctly, or the accented letters change.
    case TTipoEventoDFe::tevCancConcFinanceira:
        return QStringLiteral("Cancelamento Conciliação Financeira");
    case TTipoEventoDFe::tevCancGenerico:
        return QStringLiteral("Cancelamento de Evento");
    case TTipoEventoDFe::tevPagIntegLibCredPresAdq:
        return QStringLiteral("Informação de efetivo pagamento integral para liberar crédito "
                              "presumido do adquirente");
    case TTipoEventoDFe::tevImporALCZFM:
        return QStringLiteral("Importação em ALC/ZFM não convertida em isenção");
    case TTipoEventoDFe::tevPerecPerdaRouboFurtoTranspContratFornec:
        return QStringLiteral(
            "Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor");
    case TTipoEventoDFe::tevFornecNaoRealizPagAntec:
        return QStringLiteral("Fornecimento não realizado com pagamento antecipado");
    case TTipoEventoDFe::tevSolicApropCredPres:
        return QStringLiteral("Solicitação de Apropriação de crédito presumido");
    case TTipoEventoDFe::tevDestItemConsPessoal:
        return QStringLiteral("Destinação de item para consumo pessoal");
    case TTipoEventoDFe::tevPerecPerdaRouboFurtoTranspContratAqu:
        return QStringLiteral(
            "Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente");
    case TTipoEventoDFe::tevAceiteDebitoApuracaoNotaCredito:
        return QStringLiteral("Aceite de débito na apuração por emissão de nota de crédito");
    case TTipoEventoDFe::tevImobilizacaoItem:
        return QStringLiteral("Imobilização de Item");
    case TTipoEventoDFe::tevSolicApropCredCombustivel:
        return QStringLiteral("Solicitação de Apropriação de Crédito de Combustível");
    case TTipoEventoDFe::tevSolicApropCredBensServicos:
        return QStringLiteral("Solicitação de Apropriação de Crédito para bens e serviços que "
                              "dependem de atividade do adquirente");
    case TTipoEventoDFe::tevManifPedTransfCredIBSSucessao:
        return QStringLiteral(
            "Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão");
    case TTipoEventoDFe::tevManifPedTransfCredCBSSucessao:
        return QStringLiteral(
            "Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão");
    case TTipoEventoDFe::tevAtualizacaoDataPrevisaoEntrega:
        return QStringLiteral("Atualização da Data de Previsão de Entrega");
    // Takes in tevNaoMapeado, the initial tpEvento of a new event. A type added to the enumeration
    // without a case here also ends up with an empty description, with no error to point it out.
    default:
        return QString();
    }
}

// Allocates every owned group up front, so a new detail has empty lists rather than null pointers.
// The initialisers follow the declaration order of the members, which is the order C++ runs them
// in. xCondUso_ is not set here: it stays empty until SetxCondUso is called.
TDetEvento::TDetEvento()
    : dest(std::make_unique<TDestinatario>())
    , itemPedido(std::make_unique<TitemPedidoCollection>())
    , autXML(std::make_unique<TautXMLCollection>())
    , detPag(std::make_unique<TdetPagCollection>())
    , gCredPres(std::make_unique<TgCredPresCollection>())
    , gConsumo(std::make_unique<TgConsumoCollection>())
    , gPerecimento(std::make_unique<TgPerecimentoCollection>())
    , gImobilizacao(std::make_unique<TgImobilizacaoCollection>())
    , gConsumoComb(std::make_unique<TgConsumoCombCollection>())
    , gCredito(std::make_unique<TgCreditoCollection>())
    , gConsumoZFM(std::make_unique<TgConsumoZFMCollection>())
    , gPerecimentoForn(std::make_unique<TgPerecimentoFornCollection>())
    , gItemNaoFornecido(std::make_unique<TgItemNaoFornecidoCollection>())
{
}

// Frees the recipient and all the lists, so references taken from them must not outlive the
// detail. With copying deleted in the header and no move operations generated, a detail stays
// where it was created and is handed on by pointer or reference.
TDetEvento::~TDetEvento() = default;

void TDetEvento::SetxCondUso(const QString &valor)
{
    // isEmpty holds for a null as well as an empty QString, so both select the standard text, and
    // the setter can never leave the field empty. Nothing is trimmed: a text of blanks only is
    // stored as given.
    xCondUso_ = valor.isEmpty() ? TextoCondicaoUsoPadrao : valor;
}

// The detail exists from the start whatever the event type, so detEvento can be dereferenced
// before tpEvento is chosen.
TInfEvento::TInfEvento() : detEvento(std::make_unique<TDetEvento>()) {}

TInfEvento::~TInfEvento() = default;

// Follows tpEvento alone; the descEvento text held in the detail is neither read nor updated.
QString TInfEvento::GetDescEvento() const
{
    return DescricaoTipoEvento(tpEvento);
}

QString TInfEvento::GetTipoEvento() const
{
    // Any exception from the conversion ends here, so the getter does not throw for an
    // unconvertible type, but the cause is lost and the caller sees only the empty text.
    try {
        return ConverteTipoEventoParaCodigo(tpEvento);
    } catch (...) {
        return QString();
    }
}

int TInfEvento::GetcOrgao() const
{
    // An explicit value wins even when it disagrees with the key; 0 is what marks the field as not
    // filled in.
    if (cOrgao != 0)
        return cOrgao;
    // The size test has to come first, because at() needs a valid index. Checking both characters
    // also rejects texts that toInt would accept, such as "-1" or a blank followed by a digit.
    if (chNFe.size() < 2 || !chNFe.at(0).isDigit() || !chNFe.at(1).isDigit())
        return 0;
    // A key starting with "35" gives 35 and one starting with "3A" has already given 0 above. The
    // rest of the key is not examined.
    return chNFe.left(2).toInt();
}

// The list of pending keys starts empty but never null, so a reader of the result can loop over it
// without a check.
TRetInfEvento::TRetInfEvento() : chNFePend(std::make_unique<TRetchNFePendCollection>()) {}

TRetInfEvento::~TRetInfEvento() = default;

} // namespace EventoNFe
