#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// INI files with the original's semantics: plain "key=value" lines under "[section]" headers,
// section and key names compared without regard to case, blanks around names and values
// ignored, a value between quotes read without them, lines starting with ';' or '#' kept as
// comments. Files are read as UTF-8 (falling back to Windows-1252 for files written by other
// programs) and written as UTF-8, whole, through a temporary file; the original line ends
// (LF or CR LF), comments and untouched lines are kept as they were.
//
// A missing file reads as empty. A file that exists but cannot be read, and a file that cannot
// be written, raise EInOutError with the file name and the reason.
class TCustomIniFile
{
public:
    explicit TCustomIniFile(const QString &fileName);
    virtual ~TCustomIniFile();

    const QString &FileName() const { return fileName_; }

    QString ReadString(const QString &section, const QString &ident,
                       const QString &def = QString());
    // Decimal, or hexadecimal after "0x" or '$'; the default when the text is not a number.
    int ReadInteger(const QString &section, const QString &ident, int def = 0);
    // An integer value: non-zero is true.
    bool ReadBool(const QString &section, const QString &ident, bool def = false);
    // A number written with the program's decimal separator.
    double ReadFloat(const QString &section, const QString &ident, double def = 0.0);

    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    void WriteBool(const QString &section, const QString &ident, bool value); // "1" / "0"
    void WriteFloat(const QString &section, const QString &ident, double value);

    // Files holding secrets are written readable and writable by their owner only (0600).
    void SetSomenteDono(bool somenteDono) { somenteDono_ = somenteDono; }
    bool SomenteDono() const { return somenteDono_; }

    bool SectionExists(const QString &section);
    bool ValueExists(const QString &section, const QString &ident);
    QStringList ReadSections();                            // in file order, each name once
    QStringList ReadSection(const QString &section);       // the keys of a section
    QStringList ReadSectionValues(const QString &section); // "key=value" lines
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);

protected:
    struct Line
    {
        enum Kind { Other, Entry };
        Kind kind = Other;
        QString key;
        QString value;
        QString raw; // the line as read; empty once the entry is changed
    };
    struct Section
    {
        QString name; // empty for the lines above the first header
        QString rawHeader;
        std::vector<Line> lines;
    };

    // Hooks of the two flavours: the file is re-read before every access (TIniFile) or kept in
    // memory (TMemIniFile); changes are written at once (TIniFile) or on UpdateFile.
    virtual void BeforeAccess() {}
    virtual void Changed() {}

    void LoadFromFile();
    void SaveToFile();
    void ParseText(const QString &text);
    QString ComposeText() const;

    Section *FindSection(const QString &name);
    Line *FindEntry(Section &section, const QString &ident);

    QString fileName_;
    std::vector<Section> sections_;
    QString lineEnd_ = QStringLiteral("\n");
    bool somenteDono_ = false;
};

// Reads the file at every call and writes it at every change, so several objects (and other
// programs) on the same file see each other's values, as the original's INI routines did.
class TIniFile : public TCustomIniFile
{
public:
    explicit TIniFile(const QString &fileName);

protected:
    void BeforeAccess() override;
    void Changed() override;
};

// Keeps the file in memory: changes are written by UpdateFile(). Also serves as an in-memory
// INI object filled from text (SetStrings).
class TMemIniFile : public TCustomIniFile
{
public:
    explicit TMemIniFile(const QString &fileName = QString());

    void UpdateFile();
    void Clear();
    QStringList GetStrings() const;
    void SetStrings(const QStringList &lines);
};
