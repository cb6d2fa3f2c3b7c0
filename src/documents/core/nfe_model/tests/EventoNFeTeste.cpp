/*
 * Builds the sample events used by other tests and signs them inside a batch text.
 * PreencherEventoCompleto first calls PreencherCabecalho, which sets the key, then fills the
 * detail fields common to all types and lastly those of the given type. Dates, keys and amounts
 * are constants, so the same call gives the same event on each run. AssinarLote works on the
 * generated text and not on these objects, so it comes after the XML has been written.
 */
#include "documents/core/nfe_model/tests/EventoNFeTeste.h"

#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"

#include <QRegularExpression>

using namespace EventoNFe;
using TT = TTipoEventoDFe;

// State, emission date and numeric code are fixed, so a key varies only with the four parameters.
// Changing numero is the simplest way to get a second key that differs from the event's own.
QString ChaveTeste(int modelo, int numero, int serie, const QString &cnpj)
{
    return MontarChaveAcesso(35, cnpj, serie, QDateTime(QDate(2025, 3, 1), QTime(10, 0)), numero, 1,
                             12345678, modelo);
}

void PreencherCabecalho(TInfEvento &inf, TTipoEventoDFe tipo, int modelo)
{
    inf.tpAmb = TFisTipoAmbiente::taHomologacao;
    // Punctuated on purpose unlike the key, which is built from the bare digits of the same CNPJ;
    // code that writes this field has to reduce it to digits.
    inf.CNPJ = QStringLiteral("12.345.678/0001-95");
    inf.chNFe = ChaveTeste(modelo);
    // The key carries the state 35 in its first two digits. cOrgao is not set here, so a header
    // whose cOrgao is 0 gets its issuing body from this key.
    inf.dhEvento = QDateTime(QDate(2025, 3, 10), QTime(14, 30));
    inf.tpEvento = tipo;
    inf.nSeqEvento = 1;
}

namespace {
const QString kHash = QStringLiteral("YWJjZGVmZ2hpamtsbW5vcHFyc3Q="); // 20 bytes in Base64
}

