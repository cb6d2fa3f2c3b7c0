#pragma once

// Fixture of the fiscal screens: the small-table screen fixture plus a picture of a screen
// beside the test program and a count read from the database.

#include "registrations/tests/TabelaSimplesTestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <functional>

class TelasFiscaisTest : public TabelaSimplesTest
{
protected:
    static void Imagem(QWidget &tela, const QString &nome)
    {
        tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome));
    }

    // The rows of `q` from the first (left there), each its `campos` joined by a blank, "-"
    // for an empty value, the rows joined by commas; `aceita` (when given) skips rows.
    static QString LinhasDados(TDataSet *q, std::initializer_list<const char *> campos,
                               const std::function<bool()> &aceita = {})
    {
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next()) {
            if (aceita && !aceita())
                continue;
            QStringList c;
            for (const char *campo : campos) {
                const QString v = q->FieldByName(QString::fromLatin1(campo)).AsString();
                c << (v.isEmpty() ? QStringLiteral("-") : v);
            }
            linhas << c.join(u' ');
        }
        q->First();
        return linhas.join(u',');
    }

    static int Contagem(const QString &sql, const Variant &parametros = Variant())
    {
        return RetornaValorSQL(sql, parametros).AsInteger();
    }
};
