/*
 * Keeps typed values under key paths in an INI file through QSettings. Opening a key only records
 * its group and whether it may be written; reads and writes then enter that group for the length
 * of one operation. Reads pass through one raw lookup and writes through one function, both of
 * which first find the spelling already stored, so names match in either case. The store's file
 * name and the notice of a damaged store are static, shared by all instances.
 */
#include "platform/system/Registry.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString &StoreOverride()
{
    static QString fileName;
    return fileName;
}

QString &DamageNotice()
{
    static QString notice;
    return notice;
}

// Turns either separator into '/' and drops empty parts: "\Software\\Orvalek\" becomes
// "Software/Orvalek".
QString NormalizedPath(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

} // namespace

TRegistry::TRegistry()
{
    const QString fileName = StoreFileName();
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    settings_ = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    // Reading every key makes the reader parse the whole store: a damage shows at once.
    settings_->allKeys();
    // Only a parse failure sets the file aside; an access error leaves it where it is.
    if (settings_->status() == QSettings::FormatError)
        SetAsideDamagedStore();
}

QString TRegistry::TakeDamageNotice()
{
    const QString notice = DamageNotice();
    // The notice is shared by all instances, so whoever takes it first empties it for the others.
    // A second damage before that replaces the first text.
    DamageNotice().clear();
    return notice;
}

