#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

// The program's one reversal of a cash movement (cxmv, status history cxmvs): the cash-entry
// screen's deletion with a reason and the finance reversals call it. It runs in the caller's
// transaction (in one of its own when none is open) and writes nothing when it refuses:
//   - the movement is locked; an unknown one raises "Movimento de caixa não encontrado.", one
//     already reversed "Exclusão Rejeitada. Movimento já estornado.";
//   - its register closed on or after the movement's value date (cxmv_d_conc, else the posting
//     day; compared by day, the closing rule of ValidacaoCaixa.h for the movement's company)
//     raises "Exclusão Rejeitada. Caixa fechado."; a register never closed never refuses;
//   - the open status row is closed, the movement takes the reason (`motivo` Null: none) and
//     status "X", and an "X" status row records the observation and the user.
void EstornarMovimento(int empresa, int movimento, const QString &observacao,
                       const Variant &motivo);

// The cash-entry screen's reversal: in a transaction of its own, the movement and, for a
// transfer ("TR"), its other half (cxmvdoccod) with the observation followed by " Estornado
// automaticamente pelo estorno do movimento: " and the first code. Both halves are locked in
// code order before either is written, and a refusal of either reverses neither. Returns the
// other half's code (0 when the movement is not a transfer); `motivo` Null leaves no reason.
class TServicoEstornoLancamentoMovCaixa
{
public:
    static int Estornar(int empresa, int movimento, const QString &observacao,
                        const Variant &motivo);
};
