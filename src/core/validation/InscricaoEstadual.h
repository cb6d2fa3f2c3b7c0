#pragma once

#include <QString>

// State registration (inscrição estadual) check.

// Result codes of ConsisteInscricaoEstadual.
enum ResultadoInscricaoEstadual {
    InscricaoValida = 0,
    InscricaoInvalida = 1,
    InscricaoUFDesconhecida = 2,
};

// Checks the digits of a state registration against the published check-digit rule of the
// state (two-letter abbreviation, any case). Returns 0 for a valid registration, non-zero
// otherwise. Punctuation is ignored; only the digits count.
int ConsisteInscricaoEstadual(const QString &inscricao, const QString &uf);

// Whether the registration is the word "ISENTO" (an exempt party): blanks around it and its
// case do not count.
bool InscricaoIsenta(const QString &inscricao);

// True when the registration is rejected for the state. "ISENTO" (InscricaoIsenta) is accepted
// without a check; otherwise the trimmed text is reduced to its digits and checked.
bool InscricaoEstadualInvalida(const QString &inscricao, const QString &uf);
