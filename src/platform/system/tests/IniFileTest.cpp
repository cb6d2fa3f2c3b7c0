/*
 * Tests the INI classes against real files in a temporary directory, comparing whole files byte by
 * byte where layout matters. TIniFile is expected to change the file with each write, while
 * TMemIniFile holds its changes until UpdateFile(). The cases cover lookup without regard to case,
 * preserved comments and line ends, text encodings, error messages, owner-only permissions and an
 * INI held purely in memory.
 */
#include "platform/system/IniFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Paths.h"
#include "testsupport/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString &fileName)
{
    QFile f(fileName);
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void WriteAll(const QString &fileName, const QByteArray &bytes)
{
    // The file is closed when f leaves scope, so the bytes are on disk before a test opens it.
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class IniFileTest : public ::testing::Test
{
protected:
    // Each test gets a fixture of its own, and the directory is deleted with it.
    QTemporaryDir dir;
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(IniFileTest, ReadsSectionsAndKeysWithoutRegardToCase)
{
    WriteAll(Path("conf.ini"), "; configuração\r\n"
                               "[Jasper]\r\n"
                               "  Servidor = 10.0.0.5  \r\n"
                               "Porta=8080\r\n"
                               "Caminho=\"C:\\relatorios\"\r\n"
                               "Hexa=0x1F\r\n"
                               "Texto=abc\r\n"
                               "\r\n"
                               "[Backup]\r\n"
                               "Porta=9000\r\n");
    TIniFile ini(Path("conf.ini"));
    // The blanks around both the key and the value in the file must be gone.
    EXPECT_EQ(ini.ReadString("JASPER", "servidor"), "10.0.0.5");
    EXPECT_EQ(ini.ReadInteger("jasper", "PORTA", 0), 8080);
    EXPECT_EQ(ini.ReadInteger("backup", "porta", 0), 9000);
    // The surrounding quotes are dropped; the doubled backslash is C++ escaping for a single one.
    EXPECT_EQ(ini.ReadString("Jasper", "Caminho"), "C:\\relatorios");
    // 0x1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("Jasper", "Hexa", 0), 31);
    // Text that is not a number gives the default; -1 tells that apart from a zero produced by a
    // failed conversion.
    EXPECT_EQ(ini.ReadInteger("Jasper", "Texto", -1), -1);
    EXPECT_EQ(ini.ReadString("Jasper", "Ausente", "padrão"), "padrão");
    EXPECT_EQ(ini.ReadString("Ausente", "Porta", "x"), "x");
    EXPECT_TRUE(ini.SectionExists("backup"));
    EXPECT_FALSE(ini.SectionExists("Outra"));
    EXPECT_TRUE(ini.ValueExists("JASPER", "porta"));
    EXPECT_FALSE(ini.ValueExists("Backup", "Servidor"));
    // Names come back in the spelling and order of the file, although lookups ignore case.
    EXPECT_EQ(ini.ReadSections(), QStringList({"Jasper", "Backup"}));
    EXPECT_EQ(ini.ReadSection("jasper"),
              QStringList({"Servidor", "Porta", "Caminho", "Hexa", "Texto"}));
    EXPECT_EQ(ini.ReadSectionValues("Backup"), QStringList({"Porta=9000"}));
}

TEST_F(IniFileTest, WritesUtf8KeepingCommentsKeyCaseAndLineEnds)
{
    WriteAll(Path("a.ini"), "; não mexer\r\n[Geral]\r\nNome=velho\r\n\r\n[Outra]\r\nX=1\r\n");
    TIniFile ini(Path("a.ini"));
    // Section and key are both given in another case, yet the file must keep "[Geral]" and "Nome"
    // as they were.
    ini.WriteString("GERAL", "nome", "Ação São João");
    // A new key belongs after the last key of its section, before the blank line that ends it.
    ini.WriteString("Geral", "NovaChave", "1");
    // A section not yet in the file is added at the end, after a blank line, with the CRLF line
    // ends already in use.
    ini.WriteInteger("Nova", "Porta", 5432);
    ini.WriteBool("Nova", "Ativo", true);
    // No update call comes before this, so the writes must already be in the file.
    EXPECT_EQ(ReadAll(Path("a.ini")),
              QByteArray("; não mexer\r\n[Geral]\r\nNome=Ação São João\r\nNovaChave=1\r\n\r\n"
                         "[Outra]\r\nX=1\r\n\r\n[Nova]\r\nPorta=5432\r\nAtivo=1\r\n"));

    // A second object on the same file sees the values at once.
    TIniFile other(Path("a.ini"));
    EXPECT_EQ(other.ReadString("geral", "NOME"), "Ação São João");
    EXPECT_TRUE(other.ReadBool("Nova", "Ativo", false));

    // The blank line after the erased section goes with it, leaving a single one between "[Geral]"
    // and "[Nova]".
    other.EraseSection("outra");
    other.DeleteKey("Geral", "novachave");
    EXPECT_EQ(ReadAll(Path("a.ini")),
              QByteArray("; não mexer\r\n[Geral]\r\nNome=Ação São João\r\n\r\n"
                         "[Nova]\r\nPorta=5432\r\nAtivo=1\r\n"));
}

TEST_F(IniFileTest, NewFileUsesPlainLineEnds)
{
    TIniFile ini(Path("novo.ini"));
    // The file does not exist yet: reading gives the default and raises no error.
    EXPECT_EQ(ini.ReadString("Jasper", "Porta", "nenhum"), "nenhum");
    ini.WriteString("Jasper", "Porta", "8080");
    ini.WriteString("Backup", "Porta", "9000");
    // A blank line separates the sections, but none comes before the first or after the last.
    EXPECT_EQ(ReadAll(Path("novo.ini")),
              QByteArray("[Jasper]\nPorta=8080\n\n[Backup]\nPorta=9000\n"));
}

TEST_F(IniFileTest, ReadsWindows1252FilesWrittenByOtherPrograms)
{
    // The literal is split after \xe9 because the "d" that follows is a hex digit and would be
    // taken into the escape. That byte followed by "d" is not valid UTF-8, while in Windows-1252
    // it is "é".
    WriteAll(Path("velho.ini"), "[Bloqueio]\r\nMensagem=Cr\xe9"
                                "dito bloqueado\r\n");
    TIniFile ini(Path("velho.ini"));
    EXPECT_EQ(ini.ReadString("Bloqueio", "Mensagem"), "Crédito bloqueado");
}

TEST_F(IniFileTest, UnreadableOrUnwritableFileGivesAClearError)
{
    // A folder where the file should be: cannot be read nor written.
    ASSERT_TRUE(QDir(dir.path()).mkdir("pasta.ini"));
    // Built outside the try block: the constructor must not throw here, and the error is expected
    // at the first read.
    TIniFile ini(Path("pasta.ini"));
    try {
        ini.ReadString("A", "B");
        // Reached only when the call above did not throw; it ends the test as failed.
        FAIL() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith("Não foi possível ler o arquivo de configuração"))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("pasta.ini"));
    }

    TMemIniFile mem(dir.filePath("sem/pasta/x.ini"));
    // This changes memory only, so the missing parent folders must not matter until UpdateFile().
    mem.WriteString("A", "B", "c");
    try {
        mem.UpdateFile();
        FAIL() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith("Não foi possível gravar o arquivo de configuração"))
            << e.Message().toStdString();
    }
}

