#pragma once

#include "core/listings/CriadorSQL.h"

// The lookups of the fiscal, transport and other requests beyond the catalogue (TLookupRel): kind
// 1 by code (":0"), kind 2 the listing ("like :0"), code and description, ordered by the
// description. The lookup layer binds the searched value.
enum class TLookupFiscal {
    Prestador,          // service provider: a supplier, "Prestador"
    ProdutoServico,     // proserv
    OperacaoServico,    // opnf of type "SE", active
    OperacaoTransporte, // opnf of type "CT"
    FornecedorFrete,    // suppliers that have freight bills (cfrete)
    Usuario,            // usu by its employee's party
    Ambiente,           // menu rows without a form
    Rotina,             // menu rows with a form
    MotoristaAtivo,     // drivers not inactive
};
TSQLLookupEvent ConsultaLookupFiscal(TLookupFiscal lookup);
