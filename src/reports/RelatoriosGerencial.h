#pragma once

#include <QStringList>

#include <memory>

class TListagemRelatorio;

// "ov_ficha_tecnica_producao": the composition of a basic-basket product ("P_PROCB") in a company
// ("P_EMP"): each item with its quantity per basket, its unit cost (the company's stock row's
// estcustoreal, 0 without one) and its cost per basket, the basket's total under them.
std::shared_ptr<TListagemRelatorio> ListagemFichaTecnicaProducao();

// The management hub's "P_APR" (its 17 choices: 14 "Seção" … 17 "Vendedor") as the accumulated
// sales listing numbers its 24 (where 14 is "Produto"); other pairs as they came.
QStringList PecasVendaAcumuladaGerencial(const QStringList &pecas);

// The hub's five reports, registered for the report reader, and the data sheet by name.
void RegistrarRelatoriosGerencial();
