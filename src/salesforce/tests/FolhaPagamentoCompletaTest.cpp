/*
 * Checks the full payroll in two layers. The first builds rows of plain numbers, turns each into a
 * TPoliticaFolhaPagamentoCompleta and compares every derived amount with figures worked out by
 * hand, and also checks the rounding of a title's value. The second runs the employee list's
 * statement against the test database, builds the same policy from each fetched row and compares
 * text lines, so a column that feeds the wrong value shows up in the net pay. Advances stay
 * outside the policy in both layers and are handed to SalarioLiquido separately.
 */
#include "salesforce/tests/FolhaTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TQuery.h"
#include "salesforce/FolhaPagamentoCompleta.h"

#include <gtest/gtest.h>

namespace {

// One row of the full payroll: the 26 values in the statement's order, and the advances.
struct TLinha
{
    // Everything starts at 0, so a case sets just the values it is about and a default row is the
    // all-zero case.
    double salario = 0, salarioFamilia = 0, gratificacao = 0, quinquenio = 0, ajudaCusto = 0,
           percInsalubridade = 0, horaExtra = 0, assiduidade = 0, adicionalNoturno = 0,
           descansoSemanal = 0, comissao = 0, percINSS = 0, percVT = 0, percVR = 0, percVA = 0,
           percINSSEmpregador = 0, vtEmpregador = 0, vrEmpregador = 0, vaEmpregador = 0,
           sindicato = 0, percIRRF = 0, percFGTS = 0, deducaoIRRF = 0, dependentesIRRF = 0,
           pensao = 0, faltas = 0, adiantamentos = 0;