void TRegistry::SetAsideDamagedStore()
{
    const QString fileName = settings_->fileName();
    // The name is copied first because it comes from the object destroyed here. QSettings writes
    // pending changes in its destructor, so destroying it before the rename keeps them out of the
    // fresh store of the same name.
    settings_.reset();
    // A name of its own: a second damaged file set aside within the same second gets "-2" and
    // so on, never overwriting the first copy.
    const QString base = fileName + QStringLiteral(".danificado-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(fileName, aside))
        QFile::remove(fileName);
    DamageNotice() = QStringLiteral("O arquivo de opções do usuário estava danificado e foi "
                                    "guardado como \"%1\". As opções voltaram ao padrão.")
                         .arg(QFileInfo(aside).fileName());
    settings_ = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

TRegistry::~TRegistry() = default;

// The order is the override, then the environment variable, then the default; an empty value at
// either of the first two steps passes on to the next.
QString TRegistry::StoreFileName()
{
    if (!StoreOverride().isEmpty())
        return StoreOverride();
    const QString env = qEnvironmentVariable("ORVALEK_REGISTRY_FILE");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/orvalek/registry.ini");
}

void TRegistry::SetStoreFileName(const QString &fileName)
{
    // Instances that already exist keep their file, since the name is looked up in the
    // constructor.
    StoreOverride() = fileName;
}

QString TRegistry::GroupOf(const QString &key) const
{
    const QString normalized = NormalizedPath(key);
    // Tested on the raw key, because normalizing drops the leading separator. With
    // "Software/Orvalek" open, "Tela" gives "Software/Orvalek/Tela", "\Tela" gives "Tela" and an
    // empty key gives the open group itself.
    const bool absolute = key.startsWith(QLatin1Char('\\')) || key.startsWith(QLatin1Char('/'));
    if (absolute || group_.isEmpty())
        return normalized;
    if (normalized.isEmpty())
        return group_;
    return group_ + QLatin1Char('/') + normalized;
}

bool TRegistry::KeyExists(const QString &key) const
{
    const QString group = GroupOf(key);
    settings_->beginGroup(group);
    const bool exists = !settings_->childKeys().isEmpty() || !settings_->childGroups().isEmpty();
    settings_->endGroup();
    // The root counts as existing even in an empty store.
    return exists || group.isEmpty();
}

// Creating writes nothing: the group appears in the file with its first value. A relative key is
// resolved against the key still open, so opening "A" and then "B" without closing ends in "A/B".
// On failure the open key stays as it was.
bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    if (!canCreate && !KeyExists(key))
        return false;
    group_ = GroupOf(key);
    readOnly_ = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    if (!KeyExists(key))
        return false;
    group_ = GroupOf(key);
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey()
{
    settings_->sync();
    // With no group, later calls work on the root, and writing is allowed again.
    group_.clear();
    readOnly_ = false;
}

QString TRegistry::CurrentPath() const
{
    // Works on a copy, as replace() changes the string in place. At the root the result is a
    // single "\".
    return QLatin1Char('\\') + QString(group_).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QStringList TRegistry::GetValueNames() const
{
    settings_->beginGroup(group_);
    const QStringList names = settings_->childKeys();
    settings_->endGroup();
    return names;
}

// An empty result means no such value; the callers rely on that as their test for absence.
QString TRegistry::StoredName(const QString &name) const
{
    const QStringList names = GetValueNames();
    for (const QString &stored : names)
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return stored;
    return QString();
}

bool TRegistry::ValueExists(const QString &name) const
{
    return !StoredName(name).isEmpty();
}

// found tells a missing value from one stored as empty text, which the returned string alone
// cannot do.
QString TRegistry::RawValue(const QString &name, bool *found) const
{
    const QString stored = StoredName(name);
    *found = !stored.isEmpty();
    if (!*found)
        return QString();
    settings_->beginGroup(group_);
    const QString value = settings_->value(stored).toString();
    settings_->endGroup();
    return value;
}

bool TRegistry::DeleteValue(const QString &name)
{
    const QString stored = StoredName(name);
    // In a key opened for reading only this returns false, whereas writing throws.
    if (stored.isEmpty() || readOnly_)
        return false;
    settings_->beginGroup(group_);
    settings_->remove(stored);
    settings_->endGroup();
    settings_->sync();
    return true;
}

void TRegistry::Write(const QString &name, const QString &text)
{
    if (readOnly_)
        throw Exception(QStringLiteral("A chave \"%1\" do registro foi aberta somente para "
                                       "leitura; o valor \"%2\" não pode ser gravado.")
                            .arg(CurrentPath(), name));
    QString stored = StoredName(name);
    // Reusing the stored spelling makes a write to "porta" replace an existing "Porta" instead of
    // adding a second entry.
    if (stored.isEmpty())
        stored = name;
    // A second round is needed only after a format error: the settings object is then a new, empty
    // one, so the group must be entered and the value set again. Other errors leave the loop at
    // once and are raised below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        settings_->beginGroup(group_);
        settings_->setValue(stored, text);
        settings_->endGroup();
        settings_->sync();
        if (settings_->status() != QSettings::FormatError)
            break;
        // A damaged store is set aside and the value written to a fresh one.
        SetAsideDamagedStore();
    }
    if (settings_->status() != QSettings::NoError)
        throw EInOutError(
            QStringLiteral("Não foi possível gravar o valor \"%1\" no registro do usuário (%2).")
                .arg(name, settings_->fileName()));
}

QString TRegistry::ReadString(const QString &name, const QString &def) const
{
    bool found = false;
    const QString value = RawValue(name, &found);
    return found ? value : def;
}

int TRegistry::ReadInteger(const QString &name, int def) const
{
    bool found = false;
    const QString value = RawValue(name, &found);
    return found ? StrToIntDef(value.trimmed(), def) : def;
}

bool TRegistry::ReadBool(const QString &name, bool def) const
{
    // The default travels as 1 or 0 and comes back unchanged. Any stored number other than zero,
    // such as 2 or -1, is true.
    return ReadInteger(name, def ? 1 : 0) != 0;
}

double TRegistry::ReadFloat(const QString &name, double def) const
{
    bool found = false;
    const QString value = RawValue(name, &found);
    if (!found)
        return def;
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    return ok ? number : def;
}

QDateTime TRegistry::ReadDateTime(const QString &name, const QDateTime &def) const
{
    bool found = false;
    const QString value = RawValue(name, &found);
    if (!found)
        return def;
    bool ok = false;
    const double serial = value.trimmed().toDouble(&ok);
    // A serial of 1.5 stands for noon on 31/12/1899, one and a half days after the starting date.
    return ok ? FloatToDateTime(serial) : def;
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    Write(name, value);
}

void TRegistry::WriteInteger(const QString &name, int value)
{
    Write(name, QString::number(value));
}

void TRegistry::WriteBool(const QString &name, bool value)
{
    Write(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TRegistry::WriteFloat(const QString &name, double value)
{
    // Seventeen significant digits bring back exactly the same double: 0.1 is stored as
    // 0.10000000000000001.
    Write(name, QString::number(value, 'g', 17));
}

void TRegistry::WriteDateTime(const QString &name, const QDateTime &value)
{
    // The time of day is the fraction of the serial, so shortening the digits would shift the time
    // read back.
    Write(name, QString::number(DateTimeToFloat(value), 'g', 17));
}
