#pragma once

#include <QString>

class Variant;

#include <vector>

// The price rules of the order screens on the channel price tables (`tabelas_preco` and the
// generated views tp_tl, tp_bl, tp_fv, tp_av with their "_ncontr" twins, one column tp_cl_<code>
// per price column). Plain routines on the shared connection: they keep no state and take part
// in the caller's transaction. A missing row or NULL reads as 0.
//
// Table and column names never come from text: the channel picks one of the generated tables
// ("TL", "BL", "AV"; any other channel is force sales, tp_fv) and the price column is a code whose
// tp_cl_ column exists only for a clp row; a column without one prices 0. Values are bound.

// The channel table of a client: "tp_tl", "tp_bl", "tp_av" or "tp_fv", with "_ncontr" when the
// client is not an ICMS contributor (clicontricms 'N').
QString TabelaPrecoCanal(const QString &canal, int cliente);

// The base price column of a channel in `tabelas_preco`: "tp_preco_venda_telem" for "TL",
// otherwise "tp_preco_venda_balcao" (force sales prices promotions from the counter price).
QString ColunaBasePrecoCanal(const QString &canal);

// True when the price column has a clp row (and so a tp_cl_ column in the channel tables).
bool ColunaPrecoExiste(int coluna);

// The price column of a client and plan: the client's special condition for the plan when it
// names one, else the plan's column; 0 when neither.
int RetornaColunaPrecoPlano(int cliente, int plano);
// The same as an SQL expression over the client's parameter `:cliente` and the plan's `:plano`
// (their indexes), for a statement that reads it with other values.
QString SQLColunaPrecoPlano(int cliente = 0, int plano = 1);

struct TColunaProrrogacao
{
    int Coluna = 0;
    int Prorrogacao = 0; // days
};

// Column and extension days of an order header: the client's special column for the plan, else
// the plan's; the special extension, else the book's for the plan's column, else 0.
TColunaProrrogacao RetornaColunaEProrrogacaoPlano(int cliente, int plano, int livro);

// One line to price: product and packaging (uvecod).
struct TItemPrecoTabela
{
    int Produto = 0;
    int Embalagem = 0;
};

// The price of a product in a packaging for an order: without a promotion the channel table's
// column price; with one and `aplicaPromocao` a fixed promotion's value or the percentage off the
// channel base price × multiplier × (1 + uvepercdifvv %); with one and the flag off the channel
// base price as stored. 0 for a product outside the book, a packaging not sold or a column
// without clp.
double RetornaPrecoItemTabela(const QString &canal, int cliente, int livro, int coluna, int produto,
                              int embalagem, int plano, int rca, bool aplicaPromocao);

// The same rule for many lines of one client in one statement: one price per line, in order.
std::vector<double> RetornaPrecosItensTabela(const QString &canal, int cliente, int livro,
                                             int coluna, int plano, int rca, bool aplicaPromocao,
                                             const std::vector<TItemPrecoTabela> &itens);

// The statement of the list form and its parameters (products, packagings, book, column, channel,
// plan, client, RCA, the session's company), for a caller that inspects it (the pricing benchmark
// reads its plan). The list form keeps the statement prepared on the connection: one text for
// every channel, client and column; it reads the client's contribution itself, so one round trip
// prices the lines.
QString SQLPrecosItensTabela();
Variant ParametrosPrecosItensTabela(const QString &canal, int cliente, int livro, int coluna,
                                    int plano, int rca, const std::vector<TItemPrecoTabela> &itens);

// A select item named "valor" for product listings that carry the promotion join and `uvemult`:
// with a promotion, % off the base expression × uvemult, or the fixed value × uvemult; without,
// the column tp_cl_<coluna>. `expressaoBase` is the caller's SQL column ("tp_preco_venda_telem" or
// "tp_preco_venda_balcao"); a column that is not a code of clp reads 0.
QString MontaExprPrecoPromocao(const QString &expressaoBase, const QString &coluna);

// The channel table rows of a book, for a listing to join as a derived table: tp_cL_lpcod,
// tp_cL_procod, tp_cL_ssegcod and tp_cl_<coluna> (0 for a column without clp). The codes are
// integers written as numbers.
QString MontaSQLColunaPreco(const QString &canal, int cliente, int livro, int coluna);

// The column price of a product and packaging in a channel table (a name TabelaPrecoCanal gives);
// 0 when absent. Any other table name raises.
double RetornaPrecoColunaTabela(int livro, int produto, int embalagem, const QString &tabela,
                                int coluna);

// Column prices of many lines in one statement, in order.
std::vector<double> RetornaPrecosColunaTabela(int livro, const QString &tabela, int coluna,
                                              const std::vector<TItemPrecoTabela> &itens);

// The column prices of many lines of a client's order in a channel, in order: the figures of the
// client's channel table (TabelaPrecoCanal) in the plan's column for the client
// (RetornaColunaPrecoPlano) and the client's book ("f_livro_do_cliente"), read with the prices
// in one statement (one round trip).
std::vector<double> RetornaPrecosPlanoCliente(const QString &canal, int cliente, int plano,
                                              const std::vector<TItemPrecoTabela> &itens);

// The product's discount in a book (tp_desconto_produto of an available row), 0 without one.
double DescontoProdutoLivro(int livro, int produto);

// Whether an item discount is allowed: with a special condition of the client for the plan, up
// to `descPlanoCliente` only; otherwise up to the largest of the book's product discount, the
// order RCA's and the user's category discounts and, when the client uses it, its own discount.
bool ValidaDescontoItemTabela(int cliente, int plano, int livro, int produto, double descItem,
                              double descPlanoCliente, double descCategoriaRCA,
                              double descCategoriaUsuario, double descCliente,
                              bool clienteUsaDesconto);

// False only when the client uses its own discount and `desconto` exceeds it.
bool ValidaDescontoMaximoCliente(bool clienteUsaDesconto, double desconto, double descCliente);

// Marks every company's configuration: prices must be rebuilt (conf_precisa_refazer 'S').
void MarcaPrecisaRefazerPrecos();

// What the "justify" buttons check before the price explanation: the warning for the first of
// RCA, client, plan, product and packaging left at 0, or '' when all are filled.
QString FaltaDadoExplicacaoPreco(int rca, int cliente, int plano, int produto, int embalagem);
