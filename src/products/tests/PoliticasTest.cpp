#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "products/EventosPreco.h"
#include "products/PercValorEdits.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"
#include "products/PoliticaPrecoVarejo.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The wholesale example: accounting cost 60, expenses 3 + 2 + 1 + 0, ICMS 12, PIS 1.65,
// COFINS 7.6, fixed expense 5, ideal margin 10.
void PreencheExemplo(TPoliticaPreco &p)
{
    p.VlCustoContabil = 60;
    p.DespesasVenda().PercComissao = 3;
    p.DespesasVenda().PercFreteSaida = 2;
    p.DespesasVenda().PercComercial = 1;
    p.Impostos().PercICMS = 12;
    p.Impostos().PercPis = 1.65;
    p.Impostos().PercCofins = 7.6;
    p.Previsao().PercDespFixa = 5;
    p.PercMargemIdeal = 10;
}

} // namespace

TEST(PoliticaPreco, ExemploAtacado)
{
    TPoliticaPreco p;
    PreencheExemplo(p);
    EXPECT_NEAR(p.PercCCom(), 27.25, 1e-9);
    EXPECT_NEAR(p.PercSTP(), 32.25, 1e-9);
    EXPECT_DOUBLE_EQ(p.VlPrecoIdealMG(), 103.8961);
    EXPECT_NEAR(p.VlPMZ(), 93.5065, 5e-5);
    // IRPJ and CSLL change nothing in the wholesale rule.
    p.Previsao().PercIRPJ = 1.2;
    p.Previsao().PercCSLL = 1.08;
    EXPECT_DOUBLE_EQ(p.VlPrecoIdealMG(), 103.8961);
    // IPI on top: the unrounded ideal price plus IPI on the rounded one.
    p.Impostos().PercIPIVenda = 10;
    EXPECT_NEAR(p.VlPrecoIdealComIPI(), 60 / 0.5775 + 10.38961, 1e-9);
    // IBS/CBS: a reduction of 100 cancels its tax, one of 0 or below leaves it whole.
    p.Impostos().PercIPIVenda = 0;
    p.Impostos().PercIBSMun = 1;
    p.Impostos().PercRedIBSMun = 100;
    p.Impostos().PercCBS = 2;
    p.Impostos().PercRedCBS = -5;
    EXPECT_NEAR(p.VlPrecoFinalIdeal() - 60 / 0.5775, 103.8961 * 0.02, 1e-9);
}

TEST(PoliticaPreco, GuardasDeMarkupEMargem)
{
    TPoliticaPreco zero;
    EXPECT_EQ(zero.PercSTP(), 0);
    EXPECT_EQ(zero.VlPrecoIdealMG(), 0);
    EXPECT_EQ(zero.VlPMZ(), 0);
    EXPECT_EQ(zero.PercMarkupIdeal(), 0);
    EXPECT_EQ(zero.PercMargemAtual(), 0);
    EXPECT_EQ(zero.PercCustoContabil(), 0);

    TPoliticaPreco p;
    PreencheExemplo(p);
    p.VlPrecoAtual = 100;
    p.VlPrecoFuturo = 120;
    // Purchase cost 0: every markup 0, margins computed.
    EXPECT_EQ(p.PercMarkupIdeal(), 0);
    EXPECT_EQ(p.PercMarkupAtual(), 0);
    EXPECT_EQ(p.PercMarkupFuturo(), 0);
    EXPECT_NEAR(p.PercMargemAtual(), 100 - (32.25 + 60), 1e-9);
    EXPECT_NEAR(p.VlMargemFuturo(), (100 - (32.25 + 50)) * 1.2, 1e-9);
    // Price 0: margin 0; with a purchase cost the current markup is −100.
    p.VlCustoCompra = 50;
    p.VlPrecoAtual = 0;
    EXPECT_EQ(p.PercMargemAtual(), 0);
    EXPECT_EQ(p.VlMargemAtual(), 0);
    EXPECT_NEAR(p.PercMarkupAtual(), -100, 1e-9);
    EXPECT_NEAR(p.PercMarkupFuturo(), 140, 1e-9);
    EXPECT_NEAR(p.VlMarkupFuturo(), 168, 1e-9);
}

