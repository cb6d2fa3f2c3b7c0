// The cost arithmetic of an import proposal: the formulas as a table, the refusals of a zero
// divisor, and the reads of the reference tables (freight bands, SISCOMEX, operation types,
// the company's billing) on the test database.
#include "receiving/imports/tests/PropImportacaoTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "receiving/imports/CalculoPropImportacao.h"

#include <functional>

using namespace importacao;
using namespace importacao_teste;

namespace {

// One row of the formula table. The calculation is held as a function, so it runs inside the loop,
// where a failure is reported with the row's name.
struct CasoCalculo
{
    const char *nome;
    std::function<double()> calculo;
    double esperado;
};

} // namespace

TEST(CalculoPropImportacao, Formulas)
{
    // Shared by the storage cases: 10 is the percentage of part A and 0.5 the factor of part B,
    // with no minimum. Cases that need a minimum set it on a copy.
    const TTipoOperacaoProposta armazenagem{1, {}, QStringLiteral("ARMAZENAGEM"), 10, 0.5, 0, 0};
    // Rows without a note of their own: 70 + 10 % = 77 and 5 + 2 % = 5.1. Rounding to cents shows
    // in 250 / 1000 × 100.01 = 25.0025, expected as 25, and in 214.5 / 5.1 = 42.0588, expected as
    // 42.06. The ICMS base includes its own tax: 820 / (1 - 0.18) = 1000, which leaves 180 of tax.
    // The other amount is 1200 - 1000 = 200, or 0 when the total of 900 is below the base.
    const CasoCalculo casos[] = {
        // the cubage wins: 10 × 2 = 20 against 10 × 50000 / 5000 = 100
        {"peso pela cubagem", [] { return PesoTaxado(10, 2, 50000); }, 100},
        // the gross weight wins: 10 × 20 = 200 against 10 × 1000 / 5000 = 2
        {"peso bruto", [] { return PesoTaxado(10, 20, 1000); }, 200},
        {"frete da zona com fuel 10 %", [] { return FreteZona(70, 10); }, 77},
        {"cambio frete com ptax", [] { return CambioFrete(5, 2); }, 5.1},
        {"taxa de origem pelo valor", [] { return TaxaOrigemItem(250, 1000, 100.01); }, 25},
        {"taxa de origem sem produtos", [] { return TaxaOrigemItem(250, 0, 100); }, 0},
        {"valor aduaneiro", [] { return ValorAduaneiroItem(900, 77, 10, 25.004); }, 1012},
        {"base do IPI", [] { return BaseIPIItem(900, 10, 77, 100.4); }, 1087.4},
        {"siscomex no cambio do frete", [] { return SiscomexItem(214.5, 5.1); }, 42.06},
        {"ICMS por dentro: base", [] { return ICMSPorDentro(820, 18, 900).Base; }, 1000},
        {"ICMS por dentro: imposto", [] { return ICMSPorDentro(820, 18, 900).Valor; }, 180},
        {"ICMS por dentro: outros nunca negativo",
         [] { return ICMSPorDentro(820, 18, 900).Outros; }, 0},
        {"ICMS por dentro: outros", [] { return ICMSPorDentro(820, 18, 1200).Outros; }, 200},
        {"seguro de fornecedor nacional", [] { return SeguroItem(false, 1000, 100, 300); }, 0},
        // P + F = 1100, X = 110, Y = 121, T = 300: 1631 × 0,0015
        {"seguro de fornecedor estrangeiro", [] { return SeguroItem(true, 1000, 100, 300); },
         2.4465},
        // A = 10 % × (500 × 1) = 50, B = 0,5 × 100 = 50: (A + B) + 60 %
        {"despesa de armazenagem", [&] { return DespesaArmazenagem(armazenagem, 500, 1, 100); },
         160},
        // B below the minimum 80 takes it
        {"despesa de armazenagem com minimo",
         [&] {
             // The minimum of 80 replaces B = 50, so the result is (50 + 80) × 1.6 = 208.
             TTipoOperacaoProposta t = armazenagem;
             t.ValorMinimo = 80;
             return DespesaArmazenagem(t, 500, 1, 100);
         },
         208},
        // A = 10 % × (50 + 900 + 10 + 40) = 100, B = 2 × 10 × 0,5 = 10: 110 × 1,6 × 5,1
        {"armazenagem do item",
         [&] {
             return ArmazenagemItem(armazenagem, {2, 10, 50, 900, 10, 40, 5, 5.1});
         },
         897.6},
        // B = 10 below the minimum 50: 50 ÷ FOB 5 = 10, the same here
        {"armazenagem do item com minimo",
         [&] {
             TTipoOperacaoProposta t = armazenagem;
             t.ValorMinimo = 50;
             return ArmazenagemItem(t, {2, 10, 50, 900, 10, 40, 5, 1});
         },
         176},
        {"nimb mensal", [] { return DespesaNimbMensal(1000, 5.1); }, 1000 * 5.1 * 0.02096241},
        {"nimb trimestral",
         [] {
             // The distance between the first two figures is 455 - 100 = 355, and the whole
             // expression comes to 1000.
             return DespesaNimbTrimestral(5, 1000, {100, 455, 2000, 0});
         },
         5.0 * 1000 * 355 / 2000 / 0.8875},
        {"custo fixo", [] { return DespesaCustoFixo(2000, 9000, 900); }, 200}};
    // The tolerance absorbs binary error and nothing more: an unrounded 42.0588 would fail against
    // 42.06.
    for (const CasoCalculo &c : casos)
        EXPECT_NEAR(c.calculo(), c.esperado, 1e-9) << c.nome;
}

