/*
 * Drives TRawPrinter through its destinations: a file, a device, a queue and names looked up in a
 * port map. The tests write text and raw bytes, call Close, then compare what arrived byte for
 * byte. Close is the step that delivers: a job left open leaves no file, and queue errors surface
 * there, while a bad destination is already refused by the constructor. Queue jobs go to a small
 * shell script that stands in for the real command, so no printer is needed. Port map, queue
 * command and timeout are static settings shared by every printer object, so the fixture resets
 * them after each test.
 */
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that can't be opened reads as empty, the same as a file with no bytes, so absence has to
// be checked with QFile::exists instead.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stand-in for `lp`: records its arguments and the job's bytes, then behaves as told.
QString FakeQueueCommand(const QTemporaryDir &dir, const QString &behaviour)
{
    // The name is fixed, so a second call with the same directory replaces the previous script,
    // and its args and job files are overwritten on the next run.
    const QString script = dir.filePath(QStringLiteral("lp-falso"));
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    // The script drains its standard input before the behaviour runs, so a failing or sleeping
    // command has already taken the whole job. The two-argument arg() fills %1 and %2 in one pass,
    // so a percent sign in the behaviour is not expanded again.
    f.write(QStringLiteral("#!/bin/sh\n"
                           "echo \"$@\" > '%1/args'\n"
                           "cat > '%1/job'\n"
                           "%2\n")
                .arg(dir.path(), behaviour)
                .toUtf8());
    // Closing comes before the script is run: it flushes the text, and Linux refuses to execute a
    // file still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

class RawPrinterTest : public ::testing::Test
{
protected:
    // Runs even when an assertion failed, so a fake command or a 300 ms timeout can't leak into
    // the next test.
    void TearDown() override
    {
        TRawPrinter::SetPortMap({});
        TRawPrinter::SetQueueCommand(QString());
        TRawPrinter::SetTimeout(30000);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(RawPrinterTest, FileOutputIsWindows1252WithCrLf)
{
    const QString path = dir.filePath(QStringLiteral("pedido.txt"));
    {
        TRawPrinter out(TRawPrinter::FileDestination, path);
        EXPECT_TRUE(out.IsFile());
        // The explicit length 3 is needed because the last byte is NUL, where a plain C string
        // would end.
        out.Write(QByteArray("\x1b\x78\x00", 3)); // control bytes pass untouched
        out.WriteLine(QStringLiteral("Ação Pão"));
        out.WriteText(QStringLiteral("€ 10,00"));
        out.WriteLine();
        EXPECT_FALSE(QFile::exists(path)); // nothing on disk before Close
        out.Close();
    }
    // The length is spelled out because of the embedded NUL: 3 control bytes, 8 letters plus CR LF
    // make 10, and 7 characters plus CR LF make 9. The literal is split after \x00 because the A
    // that follows is a hex digit and would join the escape.
    EXPECT_EQ(ReadAll(path), QByteArray("\x1b\x78\x00"
                                        "A\xe7\xe3o P\xe3o\r\n"
                                        "\x80 10,00\r\n",
                                        3 + 10 + 9));

    // Output never closed is discarded.
    const QString unfinished = dir.filePath(QStringLiteral("incompleto.txt"));
    {
        TRawPrinter out(TRawPrinter::FileDestination, unfinished);
        out.WriteLine(QStringLiteral("linha"));
    }
    EXPECT_FALSE(QFile::exists(unfinished));
}

// Text is composed before it is encoded: a letter typed as base + combining accent is its
// Windows-1252 letter; characters the code page lacks (composed or not) become '?'.
TEST_F(RawPrinterTest, TextComposedBeforeEncoding)
{
    // S with a circumflex composes to one letter that Windows-1252 lacks, hence one '?' rather
    // than "S?". The last case is a surrogate pair, two QChars but one character, so it also gives
    // a single '?'.
    const struct
    {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("Jos") + QChar(u'e') + QChar(0x0301), QByteArray("Jos\xe9")},
        {QStringLiteral("Ac") + QChar(0x0327) + QChar(u'a') + QChar(0x0303) + QStringLiteral("o"),
         QByteArray("A\xe7\xe3o")},
        {QStringLiteral("S") + QChar(0x0302) + QStringLiteral("x"), QByteArray("?x")},
        {QStringLiteral("a") + QChar(0x2713) + QStringLiteral("b"), QByteArray("a?b")},
        {QStringLiteral("x") + QChar(0xD83D) + QChar(0xDE00), QByteArray("x?")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRawPrinter::Encode(c.text), c.bytes) << c.text.toStdString();

    // The same composition has to happen on the writing path, not just in Encode. WriteText adds
    // no line end, so the file stops right after the second text.
    const QString path = dir.filePath(QStringLiteral("composto.txt"));
    TRawPrinter out(TRawPrinter::FileDestination, path);
    out.WriteLine(cases[0].text);
    out.WriteText(cases[1].text);
    out.Close();
    EXPECT_EQ(ReadAll(path), QByteArray("Jos\xe9\r\nA\xe7\xe3o"));
}

TEST_F(RawPrinterTest, DestinationsAndPortMap)
{
    const QString mapped = dir.filePath(QStringLiteral("lpt1.prn"));
    // Keys match in any letter case ("lpt1" finds "LPT1"), and the mapped value is itself read as
    // a destination: a path gives a file, an "lp:" prefix gives a queue.
    TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), mapped},
                             {QStringLiteral("balcao"), QStringLiteral("lp:fila-balcao")}});
    {
        TRawPrinter out(QStringLiteral("lpt1"));
        EXPECT_EQ(out.TargetKind(), TRawPrinter::TTargetKind::File);
        out.WriteLine(QStringLiteral("x"));
        out.Close();
    }
    EXPECT_EQ(ReadAll(mapped), QByteArray("x\r\n"));

    // These printers are built but never closed, so only the classification is tested and nothing
    // is sent to a queue or written to /tmp.
    const struct
    {
        const char *destination;
        TRawPrinter::TTargetKind kind;
        const char *target;
    } cases[] = {
        {"BALCAO", TRawPrinter::TTargetKind::Queue, "fila-balcao"},
        {"lp:expedicao", TRawPrinter::TTargetKind::Queue, "expedicao"},
        {"/dev/null", TRawPrinter::TTargetKind::Device, "/dev/null"},
        {"/tmp/saida.prn", TRawPrinter::TTargetKind::File, "/tmp/saida.prn"},
    };
    for (const auto &c : cases) {
        TRawPrinter out(QString::fromLatin1(c.destination));
        EXPECT_EQ(out.TargetKind(), c.kind) << c.destination;
        EXPECT_EQ(out.Target(), QString::fromLatin1(c.target));
    }
    TRawPrinter device(QStringLiteral("/dev/null"));
    device.WriteLine(QStringLiteral("teste"));
    EXPECT_NO_THROW(device.Close());

    const struct
    {
        const char *destination;
        const char *message;
    } refused[] = {
        {"LPT2", "Impressora ou porta \"LPT2\" não encontrada."},
        {"\\\\servidor\\matricial",
         "Impressora ou porta \"\\\\servidor\\matricial\" não encontrada."},
        {"", "A impressora não foi informada."},
        {"<Arquivo>", "O nome do arquivo de impressão não foi informado."},
    };
    // The refusal must come from the constructor, so reaching the line after it is a failure.
    for (const auto &c : refused) {
        try {
            TRawPrinter out(QString::fromLatin1(c.destination));
            ADD_FAILURE() << c.destination;
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

TEST_F(RawPrinterTest, QueueJobsGoThroughLpRaw)
{
    TRawPrinter::SetQueueCommand(FakeQueueCommand(dir, QStringLiteral("exit 0")));
    {
        TRawPrinter out(QStringLiteral("lp:matricial"));
        out.Write(QByteArray("\x1b\x40", 2));
        out.WriteLine(QStringLiteral("Separação"));
        out.Write(QByteArray("\x0c"));
        out.Close();
    }
    // The trailing newline comes from the script's echo, not from the arguments.
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("args"))), QByteArray("-d matricial -o raw\n"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("job"))),
              QByteArray("\x1b\x40Separa\xe7\xe3o\r\n\x0c"));

    // A non-zero exit puts the command's error output into the message; a command outliving the
    // timeout is reported in seconds with a decimal comma, so 300 ms reads "0,3".
    const struct
    {
        QString behaviour;
        int timeout;
        QString message;
    } failures[] = {
        {QStringLiteral("echo 'lp: fila desativada' >&2; exit 1"), 30000,
         QStringLiteral("Falha ao enviar para a impressora \"matricial\": lp: fila desativada")},
        {QStringLiteral("sleep 5"), 300,
         QStringLiteral("A impressora \"matricial\" não respondeu em 0,3 segundos.")},
    };
    for (const auto &f : failures) {
        TRawPrinter::SetQueueCommand(FakeQueueCommand(dir, f.behaviour));
        TRawPrinter::SetTimeout(f.timeout);
        TRawPrinter out(QStringLiteral("lp:matricial"));
        out.WriteLine(QStringLiteral("x"));
        try {
            out.Close();
            ADD_FAILURE() << f.behaviour.toStdString();
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.Message(), f.message);
        }
    }

    // Nothing is written to this job, yet Close must still try to start the command and report
    // that it can't.
    TRawPrinter::SetQueueCommand(dir.filePath(QStringLiteral("nao-existe")));
    TRawPrinter out(QStringLiteral("lp:matricial"));
    try {
        out.Close();
        ADD_FAILURE();
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Não foi possível executar")))
            << e.Message().toStdString();
    }
}