// Ties at the fourth decimal go to the even neighbour.
TEST(PoliticaPreco, ArredondamentoPar)
{
    struct Caso
    {
        double custo;
        double esperado;
    } casos[] = {{0.03125, 0.0312}, {0.09375, 0.0938}, {0.15625, 0.1562}, {2.5, 2.5}};
    for (const Caso &c : casos) {
        // ArredondaPreco is what the ideal price goes through (margin 0, nothing else: p = cost).
        EXPECT_DOUBLE_EQ(ArredondaPreco(c.custo), c.esperado) << c.custo;
        TPoliticaPreco p;
        p.VlCustoContabil = c.custo;
        EXPECT_DOUBLE_EQ(p.VlPrecoIdealMG(), c.esperado) << c.custo;
    }
}

// Percentages reaching 100: a clear error instead of an infinite or undefined number, for both
// rules and for the price routine, whose outputs stay as they were.
TEST(PoliticaPreco, DivisorZeroRecusado)
{
    TPoliticaPreco p;
    PreencheExemplo(p);
    p.PercMargemIdeal = 100 - 32.25;
    try {
        (void)p.VlPrecoIdealMG();
        FAIL() << "no error";
    } catch (const EDivisaoPrecoPorZero &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Divisão por zero no cálculo do preço: a soma dos "
                                              "percentuais chega a 100%."));
    }
    EXPECT_THROW((void)p.VlPMZ(), EDivisaoPrecoPorZero);
    p.VlCustoContabil = 0; // 0 / 0
    EXPECT_THROW((void)p.VlPrecoFinalIdeal(), EDivisaoPrecoPorZero);

    TPoliticaPrecoVarejo v;
    v.VlCustoContabil = 10;
    v.Impostos().PercICMS = 60;
    v.Previsao().PercIRPJ = 40;
    EXPECT_THROW((void)v.VlPMZ(), EDivisaoPrecoPorZero);
    EXPECT_THROW((void)v.VlPrecoIdeal(), EDivisaoPrecoPorZero);

    double s[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_THROW(CalculaIndicadoresPreco(s[0], s[1], s[2], s[3], s[4], s[5], 1.65, 7.6, 60, 3, 1, 2,
                                         12, 5, 100 - 32.25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                 EDivisaoPrecoPorZero);
    for (double x : s)
        EXPECT_EQ(x, -1);

    TFPECusto f(0, 0);
    f.Qtde = 0;
    f.VlFrete = 10;
    EXPECT_THROW((void)f.FreteUnitario(), EDivisaoPrecoPorZero);
}

TEST(PoliticaPrecoVarejo, ExemploVarejoEMarkup)
{
    TPoliticaPrecoVarejo v;
    v.VlCustoContabil = 60;
    v.VlCustoCompra = 70;
    v.DespesasVenda().PercComissao = 3;
    v.DespesasVenda().PercFreteSaida = 2;
    v.DespesasVenda().PercComercial = 1;
    v.Impostos().PercICMS = 12;
    v.Impostos().PercPis = 1.65;
    v.Impostos().PercCofins = 7.6;
    v.Previsao().PercIRPJ = 1.2;
    v.Previsao().PercCSLL = 1.08;
    v.Previsao().PercDespFixa = 5;
    EXPECT_NEAR(v.PercSTP(), 34.53, 1e-9);
    v.SetMarkupIdeal(40);
    EXPECT_DOUBLE_EQ(ArredondaPreco(v.PercMargemIdeal), 4.2455);
    EXPECT_NEAR(v.VlPrecoIdeal(), 98, 1e-9);
    EXPECT_DOUBLE_EQ(ArredondaPreco(v.VlPMZ()), 91.6450);
    EXPECT_NEAR(v.PercMarkupIdeal(), 40, 1e-9);

    // A purchase cost of 0 (or a markup of −100) leaves the margin alone.
    const double antes = v.PercMargemIdeal;
    v.SetMarkupIdeal(-100);
    EXPECT_EQ(v.PercMargemIdeal, antes);

    // Markup 0 with purchase cost = accounting cost: margin −PercSTP, ideal price = the cost.
    v.VlCustoCompra = 60;
    v.SetMarkupIdeal(0);
    EXPECT_NEAR(v.PercMargemIdeal, -34.53, 1e-9);
    EXPECT_NEAR(v.VlPrecoIdeal(), 60, 1e-9);

    // Same inputs without IRPJ/CSLL: retail ideal = wholesale ideal before its rounding.
    TPoliticaPrecoVarejo r;
    TPoliticaPreco a;
    PreencheExemplo(a);
    r.VlCustoContabil = 60;
    r.DespesasVenda() = {3, 2, 1, 0};
    r.Impostos().PercICMS = 12;
    r.Impostos().PercPis = 1.65;
    r.Impostos().PercCofins = 7.6;
    r.Previsao().PercDespFixa = 5;
    r.PercMargemIdeal = 10;
    EXPECT_DOUBLE_EQ(ArredondaPreco(r.VlPrecoIdeal()), a.VlPrecoIdealMG());
    EXPECT_NEAR(r.VlPrecoIdeal(), 60 / 0.5775, 1e-9);
}

TEST(PoliticaCusto, ExemploCompraEContabil)
{
    // Codes 0: nothing is read; every component from the invoice.
    TPoliticaCusto c(0, 0);
    c.VlMercadoria = 100;
    c.VlFrete = 5;
    c.VlIPI = 10;
    c.VlST = 8;
    c.VlDesconto = 3;
    c.SetVlCredICMS(12);
    c.SetVlCredPisCofins(9.25);
    c.SetAproveitaCredICMS(true);
    EXPECT_DOUBLE_EQ(c.CustoCompra(), 120.0);
    EXPECT_DOUBLE_EQ(c.CustoContabil(), 98.75);
    EXPECT_EQ(c.Qtde, 1); // QtdeMult wrote 1 into the zero quantity
    EXPECT_EQ(c.UveMult, 1);

    // The effective credit replaces the plain one; the IPI credit only when used.
    c.SetVlCredICMSEfet(5);
    c.SetVlCredIPI(10);
    EXPECT_DOUBLE_EQ(c.CustoContabil(), 120 - 5 - 9.25);
    c.SetAproveitaCredIPI(true);
    EXPECT_DOUBLE_EQ(c.CustoContabil(), 120 - 5 - 9.25 - 10);

    // Credits are rounded to four decimals before they are deducted; the result is not.
    TPoliticaCustoContabil k;
    EXPECT_TRUE(k.AproveitaCredPisCofins);
    EXPECT_FALSE(k.AproveitaCredICMS);
    k.CustoCompra = 10.00001;
    k.VlCredPisCofins = 0.03125; // → 0.0312 (tie to even)
    EXPECT_DOUBLE_EQ(k.CustoContabil(), 10.00001 - 0.0312);
    k.VlCredPisCofins = 0.09375; // → 0.0938
    EXPECT_DOUBLE_EQ(k.CustoContabil(), 10.00001 - 0.0938);

    // Totals of a line: additional values, freight-bill share, quantity and multiplier.
    TPoliticaCusto t(0, 0);
    t.VlMercadoria = 200;
    t.Qtde = 4;
    t.UveMult = 6;
    t.VlOutrasDesp = 2;
    t.VlSeguro = 1;
    t.VlDespNRat = 0.5;
    t.VlAdicional[9] = 7;
    t.VlAdicional[14] = 1;
    t.VlFreteConhecFrete = 3;
    EXPECT_DOUBLE_EQ(t.CustoCompra(), 200 + 3.5 + 8 + 3);
}

TEST(PoliticaCusto, TaxasDoFornecedorSemLeitura)
{
    // Rates set by hand (what fpe would give) with the invoice flags off.
    TFPECusto f(0, 0);
    f.UsaFreteNF = false;
    f.VlMercadoria = 200;
    f.Qtde = 4;
    f.FpeFrete = 10;
    f.FpeFreteTipoValor = QStringLiteral("P");
    EXPECT_DOUBLE_EQ(f.FreteUnitario() * 4, 20);
    f.Qtde = 4;
    f.UveMult = 6;
    f.FpeFrete = 1.5;
    f.FpeFreteTipoValor = QStringLiteral("V");
    EXPECT_DOUBLE_EQ(f.FreteUnitario() * 24, 36);
}

TEST(EventosPreco, IndicadoresDoExemplo)
{
    double pisCofins = 0, pmz = 0, ideal = 0, margemFut = 0, margemAtu = 0, finalIdeal = 0;
    CalculaIndicadoresPreco(pisCofins, pmz, ideal, margemFut, margemAtu, finalIdeal, 1.65, 7.6, 60,
                            3, 1, 2, 12, 5, 10, 120, 100, 1.2, 1.08, 0, 0, 0, 0, 0, 0);
    EXPECT_NEAR(pisCofins, 9.25, 1e-9);
    EXPECT_DOUBLE_EQ(ideal, 103.8961);
    EXPECT_NEAR(pmz, 93.5065, 5e-5);
    EXPECT_NEAR(margemFut, 100 - (32.25 + 50), 1e-9);
    EXPECT_NEAR(margemAtu, 100 - (32.25 + 60), 1e-9);
    EXPECT_NEAR(finalIdeal, 60 / 0.5775, 1e-9); // no IPI, no IBS/CBS
}

// The percent-and-value pair on a shown form: focus moves as a user's would.
class PercValorEditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&form);
        for (TEdit **e : {&perc, &valor, &base, &outro}) {
            *e = new TEdit(&form);
            layout->addWidget(*e);
        }
        base->SetText(QStringLiteral("1.000,00"));
        new TPercValorEdits(perc, valor, base, [this] { ++recalculos; });
        form.Show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    static void Digita(TEdit *e, const QString &texto)
    {
        e->SetFocus();
        e->SelectAll();
        TypeText(e, texto);
    }

    TForm form;
    TEdit *perc = nullptr;
    TEdit *valor = nullptr;
    TEdit *base = nullptr;
    TEdit *outro = nullptr;
    int recalculos = 0;
};

