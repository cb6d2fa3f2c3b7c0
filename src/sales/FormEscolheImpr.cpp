/*
 * Builds a small modal dialog with two radio items and turns the picked one into a printer-kind
 * string. EscolheTipoImpressora creates it, runs it and reads the group only after mrOk, so any
 * other way out gives the caller's earlier value back.
 */
#include "sales/FormEscolheImpr.h"

#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"
#include "platform/ui/RadioGroup.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

TFormEscolheImpr::TFormEscolheImpr(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormEscolheImpr"));
    SetCaption(QStringLiteral("Escolha o Tipo de Impressora"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(280, 150);

    auto *coluna = new QVBoxLayout(this);
    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->SetName(QStringLiteral("RadioGroup1"));
    RadioGroup1->Items().Add(QStringLiteral("Impressora Matricial"));
    RadioGroup1->Items().Add(QStringLiteral("Impressora Jato de Tinta"));
    RadioGroup1->SetItemIndex(0);
    coluna->addWidget(RadioGroup1);

    auto *linha = new QHBoxLayout;
    linha->addStretch();
    Button1 = new TButton(QStringLiteral("OK"), this);
    Button1->SetName(QStringLiteral("Button1"));
    Button1->SetModalResult(mrOk);
    linha->addWidget(Button1);
    linha->addStretch();
    coluna->addLayout(linha);

    // Key preview hands keys to the form before the focused control, so a zeroed Enter doesn't go
    // on to press "OK".
    OnKeyDown = {this, &TFormEscolheImpr::FormKeyDown};
}

QString TFormEscolheImpr::TipoEscolhido() const
{
    // Every index but 1 gives "MATRICIAL", even -1 for no selection; EscolheTipoImpressora rules
    // such an index out before it calls this.
    return RadioGroup1->ItemIndex() == 1 ? QStringLiteral("JATO") : QStringLiteral("MATRICIAL");
}

void TFormEscolheImpr::FormKeyDown(QObject *, int &key, TShiftState)
{
    // Enter and Esc leave without a choice; only "OK" confirms.
    if (key == VK_RETURN || key == VK_ESCAPE) {
        key = 0;
        SetModalResult(mrCancel);
    }
}

QString EscolheTipoImpressora(const QString &atual, QWidget *parent)
{
    auto dialogo = std::make_unique<TFormEscolheImpr>(parent);
    if (dialogo->ShowModal() != mrOk)
        return atual;
    const int item = dialogo->RadioGroup1->ItemIndex();
    if (item != 0 && item != 1)
        return atual;
    return dialogo->TipoEscolhido();
}
