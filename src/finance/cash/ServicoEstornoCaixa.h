#pragma once

#include <QList>

// The bulk reversal of cash movements of the current company ("Estorno de Caixa"): every
// movement through the program's one reversal (EstornarMovimento, observation "Estorno", no
// reason), all in one transaction, so any refusal leaves every movement as it was:
//   - a movement of a settled document ("BA": the document's settlement movement, or a live
//     movement it names in cxmvdoccod) refuses the run — the settlement is undone from the
//     document, which reverses its own money;
//   - a closed day, an unknown or an already reversed movement refuses it with
//     EstornarMovimento's text after the movement's code;
//   - a transfer half takes its other half along (TServicoEstornoLancamentoMovCaixa); a half
//     listed after its pair is not reversed twice.
// Returns the number of movements reversed (pairs included).
class TServicoEstornoCaixa
{
public:
    static int Estornar(int empresa, const QList<int> &movimentos);
    // Refuses a movement that belongs to a settled document.
    static void VerificaMovimentoDeBaixa(int empresa, int movimento);
};
