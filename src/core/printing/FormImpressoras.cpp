/*
 * Builds the printer dialog in code and wraps it in free functions that hand the choice back to
 * callers. FormCreate fills the combo box and ListPorta in step, so an item's index is also the
 * key to its port, both for the label and when OK is pressed. The port is settled only by OK or
 * Cancelar; changing the selection touches nothing but the label. The Variant form of
 * EscolheImpressora shows the dialog, and the other two functions call it and unpack its array, so
 * they depend on the position of each element in it.
 */
#include "core/printing/FormImpressoras.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/RegistroForms.h"
#include "core/printing/AvisosImpressao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/print/Printers.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/Strings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include <memory>

namespace {

// Takes the place of a port when the output goes to a file. Because it is not empty, it passes the
// check in Button2Click even with no printer selected.
const QString kPortaArquivo = QStringLiteral("<Arquivo>");
const QString kRotuloPorta = QStringLiteral("Porta :");

} // namespace

// A QPointer becomes null by itself when the form is destroyed, so no destructor has to reset it.
QPointer<TFormImpressoras> FormImpressoras;

TFormImpressoras::TFormImpressoras(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormImpressoras"));
    FormImpressoras = this;
    // The lambda reads the global pointer at each call instead of capturing this, so it yields
    // null, not a dangling pointer, once the dialog is gone.
    DefineJanelaAuxiliar(TJanelaAuxiliar::FormImpressoras,
                         []() -> TForm * { return FormImpressoras.data(); });
    SetCaption(QStringLiteral("Imprimir"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);

    auto *layout = new QVBoxLayout(this);
    PanelMensagem = new TPanel(this);
    PanelMensagem->setObjectName(QStringLiteral("PanelMensagem"));
    PanelMensagem->setMinimumHeight(32);
    layout->addWidget(PanelMensagem);

    auto *grade = new QGridLayout;
    auto *labelImpressora = new TLabel(QStringLiteral("Impressora"), this);
    labelImpressora->setObjectName(QStringLiteral("LabelImpressora"));
    ComboBox1 = new TComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->SetStyle(csDropDownList);
    ComboBox1->setMinimumWidth(320);
    Button1 = new TButton(QStringLiteral("Pr&opriedades..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    LabelPorta = new TLabel(kRotuloPorta, this);
    LabelPorta->setObjectName(QStringLiteral("LabelPorta"));
    LabelCopias = new TLabel(QStringLiteral("Número de cópias"), this);
    LabelCopias->setObjectName(QStringLiteral("LabelCopias"));
    SpinEdit1 = new TSpinEdit(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->SetMinValue(1);
    SpinEdit1->SetMaxValue(999);
    SpinEdit1->SetValue(1);
    LabelCopias->SetFocusControl(SpinEdit1);
    CheckArq = new TCheckBox(QStringLiteral("Imprimir em Arquivo"), this);
    CheckArq->setObjectName(QStringLiteral("CheckArq"));
    grade->addWidget(labelImpressora, 0, 0);
    grade->addWidget(ComboBox1, 0, 1);
    grade->addWidget(Button1, 0, 2);
    grade->addWidget(LabelPorta, 1, 1, 1, 2);
    grade->addWidget(LabelCopias, 2, 0);
    grade->addWidget(SpinEdit1, 2, 1, Qt::AlignLeft);
    grade->addWidget(CheckArq, 3, 1, 1, 2);
    layout->addLayout(grade);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    // No modal result is set on this button, unlike Cancelar: Button2Click sets mrOk itself once
    // it has a port, which is what lets it refuse and leave the dialog open.
    Button2 = new TButton(QStringLiteral("OK"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->SetDefault(true);
    Button3 = new TButton(QStringLiteral("Cancelar"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->SetCancel(true);
    Button3->SetModalResult(mrCancel);
    botoes->addWidget(Button2);
    botoes->addWidget(Button3);
    layout->addLayout(botoes);

    // Printer and dialog are local to the call, so whatever is set there is gone when the lambda
    // returns.
    AbrePropriedades = [](QWidget *pai) {
        QPrinter printer;
        QPrintDialog dialogo(&printer, pai);
        dialogo.exec();
    };

    OnCreate = [this](QObject *sender) { FormCreate(sender); };
    ComboBox1->OnChange = [this](QObject *sender) { ComboBox1Change(sender); };
    Button1->OnClick = [this](QObject *sender) { Button1Click(sender); };
    Button2->OnClick = [this](QObject *sender) { Button2Click(sender); };
    Button3->OnClick = [this](QObject *sender) { Button3Click(sender); };
}

int TFormImpressoras::Copias() const
{
    return SpinEdit1->Value();
}

// Each item added to the combo box is paired with one port appended to ListPorta; an unpaired
// entry would shift the later ports onto the wrong printers. With two registered printers and one
// system queue, the queue is at index 2 in both. Both lists are emptied first, so a second run
// does not duplicate them.
void TFormImpressoras::FormCreate(QObject *)
{
    ComboBox1->Clear();
    ListPorta.clear();
    std::unique_ptr<TQuery> impressoras =
        AbreConsultaSQL(QStringLiteral("select * from impressora order by impr_nome"));
    for (impressoras->First(); !impressoras->Eof(); impressoras->Next()) {
        ComboBox1->Items().Add(QStringLiteral("   ") +
                               impressoras->FieldByName(QStringLiteral("impr_nome")).AsString());
        // Trimming turns a port made only of blanks into an empty one, which OK then refuses.
        ListPorta << impressoras->FieldByName(QStringLiteral("impr_porta")).AsString().trimmed();
    }
    for (const TSystemPrinter &impressora : SystemPrinters()) {
        ComboBox1->Items().Add(QStringLiteral("   ") + impressora.Name);
        ListPorta << impressora.Name;
    }
    // Nothing is selected at the start, so the user has to pick a printer or tick the file box
    // before OK is accepted.
    ComboBox1->SetItemIndex(-1);
}

void TFormImpressoras::ComboBox1Change(QObject *)
{
    const int indice = ComboBox1->ItemIndex();
    // value() returns an empty string for an index outside the list, so with no selection (-1) the
    // label shows just its prefix.
    LabelPorta->SetCaption(kRotuloPorta + ListPorta.value(indice));
}

void TFormImpressoras::Button1Click(QObject *)
{
    if (AbrePropriedades)
        AbrePropriedades(this);
}

void TFormImpressoras::Button2Click(QObject *)
{
    // The check box takes precedence over the combo box. Without it, an index of -1 gives an empty
    // port and leads to the message below.
    porta_ = CheckArq->Checked() ? kPortaArquivo : ListPorta.value(ComboBox1->ItemIndex());
    if (porta_.isEmpty()) {
        MostraInformacao(QStringLiteral("Escolha a impressora."));
        return;
    }
    SetModalResult(mrOk);
}

void TFormImpressoras::Button3Click(QObject *)
{
    // Leaves Porta() empty after a cancel; the closing itself comes from the button's mrCancel.
    porta_.clear();
}

void EscolheImpressora(const QString &, const QString &mensagem, Variant &saida)
{
    std::unique_ptr<TFormImpressoras> form(CreateForm<TFormImpressoras>());
    form->PanelMensagem->SetCaption(mensagem);
    // The port and copies are read after the dialog closes but while the unique_ptr still holds
    // the form. The two zeros keep the copies at index 3, where the overload below looks for them.
    if (form->ShowModal() == mrOk)
        saida =
            VarArrayOf({Variant(form->Porta()), Variant(0), Variant(0), Variant(form->Copias())});
    else
        saida = Variant();
}

void EscolhePortaImpressora(QString &porta)
{
    Variant saida;
    EscolheImpressora(QString(), QString(), saida);
    // The caller's string is overwritten in both cases, so a cancel loses the port it held before.
    porta = saida.IsArray() ? saida[0].AsString() : QString();
}

bool EscolheImpressora(TImpressoraEscolhida &escolha, const QString &mensagem)
{
    Variant saida;
    EscolheImpressora(QString(), mensagem, saida);
    // On this path escolha is left as the caller passed it.
    if (!saida.IsArray() || saida.ArrayLength() == 0 || saida[0].AsString().trimmed().isEmpty())
        return false;
    escolha.Porta = saida[0].AsString().trimmed();
    // An array of ["LPT1", 0, 0, 3] gives three copies; a count of 0, or an array without a fourth
    // element, gives one.
    escolha.Copias = saida.ArrayLength() > 3 ? qMax(1, saida[3].AsInteger()) : 1;
    return true;
}
