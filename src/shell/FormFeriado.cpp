/*
 * Edits the current row of QFeriado in a small dialog and saves or deletes it. The description is
 * bound to the row through a data control, while a typed year stays in EditAno until bbSalvarClick
 * checks it and writes it to the row's two year columns. Saving and removing both change the
 * dataset first and then call AplicaAtualizacoes; Resultado leaves its starting value of 2 only
 * after that call has returned. A failed save or removal closes the dialog too, so the caller has
 * to read Resultado to learn the outcome.
 */
#include "shell/FormFeriado.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "shell/DMFeriado.h"

#include <QApplication>
#include <QPushButton>

TFormFeriado::TFormFeriado(TDMFeriado *dm, QWidget *parent) : TForm(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FormFeriado"));
    SetCaption(QStringLiteral("Feriados [v17.12.16.01]"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Key preview lets the form see keys before the focused control does; the Escape and Enter
    // handling below depends on it.
    SetKeyPreview(true);
    SetClientSize(360, 176);

    LabelData = new TLabel(this);
    LabelData->SetName(QStringLiteral("LabelData"));
    LabelData->SetBounds(12, 8, 336, 28);
    LabelData->SetAlignment(taCenter);
    LabelData->Font().SetSize(14);
    LabelData->Font().SetStyle(fsBold);

    LabelDescricao = new TLabel(QStringLiteral("Descrição"), this);
    LabelDescricao->SetName(QStringLiteral("LabelDescricao"));
    LabelDescricao->SetBounds(12, 44, 120, 16);

    DBEditDescricao = new TDBEdit(this);
    DBEditDescricao->SetName(QStringLiteral("DBEditDescricao"));
    DBEditDescricao->SetBounds(12, 62, 336, 24);
    DBEditDescricao->SetDataSource(dm_->DsFeriado);
    DBEditDescricao->SetDataField(QStringLiteral("fer_desc"));
    LabelDescricao->SetFocusControl(DBEditDescricao);

    cbAno = new TCheckBox(QStringLiteral("Todos os anos"), this);
    cbAno->SetName(QStringLiteral("cbAno"));
    cbAno->SetBounds(12, 98, 120, 20);

    LabelAno = new TLabel(QStringLiteral("Ano"), this);
    LabelAno->SetName(QStringLiteral("LabelAno"));
    LabelAno->SetBounds(150, 100, 30, 16);

    EditAno = new TEdit(this);
    EditAno->SetName(QStringLiteral("EditAno"));
    EditAno->SetBounds(184, 96, 60, 24);
    EditAno->SetMaxLength(4);
    LabelAno->SetFocusControl(EditAno);

    bbSalvar = new TBitBtn(QStringLiteral("&Salvar"), this);
    bbSalvar->SetName(QStringLiteral("bbSalvar"));
    bbSalvar->SetBounds(12, 140, 100, 27);
    bbRemover = new TBitBtn(QStringLiteral("&Remover"), this);
    bbRemover->SetName(QStringLiteral("bbRemover"));
    bbRemover->SetBounds(130, 140, 100, 27);
    bbCancelar = new TBitBtn(QStringLiteral("&Cancelar"), this);
    bbCancelar->SetName(QStringLiteral("bbCancelar"));
    bbCancelar->SetBounds(248, 140, 100, 27);

    TCompCtrl::Cria(DBEditDescricao);
    TCompCtrl::Cria(EditAno);

    OnShow = [this](QObject *s) { FormShow(s); };
    OnKeyDown = [this](QObject *s, int &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [this](QObject *s, QChar &k) { FormKeyPress(s, k); };
    cbAno->OnClick = [this](QObject *s) { cbAnoClick(s); };
    EditAno->OnKeyPress = [this](QObject *s, QChar &k) { EditAnoKeyPress(s, k); };
    bbSalvar->OnClick = [this](QObject *s) { bbSalvarClick(s); };
    bbRemover->OnClick = [this](QObject *s) { bbRemoverClick(s); };
    bbCancelar->OnClick = [this](QObject *s) { bbCancelarClick(s); };
}

// The year box follows cbAno as it stands when the dialog is shown, so cbAno and EditAno have to
// be filled before that.
void TFormFeriado::FormShow(QObject *)
{
    // A row still being inserted has nothing stored to remove, so removal is offered only for a
    // row in edit.
    bbRemover->SetEnabled(dm_->QFeriado->State() == dsEdit);
    LabelAno->SetEnabled(!cbAno->Checked());
    EditAno->SetEnabled(!cbAno->Checked());
    SetActiveControl(DBEditDescricao);
}

void TFormFeriado::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        key = 0;
        Close();
    }
}

void TFormFeriado::FormKeyPress(QObject *, QChar &key)
{
    if (key != QChar(13))
        return;
    // A focused button takes its own Enter.
    if (qobject_cast<QPushButton *>(QApplication::focusWidget()))
        return;
    // The key is consumed so that the edit does not handle Enter as well; here Enter works like
    // Tab.
    key = QChar();
    SelectNext();
}

void TFormFeriado::EditAnoKeyPress(QObject *, QChar &key)
{
    FiltraTeclaNumerica(key);
    // A year has no decimals, so a comma left over by the numeric filter is dropped.
    if (key == QLatin1Char(','))
        key = QChar();
}

void TFormFeriado::cbAnoClick(QObject *)
{
    const bool todosAnos = cbAno->Checked();
    LabelAno->SetEnabled(!todosAnos);
    EditAno->SetEnabled(!todosAnos);
    if (todosAnos) {
        // Every year: no year stays behind to be saved.
        EditAno->Clear();
        TQuery &q = *dm_->QFeriado;
        // The field may be written only while the row is in edit or insert, hence the test of the
        // state.
        if (q.State() == dsEdit || q.State() == dsInsert)
            q.FieldByName(QStringLiteral("fer_ano_inteiro")).Clear();
    } else {
        // Going back to a single year proposes the current one, so the box does not start empty.
        EditAno->SetText(QString::number(Date().year()));
    }
}

void TFormFeriado::bbSalvarClick(QObject *)
{
    TQuery &q = *dm_->QFeriado;
    try {
        const QString texto = Trim(EditAno->Text());
        // An unchecked box with an empty year takes the else branch as well: the holiday is then
        // saved for every year.
        if (!cbAno->Checked() && !texto.isEmpty()) {
            bool ok = false;
            const int ano = texto.toInt(&ok);
            // The year is written back from the number, not from the text: "0999" is stored as 999
            // in both columns, while "0" or a text that is no number is refused.
            if (!ok || ano < 1 || ano > 9999)
                throw Exception(QStringLiteral("Informe um ano válido para o feriado"));
            q.FieldByName(QStringLiteral("fer_ano")).SetAsString(QString::number(ano));
            q.FieldByName(QStringLiteral("fer_ano_inteiro")).SetAsInteger(ano);
        } else {
            // Every year: the year column is NULL and the calendar reads it as 0.
            q.FieldByName(QStringLiteral("fer_ano")).Clear();
            q.FieldByName(QStringLiteral("fer_ano_inteiro")).SetAsInteger(0);
        }
        // Post has to come first, since AplicaAtualizacoes sends what was posted. An exception in
        // either one skips the next line and leaves Resultado at 2.
        q.Post();
        dm_->AplicaAtualizacoes();
        Resultado = 0;
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
    Close();
}

void TFormFeriado::bbRemoverClick(QObject *)
{
    TQuery &q = *dm_->QFeriado;
    const QString pergunta = QStringLiteral("Tem certeza que deseja excluir o feriado \"") +
                             q.FieldByName(QStringLiteral("fer_desc")).AsString() +
                             QStringLiteral("\"?");
    if (MostraMensagem(pergunta, MENS_CONFIRMACAO) != mrYes)
        return;

    // The key and the filter are read before Cancel and the lifting of the filter, which may move
    // the dataset to another row; Locate then finds the holiday again by its key.
    const Variant id = q.FieldByName(QStringLiteral("fer_id")).Value();
    const QString filtro = q.Filter();
    const bool filtrado = q.Filtered();
    try {
        // What was typed in the dialog goes with the row.
        q.Cancel();
        // With the filter off, Locate can reach the row even if the filter would hide it. If it is
        // not found, nothing is deleted and Resultado stays 2.
        q.SetFiltered(false);
        if (q.Locate(QStringLiteral("fer_id"), id)) {
            q.Delete();
            dm_->AplicaAtualizacoes();
            Resultado = 1;
        }
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
    // The filter is put back in a try of its own, so this also happens after a failed removal.
    try {
        q.SetFilter(filtro);
        q.SetFiltered(filtrado);
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
    Close();
}

void TFormFeriado::bbCancelarClick(QObject *)
{
    // Only closes: the row keeps its edit or insert state, and Resultado stays 2 for the caller to
    // act on.
    Close();
}
