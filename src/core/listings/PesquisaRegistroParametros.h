#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>

class TDataSource;
class TField;

// The record search of PesquisaRegistro over a statement with further bound values: :0 is the
// search pattern as always, :1, :2 … take `parametros` in order (kept while the user searches
// and sorts the dialog's columns).
bool PesquisaRegistroParametros(const QString &sql, const QList<Variant> &parametros,
                                TDataSource *fonte, TField *campoFoco, bool limitar);
