#pragma once

// Fixture of the fiscal screens: the small-table screen fixture plus a picture of a screen
// beside the test program and a count read from the database.

#include "registrations/tests/TabelaSimplesTestSupport.h"

#include <QCoreApplication>
#include <QDir>

class TelasFiscaisTest : public TabelaSimplesTest
{
protected:
    static void Imagem(QWidget &tela, const QString &nome)
    {
        tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome));
    }

    static int Contagem(const QString &sql, const Variant &parametros = Variant())
    {
        return RetornaValorSQL(sql, parametros).AsInteger();
    }
};
