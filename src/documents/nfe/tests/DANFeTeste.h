#pragma once

// What the print tests of the DANFE component share: the component linked to an NF-e component
// and writing its PDFs under a temporary folder, the check that texts appear in order on a page,
// and the golden pictures' folder.

#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The texts appear in this order in the page's text (its blanks and line ends collapsed, so
// pdftotext's columns read left to right, top to bottom); the first one missing is named.
inline ::testing::AssertionResult TextosEmOrdem(const QString &texto, const QStringList &esperados)
{
    QString plano = texto;
    plano.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    qsizetype desde = 0;
    for (const QString &e : esperados) {
        const qsizetype em = plano.indexOf(e, desde);
        if (em < 0)
            return ::testing::AssertionFailure()
                   << "\"" << e.toStdString() << "\" não encontrado em ordem em:\n"
                   << texto.toStdString();
        desde = em + e.size();
    }
    return ::testing::AssertionSuccess();
}

// The golden picture "<nome>.png" of the NF-e print tests.
inline QString ArquivoGolden(const QString &nome)
{
    return QDir(QString::fromUtf8(ORV_PASTA_GOLDEN_NFE)).filePath(nome + QStringLiteral(".png"));
}

class DANFeTesteBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        danfe.MostraStatus = false;
        danfe.MostraPreview = false;
        danfe.SetPathPDF(pasta.filePath(QStringLiteral("pdf")) + u'/');
        danfe.SetFisNFe(&componente);
    }

    QTemporaryDir pasta;
    TFisNFe componente;
    TFisNFeDANFeRL danfe;
};
