#pragma once

#include <QString>

#include <initializer_list>

class QObject;
class TDataSet;

// The item entry of the counter/wholesale order screen (TFormPVvarejo), GUI-free, so that the
// telesales approval screen types its lines by the same rules: the channel ("BL", "TL") and the
// order's state come in as values.

// The lookups of the header and of the product edit.
enum class TLookupVarejo {
    RCA,
    Cliente,
    Plano,
    TipoCobranca,
    Operacao,
    Caixa,
    Produtos,   // the product list of the current layout (listing only)
    Embalagens, // the sellable packagings of one product (listing only)
};

// What the statements depend on, taken from the order on screen. Every code goes into the
// statement as a number; the channel, the operation statuses and the CPF condition only as the
// program's own fragments; the typed code or pattern is always the bound ":0".
struct TContextoVarejo
{
    QString Canal = QStringLiteral("BL");
    int Empresa = 0;
    int Cliente = 0;
    int RCA = 0;
    int Plano = 0;
    int Livro = 0;               // the order's price book
    int LivroCliente = 0;        // the client's own book (f_livro_do_cliente), for the plans
    int ColunaPreco = 0;         // the plan's price column for the client
    bool TiposDoCliente = false; // only the client's collection types (conf_pvvarejo_tc_disp)
    int Layout = 0;              // the product list's layout (conf_lay_col_disp_pvi)
    QString StatusOperacao;      // "opnfsta in" list (MontaListaOpnfStaPV)
    QString FiltroOperacaoCPF;   // empty, or " and eol_vende_cpf= 'S' "
    int Produto = 0;             // the product of the packaging list
    // The representative whose product list (rcapro) restricts the product listing, 0 for none.
    int RestricaoRCA = 0;
    // The coupon sale's own conditions: clients only private persons (a CNPJ/CPF of at most 11
    // characters), operations only of the sale types "VE" and "VV", and, once the client is
    // set, the representatives offered only his main ('PRINCIPAL') and alternative
    // ('ALTERNATIVO') ones (column STA).
    bool SoPessoaFisica = false;
    bool SoOperacoesVenda = false;
    bool RCAsDoCliente = false;
};

// Kind 1 (by code) or 2 (listing) of a lookup; empty when it has none.
QString SQLBuscaVarejo(TLookupVarejo lookup, int tipo, const TContextoVarejo &contexto);

// The order's part of the context: the channel, the session's company and, with an order on
// the dataset, its client (pvcliparcod), representative (pvparcod) and plan (pvppcod).
TContextoVarejo ContextoPedidoVarejo(const TDataSet &pedido, const QString &canal);

// A screen's control that asks a lookup: its code edit or list button.
struct TControleLookupVarejo
{
    const QObject *Codigo;
    const QObject *Botao;
    TLookupVarejo Lookup;
};
// The statement of `tipo` for the control `sender` among the screen's `controles`; empty for
// another control.
QString SQLBuscaVarejoControle(const QObject *sender, int tipo,
                               std::initializer_list<TControleLookupVarejo> controles,
                               const TContextoVarejo &contexto);

// The product typed in the product edit, by the caption of the search button: "Pro." the code,
// "Ref." the reference, anything else a bar code. One statement, the typed text bound.
struct TProdutoBuscadoPV
{
    bool Encontrado = false;
    int Produto = 0;
    QString Descricao;          // section and brand
    int Embalagem = 0;          // one sellable packaging
    QString DescricaoEmbalagem; // its description
    int QtdeEmbalagens = 0;     // sellable packagings (with a bar code: with that code)
};
TProdutoBuscadoPV BuscaProdutoPV(const QString &modo, const QString &texto,
                                 const TContextoVarejo &contexto);

// The description of a product in a known packaging (a line brought back from the grid).
QString DescricaoProdutoEmbalagem(int produto, int embalagem);

// What the screen loads for a product and packaging (one statement), with its price.
struct TDadosProdutoPV
{
    bool Encontrado = false;
    double Multiplicador = 0;
    QString Unidade;
    double Disponivel = 0; // f_qtdedisp, packages
    double PesoBruto = 0;
    double DescontoProduto = 0;
    double AcrescimoProduto = 0;
    double Divisor = 0;
    int Promocao = 0;
    QString Referencia;
    double Custos[5] = {0, 0, 0, 0, 0}; // estcre, estcfi, estcme, estcmf, estccb (2 decimals)
    bool TemComissao = false;           // crce row of the RCA's category and the product
    bool TemTributacao = false;         // estgtcode and estgtcodi both set
    double Preco = 0;                   // RetornaPrecoItemTabela, promotion applied
    double PrecoSemPromocao = 0;        // the same without the promotion (channel "TL" only)
};
TDadosProdutoPV CarregaDadosProdutoPV(const TContextoVarejo &contexto,
                                      const QString &statusOperacao, const QString &tipoOperacao,
                                      int produto, int embalagem, bool carregaPreco);

// A typed line, as the edits hold it.
struct TItemDigitadoPV
{
    QString Produto;
    QString Embalagem;
    QString Valor;    // the book's price
    QString Venda;    // the selling price
    QString Desconto; // %
    QString Qtde;
    QString Estoque;
    QString Cesta;
};

