/*
 * Works out the folders the program reads and writes, and an address for this machine. Nothing is
 * cached: each call looks at the environment or the interfaces again, so a changed ORVALEK_HOME
 * counts from the next call on. File names inside the program folder are built on the function
 * that resolves it, so asking for a name also creates the folder.
 */
#include "platform/system/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QStandardPaths>

namespace {

QString EnsureFolder(const QString &path)
{
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}

// The program folder holds files with passwords (aliases.ini, conf.ini): when the program
// creates it, only its owner may enter it (0700).
QString EnsurePrivateFolder(const QString &path)
{
    // Permissions are set only on creation: a folder that already exists keeps the mode it has.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    }
    return QDir::cleanPath(path);
}

} // namespace

QString ProgramFolder()
{
    QString home = qEnvironmentVariable("ORVALEK_HOME");
    // A variable holding only blanks counts as unset; any other value is used as it stands,
    // untrimmed.
    if (home.trimmed().isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share/orvalek");
    return EnsurePrivateFolder(home);
}

QString ProgramFile(const QString &name)
{
    return ProgramFolder() + QLatin1Char('/') + name;
}

QString DesktopFolder()
{
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        desktop = QDir::homePath() + QStringLiteral("/Desktop");
    return EnsureFolder(desktop);
}

QString TempFolder()
{
    return QDir::cleanPath(QDir::tempPath());
}

QString LocalIPAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                return ip.toString();
        }
    }
    // Reached when no running interface has an IPv4 address, for example with IPv6 only.
    return QStringLiteral("127.0.0.1");
}
