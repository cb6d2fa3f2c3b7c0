#pragma once

// What the tests of the texts written to "Romaneio.txt" share: the demo company in the session,
// a printer "LPT1" writing to a temporary file, the desktop and the viewer recorded, the server's
// clock at 15/12/2026 08:15:42, and the message answered by its last line.

#include "core/tests/FormsTestSupport.h"

#include "core/data/Sessao.h"
#include "platform/print/TRawPrinter.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class SaidaRomaneioTeste : public FormsTest
{
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        DefineEmpresaSessao(EmpresaDemo);
        ASSERT_TRUE(portas_.isValid());
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Porta()}});
    }

    void TearDown() override
    {
        TRawPrinter::SetPortMap({});
        FormsTest::TearDown();
    }

    QString Porta() const { return portas_.filePath(QStringLiteral("lpt1.prn")); }
    static QString Arquivo()
    {
        return TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Romaneio.txt"));
    }
    static QByteArray Le(const QString &caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void EsperaMensagem(const QString &texto)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(QStringLiteral("\r\n") + texto))
                << mens.DialogText().toStdString();
            return mrOk;
        });
    }

    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 12, 15), QTime(8, 15, 42))};
    TAreaDeTrabalhoTeste area_;
    TAbridorGravado abridor_;
    QTemporaryDir portas_;
};
