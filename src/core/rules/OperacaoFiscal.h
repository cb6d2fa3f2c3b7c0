#pragma once

#include <QString>

// A fiscal operation (one row of `opnf`) as the order, invoicing and loading rules read it:
// status, type and species, the yes/no options and the codes that override the product's.
// A column holding "S" gives True, anything else False; NULL gives the empty text or 0.
struct RegistroOpnf
{
    QString Status;       // opnfsta, trimmed, at most 2 characters ("G", "C", "GC")
    QString TipoOperacao; // opnftopnfcod, at most 2 characters
    QString Especie;      // opnfesp, at most 2 characters
    QString Rateio;       // opnftrat, at most 2 characters
    QString Natureza;     // opnfnat, at most 2 characters (only CarregaOpnf)
    int TipoEmissao = 0;  // opnftipoemissaonf: 0 own issue ("P"), 1 issued by another party ("T")

    bool GeraConta = false;          // opnfcpr: generates receivable or payable titles
    bool UsaGrupoTributacao = false; // opnfgt
    bool UsaCFOP = false;            // opnfcfop
    bool ConsistePedido = false;     // opnfcped
    bool CalculaCusto = false;       // opnfcv
    bool UsaPisCofins = false;       // opnfpiscofins

    int Codigo = 0;                       // the operation code asked for, also when no row exists
    int ContaContabil = 0;                // opnf_conta_id
    int CentroCusto = 0;                  // opnf_cc_id
    int GrupoTributacaoEstadual = 0;      // opnfgtcode
    int GrupoTributacaoInterestadual = 0; // opnfgtcodi
    int CFOPEstadual = 0;                 // opnfcfopcode
    int CFOPInterestadual = 0;            // opnfcfopcodi
    int CFOPNaoContribuinte = 0;          // opnfcfopcodincontricms

    // Stock options, one character each (only CarregaOpnf).
    QString EstoquePendente;     // opnfestpend
    QString NaoMovimentaEstoque; // opnf_nao_mov_est
    QString BloqueiaEstoque;     // opnfbloqest
};

// The session's current fiscal operation, refilled by CarregaOpnfAtual.
extern RegistroOpnf OpnfAtual;

// Fills `registro` with the operation `codigo`. A code without a row gives an empty status,
// False flags, zero codes and empty stock options (Codigo keeps the code asked for). Runs on
// the shared connection, inside the caller's transaction; database errors reach the caller.
void CarregaOpnf(int codigo, RegistroOpnf &registro);

// Refills OpnfAtual with the operation `codigo`: everything but Natureza and the three stock
// options, which keep the values they had.
void CarregaOpnfAtual(int codigo);
