// "Vendas X CNPJ/CPF" driven as a user over the sales-to-individuals fixture: the pages taken
// from the preview, both layouts, the balances, the page breaks and the figures against a
// statement written by hand.
#include "reports/tests/VendaCPFTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "reports/FormRelTotalVenCPF.h"
#include "reports/FrmRelVenCPF.h"
#include "reports/FrmSugCad.h"
#include "shell/MenuDispatcher.h"
#include "testsupport/ImagemTela.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

constexpr int Analitico = 0, Sintetico = 1, Nenhum = -1;

class FrmRelVenCPFTest : public VendaCPFTest
{
protected:
    void SetUp() override
    {
        VendaCPFTest::SetUp();
        tela = new TFrmRelVenCPF;
    }
    void TearDown() override
    {
        delete tela.data();
        VendaCPFTest::TearDown();
    }

    // Prints February 2024 (or any date) in that layout for that CPF (empty: everyone).
    const TReportDocument &Imprime(int layout, const QString &cpf = QString(),
                                   bool qualquerData = false)
    {
        tela->DtmI->SetDate(QDate(2024, 2, 1));
        tela->DtmF->SetDate(QDate(2024, 2, 29));
        tela->CheckQqData->SetChecked(qualquerData);
        tela->EditCPF->SetText(cpf);
        tela->RadioGroup1->SetItemIndex(layout);
        const int antes = impressos_;
        tela->BitBtn2->Click();
        EXPECT_EQ(impressos_, antes + 1);
        return documento_;
    }

    QPointer<TFrmRelVenCPF> tela;
    TRelogioServidorFixo relogio_{QDateTime(QDate(2024, 3, 4), QTime(9, 30))};
};

// The page header of both layouts; nothing chosen prints the summary, whose column heads end
// the header; the summary's lines are one per invoice.
TEST_F(FrmRelVenCPFTest, NadaEscolhidoImprimeOSintetico)
{
    EXPECT_EQ(tela->RadioGroup1->ItemIndex(), -1);
    for (const int layout : {Nenhum, Sintetico}) {
        const TReportDocument &d = Imprime(layout);
        ASSERT_EQ(d.PageCount(), 1);
        EXPECT_EQ(d.Orientation(), QPageLayout::Landscape);
        const QStringList l = LinhasPagina(d, 1);
        ASSERT_GE(l.size(), 8) << l.join(u'\n').toStdString();
        EXPECT_EQ(l.at(0), QStringLiteral("Relatório Venda para CPF|CIDADE CPF, 04 de março de "
                                          "2024"));
        EXPECT_EQ(l.at(1), QStringLiteral("Pagina: 0001"));
        EXPECT_EQ(l.at(2), QStringLiteral("Periodo: 01/02/2024 até 29/02/2024"));
        EXPECT_EQ(l.at(3), QStringLiteral("Nota Fiscal|Carregamento|Valor Total|B.Calc.ICMS|"
                                          "Valor ICMS|Debito|Credito|Apuração"));
        EXPECT_EQ(l.mid(4, 4), (QStringList{"101|7755|1.010,00|505,00|101,00|13,80|22,10|8,30",
                                            "102||1.020,00|510,00|102,00|10,00|12,50|2,50",
                                            "103||1.030,00|515,00|103,00|6,00|6,00|0,00",
                                            "104||1.040,00|520,00|104,00|7,20|0,00|7,20"}));
        EXPECT_EQ(
            l.value(8),
            QStringLiteral("Total Débito: 37,00|Total Crédito: 40,60|Total de Crédito: 3,60"));
        EXPECT_EQ(l.size(), 9);
    }
}

