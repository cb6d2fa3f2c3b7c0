#pragma once

#include "platform/db/DBTypes.h"
#include "platform/ui/Colors.h"

#include <QString>

#include <functional>
#include <span>

class QObject;
class QWidget;
class TDataSet;
class TDataSource;
class TDBGrid;
class TQuery;

// What the counter screens' order lists share: their fields and grids declared from tables, a
// list that is never inserted into nor deleted from, and the colour and data an order's
// operation gives its row.

// A field of a list: its name, kind and size, and whether it is money ("#,##0.00").
struct TCampoListaBalcao
{
    const char *nome;
    TFieldType tipo;
    int tamanho;
    bool valor;
};

// A grid column: field, title (UTF-8) and width.
struct TColunaListaBalcao
{
    const char *campo;
    const char *titulo;
    int largura;
};

inline const QString FormatoValorBalcao = QStringLiteral("#,##0.00");

// A cached query on the shared connection whose inserts and deletes are refused silently.
TQuery *ListaBalcao(QObject *dono, const QString &nome);

// Declares the fields; each is read-only unless `gravavel` says the screen writes it. Money
// shows (and edits) as "#,##0.00".
void DeclaraCamposBalcao(TQuery &query, std::span<const TCampoListaBalcao> campos,
                         const std::function<bool(const char *nome)> &gravavel);

// A grid over the source with those columns, every column read-only.
TDBGrid *GradeBalcao(QWidget *pai, const QString &nome, TDataSource *fonte,
                     std::span<const TColunaListaBalcao> colunas);

// Enter in a list whose editable columns are few: the next column `editavel` accepts; past the
// last one the row is posted and the next row's first such column taken. (The descriptions the
// lookups fill are written by the screen, so their fields take values: the grid's own Enter
// would stop on them.)
void AvancaColunaEditavelBalcao(TDBGrid &grade, const std::function<bool(int coluna)> &editavel);

// The font colour of an order row by its operation's kind: "NF" green, "CF" blue, else black.
TColor CorEspecieOperacao(const QString &especie);

// The kind and status of the operation in the list's current row (opnfcod) written into its
// opnfesp and opnfsta, so the row's colour follows the operation chosen. Nothing is written to
// the order.
void AtualizaDadosOperacao(TDataSet &lista);