// Expects a fresh TInfEvento: the collections are filled with New, which appends, so a second call
// on the same object would leave duplicate items in them.
void PreencherEventoCompleto(TInfEvento &inf, TTipoEventoDFe tipo)
{
    PreencherCabecalho(inf, tipo);
    TDetEvento &d = *inf.detEvento;
    const QDateTime momento(QDate(2025, 3, 10), QTime(14, 30));
    // These fields are set for every type, whether or not its layout has them, so a case below
    // adds only what is particular to its type.
    d.cOrgaoAutor = 35;
    d.verAplic = QStringLiteral("Orvalek 1.0");
    d.nProt = QStringLiteral("135250000000001");
    d.nProtEvento = QStringLiteral("135250000000002");
    d.xJust = QStringLiteral("Pedido digitado em duplicidade");
    switch (tipo) {
    case TT::tevCCe:
        // The line break inside the text exercises how the writer treats control characters in
        // free text.
        d.xCorrecao = QStringLiteral("Numero do pedido\ndo cliente: 4521");
        // An empty argument selects the standard condition of use; without this call the field
        // would stay empty.
        d.SetxCondUso(QString());
        break;
    case TT::tevEPECNFe:
        d.dhEmi = momento;
        d.tpNF = TtpNF::tpNFSaida;
        d.IE = QStringLiteral("111111111119");
        d.dest->UF = QStringLiteral("SP");
        d.dest->CNPJCPF = QStringLiteral("11.222.333/0001-81");
        d.dest->IE = QStringLiteral("222222222226");
        d.vNF = 1250.5;
        d.vICMS = 225.09;
        // An explicit zero, so that this event also covers an amount without value.
        d.vST = 0;
        break;
    case TT::tevPedProrrog1:
    case TT::tevPedProrrog2: {
        auto *a = d.itemPedido->New();
        a->numItem = 1;
        a->qtdeItem = 2.5;
        auto *b = d.itemPedido->New();
        // Items 1 and 3 leave a gap, which shows that numItem is the number on the invoice and not
        // the position in the collection.
        b->numItem = 3;
        b->qtdeItem = 10;
        break;
    }
    case TT::tevCanPedProrrog1:
    case TT::tevCanPedProrrog2:
        // The id names the request being cancelled: ID, the code of that request, the key and the
        // sequence 01. For tevCanPedProrrog1 it reads ID111500, the 44 digits of the key, then 01,
        // which makes 54 characters. It reads inf.chNFe, so the header must be filled first.
        d.idPedidoCancelado =
            QStringLiteral("ID") +
            (tipo == TT::tevCanPedProrrog1 ? QStringLiteral("111500") : QStringLiteral("111501")) +
            inf.chNFe + QStringLiteral("01");
        break;
    case TT::tevCancelamentoPorSubstituicao:
        // Number 2 gives a key other than that of the event, which has number 1, so a mix-up of
        // the two fields would show.
        d.chNFeRef = ChaveTeste(55, 2);
        break;
    case TT::tevComprEntregaNFe:
        d.dhEntrega = momento;
        d.nDoc = QStringLiteral("12345678909");
        d.xNome = QStringLiteral("Maria da Conceição");
        d.latGPS = -23.55052;
        d.longGPS = -46.633308;
        d.hashComprovante = kHash;
        // One minute after the delivery, so the two timestamps cannot be exchanged unnoticed.
        d.dhHashComprovante = momento.addSecs(60);
        break;
    case TT::tevAtorInteressadoNFe:
        d.tpAutor = TtpAutor::tpAutor1;
        // Punctuated here, while the payment case uses bare digits, so both forms of a CNPJ pass
        // through the writer.
        d.autXML->New()->CNPJCPF = QStringLiteral("11.222.333/0001-81");
        d.tpAutorizacao = TtpAutorizacao::tpAutorizacao1;
        break;
    case TT::tevInsucessoEntregaNFe:
        d.UF = QStringLiteral("AM");
        d.dhTentativaEntrega = momento;
        d.nTentativa = 2;
        d.tpMotivo = TtpMotivo::tpMotivo4;
        d.xJustMotivo = QStringLiteral("Estabelecimento fechado no horario");
        d.latGPS = -3.119028;
        d.longGPS = -60.021731;
        d.hashTentativaEntrega = kHash;
        d.dhHashTentativaEntrega = momento.addSecs(60);
        break;
    // The first payment fills the card and receiver fields; the second leaves them out and uses
    // the Nenhum values of indPag and tBand, so one event covers the optional fields both present
    // and absent.
    case TT::tevConcFinanceira: {
        auto *a = d.detPag->New();
        a->indPag = TfisIndicadorPagamento::indPag0;
        a->tPag = TFormaPagamento::fpCartaoCredito;
        a->vPag = 1250.5;
        a->dPag = momento;
        a->CNPJPag = QStringLiteral("11222333000181");
        a->UFPag = QStringLiteral("SP");
        a->CNPJIF = QStringLiteral("12345678000195");
        a->tBand = TtBand::tBand01;
        a->cAut = QStringLiteral("AUT123");
        a->CNPJReceb = QStringLiteral("12345678000195");
        a->UFReceb = QStringLiteral("SP");
        auto *b = d.detPag->New();
        b->indPag = TfisIndicadorPagamento::indPagNenhum;
        b->tPag = TFormaPagamento::fpDinheiro;
        b->xPag = QStringLiteral("Especie");
        b->vPag = 10;
        b->dPag = momento;
        b->tBand = TtBand::tBandNenhum;
        break;
    }
    case TT::tevCancGenerico:
        // The cancelled event is named by its code as text, not by a TTipoEventoDFe value.
        d.tpEventoAut = QStringLiteral("110750");
        break;
    case TT::tevAtualizacaoDataPrevisaoEntrega:
        d.tpAutor = TtpAutor::tpAutor1;
        d.dPrevEntrega = QDateTime(QDate(2025, 3, 20), QTime(0, 0));
        break;
    // In this and the similar cases New also supplies gControleEstoque, so its fields can be set
    // at once. Each collection has its own names for quantity and unit, which is why the blocks
    // are not shared.
    case TT::tevImporALCZFM: {
        auto *a = d.gConsumoZFM->New();
        a->nItem = 1;
        a->vIBS = 10.5;
        a->vCBS = 20.25;
        a->gControleEstoque->qtde = 3;
        a->gControleEstoque->unidade = QStringLiteral("UN");
        break;
    }
    case TT::tevPerecPerdaRouboFurtoTranspContratFornec: {
        auto *a = d.gPerecimentoForn->New();
        a->nItem = 2;
        a->vIBS = 1;
        a->vCBS = 2;
        a->gControleEstoque->qPerecimento = 1.5;
        a->gControleEstoque->uPerecimento = QStringLiteral("KG");
        // The stock control has its own tax amounts besides those of the item; 0.5 and 0.75 differ
        // from 1 and 2 so that the two levels can be told apart in the XML.
        a->gControleEstoque->vIBS = 0.5;
        a->gControleEstoque->vCBS = 0.75;
        break;
    }
    case TT::tevFornecNaoRealizPagAntec: {
        auto *a = d.gItemNaoFornecido->New();
        a->nItem = 1;
        a->vIBS = 4;
        a->vCBS = 8;
        a->gControleEstoque->qNaoFornecida = 6;
        a->gControleEstoque->uNaoFornecida = QStringLiteral("CX");
        break;
    }
    // Item 1 has a base of 100 at 1.5 percent, which gives a credit of 1.5; item 2 is all zeros to
    // cover amounts without value. Only the IBS group is filled, and gCBSCredPres is left as
    // constructed.
    case TT::tevSolicApropCredPres:
        for (int n = 1; n <= 2; ++n) {
            auto *a = d.gCredPres->New();
            a->nItem = n;
            a->vBCCredPres = n == 1 ? 100 : 0;
            a->cCredPres = TcCredPres::cCredPres01;
            a->gIBSCredPres->pCredPres = n == 1 ? 1.5 : 0;
            a->gIBSCredPres->vCredPres = n == 1 ? 1.5 : 0;
        }
        break;
    case TT::tevDestItemConsPessoal: {
        auto *a = d.gConsumo->New();
        a->nItem = 1;
        a->vIBS = 3;
        a->vCBS = 4;
        a->gControleEstoque->qConsumo = 1;
        a->gControleEstoque->uConsumo = QStringLiteral("UN");
        // The referenced document is again number 2, and its item 7 differs from item 1 of the
        // event, so own and referenced values stay distinguishable.
        a->DFeReferenciado->chaveAcesso = ChaveTeste(55, 2);
        a->DFeReferenciado->nItem = 7;
        break;
    }
    // The acquirer's loss goes into gPerecimento, whereas the supplier's goes into
    // gPerecimentoForn; here the stock control gets only a quantity and a unit.
    case TT::tevPerecPerdaRouboFurtoTranspContratAqu: {
        auto *a = d.gPerecimento->New();
        a->nItem = 1;
        a->vIBS = 5;
        a->vCBS = 6;
        a->gControleEstoque->qPerecimento = 2;
        a->gControleEstoque->uPerecimento = QStringLiteral("UN");
        break;
    }
    case TT::tevAceiteDebitoApuracaoNotaCredito:
    case TT::tevManifPedTransfCredIBSSucessao:
    case TT::tevManifPedTransfCredCBSSucessao:
        d.SetindAceitacao(TIndAceitacao::indAceitacao1);
        break;
    case TT::tevImobilizacaoItem: {
        auto *a = d.gImobilizacao->New();
        a->nItem = 4;
        a->vIBS = 7;
        a->vCBS = 8;
        a->gControleEstoque->qImobilizado = 1;
        a->gControleEstoque->uImobilizado = QStringLiteral("UN");
        break;
    }
    case TT::tevSolicApropCredCombustivel: {
        auto *a = d.gConsumoComb->New();
        a->nItem = 1;
        a->vIBS = 9;
        a->vCBS = 10;
        // Three decimal places, so that rounding to two would show.
        a->gControleEstoque->qComb = 50.125;
        a->gControleEstoque->uComb = QStringLiteral("L");
        break;
    }
    case TT::tevSolicApropCredBensServicos: {
        auto *a = d.gCredito->New();
        a->nItem = 1;
        a->vCredIBS = 11;
        a->vCredCBS = 12;
        break;
    }
    // Cancellations, the recipient's manifestations and the other types without a case need
    // nothing beyond the common fields. A new type whose case is forgotten also lands here without
    // any message.
    default:
        break;
    }
}

