#pragma once

// What the tests of the exports for outside systems share: the fixture month, written once per
// test program, and the bytes of a file.
#include "fiscal/tests/FixtureFiscal.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The companies, parties and months of TFixtureFiscal (Monta and MontaLivroDF).
inline void MontaMesesAmbientes()
{
    static bool montado = false;
    if (montado)
        return;
    TFixtureFiscal::Monta();
    TFixtureFiscal::MontaLivroDF();
    montado = true;
}

inline QByteArray LeArquivoAmbiente(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void GravaArquivoAmbiente(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}
