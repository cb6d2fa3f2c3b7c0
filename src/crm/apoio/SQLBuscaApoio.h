#pragma once

#include <QString>

// The statements of the customer-service screen's lookups: per code field the by-code statement
// (tipo 1, the code as :0) and the listing (tipo 2, the typed pattern as :0).
//
// What restricts a statement comes from the screen, never from typed text: the client shown and
// his price book are integers of the screen's datasets written as numbers, the operation
// statuses a fixed fragment (MontaListaOpnfStaPV), and the logged user, who restricts the sales
// areas and client groups to those of his own clients, a setting of the database session
// (DefineUsuarioBuscaApoio) that the statements read.

enum class TLookupApoio {
    RCA,           // the order's representative and the alternative one
    Municipio,     // the client's three municipalities and the agenda's city filters
    RamoAtividade, // cliracod
    Localidade,    // cliloccod
    AreaVenda,     // the agenda's sales-area filter
    GrupoCliente,  // the agenda's client-group filter
    Operacao,      // pvopnfcod
    TipoCobranca,  // pvtccod, among the client's collection types
    Plano,         // pvppcod, of the client's book and within his term
    Banco,         // the bank code of the bank references
};

struct TContextoLookupApoio
{
    int Cliente = 0;            // the client shown
    int Livro = 0;              // his price book (f_livro_do_cliente)
    QString StatusOperacao;     // the "opnfsta in" list (MontaListaOpnfStaPV)
    bool Representante = false; // the agent is a sales representative
};

// The statement of kind `tipo` (1 by code, 2 listing) of a lookup; empty for another kind.
QString SQLBuscaApoio(TLookupApoio lookup, int tipo, const TContextoLookupApoio &contexto);

// The logged user the sales-area and client-group statements restrict to (bound, for this
// database session).
void DefineUsuarioBuscaApoio(int usuario);
