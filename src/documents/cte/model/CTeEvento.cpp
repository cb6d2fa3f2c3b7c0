/*
 * Supplies what the event model derives instead of storing: the fixed description and code of an
 * event type, the state code of an event and the correction letter's conditions of use.
 * Descriptions are found through the event code that the conversion returns for the enum member,
 * not through the member itself. The getters of TInfEvento compute their result from the current
 * fields, so a change of tpEvento, cOrgao or chCTe shows in the next call.
 */
#include "documents/cte/model/CTeEvento.h"

#include "documents/core/FisConversao.h"

#include <utility>

namespace fiscte {

const QString TextoCondicaoUsoCTe = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a "
    "utilizacao de carta de correcao, para regularizacao de erro ocorrido na emissao de "
    "documentos fiscais relativos a prestacao de servico de transporte, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base "
    "de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II - a correcao de "
    "dados cadastrais que implique mudanca do emitente, tomador, remetente ou do destinatario;"
    "III - a data de emissao ou de saida.");

namespace {

// Descriptions by event code, as the CT-e event carries them (spelling included).
constexpr std::pair<const char *, const char *> kDescricoes[] = {
    {"110110", "Carta de Correcao"},
    {"110111", "Cancelamento"},
    {"210200", "Confirmacao da Operacao"},
    {"210210", "Ciencia da Operacao"},
    {"210220", "Resultonhecimento da Operacao"},
    {"210240", "Operacao nao Realizada"},
    {"110112", "Encerramento"},
    {"110113", "EPEC"},
    {"110114", "Inclusao Condutor"},
    {"110160", "Registro Multimodal"},
    {"310620", "Registro de Passagem"},
    {"510620", "Registro de Passagem BRId"},
    {"110140", "EPEC"},
    {"610600", "CT-e Autorizado para NF-e"},
    {"610501", "Registro de Passagem para NF-e Cancelado"},
    {"610550", "Registro de Passagem para NF-e RFID"},
    {"610601", "CT-e Cancelado"},
    {"610611", "MDF-e Cancelado"},
    {"310611", "MDF-e Cancelado"},
    {"990900", "Vistoria SUFRAMA"},
    {"990910", "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
    {"000000", "CT-e Autorizado"},
    {"610610", "MDF-e Autorizado"},
    {"310610", "MDF-e Autorizado"},
    {"610110", "Prestacao do Servico em Desacordo"},
    {"110170", "Informacoes da GTV"},
    {"240130", "Autorizado CTe Complemetnar"},
    {"240131", "Cancelado CTe Complementar"},
    {"240140", "CTe de Substituicao"},
    {"240150", "CTe de Anulacao"},
    {"240160", "Liberacao de EPEC"},
    {"240170", "Liberacao Prazo Cancelamento"},
    {"440130", "Autorizado Redespacho"},
    {"440140", "Autorizado Redespacho Intermediario"},
    {"440150", "Autorizado Subcontratacao"},
    {"440160", "Autorizado Servico Vinculado Multimodal"},
    {"110180", "Comprovante de Entrega do CT-e"},
    {"110181", "Cancelamento do Comprovante de Entrega do CT-e"},
    {"610111", "Cancelamento Prestacao do Servico em Desacordo"},
    {"110190", "Insucesso na Entrega do CT-e"},
    {"110191", "Cancelamento do Insucesso de Entrega do CT-e"},
    {"110300", "Vinculacao do Pagamento"},
    {"110301", "Cancelamento da vinculacao do pagamento"},
};

// True when tipo is the first member of the event-type table with its code: later members that
// reuse a code have no description of their own.
bool PrimeiroComCodigo(TTipoEventoDFe tipo, const QString &codigo)
{
    // Walks the enum by position, so declaration order decides which of two members sharing a code
    // keeps the description. For position 0 the loop does not run and the answer is true.
    for (int i = 0; i < int(tipo); ++i)
        if (ConverteTipoEventoParaCodigo(TTipoEventoDFe(i)) == codigo)
            return false;
    return true;
}

} // namespace

QString DescricaoEventoCTe(TTipoEventoDFe tipo)
{
    const QString codigo = ConverteTipoEventoParaCodigo(tipo);
    if (codigo.isEmpty() || !PrimeiroComCodigo(tipo, codigo))
        return QString();
    // Codes are unique in the table but descriptions are not: 110113 and 110140 both give "EPEC",
    // so a description cannot be mapped back to one code.
    for (const auto &[cod, descricao] : kDescricoes)
        if (codigo == QLatin1StringView(cod))
            return QString::fromLatin1(descricao);
    return QString();
}

void TDetEvento::SetxCondUso(const QString &)
{
    // The argument is ignored, yet the call matters: xCondUso_ starts empty and nothing else fills
    // it, so GerarCCe has text to write only after this has run.
    xCondUso_ = TextoCondicaoUsoCTe;
}

int TInfEvento::GetcOrgao() const
{
    if (cOrgao != 0)
        return cOrgao;
    const auto digito = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (chCTe.size() < 2 || !digito(chCTe.at(0)) || !digito(chCTe.at(1)))
        return 0;
    // A key starting with "35" gives 35; one starting with "3A", or shorter than two characters,
    // has already returned 0.
    return chCTe.left(2).toInt();
}

QString TInfEvento::GetDescEvento() const
{
    return DescricaoEventoCTe(tpEvento);
}

QString TInfEvento::GetTipoEvento() const
{
    // An exception becomes an empty code. GerarDetEvento finds no group for it, and the Id built
    // by GerarInfEvento comes out six characters short, which raises its HP07 alert.
    try {
        return ConverteTipoEventoParaCodigo(tpEvento);
    } catch (...) {
        return QString();
    }
}

} // namespace fiscte
