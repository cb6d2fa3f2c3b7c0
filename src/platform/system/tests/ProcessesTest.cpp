/*
 * Tests starting, finding and opening programs, partly with real processes and partly with
 * recording functions put in place of the real ones. The real cases run a small script and a
 * renamed copy of sleep from a temporary directory, so they need a Linux system with /proc. The
 * last test checks the folder and address functions with HOME redirected.
 */
#include "platform/system/Processes.h"
#include "platform/system/Paths.h"
#include "testsupport/QtPrinters.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

// Polls every 20 ms until the condition holds or the time is up. The condition is tried before the
// deadline is looked at, so it runs at least once even with ms at 0.
bool WaitFor(const std::function<bool()> &condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

TEST(ProcessesTest, StartsProgramsWithArgumentsAsGivenNeverThroughAShell)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("companheiro.sh");
    const QString out = dir.filePath("args.txt");
    {
        // The enclosing block closes the file before the script is started: Linux refuses to
        // execute a file that is still open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes one argument per line under a temporary name and then renames it, so
        // the output file is complete as soon as it exists and the wait below cannot see half of
        // it.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                "mv \"$0.tmp\" \"" +
                out.toUtf8() + "\"\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // A shell would split, expand or drop several of these. The empty last one must survive too,
    // and shows as the final blank line of the expected text.
    const QStringList args = {"db.local", "5432", "senha com espaço", "$(rm -rf /)", "x;y", ""};
    ASSERT_TRUE(StartProgram(script, args));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(out); }));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "db.local\n5432\nsenha com espaço\n$(rm -rf /)\nx;y\n\n");

    EXPECT_FALSE(StartProgram(dir.filePath("nao-existe")));
}

TEST(ProcessesTest, FindsARunningProgramByNameWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("OrvCompanheiroTeste");
    // The name has 19 characters, more than the 15 kept in /proc's comm, so the match has to come
    // from the exe link or the first argument.
    ASSERT_TRUE(QFile::copy("/bin/sleep", program));
    QProcess process;
    process.start(program, {"30"});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_TRUE(ProgramIsRunning("orvcompanheiroteste"));
    EXPECT_TRUE(ProgramIsRunning("ORVCOMPANHEIROTESTE.EXE"));
    // A full path is compared with the whole link target or first argument, not just with the file
    // name.
    EXPECT_TRUE(ProgramIsRunning(program));
    EXPECT_FALSE(ProgramIsRunning("OrvNenhumProgramaAssim"));
    EXPECT_FALSE(ProgramIsRunning(""));
    process.kill();
    // Waiting reaps the killed process; until then its entry would remain in /proc.
    process.waitForFinished();
    EXPECT_FALSE(ProgramIsRunning("orvcompanheiroteste"));
}

TEST(ProcessesTest, SeamsRecordProgramsAndLinks)
{
    QStringList started;
    auto previousStarter =
        SetProgramStarter([&](const QString &program, const QStringList &args, const QString &) {
            started << program + "|" + args.join("|");
            return true;
        });
    QList<QUrl> opened;
    auto previousOpener = SetUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });

    EXPECT_TRUE(StartProgram("/opt/orvalek/nfe", {"a", "b c"}));
    EXPECT_TRUE(OpenDocument("https://exemplo.com.br/a?b=1"));
    EXPECT_TRUE(OpenDocument("mailto:fulano@exemplo.com.br?subject=&body="));
    EXPECT_TRUE(OpenDocument("/tmp/relatório.pdf"));
    // Blank text is refused before the opener is reached, which is why only three URLs are counted
    // below.
    EXPECT_FALSE(OpenDocument("  "));

    // The recorders hold references to local variables, so they must be gone before the test ends.
    // They are removed ahead of the checks because a failed ASSERT returns early.
    SetProgramStarter(previousStarter);
    SetUrlOpener(previousOpener);

    // "b c" is still a single argument after the join.
    EXPECT_EQ(started, QStringList({"/opt/orvalek/nfe|a|b c"}));
    // ASSERT stops the test here if the count is wrong, before the indexes below run past the end.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].toString(), "https://exemplo.com.br/a?b=1");
    EXPECT_EQ(opened[1].scheme(), "mailto");
    EXPECT_TRUE(opened[2].isLocalFile());
    EXPECT_EQ(opened[2].toLocalFile(), "/tmp/relatório.pdf");
}

TEST(ProcessesTest, FoldersAndAddress)
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    // With HOME moved, the desktop folder is created inside the temporary directory and not in the
    // user's own home.
    qputenv("HOME", home.path().toUtf8());
    const QString desktop = DesktopFolder();
    qputenv("HOME", previousHome);
    EXPECT_TRUE(desktop.startsWith(home.path())) << desktop.toStdString();
    EXPECT_TRUE(QFileInfo(desktop).isDir());
    EXPECT_TRUE(QFileInfo(TempFolder()).isDir());
    QHostAddress ip;
    EXPECT_TRUE(ip.setAddress(LocalIPAddress()));
    EXPECT_EQ(ip.protocol(), QAbstractSocket::IPv4Protocol);
}

} // namespace
