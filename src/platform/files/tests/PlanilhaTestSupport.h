#pragma once

// Workbooks written for the spreadsheet tests by the programs users' files come from: openpyxl
// for .xlsx, xlwt for .xls. A row is a list of cells: a text, a number, null (empty) or
// {"data": "yyyy-mm-dd"} for a date cell.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

inline void EscrevePlanilha(const QString &arquivo, const QJsonArray &linhas)
{
    const QString script = QStringLiteral(R"(
import datetime, json, sys
destino, linhas = sys.argv[1], json.loads(sys.argv[2])
def valor(c):
    if isinstance(c, dict):
        return datetime.datetime.strptime(c["data"], "%Y-%m-%d")
    return c
if destino.endswith(".xlsx"):
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for i, linha in enumerate(linhas, 1):
        for j, c in enumerate(linha, 1):
            if c is not None:
                ws.cell(row=i, column=j, value=valor(c))
    wb.save(destino)
else:
    import xlwt
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Plan1")
    data = xlwt.easyxf(num_format_str="dd/mm/yyyy")
    for i, linha in enumerate(linhas):
        for j, c in enumerate(linha):
            if isinstance(c, dict):
                ws.write(i, j, valor(c), data)
            elif c is not None:
                ws.write(i, j, c)
    wb.save(destino)
)");
    QProcess python;
    python.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                     ? QStringLiteral("/usr/bin/python3")
                     : QStringLiteral("python3"),
                 {QStringLiteral("-c"), script, arquivo,
                  QString::fromUtf8(QJsonDocument(linhas).toJson(QJsonDocument::Compact))});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}
