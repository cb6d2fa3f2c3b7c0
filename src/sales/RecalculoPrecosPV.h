#pragma once

#include <QString>

class TDataSet;
class TDataSource;

// Reprices every line of an order (the counter and wholesale screens, when the client changes to
// one with another book): the column price of the client's channel table for the client's book
// (f_livro_do_cliente) and the column of its plan, all lines priced in one statement, then written
// into `pvivv` of each line with the dataset's controls disabled. No promotion is applied.
void RecalculaPrecosItensPV(TDataSource *itens, int cliente, int plano, const QString &canal);

// Reprices every line of an order for a new payment plan (the telesales screens): the price of
// the channel's column `coluna` for the client's book `livro`, the promotion applied, all lines in
// one statement; each line keeps its discount percentage (a line without a list value takes the
// new price), at four decimals, and the order's pvvt becomes the sum of quantity × sold value.
void ReprecificaItensPlanoPV(TDataSet &pedido, TDataSet &itens, const QString &canal, int cliente,
                             int livro, int coluna, int plano, int rca);
