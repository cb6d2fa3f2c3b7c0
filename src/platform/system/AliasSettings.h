#pragma once

#include <QString>

// Connection settings of a database alias. They stand in for the ODBC data sources of the
// original: the file aliases.ini in the program folder holds one section per alias
// ("Orvalek", "Orvalek_Ext") with the keys Database, Servername, UID, Password and Port
// (5432 when the key is missing or not a number).
struct TAliasSettings
{
    QString Alias;
    QString Database;
    QString Servername;
    QString UID;
    QString Password;
    int Port = 5432;
    // Seconds a statement waits for another workstation's row lock before it gives up (key
    // LockTimeout; 5 when missing or outside 0…600; 0 waits for ever).
    int LockTimeout = 5;

    static QString FileName(); // <program folder>/aliases.ini

    static bool Exists(const QString &alias);

    // The settings of an alias, checked: a missing file, alias or key, or an empty Database,
    // Servername or UID, raises an Exception naming the alias, the key and the file. An empty
    // Password is accepted (servers that trust local users need none).
    static TAliasSettings Read(const QString &alias);

    // The values as they stand, a missing one read as empty (callers with their own messages
    // for missing values use this). Only an unreadable file raises.
    static TAliasSettings ReadUnchecked(const QString &alias);
};
