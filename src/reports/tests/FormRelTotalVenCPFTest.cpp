// "Reltório Total de Vendas para CPF" over the sales-to-individuals fixture: the four totals as
// they are read, what counts in each, the shares and the one-page drawing.
#include "reports/tests/VendaCPFTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/ToolBar.h"
#include "reports/FormRelTotalVenCPF.h"
#include "testsupport/ImagemTela.h"

namespace {

class FormRelTotalVenCPFTest : public VendaCPFTest
{
protected:
    static void SetUpTestSuite()
    {
        VendaCPFTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pv where pvcod = 770401")))
            return;
        // a cancelled sale and a bonus to an individual in the period: neither counts
        Nota(770108, 108, ConsumidorUm, OpVendaCPF, QDate(2024, 2, 12));
        ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = 770108"));
        Nota(770109, 109, ConsumidorUm, 7704, QDate(2024, 2, 12));
        // orders: approved sales of an individual ("FN") and of a firm ("AA"), a bonus order of
        // an individual and an order not approved yet
        ExecutaSQL(QStringLiteral(
            "insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, pvcliparcod, pvvltotalate) "
            "values (7100, 770401, 'FN', 7701, 7711, 300), (7100, 770402, 'AA', 7701, 7713, "
            "700), (7100, 770403, 'FN', 7704, 7711, 50), (7100, 770404, 'NC', 7701, 7711, "
            "1000)"));
    }

    void SetUp() override
    {
        VendaCPFTest::SetUp();
        tela = new TFormRelTotalVenCPF;
    }
    void TearDown() override
    {
        delete tela.data();
        VendaCPFTest::TearDown();
    }

    const TReportDocument &Imprime(const QDate &de, const QDate &ate)
    {
        tela->DtmI->SetDate(de);
        tela->DtmF->SetDate(ate);
        tela->tbImprimir->Click();
        return documento_;
    }

    QStringList Linhas() const { return LinhasPagina(documento_, 1); }

    QPointer<TFormRelTotalVenCPF> tela;
    TRelogioServidorFixo relogio_{QDateTime(QDate(2024, 3, 4), QTime(9, 30))};
};

// The totals by period: cancelled invoices, work copies, bonuses and firms out of the
// individuals' figures; both order totals count sales ("VE") only, whatever their date, so no
// share passes 100 %; a period without invoices gives 0,00 and a share of "0,00 %".
TEST_F(FormRelTotalVenCPFTest, TotaisEParticipacoes)
{
    struct Caso
    {
        QDate De, Ate;
        QStringList Corpo;
    };
    const Caso casos[] = {
        {QDate(2024, 2, 1),
         QDate(2024, 2, 29),
         {"Total de Notas Fiscais Faturadas:|5.150,00",
          "Total de Notas Fiscais Faturadas para CPF:|4.100,00|79,61 %",
          "Total de Pedidos Aprovados até o momento:|1.000,00",
          "Total de Pedidos Aprovados até o momento para CPF:|300,00|30,00 %",
          "Previsão de Faturamento até o momento :|6.150,00",
          "Previsão de Faturamento até o momento para CPF:|4.400,00|71,54 %"}},
        {QDate(2023, 1, 1),
         QDate(2023, 1, 31),
         {"Total de Notas Fiscais Faturadas:|0,00",
          "Total de Notas Fiscais Faturadas para CPF:|0,00|0,00 %",
          "Total de Pedidos Aprovados até o momento:|1.000,00",
          "Total de Pedidos Aprovados até o momento para CPF:|300,00|30,00 %",
          "Previsão de Faturamento até o momento :|1.000,00",
          "Previsão de Faturamento até o momento para CPF:|300,00|30,00 %"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.De.toString(Qt::ISODate).toStdString());
        const TReportDocument &d = Imprime(c.De, c.Ate);
        ASSERT_EQ(d.PageCount(), 1);
        EXPECT_EQ(d.Orientation(), QPageLayout::Landscape);
        const QStringList l = Linhas();
        EXPECT_EQ(l.mid(0, 3),
                  (QStringList{"Relatório Total de Vendas para CPF|CIDADE CPF, 04 de março de 2024",
                               "Pagina: 0001",
                               QStringLiteral("Periodo: %1 até %2")
                                   .arg(c.De.toString(QStringLiteral("dd/MM/yyyy")),
                                        c.Ate.toString(QStringLiteral("dd/MM/yyyy")))}));
        EXPECT_EQ(l.mid(3), c.Corpo) << l.join(u'\n').toStdString();
    }
    // without any order or invoice every share is "0,00 %"
    DefineEmpresaSessao(FirmaCNPJ);
    Imprime(QDate(2024, 2, 1), QDate(2024, 2, 29));
    EXPECT_EQ(Linhas().mid(3).filter(QStringLiteral(" %")),
              (QStringList{"Total de Notas Fiscais Faturadas para CPF:|0,00|0,00 %",
                           "Total de Pedidos Aprovados até o momento para CPF:|0,00|0,00 %",
                           "Previsão de Faturamento até o momento para CPF:|0,00|0,00 %"}));
}

// The separators (single under the header's first, double before the body and at its end), the
// PDF text and the screen.
TEST_F(FormRelTotalVenCPFTest, PaginaUnicaEmPDF)
{
    Imprime(QDate(2024, 2, 1), QDate(2024, 2, 29));
    int linhas = 0;
    for (const TReportItem &i : documento_.Page(0))
        if (i.kind == TReportItem::Kind::Line)
            ++linhas;
    EXPECT_EQ(linhas, 5);
    // the amounts carry no blanks that would cover the long labels on their left
    for (const TReportItem &i : documento_.Page(0)) {
        if (i.kind == TReportItem::Kind::Text && qAbs(i.rect.x() - 150) < 0.01) {
            EXPECT_EQ(i.text, i.text.trimmed());
        }
    }
    const QString texto = TextoImpresso(QStringLiteral("formreltotalvencpf-pagina"));
    for (const char *t : {"Relatório Total de Vendas para CPF", "Pagina: 0001", "79,61 %",
                          "Previsão de Faturamento até o momento para CPF:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    tela->show();
    GuardaImagemTela(*tela, QStringLiteral("formreltotalvencpf"));
}

} // namespace
