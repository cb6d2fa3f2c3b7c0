#pragma once

#include <QString>

class QGridLayout;
class TEdit;
class TFormBase;
class TPanel;
class TSpeedButton;
class TToolBar;
class TToolButton;

// The frame the print-request screens share: the tool bar ("&Imprimir", help, exit), the title
// panel and the panel of code edits with its grid.
struct TQuadroPedidoImpressao
{
    TToolBar *Barra;
    TToolButton *Imprimir, *Ajuda, *Sair;
    TPanel *Titulo, *Painel;
    QGridLayout *Grade;
};
TQuadroPedidoImpressao CriaQuadroPedidoImpressao(TFormBase &form, const QString &dica,
                                                 const QString &titulo);
// A line of the grid: the label, the edit `nome` and, when asked, its list button "bbL" + the
// edit's name without "Edit".
void AdicionaLinhaCodigo(const TQuadroPedidoImpressao &quadro, int linha, const QString &rotulo,
                         const QString &nome, TEdit *&edit, TSpeedButton **botao);
