#pragma once

#include <QString>

// A filter left empty (blanks only count as empty): the selections of this subsystem skip it.
inline bool FiltroVazio(const QString &texto)
{
    return texto.trimmed().isEmpty();
}
