/*
 * Checks how a total is split into instalments: the values in cents, the due dates, the two
 * combined into numbered instalments, and the reading of a plan typed as text. The value and date
 * functions fill a list passed by the caller, and GeraParcelas returns instalments that agree with
 * both. Counts of zero or less give no instalments, and counts above 255 raise an exception whose
 * exact text is compared. Nothing here needs a database or a form.
 */
#include "sales/Parcelas.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QDateTime Dia(int dia, int mes, int ano, QTime hora = QTime(0, 0))
{
    return QDateTime(QDate(ano, mes, dia), hora);
}

// Turns dates into text down to the minute, so a wrong time of day fails the comparison too and a
// failure prints readable dates.
QStringList Textos(const QList<QDateTime> &datas)
{
    QStringList textos;
    for (const QDateTime &data : datas)
        textos << data.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    return textos;
}

} // namespace

TEST(Parcelas, ValuesAreCentsThatAddUpToTheTotalWithTheRemainderFirst)
{
    struct Caso
    {
        int quantidade;
        double total;
        QList<double> esperado;
    };
    // Each share is cut to whole cents and the first one takes what is left: 100.00 / 3 gives
    // 33.33 three times and the spare 0.01 makes 33.34. With 0.05 over ten the shares are 0 and
    // the first takes it all. 100.005 becomes 100.01, leaving 0.02 for the first. Negative totals
    // are cut towards zero: −10.01 / 2 gives −5.00, and the first takes the remaining −0.01.
    const QList<Caso> casos = {
        {3, 100.00, {33.34, 33.33, 33.33}},
        {4, 10.00, {2.50, 2.50, 2.50, 2.50}},
        {10, 0.05, {0.05, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 59.90, {59.90}},
        // A total with a fraction of a cent is rounded to cents first: nothing outside cents.
        {3, 100.005, {33.35, 33.33, 33.33}},
        {2, -10.01, {-5.01, -5.00}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.quantidade << " x " << caso.total);
        QList<double> valores;
        DivideValorParcelasFinanceiro(caso.quantidade, valores, caso.total);
        ASSERT_EQ(valores.size(), caso.esperado.size());
        for (int i = 0; i < valores.size(); ++i)
            EXPECT_DOUBLE_EQ(valores[i], caso.esperado[i]) << i;
    }

    // With no instalments to fill, the caller's list is left as it was, not emptied. The date
    // function behaves differently and empties its list.
    QList<double> intocado = {1.0};
    DivideValorParcelasFinanceiro(0, intocado, 100);
    DivideValorParcelasFinanceiro(-2, intocado, 100);
    EXPECT_EQ(intocado, QList<double>{1.0});
}

TEST(Parcelas, DueDatesMonthlyOrByInterval)
{
    struct Caso
    {
        int quantidade;
        bool mensal;
        int intervalo;
        QDateTime base;
        QStringList esperado;
    };
    // The base date is itself the first due date. Monthly plans drop the time of day and get an
    // interval of 0 here, as the month alone moves the date. By interval, 10 January plus 30 days
    // is 9 February, and 30 more is 11 March.
    const QList<Caso> casos = {
        {4,
         true,
         0,
         Dia(15, 11, 2024, QTime(10, 30)),
         {"15/11/2024 00:00", "15/12/2024 00:00", "15/01/2025 00:00", "15/02/2025 00:00"}},
        // The interval keeps the base's time of day.
        {3,
         false,
         30,
         Dia(10, 1, 2025, QTime(10, 30)),
         {"10/01/2025 10:30", "09/02/2025 10:30", "11/03/2025 10:30"}},
        // A month without the base day takes its last day; the next months the base day again.
        {5,
         true,
         0,
         Dia(31, 1, 2025),
         {"31/01/2025 00:00", "28/02/2025 00:00", "31/03/2025 00:00", "30/04/2025 00:00",
          "31/05/2025 00:00"}},
        {3,
         true,
         0,
         Dia(31, 12, 2023),
         {"31/12/2023 00:00", "31/01/2024 00:00", "29/02/2024 00:00"}},
        {2, true, 0, Dia(29, 2, 2024), {"29/02/2024 00:00", "29/03/2024 00:00"}},
        {1, false, 30, Dia(29, 2, 2024), {"29/02/2024 00:00"}},
        {0, true, 0, Dia(1, 1, 2025), {}},
        {-1, false, 30, Dia(1, 1, 2025), {}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(testing::Message()
                     << caso.quantidade << " from " << caso.base.toString().toStdString());
        // Starts with a stale date to prove that the list is replaced and not appended to, even
        // when the count is 0 or negative.
        QList<QDateTime> datas = {Dia(1, 1, 1999)};
        GeraDatasParcelas(caso.quantidade, caso.mensal, caso.intervalo, caso.base, datas);
        EXPECT_EQ(Textos(datas), caso.esperado);
    }

    // Twelve months later February of a common year ends on the 28th.
    QList<QDateTime> ano;
    // Thirteen dates put the last one twelve months after the base, in a February without a 29th.
    GeraDatasParcelas(13, true, 0, Dia(29, 2, 2024), ano);
    EXPECT_EQ(ano.last(), Dia(28, 2, 2025));
}

TEST(Parcelas, GeraParcelasNumbersValuesAndDates)
{
    // The same split and interval as in the tests above, now checked together, with numbering that
    // starts at 1.
    const QList<TParcelaInfo> parcelas = GeraParcelas(3, false, 30, 100.0, Dia(10, 1, 2025));
    ASSERT_EQ(parcelas.size(), 3);
    const QList<double> valores = {33.34, 33.33, 33.33};
    const QList<QDateTime> datas = {Dia(10, 1, 2025), Dia(9, 2, 2025), Dia(11, 3, 2025)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parcelas[i].Numero, i + 1);
        EXPECT_DOUBLE_EQ(parcelas[i].Valor, valores[i]);
        EXPECT_EQ(parcelas[i].Vencimento, datas[i]);
    }
    EXPECT_TRUE(GeraParcelas(0, true, 0, 100.0, Dia(10, 1, 2025)).isEmpty());
}

// More instalments than a payment condition holds are refused before anything is allocated.
TEST(Parcelas, CountAboveTheMaximumIsRefused)
{
    QList<double> valores;
    QList<QDateTime> datas;
    const QDateTime base(QDate(2026, 1, 31), QTime(0, 0));
    // 256 is the first count refused; the huge one would need an enormous list if the check came
    // after the allocation.
    for (const int quantidade : {256, 999999999}) {
        SCOPED_TRACE(quantidade);
        const QString texto =
            QStringLiteral("Quantidade de parcelas inválida: %1. O máximo é 255.").arg(quantidade);
        // Runs one call and compares its refusal text. ADD_FAILURE records the failure without
        // throwing, so the catch below cannot swallow it.
        auto confere = [&](const std::function<void()> &chamada) {
            try {
                chamada();
                ADD_FAILURE() << "aceitou";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), texto);
            }
        };
        confere([&] { GeraParcelas(quantidade, false, 30, 100, base); });
        confere([&] { DivideValorParcelasFinanceiro(quantidade, valores, 100); });
        confere([&] { GeraDatasParcelas(quantidade, true, 30, base, datas); });
    }
    // The maximum itself is still accepted.
    EXPECT_EQ(GeraParcelas(255, false, 1, 255, base).size(), 255);
}

