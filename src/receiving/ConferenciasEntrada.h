#pragma once

// What the entry screens share of an invoice's values before it is saved: the other documents'
// expenses by treatment, the checks of the expenses not apportioned, of the instalments' total
// and of the header's totals against the items, and the apportionment of the header's expenses
// over the items. The datasets are walked with their controls disabled.

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

class TDataSet;
class TField;

namespace entrada {

// The other documents' values by their operation's treatment (opnftrat): "G" expenses the
// system apportions over the items, "P" expenses the user spreads by hand (nfivldespnrat).
struct TDespesasOutrosDocumentos
{
    double Rateadas = 0;
    double NaoRateadas = 0;
};
// Reads each document's treatment; a null or closed dataset has none.
TDespesasOutrosDocumentos SomaDespesasOutrosDocumentos(TDataSet *outros);

// True when one of the other documents is a freight bill (its operation of type "CT").
bool ExisteConhecimentoFrete(TDataSet *outros);

// The items' nfivldespnrat must add up (in cents) to the "P" documents: "Erro no lançamento das
// despesas não rateadas." with both sums; "G" documents need items: "É necessário itens para se
// lançar despesas rateadas!".
void ConfereDespesasNaoRateadas(TDataSet &itens, const TDespesasOutrosDocumentos &despesas);

// The instalments' cprpgv must add up (in cents) to the invoice's value: "O valor total das
// parcelas não confere com o valor total da nota fiscal.".
void ConfereTotalParcelas(TDataSet *parcelas, double valorNota);

// The first pair (header column, item column) whose header value and items' sum differ as
// "#,##0.00" texts: the header's field and "Campo :" + its display label + ". Valor do
// cabeçalho difere do somatório dos ítens.\r\nVl. Cab. :" + value + "\r\nVl. Itens:" + sum.
struct TDiferencaCabecalho
{
    TField *Campo = nullptr;
    QString Mensagem;
};
using TParesCabecalhoItens = std::initializer_list<std::pair<const char *, const char *>>;
std::optional<TDiferencaCabecalho> DiferencaCabecalhoItens(TDataSet &nf, TDataSet &itens,
                                                           TParesCabecalhoItens pares);

// A header value shared over the items into `Coluna`.
struct TRateioItens
{
    const char *Coluna;
    double Total;
};
// Each item's share of each total by its value (`colunaValor`) over `produtos` (0 when
// `produtos` is 0), in cents half to even; the remainder of each total on the first item, so
// that the shares add up to it (none when no item got a share). Every item edited and posted.
void RateiaDespesasItens(TDataSet &itens, const char *colunaValor, double produtos,
                         std::initializer_list<TRateioItens> rateios);

} // namespace entrada
