#pragma once

#include "platform/ui/Control.h"

#include <QString>

class TForm;
class TTreeView;

// The tree menu of the main form: filling it with what a login may see, the search information
// panel, and opening the item chosen in the tree or in the recent-screens list.
//
// The routines work on the main form's components, found by name: PanelInfoPesquisa,
// Label_texto_da_pesquisa, Label_texto_erro_pesquisa (search panel); Panel_hist,
// Panel_hist_acesso, EditLimRotinas, Image_FeldorPequeno (recent screens, HistoricoAcesso.h).
// A component the form lacks is passed over.

// The main form that the routines fill, and the click handler of its recent-screen rows
// (executaClick). The main form registers itself when it is created.
void DefineFormPrincipalMenu(TForm *formPrincipal, TNotifyEvent executaClick);
TForm *FormPrincipalMenu();
TNotifyEvent ExecutaClickPrincipal();

// Rebuilds the tree for the login: group rows become top-level nodes (description without
// accents, upper case, image 1), items their children ("shortcut-description", image 3). With a
// search text only the matching items and their groups are listed, the tree is expanded and the
// search panel shown; without one the search panel is given height 0. The rows stay in the
// program's QMenu (MenuDados) for AbrirRotinaMenu.
void PesquisarMenu(const QString &login, TTreeView *arvore, const QString &textoPesquisa);

// Shows the search panel of the form with the text between double quotes: height 35, or 170
// with the text also in the error label when nothing was found.
void MostrarInfoPesquisa(TForm *formPrincipal, const QString &texto, bool naoEncontrado);
void MostrarInfoPesquisa(const QString &texto, bool naoEncontrado);

// Opens the item of the last tree built with exactly that description and shortcut. When it
// opened, the access is recorded and the recent-screens list rebuilt; a key that names nothing
// says "Tela não encontrada: " and the key; an item no longer in the rows does nothing. True when
// something was opened.
bool AbrirRotinaMenu(const QString &descricao, const QString &atalho);

// The text of a tree node or recent-screen hint split at its first "-": shortcut before it,
// description after it.
void SeparaTextoRotina(const QString &texto, QString &atalho, QString &descricao);

// The click on a recent-screen row (the main form's executaClick does this): rebuilds the tree
// with the current search text, then opens the row's item by the shortcut and description of
// the clicked control's hint.
void AbrirRotinaRecente(QObject *sender, TTreeView *arvore, const QString &textoPesquisa);
