#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

// A typed code looked up with a code search's kind-1 statement (the code as :0). A number
// beyond the code column's range is no code: it is refused with "Código inválido: " + the
// text, never with the server's text or the statement.

// The descriptions the statement reads for the code.
Variant ValoresDoCodigo(const QString &sqlCodigo, const QString &codigo);
// True when the statement finds a row for the code.
bool ExisteCodigo(const QString &sqlCodigo, const QString &codigo);
