/*
 * Stands in for the real dialogs with a queue of scripted answers filled beforehand. The Answer
 * methods append to answers_; each dialog call then records its texts, checks that the front
 * answer suits it, takes that answer off the queue and hands its values to the caller. Message,
 * input, file and folder dialogs share Take for this, while ExecuteModal goes through the same
 * steps itself because forms are matched by name. A mismatch ends in Fail, which throws and leaves
 * the answer queued, so the destructor lists it as unused too.
 */
#include "platform/ui/ScriptedDialogs.h"

#include "platform/ui/Form.h"

namespace {

// Returns a reference to one handler shared by the whole process, so the same function serves to
// set it and to call it. Being a local static, it is built on first use and can be set even from
// another file's static initialiser.
std::function<void(const QString &)> &DefaultFailureHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

// These words are both the keys compared to pair a dialog with its answer and the text printed in
// failures, so changing one changes the messages as well.
const QString kMessage = QStringLiteral("mensagem");
const QString kInput = QStringLiteral("pergunta");
const QString kOpen = QStringLiteral("abrir arquivo");
const QString kSave = QStringLiteral("salvar arquivo");
const QString kFolder = QStringLiteral("pasta");
const QString kForm = QStringLiteral("formulário");

} // namespace

TScriptedDialogs::TScriptedDialogs()
{
    // Keeps the service that was active so the destructor can put it back; nested responders must
    // therefore be destroyed in reverse order.
    previous_ = InstallDialogs(this);
}

TScriptedDialogs::~TScriptedDialogs()
{
    InstallDialogs(previous_);
    if (!answers_.isEmpty()) {
        QStringList unused;
        // Builds one entry per leftover answer, with its expected text when it has one: a message
        // awaiting Salvar and an input query give: mensagem "Salvar", pergunta.
        for (const Scripted &answer : std::as_const(answers_))
            unused << answer.Kind + (answer.Match.isEmpty()
                                         ? QString()
                                         : QStringLiteral(" \"%1\"").arg(answer.Match));
        const QString failure =
            QStringLiteral("Respostas programadas não usadas: %1.").arg(unused.join(", "));
        // Repeats the reporting part of Fail without its throw, because an exception leaving a
        // destructor ends the program. For the same reason the handler must not throw here.
        failures_ << failure;
        if (OnFailure)
            OnFailure(failure);
        else if (DefaultFailureHandler())
            DefaultFailureHandler()(failure);
    }
}

void TScriptedDialogs::SetDefaultFailureHandler(std::function<void(const QString &)> handler)
{
    DefaultFailureHandler() = std::move(handler);
}

TScriptedDialogs &TScriptedDialogs::Answer(TModalResult result, const QString &expectedText)
{
    Scripted answer;
    answer.Kind = kMessage;
    answer.Match = expectedText;
    answer.Result = result;
    answers_ << answer;
    return *this;
}

TScriptedDialogs &TScriptedDialogs::AnswerInput(const QString &value)
{
    Scripted answer;
    answer.Kind = kInput;
    // Confirmed is set even for an empty value, so an empty string is a real answer here, unlike
    // in the file and folder answers; cancelling needs CancelInput.
    answer.Confirmed = true;
    answer.Values = QStringList{value};
    answers_ << answer;
    return *this;
}

TScriptedDialogs &TScriptedDialogs::CancelInput()
{
    Scripted answer;
    answer.Kind = kInput;
    answers_ << answer;
    return *this;
}

TScriptedDialogs &TScriptedDialogs::AnswerOpenFile(const QStringList &files)
{
    Scripted answer;
    answer.Kind = kOpen;
    answer.Values = files;
    answer.Confirmed = !files.isEmpty();
    answers_ << answer;
    return *this;
}

TScriptedDialogs &TScriptedDialogs::AnswerSaveFile(const QString &fileName)
{
    Scripted answer;
    answer.Kind = kSave;
    answer.Values = QStringList{fileName};
    answer.Confirmed = !fileName.isEmpty();
    answers_ << answer;
    return *this;
}

TScriptedDialogs &TScriptedDialogs::AnswerFolder(const QString &folder)
{
    Scripted answer;
    answer.Kind = kFolder;
    answer.Values = QStringList{folder};
    answer.Confirmed = !folder.isEmpty();
    answers_ << answer;
    return *this;
}

TScriptedDialogs &TScriptedDialogs::AnswerForm(const QString &formClassOrName, TModalResult result)
{
    Scripted answer;
    answer.Kind = kForm;
    answer.Match = formClassOrName;
    answer.Result = result;
    answers_ << answer;
    return *this;
}

TScriptedDialogs &TScriptedDialogs::AnswerForm(const QString &formClassOrName, TFormAction action)
{
    Scripted answer;
    answer.Kind = kForm;
    answer.Match = formClassOrName;
    // With an action set, ExecuteModal ignores Result, which keeps its default mrNone.
    answer.Action = std::move(action);
    answers_ << answer;
    return *this;
}

QStringList TScriptedDialogs::Shown() const
{
    QStringList texts;
    for (const Record &record : records_)
        texts << record.Text;
    return texts;
}

QString TScriptedDialogs::LastShown() const
{
    return records_.isEmpty() ? QString() : records_.back().Text;
}