// An invoice of three items in detail: invoice heads and line, item heads, a blank line, three
// pairs of sale and entry lines each followed by a blank line, the subtotal and a separator.
TEST_F(FrmRelVenCPFTest, NotaDeTresItensNoAnalitico)
{
    const TReportDocument &d = Imprime(Analitico, QStringLiteral("98765432100"));
    ASSERT_EQ(d.PageCount(), 1);
    const QStringList l = LinhasPagina(d, 1);
    const QStringList esperado{
        "Nota Fiscal|Carregamento|Valor Total|B.Calc.ICMS|Valor ICMS",
        "101|7755|1.010,00|505,00|101,00",
        "Produto|Descrição|Qtde|Valor Unit.|Valor Total|Aliq ICMS|Base Calc.|Apuração",
        "7701|PRODUTO 7701 MARCA CPF UN|3|10,00|30,00|18%|30,00|5,40",
        "Nota de entrada: 005002  serie: 1|10|15,00|150,00|12%|100,00|3,60",
        "7702|PRODUTO 7702 MARCA CPF UN|1|20,00|20,00|12%|20,00|2,40",
        "Nota de entrada: 005002  serie: 1|4|150,00|600,00|10%|500,00|12,50",
        "7703|PRODUTO 7703 MARCA CPF UN|2|25,00|50,00|12%|50,00|6,00",
        "Nota de entrada: 005002  serie: 1|5|25,00|125,00|12%|125,00|6,00",
        "Débito: 13,80|Crédito: 22,10|SubTotal de Crédito: 8,30",
    };
    const int i = int(l.indexOf(QStringLiteral("Periodo: 01/02/2024 até 29/02/2024")));
    ASSERT_GE(i, 0);
    EXPECT_EQ(l.mid(i + 1, esperado.size()), esperado) << l.join(u'\n').toStdString();

    // the blank lines: one after the item heads, one after each entry line
    const auto y = [&d](const QString &texto) {
        for (const TReportItem &it : d.Page(0))
            if (it.kind == TReportItem::Kind::Text && it.text.trimmed() == texto)
                return it.rect.y();
        return -1.0;
    };
    const double heads = y(QStringLiteral("Produto")), venda1 = y(QStringLiteral("7701")),
                 entrada1 = y(QStringLiteral("Nota de entrada: 005002  serie: 1")),
                 venda2 = y(QStringLiteral("7702"));
    const double passo = entrada1 - venda1;
    EXPECT_GT(passo, 2);
    EXPECT_NEAR(venda1 - heads, 2 * passo, 0.01);
    EXPECT_NEAR(venda2 - entrada1, 2 * passo, 0.01);
    // the subtotal is followed by a separator before the next invoice's heads
    const double subtotal = y(QStringLiteral("Débito: 13,80")), seguinte = y(QStringLiteral("104"));
    int separadores = 0;
    for (const TReportItem &it : d.Page(0))
        if (it.kind == TReportItem::Kind::Line && it.p1.y() > subtotal && it.p1.y() < seguinte)
            ++separadores;
    EXPECT_EQ(separadores, 1);
    EXPECT_EQ(l.last(),
              QStringLiteral("Total Débito: 21,00|Total Crédito: 22,10|Total de Crédito: 1,10"));
}

// The balance lines by case: credit larger, equal, debit larger; a product without an entry and
// a line of quantity 0 (its entry rounding to 0) go on with 0.
TEST_F(FrmRelVenCPFTest, ApuracaoPorCaso)
{
    const TReportDocument &d = Imprime(Analitico, QStringLiteral("12345678909"));
    QStringList l = LinhasPagina(d, 1);
    EXPECT_TRUE(
        l.contains(QStringLiteral("Débito: 10,00|Crédito: 12,50|SubTotal de Crédito: 2,50")))
        << l.join(u'\n').toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("Débito: 6,00|Crédito: 6,00|Apuração: 0,00")));
    EXPECT_EQ(l.last(),
              QStringLiteral("Total Débito: 16,00|Total Crédito: 18,50|Total de Crédito: 2,50"));

    const TReportDocument &s = Imprime(Sintetico, QStringLiteral("12345678909"));
    l = LinhasPagina(s, 1);
    EXPECT_TRUE(l.contains(QStringLiteral("102||1.020,00|510,00|102,00|10,00|12,50|2,50")));
    EXPECT_TRUE(l.contains(QStringLiteral("103||1.030,00|515,00|103,00|6,00|6,00|0,00")));

    const TReportDocument &u = Imprime(Analitico, QStringLiteral("98765432100"));
    l = LinhasPagina(u, 1);
    EXPECT_TRUE(l.contains(QStringLiteral("Não existem entradas para esse produto.")))
        << l.join(u'\n').toStdString();
    EXPECT_TRUE(
        l.contains(QStringLiteral("7705|PRODUTO 7705 MARCA CPF UN|0|0,00|10,00|18%|10,00|0,00")));
    EXPECT_TRUE(
        l.contains(QStringLiteral("Nota de entrada: 005002  serie: 1|0|20,00|8,00|12%|8,00|0,00")));
    EXPECT_TRUE(l.contains(QStringLiteral("Débito: 7,20|Crédito: 0,00|SubTotal de Débito: 7,20")));
}

