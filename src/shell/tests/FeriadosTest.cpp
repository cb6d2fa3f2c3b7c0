// Easter and the movable feasts, the yearly holiday upkeep of start-up, and the working-day
// routines over a small holiday table, on this process's copy of the test database.
#include "shell/tests/FeriadosFixture.h"

#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "shell/Feriados.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

QDate D(int dia, int mes, int ano)
{
    return QDate(ano, mes, dia);
}

} // namespace

TEST(FeriadosMoveis, TableOfYears)
{
    struct Caso
    {
        int ano;
        QDate carnaval, sexta, pascoa, corpus;
    };
    const Caso casos[] = {
        {2024, D(13, 2, 2024), D(29, 3, 2024), D(31, 3, 2024), D(30, 5, 2024)},
        {2025, D(4, 3, 2025), D(18, 4, 2025), D(20, 4, 2025), D(19, 6, 2025)},
        {2026, D(17, 2, 2026), D(3, 4, 2026), D(5, 4, 2026), D(4, 6, 2026)},
        {2029, D(13, 2, 2029), D(30, 3, 2029), D(1, 4, 2029), D(31, 5, 2029)},
        {2038, D(9, 3, 2038), D(23, 4, 2038), D(25, 4, 2038), D(24, 6, 2038)}, // latest Easter
        {2000, D(7, 3, 2000), D(21, 4, 2000), D(23, 4, 2000), D(22, 6, 2000)}, // leap century
        {2008, D(5, 2, 2008), D(21, 3, 2008), D(23, 3, 2008), D(22, 5, 2008)},
        {2100, D(9, 2, 2100), D(26, 3, 2100), D(28, 3, 2100), D(27, 5, 2100)},
        {2285, D(3, 2, 2285), D(20, 3, 2285), D(22, 3, 2285), D(21, 5, 2285)}, // earliest Easter
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ano);
        EXPECT_EQ(DataPascoa(c.ano), c.pascoa);
        EXPECT_EQ(DataFeriadoMovel(fmCarnaval, c.ano), c.carnaval);
        EXPECT_EQ(DataFeriadoMovel(fmSextaFeiraSanta, c.ano), c.sexta);
        EXPECT_EQ(DataFeriadoMovel(fmPascoa, c.ano), c.pascoa);
        EXPECT_EQ(DataFeriadoMovel(fmCorpusChristi, c.ano), c.corpus);
    }
    EXPECT_FALSE(DataFeriadoMovel(0, 2024).isValid());
    EXPECT_FALSE(DataFeriadoMovel(5, 2024).isValid());
}

TEST(FeriadosMoveis, EasterIsASundayInItsWindowForEveryGregorianYear)
{
    for (int ano = 1583; ano <= 4099; ++ano) {
        const QDate pascoa = DataPascoa(ano);
        ASSERT_EQ(pascoa.dayOfWeek(), 7) << ano;
        ASSERT_GE(pascoa, D(22, 3, ano)) << ano;
        ASSERT_LE(pascoa, D(25, 4, ano)) << ano;
        ASSERT_EQ(DataFeriadoMovel(fmCarnaval, ano).dayOfWeek(), 2) << ano;
        ASSERT_EQ(DataFeriadoMovel(fmCorpusChristi, ano).dayOfWeek(), 4) << ano;
    }
}

TEST(MesUtil, MonthNames)
{
    EXPECT_EQ(TMesUtil::NomeMes(1), QStringLiteral("Janeiro"));
    EXPECT_EQ(TMesUtil::NomeMes(3), QStringLiteral("Março"));
    EXPECT_EQ(TMesUtil::NomeMes(12), QStringLiteral("Dezembro"));
    EXPECT_EQ(TMesUtil::NomeMes(0), QString());
    EXPECT_EQ(TMesUtil::NomeMes(13), QString());
}

// The upkeep start-up runs for a server year Y: the year Y - 2 goes, Y, Y - 1 and Y + 1 get
// their movable feasts.
void ManutencaoInicio(TDatabase &db, int ano)
{
    ApagaFeriadosAno(db, ano - 2);
    GeraFeriadosMoveis(db, ano);
    GeraFeriadosMoveis(db, ano - 1);
    GeraFeriadosMoveis(db, ano + 1);
}

