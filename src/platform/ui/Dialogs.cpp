/*
 * Routes message boxes, input queries and file and folder dialogs through one replaceable service,
 * and implements that service on Qt. The free functions and the dialog components call Dialogs(),
 * which yields the installed service or, when there is none, the static Qt one. Message boxes are
 * built from small mappings that give each button its caption, role and modal result. The file
 * dialog components pack their properties into a request and take the answer back only when it is
 * confirmed.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Returns the slot by reference so that InstallDialogs can assign to it. The slot does not own the
// service: whoever installs one must keep it alive until it is replaced.
IDialogs *&Installed()
{
    static IDialogs *installed = nullptr;
    return installed;
}

TQtDialogs &RealDialogs()
{
    static TQtDialogs real;
    return real;
}

// The order counts twice: message boxes add their buttons in it, and the short MessageDlg takes
// the first one present as default. For mbNo | mbYes that is mbYes.
constexpr TMsgDlgBtn kButtonOrder[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                       mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};

// The role only tells Qt how to treat and place the button; the result returned to the caller
// comes from ModalResultOf.
QMessageBox::ButtonRole RoleOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
    case mbYesToAll:
    case mbAll:
        return QMessageBox::YesRole;
    case mbNo:
    case mbNoToAll:
        return QMessageBox::NoRole;
    case mbOK:
        return QMessageBox::AcceptRole;
    case mbCancel:
    case mbAbort:
    case mbClose:
        return QMessageBox::RejectRole;
    case mbHelp:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::ActionRole;
    }
}

} // namespace

TModalResult ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbClose:
        return mrClose;
    // Help has no modal result of its own, so it gives the same mrNone as a value outside the
    // enum.
    case mbHelp:
        return mrNone;
    }
    return mrNone;
}

// The ampersand marks the access key. The yes and no variants use different letters (S, N, ã, d),
// so they can stand in one box without a clash.
QString ButtonCaption(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return QStringLiteral("&Sim");
    case mbNo:
        return QStringLiteral("&Não");
    case mbOK:
        return QStringLiteral("&OK");
    case mbCancel:
        return QStringLiteral("&Cancelar");
    case mbAbort:
        return QStringLiteral("&Abortar");
    case mbRetry:
        return QStringLiteral("&Repetir");
    case mbIgnore:
        return QStringLiteral("&Ignorar");
    case mbAll:
        return QStringLiteral("&Todos");
    case mbNoToAll:
        return QStringLiteral("N&ão para todos");
    case mbYesToAll:
        return QStringLiteral("Sim para to&dos");
    case mbHelp:
        return QStringLiteral("A&juda");
    case mbClose:
        return QStringLiteral("&Fechar");
    }
    return QString();
}

QString DialogCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Aviso");
    case mtError:
        return QStringLiteral("Erro");
    case mtInformation:
        return QStringLiteral("Informação");
    case mtConfirmation:
        return QStringLiteral("Confirmação");
    // A custom box has no caption of its own and falls through to the application's title.
    case mtCustom:
        break;
    }
    return Application().Title();
}

IDialogs &Dialogs()
{
    IDialogs *installed = Installed();
    return installed ? *installed : RealDialogs();
}

IDialogs *InstallDialogs(IDialogs *dialogs)
{
    // A null result means the Qt service was in force; passing the result back to InstallDialogs
    // restores the earlier state either way.
    IDialogs *previous = Installed();
    Installed() = dialogs;
    return previous;
}

// ---------------------------------------------------------------------------------------------

QString TQtDialogs::QtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are read in pairs, description then patterns; a last part without a partner is
    // dropped, so "A|*.a|B" gives just "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses, separated by spaces. "Imagens|*.png;*.jpg"
        // becomes "Imagens (*.png *.jpg)"; a description that already reads "Imagens
        // (*.png;*.jpg)" lacks the spaced form, so its parentheses are rewritten to the same
        // result.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(patterns);
        else if (!description.contains(patterns))
            description = description.left(description.indexOf(QLatin1Char('('))).trimmed() +
                          QStringLiteral(" (%1)").arg(patterns);
        entries << description;
    }
    // A filter without any bar forms no pair and is handed to Qt as it stands.
    if (entries.isEmpty() && !filter.isEmpty())
        entries << filter;
    return entries.join(QStringLiteral(";;"));
}

TModalResult TQtDialogs::MessageDlg(const QString &text, const QString &caption, TMsgDlgType type,
                                    TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption.isEmpty() ? DialogCaption(type) : caption);
    box.setText(text);
    switch (type) {
    case mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case mtConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case mtCustom:
        break;
    }
    // With custom buttons the return value of exec() is not a usable result, so the clicked button
    // is looked up here afterwards.
    QHash<QAbstractButton *, TModalResult> results;
    QAbstractButton *escape = nullptr;
    for (TMsgDlgBtn b : kButtonOrder) {
        if (!(buttons & b))
            continue;
        QPushButton *button = box.addButton(ButtonCaption(b), RoleOf(b));
        results.insert(button, ModalResultOf(b));
        if (b == defaultButton)
            box.setDefaultButton(button);
        // Cancel takes the Esc key whatever came before it; otherwise the first of No, OK and
        // Close in kButtonOrder does. Yes with No gives No, and adding Cancel moves it to Cancel.
        if (b == mbCancel || (!escape && (b == mbNo || b == mbOK || b == mbClose)))
            escape = button;
    }
    // An empty button set still gets an OK button, so the user has a way to answer.
    if (results.isEmpty())
        results.insert(box.addButton(ButtonCaption(mbOK), QMessageBox::AcceptRole), mrOk);
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    return results.value(box.clickedButton(), mrCancel);
}

bool TQtDialogs::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    // The caller's value is written only after acceptance, so a cancelled query leaves it
    // untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

bool TQtDialogs::OpenFile(const TFileDialogRequest &request, QStringList &files)
{
    QWidget *parent = QApplication::activeWindow();
    // An absolute FileName stands by itself; a relative one is joined to InitialDir.
    const QString start = request.FileName.isEmpty()
                              ? request.InitialDir
                              : QFileInfo(request.InitialDir, request.FileName).filePath();
    if (request.MultiSelect)
        files =
            QFileDialog::getOpenFileNames(parent, request.Title, start, QtFilter(request.Filter));
    else {
        const QString file =
            QFileDialog::getOpenFileName(parent, request.Title, start, QtFilter(request.Filter));
        // Qt returns an empty name on cancel; turning it into an empty list lets one test below
        // serve both modes.
        files = file.isEmpty() ? QStringList() : QStringList{file};
    }
    return !files.isEmpty();
}

bool TQtDialogs::SaveFile(const TFileDialogRequest &request, QString &fileName)
{
    const QString start = request.FileName.isEmpty()
                              ? request.InitialDir
                              : QFileInfo(request.InitialDir, request.FileName).filePath();
    QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), request.Title,
                                                  start, QtFilter(request.Filter));
    if (chosen.isEmpty())
        return false;
    // Only a name without a suffix is extended: "nota" with "txt" or ".txt" becomes "nota.txt",
    // while "rel.2" stays as it is.
    if (!request.DefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + QString(request.DefaultExt).remove(QLatin1Char('.'));
    fileName = chosen;
    return true;
}

bool TQtDialogs::SelectFolder(const QString &caption, QString &folder)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

TModalResult TQtDialogs::ExecuteModal(TForm &form)
{
    return form.ExecuteModalLoop();
}

// ---------------------------------------------------------------------------------------------

TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    // Stays mbOK when the set holds none of the known buttons.
    TMsgDlgBtn defaultButton = mbOK;
    for (TMsgDlgBtn b : kButtonOrder) {
        if (buttons & b) {
            defaultButton = b;
            break;
        }
    }
    return Dialogs().MessageDlg(text, DialogCaption(type), type, buttons, defaultButton);
}

TModalResult MessageDlg(const QString &text, const QString &caption, TMsgDlgType type,
                        TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    return Dialogs().MessageDlg(text, caption, type, buttons, defaultButton);
}

void ShowMessage(const QString &text)
{
    Dialogs().MessageDlg(text, Application().Title(), mtCustom, mbOK, mbOK);
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    return Dialogs().InputQuery(caption, prompt, value);
}

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    // The query works on a copy, so a cancel returns the default even if the service altered the
    // text.
    QString value = defaultValue;
    if (!Dialogs().InputQuery(caption, prompt, value))
        return defaultValue;
    return value;
}

bool SelectDirectory(const QString &caption, QString &folder)
{
    return Dialogs().SelectFolder(caption, folder);
}

TOpenDialog::TOpenDialog(QObject *owner) : QObject(owner) {}

TFileDialogRequest TOpenDialog::Request() const
{
    TFileDialogRequest request;
    request.Title = Title;
    request.Filter = Filter;
    request.InitialDir = InitialDir;
    request.FileName = FileName;
    request.DefaultExt = DefaultExt;
    request.MultiSelect = MultiSelect;
    return request;
}

bool TOpenDialog::Execute()
{
    // A local list receives the answer, so a cancel leaves Files and FileName as they were.
    QStringList files;
    if (!Dialogs().OpenFile(Request(), files))
        return false;
    Files = files;
    // The first file doubles as FileName; value(0) gives an empty string should a service confirm
    // with no files.
    FileName = files.value(0);
    return true;
}

TSaveDialog::TSaveDialog(QObject *owner) : TOpenDialog(owner) {}

bool TSaveDialog::Execute()
{
    QString fileName = FileName;
    if (!Dialogs().SaveFile(Request(), fileName))
        return false;
    FileName = fileName;
    // Files is set along with FileName, so callers can read either one after a save.
    Files = QStringList{fileName};
    return true;
}
