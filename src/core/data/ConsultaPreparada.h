#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

#include <memory>

class TQuery;

// AbreConsultaSQL with the statement kept prepared on the shared connection (TQueryPreparada):
// for a statement run often with other values, planned once instead of at every call.
std::unique_ptr<TQuery> AbreConsultaPreparada(const QString &sql,
                                              const Variant &params = Variant());

// RetornaValorSQL, ExecutaSQL and ExisteRegistroSQL with the statement kept prepared on the
// shared connection, for the statements a routine runs once per document or item: the server
// neither parses nor (once it settles on a plan for every value) plans them again.
Variant RetornaValorSQLPreparado(const QString &sql, const Variant &params = Variant());
void ExecutaSQLPreparado(const QString &sql, const Variant &params = Variant());
bool ExisteRegistroSQLPreparado(const QString &sql, const Variant &params = Variant());
