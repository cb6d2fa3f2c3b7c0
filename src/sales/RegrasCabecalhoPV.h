#pragma once

#include <QString>

// Rules of the desk order's header that more than one step asks.

// The collection type suits the plan: the plan's average term lies between the type's minimum
// and maximum terms. The save (before writing) and the cancel of an altered order ask it; the
// refusal's text is CobrancaInvalidaParaPlano().
bool CobrancaValidaParaPlano(int tipoCobranca, int plano);
QString CobrancaInvalidaParaPlano();

// The state of the client's delivery municipality against the price book's state: empty when
// they are the same, else the refusal "UF Venda difere da UF Livro de Preço." with both states.
QString RecusaUFLivro(int cliente, int livro);
