#pragma once

#include "core/listings/CriadorSQL.h"

// The lookups the stock, product, purchase and production requests use beyond the catalogue
// (TLookupRel) and the sales requests' own. Every searched code or text is bound by the lookup
// layer; the current company enters as the session's number.

// Price book: "Livro".
TSQLLookupEvent ConsultaLivro();
// Production order, described by its status.
TSQLLookupEvent ConsultaOrdemProducao();
// Supplier type ("Ramo de Atividade"); its codes are letters.
TSQLLookupEvent ConsultaTipoFornecedor();
// Brand of products in line in some company's stock; `semEstoque` also takes products without
// a stock row.
TSQLLookupEvent ConsultaMarcaEstoque(bool semEstoque = false);
// Product of the current company (its supplier-product rows), listed with "Referência",
// "Embalagem" and "Marca".
TSQLLookupEvent ConsultaProdutoEmpresa();
// Product listed with its "Referência".
TSQLLookupEvent ConsultaProdutoReferencia();
// Supplier listed with "Fantasia", "CNPJ", "IE", "Município" and "UF".
TSQLLookupEvent ConsultaFornecedorEstoque();
