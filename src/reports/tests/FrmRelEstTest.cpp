// The stock relation as a user runs it: opened by its classic menu item, filters typed,
// "&Selecionar" clicked, the grid's rows read as shown, the export read back from the workbook
// and "&Imprimir" drawn by the program as PDF.
#include "reports/FrmRelEst.h"
#include "core/data/Conexao.h"
#include "core/printing/FormExportaArq.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/system/Processes.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "reports/tests/GradeTestSupport.h"
#include "reports/tests/RelatoriosTestSupport.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/PlanilhaLida.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

namespace {

// Drives the stock relation for company 7100, with company 7200 as the contrast for the company
// filter. Report display is replaced while a test runs, so nothing opens on the screen.
class FrmRelEstTest : public RelatoriosTest
{
protected:
    static void SetUpTestSuite()
    {
        RelatoriosTest::SetUpTestSuite();
        // Product 7901 stands for the whole set: if it exists, all the inserts are skipped. After
        // editing the rows below, a database that already holds them keeps the old ones.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 7901")))
            return;
        // Company 7100 is named by the stock and supplier rows but not inserted here. Rice has 30
        // in stock and 6 reserved, which gives the 24 available that the tests expect, and its
        // supplier links exist only in 7100, so the rows of 7200 show no supplier.
        const char *const linhas[] = {
            "insert into par (parcod, pardes) values (7200, 'FILIAL ESTOQUE'), (7950, "
            "'FORNECEDOR PRINCIPAL'), (7951, 'FORNECEDOR ALTERNATIVO')",
            "insert into emp (empparcod) values (7200)",
            "insert into forn (forparcod) values (7950), (7951)",
            "insert into marcas (marcascod, marcasdes) values (7941, 'MARCA R')",
            "insert into pro (procod, prodes, proref, promarcascod) values (7901, 'ARROZ R', "
            "'ARZ', 7941), (7903, 'FEIJAO R', 'FJN', 7941), (7904, 'OLEO R', 'OLE', 7941)",
            "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
            "(7901, 7901, 'P', 'UNIDADE', 'UN', 1), (7902, 7901, 'A', 'FARDO 12', 'FD', 12), "
            "(7903, 7903, 'P', 'PACOTE', 'PC', 1), (7904, 7904, 'P', 'LATA', 'LT', 1)",
            // Rice in line without saying so (NULL), beans not for sale, oil out of line.
            "insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtderes, "
            "estqtdebloq, estqtdepend, estqtdediverg, estqtdemin, estdispven, estforalinha) "
            "values (7100, 7901, 30, 28, 6, 0, 0, 0, 10.55, 'S', null), (7200, 7901, 5, 5, 0, 0, "
            "0, 0, 0, 'S', 'N'), (7100, 7903, 0, 0, 0, 0, 0, 0, 0, 'N', 'N'), (7100, 7904, 9, 9, "
            "0, 0, 0, 0, 0, 'S', 'S')",
            "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (7100, 7950, "
            "7901, 'P'), (7100, 7951, 7901, 'A')",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
    }
    void SetUp() override
    {
        RelatoriosTest::SetUp();
        DefineEmpresaSessao(EmpresaRel);
        LimpaRegistroTelas();
        RegistrarTelasRelatorios();
        RegistrarRelatoriosPrograma();
        // The display hook is static and outlives the test, so the previous one is kept for
        // TearDown to put back. It is replaced before the screen opens.
        anterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [](const TReportDocument &) {};
        AcaoItemMenuClassico(QStringLiteral("relrelEst"))();
        tela = FrmRelEst;
        ASSERT_TRUE(tela);
    }
    void TearDown() override
    {
        delete tela.data();
        TDMImpressao::MostraRelatorio = anterior_;
        RelatoriosTest::TearDown();
    }

    // The fixture's rows shown (products 79xx), sorted: company, product, packaging, the three
    // quantities, the minimum and the supplier, as the grid paints them.
    QStringList Linhas() const
    {
        // Integer division keeps products 7900 to 7999, leaving out whatever other stock the
        // database holds. Sorting makes comparisons independent of grid order, so the tests using
        // this say nothing about that order.
        QStringList r = LinhasDaConsulta(
            tela->QRelEst,
            {"estempparcod", "estprocod", "uvedes", "estqtde", "qtdedisp", "estqtdemin", "pardes"},
            [](TQuery &q) {
                return q.FieldByName(QStringLiteral("estprocod")).AsInteger() / 100 == 79;
            });
        std::sort(r.begin(), r.end());
        return r;
    }

    // Becomes null if the screen is destroyed by other means, so the delete in TearDown cannot
    // free it twice.
    QPointer<TFrmRelEst> tela;
    // Being a member, it exists before SetUp opens the screen and lasts until the test ends,
    // covering the export as well.
    TAreaDeTrabalhoTeste area;

private:
    std::function<void(const TReportDocument &)> anterior_;
};

} // namespace

TEST_F(FrmRelEstTest, FiltrosDaRelacao)
{
    EXPECT_EQ(tela->Caption().left(29), QStringLiteral("Imprimir Relatório de Estoque"));
    // The company filter opens holding the session company, which is why clearing it is what
    // widens the selection to all companies.
    EXPECT_EQ(tela->EditEmp->Text(), QStringLiteral("7100"));
    struct Caso
    {
        const char *Nome;
        std::function<void(TFrmRelEst *)> Faz;
        QStringList Linhas;
    };
    // 30 units of a 12-pack show 2.5 (available 24 → 2); the minimum stays in units.
    const QStringList arroz7100{"7100|7901|FARDO 12|2,5|2|10,6|FORNECEDOR PRINCIPAL",
                                "7100|7901|UNIDADE|30|24|10,6|FORNECEDOR PRINCIPAL"};
    // In company 7200, 5 units are 5 / 12 = 0,42 of a pack, in both quantity columns because
    // nothing is reserved. Unticking the sale box adds the beans but not the oil, which is out of
    // line. Filtering by the alternative supplier also changes the supplier name shown, and 7100
    // supplies no product, so its list is empty.
    const QList<Caso> casos{
        {"empresa atual", [](auto *) {}, arroz7100},
        {"todas as empresas", [](auto *t) { t->EditEmp->Clear(); },
         arroz7100 + QStringList{"7200|7901|FARDO 12|0,42|0,42|0|", "7200|7901|UNIDADE|5|5|0|"}},
        {"também indisponíveis", [](auto *t) { t->CheckDispVen->SetChecked(false); },
         arroz7100 + QStringList{"7100|7903|PACOTE|0|0|0|"}},
        {"fornecedor alternativo",
         [](auto *t) { t->EditForn->SetText(QStringLiteral("7951")); },
         {"7100|7901|FARDO 12|2,5|2|10,6|FORNECEDOR ALTERNATIVO",
          "7100|7901|UNIDADE|30|24|10,6|FORNECEDOR ALTERNATIVO"}},
        {"fornecedor de nenhum produto",
         [](auto *t) { t->EditForn->SetText(QStringLiteral("7100")); },
         {}},
        {"embalagem alternativa",
         [](auto *t) { t->ComboUve->SetItemIndex(2); },
         {arroz7100.first()}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        // All four filters return to their opening state before each case, since the same screen
        // is used throughout. A case that touches another filter needs its reset added here.
        tela->EditEmp->SetText(QStringLiteral("7100"));
        tela->EditForn->Clear();
        tela->CheckDispVen->SetChecked(true);
        tela->ComboUve->SetItemIndex(0);
        c.Faz(tela);
        tela->ToolButton1->Click();
        EXPECT_EQ(Linhas(), c.Linhas);
    }
}

TEST_F(FrmRelEstTest, SemLinhasECodigoInvalido)
{
    // The oil has 9 in stock and is for sale but is marked out of line, so asking for it by code
    // still finds nothing.
    tela->EditProCod->SetText(QStringLiteral("7904"));
    tela->ToolButton1->Click();
    EXPECT_EQ(tela->contadorRegistro->Caption(), QStringLiteral("Nº registros: 0"));
    EXPECT_FALSE(tela->tbExportar->Enabled());
    EXPECT_FALSE(tela->tbImprimir->Enabled());

    // The third character is the letter O, not a zero. The refusal comes as a message and a false
    // result, and the message has to be queued first.
    tela->EditProCod->SetText(QStringLiteral("79O1"));
    EsperaMensagem(QStringLiteral("Código inválido: 79O1"));
    EXPECT_FALSE(tela->Selecionar());

    // An empty company travels as 0.
    tela->EditEmp->Clear();
    // The rejected code is removed as well, leaving the empty company as the only thing under test
    // when the parameters are built.
    tela->EditProCod->Clear();
    EXPECT_TRUE(tela->Relatorio().Parametros().contains(QStringLiteral("P_EMP=0")));
}

// The grid's rows exported to a workbook and printed as PDF by the registered report.
TEST_F(FrmRelEstTest, ExportaEImprime)
{
    // The brand covers rice, beans and oil, but the other filters still apply: only rice remains,
    // once per packaging, which makes the 2 records.
    tela->EditMarcasCod->SetText(QStringLiteral("7941"));
    tela->ToolButton1->Click();
    EXPECT_EQ(tela->contadorRegistro->Caption(), QStringLiteral("Nº registros: 2"));
    ASSERT_TRUE(tela->tbImprimir->Enabled());
    SalvaImagem(*tela, QStringLiteral("FrmRelEst.png"));

    // Taken before the export runs; the existence check below holds only if the export writes
    // under this same name.
    const QString planilha = tela->NomeExportacao() + QStringLiteral(".xlsx");
    // Replaces the opener with one that reports success and opens nothing. The previous opener is
    // put back right after the click, ahead of the first ASSERT, because a failing ASSERT leaves
    // the test at once.
    const auto abridor = SetUrlOpener([](const QUrl &) { return true; });
    // Both answers are queued before the click, since the dialogs appear while it is being
    // handled. The reference cast throws if another form turns up.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(0);
        e.bbSelAb->Click();
        return mrNone;
    });
    RespondeMensagemContendo(dialogs, QStringLiteral("Arquivo gerado: "), mrOk);
    tela->tbExportar->Click();
    SetUrlOpener(abridor);
    ASSERT_TRUE(QFileInfo::exists(planilha)) << planilha.toStdString();
    QStringList linhas;
    for (const QJsonValue &linha : LeXLSX(planilha).value(QStringLiteral("rows")).toArray()) {
        QStringList celulas;
        // QJsonValue::toString gives an empty string for a value that is not text, so a numeric
        // cell would appear blank here. The check below therefore looks at the description.
        for (const QJsonValue &c : linha.toArray())
            celulas << c.toString();
        linhas << celulas.join(u'|');
    }
    // One line precedes the two records, so index 1 is the first record. This has to be an ASSERT
    // because the next line indexes the list.
    ASSERT_EQ(linhas.size(), 3) << linhas.join(u'\n').toStdString();
    EXPECT_TRUE(linhas[1].contains(QStringLiteral("ARROZ R"))) << linhas[1].toStdString();

    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    // The PDF is built from the filters still on the screen, so it must carry both rice packagings
    // and not the beans, which are not for sale.
    tela->Relatorio().Gerar(frPDF);
    const QString pdf = UltimoArquivoRelatorioPrograma();
    const QString texto = PdfProbe::Text(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("FARDO 12"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("UNIDADE"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("FEIJAO R"))) << texto.toStdString();
}

// A department-tree level changed clears the levels below it; a level's lookup lists only the
// children of the code typed above it, or every row without one.
TEST_F(FrmRelEstTest, NiveisDependentes)
{
    // Filled from the top level down, because changing a level empties those below it; the reverse
    // order would lose the codes before the department is typed. The department comes last, and
    // its change has to empty all three.
    tela->EditRelSecpCod->SetText(QStringLiteral("5"));
    tela->EditRelCatCod->SetText(QStringLiteral("6"));
    tela->EditRelScatCod->SetText(QStringLiteral("7"));
    tela->EditRelDepCod->SetText(QStringLiteral("12"));
    EXPECT_EQ(tela->EditRelSecpCod->Text(), QString());
    EXPECT_EQ(tela->EditRelCatCod->Text(), QString());
    EXPECT_EQ(tela->EditRelScatCod->Text(), QString());

    QString sql;
    // The statement comes back through the last argument and is checked as text, without being
    // run. The edit passed is the section's, yet the code compared is the department's, from the
    // level above.
    tela->RetornaSQLLookup(tela->EditRelSecpCod, 2, sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("then cast(secpdeppcod as varchar(20)) = '12'")))
        << sql.toStdString();
    // The quote is dropped before the code enters the statement, so 1'2 becomes '12'. Left in, it
    // would end the literal after the 1 and break the statement.
    tela->EditRelDepCod->SetText(QStringLiteral("1'2"));
    tela->RetornaSQLLookup(tela->EditRelSecpCod, 1, sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("case when '12' <> ''"))) << sql.toStdString();
}
