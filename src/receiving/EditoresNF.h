#pragma once

#include <QString>

class TEdit;

// Numbers typed into the plain editors of the entry screen. A text that does not convert raises
// EConvertError "Valor inválido: " + the editor's caption, so the row being written is left
// untouched.

// The editor's text as an integer.
int InteiroEditor(const TEdit *edit, const QString &rotulo);
// A typed amount ("1.234,56" or "1234.56").
double ValorEditor(const TEdit *edit, const QString &rotulo);
