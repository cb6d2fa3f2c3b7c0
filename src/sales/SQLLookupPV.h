#pragma once

#include <QString>

// The statements of the desk order's lookups (the header's code edits and those of the items
// page), as one table: per lookup and variant the by-code statement (tipo 1, the code as :0)
// and the listing (tipo 2, the typed pattern as :0).
//
// The order's own codes that restrict a statement (company, client, seller) are the order's
// integer fields written as numbers, the plan's term an SQL number, and the operation statuses
// and the CPF condition fixed fragments of the program: nothing typed ever becomes SQL text.

enum class TLookupPV {
    Empresa,
    Vendedor,
    Cliente,
    EnderecoEntrega,
    TipoCobranca,
    Plano,
    Operacao,
    NotaReferencia,
    CobrancaParcela,  // the negotiated instalments' collection type
    ProdutoHistorico, // the product filter of the purchase history
    Proposta,         // the approved import proposals of the client
};

// What the statements depend on, taken from the order on screen.
struct TContextoLookupPV
{
    int Empresa = 0;
    int Cliente = 0;
    int Vendedor = 0;
    double PrazoMedio = 0;     // the plan's average term shown in the header
    QString StatusOperacao;    // the "opnfsta in" list (MontaListaOpnfStaPV)
    QString FiltroOperacaoCPF; // empty, or the CPF condition (FiltroOperacaoCPFPara)
};

// The statement of kind `tipo` (1 by code, 2 listing) of one lookup; empty for another kind.
// The seller's statements restrict to the client's sellers when the order has a client, the
// client's to the seller's clients when it has a seller.
QString SQLLookupPV(TLookupPV lookup, int tipo, const TContextoLookupPV &contexto);

// The condition the operation lookups take for a person (a CNPJ/CPF of fewer than 12 digits,
// also none yet): only operations that may be sold to persons; empty for a company.
QString FiltroOperacaoCPFPara(const QString &cnpjCpf);
