#pragma once

// The fixture of the plain report screens' tests: the report company in session and every
// printout kept instead of shown, read back as PDF text.
#include "reports/tests/RelatoriosTestSupport.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>

class ProjetoPlanoTest : public RelatoriosTest
{
protected:
    void SetUp() override
    {
        RelatoriosTest::SetUp();
        DefineEmpresaSessao(EmpresaRel);
        anterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) {
            documento_ = d;
            ++impressos_;
        };
    }
    void TearDown() override
    {
        TDMImpressao::MostraRelatorio = anterior_;
        RelatoriosTest::TearDown();
    }

    // The text of the last printout as PDF (its first page kept as an artefact).
    QString TextoImpresso(const QString &artefato)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        documento_.SaveToPdf(pdf);
        PdfProbe::SaveArtefact(pdf, 1, artefato);
        return PdfProbe::Text(pdf);
    }

    TReportDocument documento_;
    int impressos_ = 0;

private:
    std::function<void(const TReportDocument &)> anterior_;
};
