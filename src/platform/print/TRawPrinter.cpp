/*
 * Turns a destination name into a file, device or print queue when the object is built, gathers
 * everything written in one memory buffer, and hands that buffer over once on closing. Text is
 * encoded on its way into the buffer, so what waits there is already the final bytes. The port map
 * is read during construction, while the queue command and timeout are read at delivery, so
 * changing those two still affects objects that exist. Problems with the destination therefore
 * surface in the constructor, and problems with the output itself on closing.
 */
#include "platform/print/TRawPrinter.h"

#include "platform/print/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <algorithm>

namespace {
struct Settings
{
    // Lookups must upper-case the name as well, or they miss.
    QHash<QString, QString> portMap; // keys upper-cased
    QString queueCommand = QStringLiteral("lp");
    int timeout = 30000;
};

// Built on first use, so the defaults hold until a setter changes them.
Settings &Config()
{
    static Settings settings;
    return settings;
}
} // namespace

const QString TRawPrinter::FileDestination = QStringLiteral("<Arquivo>");

TRawPrinter::TRawPrinter(const QString &destination, const QString &fileName)
    : destination_(destination)
{
    Resolve(destination, fileName, 0);
}

TRawPrinter::~TRawPrinter() = default;

// The order of the tests decides: the port map comes before the path and queue forms, so an entry
// can redirect even a name that would match an installed printer. With "LPT1" mapped to
// "lp:balcao", the second pass ends as queue "balcao".
void TRawPrinter::Resolve(const QString &destination, const QString &fileName, int depth)
{
    const QString dest = destination.trimmed();
    if (destination == FileDestination) {
        if (fileName.trimmed().isEmpty())
            throw EInOutError(QStringLiteral("O nome do arquivo de impressão não foi informado."));
        kind_ = TTargetKind::File;
        target_ = fileName;
        return;
    }
    if (dest.isEmpty())
        throw EInOutError(QStringLiteral("A impressora não foi informada."));
    const auto mapped = Config().portMap.constFind(dest.toUpper());
    // Only the first pass consults the map, so an entry that names itself or another entry cannot
    // recurse without end.
    if (mapped != Config().portMap.constEnd() && depth == 0) {
        Resolve(mapped.value(), fileName, depth + 1);
        return;
    }
    // A bare "lp:" has no queue name and falls through to the later tests.
    if (dest.startsWith(QLatin1String("lp:"), Qt::CaseInsensitive) && dest.size() > 3) {
        kind_ = TTargetKind::Queue;
        target_ = dest.mid(3);
        return;
    }
    if (dest.startsWith(QLatin1Char('/'))) {
        kind_ = dest.startsWith(QLatin1String("/dev/")) ? TTargetKind::Device : TTargetKind::File;
        target_ = dest;
        return;
    }
    for (const TSystemPrinter &printer : SystemPrinters()) {
        if (printer.Name.compare(dest, Qt::CaseInsensitive) == 0) {
            kind_ = TTargetKind::Queue;
            // Keeps the installed spelling, not the one the caller typed.
            target_ = printer.Name;
            return;
        }
    }
    throw EInOutError(QStringLiteral("Impressora ou porta \"%1\" não encontrada.").arg(dest));
}

void TRawPrinter::Write(const QByteArray &bytes)
{
    if (closed_)
        throw EInOutError(QStringLiteral("A saída para \"%1\" já foi fechada.").arg(destination_));
    data_.append(bytes);
}

QByteArray TRawPrinter::Encode(const QString &text)
{
    // Plain ASCII, most lines of a print, is the same in Windows-1252: nothing to compose.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    // Composed first: a letter typed as base + combining accent is one Windows-1252 letter.
    return ToWindows1252(text.normalized(QString::NormalizationForm_C));
}

void TRawPrinter::WriteText(const QString &text)
{
    Write(Encode(text));
}

