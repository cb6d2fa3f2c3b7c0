#pragma once

#include "platform/db/SqlParams.h"

// Values bind by position in the order the names first appear, so a statement numbered out of
// that order (":1 … :0", or ":1" first) would silently take each value for another parameter.
// Refuses (EDatabaseError naming the statement) one whose numbered parameters do not first
// appear as :0, :1, :2 … in that order; named parameters may stand among them. Checked as a
// statement is prepared (TQuery, TDatabase::Execute, TCommandBatch::Add).
void CheckParamOrder(const TParsedSql &parsed, const QString &sql);
