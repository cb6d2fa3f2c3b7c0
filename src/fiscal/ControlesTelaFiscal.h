#pragma once

// What the screens of the fiscal files share: a labelled control in a row of the options' grid,
// the "..." button of the file's folder and the check of that folder.

#include <QGridLayout>
#include <QString>
#include <QStringList>

class QWidget;
class TBitBtn;
class TForm;
class TLabel;
class TPageControl;
class TRadioGroup;

// The label (its caption `rotulo`, its focus control the new one) in column 0 of row `linha`, a
// new control named `nome` in column 1; the label is handed back through `label` when asked.
template <typename T>
T *ControleRotulado(QWidget *pai, QGridLayout *grade, int linha, const char *nome,
                    const char *rotulo, TLabel **label = nullptr);

// A titled group of options `itens` in one row, named `nome`, the first chosen.
TRadioGroup *GrupoOpcoesFiscal(QWidget *pai, const char *nome, const QString &titulo,
                               const QStringList &itens);

// The page control "PageControl1" filling the screen's client area.
TPageControl *CriaPaginasTela(QWidget *cliente);

// The "..." button beside the folder edit (hint "Procurar Diretório"), named "bbLocal".
TBitBtn *CriaBotaoPasta(QWidget *pai);

// True when `pasta` names an existing folder; otherwise "Local Inexistente." as a warning,
// followed by a line break and the folder between double quotes with `nomeiaPasta`.
bool ConfirmaPastaArquivo(const QString &pasta, bool nomeiaPasta = false);

// The events every plain screen of the fiscal files shares: Enter moves to the next control,
// painting brings the auxiliary windows to the front, closing unregisters the screen and frees
// it.
void LigaEventosTelaArquivo(TForm *tela);

#include "platform/ui/Label.h"

template <typename T>
T *ControleRotulado(QWidget *pai, QGridLayout *grade, int linha, const char *nome,
                    const char *rotulo, TLabel **label)
{
    auto *c = new T(pai);
    c->SetName(QLatin1String(nome));
    auto *l = new TLabel(pai);
    l->SetCaption(QString::fromUtf8(rotulo));
    l->SetFocusControl(c);
    grade->addWidget(l, linha, 0);
    grade->addWidget(c, linha, 1);
    if (label)
        *label = l;
    return c;
}
