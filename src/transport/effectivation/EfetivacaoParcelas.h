#pragma once

class TDataSet;

// The effectivation of the unfolding page's marked instalments ("check" = 'X' in `parcelas`) of
// documents of kind `tipo` (0 invoice, 1 service note, 2 CT-e) on a loading. Without typed
// documents they are settled by collection type; with documents they are renegotiated into
// them, and the documents already linked to the first marked instalment take the company as
// guarantor. That update, the return-credit check and the finance service's work run in one
// transaction owned here: a refusal leaves nothing written, the grids as they were.
// `diferencaDevolucao`: the invoice's return credit still to unfold, less the "DC" documents.
void EfetivarParcelasCarregamento(int tipo, int caixa, int carregamento, TDataSet &parcelas,
                                  TDataSet &documentos, double diferencaDevolucao);
