#pragma once

#include "sales/FaturamentoPVVarejo.h"
#include "sales/GravacaoPVVarejo.h"

class TDataSet;
struct RegistroOpnf;

// The counter screens' side of TServicoGravacaoPVVarejo (the counter/wholesale order and the
// coupon sale): what the save reads from the order and line datasets, and the checks' decisions
// written back into them before the transaction. Each screen fills the rest from its own state.

// The header's codes and values, and every line, read from `pv` and `pvi` (the lines' position
// kept).
void PreencheGravacaoPVVarejo(TPedidoGravacaoPVVarejo &p, TDataSet &pv, TDataSet &pvi);

// The served quantities into every line (with a new order's code and company) and the served
// count and value into the header.
void AplicaAtendimentoPVVarejo(const TVerificacaoPVVarejo &v, TDataSet &pv, TDataSet &pvi,
                               bool novo, int empresa);

// The plan's columns, the decided status and an empty discount as 0.
void AplicaDecisaoCabecalhoPVVarejo(const TVerificacaoPVVarejo &v, TDataSet &pv);

// A new order's code, sales area, client group and supervisor.
void AplicaCodigoPedidoNovoPVVarejo(const TVerificacaoPVVarejo &v, TDataSet &pv);

// The billing of the order just saved: its code and status from `r`; when `pv` shows it, its
// status, client, collection type and plan from there; the operation's status and kind.
TPedidoFaturamentoPVVarejo FaturamentoPedidoGravadoPVVarejo(const TResultadoGravacaoPVVarejo &r,
                                                            TDataSet &pv,
                                                            const RegistroOpnf &operacao,
                                                            int empresa, int usuario);
