#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A dialog came with no scripted answer (or not the one scripted).
ORV_DECLARE_EXCEPTION(EUnexpectedDialog, Exception)

// The scripted responder of tests: installs itself as the dialogs service while it lives.
// Answers are given in the order the dialogs will come; every dialog shown is recorded (kind,
// caption, text, answer). A dialog with no answer, or of another kind than the next answer,
// is a failure: it is recorded, reported to the failure handler (tests make it ADD_FAILURE)
// and raised as EUnexpectedDialog with the dialog's text, so nothing waits for a user. Answers
// left unused when the responder ends are reported too.
//
// Modal forms: the form is created and shown (without a modal loop), the scripted action runs
// on it (fill its edits, click its buttons) and its result is the modal result (or, when the
// action returns mrNone, the one the form set itself); then the form closes as after a modal
// loop (close query, close action). A form still without a result, or refusing to close, is a
// failure.
class TScriptedDialogs : public IDialogs
{
public:
    struct Record
    {
        QString Kind; // "mensagem", "pergunta", "abrir arquivo", "salvar arquivo", "pasta",
                      // "formulário"
        QString Caption;
        QString Text;
        QString Answer;
    };
    using TFormAction = std::function<TModalResult(TForm &form)>;

    TScriptedDialogs();
    ~TScriptedDialogs() override;
    TScriptedDialogs(const TScriptedDialogs &) = delete;
    TScriptedDialogs &operator=(const TScriptedDialogs &) = delete;

    // The next message box answers result; with expectedText, its text must contain it.
    TScriptedDialogs &Answer(TModalResult result, const QString &expectedText = QString());
    // The next input query: confirmed with value, or cancelled.
    TScriptedDialogs &AnswerInput(const QString &value);
    TScriptedDialogs &CancelInput();
    // The next file dialogs: the chosen files (empty: cancelled).
    TScriptedDialogs &AnswerOpenFile(const QStringList &files);
    TScriptedDialogs &AnswerSaveFile(const QString &fileName);
    TScriptedDialogs &AnswerFolder(const QString &folder);
    // The next modal form, matched by class name or component name (empty: any form).
    TScriptedDialogs &AnswerForm(const QString &formClassOrName, TModalResult result);
    TScriptedDialogs &AnswerForm(const QString &formClassOrName, TFormAction action);

    const QList<Record> &Records() const { return records_; }
    QStringList Shown() const; // the texts, in order
    QString LastShown() const;
    int PendingAnswers() const { return int(answers_.size()); }
    const QStringList &Failures() const { return failures_; }

    // Called with each failure text (before the exception is raised); when empty, the default
    // handler set for the whole test program is used.
    std::function<void(const QString &failure)> OnFailure;
    static void SetDefaultFailureHandler(std::function<void(const QString &failure)> handler);

    TModalResult MessageDlg(const QString &text, const QString &caption, TMsgDlgType type,
                            TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool OpenFile(const TFileDialogRequest &request, QStringList &files) override;
    bool SaveFile(const TFileDialogRequest &request, QString &fileName) override;
    bool SelectFolder(const QString &caption, QString &folder) override;
    TModalResult ExecuteModal(TForm &form) override;

private:
    struct Scripted
    {
        QString Kind;
        QString Match;
        TModalResult Result = mrNone;
        bool Confirmed = false;
        QStringList Values;
        TFormAction Action;
    };
    Scripted Take(const QString &kind, const QString &caption, const QString &text);
    void Fail(const QString &failure);

    QList<Scripted> answers_;
    QList<Record> records_;
    QStringList failures_;
    IDialogs *previous_ = nullptr;
};
