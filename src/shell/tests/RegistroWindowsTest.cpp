/*
 * Checks that TRegistroWindows keeps text, numbers and dates by name, and that LeRegistro and
 * GravaRegistro reach the same values. A new object sees what earlier ones stored. Once closed, an
 * object reads empty text and its writes are dropped. Missing or unreadable values give empty
 * text, 0 or the caller's default date.
 */
#include "shell/RegistroWindows.h"

#include "ShellTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/system/UtilSistema.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"

namespace {

// Adds nothing to ShellTest; it gives these tests a suite name of their own.
class RegistroWindowsTest : public ShellTest
{
};

TEST_F(RegistroWindowsTest, ValuesWrittenAreReadBackUnderTheProgramsKey)
{
    const QDateTime momento(QDate(2024, 3, 15), QTime(14, 30, 5));
    {
        // The writer is closed and destroyed before the reader exists, so the values must come
        // from storage and not from the object.
        TRegistroWindows registro;
        registro.GravarString(QStringLiteral("TabelaPreco"), QStringLiteral("Atacado São João"));
        registro.GravarInteiro(QStringLiteral("ColunaPreco"), -42);
        registro.GravarData(QStringLiteral("UltimaAtualizacao"), momento);
        registro.GravarInteiro(QStringLiteral("ColunaPreco"), 7); // rewritten
        registro.Fechar();
    }
    TRegistroWindows registro;
    EXPECT_EQ(registro.LerString(QStringLiteral("TabelaPreco")),
              QStringLiteral("Atacado São João"));
    EXPECT_EQ(registro.LerInteiro(QStringLiteral("ColunaPreco")), 7);
    EXPECT_EQ(registro.LerData(QStringLiteral("UltimaAtualizacao"), QStringLiteral("01/01/2000")),
              momento);
    // The same key as the other per-user options.
    EXPECT_EQ(LeRegistro(QStringLiteral("TabelaPreco")), QStringLiteral("Atacado São João"));
    GravaRegistro(QStringLiteral("usuario"), QStringLiteral("ana"));
    EXPECT_EQ(TRegistroWindows().LerString(QStringLiteral("usuario")), QStringLiteral("ana"));

    registro.Fechar();
    EXPECT_EQ(registro.LerString(QStringLiteral("TabelaPreco")), QString());
    // Written after Fechar, so the 9 is dropped and a new object still reads the earlier 7.
    registro.GravarInteiro(QStringLiteral("ColunaPreco"), 9);
    EXPECT_EQ(TRegistroWindows().LerInteiro(QStringLiteral("ColunaPreco")), 7);
}

TEST_F(RegistroWindowsTest, MissingOrUnreadableValuesGiveEmptyResultsAndTheDefaultDate)
{
    TRegistroWindows registro;
    registro.GravarString(QStringLiteral("DataTexto"), QStringLiteral("ontem"));
    registro.GravarString(QStringLiteral("NumeroTexto"), QStringLiteral("abc"));

    EXPECT_EQ(registro.LerString(QStringLiteral("NuncaGravado")), QString());
    EXPECT_EQ(registro.LerInteiro(QStringLiteral("NuncaGravado")), 0);
    EXPECT_EQ(registro.LerInteiro(QStringLiteral("NumeroTexto")), 0);
    // A value never written and one that is not a date both fall back to the default, at midnight.
    for (const char *nome : {"NuncaGravado", "DataTexto"}) {
        EXPECT_EQ(registro.LerData(QString::fromLatin1(nome), QStringLiteral("15/03/2024")),
                  QDateTime(QDate(2024, 3, 15), QTime(0, 0)))
            << nome;
    }
    // Without a default: the server's current date and time.
    const QDateTime servidor = DataHoraServidor();
    const QDateTime lida = registro.LerData(QStringLiteral("NuncaGravado"), QString());
    // The two clock readings happen at different moments, hence the tolerance of five seconds.
    EXPECT_LE(qAbs(lida.secsTo(servidor)), 5) << lida.toString(Qt::ISODate).toStdString();
    // A default that is not a date is the caller's error.
    EXPECT_THROW(registro.LerData(QStringLiteral("NuncaGravado"), QStringLiteral("31/02/2024")),
                 EConvertError);
}

} // namespace
