#pragma once

#include "platform/rtl/Variant.h"

#include <QHash>
#include <QString>

#include <vector>

// The entry tax rule of a product from a supplier under an operation (tribentr). Without a
// row every value reads 0 or empty and Existe is false.
struct TRegraEntradaNF
{
    bool Existe = false;
    double AliqICMS = 0;
    int CFOP = 0;
    QString CST;
    double AliqICMSST = 0;
    double IVA = 0;
    double AliqICMSEfetiva = 0;
};

// What an item's post reads, in one statement: the stock row's ICMS credit flag (empty without
// a row), the product as the rule's lines name it, and the entry tax rule.
struct TPostagemItemNF
{
    QString AprovCredICMS;
    QString TextoProduto; // description + " (cod:" + code + ")"
    TRegraEntradaNF Regra;
};

// The PIS/COFINS CST and rates an item takes: the operation's when it fixes them
// (opnfpiscofins 'S'), else the entry code of the product's rule in the company's tax regime.
// An empty CST: no rule applies.
struct TRegraPisCofinsNF
{
    QString CST;
    double AliqPis = 0;
    double AliqCofins = 0;
};

// What the product search of the item editor found for a typed code.
struct TProdutoEncontradoNF
{
    int Produto = 0; // 0: not found
    int Embalagem = 0;
    QString Descricao, EmbalagemDescricao;
    int Embalagens = 0; // packagings available for entry that the code names
};

// The item side of the goods-receipt entry that reads or writes the database, and its sums.
// Every statement binds its values.
class TServicoItensEntradaNF
{
public:
    // The search modes of bbPro's caption.
    static bool ModoCodigo(const QString &modo) { return modo == QLatin1String("Pro."); }
    static bool ModoReferencia(const QString &modo) { return modo == QLatin1String("Ref."); }

    // True when the operation type limits the products to those the supplier supplies (fpe).
    static bool RestringeFornecedor(const QString &tipoOperacao);
    // The product and packaging named by a code typed in `modo` ("Pro.", "Ref.", "C.B."),
    // among packagings available for entry with a stock row in the company (and, by the
    // operation type, supplied by the partner). A bar code counts only its own packaging.
    static TProdutoEncontradoNF BuscaProduto(const QString &modo, const QString &codigo,
                                             const QString &tipoOperacao, int parceiro,
                                             int empresa);
    // The listing of a product's packagings available for entry (products out of line left
    // out); :0 is the description pattern, the other values are codes written as numbers.
    static QString SQLEmbalagensProduto(int produto, const QString &tipoOperacao, int parceiro,
                                        int empresa);

    // The supplier's other-expense percentage of the product (0 without a supplier row).
    static double PercentualOutrasDespesas(int empresa, int produto, int fornecedor);

    // ICMS value: quantity × pauta / 100 with a pauta above 0, else base × rate / 100; two
    // decimals, halves to even.
    static double ValorICMS(double quantidade, double pauta, double base, double aliquota);
    // "Vl. Outros": value − discount − base; 0 when value − base is negative.
    static double ValorOutros(double valor, double desconto, double base);
    // The ST base after the rule's ST rate replaced the item's: the ICMS base raised by the
    // margin (the base itself with margin 0).
    static double BaseST(double baseICMS, double iva);
    // The ST value of that base: base × ST rate / 100 − the ICMS value, two decimals.
    static double ValorST(double baseST, double aliquotaST, double valorICMS);
    // Two decimals, halves to even.
    static double Arredonda(double valor);

    static TRegraEntradaNF LeRegra(int empresa, int produto, int fornecedor, int operacao);
    static TPostagemItemNF LePostagem(int empresa, int produto, int fornecedor, int operacao);
    // LePostagem of many products in one statement, by product: what the save's loops over every
    // item read once instead of once per post.
    static QHash<int, TPostagemItemNF> LePostagens(int empresa, const std::vector<int> &produtos,
                                                   int fornecedor, int operacao);
    // Records the rule when the key has none (insert … on conflict do nothing): true when this
    // call recorded it, false when a rule was there already (another station may have been
    // first); the caller then reads it again.
    // A CFOP of 0 is stored as none (NULL).
    static bool RegistraRegra(int empresa, int produto, int fornecedor, int operacao,
                              double aliquota, int cfop, const QString &cst, double aliquotaST);

    static TRegraPisCofinsNF RegraPisCofins(int operacao, int empresa, int produto);
    // The same for every product of the list at once (a product without a rule is absent).
    static QHash<int, TRegraPisCofinsNF> RegrasPisCofins(int operacao, int empresa,
                                                         const std::vector<int> &produtos);
};