// A private file and the program folder: nobody but their owner may read them, from the
// first byte written on.
TEST_F(IniFileTest, PrivateFileAndProgramFolderOnlyForTheirOwner)
{
    // All six permission bits of group and others; a mask result other than zero means that
    // somebody besides the owner has access.
    const QFileDevice::Permissions outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    TMemIniFile ini(Path("conf.ini"));
    ini.SetSomenteDono(true);
    ini.WriteString("Jasper", "passWord", "s3nha");
    ini.UpdateFile();
    EXPECT_FALSE(QFile::permissions(Path("conf.ini")) & outros);
    EXPECT_TRUE(QFile::permissions(Path("conf.ini")) & QFileDevice::ReadOwner);

    // An existing readable file becomes private when written again.
    WriteAll(Path("aberto.ini"), "[A]\nB=1\n");
    // Starts as 0644, so the later check proves that rewriting takes the read rights away.
    QFile::setPermissions(Path("aberto.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
    TMemIniFile aberto(Path("aberto.ini"));
    aberto.SetSomenteDono(true);
    aberto.WriteString("A", "B", "2");
    aberto.UpdateFile();
    EXPECT_FALSE(QFile::permissions(Path("aberto.ini")) & outros);

    // qgetenv() gives an empty array for both an unset and an empty variable, so this flag is
    // needed to restore the right one.
    const bool tinha = qEnvironmentVariableIsSet("ORVALEK_HOME");
    const QByteArray antes = qgetenv("ORVALEK_HOME");
    qputenv("ORVALEK_HOME", Path("programa/orvalek").toUtf8());
    // The result is kept because the variable is put back before the checks. Neither "programa"
    // nor "orvalek" exists yet, so the call takes the path that creates the folder and sets its
    // permissions.
    const QString pasta = ProgramFolder();
    if (tinha)
        qputenv("ORVALEK_HOME", antes);
    else
        qunsetenv("ORVALEK_HOME");
    EXPECT_EQ(pasta, Path("programa/orvalek"));
    EXPECT_FALSE(QFile::permissions(pasta) & outros);
}

TEST_F(IniFileTest, MemoryIniFilledFromText)
{
    TMemIniFile ini;
    // The lines are supplied directly and the object has no file name, so no file is involved.
    ini.SetStrings({"[SP]", "NfeAutorizacao=https://sp/aut", "[RS]", "NfeAutorizacao=https://rs"});
    EXPECT_EQ(ini.ReadString("sp", "nfeautorizacao"), "https://sp/aut");
    EXPECT_EQ(ini.ReadSections(), QStringList({"SP", "RS"}));
    ini.WriteString("SP", "Outro", "1");
    // The new key goes in after the last key of "[SP]", ahead of "[RS]", and no blank lines are
    // added.
    EXPECT_EQ(ini.GetStrings(), QStringList({"[SP]", "NfeAutorizacao=https://sp/aut", "Outro=1",
                                             "[RS]", "NfeAutorizacao=https://rs"}));
}

} // namespace
