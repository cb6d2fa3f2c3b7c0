#pragma once

#include "platform/ui/Form.h"

#include <QString>

class TButton;
class TRadioGroup;

// "Escolha o Tipo de Impressora": asks the order and invoice screens' print buttons whether a
// dot-matrix or an inkjet printer is used. "OK" confirms the group's item ("Impressora
// Matricial", preselected, or "Impressora Jato de Tinta"); Enter and Esc close it without a
// choice. The answer goes back to the screen that opened it (EscolheTipoImpressora), never to
// another open screen.
class TFormEscolheImpr : public TForm
{
    Q_OBJECT
public:
    explicit TFormEscolheImpr(QWidget *parent = nullptr);

    TRadioGroup *RadioGroup1;
    TButton *Button1;

    // "MATRICIAL" for the first item, "JATO" for the second.
    QString TipoEscolhido() const;

private:
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
};

// Shows the dialog modally and gives the printer kind the caller keeps: the chosen one after
// "OK", `atual` (the caller's earlier choice, empty at first) otherwise.
QString EscolheTipoImpressora(const QString &atual, QWidget *parent = nullptr);
