#pragma once

// The control builders the files of the fiscal-printer utility screen share, and the printer's
// library calls they and the coupon cancellation screen make.

#include <QString>
#include <QStringList>
#include <functional>

class FiscalPrinter;
class QWidget;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TMemo;

namespace ecfutil {
TEdit *Edit(QWidget *pai, const char *nome, int largura = 0);
TEdit *CaixaLeitura(QWidget *pai, const char *nome); // read-only
TLabel *Rotulo(QWidget *pai, const QString &texto);
// A drop-down list of the items, the first one chosen.
TComboBox *Combo(QWidget *pai, const char *nome, const QStringList &itens);
TComboBox *ComboMeses(QWidget *pai, const char *nome); // "Janeiro" to "Dezembro"
TMemo *Memo(QWidget *pai, const char *nome);           // read-only
TDateTimePicker *Data(QWidget *pai, const char *nome);
// A call of the printer's library: the library opens the port by itself; our device wants it
// open first. The code of the opening when it fails, else the command's.
int ChamadaBiblioteca(FiscalPrinter &ecf, const std::function<int()> &chamada);
} // namespace ecfutil
