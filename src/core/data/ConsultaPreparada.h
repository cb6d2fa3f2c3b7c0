#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

#include <memory>

class TQuery;

// AbreConsultaSQL with the statement kept prepared on the shared connection (TQueryPreparada):
// for a statement run often with other values, planned once instead of at every call.
std::unique_ptr<TQuery> AbreConsultaPreparada(const QString &sql,
                                              const Variant &params = Variant());
