/*
 * Turns a type_info into a bare class name by demangling it and cutting everything up to the last
 * "::".
 */
#include "platform/rtl/NomeClasse.h"

#include <cstdlib>
#include <cxxabi.h>

QString NomeClasse(const std::type_info &tipo)
{
    const char *nome = tipo.name();
    int status = 0;
    char *legivel = abi::__cxa_demangle(nome, nullptr, nullptr, &status);
    QString resultado = QString::fromLatin1(status == 0 && legivel ? legivel : nome);
    // fromLatin1 has copied the text, so the malloc'ed buffer can go; free accepts null.
    std::free(legivel);
    const qsizetype escopo = resultado.lastIndexOf(QStringLiteral("::"));
    return escopo < 0 ? resultado : resultado.mid(escopo + 2);
}
