#include "app/MainWindowPlaceholder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <clocale>
#include <cstdio>
#include <libpq-fe.h>

namespace {

QString programFolder()
{
    const QByteArray env = qgetenv("ORVALEK_HOME");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.local/share/orvalek");
}

void fail(const QString &message)
{
    std::fprintf(stderr, "orvalek: %s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvalek"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvalek"));
    setlocale(LC_NUMERIC, "C");

    // Any argument of our own (Qt's options are consumed above) selects the external alias.
    const QString alias = app.arguments().size() > 1 ? QStringLiteral("Orvalek_Ext")
                                                     : QStringLiteral("Orvalek");
    const QString iniPath = programFolder() + QStringLiteral("/aliases.ini");
    if (!QFileInfo::exists(iniPath)) {
        fail(QStringLiteral("configuração de conexão não encontrada: %1").arg(iniPath));
        return 1;
    }
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(alias);
    const QString database = ini.value(QStringLiteral("Database")).toString();
    const QString server = ini.value(QStringLiteral("Servername")).toString();
    if (database.isEmpty() || server.isEmpty()) {
        fail(QStringLiteral("alias \"%1\" sem Database/Servername em %2").arg(alias, iniPath));
        return 1;
    }
    const char *keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", nullptr};
    const QByteArray values[] = {server.toUtf8(),
                                 ini.value(QStringLiteral("Port"), 5432).toString().toUtf8(),
                                 database.toUtf8(),
                                 ini.value(QStringLiteral("UID")).toString().toUtf8(),
                                 ini.value(QStringLiteral("Password")).toString().toUtf8(),
                                 QByteArray("UTF8")};
    const char *vals[] = {values[0].constData(), values[1].constData(), values[2].constData(),
                          values[3].constData(), values[4].constData(), values[5].constData(),
                          nullptr};
    PGconn *conn = PQconnectdbParams(keys, vals, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        fail(QStringLiteral("Não conseguiu conectar ao servidor. %1")
                 .arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
        PQfinish(conn);
        return 1;
    }

    MainWindowPlaceholder window(QStringLiteral("%1 em %2").arg(database, server));
    window.show();
    const int status = app.exec();
    PQfinish(conn);
    return status;
}