// A divisor of zero computes nothing: the value's caption in the refusal.
TEST(CalculoPropImportacao, DivisorZeroRecusado)
{
    // Both rates are 0 and the minimum is 50, so the minimum replaces B and has to be divided by
    // the FOB exchange rate.
    const TTipoOperacaoProposta minimo{1, {}, QStringLiteral("ARMAZENAGEM"), 0, 0, 50, 0};
    // Each caption names the divisor that the refusal must report. The ICMS case reaches zero
    // through 100 - 100, and an exchange rate of 0 is still 0 after its 2 % is added.
    const std::pair<const char *, std::function<void()>> casos[] = {
        {"100 - Alíq. ICMS", [] { ICMSPorDentro(820, 100, 900); }},
        {"Cambio Frete", [] { SiscomexItem(214.5, CambioFrete(0, 2)); }},
        {"Estimativa do próximo trimestre",
         [] {
             DespesaNimbTrimestral(5, 1000, {100, 455, 0, 0});
         }},
        {"Faturamento do último mês", [] { DespesaCustoFixo(2000, 9000, 0); }},
        {"Cambio FOB",
         [&] {
             // The seventh value, the FOB rate, is 0, while the weight and the freight rate are
             // filled in, so neither of those can cause the refusal.
             ArmazenagemItem(minimo, {2, 10, 0, 900, 0, 0, 0, 5});
         }},
        {"Cambio Frete", [] {
             TextoSiscomex({{1, 100}}, 0);
         }}};
    for (const auto &[legenda, calculo] : casos) {
        try {
            calculo();
            // Reached when the calculation returned instead of refusing; without this line such a
            // case would pass unnoticed.
            ADD_FAILURE() << legenda << ": calculated";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Não é possível calcular: ") +
                                       QString::fromUtf8(legenda) +
                                       QStringLiteral(" igual a zero."));
        }
    }
    // Without a unit weight the storage is refused with its own text.
    try {
        // The weight is 0 but both exchange rates are 5, which separates this refusal from that of
        // a zero divisor.
        ArmazenagemItem(minimo, {0, 10, 0, 900, 0, 0, 5, 5});
        ADD_FAILURE() << "storage without weight";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Informe o Peso Bruto no cadastro do produto."));
    }
}

// Compares the explanatory texts whole, line breaks and number formats included. The weights are
// 10 × 2 = 20 gross and 10 × 50000 / 5000 = 100 by cubage, so 100 is the final one.
TEST(CalculoPropImportacao, Explicacoes)
{
    TOrigemFrete o;
    o.Zona = 3;
    o.Qtde = 10;
    o.PesoUnitario = 2;
    o.VolumeUnitario = 50000;
    o.PesoTaxado = 100;
    o.ValorZona = 70;
    o.TaxaFuel = 10;
    // This rate makes the freight a round figure: 70 + 10 % = 77, and 77 / 5.5 = 14.
    o.CambioFrete = 5.5;
    EXPECT_EQ(TextoOrigemFrete(o), QStringLiteral("Zona: 3\r\npeso Bruto: 20\r\nCubagem / fator: "
                                                  "100\r\npeso final: 100\r\nvalor da zona: "
                                                  "70\r\nValor + taxa fuel: 77\r\nvalor cambio "
                                                  "ptax: 5,50\r\nvalor do frete: 14\r\n"));
    // Each fee is divided by the rate: 214.5 / 5 = 42.90 and 1285 / 5 = 257.00. The second also
    // checks the thousands separator in 1.285,00.
    EXPECT_EQ(TextoSiscomex({{1, 214.5}, {2, 1285}}, 5),
              QStringLiteral(" Adição: 1  Valor R$: 214,50  Valor $: 42,90\r\n Adição: 2  "
                             "Valor R$: 1.285,00  Valor $: 257,00\r\n"));
}

namespace {

constexpr int Zona = ZonaProposta, ZonaVazia = ZonaSemFaixa;

// Adds the proposal's reference rows after the base class has done its own set-up; the expected
// values in the tests below depend on them.
class CalculoPropImportacaoDBTest : public ImportacaoTest
{
protected:
    void SetUp() override
    {
        ImportacaoTest::SetUp();
        DadosReferenciaProposta();
    }
};

} // namespace

