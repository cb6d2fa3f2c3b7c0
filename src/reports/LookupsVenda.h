#pragma once

#include "core/listings/CriadorSQL.h"

#include <QList>

class TEdit;

// The lookups the sales requests use beyond the catalogue (TLookupRel), and the product
// classification whose lower levels follow the upper ones already typed.

// The levels of the product classification.
enum class TNivelProduto { Departamento, Secao, Categoria, SubCategoria };

// How a level follows the levels above it:
// - Pai: only the level right above counts; empty, any; a code that is not a number finds
//   nothing;
// - Arvore: the level is joined up the tree and every level above holding a positive number
//   narrows it; anything else is left out.
enum class TFormaCascata { Pai, Arvore };

// The statements of a level. `acima` holds the code edits of the levels above, from the
// department down (as many as the level has). The lookup layer binds the searched code or
// description; a code above goes in as the number it reads as, never as the typed text.
TSQLLookupEvent ConsultaNivelProduto(TNivelProduto nivel, const QList<const TEdit *> &acima,
                                     TFormaCascata forma);

// Family: the families of some product, listed as "CodFam" and "Descrição".
TSQLLookupEvent ConsultaFamiliaProduto();
// Product with its main packaging ("Embalagem").
TSQLLookupEvent ConsultaProdutoEmbalagem();
// Product of the current company's stock, in line.
TSQLLookupEvent ConsultaProdutoEstoqueEmpresa();
// Client with its trade name ("Fantasia") and "CNPJ".
TSQLLookupEvent ConsultaClienteCNPJ();
// Supervisor named through its party, only parties not inactive.
TSQLLookupEvent ConsultaSupervisorAtivo();
