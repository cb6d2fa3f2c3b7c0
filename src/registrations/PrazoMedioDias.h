#pragma once

#include <QString>

// The average term of a list of day counts separated by ";" ("30;60;90" -> 60): the sum of the
// terms divided by their number, the fraction dropped; an empty text gives 0. A term that is
// not a whole number (an empty one after a trailing ";" too) raises EConvertError. The
// payment-plan register stores it as the plan's average term.
int CalculaPrazoMedioDias(const QString &prazos);
