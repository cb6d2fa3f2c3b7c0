/*
 * Keeps an INI file as a list of sections made of lines, so that it can be changed and written
 * back with comments and untouched lines intact. LoadFromFile decodes the bytes and ParseText
 * splits them up; ComposeText and SaveToFile go the other way. Public calls run BeforeAccess
 * before touching the sections, and those that alter something end with Changed. TIniFile uses
 * these hooks to reload and save around each call, while TMemIniFile loads once and saves on
 * UpdateFile.
 */
#include "platform/system/IniFile.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Unquote(const QString &value)
{
    // Strips one matching pair: "a" in quotes gives a, while a lone quote or two different ones
    // stay. The length check keeps a single quote character from counting as both ends.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

TCustomIniFile::TCustomIniFile(const QString &fileName) : fileName_(fileName) {}

TCustomIniFile::~TCustomIniFile() = default;

void TCustomIniFile::LoadFromFile()
{
    // Cleared before the existence test, so a file deleted since the last load reads as empty. The
    // list is then wholly empty, without even the nameless first section.
    sections_.clear();
    if (fileName_.isEmpty() || !QFileInfo::exists(fileName_))
        return;
    QFile file(fileName_);
    if (QFileInfo(fileName_).isDir() || !file.open(QIODevice::ReadOnly)) {
        const QString reason =
            QFileInfo(fileName_).isDir() ? QStringLiteral("é uma pasta") : file.errorString();
        throw EInOutError(
            QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2.")
                .arg(fileName_, reason));
    }
    QByteArray bytes = file.readAll();
    // The Windows-1252 fallback would turn the mark into three stray characters before the first
    // line. It is not written back.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // One invalid UTF-8 sequence makes the whole file decode again as Windows-1252.
    if (decoder.hasError())
        text = FromWindows1252(bytes);
    // One CR LF anywhere decides for the whole file, because ParseText drops the line ends and
    // ComposeText puts this one after each line.
    lineEnd_ = bytes.contains("\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");
    ParseText(text);
}

void TCustomIniFile::ParseText(const QString &text)
{
    sections_.clear();
    // The first section has neither name nor header and holds the lines above the first header, so
    // sections_.back() below is valid from the start.
    sections_.push_back(Section{});
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text ending in a line break splits into one empty piece too many: "a=1" plus a break gives
    // two. Keeping it would add a blank line at each save.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString raw : lines) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            Section section;
            // The name runs to the last bracket, so "[a]b]" is named "a]b". Text after that
            // bracket survives in rawHeader.
            section.name = trimmed.mid(1, trimmed.lastIndexOf(QLatin1Char(']')) - 1).trimmed();
            section.rawHeader = raw;
            sections_.push_back(std::move(section));
            continue;
        }
        Line line;
        line.raw = raw;
        // The first '=' divides the line: "a=b=c" has key "a" and value "b=c". A line starting
        // with '=' has no key and is kept as plain text.
        const int eq = trimmed.indexOf(QLatin1Char('='));
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';')) &&
            !trimmed.startsWith(QLatin1Char('#')) && eq > 0) {
            line.kind = Line::Entry;
            line.key = trimmed.left(eq).trimmed();
            line.value = trimmed.mid(eq + 1).trimmed();
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

QString TCustomIniFile::ComposeText() const
{
    QString out;
    for (const Section &section : sections_) {
        if (!section.rawHeader.isEmpty() || !section.name.isEmpty())
            out += (section.rawHeader.isEmpty() ? QLatin1Char('[') + section.name + QLatin1Char(']')
                                                : section.rawHeader) +
                   lineEnd_;
        for (const Line &line : section.lines) {
            // An entry with an empty raw was changed or added and is rebuilt from key and value.
            // An Other line with an empty raw is simply a blank line.
            if (line.kind == Line::Entry && line.raw.isEmpty())
                out += line.key + QLatin1Char('=') + line.value + lineEnd_;
            else
                out += line.raw + lineEnd_;
        }
    }
    return out;
}

void TCustomIniFile::SaveToFile()
{
    // An object without a file name lives in memory, so saving does nothing.
    if (fileName_.isEmpty())
        return;
    // QSaveFile replaces the target on commit; a failure before that leaves the old file as it
    // was.
    QSaveFile file(fileName_);
    const QByteArray bytes = ComposeText().toUtf8();
    const auto dono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The temporary file is restricted before anything is written to it.
    const bool aberto =
        file.open(QIODevice::WriteOnly) && (!somenteDono_ || file.setPermissions(dono));
    if (!aberto || file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(
            QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\": %2.")
                .arg(fileName_, file.errorString()));
    if (somenteDono_)
        QFile::setPermissions(fileName_, dono);
}

TCustomIniFile::Section *TCustomIniFile::FindSection(const QString &name)
{
    const QString wanted = name.trimmed();
    for (Section &section : sections_) {
        // Skips the nameless first section, so a search for "" finds nothing unless the file has
        // an empty "[]" header. With repeated headers the first wins. The pointer is good until
        // sections_ changes size.
        if ((!section.name.isEmpty() || !section.rawHeader.isEmpty()) &&
            SameName(section.name, wanted))
            return &section;
    }
    return nullptr;
}

TCustomIniFile::Line *TCustomIniFile::FindEntry(Section &section, const QString &ident)
{
    const QString wanted = ident.trimmed();
    for (Line &line : section.lines) {
        if (line.kind == Line::Entry && SameName(line.key, wanted))
            return &line;
    }
    return nullptr;
}

QString TCustomIniFile::ReadString(const QString &section, const QString &ident, const QString &def)
{
    BeforeAccess();
    Section *s = FindSection(section);
    if (!s)
        return def;
    Line *line = FindEntry(*s, ident);
    return line ? Unquote(line->value) : def;
}

int TCustomIniFile::ReadInteger(const QString &section, const QString &ident, int def)
{
    // Read without the caller's default, so that a missing key and a blank value both end up at
    // def. The trim matters for quoted values, whose inner blanks ReadString keeps.
    QString text = ReadString(section, ident).trimmed();
    if (text.isEmpty())
        return def;
    return StrToIntDef(text, def);
}

bool TCustomIniFile::ReadBool(const QString &section, const QString &ident, bool def)
{
    // Words are not numbers: "true" in the file gives def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(const QString &section, const QString &ident, double def)
{
    const QString text = ReadString(section, ident).trimmed();
    if (text.isEmpty())
        return def;
    return StrToFloatDef(text, def);
}

void TCustomIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    BeforeAccess();
    // After a missing file or Clear() there are no sections, and sections_.back() below needs one.
    if (sections_.empty())
        sections_.push_back(Section{});
    Section *s = FindSection(section);
    if (!s) {
        // A blank line between the last section and the new one, as the original wrote.
        Section &last = sections_.back();
        // In an empty file the new header goes on the first line, with no blank line above it.
        const bool fileHasText = sections_.size() > 1 || !last.lines.empty();
        const bool endsBlank = !last.lines.empty() && last.lines.back().kind == Line::Other &&
                               last.lines.back().raw.trimmed().isEmpty();
        if (fileHasText && !endsBlank)
            last.lines.push_back(Line{});
        Section created;
        created.name = section.trimmed();
        sections_.push_back(std::move(created));
        // Taken after push_back, which may move the sections and leave older pointers and
        // references dangling, including last.
        s = &sections_.back();
    }
    if (Line *line = FindEntry(*s, ident)) {
        line->value = value;
        // Makes ComposeText rebuild the line. The key keeps the file's spelling, but blanks around
        // '=' are lost.
        line->raw.clear();
    } else {
        Line entry;
        entry.kind = Line::Entry;
        entry.key = ident.trimmed();
        entry.value = value;
        // After the section's last entry, before the blank lines that separate it.
        auto pos = s->lines.end();
        // Stops at an entry or a comment, so a new key goes below a trailing comment but above the
        // blank lines.
        while (pos != s->lines.begin() && std::prev(pos)->kind == Line::Other &&
               std::prev(pos)->raw.trimmed().isEmpty())
            --pos;
        s->lines.insert(pos, std::move(entry));
    }
    Changed();
}

void TCustomIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TCustomIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCustomIniFile::WriteFloat(const QString &section, const QString &ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

bool TCustomIniFile::SectionExists(const QString &section)
{
    BeforeAccess();
    return FindSection(section) != nullptr;
}

bool TCustomIniFile::ValueExists(const QString &section, const QString &ident)
{
    BeforeAccess();
    Section *s = FindSection(section);
    // An entry with a blank value still exists.
    return s && FindEntry(*s, ident);
}

QStringList TCustomIniFile::ReadSections()
{
    BeforeAccess();
    QStringList names;
    for (const Section &section : sections_) {
        if (section.name.isEmpty() && section.rawHeader.isEmpty())
            continue;
        bool seen = false;
        // Names differing in case count as one, and the first spelling is reported.
        for (const QString &n : std::as_const(names))
            seen = seen || SameName(n, section.name);
        if (!seen)
            names << section.name;
    }
    return names;
}

QStringList TCustomIniFile::ReadSection(const QString &section)
{
    BeforeAccess();
    QStringList keys;
    // Reads the first section of that name; a repeated key is listed each time it occurs.
    if (Section *s = FindSection(section)) {
        for (const Line &line : s->lines)
            if (line.kind == Line::Entry)
                keys << line.key;
    }
    return keys;
}

QStringList TCustomIniFile::ReadSectionValues(const QString &section)
{
    BeforeAccess();
    QStringList values;
    if (Section *s = FindSection(section)) {
        for (const Line &line : s->lines)
            if (line.kind == Line::Entry)
                values << line.key + QLatin1Char('=') + Unquote(line.value);
    }
    return values;
}

void TCustomIniFile::EraseSection(const QString &section)
{
    BeforeAccess();
    bool erased = false;
    // Removes every section of this name along with its comments, not just the first that
    // FindSection would return.
    for (auto it = sections_.begin(); it != sections_.end();) {
        if ((!it->name.isEmpty() || !it->rawHeader.isEmpty()) &&
            SameName(it->name, section.trimmed())) {
            it = sections_.erase(it);
            erased = true;
        } else {
            ++it;
        }
    }
    // With nothing erased there is no Changed(), so TIniFile does not rewrite the file for
    // nothing.
    if (erased)
        Changed();
}

void TCustomIniFile::DeleteKey(const QString &section, const QString &ident)
{
    BeforeAccess();
    Section *s = FindSection(section);
    if (!s)
        return;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->kind == Line::Entry && SameName(it->key, ident.trimmed())) {
            // The erase invalidates the iterator, so the loop must end here. The entry removed is
            // the first match, the one ReadString would have found.
            s->lines.erase(it);
            Changed();
            return;
        }
    }
}

TIniFile::TIniFile(const QString &fileName) : TCustomIniFile(fileName) {}

void TIniFile::BeforeAccess()
{
    // Replaces whatever is in memory. No change is lost, because Changed() has already saved it.
    LoadFromFile();
}

void TIniFile::Changed()
{
    SaveToFile();
}

TMemIniFile::TMemIniFile(const QString &fileName) : TCustomIniFile(fileName)
{
    // An unreadable file therefore raises from the constructor; an empty name gives an empty
    // object.
    LoadFromFile();
}

void TMemIniFile::UpdateFile()
{
    SaveToFile();
}

void TMemIniFile::Clear()
{
    // Affects memory alone; the file keeps its content until UpdateFile().
    sections_.clear();
}

QStringList TMemIniFile::GetStrings() const
{
    QStringList lines = ComposeText().split(lineEnd_);
    // ComposeText ends each line with lineEnd_, so the split leaves an empty last piece. Without
    // content this gives an empty list.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

void TMemIniFile::SetStrings(const QStringList &lines)
{
    // Replaces the whole content but leaves lineEnd_ and the file alone. One empty string at the
    // end of the list is dropped by ParseText.
    ParseText(lines.join(QLatin1Char('\n')));
}
