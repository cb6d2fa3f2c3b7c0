/*
 * Checks TRegistry through its file store: damaged files set aside, values written and read back,
 * and keys opened by relative path. The fixture points the static store name at a path inside a
 * temporary folder. gtest builds a new fixture for each test, so no test meets a store left by
 * another. Two tests also touch the file itself, one to plant damaged bytes and one to see that
 * writing created it.
 */
#include "platform/system/Registry.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { TRegistry::SetStoreFileName(dir.filePath("registro/registry.ini")); }
    // gtest calls this before the fixture is destroyed, so the static store name is replaced while
    // the temporary folder still exists.
    void TearDown() override { TRegistry::SetStoreFileName(QString()); }
    QTemporaryDir dir;
};

// A damaged store is set aside under a name of its own: two within one second keep both copies.
TEST_F(RegistryTest, DamagedStoresSetAsideInOneSecondKeepEachCopy)
{
    const QString arquivo = TRegistry::StoreFileName();
    QStringList copias;
    for (const char *secao : {"[a]\n", "[b]\n"}) {
        // The NUL is appended by count because a QByteArray built from a plain literal stops at
        // the first NUL. The leading [a] or [b] tells the two copies apart later.
        const QByteArray lixo =
            QByteArray(secao) + QByteArray(1, '\0') + QByteArray("\x01\xff\xfe lixo [[[\n=\n");
        // The registro folder does not exist yet in a new temporary folder, and QFile does not
        // create folders.
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lixo);
        f.close();
        TRegistry reg;
        const QString aviso = TRegistry::TakeDamageNotice();
        ASSERT_TRUE(aviso.contains(QStringLiteral("estava danificado"))) << aviso.toStdString();
        // Takes the text between the first and second double quotes: a notice holding "x.ini"
        // gives x.ini.
        copias << aviso.section(u'"', 1, 1);
    }
    ASSERT_EQ(copias.size(), 2);
    EXPECT_NE(copias[0], copias[1]);
    const QDir pasta = QFileInfo(arquivo).dir();
    // A copy that can't be opened yields an empty array, so the comparison below fails instead of
    // passing unnoticed.
    auto inicio = [&](const QString &nome) {
        QFile f(pasta.filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.read(3) : QByteArray();
    };
    EXPECT_EQ(inicio(copias[0]), "[a]");
    EXPECT_EQ(inicio(copias[1]), "[b]");
}

TEST_F(RegistryTest, ValuesRoundTripUnderTheUserKeyWithDefaultsForMissingOnes)
{
    {
        // The inner block destroys the writer first, so the values below are read through a second
        // object.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Orvalek", true));
        EXPECT_EQ(reg.CurrentPath(), "\\Software\\Orvalek");
        reg.WriteString("usuario", "maria");
        reg.WriteInteger("empresa", 3);
        reg.WriteBool("MostrarDicas", true);
        reg.WriteDateTime("UltimaAtualizacao", MakeDateTime(QDate(2024, 5, 17), QTime(14, 30)));
        // Spaces, accents, commas and semicolons test the escaping, since some of them have a
        // meaning of their own in INI text.
        reg.WriteString("Observação, com vírgula", "a, b; c");
        reg.CloseKey();
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("registro/registry.ini")));

    TRegistry reg;
    // With false the key must not be created, so opening an absent one fails.
    EXPECT_FALSE(reg.OpenKey("\\Software\\Outro", false));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Orvalek"));
    // Names are read back in another letter case than they were written in.
    EXPECT_EQ(reg.ReadString("USUARIO"), "maria");
    EXPECT_EQ(reg.ReadInteger("Empresa"), 3);
    EXPECT_TRUE(reg.ReadBool("mostrardicas"));
    EXPECT_EQ(reg.ReadDateTime("UltimaAtualizacao"),
              MakeDateTime(QDate(2024, 5, 17), QTime(14, 30)));
    EXPECT_EQ(reg.ReadString("observação, com vírgula"), "a, b; c");
    EXPECT_TRUE(reg.ValueExists("usuario"));
    EXPECT_FALSE(reg.ValueExists("senha"));
    EXPECT_EQ(reg.ReadString("senha"), "");
    EXPECT_EQ(reg.ReadInteger("nunca_gravado"), 0);
    EXPECT_EQ(reg.ReadInteger("usuario", -1), -1); // not a number: the default
    EXPECT_EQ(reg.ReadDateTime("usuario", DataNula()), DataNula());
    EXPECT_THROW(reg.WriteString("usuario", "x"), Exception); // opened read-only
}

TEST_F(RegistryTest, RelativeKeysAndDeletion)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Orvalek", true));
    // No leading backslash: the path is taken from the current key, and both levels are created at
    // once.
    ASSERT_TRUE(reg.OpenKey("Telas\\Precos", true));
    EXPECT_EQ(reg.CurrentPath(), "\\Software\\Orvalek\\Telas\\Precos");
    reg.WriteString("Coluna", "2");
    EXPECT_TRUE(reg.KeyExists("\\Software\\Orvalek\\Telas"));
    EXPECT_TRUE(reg.DeleteValue("coluna"));
    EXPECT_FALSE(reg.ValueExists("Coluna"));
}

} // namespace
