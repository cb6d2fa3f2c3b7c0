#pragma once

#include "shell/MenuDispatcher.h"

#include <QString>
#include <QStringList>

class TMainMenu;
class QWidget;

// The classic main menu: the program's pull-down menu bar (MainMenu1), shown by the main form
// when the company's conf.confmenu is not 1, and the handlers of its items, which the menu bar,
// the menu dispatcher and the main form's information panels run.
//
// A handler checks what the shell knows of the item (a stock count in progress, an order screen
// open while invoicing by loading is chosen) and then runs the opening its subsystem registered
// for the item (RegistraItemMenuClassico); an item nobody registered is a screen not built yet.

inline const QString MensagemContagemEstoque = QStringLiteral(
    "Esta tela não pode ser aberta!\r\nEnquanto estiver aberto o processo de contagem de estoque.");
inline const QString MensagemTelaPedidoAberta =
    QStringLiteral("Esta tela não pode ser aberta enquanto houver alguma tela de pedido aberta."
                   "\r\nFeche as telas de pedido e tente novamente.");

// True when the current company has an open full stock count (the order, invoicing, return,
// transfer and entry screens refuse to open meanwhile).
bool ContagemEstoqueTotalAberta();
// True when it has any open stock count, partial or full.
bool ContagemEstoqueAberta();
// True when an order screen (FormPV, FormPVAprov, FormPVvarejo, FormPVBalcao) is open.
bool TelaPedidoAberta();

// Runs the handler of the item (its component name, case ignored): the refusals first (shown as
// messages), then the opening registered for it, or the shell's own handler (closing the main
// form, the web sync page, the companion programs). Aberta when something was opened;
// Indisponivel when it was refused or is not available (the user was told); NaoEncontrada when
// the item has no handler.
TResultadoAbertura ExecutaItemMenuClassico(const QString &item);
// The refusals of the item alone: true when it may not open now (a stock count, an open order
// screen), the user having been told.
bool RecusaItemMenuClassico(const QString &item);
// The handler of the item without its refusals (the dispatcher ran them already).
TResultadoAbertura AbreItemMenuClassico(const QString &item);

// The component names of the classic menu's items that have a handler (the menu bar's and those
// a subsystem registered), in menu order.
QStringList ItensMenuClassicoComHandler();

// The component names of the items whose handler refuses during a full stock count.
QStringList ItensRecusadosContagemEstoque();

// Builds MainMenu1 under the parent: every top-level menu and item with its component name
// (objectName) and caption; items with a handler run ExecutaItemMenuClassico when chosen.
TMainMenu *CriaMenuClassico(QWidget *parent);
// Fills an empty menu bar with those menus and items; a bar that has items is left as it is.
// The main form fills its bar when it shows the classic menu, not under the tree menu.
void PreencheMenuClassico(TMainMenu *menu);
