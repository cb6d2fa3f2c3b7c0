#pragma once

#include <QChar>
#include <QString>

class TForm;

// Key filters of the edit controls: each receives the typed character by reference and
// replaces a refused one with character 0 (QChar()), which drops it. Backspace is #8, Enter
// #13, Tab #9; Ctrl+C, Ctrl+V and Ctrl+Z arrive as #3, #22 and #26.

// Backspace, Enter, "," and digits.
void FiltraTeclaNumerica(QChar &key);
// Backspace, Enter, ",", ".", digits and, when negativo, "-". "," and "." become the decimal
// separator (","); with variasVirgulas false, a comma is refused when textoAtual has one.
void FiltraTeclaDecimal(QChar &key, const QString &textoAtual, bool negativo, bool variasVirgulas);
// A minus sign typed where only values of 0 and above go (prices, discounts): dropped with the
// warning "Não é permitido informar valor negativo.", never in silence (so "-10" is not taken
// for 10 without a word). True when the key was one.
bool RecusaSinalNegativo(QChar &key);
// Backspace, Enter, A–Z and a–z.
void FiltraTeclaLetras(QChar &key);
// Backspace, Enter, S, N, s and n; upper-cased when maiuscula.
void FiltraTeclaSimNao(QChar &key, bool maiuscula);
// Backspace, Enter, "-", ".", "/", digits and letters; a–z become A–Z.
void FiltraTeclaCodigoAlfanumerico(QChar &key);
// Backspace, Tab, Enter, Ctrl+C, Ctrl+V, Ctrl+Z, space, "-", digits, ";" and "?".
void FiltraTeclaFormula(QChar &key);
// Upper-case typing without accents: accented vowels and Ç become plain capitals, a–z become
// A–Z; kept are Ctrl+C, Backspace, Tab, line feed, Enter, Ctrl+V, Ctrl+Z, the printable ASCII
// characters from space to "}" except the apostrophe, "^" and "`", and §, ª, º. Anything else
// is dropped.
void FiltraTeclaMaiuscula(QChar &key);

// The typing rule of the base screens (their key preview): FiltraTeclaMaiuscula on the key;
// then Enter moves the focus to the next control and is dropped, unless the active control is
// a TMemo, TDBMemo or TDBGrid (exact classes), which keep their Enter.
void EnterComoTab(TForm *form, QChar &key);
