/*
 * Tests how connection data is read from aliases.ini in the program folder. The fixture points
 * ORVALEK_HOME at a folder inside a temporary directory before each test and puts the old value
 * back afterwards, so the user's own file is not touched. Tests write the file they need and
 * compare the values read, or the exact error text caught by a helper.
 */
#include "platform/system/AliasSettings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Paths.h"
#include "testsupport/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AliasSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be saved before the next line overwrites it; TearDown needs the old value.
        previous = qgetenv("ORVALEK_HOME");
        qputenv("ORVALEK_HOME", dir.filePath("home").toUtf8());
    }
    // A variable that was unset comes back as an empty one, which ProgramFolder() treats the same
    // way.
    void TearDown() override { qputenv("ORVALEK_HOME", previous); }
    void WriteAliases(const QByteArray &text)
    {
        QFile f(TAliasSettings::FileName());
        // A failed ASSERT in a helper leaves only the helper: the failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString ErrorOf(const QString &alias)
    {
        try {
            TAliasSettings::Read(alias);
        } catch (const Exception &e) {
            return e.Message();
        }
        // Empty text means that nothing was thrown, so a comparison with an expected message
        // fails.
        return QString();
    }
    QTemporaryDir dir;
    QByteArray previous;
};

TEST_F(AliasSettingsTest, ProgramFolderFollowsOrvalekHomeAndIsCreated)
{
    EXPECT_EQ(ProgramFolder(), QDir::cleanPath(dir.filePath("home")));
    // SetUp only sets the variable, so the folder exists here because the call above created it.
    EXPECT_TRUE(QDir(dir.filePath("home")).exists());
    EXPECT_EQ(TAliasSettings::FileName(), dir.filePath("home/aliases.ini"));
}

TEST_F(AliasSettingsTest, ReadsTheAliasWithPort5432ByDefault)
{
    // The first section has no Port line and must give 5432, while the second sets 6543. The
    // lookups below use a different case from the sections in two places.
    WriteAliases("[Orvalek]\nDatabase=orvalek\nServername=db.local\nUID=orvalek\n"
                 "Password=segredo\n\n[orvalek_ext]\nDatabase=ext\nServername=10.1.1.1\n"
                 "UID=u\nPassword=\nPort=6543\n");
    const TAliasSettings main = TAliasSettings::Read("Orvalek");
    EXPECT_EQ(main.Database, "orvalek");
    EXPECT_EQ(main.Servername, "db.local");
    EXPECT_EQ(main.UID, "orvalek");
    EXPECT_EQ(main.Password, "segredo");
    EXPECT_EQ(main.Port, 5432);
    const TAliasSettings ext = TAliasSettings::Read("Orvalek_Ext");
    EXPECT_EQ(ext.Port, 6543);
    EXPECT_EQ(ext.Password, "");
    EXPECT_TRUE(TAliasSettings::Exists("ORVALEK"));
    EXPECT_FALSE(TAliasSettings::Exists("Outro"));
}

TEST_F(AliasSettingsTest, MissingFileAliasOrKeyGivesAClearError)
{
    // Nothing has been written yet, so this is the case of the missing file.
    EXPECT_EQ(ErrorOf("Orvalek"),
              QString("Os dados de conexão do alias \"Orvalek\" não foram encontrados: o "
                      "arquivo %1 não existe.")
                  .arg(TAliasSettings::FileName()));

    WriteAliases("[Orvalek]\nDatabase=orvalek\nServername=\nUID=orvalek\nPassword=x\n"
                 "[SemSenha]\nDatabase=a\nServername=b\nUID=c\nPort=abc\n");
    EXPECT_EQ(ErrorOf("Orvalek_Ext"),
              QString("O alias \"Orvalek_Ext\" não está configurado no arquivo %1.")
                  .arg(TAliasSettings::FileName()));
    // "Servername=" is present but empty and still an error, unlike the empty Password accepted in
    // the test above.
    EXPECT_EQ(ErrorOf("Orvalek"),
              QString("O valor \"Servername\" do alias \"Orvalek\" não foi informado no "
                      "arquivo %1.")
                  .arg(TAliasSettings::FileName()));
    // This section has no Password line at all. Its bad port does not change the error expected,
    // which names the password.
    EXPECT_EQ(ErrorOf("SemSenha"),
              QString("O valor \"Password\" do alias \"SemSenha\" não foi informado no "
                      "arquivo %1.")
                  .arg(TAliasSettings::FileName()));

    // Unchecked: what is there, a port that is not a number read as 5432.
    const TAliasSettings raw = TAliasSettings::ReadUnchecked("SemSenha");
    EXPECT_EQ(raw.Database, "a");
    EXPECT_EQ(raw.Password, "");
    EXPECT_EQ(raw.Port, 5432);
    // An alias that is not in the file gives empty fields here instead of an exception.
    EXPECT_EQ(TAliasSettings::ReadUnchecked("Nenhum").Database, "");
}

} // namespace
