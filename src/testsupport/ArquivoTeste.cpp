/*
 * Whole-file helpers for tests: text is encoded as UTF-8 and handed to the byte writer, and both
 * writers return the path so the call can be used inline.
 */
#include "testsupport/ArquivoTeste.h"

#include <QFile>

#include <gtest/gtest.h>

QString GravaArquivoTeste(const QString &caminho, const QString &texto)
{
    return GravaBytesTeste(caminho, texto.toUtf8());
}

QString GravaBytesTeste(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(bytes);
    return caminho;
}

QByteArray LeBytesTeste(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
