#pragma once

#include <QString>

#include <vector>

// The checks a desk-order line passes before it is written: required values, the seller's
// flexible balance, the stock of the fiscal operation, the quantity, and whether the sale price
// is accepted (increase and discount limits, quantity-discount bands, the order's open header
// request). GUI-free: the screen gathers the line's values and what the database says about the
// product and the order, asks, and acts on the verdict (shows the message, focuses the edit,
// asks the authorisation question, files the request).

// A band of the product's quantity discount (descqtdei), in the query's order.
struct TFaixaDescontoQtde
{
    int Codigo = 0;   // dqcod
    double De = 0;    // dqiqtde
    double Ate = 0;   // dqiqtate
    double Taxa = 0;  // dqitaxa, discount %
    double Valor = 0; // dqivl, a fixed sale price when above 0
};

// The edit a refusal belongs to.
enum class TCampoItemPV { Nenhum, Produto, Embalagem, VlVenda, Qtde, PercDescAplicado };

struct TLinhaItemPV
{
    // The typed line.
    int Produto = 0;
    int Embalagem = 0;
    double VlVenda = 0;            // sale price
    double VlProduto = 0;          // the price book's price (reference)
    QString QtdeTexto;             // the quantity as typed ("2,5")
    QString PercDescAplicadoTexto; // the applied discount as typed (negative: an increase)
    double PercDesc = 0;           // discount the price book permits
    double PercAum = 0;            // increase the price book permits
    double EstoqueGerencial = 0;   // free stock "Loja I", in packagings
    double EstoqueContabil = 0;    // "Loja II"
    double EstoqueReservado = 0;   // already attended of the product on this order
    int DescQtdeCod = 0;           // the quantity-discount table the line carries
    int Promocao = 0;
    std::vector<TFaixaDescontoQtde> Faixas;

    // The order.
    QString StatusPedido;           // pvsta
    QString StatusOperacao;         // opnfsta: "G", "C", "GC"
    double ValorDescontoPedido = 0; // pvvldesc
    int RequisicaoCabecalho = 0;    // the order's open header request (descpvcod)
    double VlVendaGravado = 0;      // stored sale price of the product and packaging on the order

    // Configuration, user and people.
    bool UsaSolicitacaoDesconto = false;
    bool TravaSemEstoque = false;
    bool TravaSemEstoqueCont = false;
    bool UsaCortes = false;
    bool PermiteDescontoMax = false; // the user holds "PERMITE_DESCONTO_PV_MAX"
    bool ClienteUsaFlexivel = false;
    bool VendedorUsaFlexivel = false;
    double SaldoFlexivel = 0;

    // The product.
    bool CalculaDebCred = true;   // coalesce(estcalcdebcred,'S') = 'S'
    bool VendaFracionada = false; // uvepermitirvendafracionada = 'S'

    double Qtde() const;
    double PercDescAplicado() const;
};

struct TVereditoItemPV
{
    enum TTipo {
        Aceito,
        Recusado,
        // Beyond the band's rate with requests configured: the request is filed without asking.
        SolicitarAutorizacao,
        // Beyond the permitted discount with requests configured: the user is asked; Yes files
        // the request, anything else refuses with Mensagem.
        PerguntarAutorizacao,
    };
    TTipo Tipo = Aceito;
    QString Mensagem;
    TCampoItemPV Campo = TCampoItemPV::Nenhum; // a field error when not Nenhum

    bool Passa() const { return Tipo != Recusado; }
};

class TValidadorItemPV
{
public:
    // The required values: product, packaging and sale price filled and above 0.
    static TVereditoItemPV ValidaObrigatorios(const TLinhaItemPV &linha);
    // Every check after the line sequence, in order (flexible balance, stock of the operation,
    // quantity, increase, discount): the first failure decides.
    static TVereditoItemPV Valida(const TLinhaItemPV &linha);

    // The discount details appended to the price refusals (each value "#,##0.00"): permitted
    // and applied discount, reference and sale price and "Vl.Mín : " for a discount; permitted
    // and applied increase and "Vl.Máx : " for an increase.
    static QString DetalhesDesconto(const TLinhaItemPV &linha);
    // The first band holding the quantity (De <= qtde <= Ate); null when none.
    static const TFaixaDescontoQtde *
    FaixaDaQuantidade(const std::vector<TFaixaDescontoQtde> &faixas, double qtde);

    // The seller's flexible balance must cover the line's discount plus the order's (a line
    // without a quantity band or promotion, for a client and a seller that follow the balance).
    static TVereditoItemPV ValidaSaldoFlexivel(const TLinhaItemPV &linha);

    static const QString TextoSolicitaAutorizacao;
    // A comma in the quantity of a packaging sold only in whole units.
    static const QString TextoQtdeFracionada;
};
