#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

// The per-user registry of the original (values under a key path such as "\Software\Orvalek"
// of the current user), kept in a QSettings INI store. Key paths use '\' as the original did;
// a path starting with '\' is absolute, otherwise relative to the open key. Value names are
// compared without regard to case. Reads of missing or unreadable values return the default;
// writes go to the store at once.
//
// The store is ${XDG_CONFIG_HOME:-~/.config}/orvalek/registry.ini; tests point it elsewhere
// with SetStoreFileName() (or the environment variable ORVALEK_REGISTRY_FILE).
//
// A damaged store (one the settings reader cannot parse, found when it is opened or when a
// write fails on it) is set aside, renamed with the suffix ".danificado-<yyyyMMddhhmmss>", and
// an empty one takes its place, so the defaults apply and writes work again. The program tells
// the user once: TakeDamageNotice() gives the text once per setting-aside.
class TRegistry
{
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    static QString StoreFileName();
    // The notice of the last damaged store set aside, once (then ''):
    // "O arquivo de opções do usuário estava danificado e foi guardado como \"<name>\". As
    // opções voltaram ao padrão."
    static QString TakeDamageNotice();
    static void SetStoreFileName(const QString &fileName); // empty: back to the default

    // Opens a key; with canCreate false, only a key that holds values or subkeys opens.
    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    QString CurrentPath() const; // "\Software\Orvalek"
    bool KeyExists(const QString &key) const;
    bool ValueExists(const QString &name) const;
    QStringList GetValueNames() const;
    bool DeleteValue(const QString &name);

    QString ReadString(const QString &name, const QString &def = QString()) const;
    int ReadInteger(const QString &name, int def = 0) const;
    bool ReadBool(const QString &name, bool def = false) const;
    double ReadFloat(const QString &name, double def = 0.0) const;
    // Stored as the original's serial date-time number (days since 30/12/1899).
    QDateTime ReadDateTime(const QString &name, const QDateTime &def = QDateTime()) const;

    void WriteString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, int value);
    void WriteBool(const QString &name, bool value);
    void WriteFloat(const QString &name, double value);
    void WriteDateTime(const QString &name, const QDateTime &value);

private:
    QString GroupOf(const QString &key) const;
    QString StoredName(const QString &name) const; // existing spelling of a value name
    QString RawValue(const QString &name, bool *found) const;
    void Write(const QString &name, const QString &text);
    void SetAsideDamagedStore();

    std::unique_ptr<QSettings> settings_;
    QString group_; // "Software/Orvalek"
    bool readOnly_ = false;
};