// Keep this list in step with the switch of PreencherEventoCompleto: a type missing here is not
// reached by tests that loop over the list, even if its case exists.
QList<TTipoEventoDFe> TiposComDetalhe()
{
    return {TT::tevCCe,
            TT::tevCancelamento,
            TT::tevManifDestConfirmacao,
            TT::tevManifDestCiencia,
            TT::tevManifDestDesconhecimento,
            TT::tevManifDestOperNaoRealizada,
            TT::tevEPECNFe,
            TT::tevPedProrrog1,
            TT::tevPedProrrog2,
            TT::tevCanPedProrrog1,
            TT::tevCanPedProrrog2,
            TT::tevCancelamentoPorSubstituicao,
            TT::tevComprEntregaNFe,
            TT::tevCancComprEntregaNFe,
            TT::tevAtorInteressadoNFe,
            TT::tevInsucessoEntregaNFe,
            TT::tevCancInsucessoEntregaNFe,
            TT::tevConcFinanceira,
            TT::tevCancConcFinanceira,
            TT::tevCancGenerico,
            TT::tevAtualizacaoDataPrevisaoEntrega,
            TT::tevPagIntegLibCredPresAdq,
            TT::tevImporALCZFM,
            TT::tevPerecPerdaRouboFurtoTranspContratFornec,
            TT::tevFornecNaoRealizPagAntec,
            TT::tevSolicApropCredPres,
            TT::tevDestItemConsPessoal,
            TT::tevPerecPerdaRouboFurtoTranspContratAqu,
            TT::tevAceiteDebitoApuracaoNotaCredito,
            TT::tevImobilizacaoItem,
            TT::tevSolicApropCredCombustivel,
            TT::tevSolicApropCredBensServicos,
            TT::tevManifPedTransfCredIBSSucessao,
            TT::tevManifPedTransfCredCBSSucessao};
}

