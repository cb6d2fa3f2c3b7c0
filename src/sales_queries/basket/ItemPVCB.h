#pragma once

#include <QString>

class TDataSet;

// The basket line's entry rules of the basket sales order (TFormPVCB), GUI-free: the product
// lookup, the price row, the line's checks and the order discount spread into the lines.

// The product typed in the entry, by the search mode ("Pro." the code, "Ref." the reference,
// "C.B." a bar code). The typed text, the company and the representative are bound.
struct TProdutoCestaBuscado
{
    bool Encontrado = false; // a row came back
    int Produto = 0;
    QString Descricao;
    int Embalagem = 0; // the row's packaging
    QString DescricaoEmbalagem;
    QString Unidade;
    int Master = 0;         // proembmaster
    int QtdeEmbalagens = 0; // sellable packagings (in "C.B.", those with that bar code)
};
// `restricaoRCA`: the representative whose product list (rcapro) restricts the lookup, 0 none.
TProdutoCestaBuscado BuscaProdutoCesta(const QString &modo, const QString &texto, int empresa,
                                       int restricaoRCA);

// The price of one product and packaging for the order's conditions: the screen's row of 15
// values.
struct TPrecoCesta
{
    bool Encontrado = false;
    double VlTabela = 0;       // table value, 2 decimals
    double PercDescTabela = 0; // fprpercdesctab
    double VlVenda = 0;        // sale value, 2 decimals
    double PercDesc = 0;       // largest discount
    double PercAum = 0;        // largest increase
    int Promocao = 0;
    QString Mensagem;
    double Estoque = 0; // available, in packagings
    double DivUnit = 0; // sale units per packaging
    double Mult = 0;    // units per packaging
    double CustoCompra = 0, CustoReal = 0;
    double VlTabelaBruto = 0; // the table value as stored
    QString Aplicacao;        // appsigla; an import's packaging description
    QString Unidade;          // an import's packaging unit
};
// Through "f_preco" with the book, representative, client, plan and collection type bound. A
// client without a price book gets no price (the line is then refused for its value).
TPrecoCesta CarregaPrecoCesta(int livro, int rca, int cliente, int plano, int tipoCobranca,
                              int empresa, int produto, int embalagem);
// An imported proposal's row: only the packaging's divisor, multiplier, costs, description and
// unit.
TPrecoCesta CarregaEmbalagemCesta(int empresa, int produto, int embalagem);

// The entry as its edits hold it.
struct TItemCestaDigitado
{
    QString Produto;
    QString Embalagem;
    QString VlProduto;
    QString VlVenda;
    QString DescAplicado;
    QString Qtde;
    QString Estoque;
    QString PercDesc;
    QString PercAum;
};

struct TRegrasItemCesta
{
    QString StatusOperacao;        // opnfsta of the order's operation
    bool TravaSemEstoque = false;  // conftravaprodutosemestoque "S"
    bool QtdeFracionada = false;   // conf_usa_qtde_frac "S"
    bool UsaCortes = false;        // conf_usa_cortes "S"
    bool TemLinha = false;         // the basket already holds a line
    bool LinhaDoMesmoItem = false; // … of the entry's product and packaging
};

enum class TFocoItemCesta { Nenhum, Produto, Venda, Desconto, Qtde };

struct TRecusaItemCesta
{
    QString Texto; // empty: accepted
    TFocoItemCesta Foco = TFocoItemCesta::Nenhum;
    explicit operator bool() const { return !Texto.isEmpty(); }
};

// The line's checks in order, the first failure wins. An empty applied discount becomes "0" and
// an empty quantity "0" in `item`, as the edits show them.
TRecusaItemCesta ValidaItemCesta(TItemCestaDigitado &item, const TRegrasItemCesta &regras);

// The order's discount `valor` (its percentage `percentual`) over `subtotal` spread into the
// basket lines (pvicb's columns): each line's sale value := table value less the percentage,
// the first line takes what the rounded total misses. The lines' value before the discount
// (pvivltotal) stays. Returns the order total (subtotal − valor).
double RateiaDescontoPedidoCesta(TDataSet &linhas, double subtotal, double valor,
                                 double percentual);
