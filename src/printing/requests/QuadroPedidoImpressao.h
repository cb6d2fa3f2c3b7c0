#pragma once

#include <QList>
#include <QString>

#include <functional>

class QGridLayout;
class QWidget;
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

// The request screens' help topic (F1 and "A&juda").
inline constexpr int ContextoAjudaPedidoImpressao = 54;

// The standard lookup of a code edit that may also hold a list or a formula: on enter the code
// and the descriptions are remembered (RegistraCodigoEntrada), a change empties the
// descriptions (LimpaDescricoesCodigo); on exit, a plain number that differs from the one
// remembered is looked up (BuscaPorCodigo with `sqlCodigo`, the listing `sqlLista` when it is
// not found), the same number gets its descriptions back, and a list or formula is left for
// the print to check item by item.
void LigaLookupCodigo(TEdit *edit, const QList<QWidget *> &descricoes, TSpeedButton *botao,
                      std::function<QString()> sqlCodigo, std::function<QString()> sqlLista);
