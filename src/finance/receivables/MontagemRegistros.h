#pragma once

#include <QString>

class QGridLayout;
class QWidget;
class TDataSource;
class TDBEdit;

// Building blocks of the finance register screens (TFormTB, TFormTCxMV, TFormTBon, TFormTDvCh).

// A labelled data-aware edit on row `linha` of the grid: named, bound, its length limited
// (when above 0), upper case when `maiusculas`, with the focus colours unless `destaque` is off
// (a code edit, whose lookup takes its enter and exit).
TDBEdit *EditRegistro(QWidget *pai, QGridLayout *grade, int linha, const char *nome,
                      const QString &rotulo, TDataSource *fonte, const char *campo, int maximo,
                      bool maiusculas = true, bool destaque = true);
