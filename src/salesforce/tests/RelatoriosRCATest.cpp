// The representative screen's printouts: each page selected for a representative and printed
// through its stored project, read back from the PDF.
#include "salesforce/RelatoriosRCA.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/PageControl.h"
#include "registrations/DMRCA.h"
#include "registrations/FormRCA.h"
#include "registrations/FormRCARelatorios.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "registrations/tests/RCATestSupport.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>

#include <functional>

namespace {

// Replaces the program's report display hook with one that collects each finished report, so a
// test can click the real print buttons and inspect the result without a preview. A test opens the
// representative's screen, selects and prints a page, then saves the collected report as PDF and
// searches its text for the rows of the page's own dataset. The hook is shared by the whole
// program and captures the fixture, so it must be put back before the fixture goes away.
class RelatoriosRCATest : public RCATestBase
{
protected:
    void SetUp() override
    {
        RCATestBase::SetUp();
        RegistrarProjetosRCA();
        anterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) { mostrados_ << d; };
    }

    void TearDown() override
    {
        TDMImpressao::MostraRelatorio = anterior_;
        RCATestBase::TearDown();
    }

    TFormRCA &AbreRCA(int codigo)
    {
        TFormRCA &f = AbreTelaAtiva(QStringLiteral("formrca"), FormRCA);
        // The code is set between Close and Open because the query reads its parameter only when
        // it opens.
        f.QueryRCA->Close();
        f.QueryRCA->Params()[0].SetValue(Variant(codigo));
        f.QueryRCA->Open();
        return f;
    }

    // The text of the last printout, saved as PDF (page 1 left as a picture under `nome`).
    QString TextoImpresso(const QString &nome)
    {
        // takeLast needs a non-empty list, so with nothing printed the result is an empty string.
        // Each call also removes the report it reads.
        if (mostrados_.isEmpty())
            return QString();
        const QString pdf = pasta_.filePath(nome + QStringLiteral(".pdf"));
        mostrados_.takeLast().SaveToPdf(pdf);
        PdfProbe::SaveArtefact(pdf, 1, nome);
        return PdfProbe::Text(pdf);
    }

    TScriptedDialogs dialogs;
    QList<TReportDocument> mostrados_;
    std::function<void(const TReportDocument &)> anterior_;
    // The directory is deleted with the fixture, so a PDF has to be read while its test is still
    // running.
    QTemporaryDir pasta_;
};

