#pragma once

#include <QString>

#include <functional>
#include <vector>

// The separation map of loadings as the loading screens print it: the company's layout
// (`conf.confmapcarlay`) — a text layout after the printer choice, or a graphic map in the
// preview — and then the loadings and their orders marked as mapped, all in one transaction.

// The codes of a loading or order list as the screens give it: integers separated by commas,
// blanks and enclosing parentheses allowed ("12,13", "(7, 8)"); empty gives none. Anything else
// raises naming the bad code.
std::vector<int> LeCodigosMapa(const QString &texto);

// Prints the map of `carregamentos` (one code or a comma list) with the orders `pedidos` (may be
// empty) and marks them mapped; reports its failures itself. The printer is chosen before the
// transaction begins. A text layout prints each loading's map in turn. Any error rolls back and
// shows "Problema no mapeamento! Contate o suporte técnico.\r\n" + the error (warning).
void ImprimeMapaSeparacao(const QString &carregamentos, const QString &pedidos);

// Marks as mapped, inside the caller's transaction: when none of the loadings has an 'MP'
// history row yet, every loading becomes 'MP' with one "Carregamento Mapeado." row; the orders
// of the loadings (or, with no loading, the orders listed) whose status reserves stock become
// 'MP'. The loadings' rows are locked first (code order), then the orders'.
void MarcaCarregamentoMapeado(const std::vector<int> &carregamentos,
                              const std::vector<int> &pedidos);

// The graphic map of codes 5 to 10: the product lines' SELECT into SQLProdutosMapa and the
// code's print system in the A4 preview (code 9: two previews).
void ImprimeMapaRave(int codigo, const std::vector<int> &carregamentos);

// The loading-by-invoices screen's map (its layout 5): the summary of the standing invoice
// items of the loading of `empresa`, by address, on the map without groups (RvSysMapa) in the
// A4 preview. Only prints: nothing is marked.
void ImprimeMapaNotasCarregamento(int empresa, int carregamento);
// That summary: one row per product and packaging with qtde, proun, prodes (the section),
// embalagem (the packaging), procod, proref and estend, ordered by address.
QString SqlResumoNotasCarregamento(int empresa, int carregamento);

// A text layout of the map, by code of `confmapcarlay` (layout 0 takes the order list; the
// others ignore it).
using TLayoutMapaTexto =
    std::function<void(int empresa, int carcod, const std::vector<int> &pedidos,
                       const QString &impressora, bool avisar)>;
// Registers the text layout of a code; the codes 0 and 4 are registered by the print library's
// start-up, 1, 2, 3 and 11 by the layouts that print them. A text code without a layout prints
// nothing; a code the program knows and whose layout is not built raises "Função ainda não
// disponível: " + its routine.
void RegistrarLayoutMapaTexto(int codigo, TLayoutMapaTexto layout);
// The layouts 0 and 4, the other known codes left to their layouts, and the sales screens' slot
// of layout 0.
void RegistrarMapasSeparacao();
