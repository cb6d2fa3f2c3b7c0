#pragma once

#include <QString>

// Writes `texto` as UTF-8 to the file `caminho` (replacing it) and gives the path back; a file
// that cannot be written fails the test.
QString GravaArquivoTeste(const QString &caminho, const QString &texto);
