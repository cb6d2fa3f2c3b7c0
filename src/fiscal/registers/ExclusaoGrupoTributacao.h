#pragma once

#include "core/forms/ControladorCadastro.h"

#include <QList>

// The checks before a tax group is deleted, in order, each on the group's code (:0): the tax
// rules by NCM, then the five group columns of the stock rows (no key: their writers store 0
// for none). Every other table naming a group (rules by product and by benefit, special groups,
// benefit links, operations) refuses the delete through its key.
QList<TVerificacaoExclusao> VerificacoesExclusaoGT();