TEST_F(FeriadosFixture, StartUpUpkeepIsIdempotentAndKeepsUserRows)
{
    InsereFeriado("DIA DO TRABALHO", "S", "1", "5");          // every year
    InsereFeriado("FERIADO DE 2024", "S", "20", "5", "2024"); // one year, two years back
    InsereFeriado("FERIADO DE 2025", "S", "21", "5", "2025"); // one year, kept
    GeraFeriadosMoveis(db, 2024);

    ManutencaoInicio(db, 2026);
    ManutencaoInicio(db, 2026); // a second start the same year changes nothing

    EXPECT_EQ(Linhas("select fer_desc, fer_fixo, fer_dia, fer_mes, fer_ano from feriados "
                     "where fer_ano = '2026' order by fer_id"),
              QList<QStringList>({{"CARNAVAL", "N", "17", "2", "2026"},
                                  {"SEXTA-FEIRA SANTA", "N", "3", "4", "2026"},
                                  {"PASCOA", "N", "5", "4", "2026"},
                                  {"CORPUS CRISTI", "N", "4", "6", "2026"}}));
    EXPECT_EQ(Linhas("select coalesce(fer_ano, '-'), count(*) from feriados "
                     "group by 1 order by 1"),
              QList<QStringList>({{"-", "1"}, {"2025", "5"}, {"2026", "4"}, {"2027", "4"}}));

    // A new year: 2025 goes (with its one-year holiday), 2028 arrives.
    ManutencaoInicio(db, 2027);
    EXPECT_EQ(Linhas("select coalesce(fer_ano, '-'), count(*) from feriados "
                     "group by 1 order by 1"),
              QList<QStringList>({{"-", "1"}, {"2026", "4"}, {"2027", "4"}, {"2028", "4"}}));
    EXPECT_EQ(ApagaFeriadosAno(db, 2026), 4);
}

TEST_F(FeriadosFixture, MovableFeastsJoinTheCallersTransaction)
{
    db.StartTransaction();
    GeraFeriadosMoveis(db, 2030);
    EXPECT_TRUE(db.InTransaction());
    db.Rollback();
    EXPECT_EQ(Valor("select count(*) from feriados"), QStringLiteral("0"));
}

TEST_F(FeriadosFixture, TwoStationsStartingTogetherInsertTheFeastsOnce)
{
    // Station A is inside its start-up transaction when station B starts.
    db.StartTransaction();
    GeraFeriadosMoveis(db, 2031);

    std::exception_ptr erro;
    std::atomic<bool> terminou = false;
    std::thread estacaoB([&erro, &terminou] {
        try {
            TDatabase outra;
            outra.SetConnectionString(TestDatabase::ConnectionString());
            outra.Open();
            GeraFeriadosMoveis(outra, 2031);
        } catch (...) {
            erro = std::current_exception();
        }
        terminou = true;
    });
    // Station A commits once station B waits for it (or B has finished without waiting).
    TQuery espera(&TestDatabase::OutraEstacao());
    espera.SQL().SetText(QStringLiteral(
        "select count(*) from pg_stat_activity where datname = current_database() and "
        "wait_event_type = 'Lock'"));
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        espera.Close();
        espera.Open();
        if (terminou || espera.Fields(0).AsInteger() > 0 ||
            std::chrono::steady_clock::now() > limite)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    db.Commit();
    estacaoB.join();
    ASSERT_FALSE(erro);
    EXPECT_EQ(Valor("select count(*) from feriados where fer_ano = '2031'"), QStringLiteral("4"));
}

// May 2024 begins on a Wednesday; its second Sunday is the 12th.
class MaioDe2024 : public FeriadosFixture
{
protected:
    void SetUp() override
    {
        FeriadosFixture::SetUp();
        InsereFeriado("DIA DO TRABALHO", "S", "1", "5");        // every year
        InsereFeriado("PONTE DE 2024", "S", "20", "5", "2024"); // this year only
        InsereFeriado("PONTE DE 2023", "S", "22", "5", "2023"); // another year only
        InsereFeriado("DIA DAS MAES", "S", "2D", "5");          // second Sunday
        InsereFeriado("OUTRO MES", "S", "2", "6");              // another month
        GeraFeriadosMoveis(db, 2024);                           // Corpus Christi on the 30th
        db.Execute(QStringLiteral("insert into feriadosmv (fermv_data) values (:0)"),
                   Variant(QStringLiteral("2024-05-10 15:30:00")));
        InsereEmpresa(kEmpresaSemSabado, "N");
        InsereEmpresa(kEmpresaComSabado, "S");
    }

    static constexpr int kEmpresaSemSabado = 5001;
    static constexpr int kEmpresaComSabado = 5002;
};

TEST_F(MaioDe2024, DiaFeriadoFollowsTheOneHolidayRule)
{
    struct Caso
    {
        QDate data;
        bool feriado;
    };
    const Caso casos[] = {
        {D(1, 5, 2024), true},   // every year
        {D(1, 5, 2031), true},   //
        {D(20, 5, 2024), true},  // its own year
        {D(20, 5, 2025), false}, // not another one
        {D(22, 5, 2024), false}, // a holiday of 2023 only
        {D(22, 5, 2023), true},  //
        {D(12, 5, 2024), true},  // second Sunday of May
        {D(11, 5, 2025), true},  //
        {D(5, 5, 2024), false},  // first Sunday
        {D(19, 5, 2024), false}, // third Sunday
        {D(9, 6, 2024), false},  // second Sunday of a month without the rule
        {D(10, 5, 2024), true},  // holiday by full date, whatever its time of day
        {D(10, 5, 2025), false}, //
        {D(30, 5, 2024), true},  // Corpus Christi of 2024
        {D(13, 2, 2024), true},  // Carnival of 2024
        {D(30, 5, 2025), false}, // movable feasts belong to their year
        {D(2, 5, 2024), false},  // an ordinary Thursday
    };
    const QList<QDate> feriados = FeriadosPeriodo(db, D(1, 1, 2023), D(31, 12, 2031));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DiaFeriado(db, c.data), c.feriado);
        EXPECT_EQ(feriados.contains(c.data), c.feriado);
    }
}

