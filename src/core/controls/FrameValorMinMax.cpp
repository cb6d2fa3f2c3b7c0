/*
 * Turns a comparison choice and one or two typed values into a fragment of an SQL condition. The
 * item index of cbFlag drives both the display and the result: it decides whether the second edit
 * is shown, whether its text counts in Preenchido, and which operator MontaFiltro writes.
 */
#include "core/controls/FrameValorMinMax.h"

#include "core/controls/CompCtrl.h"
#include "core/text/ValoresSQL.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"

TFrameValorMinMax::TFrameValorMinMax(QWidget *owner) : TFrame(owner)
{
    SetName(QStringLiteral("FrameValorMinMax"));
    resize(306, 35);
    setMinimumSize(306, 35);

    cbFlag = new TComboBox(this);
    cbFlag->SetName(QStringLiteral("cbFlag"));
    cbFlag->SetStyle(csDropDownList);
    // The order matters: the positions 0, 1 and 2 are what the other methods test, so a new or
    // moved item must be matched there.
    cbFlag->Items().Assign({QStringLiteral("Maior ou igual a:"),
                            QStringLiteral("Inferior ou igual a:"), QStringLiteral("Entre:")});
    // Index 0 agrees with the second edit and its label being hidden below.
    cbFlag->SetItemIndex(0);
    cbFlag->SetBounds(4, 6, 120, 21);

    EditVlIni = new TEdit(this);
    EditVlIni->SetName(QStringLiteral("EditVlIni"));
    EditVlIni->SetBounds(130, 6, 72, 21);

    Lblentre = new TLabel(QStringLiteral("e"), this);
    Lblentre->SetName(QStringLiteral("Lblentre"));
    Lblentre->SetBounds(208, 9, 10, 15);
    Lblentre->SetVisible(false);

    EditVlFim = new TEdit(this);
    EditVlFim->SetName(QStringLiteral("EditVlFim"));
    EditVlFim->SetBounds(224, 6, 72, 21);
    EditVlFim->SetVisible(false);

    TCompCtrl::Cria(EditVlIni);
    TCompCtrl::Cria(EditVlFim);

    cbFlag->OnChange = [this](QObject *sender) { cbFlagChange(sender); };
}

void TFrameValorMinMax::cbFlagChange(QObject *)
{
    // Hiding the second edit keeps its text, but that text is read only at index 2, so a leftover
    // value does not affect the other choices.
    const bool entre = cbFlag->ItemIndex() == 2;
    EditVlFim->SetVisible(entre);
    Lblentre->SetVisible(entre);
}

bool TFrameValorMinMax::Preenchido() const
{
    if (!EditVlIni->Text().isEmpty())
        return true;
    return cbFlag->ItemIndex() == 2 && !EditVlFim->Text().isEmpty();
}

void TFrameValorMinMax::MontaFiltro(const QString &coluna, int tipo, QString &condicao) const
{
    // Cleared before the early return, so a condition from an earlier call does not remain in the
    // caller's string.
    condicao.clear();
    if (!Preenchido())
        return;
    // The text is parsed and formatted again, so a number and not the typed text goes into the
    // condition. Any tipo other than 0 takes the integer path.
    auto valor = [tipo](const QString &texto) {
        if (tipo == 0)
            return FormataValorSQL(StrToFloatDef(texto, 0));
        return IntToStr(StrToIntDef(texto, 0));
    };
    const QString primeiro = valor(EditVlIni->Text());
    switch (cbFlag->ItemIndex()) {
    case 0:
        condicao = QStringLiteral(" and ") + coluna + QStringLiteral(" >= ") + primeiro;
        break;
    case 1:
        condicao = QStringLiteral(" and ") + coluna + QStringLiteral(" <= ") + primeiro;
        break;
    case 2:
        // An empty first value counts as 0: with tipo 1, column "valor" and only 50 as the second
        // value, the result is " and valor between 0 and 50".
        condicao = QStringLiteral(" and ") + coluna + QStringLiteral(" between ") + primeiro +
                   QStringLiteral(" and ") + valor(EditVlFim->Text());
        break;
    default:
        break;
    }
}
