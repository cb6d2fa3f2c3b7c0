#pragma once

#include <functional>

// The program's help, opened at a context number (54 the base screens, 63 the CRUD toolbar's
// help button). The pages are the files "ajuda/<context>.html" of the program folder, opened
// in the system browser; a context without a page says so.
void AbreAjuda(int contexto);

// Replaces how help is opened (tests record the contexts); returns the previous one. An empty
// function restores the default.
using TAbridorAjuda = std::function<void(int contexto)>;
TAbridorAjuda DefineAbridorAjuda(TAbridorAjuda abridor);
