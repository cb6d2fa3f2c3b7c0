#pragma once

#include <QByteArray>
#include <QString>

// Writes `texto` as UTF-8 to the file `caminho` (replacing it) and gives the path back; a file
// that cannot be written fails the test.
QString GravaArquivoTeste(const QString &caminho, const QString &texto);
// The same with the bytes as they are.
QString GravaBytesTeste(const QString &caminho, const QByteArray &bytes);
// The file's bytes; empty when it cannot be read.
QByteArray LeBytesTeste(const QString &caminho);