void TRawPrinter::WriteLine(const QString &text)
{
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
        Write(Encode(text));
    } else {
        // Plain ASCII goes into the buffer as it is, without a copy of its own (Write refuses a
        // closed output).
        Write(QByteArray());
        const qsizetype inicio = data_.size();
        // One byte per character is enough because all are below 0x80: with 10 bytes buffered,
        // "AB" grows the buffer to 12 and fills positions 10 and 11.
        data_.resize(inicio + text.size());
        std::transform(text.begin(), text.end(), data_.data() + inicio,
                       [](QChar c) { return char(c.unicode()); });
    }
    data_.append("\r\n", 2);
}

void TRawPrinter::Close()
{
    if (closed_)
        return;
    // Set before delivery, so after a failure another call returns at once and the data is not
    // sent twice.
    closed_ = true;
    switch (kind_) {
    case TTargetKind::File: {
        QSaveFile file(target_);
        if (!file.open(QIODevice::WriteOnly))
            throw EInOutError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                                  .arg(target_, file.errorString()));
        // The data goes to a temporary file that commit() renames over the target; throwing before
        // that leaves an existing file untouched.
        if (file.write(data_) != data_.size() || !file.commit())
            throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                  .arg(target_, file.errorString()));
        break;
    }
    case TTargetKind::Device: {
        QFile device(target_);
        // Unbuffered, so a write error shows in the result of write() below and not later at
        // close.
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw EInOutError(QStringLiteral("Não foi possível abrir a porta \"%1\": %2")
                                  .arg(target_, device.errorString()));
        if (device.write(data_) != data_.size())
            throw EInOutError(QStringLiteral("Falha ao enviar para a porta \"%1\": %2")
                                  .arg(target_, device.errorString()));
        device.close();
        break;
    }
    case TTargetKind::Queue:
        SendToQueue();
        break;
    }
}

void TRawPrinter::SendToQueue()
{
    const Settings &cfg = Config();
    QProcess lp;
    lp.setProgram(cfg.queueCommand);
    // Passed as separate arguments with no shell, so spaces in a queue name need no quoting.
    lp.setArguments({QStringLiteral("-d"), target_, QStringLiteral("-o"), QStringLiteral("raw")});
    lp.start();
    if (!lp.waitForStarted(cfg.timeout))
        throw EInOutError(QStringLiteral("Não foi possível executar \"%1\" para imprimir em "
                                         "\"%2\": %3")
                              .arg(cfg.queueCommand, target_, lp.errorString()));
    lp.write(data_);
    // End of input tells the command that the job is complete; without it a program reading
    // standard input would keep waiting.
    lp.closeWriteChannel();
    // The limit applies separately to starting and to finishing, so the whole call can take about
    // twice the timeout.
    if (!lp.waitForFinished(cfg.timeout)) {
        lp.kill();
        // Gives the killed process a moment to end before the QProcess object is destroyed.
        lp.waitForFinished(1000);
        // Seconds with a decimal comma: 30000 gives "30", 1500 gives "1,5".
        throw EInOutError(QStringLiteral("A impressora \"%1\" não respondeu em %2 segundos.")
                              .arg(target_, QString::number(cfg.timeout / 1000.0)
                                                .replace(QLatin1Char('.'), QLatin1Char(','))));
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString reason = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        throw EInOutError(QStringLiteral("Falha ao enviar para a impressora \"%1\"%2")
                              .arg(target_, reason.isEmpty() ? QStringLiteral(".")
                                                             : QStringLiteral(": ") + reason));
    }
}

// Replaces the whole map. Keys that differ only in case or outer spaces become one entry.
void TRawPrinter::SetPortMap(const QHash<QString, QString> &map)
{
    QHash<QString, QString> upper;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        upper.insert(it.key().trimmed().toUpper(), it.value());
    Config().portMap = upper;
}

QHash<QString, QString> TRawPrinter::PortMap()
{
    return Config().portMap;
}

void TRawPrinter::SetQueueCommand(const QString &program)
{
    // An empty name restores the default. The string is taken as the program alone, not as a
    // command line with arguments.
    Config().queueCommand = program.isEmpty() ? QStringLiteral("lp") : program;
}

void TRawPrinter::SetTimeout(int milliseconds)
{
    // Zero and negative values become 100 ms, which also keeps out -1, Qt's value for waiting
    // forever.
    Config().timeout = qMax(100, milliseconds);
}
