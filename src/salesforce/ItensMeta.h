#pragma once

#include <QString>
#include <QStringList>

class TDataSet;
class TField;

// The target rows of a goal (`metai`) as the goal screens keep them: an item dataset with one
// row per group and item (`grupocod`, `itemcod`, `metaigrupocod` and the screen's target
// columns), edited in its cache and written by the screen's save. Each screen writes only its
// own columns of a row, so a goal kept on both screens keeps the targets of the other.

// The target columns of one goal screen.
struct TColunasMeta
{
    // Every column the screen writes (types and prizes included), in `metai`'s order.
    QStringList Colunas;
    // The numbers whose value above 0 makes a row hold a target.
    QStringList Objetivos;
};

// Every target column of `metai` (both screens'): a stored row none of them holds is removed.
const QStringList &ObjetivosMetai();

// True when one of the objectives of the current row is above 0.
bool LinhaTemObjetivo(const TDataSet &itens, const QStringList &objetivos);

// The rule of an item row being posted: each objective not above 0 becomes NULL, and
// `metaigrupocod` is 0 when none is above 0 (the row holds no target), else the row's group.
void AjustaLinhaMeta(TDataSet &itens, const QStringList &objetivos);

// Writes the item rows changed in the cache, of every group (the dataset's filter is taken off
// meanwhile and put back): a row holding a target by
//   insert into metai (metaimetacod, metaigrupocod, metaiitemcod, <the columns>) …
//   on conflict on constraint pk_metai do update set <the columns> = excluded.<the columns>
// so that the other screen's columns of a stored row stay; a row without targets has the
// screen's columns cleared on its stored row, which is removed once no target of any screen is
// left. Runs in the caller's transaction; the cache is left for the caller to commit.
void GravaItensMeta(int metacod, TDataSet &itens, const TColunasMeta &colunas);

// The F7/F8 repeat: the current row's value of `coluna` into every row the dataset shows
// (`sobrescrever`), or only into those without a target (`metaigrupocod` below 1). Each row is
// edited, takes the value in that column and is posted (the items' before-post rule applies);
// the columns of `limpar` are cleared first (a screen whose rows hold one target only), no other
// column changes. The cursor goes back to the row it was on.
void RepeteValorMeta(TDataSet &itens, TField &coluna, bool sobrescrever,
                     const QStringList &limpar = {});

// Copies the targets of goal `origem` onto the rows of the dataset (every group, the filter put
// back afterwards): each stored row of the source finds the row of the same group and item
// (`porGrupo`), or of the same item alone, which is edited, takes `colunas` and is posted.
// Source rows without a row here (an item gone since) are skipped.
void CopiaItensMeta(int origem, TDataSet &itens, const QStringList &colunas, bool porGrupo);
