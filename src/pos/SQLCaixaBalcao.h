#pragma once

#include <QString>
#include <QStringList>

// The statements of the counter cash register's order list: every value the clerk or the
// configuration gives is a bound parameter; what varies in the text is chosen from fixed
// fragments of the program (the company condition, the operation statuses, the CPF condition).

// The order grid's columns that hold a code the cashier may change, counted from 0.
enum TColunaCaixaBalcao {
    ColunaClienteBalcao = 1,   // pvcliparcod, described by column 2 (cliente)
    ColunaCobrancaBalcao = 9,  // tccod, described by columns 10 (cob) and 11 (tcdes)
    ColunaPlanoBalcao = 12,    // plpgcod, described by column 13 (plpg)
    ColunaOperacaoBalcao = 16, // opnfcod, described by column 17 (opnfdes)
};

// The counter channels of the company's list: "BL" and "BR", with "FV" unless its
// confusafvnocaixabalcao is "N" (an empty or missing setting lists the order-taking channel too).
QStringList CanaisCaixaBalcao(const QString &usaFV);
// The channels as the text of an array (":0" of the two list statements).
QString ListaCanaisCaixaBalcao(const QStringList &canais);

// The orders of the list, one row each, newest first: the counter orders waiting at the counter
// ("MP", channel in :0) and the counter orders ("BL", "BR") blocked for a discount authorisation
// ("AA" with pvbloq "S"); only orders with items. Of the company :1, or of every company.
QString SQLPedidosCaixaBalcao(bool todasEmpresas);
// The items of the orders waiting at the counter (the first part of the list), ordered by order
// (ascending, which the screen's in-memory filter searches by), with alterado "N".
QString SQLItensCaixaBalcao(bool todasEmpresas);

// The operation lookup of a counter order row (kind 1: by code, :0 the code; kind 2: the
// listing, :0 the typed pattern): active outgoing operations enabled in `eol` for the company
// :1, of the statuses MontaListaOpnfStaPV allows for the row's operation status and, for a
// client of a CPF, sold to persons (FiltroOperacaoCPFPara). The counter receipt's list takes it
// too.
QString SQLOperacaoCaixaBalcao(int tipo, const QString &statusOperacao, const QString &cnpjCpf);
// The payment plans whose average term does not exceed :1, the client's maximum average term.
QString SQLPlanoCaixaBalcao(int tipo);
// The client and collection-type lookups.
QString SQLClienteCaixaBalcao(int tipo);
QString SQLCobrancaCaixaBalcao(int tipo);
