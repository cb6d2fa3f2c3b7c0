#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Raw output for text printers (dot-matrix, label and receipt printers): the bytes reach the
// printer unchanged, with no driver in between. The destination is what the printer choice
// gives:
//   "<Arquivo>"          the text file named by fileName (then shown to the user by the caller)
//   a port name          looked up in the port map ("LPT1" -> "/dev/usb/lp0", "lp:balcao" ...)
//   "lp:<queue>"         a CUPS queue, sent as a raw job with `lp -d <queue> -o raw`
//   a system queue name  the same (case-insensitive match with the installed printers)
//   "/dev/..."           a device file (parallel or USB printer port)
//   another absolute path a file
// Anything else is refused (EInOutError), so output never lands in a stray file named after a
// Windows port.
//
// The program's one sink for text meant for printers and for text files of other systems: no
// second writer exists. Output is collected and delivered by Close(): a file appears complete or
// not at all, a queue gets one job. Text is composed (NFC) and then goes in Windows-1252 (a
// character outside it becomes '?'); WriteLine ends lines with CR LF. Failures raise EInOutError
// with the reason.
class TRawPrinter
{
public:
    static const QString FileDestination; // "<Arquivo>"

    enum class TTargetKind { File, Device, Queue };

    explicit TRawPrinter(const QString &destination, const QString &fileName = QString());
    ~TRawPrinter(); // output not delivered by Close() is discarded
    TRawPrinter(const TRawPrinter &) = delete;
    TRawPrinter &operator=(const TRawPrinter &) = delete;

    void Write(const QByteArray &bytes);
    void WriteText(const QString &text);
    void WriteLine(const QString &text = QString());
    void Close();

    // The bytes WriteText sends for `text`.
    static QByteArray Encode(const QString &text);

    bool IsFile() const { return kind_ == TTargetKind::File; }
    TTargetKind TargetKind() const { return kind_; }
    // File or device path, or queue name.
    QString Target() const { return target_; }
    QByteArray Data() const { return data_; }

    // Process-wide settings, made by the program from its configuration.
    // Port names (case-insensitive) and where each one goes (any destination form above).
    static void SetPortMap(const QHash<QString, QString> &map);
    static QHash<QString, QString> PortMap();
    // Program that queues raw jobs ("lp" by default) and how long it may take.
    static void SetQueueCommand(const QString &program);
    static void SetTimeout(int milliseconds);

private:
    void Resolve(const QString &destination, const QString &fileName, int depth);
    void SendToQueue();

    QString destination_;
    TTargetKind kind_ = TTargetKind::File;
    QString target_;
    QByteArray data_;
    bool closed_ = false;
};
