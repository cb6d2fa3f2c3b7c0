#pragma once

#include <QString>

#include <typeinfo>

// The name of a class as the source spells it, without its namespaces ("TFormCli" for
// typeid(*this) inside a TFormCli): the runtime's ClassName for classes that do not repeat it.
QString NomeClasse(const std::type_info &tipo);
