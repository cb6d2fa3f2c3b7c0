#pragma once

#include "platform/ui/Control.h"

#include <QList>
#include <QListWidget>
#include <QObject>
#include <QString>

class TTreeNode;
class TTreeView;

// The rights tree of a login: one top node per menu group, one child per menu item or custom
// report, each child with an entry of the rights list (its form key and the alter, insert and
// delete flags the login holds or will hold there). A node is marked when its image index and
// selected index are 1, unmarked when both are 0.
//
// The user screen keeps the tree, the rights list and the check list "Alterar", "Incluir",
// "Excluir" whose ticked rights marking writes into the entries. The tree routines below work on
// any tree; on a tree bound to a rights list (DefineListaMenusArvore) they also write the ticked
// rights into the entries.

// The check list of the three rights, in this order: 0 "Alterar", 1 "Incluir", 2 "Excluir".
// OnClick runs when the user ticks or unticks an item (not when code sets it).
class TCheckListPrivilegios : public TQtControl<QListWidget>
{
    Q_OBJECT
public:
    explicit TCheckListPrivilegios(QWidget *parent = nullptr);

    int Count() const { return count(); }
    bool Checked(int indice) const;
    void SetChecked(int indice, bool marcado);
    // Ticks the three after "S"/"N" texts.
    void DefineMarcas(const QString &priva, const QString &privi, const QString &prive);
    // The three ticks as "S"/"N".
    QString TextoMarca(int indice) const;

    TColor DefaultColor() const override { return clWindow; }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole ForegroundRole() const override { return QPalette::Text; }

private:
    bool definindo_ = false;
};

// One entry of the rights list.
struct NoMenu
{
    QString Form;  // form key
    int Chave = 0; // index of the tree node (the row of the statement the tree came from)
    QString Login; // login the tree was built for
    QString Priva; // "S"/"N": may alter
    QString Privi; // "S"/"N": may insert
    QString Prive; // "S"/"N": may delete
};

// The rights list of a rights tree and the check list whose ticks marking writes into it.
class TListaMenus : public QObject
{
    Q_OBJECT
public:
    explicit TListaMenus(QObject *parent = nullptr) : QObject(parent) {}

    QList<NoMenu> Itens;
    TCheckListPrivilegios *CheckList = nullptr;

    // The first entry with that key; null when none.
    NoMenu *Procura(int chave);
    // The entry of a node (by the index kept in its data); null for group nodes.
    NoMenu *EntradaDoNo(const TTreeNode *no);
};

// Binds a tree to its rights list (null unbinds).
void DefineListaMenusArvore(TTreeView *arvore, TListaMenus *lista);
TListaMenus *ListaMenusArvore(const TTreeView *arvore);

bool NoMarcado(const TTreeNode *no);
void MarcaNo(TTreeNode *no, bool marcado);

// Marks the node and its whole branch; on a tree with a rights list every item of the branch
// takes the ticked rights. A node already marked is left as it is.
void MarcaNoEDescendentes(TTreeNode *no);
// Marks the unmarked ancestors from the parent up; stops at the first one already marked and
// returns it (null when it reached the top).
TTreeNode *MarcaAscendentes(TTreeNode *no);
// Unmarks a marked node and every marked node below it.
void DesmarcaRamo(TTreeNode *no);
// Unmarks the ancestors left without any marked child, from the parent up.
void DesmarcaAncestrais(TTreeNode *no);
// Writes the ticked rights into the entry of the node and of every item below it.
void AplicaPrivilegiosRamo(TTreeNode *no);
// Writes the ticks of the check list into the first entry with that key.
void GravaPrivilegiosNoMenu(TListaMenus &lista, int chave, const TCheckListPrivilegios &checkList);
// Empties the rights list.
void LiberaListaMenus(TListaMenus &lista);

// Empties the tree and the list and builds the rights tree of the login: every active menu
// group and item, the synthetic group "Relatórios Personalizados" (when some custom report has
// no group) and every custom report, ordered by group and code. Items the login holds in priv
// are marked with their ancestors; secret items are listed but never marked.
void MontaArvorePrivilegios(const QString &login, TTreeView *arvore, TListaMenus &lista);

// Writes the marked items of the tree as the login's priv rows, in the caller's transaction:
// a marked item gets its row (updated or inserted with its entry's rights), any other item of
// the tree loses it. Items not in the tree (inactive ones) are left alone.
void GravaPrivilegiosArvore(const QString &login, TTreeView *arvore, TListaMenus &lista);
