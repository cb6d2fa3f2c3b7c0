#pragma once

// Shared pieces of the export and print tests: a scripted responder whose failures fail the
// test, the answer to one of our messages (the system's message dialog, TFormMens), and a
// written workbook read back by openpyxl.
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

class TDialogosTeste : public TScriptedDialogs
{
public:
    TDialogosTeste()
    {
        OnFailure = [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); };
    }

    // The next dialog is our message and contains `trecho`; it is answered with OK.
    TDialogosTeste &Mensagem(const QString &trecho) { return Pergunta(trecho, mrOk); }

    // The same, answered with `resposta` (6 yes or "Alterar", 7 no or "Excluir", 2 cancel).
    TDialogosTeste &Pergunta(const QString &trecho, TModalResult resposta)
    {
        AnswerForm(QStringLiteral("TFormMens"), [trecho, resposta](TForm &form) {
            EXPECT_TRUE(form.DialogText().contains(trecho))
                << "mensagem: " << form.DialogText().toStdString()
                << "\nesperado: " << trecho.toStdString();
            return resposta;
        });
        return *this;
    }
};

inline QString ExecutavelPython()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStringLiteral("python3");
}

// The sheets of a workbook as openpyxl reads them: {"sheets": [names], "rows": [[text…]…]}
// of the first sheet, empty cells as "", and whether every cell holds text.
inline QJsonObject LeXLSX(const QString &fileName)
{
    const QString script = QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows, texto = [], True
for r in ws.iter_rows():
    linha = []
    for c in r:
        if c.value is not None and not isinstance(c.value, str):
            texto = False
        linha.append("" if c.value is None else str(c.value))
    rows.append(linha)
print(json.dumps({"sheets": wb.sheetnames, "rows": rows, "texto": texto}))
)");
    QProcess python;
    python.start(ExecutavelPython(), {QStringLiteral("-c"), script, fileName});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
