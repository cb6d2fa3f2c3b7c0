// The holiday data module: what the calendar reads, and the rules of editing its rows.
#include "shell/tests/FeriadosFixture.h"

#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "shell/DMFeriado.h"
#include "shell/Feriados.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Returns the message of the Exception the action throws. The "<sem erro>" result matches no
// expected text, so a refusal that does not happen fails the comparison instead of passing
// unnoticed.
QString MensagemDe(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<sem erro>");
}

} // namespace

class DMFeriadoTest : public FeriadosFixture
{
protected:
    void SetUp() override
    {
        FeriadosFixture::SetUp();
        InsereFeriado("DIA DO TRABALHO", "S", "1", "5");
        InsereFeriado("PONTE", "S", "20", "5", "2024");
        InsereFeriado("DIA DAS MAES", "S", "2D", "5");
        // Adds four rows for 2024: Carnival, Good Friday, Easter and Corpus Christi. All the rows
        // must be in the table before the query below opens and reads them.
        GeraFeriadosMoveis(db, 2024);
        dm = std::make_unique<TDMFeriado>(&db);
        dm->QFeriado->Open();
    }

    TQuery &q() { return *dm->QFeriado; }

    // Destroyed before the base class's db, whose address it was given.
    std::unique_ptr<TDMFeriado> dm;
};

TEST_F(DMFeriadoTest, TheCalendarFilterOfAMonth)
{
    // Constructing the module also sets the global DMFeriado pointer.
    EXPECT_EQ(DMFeriado, dm.get());
    // Two of the three rows inserted in SetUp plus the four movable feasts.
    EXPECT_EQ(q().RecordCount(), 6); // the second-Sunday rule is not a calendar row

    // A holiday without a year has 0 in fer_ano_inteiro, so "0 or 2024" picks the yearly ones
    // together with those of that year.
    q().SetFilter(QStringLiteral(" (fer_mes = '5') and (fer_ano_inteiro = 0 or "
                                 "fer_ano_inteiro = 2024)"));
    q().SetFiltered(true);
    QStringList dias;
    for (q().First(); !q().Eof(); q().Next())
        dias << q().FieldByName("fer_dia").AsString() + " - " +
                    q().FieldByName("fer_desc").AsString() + " (" +
                    q().FieldByName("fer_ano_inteiro").AsString() + ")";
    // Sorted as text, so the check does not depend on the order in which the query delivers its
    // rows.
    dias.sort();
    EXPECT_EQ(dias, QStringList({"1 - DIA DO TRABALHO (0)", "20 - PONTE (2024)",
                                 "30 - CORPUS CRISTI (2024)"}));

    // The filter is still on, so the new text applies at once. For 2025 the bridge day and Corpus
    // Christi of 2024 drop out, leaving DIA DO TRABALHO.
    q().SetFilter(QStringLiteral(" (fer_mes = '5') and (fer_ano_inteiro = 0 or "
                                 "fer_ano_inteiro = 2025)"));
    EXPECT_EQ(q().RecordCount(), 1);
}

TEST_F(DMFeriadoTest, NewHolidayIsFixedAndNeedsMonthDayAndDescription)
{
    q().Append();
    EXPECT_EQ(q().FieldByName("fer_fixo").AsString(), QStringLiteral("S"));
    // The rules report one missing value at a time, in the order month, day, description. A
    // refused Post leaves the row in insert state, so the same row is completed and posted again.
    EXPECT_EQ(MensagemDe([&] { q().Post(); }), QStringLiteral("Informe o mês"));
    q().FieldByName("fer_mes").SetAsString("9");
    EXPECT_EQ(MensagemDe([&] { q().Post(); }), QStringLiteral("Informe o dia"));
    q().FieldByName("fer_dia").SetAsString("7");
    EXPECT_EQ(MensagemDe([&] { q().Post(); }),
              QStringLiteral("Informe uma descrição para o feriado"));
    // Blanks alone count as no description.
    q().FieldByName("fer_desc").SetAsString("   ");
    EXPECT_EQ(MensagemDe([&] { q().Post(); }),
              QStringLiteral("Informe uma descrição para o feriado"));
    EXPECT_EQ(q().State(), dsInsert);

    q().FieldByName("fer_desc").SetAsString("INDEPENDENCIA");
    q().Post();
    // Post keeps the row in the query's cache; this call writes it to the table.
    dm->AplicaAtualizacoes();
    EXPECT_FALSE(q().UpdatesPending());
    const QString id = q().FieldByName("fer_id").AsString();
    EXPECT_EQ(Linhas("select fer_id, fer_desc, fer_fixo, fer_dia, fer_mes, fer_ano from feriados "
                     "where fer_desc = 'INDEPENDENCIA'"),
              QList<QStringList>({{id, "INDEPENDENCIA", "S", "7", "9", "<null>"}}));
    // Stored without a year, the holiday also holds in 2030.
    EXPECT_TRUE(DiaFeriado(db, QDate(2030, 9, 7)));
}

