#pragma once

#include <QString>

// The statements of the loading listing (TFormLCar), every value bound.

// A loading the listing accepts, found by its code (:0) or, for the list, by the code's text
// (:0, a LIKE pattern, newest first): of the company, with a mapping ("MP") history row,
// neither deleted nor effectivated ("EX", "EF"). Columns `carcod`, `carempparcod`, `carsta`.
QString SqlCarregamentoListagem(bool listagem, int empresa);

// `QueryCli`: the clients (`cliparcod`, `pardes`) of the loading's (:0) invoices of the
// company (:1), by client code.
QString SqlClientesListagemCarregamento();

// `QueryItens`: the items of every invoice of the loading (:0) for the client (:1) and company
// (:2): `nfinfnum`, `nfinfserie`, `nfippcod`, `nfipprocod`, `proref`, `descricao` (product line,
// brand and packaging), `nfipuveun`, `nfiqtde`.
QString SqlItensListagemCarregamento();
