#pragma once

#include "platform/ui/Label.h"

#include <QGridLayout>
#include <QString>
#include <QWidget>

// A control of a fiscal screen's parameter grid: named `nome`, in row `linha` of `grade` after
// its label `rotulo` (whose accelerator focuses it).
template <typename T>
T *ControleRotulado(QWidget *pai, QGridLayout *grade, int linha, const char *nome,
                    const char *rotulo)
{
    auto *c = new T(pai);
    c->SetName(QLatin1String(nome));
    auto *l = new TLabel(pai);
    l->SetCaption(QString::fromUtf8(rotulo));
    l->SetFocusControl(c);
    grade->addWidget(l, linha, 0);
    grade->addWidget(c, linha, 1);
    return c;
}

class TForm;

// The events every plain screen of the fiscal files shares: Enter moves to the next control,
// painting brings the auxiliary windows to the front, closing unregisters the screen and frees
// it.
void LigaEventosTelaArquivo(TForm *tela);
