#pragma once

// What the fiscal-printer import tests share: the files they read and the rows they count.

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/StrUtils.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A text file of the lines in `pasta` (Windows-1252, each line ended by CR LF; no line, an empty
// file); its path.
inline QString ArquivoLinhasECF(const QTemporaryDir &pasta, const QString &nome,
                                const QStringList &linhas)
{
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    if (!linhas.isEmpty())
        f.write(ToWindows1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return caminho;
}

// The rows of the table that meet the condition.
inline int ContaLinhasTabela(const QString &tabela,
                             const QString &condicao = QStringLiteral("true"))
{
    return RetornaValorSQL(QStringLiteral("select count(*) from ") + tabela +
                           QStringLiteral(" where ") + condicao)
        .AsInteger();
}
