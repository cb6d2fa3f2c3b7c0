#pragma once

// Payment plans (`plpg`) as the order and finance screens read them.

// The number of instalments of a plan: the terms of its condition (`plpgcondicao`, the days
// separated by ";"), counted as ContaPrazos counts them, so a trailing ";" adds none; a plan
// without a condition, or a code no plan has, gives 1.
int QuantidadeParcelasPlano(int plano);
