#pragma once

// Shared pieces of the export and print tests: a scripted responder whose failures fail the
// test, the answer to one of our messages (the system's message dialog, TFormMens), and a
// written workbook read back by openpyxl (testsupport/PlanilhaLida.h).
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/PlanilhaLida.h"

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
