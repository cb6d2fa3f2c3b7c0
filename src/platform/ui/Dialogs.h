#pragma once

#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>

class TForm;

// Modal results, with the original's numbers.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400,
    mbClose = 0x800,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

TModalResult ModalResultOf(TMsgDlgBtn button);
QString ButtonCaption(TMsgDlgBtn button); // "&Sim", "&Não", "&OK" …
QString DialogCaption(TMsgDlgType type);  // "Aviso", "Erro", "Informação", "Confirmação"

struct TFileDialogRequest
{
    QString Title;
    QString Filter; // the original's form: "Texto (*.txt)|*.txt|Todos|*.*"
    QString InitialDir;
    QString FileName;
    QString DefaultExt; // added to a saved name without extension
    bool MultiSelect = false;
};

// Every message box, input query, file and folder dialog and modal form of the program goes
// through the installed dialogs service. The real one (Qt dialogs, real modal loops) is in
// force by default; tests install a scripted responder (TScriptedDialogs) so that no test ever
// waits on a modal loop.
class IDialogs
{
public:
    virtual ~IDialogs() = default;

    virtual TModalResult MessageDlg(const QString &text, const QString &caption, TMsgDlgType type,
                                    TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) = 0;
    // True when confirmed; value holds the initial text and receives the answer.
    virtual bool InputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    virtual bool OpenFile(const TFileDialogRequest &request, QStringList &files) = 0;
    virtual bool SaveFile(const TFileDialogRequest &request, QString &fileName) = 0;
    virtual bool SelectFolder(const QString &caption, QString &folder) = 0;
    // Shows the form modally and returns its modal result (TForm::ShowModal comes here).
    virtual TModalResult ExecuteModal(TForm &form) = 0;
};

// The service in force.
IDialogs &Dialogs();
// Installs a service (nullptr: the real one again) and returns the previous one.
IDialogs *InstallDialogs(IDialogs *dialogs);

// The real service on Qt dialogs.
class TQtDialogs : public IDialogs
{
public:
    TModalResult MessageDlg(const QString &text, const QString &caption, TMsgDlgType type,
                            TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool OpenFile(const TFileDialogRequest &request, QStringList &files) override;
    bool SaveFile(const TFileDialogRequest &request, QString &fileName) override;
    bool SelectFolder(const QString &caption, QString &folder) override;
    TModalResult ExecuteModal(TForm &form) override;

    // "Texto (*.txt)|*.txt|Todos|*.*" -> "Texto (*.txt);;Todos (*.*)".
    static QString QtFilter(const QString &filter);
};

// The original's routines, through the service.
TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext = 0);
TModalResult MessageDlg(const QString &text, const QString &caption, TMsgDlgType type,
                        TMsgDlgButtons buttons, TMsgDlgBtn defaultButton);
void ShowMessage(const QString &text);
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);
bool SelectDirectory(const QString &caption, QString &folder);

// File dialog components: set the properties, Execute(), read FileName/Files.
class TOpenDialog : public QObject
{
    Q_OBJECT
public:
    explicit TOpenDialog(QObject *owner = nullptr);

    QString Title;
    QString Filter;
    QString InitialDir;
    QString FileName;
    QString DefaultExt;
    bool MultiSelect = false;
    QStringList Files;

    virtual bool Execute();

protected:
    TFileDialogRequest Request() const;
};

class TSaveDialog : public TOpenDialog
{
    Q_OBJECT
public:
    explicit TSaveDialog(QObject *owner = nullptr);
    bool Execute() override;
};
