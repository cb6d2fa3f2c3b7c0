#pragma once

// The control builders the three files of the fiscal-printer utility screen share.

#include <QString>
#include <QStringList>

class QWidget;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TMemo;

namespace ecfutil {
TEdit *Edit(QWidget *pai, const char *nome, int largura = 0);
TLabel *Rotulo(QWidget *pai, const QString &texto);
// A drop-down list of the items, the first one chosen.
TComboBox *Combo(QWidget *pai, const char *nome, const QStringList &itens);
TComboBox *ComboMeses(QWidget *pai, const char *nome); // "Janeiro" to "Dezembro"
TMemo *Memo(QWidget *pai, const char *nome);           // read-only
TDateTimePicker *Data(QWidget *pai, const char *nome);
} // namespace ecfutil
