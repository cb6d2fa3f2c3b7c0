#pragma once

// A written workbook read back by openpyxl, for the tests of every folder that writes one.
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

inline QString ExecutavelPython()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStringLiteral("python3");
}

// The sheets of a workbook as openpyxl reads them: {"sheets": [names], "rows": [[text…]…]}
// of the first sheet, empty cells as "", whether every cell holds text ("texto"), and each
// cell's kind ("tipos": "n" number, "t" text, "" empty).
inline QJsonObject LeXLSX(const QString &fileName)
{
    const QString script = QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows, tipos, texto = [], [], True
for r in ws.iter_rows():
    linha, tipo = [], []
    for c in r:
        if c.value is not None and not isinstance(c.value, str):
            texto = False
        linha.append("" if c.value is None else str(c.value))
        tipo.append("" if c.value is None else ("t" if isinstance(c.value, str) else "n"))
    rows.append(linha)
    tipos.append(tipo)
print(json.dumps({"sheets": wb.sheetnames, "rows": rows, "texto": texto, "tipos": tipos}))
)");
    QProcess python;
    python.start(ExecutavelPython(), {QStringLiteral("-c"), script, fileName});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