// Never returns normally. Callers count on the throw: it is what stops them from reading the front
// of an empty queue or using an answer of the wrong kind.
void TScriptedDialogs::Fail(const QString &failure)
{
    failures_ << failure;
    if (OnFailure)
        OnFailure(failure);
    else if (DefaultFailureHandler())
        DefaultFailureHandler()(failure);
    throw EUnexpectedDialog(failure);
}

TScriptedDialogs::Scripted TScriptedDialogs::Take(const QString &kind, const QString &caption,
                                                  const QString &text)
{
    // Recorded before any check, so a dialog that fails still appears in Records() and Shown(),
    // with an empty Answer.
    records_ << Record{kind, caption, text, QString()};
    const QString shown =
        QStringLiteral("%1 \"%2\"%3")
            .arg(kind, text, caption.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(caption));
    if (answers_.isEmpty())
        Fail(QStringLiteral("Diálogo inesperado: %1 sem resposta programada.").arg(shown));
    const Scripted &next = answers_.front();
    if (next.Kind != kind)
        Fail(QStringLiteral("Diálogo inesperado: %1; a próxima resposta programada é para %2.")
                 .arg(shown, next.Kind));
    // Only messages have their text checked, by a case-sensitive search for the expected part; an
    // empty Match accepts any text.
    if (kind == kMessage && !next.Match.isEmpty() && !text.contains(next.Match))
        Fail(QStringLiteral("Diálogo inesperado: %1; esperava-se um texto com \"%2\".")
                 .arg(shown, next.Match));
    return answers_.takeFirst();
}

TModalResult TScriptedDialogs::MessageDlg(const QString &text, const QString &caption, TMsgDlgType,
                                          TMsgDlgButtons, TMsgDlgBtn)
{
    const Scripted answer = Take(kMessage, caption, text);
    // Take has just appended this dialog's record, so the last one is the one to complete.
    records_.back().Answer = QString::number(answer.Result);
    return answer.Result;
}

bool TScriptedDialogs::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    const Scripted answer = Take(kInput, caption, prompt);
    records_.back().Answer =
        answer.Confirmed ? answer.Values.value(0) : QStringLiteral("(cancelado)");
    if (!answer.Confirmed)
        return false;
    value = answer.Values.value(0);
    return true;
}

bool TScriptedDialogs::OpenFile(const TFileDialogRequest &request, QStringList &files)
{
    // A file dialog has no message, so its filter is recorded as the text; SaveFile records the
    // proposed file name and SelectFolder the starting folder.
    const Scripted answer = Take(kOpen, request.Title, request.Filter);
    records_.back().Answer = answer.Values.join(QLatin1Char(';'));
    // On cancel the caller's list keeps what it held before.
    if (!answer.Confirmed)
        return false;
    files = answer.Values;
    return true;
}

bool TScriptedDialogs::SaveFile(const TFileDialogRequest &request, QString &fileName)
{
    const Scripted answer = Take(kSave, request.Title, request.FileName);
    records_.back().Answer = answer.Values.value(0);
    if (!answer.Confirmed)
        return false;
    fileName = answer.Values.value(0);
    return true;
}

bool TScriptedDialogs::SelectFolder(const QString &caption, QString &folder)
{
    const Scripted answer = Take(kFolder, caption, folder);
    records_.back().Answer = answer.Values.value(0);
    if (!answer.Confirmed)
        return false;
    folder = answer.Values.value(0);
    return true;
}

TModalResult TScriptedDialogs::ExecuteModal(TForm &form)
{
    form.DoCreate();
    const QString caption = form.ClassName();
    const QString text = form.DialogText();
    // For forms the record's Caption holds the class name, the same string an answer may be
    // matched against.
    records_ << Record{kForm, caption, text, QString()};
    const QString shown = QStringLiteral("%1 %2 \"%3\"").arg(kForm, caption, text);
    if (answers_.isEmpty())
        Fail(QStringLiteral("Diálogo inesperado: %1 sem resposta programada.").arg(shown));
    const Scripted &next = answers_.front();
    if (next.Kind != kForm)
        Fail(QStringLiteral("Diálogo inesperado: %1; a próxima resposta programada é para %2.")
                 .arg(shown, next.Kind));
    // The class name must match exactly, the component name in any letter case: for a form named
    // FrmLogin, frmlogin is accepted.
    if (!next.Match.isEmpty() && next.Match != caption &&
        next.Match.compare(form.objectName(), Qt::CaseInsensitive) != 0)
        Fail(QStringLiteral("Diálogo inesperado: %1; esperava-se o formulário %2.")
                 .arg(shown, next.Match));
    // Taken off the queue before the action runs, so dialogs that the action opens use the answers
    // scripted after this one.
    const Scripted answer = answers_.takeFirst();

    form.BeginModalState();
    TModalResult result = answer.Action ? answer.Action(form) : answer.Result;
    // mrNone from the action leaves alone the result the form may have set itself, for instance
    // through a clicked button; any other value replaces it.
    if (result != mrNone)
        form.SetModalResult(result);
    result = form.ModalResult();
    records_.back().Answer = QString::number(result);
    if (result == mrNone) {
        // Leaves the modal state as a cancelled form before failing, since the throw would
        // otherwise skip EndModalState.
        form.SetModalResult(mrCancel);
        form.EndModalState();
        Fail(QStringLiteral("O formulário %1 ficou sem resultado modal após a ação programada.")
                 .arg(caption));
    }
    if (!form.EndModalState())
        Fail(QStringLiteral("O formulário %1 recusou o fechamento com o resultado %2.")
                 .arg(caption)
                 .arg(result));
    return result;
}
