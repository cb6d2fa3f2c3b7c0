#pragma once

#include <QString>

// Document statuses that count as settled: "BA" settled, "AN" anticipated, "CS" in custody.

// True for "BA", "AN" and "CS".
bool DocStaBaixado(const QString &status);
// True for "AN" and "CS".
bool DocStaAntecipadoOuCustodia(const QString &status);
// The list literal of the settled statuses for an "in" condition, blanks included:
// " ('AN','BA','CS')  ".
QString RetornaDocStaBaixados();