TEST_F(MaioDe2024, DiaUtilAndProximoDiaUtil)
{
    struct Caso
    {
        QDate data;
        bool comFeriado;
        bool util;
        QDate proximo;
    };
    const Caso casos[] = {
        {D(2, 5, 2024), true, true, D(2, 5, 2024)},     // ordinary Thursday
        {D(4, 5, 2024), true, false, D(6, 5, 2024)},    // Saturday
        {D(4, 5, 2024), false, false, D(6, 5, 2024)},   //
        {D(12, 5, 2024), false, false, D(13, 5, 2024)}, // Sunday
        {D(18, 5, 2024), true, false, D(21, 5, 2024)},  // weekend, then Monday's holiday
        {D(18, 5, 2024), false, false, D(20, 5, 2024)}, //
        {D(20, 5, 2024), true, false, D(21, 5, 2024)},  // one-year holiday on a Monday
        {D(20, 5, 2024), false, true, D(20, 5, 2024)},  //
        {D(30, 5, 2024), true, false, D(31, 5, 2024)},  // Corpus Christi
        {D(13, 2, 2024), true, false, D(14, 2, 2024)},  // Carnival
        {D(10, 5, 2024), true, false, D(13, 5, 2024)},  // by full date, a Friday
        {D(31, 5, 2024), true, true, D(31, 5, 2024)},   //
        {D(1, 6, 2024), true, false, D(3, 6, 2024)},    // across a month end
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString() +
                     (c.comFeriado ? " with holidays" : " without holidays"));
        EXPECT_EQ(DiaUtil(db, c.comFeriado, c.data), c.util);
        EXPECT_EQ(ProximoDiaUtil(db, c.comFeriado, c.data), c.proximo);
    }
}

TEST_F(MaioDe2024, DiasUteisMesAgreesWithDiaUtil)
{
    const QList<int> semSabado = {2,  3,  6,  7,  8,  9,  13, 14, 15, 16,
                                  17, 21, 22, 23, 24, 27, 28, 29, 31};
    bool sabado = true;
    EXPECT_EQ(DiasUteisMes(db, kEmpresaSemSabado, 2024, 5, &sabado), semSabado);
    EXPECT_FALSE(sabado);

    QList<int> comSabado = semSabado + QList<int>{4, 11, 18, 25};
    std::sort(comSabado.begin(), comSabado.end());
    EXPECT_EQ(DiasUteisMes(db, kEmpresaComSabado, 2024, 5, &sabado), comSabado);
    EXPECT_TRUE(sabado);

    // Without the Saturday question the two routines name the same days.
    QList<int> pelaRotina;
    for (int dia = 1; dia <= 31; ++dia) {
        if (DiaUtil(db, true, D(dia, 5, 2024)))
            pelaRotina.append(dia);
    }
    EXPECT_EQ(pelaRotina, semSabado);

    // The second-Sunday rule changes nothing (that day is a Sunday anyway), nor does a year
    // whose one-year holiday is another's.
    db.Execute(QStringLiteral("delete from feriados where fer_dia = '2D'"));
    EXPECT_EQ(DiasUteisMes(db, kEmpresaSemSabado, 2024, 5), semSabado);

    // Another year: only the every-year holiday and 2023's bridge day.
    EXPECT_EQ(
        DiasUteisMes(db, kEmpresaSemSabado, 2023, 5),
        QList<int>({2, 3, 4, 5, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 23, 24, 25, 26, 29, 30, 31}));
}

TEST_F(MaioDe2024, DiasUteisMesOfACompanyWithoutConfigurationAndBadInput)
{
    // No conf row: Saturdays do not work.
    EXPECT_EQ(
        DiasUteisMes(db, 9999, 2024, 6),
        QList<int>({3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28}));
    EXPECT_THROW(DiasUteisMes(db, kEmpresaSemSabado, 2024, 13), EConvertError);
    EXPECT_THROW(DiasUteisMes(db, kEmpresaSemSabado, 2024, 0), EConvertError);
}

TEST_F(FeriadosFixture, RowsWithTextThatIsNotANumberNeverBreakTheRoutines)
{
    InsereFeriado("SEM DIA", "S", "", "5");
    InsereFeriado("DIA ERRADO", "S", "xx", "5");
    InsereFeriado("MES ERRADO", "S", "3", "ab");
    InsereFeriado("ANO EM BRANCO", "S", "7", "5", " ");
    InsereFeriado("ANO ERRADO", "S", "8", "5", "20x4");
    EXPECT_TRUE(DiaFeriado(db, D(7, 5, 2024))); // a blank year is every year
    EXPECT_FALSE(DiaFeriado(db, D(8, 5, 2024)));
    EXPECT_FALSE(DiaFeriado(db, D(3, 5, 2024)));
    InsereEmpresa(5001, "N");
    EXPECT_EQ(DiasUteisMes(db, 5001, 2024, 5).size(), 22);
}