// A CPF that matches nobody: one page with the header and the three zero totals. Any date
// takes the March sale in.
TEST_F(FrmRelVenCPFTest, SelecaoVaziaEQualquerData)
{
    for (const int layout : {Analitico, Sintetico}) {
        const TReportDocument &d = Imprime(layout, QStringLiteral("00000000000"));
        ASSERT_EQ(d.PageCount(), 1);
        const QStringList l = LinhasPagina(d, 1);
        EXPECT_EQ(l.last(),
                  QStringLiteral("Total Débito: 0,00|Total Crédito: 0,00|Apuração Total: 0,00"));
    }
    const TReportDocument &d = Imprime(Sintetico, QStringLiteral("98765432100"), true);
    const QStringList l = LinhasPagina(d, 1);
    EXPECT_TRUE(l.contains(QStringLiteral("Periodo : Qualquer Data")));
    EXPECT_TRUE(l.contains(QStringLiteral("107||1.070,00|535,00|107,00|1,80|1,20|0,60")))
        << l.join(u'\n').toStdString();
}

// Work copies, firms, returns and work-copy entries never count; every invoice's debit and
// credit equal a statement written by hand (the latest real entry of each product; a line of
// quantity 0 and an entry rounding to 0 give nothing).
TEST_F(FrmRelVenCPFTest, DebitoECreditoComoOSQL)
{
    const TReportDocument &d = Imprime(Sintetico);
    const QString texto = Textos(d, 1).join(u'\n');
    EXPECT_FALSE(texto.contains(QStringLiteral("909")));
    EXPECT_FALSE(texto.contains(QStringLiteral("105|")));
    auto q = AbreConsultaSQL(QStringLiteral(
        "select n.nfnum, sum(case when i.nfiqtde = 0 then 0 else round((i.nfivbcicms * "
        "i.nfialiqicms / 100)::numeric, 2) end), "
        "sum(coalesce(round((i.nfiqtde * e.nfivbcicms / round(e.nfiqtde) * e.nfialiqicms / "
        "100)::numeric, 2), 0)) from nf n join par on parcod = n.nfparcod and "
        "length(parcnpjcpf) <= 11 join nfi i on i.nfinfcod = n.nfcod left join lateral "
        "(select ei.nfiqtde, ei.nfivbcicms, ei.nfialiqicms from nf en join opnf o on o.opnfcod "
        "= en.nfopnfcod and o.opnfnat = 'E' and o.opnftopnfcod = 'CO' join nfi ei on "
        "ei.nfinfcod = en.nfcod and ei.nfiprocod = i.nfiprocod where en.nfcod > 0 and "
        "round(ei.nfiqtde) > 0 order by en.nfdtemi desc limit 1) e on true where n.nfcod > 0 "
        "and n.nfcadhorario >= '2024-02-01' and n.nfcadhorario < '2024-03-01' group by "
        "n.nfnum order by n.nfnum"));
    int notas = 0;
    for (; !q->Eof(); q->Next(), ++notas) {
        const QString num = q->Fields(0).AsString();
        SCOPED_TRACE(num.toStdString());
        EXPECT_EQ(NaLinha(d, 1, num, 16.5),
                  FormatFloat(QStringLiteral("#,##0.00"), q->Fields(1).AsFloat()));
        EXPECT_EQ(NaLinha(d, 1, num, 19.5),
                  FormatFloat(QStringLiteral("#,##0.00"), q->Fields(2).AsFloat()));
    }
    EXPECT_EQ(notas, 4);
}