QString Valor(double v)
{
    // Gives amounts the form they have on paper: 170 becomes "170,00" with the Brazilian
    // separators the fixed texts expect.
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

// The cells each row of the page's dataset must show in the printout.
QStringList CelulasEsperadas(TQuery &q, const QStringList &textos, const QStringList &valores)
{
    QStringList celulas;
    // Starts from First because the cursor may be anywhere after printing, and leaves the dataset
    // at its end.
    for (q.First(); !q.Eof(); q.Next()) {
        for (const QString &t : textos)
            celulas << q.FieldByName(t).AsString().trimmed();
        for (const QString &v : valores)
            celulas << Valor(q.FieldByName(v).AsFloat());
    }
    return celulas;
}

TEST_F(RelatoriosRCATest, CadaPaginaImpressaComSuasLinhasETotais)
{
    TFormRCA &f = AbreRCA(8500);
    TFormRCARelatorios &r = *f.Relatorios;
    TDMRCA &dm = *ObtemDMRCA();
    // These filters are set once for the whole test; the cases below only select, change tab and
    // print.
    r.CheckBoxQualquerDataTit->SetChecked(true);
    r.ComboBoxStatusTit->SetItemIndex(2); // "Em Aberto"
    r.CheckBoxQualquerDataDev->SetChecked(true);
    r.Trocas.CheckBoxQualquerData->SetChecked(true);
    r.Bonificacoes.CheckBoxQualquerData->SetChecked(true);
    r.CheckBoxQualquerDataCart->SetChecked(true);

    struct Caso
    {
        const char *projeto;
        std::function<void()> imprime;
        // Its rows are read only after `imprime` has run, so they are the ones just selected.
        TQuery *dados;
        QStringList textos;
        QStringList valores;
        // Totals and the further texts the page must show.
        QStringList fixos;
    };
    // The order matters: the first three cases share one selection of titles, made by the first,
    // so the second and third cannot run alone or ahead of it.
    const QList<Caso> casos = {
        {"RCARelTitAb",
         [&] {
             r.bbSelecionarTit->Click();
             r.PageControlTit->SetActivePageIndex(0);
             r.bbImprimirTit->Click();
         },
         dm.QueryTit,
         {"pardes", "parfone"},
         {"docv", "juros"},
         {"TÍTULOS EM ABERTO", "Qt.Títulos:", "Total:", "170,00"}},
        {"RCARelTitAbRes",
         [&] {
             // No new selection here: the summary groups the rows already loaded, and its client
             // lines add up to the same total, 100,00 + 70,00 = 170,00.
             r.PageControlTit->SetActivePageIndex(1);
             r.bbImprimirTit->Click();
         },
         dm.QueryTit,
         {"pardes"},
         {},
         // One line per client: MERCADO AZUL 100,00 and JOAO VENDEDOR 70,00.
         {"TÍTULOS EM ABERTO POR CLIENTE", "100,00", "70,00", "170,00"}},
        {"RCARelTitAbCob",
         [&] {
             r.PageControlTit->SetActivePageIndex(2);
             r.bbImprimirTit->Click();
         },
         dm.QueryTitCob,
         {"tcdes", "tctdoc"},
         {"valor"},
         {"COBRANÇA", "Total:", Valor(r.ResultadoTitulosCob.Total)}},
        {"RCARelCli",
         [&] {
             r.bbSelecionarCli->Click();
             r.bbImprimirCli->Click();
         },
         dm.QueryCli,
         {"pardes", "Fantasia"},
         {},
         {"CLIENTES DO RCA", "BLOQUEADO", "ASA SUL", "Qt.Clientes:"}},
        {"RCARelNFDev",
         [&] {
             r.bbSelecionarDev->Click();
             r.bbImprimirDev->Click();
         },
         dm.QueryNFDev,
         {"pardes", "nfnum"},
         {"valor"},
         {"NOTAS FISCAIS DEVOLVIDAS", "Total:", "25,00"}},
        {"RCARelTrocas",
         [&] {
             r.Trocas.bbSelecionar->Click();
             r.Trocas.bbImprimir->Click();
         },
         dm.QueryTroca,
         {"fat_par_des"},
         {"fat_vl"},
         {"TROCAS", "Valor:", "Desconto:", "120,00"}},
        {"RCARelBon",
         [&] {
             r.Bonificacoes.bbSelecionar->Click();
             r.Bonificacoes.bbImprimir->Click();
         },
         dm.QueryBon,
         {"fat_par_des"},
         {"fat_vl"},
         {"BONIFICAÇÕES", "Total:", "60,00"}},
        {"RCARelCobCart",
         [&] {
             r.bbSelecionarCart->Click();
             r.bbImprimirCart->Click();
         },
         dm.QCart,
         {"pardes", "creceb_docnum"},
         {"creceb_vl"},
         {"COBRANÇA EM CARTEIRA", "Qt.Títulos:", "Valor:"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.projeto);
        // Emptied per case, so the size check below counts just this case's click.
        mostrados_.clear();
        c.imprime();
        ASSERT_EQ(mostrados_.size(), 1);
        // Without rows there would be no cells to expect, and the case would pass on its fixed
        // texts alone.
        ASSERT_GT(c.dados->RecordCount(), 0);
        const QString texto = TextoImpresso(QString::fromLatin1(c.projeto));
        // Expected on every page, whatever its dataset.
        QStringList esperados = {QStringLiteral("DISTRIBUIDORA"), QStringLiteral("BRASILIA"),
                                 QStringLiteral("8500 - JOAO VENDEDOR"),
                                 QStringLiteral("99887766")};
        esperados << c.fixos << CelulasEsperadas(*c.dados, c.textos, c.valores);
        // Checks presence only, not position or repetition; a failure prints the whole page text.
        for (const QString &e : esperados)
            EXPECT_TRUE(texto.contains(e)) << e.toStdString() << "\n" << texto.toStdString();
    }
}

TEST_F(RelatoriosRCATest, PaginaVaziaNaoEImpressa)
{
    TFormRCA &f = AbreRCA(8510);
    TFormRCARelatorios &r = *f.Relatorios;
    r.CheckBoxQualquerDataTit->SetChecked(true);
    r.bbSelecionarTit->Click();
    // The answer is queued before the click, since the message opens while the click is being
    // handled.
    RespondeMensagem(dialogs, QStringLiteral("Não há o que ser Impresso"), mrOk);
    r.bbImprimirTit->Click();
    // The refusal must come before the report reaches the display hook.
    EXPECT_TRUE(mostrados_.isEmpty());
}

} // namespace
