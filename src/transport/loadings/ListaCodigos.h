#pragma once

#include <QList>
#include <QString>

// The codes of a comma-separated list as the server's string_agg gives them ("" is none).
QList<int> CodigosDeLista(const QString &texto);
