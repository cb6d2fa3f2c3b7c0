#pragma once

// The application storage of the report filter definitions: values kept by path ("Relatorio/
// Nome") in an XML document of their own, written and read byte for byte:
// - declaration version "1.0", encoding "Windows-1252", standalone "no"; two spaces of indent
//   per level, CR LF after every line; an empty value in the element's empty form ("<Nome/>");
// - every byte of a value is written as itself except "&", "<", ">", the double quote and the
//   apostrophe (their entities) and the bytes 0-8, 11, 12, 14-31 and 128-255 ("&#x" + two
//   lower-case hex digits + ";"): a stored document is plain ASCII;
// - a value's bytes are its Windows-1252 form (WriteString) or its UTF-8 form (WriteWideString);
// - lists are "Item0", "Item1" … and then "Count".
// Reading goes through ParseXml and decodes in reverse: a character reference stands for one
// byte, the references to the bytes XML 1.0 forbids in a document (0-8, 11, 12, 14-31) and the
// CR bytes inside values read back too; elements are found by name, so their order does not
// matter; white space before the declaration is skipped.
// Writing over an existing document keeps its elements in their order, overwrites the values
// and adds what is new at the end of its parent. Flush writes to a temporary name and renames,
// so a failed write leaves the previous file whole.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TJvAppXMLFileStorage
{
public:
    // The document of the file when it exists (read at once), an empty one otherwise. The name
    // is used as given: a relative name resolves against the working directory.
    explicit TJvAppXMLFileStorage(const QString &fileName);
    ~TJvAppXMLFileStorage();
    TJvAppXMLFileStorage(const TJvAppXMLFileStorage &) = delete;
    TJvAppXMLFileStorage &operator=(const TJvAppXMLFileStorage &) = delete;

    QString FileName() const { return fileName_; }

    // Reads the file again. A file that cannot be opened raises EInOutError ("Não foi possível
    // abrir o arquivo …"), one that is no XML document EXmlError naming the file.
    void Reload();
    // Writes the whole document to the file (temporary name, then renamed over it); a failure
    // raises EInOutError ("Não foi possível gravar o arquivo …") and leaves the file as it was.
    void Flush();
    // The document as Flush writes it.
    QByteArray Documento() const;

    bool ValueStored(const QString &path) const;
    // The element's children by name, in document order (empty when the path is absent).
    QStringList ChildNames(const QString &path) const;

    // Windows-1252 values. A text with a character outside Windows-1252 is refused (Exception)
    // instead of being stored as something else.
    QString ReadString(const QString &path, const QString &defaultValue = QString()) const;
    void WriteString(const QString &path, const QString &value);
    // UTF-8 values (a stored value that is no valid UTF-8 is read as Windows-1252).
    QString ReadWideString(const QString &path, const QString &defaultValue = QString()) const;
    void WriteWideString(const QString &path, const QString &value);

    // Lists under path: the entries itemName + index, then "Count". WriteListCount writes the
    // count and removes every entry itemName + k with k >= count. ReadListCount gives -1 when
    // "Count" holds no number, 0 when it is absent.
    int ReadListCount(const QString &path) const;
    void WriteListCount(const QString &path, int count,
                        const QString &itemName = QStringLiteral("Item"));
    QStringList ReadStringList(const QString &path,
                               const QString &itemName = QStringLiteral("Item")) const;
    void WriteStringList(const QString &path, const QStringList &list,
                         const QString &itemName = QStringLiteral("Item"));

    static QString ListItemPath(const QString &path, const QString &itemName, int index);

    struct TNo;

private:
    const TNo *Find(const QString &path) const;
    TNo &FindOrCreate(const QString &path);

    QString fileName_;
    std::unique_ptr<TNo> raiz_;
};