    TPoliticaFolhaPagamentoCompleta Politica() const
    {
        // The list is positional and every member is a double, so two swapped names would still
        // compile and only show as wrong amounts. Keep it in step with the policy's own order. The
        // advances are left out on purpose: they are an argument of SalarioLiquido.
        return {salario,          salarioFamilia,
                gratificacao,     quinquenio,
                ajudaCusto,       percInsalubridade,
                horaExtra,        assiduidade,
                adicionalNoturno, descansoSemanal,
                comissao,         percINSS,
                percVT,           percVR,
                percVA,           percINSSEmpregador,
                vtEmpregador,     vrEmpregador,
                vaEmpregador,     sindicato,
                percIRRF,         percFGTS,
                deducaoIRRF,      dependentesIRRF,
                pensao,           faltas};
    }
};

// What the statement must give for a row.
struct TEsperado
{
    // The cases fill these by position, so a new amount must be added at the same place in each
    // case's list.
    double insalubridade, base, inss, inssEmpregador, fgts, irrf, valeTransporte, valeRefeicao,
        valeAlimentacao, recebimentos, descontos, liquido, gerencial;
};

// The Part's employee: S 2000, bonus 100, unhealthiness 20 %, overtime 50, INSS 9 %, IRRF 7,5 %
// with the dependants' deduction 189,59 and the deduction 142,80.
TLinha Funcionario()
{
    // Worked through: unhealthiness is 20 % of 2000 = 400, and the base 2000 + 100 + 400 + 50 =
    // 2550. INSS is 9 % of that, 229,50. IRRF is (2550 − 229,50 − 189,59) × 7,5 % − 142,80 =
    // 159,81825 − 142,80 = 17,01825. The managerial salary leaves out the overtime: 2500.
    TLinha l;
    l.salario = 2000;
    l.gratificacao = 100;
    l.percInsalubridade = 20;
    l.horaExtra = 50;
    l.percINSS = 9;
    l.percIRRF = 7.5;
    l.dependentesIRRF = 189.59;
    l.deducaoIRRF = 142.80;
    return l;
}

TEST(FolhaPagamentoCompletaRegras, Formulas)
{
    // The four added earnings (50, 80, 30, 120) raise the earnings from 2550 to 2830 but not the
    // base, so INSS and IRRF stay as they were. The managerial salary takes the last three but not
    // the family allowance: 2500 + 230 = 2730. The transport voucher is 6 % of the salary 2000,
    // not of the base.
    TLinha completo = Funcionario();
    completo.salarioFamilia = 50;
    completo.ajudaCusto = 80;
    completo.descansoSemanal = 30;
    completo.comissao = 120;
    completo.percVT = 6;
    completo.sindicato = 25;
    completo.adiantamentos = 300;
    completo.percFGTS = 8;
    completo.percINSSEmpregador = 20;
    completo.vtEmpregador = 150; // enters no formula: a title of its own

    // The tax before the deduction is 159,81825, so a deduction of 500 would make it negative. The
    // expected 0 shows that the excess is not paid back into the net pay.
    TLinha deducaoMaior = completo;
    deducaoMaior.deducaoIRRF = 500;

    // The values that are in the base, the earnings or the managerial salary but not in all.
    TLinha parcelas;
    // Alimony and absences are discounts taken after the tax: neither lowers the base 1140 nor the
    // amount the IRRF is charged on. Attendance, night and overtime pay count in the base but not
    // in the managerial salary.
    parcelas.salario = 1000;
    parcelas.quinquenio = 50;
    parcelas.assiduidade = 30;
    parcelas.adicionalNoturno = 20;
    parcelas.horaExtra = 40;
    parcelas.percVR = 10;
    parcelas.percVA = 4;
    parcelas.pensao = 70;
    parcelas.faltas = 60;
    parcelas.vrEmpregador = 10;
    parcelas.vaEmpregador = 5;
    parcelas.percINSS = 10;
    parcelas.percIRRF = 10;
    parcelas.percFGTS = 8;

    const struct
    {
        const char *caso;
        TLinha linha;
        TEsperado e;
    } casos[] = {
        {"funcionario da especificacao",
         Funcionario(),
         {400, 2550, 229.50, 0, 0, 17.01825, 0, 0, 0, 2550, 229.50, 2550 - 229.50 - 17.01825,
          2500}},
        {"com proventos, vale, sindicato e adiantamentos",
         completo,
         {400, 2550, 229.50, 510, 204, 17.01825, 120, 0, 0, 2830, 374.50,
          2830 - 374.50 - 17.01825 - 300, 2730}},
        {"deducao maior que o imposto: IRRF zero",
         deducaoMaior,
         {400, 2550, 229.50, 510, 204, 0, 120, 0, 0, 2830, 374.50, 2830 - 374.50 - 300, 2730}},
        {"quinquenio, assiduidade, noturno, vales e pensao",
         parcelas,
         // base 1000+50+30+20+40; IRRF (1140 − 114) × 10 %; descontos 114+100+40+70+60;
         // gerencial 1000+50 + 10 × 1000 / 100 + 5 × 1000 / 100
         {0, 1140, 114, 0, 91.2, 102.6, 0, 100, 40, 1140, 384, 1140 - 384 - 102.6, 1200}},
        {"tudo zero", TLinha{}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };

    // The formulas do not round, as 17,01825 shows, so the tolerance only absorbs binary
    // floating-point error. It is far below a cent and would not hide a rounding step added to a
    // formula.
    constexpr double tolerancia = 1e-9;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const TPoliticaFolhaPagamentoCompleta p = c.linha.Politica();
        EXPECT_NEAR(p.Recebimentos().ValorInsalubridade(), c.e.insalubridade, tolerancia);
        EXPECT_NEAR(p.BaseCalculo(), c.e.base, tolerancia);
        EXPECT_NEAR(p.ValorINSS(), c.e.inss, tolerancia);
        EXPECT_NEAR(p.ValorINSSEmpregador(), c.e.inssEmpregador, tolerancia);
        EXPECT_NEAR(p.ValorFGTS(), c.e.fgts, tolerancia);
        EXPECT_NEAR(p.ValorIRRF(), c.e.irrf, tolerancia);
        EXPECT_NEAR(p.Descontos().ValorValeTransporte(), c.e.valeTransporte, tolerancia);
        EXPECT_NEAR(p.Descontos().ValorValeRefeicao(), c.e.valeRefeicao, tolerancia);
        EXPECT_NEAR(p.Descontos().ValorValeAlimentacao(), c.e.valeAlimentacao, tolerancia);
        EXPECT_NEAR(p.Recebimentos().Total(), c.e.recebimentos, tolerancia);
        // This total holds neither the IRRF nor the advances; the net pay subtracts both itself.
        // In the second case 2830 − 374,50 − 17,01825 − 300 = 2138,48175.
        EXPECT_NEAR(p.TotalDescontos(), c.e.descontos, tolerancia);
        EXPECT_NEAR(p.SalarioLiquido(c.linha.adiantamentos), c.e.liquido, tolerancia);
        EXPECT_NEAR(p.SalarioGerencial(), c.e.gerencial, tolerancia);
    }
}

// Each kind's title is its amount rounded to the cent, halves away from zero.
TEST(FolhaPagamentoCompletaRegras, ValorDoTitulo)
{
    // 1.005 is stored slightly below its decimal value, so simply scaling by 100 and rounding
    // could give 1,00; the expected 1,01 requires the decimal half to be honoured. A positive
    // amount under half a cent, such as 0,004, gives a zero title. The first element alone names
    // std::pair, which fixes the type of the others.
    for (const auto &[valor, titulo] : {std::pair{17.01825, 17.02},
                                        {2138.48175, 2138.48},
                                        {0.09 * 2550, 229.50},
                                        {0.004, 0.0},
                                        {0.005, 0.01},
                                        {1.005, 1.01},
                                        {204.0, 204.0}})
        EXPECT_DOUBLE_EQ(ValorTituloFolhaCompleta(valor), titulo) << valor;
}

// The full payroll's list: only employees that take part in payrolls; a saved row's values, else
// the employee record's defaults, else 0.
class FolhaPagamentoCompletaTest : public FolhaPagamentoTest
{
protected:
    void TearDown() override
    {
        // Clears, for all employees, the columns these tests set on the record, since the list
        // reads its defaults from there and leftovers would change a later test. A test that sets
        // another column of fun must add it here.
        ExecutaSQL(QStringLiteral(
            "update fun set fungerarfolha = null, funfolhavlsalario = null, funfolhapercinss = "
            "null, funfolhaivlpensaoalimenticia = null, funfolhavldescirrf = null"));
        FolhaPagamentoTest::TearDown();
    }

