#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>

class QObject;
class QWidget;
class TDBGrid;
class TDataSource;
class TField;

// The code searches of code edits: the typed code is looked up with sqlCodigo (parameter :0
// the code; its columns are the descriptions), and the listing (sqlLista) opens only when it
// is not found. Nothing happens while a listing is open (ListagemAberta).
//
// A lookup counts as not found when its (first) value is empty, NULL or the empty value of its
// kind: "0", "0,00", "00:00", the empty date 01/01/1500 (with or without time).

// True for the values a code lookup treats as "not found".
bool ValorCodigoNaoEncontrado(const Variant &valor);

// Empty edit: descriptions emptied, false. Found: descriptions filled, true. A code with
// other characters than digits, where the statement compares a numeric column, is not looked
// up and counts as not found. Otherwise the
// result of the listing (MostraListagem, moving the focus on when the list button is the
// form's active control).
bool BuscaPorCodigo(TDataSource *fonte, QWidget *codigo, const QList<QWidget *> &descricoes,
                    bool limitar, bool codigosPrimeiro, QObject *botao, const QString &sqlLista,
                    const QString &sqlCodigo);
// As BuscaPorCodigo on the code's digits (the edit is left with them); a text without digits
// opens the multiple-choice listing, and "VÁRIOS" is left as it is (true).
bool BuscaPorCodigoVarios(TDataSource *fonte, QWidget *codigo, const QList<QWidget *> &descricoes,
                          bool limitar, bool codigosPrimeiro, QObject *botao,
                          const QString &sqlLista, const QString &sqlCodigo);
// The grid's selected field as the code: a NULL code empties the target fields (false); a
// found one fills them (true); otherwise the grid listing, and when it chooses nothing the
// running event ends in a silent abort. `parametros` are the values of :1, :2 … of both
// statements (bound, as :0 is).
bool BuscaCodigoGrid(TDBGrid *grid, const QList<TField *> &campos, bool codigosPrimeiro,
                     const QString &sqlLista, const QString &sqlCodigo,
                     const QList<Variant> &parametros = {});
