/*
 * Builds the scheduling dialog entirely in code and answers its caller straight from the controls,
 * so no separate copy of the result exists and the accessors need the dialog object to be alive.
 * Validation is split in two: BtnOKClick checks the date and the type before it sets the modal
 * result, while FormCloseQuery checks the note whenever the form asks whether it may close. An
 * accepted OK therefore still has to get past the note check.
 */
#include "crm/visitas/FrmAddVisita.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "crm/visitas/CodigosVisita.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TFrmAddVisita::TFrmAddVisita(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FrmAddVisita"));
    SetCaption(QStringLiteral("AGENDAMENTO DA PRÓXIMA VISITA"));
    SetPosition(poMainFormCenter);
    // Lets the form receive keys ahead of the focused control, which the OnKeyPress handler below
    // depends on.
    SetKeyPreview(true);
    resize(420, 300);
    auto *v = new QVBoxLayout(this);

    auto *linha = new QHBoxLayout;
    auto *rotulo = new TLabel(QStringLiteral("Data Para Próxima Visita:"), this);
    DataProVisita = new TDateTimePicker(this);
    DataProVisita->SetName(QStringLiteral("DataProVisita"));
    DataProVisita->SetFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    rotulo->setBuddy(DataProVisita);
    linha->addWidget(rotulo);
    linha->addWidget(DataProVisita, 1);
    v->addLayout(linha);

    GroupBoxTipo = new TGroupBox(this);
    GroupBoxTipo->SetName(QStringLiteral("GroupBoxTipo"));
    GroupBoxTipo->SetCaption(QStringLiteral("Tipo"));
    auto *tipo = new QVBoxLayout(GroupBoxTipo);
    ComboTipo = new TComboBox(GroupBoxTipo);
    ComboTipo->SetName(QStringLiteral("ComboTipo"));
    ComboTipo->SetStyle(csDropDownList);
    // Captions go in by table order, so the combo's index is also the index into
    // CodigosVisita::Tipo; Tipo() relies on that.
    for (const auto &c : CodigosVisita::Tipo)
        ComboTipo->Items().Add(c.Legenda);
    // Starts with nothing chosen, which BtnOKClick recognises by an index below zero.
    ComboTipo->SetItemIndex(-1);
    tipo->addWidget(ComboTipo);
    v->addWidget(GroupBoxTipo);

    GroupBoxObs = new TGroupBox(this);
    GroupBoxObs->SetName(QStringLiteral("GroupBoxObs"));
    GroupBoxObs->SetCaption(QStringLiteral("OBSERVAÇÃO"));
    auto *obs = new QVBoxLayout(GroupBoxObs);
    memoaddobs = new TMemo(GroupBoxObs);
    memoaddobs->SetName(QStringLiteral("memoaddobs"));
    memoaddobs->OnEnter = [](QObject *s) { DestacaControle(s); };
    memoaddobs->OnExit = [](QObject *s) { RestauraCorControle(s); };
    obs->addWidget(memoaddobs);
    v->addWidget(GroupBoxObs, 1);

    BtnOK = new TButton(this);
    BtnOK->SetName(QStringLiteral("BtnOK"));
    BtnOK->SetCaption(QStringLiteral("OK"));
    BtnOK->OnClick = {this, &TFrmAddVisita::BtnOKClick};
    v->addWidget(BtnOK, 0, Qt::AlignRight);

    OnKeyPress = [this](QObject *, QChar &key) { EnterComoTab(this, key); };
    OnCloseQuery = {this, &TFrmAddVisita::FormCloseQuery};
}

QDateTime TFrmAddVisita::DataHora() const
{
    return DataProVisita->DateTime();
}

QString TFrmAddVisita::Observacao() const
{
    return memoaddobs->Text();
}

QString TFrmAddVisita::Tipo() const
{
    return CodigosVisita::CodigoDe(CodigosVisita::Tipo, ComboTipo->ItemIndex());
}

void TFrmAddVisita::BtnOKClick(QObject *)
{
    // The time of day counts too: with the server at 14:30, a visit at 14:00 on the same day is
    // refused, while one at exactly 14:30 passes.
    if (DataHora() < DataHoraServidor()) {
        MostraMensagem(
            QStringLiteral("A Data da próxima visita não pode ser anterior a data atual."),
            MENS_ADVERTENCIA);
        return;
    }
    if (ComboTipo->ItemIndex() < 0) {
        MostraMensagem(QStringLiteral("Escolha o tipo da visita."), MENS_ADVERTENCIA);
        return;
    }
    SetModalResult(mrOk);
}

void TFrmAddVisita::FormCloseQuery(QObject *, bool &podeFechar)
{
    // A note made of spaces or line breaks counts as empty. With real text, podeFechar keeps the
    // value it came in with.
    if (!memoaddobs->Text().trimmed().isEmpty())
        return;
    podeFechar = false;
    MostraMensagem(QStringLiteral("Informe a Observação para o agendamento da visita."),
                   MENS_ADVERTENCIA);
}
