#pragma once

#include <QString>

class QGridLayout;
class QWidget;
class TEdit;
class TSpeedButton;

// A code edit (80 wide), its list button (enabled) and its description in row `linha` of a grid
// layout, the label in the first column; each named as given.
void LinhaCodigoTela(QWidget *pai, QGridLayout *g, int linha, const QString &rotulo, TEdit *&codigo,
                     const char *nomeCodigo, TSpeedButton *&lista, const char *nomeLista,
                     TEdit *&descricao, const char *nomeDescricao);
