#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDatabase;

// Goals kept per party without period (a client's, a representative's): one row per party in
// its own table, created the first time its targets are saved. The goal grids write a row as a
// whole, the typed codes and values bound, by one "insert … on conflict do update" per save,
// so two workstations saving the same new party end in one row.

// A party goal table: its name, key column and target columns (in the order a row's values
// are given).
struct TDesenhoMetaParceiro
{
    QString Tabela;
    QString Chave;
    QStringList Colunas;
    // The integer targets (the mix): a value for them must be whole.
    QStringList Inteiras;
    // An empty target is written as 0 rather than NULL.
    bool VazioComoZero = false;
};

// The clients' goals (`meta_cliente`) and the representatives' (`meta_rca`): value, mix and
// their two bonuses.
const TDesenhoMetaParceiro &DesenhoMetaCliente();
const TDesenhoMetaParceiro &DesenhoMetaRCA();

// One party's row: its code and one value per target column (NULL for an empty target).
struct TLinhaMetaParceiro
{
    int Codigo = 0;
    QList<Variant> Valores;
};

// Writes the rows in one statement (on the shared connection when no other is given), inside
// the caller's transaction when one is open (else the statement is its own).
void GravaMetasParceiro(const TDesenhoMetaParceiro &desenho,
                        const QList<TLinhaMetaParceiro> &linhas, TDatabase *database = nullptr);

// The automatic readjustment: value × (percentage / 100 + 1), to the cent, a half going to the
// even cent. A percentage of 0 leaves the value as it is.
double ReajustaValorMeta(double valor, double percentual);

// The typed answer of "Mesmo valor" as the value of a target column: empty is NULL; a number
// as a field takes it ("1234,56") is its value, whole for an integer column. False when the
// text is not such a number.
bool LeValorMeta(const QString &texto, bool inteira, Variant &valor);
