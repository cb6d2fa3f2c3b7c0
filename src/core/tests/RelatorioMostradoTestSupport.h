#pragma once

// The report an action shows in the preview, caught (TDMImpressao::MostraRelatorio replaced for
// the action's length), written to a PDF and read back as text (the test links
// orv_testsupport_pdf).
#include "core/printing/DMImpressao.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// The text of the one report `acao` shows; empty, and a failure, when it shows none or several.
inline QString TextoRelatorioMostrado(const std::function<void()> &acao)
{
    QList<TReportDocument> mostrados;
    const auto anterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&mostrados](const TReportDocument &d) { mostrados << d; };
    try {
        acao();
    } catch (...) {
        TDMImpressao::MostraRelatorio = anterior;
        throw;
    }
    TDMImpressao::MostraRelatorio = anterior;
    EXPECT_EQ(mostrados.size(), 1);
    if (mostrados.size() != 1)
        return QString();
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("relatorio.pdf"));
    mostrados.first().SaveToPdf(pdf);
    return PdfProbe::Text(pdf);
}
