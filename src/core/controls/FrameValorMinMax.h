#pragma once

#include "platform/ui/Frame.h"

class TComboBox;
class TEdit;
class TLabel;

// A frame that builds a numeric range condition: "Maior ou igual a:", "Inferior ou igual a:"
// or "Entre:" a first and (for "Entre:") a second value.
class TFrameValorMinMax : public TFrame
{
    Q_OBJECT
public:
    explicit TFrameValorMinMax(QWidget *owner = nullptr);

    TComboBox *cbFlag;
    TEdit *EditVlIni;
    TLabel *Lblentre;
    TEdit *EditVlFim;

    // The second value and the "e" between them show only for "Entre:".
    void cbFlagChange(QObject *sender);
    // The first value is filled, or "Entre:" is chosen and the second one is.
    bool Preenchido() const;
    // The condition (with a leading " and ") on the column, the values read as real numbers
    // (tipo 0) or integers (tipo 1), 0 for a text that is not a number; '' when nothing is
    // filled. The column is the caller's own name, never typed text.
    void MontaFiltro(const QString &coluna, int tipo, QString &condicao) const;
};
