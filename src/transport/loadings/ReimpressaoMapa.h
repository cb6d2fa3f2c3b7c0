#pragma once

#include <QString>

// What the separation map reprint screens share, GUI-free: the loading searches, the order
// lookups, the refusal of an expedited loading, the collection map's formula resolved to
// loading codes, and the hand-over to the registered ImprimeMapaSeparacao.
namespace TReimpressaoMapa {

inline const QString TextoExpedido = QStringLiteral("Este carregamento já foi Expedido.");
inline const QString TextoSemCarregamento = QStringLiteral("Informe pelo menos um carregamento.");
inline const QString PerguntaSair =
    QStringLiteral("Deseja imprimir o mapa de separação deste carregamento antes de sair?");

// The record search of the company's loadings with a history row in `statusHistorico` ("MP"
// or "FT") and not in EX, AT or EF; :0 is the code's text, newest first.
QString SqlBuscaCarregamentos(int empresa, const QString &statusHistorico);

// The order lookups (:0 the company). The mapped loadings' screen: orders in MP or AA, of the
// loading :1 when it is above 0, the order code or the name's pattern :2; the invoiced
// loadings' screen: orders in FT of any loading, the code or pattern :1. `porCodigo` gives the
// description of the order (the client's name); otherwise the listing (code and "Descrição"),
// searched by the client's name, in its order.
QString SqlPedidosMapeados(bool porCodigo);
QString SqlPedidosFaturados(bool porCodigo);

// True when the loading's history holds an AT row.
bool Expedido(int empresa, int carregamento);

// The order argument of the map: "(<code>)", or an empty text when none was typed.
QString ArgumentoPedido(const QString &pedido);

// The collection map's listing: the company's (:0) loadings not cancelled, with an FT row, and
// without an AT row when the company records the gate (conf.confportaria 'S'), without an EF
// row otherwise, newest first.
QString SqlListaColeta();
// The same loadings for the listing dialog, which binds only its search text (:0, the code's
// text): the company is the program's number.
QString SqlListagemColeta(int empresa);

// The loading codes a collection formula selects among the loadings its listing offers, as a
// comma list in code order ("6,9"); an empty formula raises TextoSemCarregamento, a malformed
// one the formula check's texts. An empty list when the formula selects none of them.
QString CarregamentosColeta(int empresa, const QString &formula);

// Refuses an expedited loading (Exception with TextoExpedido, nothing printed or marked), then
// hands the loading and `pedidos` to the map printing.
void Reimprimir(int empresa, int carregamento, const QString &pedidos);

} // namespace TReimpressaoMapa
