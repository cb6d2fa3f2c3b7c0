#pragma once

// The fixture of the plain report screens' tests: the report company in session and every
// printout kept instead of shown, read back as PDF text.
#include "reports/tests/RelatoriosTestSupport.h"
#include "testsupport/PdfProbe.h"

#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>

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

// A plain screen the menu opens: its menu key, its global reference and its class.
struct TTelaMenuPlano
{
    const char *Chave;
    std::function<QWidget *()> Tela;
    const char *Classe;
};

// Each key opens its screen through the report registrations; a second call brings the same
// screen back instead of another; closing frees it and clears its reference.
inline void VerificaTelasPeloMenu(std::initializer_list<TTelaMenuPlano> casos)
{
    LimpaRegistroTelas();
    RegistrarTelasRelatorios();
    for (const TTelaMenuPlano &c : casos) {
        SCOPED_TRACE(c.Chave);
        ASSERT_TRUE(AbrirTelaPorMenuForm(QLatin1String(c.Chave)));
        QWidget *tela = c.Tela();
        ASSERT_NE(tela, nullptr);
        EXPECT_STREQ(tela->metaObject()->className(), c.Classe);
        ASSERT_TRUE(AbrirTelaPorMenuForm(QLatin1String(c.Chave)));
        EXPECT_EQ(c.Tela(), tela);
        static_cast<TForm *>(tela)->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(c.Tela(), nullptr);
    }
    LimpaRegistroTelas();
}
