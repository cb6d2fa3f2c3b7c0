#pragma once

#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TForm;
class TEventDispatcher;

// The application object of the original, beside the QApplication (which main() creates).
//
// Exceptions: an exception escaping an event handler run by a user action (a click, a key, a
// focus change, a timer, a form's show or close) does not end the program: it reaches
// HandleException, which passes it to OnException when one is installed (the handler installed
// last stays in force) or shows its message otherwise. EAbort is silent.
class TApplication : public QObject
{
    Q_OBJECT
public:
    static TApplication &Instance();

    std::function<void(QObject *Sender, const Exception &E)> OnException;

    // Call inside a catch block: routes the exception being handled (see above).
    void HandleException(QObject *sender);
    // The default presentation: the message (with a final full stop) in an error box.
    void ShowException(const Exception &e);

    void ProcessMessages();
    // Ends the message loop (modal forms return mrCancel); Terminated() tells it was asked.
    void Terminate();
    bool Terminated() const { return terminated_; }
    void ResetTerminated() { terminated_ = false; } // for tests

    QString Title() const;
    void SetTitle(const QString &title);

    // Flashes the window's taskbar button until the user activates it.
    void FlashTaskbar(QWidget *window);

    TForm *MainForm() const;
    void SetMainForm(TForm *form);
    TForm *ActiveForm() const;

    // Forms created by CreateForm are deleted at exit when still alive.
    void RegisterForm(TForm *form);

    TEventDispatcher &Dispatcher() { return *dispatcher_; }

private:
    TApplication();
    ~TApplication() override;
    static void Shutdown();

    TEventDispatcher *dispatcher_ = nullptr;
    QPointer<TForm> mainForm_;
    QList<QPointer<TForm>> forms_;
    bool terminated_ = false;
    bool handling_ = false;
};

TApplication &Application();

// Runs code raised by a user action: an exception goes to the application handler.
template <class F> void SafeCall(QObject *sender, F &&code)
{
    try {
        code();
    } catch (...) {
        Application().HandleException(sender);
    }
}

// A QApplication that also routes exceptions escaping any Qt event to the application handler
// (for code connected to Qt signals directly). main() creates this one.
class TApplicationHost : public QApplication
{
public:
    TApplicationHost(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The hourglass cursor while the object lives.
class THourglass
{
public:
    THourglass();
    ~THourglass();
    THourglass(const THourglass &) = delete;
    THourglass &operator=(const THourglass &) = delete;
};

void Beep();
