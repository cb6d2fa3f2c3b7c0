#pragma once

#include <QString>

#include <initializer_list>
#include <tuple>

class QGridLayout;
class QWidget;
class TDataSource;
class TDBGrid;
class TDBEdit;

// Building blocks of the finance register screens (TFormTB, TFormTCxMV, TFormTBon, TFormTDvCh).

// A labelled data-aware edit on row `linha` of the grid: named, bound, its length limited
// (when above 0), upper case when `maiusculas`, with the focus colours unless `destaque` is off
// (a code edit, whose lookup takes its enter and exit).
TDBEdit *EditRegistro(QWidget *pai, QGridLayout *grade, int linha, const char *nome,
                      const QString &rotulo, TDataSource *fonte, const char *campo, int maximo,
                      bool maiusculas = true, bool destaque = true);

// A read-only grid over `fonte`, named, with its columns (field, title, width).
TDBGrid *
GradeSomenteLeitura(QWidget *pai, const QString &nome, TDataSource *fonte,
                    std::initializer_list<std::tuple<const char *, const char *, int>> colunas);
