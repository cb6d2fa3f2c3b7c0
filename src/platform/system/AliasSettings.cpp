/*
 * Reads database connection settings for an alias from an INI file beside the program. Read checks
 * the file, the section and the required keys in that order, then leaves the loading to
 * ReadUnchecked, which replaces unusable numbers with defaults. Each call loads the file afresh,
 * so edits take effect at the next call.
 */
#include "platform/system/AliasSettings.h"

#include "platform/rtl/Exceptions.h"
#include "platform/system/IniFile.h"
#include "platform/system/Paths.h"

#include <QFileInfo>

QString TAliasSettings::FileName()
{
    return ProgramFile(QStringLiteral("aliases.ini"));
}

bool TAliasSettings::Exists(const QString &alias)
{
    TMemIniFile ini(FileName());
    return ini.SectionExists(alias);
}

TAliasSettings TAliasSettings::ReadUnchecked(const QString &alias)
{
    TMemIniFile ini(FileName());
    TAliasSettings settings;
    settings.Alias = alias;
    settings.Database = ini.ReadString(alias, QStringLiteral("Database"));
    settings.Servername = ini.ReadString(alias, QStringLiteral("Servername"));
    settings.UID = ini.ReadString(alias, QStringLiteral("UID"));
    settings.Password = ini.ReadString(alias, QStringLiteral("Password"));
    settings.Port = ini.ReadInteger(alias, QStringLiteral("Port"), 5432);
    // ReadInteger covers a missing or non-numeric port; this covers numbers out of range, so 0 and
    // 70000 both become 5432.
    if (settings.Port <= 0 || settings.Port > 65535)
        settings.Port = 5432;
    settings.LockTimeout = ini.ReadInteger(alias, QStringLiteral("LockTimeout"), 5);
    // 0 is let through because it has a meaning of its own; -1 and 601 fall back to 5.
    if (settings.LockTimeout < 0 || settings.LockTimeout > 600)
        settings.LockTimeout = 5;
    return settings;
}

TAliasSettings TAliasSettings::Read(const QString &alias)
{
    const QString file = FileName();
    // TMemIniFile treats a missing file as empty, so without this check the error would blame the
    // alias.
    if (!QFileInfo::exists(file))
        throw Exception(QStringLiteral("Os dados de conexão do alias \"%1\" não foram "
                                       "encontrados: o arquivo %2 não existe.")
                            .arg(alias, file));
    TMemIniFile ini(file);
    if (!ini.SectionExists(alias))
        throw Exception(
            QStringLiteral("O alias \"%1\" não está configurado no arquivo %2.").arg(alias, file));
    const QString keys[] = {QStringLiteral("Database"), QStringLiteral("Servername"),
                            QStringLiteral("UID"), QStringLiteral("Password")};
    for (const QString &key : keys) {
        const bool missing = !ini.ValueExists(alias, key);
        // The Password key must be present, but its value may be blank.
        const bool empty =
            key != QLatin1String("Password") && ini.ReadString(alias, key).trimmed().isEmpty();
        if (missing || empty)
            throw Exception(
                QStringLiteral("O valor \"%1\" do alias \"%2\" não foi informado no arquivo %3.")
                    .arg(key, alias, file));
    }
    return ReadUnchecked(alias);
}
