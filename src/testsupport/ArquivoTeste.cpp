#include "testsupport/ArquivoTeste.h"

#include <QFile>

#include <gtest/gtest.h>

QString GravaArquivoTeste(const QString &caminho, const QString &texto)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(texto.toUtf8());
    return caminho;
}
