/*
 * Checks, against rows written to the test database, that a launch date must fall after the last
 * closing of its cash register, and how many instalments a payment plan has. The register rule is
 * tried through two entries: one raises an exception, the other reads the register from an edit,
 * shows the message and returns false. Both rely on the closings that SetUp writes again before
 * each test, while the plan test uses the base fixture and inserts its own rows.
 */
#include "ValidacaoTestSupport.h"

#include "core/rules/PlanoPagamento.h"
#include "core/validation/ValidacaoCaixa.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Edit.h"

namespace {

class ValidacaoCaixaTest : public ValidacaoTest
{
protected:
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // Closings left from an earlier test would move the last closed day, so the table is
        // emptied; the parties, companies and registers below may already exist and are kept.
        ExecutaSQL(QStringLiteral("delete from cxf"));
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5002, 'FILIAL') on "
                                  "conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into emp (empparcod) values (5002) on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7, "
                                  "5001, 'CAIXA LOJA', 'A'), (9, 5002, 'CAIXA FILIAL', 'A') on "
                                  "conflict do nothing"));
        // Register 7 of the company closed up to 15/03/2026; another company's register 9
        // closed later, and register 8 never closed.
        for (const char *linha :
             {"5001, 7, '2026-03-10'", "5001, 7, '2026-03-15'", "5002, 9, '2026-12-31'"})
            ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) "
                                      "values (") +
                       QLatin1String(linha) + QStringLiteral(")"));
    }
};

// The service check: a closed day raises, the day after passes, whatever the time of day.
TEST_F(ValidacaoCaixaTest, DataLancamentoCaixaExcecao)
{
    const QString fechado = QStringLiteral("Data de Lançamento não permitida. Caixa fechado.");
    struct Caso
    {
        int caixa;
        QDateTime data;
        QString erro; // empty: accepted
    };
    // For register 7 the latest closing counts, so 15/03 is refused even at 23:59, and so is
    // 01/03, which lies before both closings; 16/03 passes from midnight on. Registers 0 and -3
    // are given that same open day, so their error can only come from the register number.
    const QList<Caso> casos = {
        {7, MakeDateTime(QDate(2026, 3, 15), QTime(23, 59)), fechado},
        {7, MakeDateTime(QDate(2026, 3, 1), QTime(0, 0)), fechado},
        {7, MakeDateTime(QDate(2026, 3, 16), QTime(0, 0)), {}},
        {8, MakeDateTime(QDate(2001, 1, 1), QTime(0, 0)), {}},
        {0, MakeDateTime(QDate(2026, 3, 16), QTime(0, 0)), QStringLiteral("Informe o Caixa.")},
        {-3, MakeDateTime(QDate(2026, 3, 16), QTime(0, 0)), QStringLiteral("Informe o Caixa.")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(caso.caixa).arg(caso.data.toString()).toStdString());
        if (caso.erro.isEmpty()) {
            EXPECT_TRUE(ValidaDataLancamentoCaixaExcecao(caso.caixa, caso.data));
            continue;
        }
        // The message is compared too, since a missing register and a closed one raise the same
        // kind of exception.
        try {
            ValidaDataLancamentoCaixaExcecao(caso.caixa, caso.data);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), caso.erro);
        }
    }
    EXPECT_TRUE(ValidaDataLancamentoCaixaExcecao(7, QDate(2026, 3, 16)));

    // The company of the session decides which closings count.
    EXPECT_TRUE(ValidaDataLancamentoCaixaExcecao(9, QDate(2026, 3, 16)));
    // Register 9 is closed up to 31/12/2026 under company 5002 alone, so the call that has just
    // passed raises once the session changes company.
    DefineEmpresaSessao(5002);
    EXPECT_THROW(ValidaDataLancamentoCaixaExcecao(9, QDate(2026, 3, 16)), Exception);
}

// The screen check: the register typed in an edit, the message shown instead of raised.
TEST_F(ValidacaoCaixaTest, DataLancamentoCaixaEdit)
{
    TForm form;
    auto *caixa = new TEdit(&form);
    auto *outro = new TEdit(&form);
    outro->move(0, 40);
    // The form has to be shown and active before focus can be checked.
    MostraAtivo(form);

    // The whole text must be a number: if "7a" were read as 7, 16/03 would be accepted and no
    // message shown.
    for (const char *texto : {"", "abc", "7a"}) {
        SCOPED_TRACE(texto);
        caixa->SetText(QString::fromLatin1(texto));
        // Focus is moved away first, so finding it on caixa afterwards shows that the refusal put
        // it there.
        outro->SetFocus();
        EsperaMensagem(QStringLiteral("Informe o Caixa."));
        EXPECT_FALSE(ValidaDataLancamentoCaixaEdit(caixa, QDate(2026, 3, 16)));
        EXPECT_TRUE(caixa->Focused());
    }

    // A read-only edit is not focused.
    caixa->SetText(QString());
    // The empty register is refused with the same message, but focus stays where it was.
    caixa->SetReadOnly(true);
    outro->SetFocus();
    EsperaMensagem(QStringLiteral("Informe o Caixa."));
    EXPECT_FALSE(ValidaDataLancamentoCaixaEdit(caixa, QDate(2026, 3, 16)));
    EXPECT_TRUE(outro->Focused());
    caixa->SetReadOnly(false);

    caixa->SetText(QStringLiteral("7"));
    // One message is scripted for two calls: 15/03 uses it up and 16/03 at 08:00 must show none.
    EsperaMensagem(QStringLiteral("Data de Lançamento não permitida. Caixa fechado."));
    EXPECT_FALSE(ValidaDataLancamentoCaixaEdit(caixa, QDate(2026, 3, 15)));
    EXPECT_TRUE(
        ValidaDataLancamentoCaixaEdit(caixa, MakeDateTime(QDate(2026, 3, 16), QTime(8, 0))));
    caixa->SetText(QStringLiteral("8"));
    // An earlier day than the one just refused passes here, because register 8 has no closing.
    EXPECT_TRUE(ValidaDataLancamentoCaixaEdit(caixa, QDate(2026, 3, 1)));
    // No expected message is left over, so each refusal did show its own.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The number of instalments of a plan is the number of terms of its condition.
TEST_F(ValidacaoTest, QuantidadeParcelasPlano)
{
    // Frees the plan codes inserted below and makes sure that 999 does not exist.
    ExecutaSQL(QStringLiteral("delete from plpg where plpgcod between 900 and 999"));
    struct Caso
    {
        int plano;
        Variant condicao;
        int parcelas;
    };
    // Terms are separated by semicolons and a trailing one adds nothing: "28;35;42;" has 3. An
    // empty or null condition still counts as one instalment, like the single term "0".
    const QList<Caso> casos = {
        {901, Variant("1;2"), 2}, {902, Variant("28;35;42;"), 3},
        {903, Variant("0"), 1},   {904, Variant("30;60;90;120;150"), 5},
        {905, Variant(""), 1},    {906, Variant::Null(), 1},
    };
    // The condition is bound as a parameter, so null and the empty string reach the table as
    // separate cases.
    for (const Caso &caso : casos)
        ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgcondicao) values (:0, :1)"),
                   VarArrayOf({Variant(caso.plano), caso.condicao}));
    for (const Caso &caso : casos)
        EXPECT_EQ(QuantidadeParcelasPlano(caso.plano), caso.parcelas) << caso.plano;
    EXPECT_EQ(QuantidadeParcelasPlano(999), 1); // no such plan
}

} // namespace