// The page's edits as typed: defaults, and every refusal with the program's own text.
TEST(Parcelas, PlanoNegociadoDigitado)
{
    // The empty interval falls back to 30 days, and the first due date is read as midnight.
    const TPlanoNegociadoDigitado p = LePlanoNegociado(QStringLiteral("3"), QStringLiteral("1"),
                                                       QString(), QStringLiteral("31/01/2027"));
    EXPECT_EQ(p.Quantidade, 3);
    EXPECT_EQ(p.Cobranca, 1);
    EXPECT_EQ(p.Intervalo, 30);
    EXPECT_EQ(p.PrimeiroVencimento, QDateTime(QDate(2027, 1, 31), QTime(0, 0)));
    // No count: every instalment removed, nothing else needed.
    EXPECT_EQ(LePlanoNegociado(QString(), QString(), QString(), QString()).Quantidade, 0);

    const QString invalido = QStringLiteral("Valor inválido para o campo.");
    // Each row spoils one entry and keeps the others valid, so the message can only come from that
    // entry.
    const struct
    {
        const char *quantidade, *cobranca, *intervalo, *data;
        // A count too long for an int is reported as 1000001 and not as typed, yet it still gets
        // the maximum message. For the interval, −5 is refused as malformed text, while 0 and
        // 100000 are read as numbers and refused by the range of 1 to 365. A date missing from the
        // calendar and an empty one share the same message.
        QString texto;
    } recusas[] = {
        {"10000", "1", "30", "31/01/2027",
         QStringLiteral("Quantidade de parcelas inválida: 10000. O máximo é 255.")},
        {"999999999999", "1", "30", "31/01/2027",
         QStringLiteral("Quantidade de parcelas inválida: 1000001. O máximo é 255.")},
        {"3x", "1", "30", "31/01/2027", invalido},
        {"3", "", "30", "31/01/2027", QStringLiteral("Informe a Cobrança.")},
        {"3", "1A", "30", "31/01/2027", invalido},
        {"3", "1", "-5", "31/01/2027", invalido},
        {"3", "1", "0", "31/01/2027",
         QStringLiteral("Intervalo entre parcelas inválido: 0. Informe de 1 a 365 dias.")},
        {"3", "1", "100000", "31/01/2027",
         QStringLiteral("Intervalo entre parcelas inválido: 100000. Informe de 1 a 365 dias.")},
        {"3", "1", "30", "31/02/2027", QStringLiteral("Data inválida, proceda a correção.")},
        {"3", "1", "30", "", QStringLiteral("Data inválida, proceda a correção.")},
    };
    for (const auto &r : recusas) {
        SCOPED_TRACE(std::string(r.quantidade) + "/" + r.cobranca + "/" + r.intervalo + "/" +
                     r.data);
        try {
            LePlanoNegociado(QString::fromLatin1(r.quantidade), QString::fromLatin1(r.cobranca),
                             QString::fromLatin1(r.intervalo), QString::fromLatin1(r.data));
            ADD_FAILURE() << "aceitou";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), r.texto);
        }
    }
}