// What the line's checks need besides the line.
struct TRegrasItemPV
{
    // "BL" the counter's checks; "TL" the telesales': a promoted line's discount is never
    // refused, no client discount, no fraction, stock or basket check, its own quantity text.
    QString Canal = QStringLiteral("BL");
    int Promocao = 0;
    int Cliente = 0;
    int Plano = 0;
    int Livro = 0;
    bool ClienteUsaDesconto = false;
    double DescontoCliente = 0;
    double DescontoCategoriaUsuario = 0;
    double DescontoCategoriaRCA = 0;
    double DescontoPlanoCliente = 0;
    bool QtdeFracionada = false;
    bool TravaSemEstoque = false;
    bool TemComissao = false;
    bool TemTributacao = false;
    int CestaLancada = 0;
    // Where the counter screens' lines differ (the counter/wholesale values by default; the
    // coupon sale sets the other): the text of a quantity not above zero; whether a fraction is
    // refused without fractional quantities (when not, it is taken whole, and a quantity below
    // one is none); whether the stock shown is always checked ("Este
    // produto precisa ter estoque!" at 0, "Estoque insuficiente!" below the quantity) rather
    // than only under the stock lock; and whether the discount ceiling is the largest of every
    // discount (the book's product discount, the RCA's and the user's categories, the client's
    // plan and the client's own) instead of the client's special plan alone when he has one.
    QString TextoQtdeZero = QStringLiteral("Informe a quantidade deve ser maior que zero!");
    bool RecusaFracao = true;
    bool ExigeEstoque = false;
    bool TetoMaiorDesconto = false;
    // The customer-service screen's telesales line ("TL"): the quantity is checked before the
    // discount, and the discount's ceiling is the user's own limit (DescontoUsuario, usu_desconto)
    // when above 0, else the largest of the product's maximum discount (DescontoProduto), the
    // order RCA's and the agent's categories; a promoted line is checked alike. Off, the "TL"
    // line is the approval screen's.
    bool TetoDescontoUsuario = false;
    double DescontoUsuario = 0;
    double DescontoProduto = 0;
};

// Where a refused line sends the focus.
enum class TFocoItemPV { Nenhum, Produto, Venda, Desconto, Qtde, Cesta };

struct TRecusaItemPV
{
    QString Texto;           // empty: accepted
    bool Informacao = false; // information, else warning
    TFocoItemPV Foco = TFocoItemPV::Nenhum;
    explicit operator bool() const { return !Texto.isEmpty(); }
};

// The line's checks in order, the first failure wins. Reads the database only for the item
// discount limit.
TRecusaItemPV ValidaItemPV(const TItemDigitadoPV &item, const TRegrasItemPV &regras);

// What the product's availability tells the user when the order is approved (`aprovado`) and
// the stock shown is 0, for an operation other than "C": there is some ("Existe no estoque!"),
// or there is none, and then with `travaSemEstoque` the product cannot be entered.
struct TAvisoEstoquePV
{
    QString Texto; // empty: nothing to say
    bool Informacao = false;
    bool Recusa = false; // the entry is cleared and the product code focused
};
TAvisoEstoquePV AvisoEstoqueItemPV(const QString &statusOperacao, bool aprovado,
                                   double estoqueMostrado, double disponivel, bool travaSemEstoque);

// A typed quantity: with fractional quantities the number typed ("1,5" 1.5), else its whole part.
double QtdeDigitadaPV(const QString &texto, bool fracionada);

// Totals over the order's lines (pviqtde, pviqtdeate, pviqtdeatecar, pvivv, pvivvate) written into
// the order (pvvt, pvdesc, pvvtate, pvvtatecar); the cursor of the lines is kept.
struct TTotaisPV
{
    double Bruto = 0;      // sum pviqtde × pvivv (RecalculaTotais) or attended gross
    double Percentual = 0; // the general discount %, 0 when none
    bool TemPercentual = false;
};
// pvvt and pvdesc from the lines; Bruto the gross subtotal.
TTotaisPV RecalculaTotaisPedidoPV(TDataSet &pedido, TDataSet &itens);
// pvvt, pvvtate, pvvtatecar and pvdesc from the served quantities; Bruto the attended gross.
TTotaisPV RecalculaPedidoItemPV(TDataSet &pedido, TDataSet &itens);
// Every line's net price := gross × (1 − p / 100); pvvtate from them.
void AplicaPercentualPV(TDataSet &pedido, TDataSet &itens, double percentual);
// A general discount `valor` (its percentage `percentual`) over `subtotal`: pvvt := subtotal −
// valor, every line's net price := gross − gross × p / 100, and what the rounded lines miss of
// pvvt goes on the lines from the first on (each as far as its quantity allows at four decimals
// of price), so that the lines add up to pvvt to the cent. When no prices can (every quantity
// too large for the cents asked), pvvt and pvdesc follow the nearest total the lines reach.
void RateiaDescontoGeralPV(TDataSet &pedido, TDataSet &itens, double subtotal, double valor,
                           double percentual);
// Sum over the lines of pvivvate − pvivv.
double SomaDiferencaPrecosPV(TDataSet &itens);
