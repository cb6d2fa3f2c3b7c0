/*
 * Starts companion programs, finds running ones through /proc and hands links and documents to the
 * desktop. Starting and opening each look first at a replaceable function kept in a static, and
 * fall back to Qt when it is empty. Documents are turned into URLs and pass through the link
 * opener, so a replaced opener receives files too.
 */
#include "platform/system/Processes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

TProgramStarter &Starter()
{
    static TProgramStarter starter;
    return starter;
}

TUrlOpener &Opener()
{
    static TUrlOpener opener;
    return opener;
}

// An empty candidate, as from a process whose exe link gives no target, matches nothing. bareName
// is empty unless the wanted name ended in ".exe".
bool SameProgram(const QString &candidate, const QString &name, const QString &bareName)
{
    if (candidate.isEmpty())
        return false;
    return candidate.compare(name, Qt::CaseInsensitive) == 0 ||
           (!bareName.isEmpty() && candidate.compare(bareName, Qt::CaseInsensitive) == 0);
}

} // namespace

TProgramStarter SetProgramStarter(TProgramStarter starter)
{
    // A moved-from std::function has an unspecified state, so the assignment that follows is what
    // gives the static a definite value again.
    TProgramStarter previous = std::move(Starter());
    Starter() = std::move(starter);
    return previous;
}

TUrlOpener SetUrlOpener(TUrlOpener opener)
{
    TUrlOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

bool StartProgram(const QString &program, const QStringList &arguments,
                  const QString &workingDirectory)
{
    if (Starter())
        return Starter()(program, arguments, workingDirectory);
    return QProcess::startDetached(program, arguments, workingDirectory);
}

bool ProgramIsRunning(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return false;
    QString bare;
    // For "nfe.exe" bare becomes "nfe"; for "nfe" it stays empty.
    if (wanted.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        bare = wanted.left(wanted.size() - 4);
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : entries) {
        bool numeric = false;
        (void)pid.toLongLong(&numeric);
        // /proc also has entries such as "sys"; only the numeric names are processes.
        if (!numeric)
            continue;
        const QString base = QStringLiteral("/proc/") + pid;
        const QString exe = QFileInfo(base + QStringLiteral("/exe")).symLinkTarget();
        if (SameProgram(QFileInfo(exe).fileName(), wanted, bare) || SameProgram(exe, wanted, bare))
            return true;
        // The kernel cuts this name to 15 characters, so longer names can only match through the
        // exe link or the first argument.
        QFile comm(base + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) &&
            SameProgram(QString::fromLocal8Bit(comm.readAll()).trimmed(), wanted, bare))
            return true;
        QFile cmdline(base + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray args = cmdline.readAll();
            // Arguments are separated by NUL bytes. A kernel thread has an empty cmdline, which
            // gives an empty first argument and no match.
            const QString first = QString::fromLocal8Bit(args.left(args.indexOf('\0')));
            if (SameProgram(QFileInfo(first).fileName(), wanted, bare) ||
                SameProgram(first, wanted, bare))
                return true;
        }
    }
    return false;
}

bool OpenUrl(const QUrl &url)
{
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

bool OpenDocument(const QString &fileOrUrl)
{
    const QString text = fileOrUrl.trimmed();
    if (text.isEmpty())
        return false;
    const QUrl asUrl(text, QUrl::StrictMode);
    // A one-letter scheme is taken for a drive: "C:/x.pdf" parses with scheme "c" and is opened as
    // a file.
    const bool looksLikeUrl = asUrl.isValid() && asUrl.scheme().size() > 1;
    if (looksLikeUrl)
        return OpenUrl(asUrl);
    return OpenUrl(QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath()));
}
