#pragma once

#include "core/rules/OperacaoFiscal.h"

#include <QString>

#include <memory>

// A snapshot of one fiscal operation (a row of `opnf`) for the billing, cancellation and query
// code that asks about an operation without opening a screen. Texts as the database returns them
// (no trimming; NULL gives ''), flags true only for exactly "S", numbers 0 for NULL. Read once;
// never refreshed.
class TipoOpnf
{
public:
    QString Status;       // opnfsta: "G", "C" or "GC"
    QString TipoOperacao; // opnftopnfcod: "VE", "VV", "VI", "BO", "TF", "DC", "AJ" …
    QString Especie;      // opnfesp: "NF" for NF-e operations, "CT" for CT-e
    QString Rateio;       // opnftrat: "G" general, "P" partial
    QString Natureza;     // opnfnat: "E" entry, "S" exit
    QString TipoEmissao;  // opnftipoemissaonf: "P" own issue, "T" third party

    bool GeraConta = false;          // opnfcpr
    bool UsaGrupoTributacao = false; // opnfgt
    bool UsaCFOP = false;            // opnfcfop
    bool ConsistePedido = false;     // opnfcped
    bool CalculaCusto = false;       // opnfcv
    bool UsaPisCofins = false;       // opnfpiscofins

    int Codigo = 0;                       // the code asked for, kept when no row exists
    int ContaContabil = 0;                // opnf_conta_id
    int CentroCusto = 0;                  // opnf_cc_id
    int GrupoTributacaoEstadual = 0;      // opnfgtcode
    int GrupoTributacaoInterestadual = 0; // opnfgtcodi
    int CFOPEstadual = 0;                 // opnfcfopcode
    int CFOPInterestadual = 0;            // opnfcfopcodi
    int CFOPNaoContribuinte = 0;          // opnfcfopcodincontricms

    // A new snapshot of the operation `opnfcod`, owned by the caller. A code without a row gives
    // empty texts, false flags and zero numbers, Codigo keeping the code. One bound read on the
    // shared connection (inside any open transaction); database errors reach the caller.
    static std::unique_ptr<TipoOpnf> Carregar(int opnfcod);
};

// The record form of the same operation, for callers that keep it by value (the CT-e services):
// the core loader, which binds the code.
inline void CarregaRegistroOpnf(int opnfcod, RegistroOpnf &registro)
{
    CarregaOpnf(opnfcod, registro);
}
