#pragma once

#include <QString>

class TDataSource;

// Reprices every line of an order (the counter and wholesale screens, when the client changes to
// one with another book): the column price of the client's channel table for the client's book
// (f_livro_do_cliente) and the column of its plan, all lines priced in one statement, then written
// into `pvivv` of each line with the dataset's controls disabled. No promotion is applied.
void RecalculaPrecosItensPV(TDataSource *itens, int cliente, int plano, const QString &canal);
