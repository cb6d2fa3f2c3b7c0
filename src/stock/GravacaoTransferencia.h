#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

// The save of a transfer between branches: the exit invoice of the origin with its stock, pending
// and lot movements, and the entry invoice of the destination (same number and series) with its
// movements and blocked quantity, updated at once when its operation keeps pending stock. GUI-free:
// the transfer screen and the benchmark call it.

// One side's operation as the save reads it.
struct TOperacaoTransferencia
{
    int Codigo = 0;
    bool Existe = false;
    QString Status;          // opnfsta
    QString Tipo;            // opnftopnfcod
    QString Especie;         // opnfesp, trimmed
    QString EstoquePendente; // opnfestpend
    QString PisCst;          // opnfpis_cst, trimmed
    int CfopEstadual = 0;    // opnfcfopcode
    int CfopInterestadual = 0;
    int Correspondente = 0; // opnfcorresp
};

struct TOperacoesTransferencia
{
    TOperacaoTransferencia Saida;   // E
    TOperacaoTransferencia Entrada; // C = opnfcorresp of E
    bool MesmoEstado = false;       // origin and destination in one state
    int CfopEntrada = 0;            // C's CFOP within the state or between states
};

// E, its corresponding C and the entry CFOP for the pair of companies.
TOperacoesTransferencia LeOperacoesTransferencia(int operacao, int origem, int destino);
// The first of the operation checks that fails (E's species, its corresponding operation, C's
// species, the entry CFOP, C's PIS/COFINS CST), or empty.
QString RecusaOperacoesTransferencia(const TOperacoesTransferencia &o);

// Columns and their values, in order (NULLs left out).
using TColunasTransferencia = std::vector<std::pair<QString, Variant>>;
Variant ValorColuna(const TColunasTransferencia &colunas, const QString &nome);

struct TTransferencia
{
    int Origem = 0;
    int Destino = 0;
    TOperacoesTransferencia Operacoes;
    // The exit header's columns (nfcod, nfnum and nfserie are the save's own).
    TColunasTransferencia Cabecalho;
    // The exit lines' columns in list order (their keys and nfiseq are the save's own).
    std::vector<TColunasTransferencia> Itens;
    int Usuario = 0;
    QDateTime Horario; // the save's time (T0)
    QString Rotina;    // the screen's title, recorded on every movement
};

struct TTransferenciaGravada
{
    int Saida = 0;   // exit nfcod
    int Entrada = 0; // entry nfcod
    int Numero = 0;
    QString Serie;
    QString Aviso; // entries the entry update left out (never for a new entry)
};

// Writes the transfer in one transaction owned by `dono` (joining an open one): the number drawn
// under its sequence's lock, the stock rows of both companies locked (company, then product),
// each "G"/"GC" line checked against what the origin has available and each lot-controlled line
// against its lots, then every write in one batch; the entry updated when its operation keeps
// pending stock; the destination's blocked quantity recounted for the products. Any refusal or
// error rolls everything back (the number included) and raises.
TTransferenciaGravada GravaTransferencia(const TTransferencia &t, const void *dono);

inline const QString MensagemDisponivelTransferencia =
    QStringLiteral("A quantidade Disponível é menor que a quantidade informada!");