// An invoice that ends with less than 4 cm above the 22 cm mark: its subtotal goes to the next
// page after the header and its own invoice's block; the next invoice's block follows there.
TEST_F(FrmRelVenCPFTest, SubtotalDaNotaNaPaginaSeguinte)
{
    bool achou = false;
    for (int itens = 8; itens <= 16 && !achou; ++itens) {
        SCOPED_TRACE(itens);
        ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod in (770301, 770302)"));
        ExecutaSQL(QStringLiteral("delete from nf where nfcod in (770301, 770302)"));
        Nota(770301, 301, FirmaCNPJ, OpVendaCPF, QDate(2024, 2, 10));
        ExecutaSQL(QStringLiteral("update nf set nfparcod = :0 where nfcod = 770301"),
                   Variant(ConsumidorDois));
        for (int i = 1; i <= itens; ++i)
            Item(770301, i, 7701, 1, 10, 18, 10);
        Nota(770302, 302, ConsumidorDois, OpVendaCPF, QDate(2024, 2, 11));
        Item(770302, 1, 7702, 1, 100, 10, 100);
        const TReportDocument &d = Imprime(Analitico, QStringLiteral("12345678909"));
        if (d.PageCount() < 2)
            continue;
        const QStringList p1 = LinhasPagina(d, 1), p2 = LinhasPagina(d, 2);
        const QString subtotal = QStringLiteral("Débito: %1|Crédito: %2|SubTotal de Débito: %3")
                                     .arg(FormatFloat(QStringLiteral("#,##0.00"), itens * 1.8),
                                          FormatFloat(QStringLiteral("#,##0.00"), itens * 1.2),
                                          FormatFloat(QStringLiteral("#,##0.00"), itens * 0.6));
        if (!p2.contains(subtotal) || !p1.contains(QStringLiteral("301||3.010,00|1.505,00|301,00")))
            continue;
        // every item of 301 on page 1, its subtotal at the top of page 2
        if (p1.count(QStringLiteral(
                "7701|PRODUTO 7701 MARCA CPF UN|1|10,00|10,00|18%|10,00|1,80")) != itens)
            continue;
        achou = true;
        EXPECT_EQ(p2.at(0), QStringLiteral("Relatório Venda para CPF|CIDADE CPF, 04 de março de "
                                           "2024"));
        EXPECT_EQ(p2.at(1), QStringLiteral("Pagina: 0002"));
        const int s = int(p2.indexOf(subtotal));
        EXPECT_EQ(p2.mid(s - 3, 3),
                  (QStringList{"Nota Fiscal|Carregamento|Valor Total|B.Calc.ICMS|Valor ICMS",
                               "301||3.010,00|1.505,00|301,00",
                               "Produto|Descrição|Qtde|Valor Unit.|Valor Total|Aliq ICMS|Base "
                               "Calc.|Apuração"}));
        EXPECT_EQ(p2.mid(s + 1, 2),
                  (QStringList{"Nota Fiscal|Carregamento|Valor Total|B.Calc.ICMS|Valor ICMS",
                               "302||3.020,00|1.510,00|302,00"}))
            << p2.join(u'\n').toStdString();
        QTemporaryDir dir;
        d.SaveToPdf(dir.filePath(QStringLiteral("quebra.pdf")));
        EXPECT_EQ(PdfProbe::PageCount(dir.filePath(QStringLiteral("quebra.pdf"))), 2);
    }
    EXPECT_TRUE(achou);
    ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod in (770301, 770302)"));
    ExecutaSQL(QStringLiteral("delete from nf where nfcod in (770301, 770302)"));
}

// The PDF as a user gets it (page 1 kept as PNG) and the screen itself.
TEST_F(FrmRelVenCPFTest, PDFEImagens)
{
    Imprime(Analitico);
    const QString texto = TextoImpresso(QStringLiteral("frmrelvencpf-analitico"));
    for (const char *t : {"Relatório Venda para CPF", "Pagina: 0001", "SubTotal de Crédito: 8,30",
                          "Não existem entradas para esse produto."})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    Imprime(Sintetico);
    TextoImpresso(QStringLiteral("frmrelvencpf-sintetico"));
    tela->show();
    GuardaImagemTela(*tela, QStringLiteral("frmrelvencpf"));
}

} // namespace

namespace {

// The CPF lookup: the typed document finds the client's name (leading zeros kept); the list
// button offers clients by name and fills both edits.
TEST_F(FrmRelVenCPFTest, BuscaDoCPF)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (7714, "
                              "'CONSUMIDOR ZERO', '01234567890') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (7714) on conflict do nothing"));
    auto *lookup = tela->EditCPF->findChild<TCriadorLookup *>();
    ASSERT_NE(lookup, nullptr);
    const struct
    {
        const char *Cpf, *Nome;
    } casos[] = {{"98765432100", "CONSUMIDOR UM"}, {"01234567890", "CONSUMIDOR ZERO"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Cpf);
        tela->EditCPF->SetText(QLatin1String(c.Cpf));
        EXPECT_TRUE(lookup->Executar(tela->EditCPF));
        EXPECT_EQ(tela->EditCPRDes->Text(), QLatin1String(c.Nome));
    }
    auto listagem = AbreConsultaSQL(TFrmRelVenCPF::SQLCPF(2), QStringLiteral("CONSUMIDOR%"));
    QStringList nomes;
    for (; !listagem->Eof(); listagem->Next())
        nomes << listagem->Fields(0).AsString() + u'|' + listagem->Fields(1).AsString();
    EXPECT_EQ(nomes, (QStringList{"12345678909|CONSUMIDOR DOIS", "98765432100|CONSUMIDOR UM",
                                  "01234567890|CONSUMIDOR ZERO"}));
}

// The classic items open the three screens once each; closing frees them.
TEST_F(FrmRelVenCPFTest, ItensDoMenuClassico)
{
    VerificaTelasPeloMenu({
        {"frmrelvencpf", [] { return FrmRelVenCPF.data(); }, "TFrmRelVenCPF"},
        {"formreltotalvencpf", [] { return FormRelTotalVenCPF.data(); }, "TFormRelTotalVenCPF"},
        {"frmsugcad", [] { return FrmSugCad.data(); }, "TFrmSugCad"},
    });
}

} // namespace
