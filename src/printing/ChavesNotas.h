#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

#include <vector>

struct TChaveNotaPV;

// The condition on nf that picks invoices by their keys, "((nfnum = :0 and nfserie = :1 and
// nfparcod = :2 and nfempparcod = :3) or …)", with their values appended to `valores` (an
// invoice without a company takes `empresa`). Parameters are numbered after those already in
// `valores`.
QString CondicaoChavesNotas(const std::vector<TChaveNotaPV> &notas, int empresa,
                            QList<Variant> &valores);