QString AssinarLote(TDFeSSL &ssl, const QString &envEvento)
{
    // The lazy match stops at the first closing tag; a greedy one would take a whole batch as a
    // single evento. The space after the name requires an attribute, and the dot does not match a
    // line break, so each evento has to stand on one line to be found.
    static const QRegularExpression evento(QStringLiteral("<evento .*?</evento>"));
    // A declaration may only stand at the start of a document, so it has to go before the signed
    // evento is put back into the batch.
    static const QRegularExpression declaracao(QStringLiteral("^<\\?xml[^>]*\\?>\\s*"));
    QString r;
    // End of the last evento copied, as an offset into envEvento. The result grows in r and the
    // input is not changed, so the offsets of later matches stay valid.
    qsizetype fim = 0;
    auto it = evento.globalMatch(envEvento);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies what lies between two events. With an evento at 100 to 400 and the next starting
        // at 400, the first pass copies 100 characters and the second none.
        r += envEvento.mid(fim, m.capturedStart() - fim);
        QString assinado =
            ssl.AssinarXml(m.captured(0), QStringLiteral("evento"), QStringLiteral("infEvento"));
        r += assinado.remove(declaracao).trimmed();
        fim = m.capturedEnd();
    }
    // Adds the closing part of the batch. Without any match fim is still 0 and the text comes back
    // unchanged.
    return r + envEvento.mid(fim);
}
