#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>

// An array literal of the values, as the server reads it (a bound text cast to the element
// type): NULL for a null, every other value quoted, a real number written as a bound
// parameter is.
QString ArrayValoresSQL(const QList<Variant> &valores);