TEST_F(PercValorEditsTest, ConverteAoSairSomenteQuandoDigitado)
{
    Digita(perc, QStringLiteral("12,5"));
    outro->SetFocus();
    EXPECT_EQ(valor->Text(), QStringLiteral("125,0000"));
    EXPECT_EQ(recalculos, 1);

    // Entering and leaving without typing: nothing, even with another base.
    base->SetText(QStringLiteral("2.000,00"));
    perc->SetFocus();
    outro->SetFocus();
    valor->SetFocus();
    outro->SetFocus();
    EXPECT_EQ(valor->Text(), QStringLiteral("125,0000"));
    EXPECT_EQ(perc->Text(), QStringLiteral("12,5"));
    EXPECT_EQ(recalculos, 1);

    // A value typed on a base of 0 gives "0,00"; a percentage on it "0,0000".
    base->SetText(QStringLiteral("0"));
    Digita(valor, QStringLiteral("30"));
    outro->SetFocus();
    EXPECT_EQ(perc->Text(), QStringLiteral("0,00"));
    Digita(perc, QStringLiteral("7"));
    outro->SetFocus();
    EXPECT_EQ(valor->Text(), QStringLiteral("0,0000"));
    EXPECT_EQ(recalculos, 3);

    // Value → percentage on a real base.
    base->SetText(QStringLiteral("1.000,00"));
    Digita(valor, QStringLiteral("33,3"));
    outro->SetFocus();
    EXPECT_EQ(perc->Text(), QStringLiteral("3,33"));

    // A read-only edit of the pair still clears the change mark when entered.
    valor->SetReadOnly(true);
    valor->SetText(QStringLiteral("1,0000")); // a change by code sets the mark
    valor->SetFocus();
    outro->SetFocus();
    EXPECT_EQ(perc->Text(), QStringLiteral("3,33"));
}

TEST_F(PercValorEditsTest, VarianteDoPedidoCompletaAsDuas)
{
    auto *total = new TEdit(&form);
    auto *baseTotal = new TEdit(&form);
    form.layout()->addWidget(total);
    form.layout()->addWidget(baseTotal);
    total->show();
    baseTotal->show();
    baseTotal->SetText(QStringLiteral("5.000,00"));
    int recalc = 0;
    new TPercValorEditsTotal(perc, valor, total, base, baseTotal, [&recalc] { ++recalc; });
    Digita(perc, QStringLiteral("10"));
    outro->SetFocus();
    EXPECT_EQ(total->Text(), QStringLiteral("500,0000"));
    EXPECT_EQ(valor->Text(), QStringLiteral("100,0000"));
    Digita(total, QStringLiteral("250"));
    outro->SetFocus();
    EXPECT_EQ(perc->Text(), QStringLiteral("5,00"));
    EXPECT_EQ(valor->Text(), QStringLiteral("50,0000"));
    EXPECT_EQ(recalc, 2);
}