    // "name salary civil-salary INSS% overtime IRRF-deduction alimony advances chk = net pay" of
    // the fixture's employees in the list.
    static QStringList Lista(int folha)
    {
        // The month is fixed at February 2026, so a test's advance must fall due in it to be
        // listed. A payroll code of 0 stands for a new payroll.
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(
            SQLFuncionariosFolhaCompleta, ParametrosFuncionariosFolha(folha, 2, 2026));
        QStringList linhas;
        for (; !q->Eof(); q->Next()) {
            const auto v = [&q](const char *c) {
                return q->FieldByName(QLatin1String(c)).AsString();
            };
            // Keeps the fixture's employees whatever else the table holds, which relies on Bruno's
            // code lying between Ana's and Carla's. The loop header advances the query, so
            // skipping a row cannot stall it.
            if (q->FieldByName(QStringLiteral("funparcod")).AsInteger() < Ana ||
                q->FieldByName(QStringLiteral("funparcod")).AsInteger() > Carla)
                continue;
            // Field texts carry a decimal comma while the net pay is formatted with a point, hence
            // "142,8" beside "2270.5" in the expected lines. An empty chk leaves two spaces before
            // the equals sign.
            linhas << QStringList{v("pardes"),
                                  v("funfolhavlsalario"),
                                  v("folhaivlsalariocivil"),
                                  v("funfolhapercinss"),
                                  v("folhaivlhoraextra"),
                                  v("folhaivldescirrf"),
                                  v("folhaivlpensaoalimenticia"),
                                  v("adiantsalario"),
                                  v("chk")}
                              .join(QLatin1Char(' ')) +
                          QStringLiteral(" = %1").arg(
                              PoliticaDaLinhaFolhaCompleta(*q).SalarioLiquido(
                                  q->FieldByName(QStringLiteral("adiantsalario")).AsFloat()));
        }
        return linhas;
    }
};

TEST_F(FolhaPagamentoCompletaTest, ListaDeFuncionarios)
{
    ExecutaSQL(QStringLiteral("update fun set fungerarfolha = 'S' where funparcod in (:0, :1)"),
               VarArrayOf({Variant(Ana), Variant(Bruno)}));
    // With no IRRF percentage the tax is 0, and Bruno's net pay is 2000 − 180 (INSS 9 %) − 30 − 70
    // = 1720.
    ExecutaSQL(QStringLiteral("update fun set funfolhavlsalario = 2000, funfolhapercinss = 9, "
                              "funfolhavldescirrf = 142.8, funfolhaivlpensaoalimenticia = 30 "
                              "where funparcod = :0"),
               Variant(Bruno));
    Adiantamento(Bruno, {{70, QDate(2026, 2, 3), "LA"}});

    // A new payroll: Carla does not take part; Ana's empty record gives 0 everywhere.
    EXPECT_EQ(Lista(0), (QStringList{"ANA FOLHA 0 0 0 0 0 0 0  = 0",
                                     "BRUNO FOLHA 2000 2000 9 0 142,8 30 70  = 1720"}));

    // A saved full payroll: the saved values; an empty one falls back on the record, then on 0.
    // Net pay: base 2550, INSS 229,50, no IRRF (0 % less the deduction is not negative),
    // alimony, advances 20; an alimony empty everywhere counts as 0.
    const int folha = Inteiro(QStringLiteral(
        "insert into folha (folhades, folhames, folhaano, folhatipo) values ('FOLHA', 2, 2026, "
        "'C') returning folhacod"));
    // INSS, the deduction and alimony are left unset so that they come from the record. The saved
    // salary and advance differ from the record's 2000 and the document's 70, which shows that the
    // saved row wins.
    ExecutaSQL(QStringLiteral("insert into folhai (folhaifolhacod, folhaifunparcod, folhaivalida, "
                              "folhaivlsalario, folhaivlhoraextra, folhaiadiantsalario) values "
                              "(:0, :1, 'S', 2500, 50, 20)"),
               VarArrayOf({Variant(folha), Variant(Bruno)}));
    // 2500 + 50 − 229,50 − 30 − 20 = 2270,50. The civil salary still shows the record's 2000
    // beside the saved 2500.
    EXPECT_EQ(Lista(folha), QStringList{"BRUNO FOLHA 2500 2000 9 50 142,8 30 20 X = 2270.5"});
    // Removing the alimony of 30 from the record raises the saved payroll's net pay to 2300,50: a
    // value missing from the row is read from the record at each listing, not frozen when the row
    // was saved.
    ExecutaSQL(QStringLiteral("update fun set funfolhaivlpensaoalimenticia = null"));
    EXPECT_EQ(Lista(folha), QStringList{"BRUNO FOLHA 2500 2000 9 50 142,8 0 20 X = 2300.5"});
}

} // namespace
