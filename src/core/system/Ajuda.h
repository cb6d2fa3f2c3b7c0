#pragma once

#include <QString>

#include <functional>

// The program's help, opened at a context number (54 the base screens, 63 the CRUD toolbar's
// help button). The pages are the files "ajuda/<context>.html" of the program folder, opened
// in the system browser; a context without a page says so.
void AbreAjuda(int contexto);

// The application's help file (empty: none, the default). While one is set, a context's page
// is looked for first in the folder "ajuda" beside that file, then in the program folder.
void DefineArquivoAjuda(const QString &arquivo);
QString ArquivoAjuda();

// Replaces how help is opened (tests record the contexts); returns the previous one. An empty
// function restores the default.
using TAbridorAjuda = std::function<void(int contexto)>;
TAbridorAjuda DefineAbridorAjuda(TAbridorAjuda abridor);
