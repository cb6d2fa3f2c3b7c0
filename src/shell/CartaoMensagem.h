#pragma once

#include "platform/ui/Colors.h"

#include <QString>
#include <QStringList>

class QWidget;
class TForm;
class TImage;
class TLabel;
class TPanel;
class TScrollBox;

// Panels created at run time in the main form: rows stacked at the top of a container, columns
// at its left, a control filling the rest.
enum TAlinhamentoPainel { alTopo, alEsquerda, alCliente };

// Places the control in the container: alTopo below the controls already stacked at the top,
// alEsquerda after the columns already at the left, alCliente filling what is left.
void ColocaAlinhado(QWidget *container, QWidget *controle, TAlinhamentoPainel alinhamento);
inline void AcrescentaNoTopo(QWidget *container, QWidget *controle)
{
    ColocaAlinhado(container, controle, alTopo);
}

// Message cards of the main form. Every control of a card is named "panel_nao_repetivel_",
// "image_nao_repetivel_" or "label_nao_repetivel_" followed by a program-wide counter that grows
// by one with each control created.
int ContadorCartoes();

// A card: an icon column (the picture of the kind flags) and a text column with one row per text
// line, then one link row per pair of `links` (text, form key) opening that key. Height
// 14 × (lines − 1) + 1 + 8 × the elements of `links`, plus 30, when that is 10 or more; 40
// otherwise.
TPanel *CriarCartaoMensagem(TScrollBox *caixa, TForm *formPrincipal, int tipo,
                            const QStringList &links, const QStringList &linhas);
int AlturaCartaoMensagem(int linhas, int elementosLinks);

TPanel *CriarPainelCartao(QWidget *pai, int altura, int largura, TColor cor,
                          TAlinhamentoPainel alinhamento);
// The picture of the message image list (the component ImageListMensagens of the main form, else
// the one owned by the application's objects, as the main data module's): 2 for flag 8
// (information), else 1 for flag 4 (warning), else 0 for flag 128 (error), else none.
TImage *CriarImagemCartao(TForm *formPrincipal, TPanel *painel, int tipo, int largura);
// A label filling the panel; with a form key it is a link (blue, underlined, hand cursor) whose
// click opens the key through AbrirTelaPorMenuForm.
TLabel *CriarLabelCartao(TForm *formPrincipal, TPanel *painel, const QString &texto,
                         const QString &chave = QString());