TEST_F(DMFeriadoTest, UserHolidaysAreEditedAndDeletedMovableFeastsRefuse)
{
    ASSERT_TRUE(q().Locate("fer_dia;fer_mes", VarArrayOf({"20", "5"})));
    q().Edit();
    // Both forms of the year are set: fer_ano is what the table check below reads, fer_ano_inteiro
    // is what the calendar filter compares.
    q().FieldByName("fer_ano").SetAsString("2025");
    q().FieldByName("fer_ano_inteiro").SetAsInteger(2025);
    q().Post();
    dm->AplicaAtualizacoes();
    EXPECT_EQ(Valor("select fer_ano from feriados where fer_desc = 'PONTE'"),
              QStringLiteral("2025"));

    ASSERT_TRUE(q().Locate("fer_desc", "PASCOA"));
    EXPECT_EQ(MensagemDe([&] { q().Edit(); }),
              QStringLiteral("Esse feriado é um feriado móvel e é calculado automaticamente pelo "
                             "sistema. Não é possível alterá-lo"));
    // The refusal comes before the state changes, so there is no edit to cancel.
    EXPECT_EQ(q().State(), dsBrowse);
    EXPECT_EQ(MensagemDe([&] { q().Delete(); }),
              QStringLiteral("Esse feriado é um feriado móvel e é calculado automaticamente pelo "
                             "sistema. Não é possível exclui-lo"));
    EXPECT_FALSE(q().UpdatesPending());

    ASSERT_TRUE(q().Locate("fer_desc", "PONTE"));
    q().Delete();
    dm->AplicaAtualizacoes();
    // The one row left is PASCOA, whose deletion was refused.
    EXPECT_EQ(Valor("select count(*) from feriados where fer_desc in ('PONTE', 'PASCOA')"),
              QStringLiteral("1"));
}

TEST_F(DMFeriadoTest, AFailedSaveLeavesNothingPendingForTheNextOne)
{
    // Another station removes the holiday while this one edits it.
    ASSERT_TRUE(q().Locate("fer_desc", "PONTE"));
    q().Edit();
    q().FieldByName("fer_desc").SetAsString("PONTE ALTERADA");
    q().Post();
    // Still finds the old name, because the edit above is only in the cache. The save then has no
    // row to update and fails.
    db.Execute(QStringLiteral("delete from feriados where fer_desc = 'PONTE'"));
    EXPECT_THROW(dm->AplicaAtualizacoes(), EDatabaseError);
    // The failed change is discarded; if it stayed in the cache, the next save would run into it
    // again.
    EXPECT_FALSE(q().UpdatesPending());

    q().Append();
    q().FieldByName("fer_dia").SetAsString("15");
    q().FieldByName("fer_mes").SetAsString("11");
    q().FieldByName("fer_desc").SetAsString("REPUBLICA");
    q().Post();
    dm->AplicaAtualizacoes();
    // Leaving out '2D' removes DIA DAS MAES from the list. PONTE ALTERADA is absent too, so the
    // failed edit was not stored as a new row.
    EXPECT_EQ(Linhas("select fer_desc from feriados where fer_fixo = 'S' and fer_dia <> '2D' "
                     "order by fer_desc"),
              QList<QStringList>({{"DIA DO TRABALHO"}, {"REPUBLICA"}}));
}
