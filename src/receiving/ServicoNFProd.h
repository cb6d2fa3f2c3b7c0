#pragma once

#include "core/rules/OperacaoFiscal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A producer invoice: the company issues it for goods bought from a rural producer, numbered
// from the company's own series of the fiscal operation (type "CP", nature "E"). Kept in nf by
// its four key columns (company, supplier, number, series), status "NA" when saved.
struct TNotaProdutor
{
    struct TItem
    {
        int Produto = 0;
        int Embalagem = 0; // nfipuvessegcod
        QString Unidade;   // nfipuveun
        double Qtde = 0, Mult = 0;
        double Total = 0, Desconto = 0, AliqICMS = 0, BaseICMS = 0, Isento = 0, Outros = 0,
               BaseSub = 0, ValorSub = 0, OutrasDespesas = 0, IPI = 0;
        int CFOP = 0;
        QString CST;
    };
    struct TParcela
    {
        int Cobranca = 0;
        double Valor = 0;
        QDate Vencimento;
    };

    int Empresa = 0, Fornecedor = 0, Operacao = 0, Usuario = 0;
    QDate Emissao, Saida;
    QDateTime Lancamento;
    QString TipoFrete = QStringLiteral("C");
    // Typed on the header; the other totals come from the items.
    double Frete = 0, Seguro = 0, Desconto = 0, Isento = 0, Outros = 0;
    QString Observacao;
    QList<TItem> Itens;
    QList<TParcela> Parcelas; // in due-date order (their numbers 1..n)
};

// The header totals of a producer invoice, summed over its items (not rounded).
struct TTotaisNotaProdutor
{
    double BaseICMS = 0, ICMS = 0, BaseSub = 0, ICMSSub = 0, Produtos = 0, OutrasDespesas = 0,
           IPI = 0, Total = 0;
};

// Saving and deleting producer invoices, each in one transaction on the shared connection, in
// the program's lock order.
class TServicoNFProd
{
public:
    struct TChave
    {
        int Empresa = 0, Fornecedor = 0, Numero = 0;
        QString Serie;
    };

    // nfbcicms, nfvicms … nfvc from the items and the typed freight, insurance and discount.
    static TTotaisNotaProdutor CalculaTotaisNota(const TNotaProdutor &nota);

    // Saves `nota` and returns its key. Inside one transaction: the number and series drawn by
    // "f_elseqserie" (the series row locked until the commit), the stock rows of its products
    // locked in product order (a product without a stock row refuses), then the header, each
    // item with its cost and stock, the payable title with one instalment and one document per
    // instalment (only when the operation generates payables), the status row, the observation
    // and the completion of the items for the other readers ("f_atualizar_nfidet"). Any failure
    // rolls everything back (the number included) and reaches the caller.
    static TChave Grava(const TNotaProdutor &nota);

    // The refusal texts of the deletion.
    static QString MensagemJaExcluida();

    // Deletes the invoice `chave` for `usuario`: the status "EX", its stock effect undone, the
    // cost restored from the company's earlier entries (operations updating cost), its title
    // cancelled with its instalments and documents. In the lock order: the title's instalments
    // and documents (a document not "LA" refuses), the invoice (an "EX" one refuses), the stock
    // rows. Any refusal or failure leaves everything as it was.
    static void Exclui(const TChave &chave, int usuario);

    // The costs the stock row of `produto` in `empresa` goes back to when the entry `excluida`
    // is deleted: its company's entries of operations "G"/"GC" updating stock that are not
    // deleted, newest first (emission date, then code), each entry's cost per base unit. False
    // when nothing changes (the deleted entry is neither of the two newest). Deleted the newest,
    // `estcre` takes the next entry's cost and `estcustoant` the one after it; deleted the
    // second, only `estcustoant` (the entry after it) is given. A missing entry stands as the
    // oldest other one found, 0 when no other entry remains.
    static bool RetornaCustoAnterior(int empresa, int produto, int excluida,
                                     std::optional<double> &estcre, double &estcustoant);
};