// The zone read by the supplier, the band by the chargeable weight, the packaging's measures,
// SISCOMEX and the operation types.
TEST_F(CalculoPropImportacaoDBTest, TabelasDeReferencia)
{
    EXPECT_EQ(ZonaFreteFornecedor(Fornecedor), Zona);
    // A partner without a freight zone gives 0 instead of an error.
    EXPECT_EQ(ZonaFreteFornecedor(Transportadora), 0);
    const TMedidasEmbalagem m = MedidasEmbalagem(Produto2, embalagens_[Produto2]);
    EXPECT_DOUBLE_EQ(m.Peso, 2);
    EXPECT_DOUBLE_EQ(m.Volume, 50000);
    // The measures read from the tables give the cubage case of the formula table: 100 by volume
    // against 10 × 2 = 20 by weight.
    EXPECT_DOUBLE_EQ(PesoTaxado(10, m.Peso, m.Volume), 100);
    const std::tuple<double, int, double> bandas[] = {
        {80, Zona, 70},      // two bands hold it: the higher band
        {100, Zona, 70},     // the range is inclusive
        {150, Zona, 120},    // the next range
        {600, Zona, 0},      // beyond every band
        {80, ZonaVazia, 0}}; // a zone without bands
    for (const auto &[peso, zona, valor] : bandas)
        EXPECT_DOUBLE_EQ(ValorZonaFrete(peso, zona), valor) << peso << " " << zona;
    // Joins the table read to the formula: the band's 70 plus 10 % fuel is 77.
    EXPECT_DOUBLE_EQ(FreteZona(ValorZonaFrete(80, Zona), 10), 77);

    EXPECT_DOUBLE_EQ(ValorSiscomex(2), 1285);
    // The table holds two additions, so a third has no value and reads as 0.
    EXPECT_DOUBLE_EQ(ValorSiscomex(3), 0);
    ASSERT_EQ(TabelaSiscomex().size(), 2);

    const auto tipo = TipoOperacaoProposta(7191);
    // Stops the test here when the type is not found, because the lines below dereference the
    // result.
    ASSERT_TRUE(tipo);
    EXPECT_EQ(tipo->Tipo, QStringLiteral("ARMAZENAGEM"));
    EXPECT_DOUBLE_EQ(tipo->ValorMinimo, 80);
    EXPECT_FALSE(TipoOperacaoProposta(7199));
    EXPECT_EQ(ArmazenagemPeriodo(2).Codigo, 7192);
    // A period without a storage type returns a record with code 0, whereas an unknown type code
    // above returns an empty result.
    EXPECT_EQ(ArmazenagemPeriodo(9).Codigo, 0);
    const TValoresEmpresaProposta e = ValoresEmpresaProposta(5001);
    // The same 355 and 2000 that the quarterly formula uses in the table of cases.
    EXPECT_DOUBLE_EQ(e.NimbMaximo - e.Nimb, 355);
    EXPECT_DOUBLE_EQ(e.EstimativaProximoTrimestre, 2000);
}

// The billing of the last month sums each invoice once, however many items it has; an
// invoice of the month before is left out.
TEST_F(CalculoPropImportacaoDBTest, CustoFixoSomaCadaNotaUmaVez)
{
    // Measured before the inserts, so that invoices already in the database do not affect the
    // comparison.
    const double antes = FaturamentoUltimoMes(5001);
    // Inserts an invoice issued `diasAtras` days ago, with one row per value in `itens`, numbered
    // from 1. The returned key links the items to it.
    const auto nota = [](double valor, int diasAtras, std::initializer_list<double> itens) {
        const int nf =
            RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                           "nfsta, nfdtemi, nfvl) values (5001, 7106, 0, '', "
                                           "'SA', CURRENT_DATE - cast(:0 as integer), :1) "
                                           "returning nfcod"),
                            VarArrayOf({diasAtras, valor}))
                .AsInteger();
        int seq = 0;
        for (double v : itens)
            ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfivl) "
                                      "values (:0, :1, 7111, :2)"),
                       VarArrayOf({nf, ++seq, v}));
    };
    // The first two invoices add up to 300 + 600 = 900. Counting an invoice once per item would
    // give 3 × 300 + 3 × 600 = 2700, and the one from 45 days ago would add 5000.
    nota(300, 0, {100, 100, 100});
    nota(600, 3, {100, 200, 300});
    nota(5000, 45, {5000});
    const double faturamento = FaturamentoUltimoMes(5001);
    EXPECT_DOUBLE_EQ(faturamento - antes, 900);
    // Uses the difference of 900 as the billing, which gives the same 200 as the fixed cost row of
    // the formula table.
    EXPECT_DOUBLE_EQ(
        DespesaCustoFixo(2000, ValoresEmpresaProposta(5001).CustoFixoMensal, faturamento - antes),
        200);
}
