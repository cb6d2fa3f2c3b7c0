/*
 * Keeps the single application object that UI code reaches through Application(), and turns
 * exceptions from event handling into a callback or an error box. The object is built at the first
 * call, once a QApplication exists, and a Qt post routine destroys it together with the registered
 * forms. TApplicationHost::notify catches what escapes an event and calls HandleException from
 * inside the catch block, where the exception is still the current one. The wait cursor and the
 * replaceable beep stand apart from that state.
 */
#include "platform/ui/Application.h"
#include "platform/ui/BeepHandler.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/EventDispatcher.h"
#include "platform/ui/Form.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include <utility>

namespace {

TApplication *instance = nullptr;

} // namespace

TApplication &TApplication::Instance()
{
    if (!instance) {
        Q_ASSERT_X(qApp, "TApplication", "a QApplication must exist");
        instance = new TApplication();
        // Added once for each object created: Shutdown clears instance, so a later call builds a
        // new object and registers again.
        qAddPostRoutine(&TApplication::Shutdown);
    }
    return *instance;
}

TApplication &Application()
{
    return TApplication::Instance();
}

TApplication::TApplication()
{
    dispatcher_ = new TEventDispatcher(this);
}

TApplication::~TApplication() = default;

void TApplication::Shutdown()
{
    if (!instance)
        return;
    // Forms still alive at exit go before the QApplication does.
    const auto forms = instance->forms_;
    // Deleting one form may destroy another in the list; its QPointer is then null and the delete
    // does nothing.
    for (const QPointer<TForm> &form : forms)
        delete form.data();
    delete instance;
    instance = nullptr;
}

void TApplication::RegisterForm(TForm *form)
{
    // Entries whose form has been destroyed read as null; dropping them here keeps the list from
    // growing.
    forms_.removeAll(nullptr);
    forms_ << form;
}

void TApplication::HandleException(QObject *sender)
{
    // Null outside a catch block, in which case there is nothing to route.
    std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    try {
        std::rethrow_exception(current);
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        // An exception that arrives while another is being presented goes to stderr, so error
        // boxes can't pile up on each other.
        if (handling_) {
            std::fprintf(stderr, "Exceção durante o tratamento de outra: %s\n", e.what());
            return;
        }
        handling_ = true;
        try {
            if (OnException)
                OnException(sender, e);
            else
                ShowException(e);
        } catch (const std::exception &inner) {
            std::fprintf(stderr, "Exceção no tratamento de exceções: %s (original: %s)\n",
                         inner.what(), e.what());
        } catch (...) {
            std::fprintf(stderr, "Exceção no tratamento de exceções (original: %s)\n", e.what());
        }
        // Reached on failure too, as the inner catches let nothing out; otherwise later errors
        // would go only to stderr.
        handling_ = false;
    } catch (const std::exception &e) {
        try {
            // Rethrown as Exception so that the nested call finds it as the current exception and
            // takes the branch above, one level deep.
            throw Exception(QString::fromUtf8(e.what()));
        } catch (...) {
            HandleException(sender);
        }
    } catch (...) {
        try {
            throw Exception(QStringLiteral("Erro desconhecido."));
        } catch (...) {
            HandleException(sender);
        }
    }
}

void TApplication::ShowException(const Exception &e)
{
    QString message = e.Message();
    // Compares character codes: "Erro" becomes "Erro.", while a message ending in '.' or '!' stays
    // as it is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        message += QLatin1Char('.');
    Dialogs().MessageDlg(message, Title(), mtError, mbOK, mbOK);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate()
{
    // Set before quit, so code that resumes when the loop ends already finds Terminated() true.
    terminated_ = true;
    QCoreApplication::quit();
}

QString TApplication::Title() const
{
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

void TApplication::SetTitle(const QString &title)
{
    QGuiApplication::setApplicationDisplayName(title);
}

void TApplication::FlashTaskbar(QWidget *window)
{
    if (window)
        QApplication::alert(window->window(), 0);
}

TForm *TApplication::MainForm() const
{
    return mainForm_.data();
}

void TApplication::SetMainForm(TForm *form)
{
    mainForm_ = form;
}

TForm *TApplication::ActiveForm() const
{
    // Null when no window is active or the active one is not a TForm.
    return qobject_cast<TForm *>(QApplication::activeWindow());
}

// ---------------------------------------------------------------------------------------------

TApplicationHost::TApplicationHost(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplicationHost::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Application().HandleException(receiver);
        return false;
    }
}

THourglass::THourglass()
{
    // Qt stacks override cursors, so nested objects each remove one level and the wait cursor
    // stays until the outermost ends.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

THourglass::~THourglass()
{
    QGuiApplication::restoreOverrideCursor();
}

namespace {
std::function<void()> &BeepHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void Beep()
{
    if (BeepHandler())
        BeepHandler()();
    else
        QApplication::beep();
}

void SetBeepHandler(std::function<void()> handler)
{
    BeepHandler() = std::move(handler);
}
