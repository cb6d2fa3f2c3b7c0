#pragma once

#include <QObject>
#include <QString>

// The reversal of an issued invoice's cancellation (TFormEstCancNF): the checks and the writes,
// for the invoice `nfcod` of the logged company.
// - ValidaEstorno: the checks, in order, raising the first failure's text: the NF-e's
//   cancellation or number voiding registered with the tax authority; the order billed again in
//   a live invoice; an item whose quantity (packagings × units) exceeds the product's available
//   stock.
// - EstornaCancelamento: in one transaction owned by `dono`, in the program's lock order (the
//   order, the title's instalments and documents, the invoice, the products' stock rows in
//   product order), the checks again (and the invoice still cancelled), then the invoice "SA",
//   its order back to "FT" (billed: it reserves nothing and cannot be billed again), its items
//   out of stock again (LancaEstoqueEstorno, "f_insert_estmv" with the invoice's number as
//   document), its batch rows out of the batch stock again ("f_insert_estlotemv"), and its title's
//   cancellation undone (EstornaContaNota through TDMCPR::EstornarCancelamentoConta).
class TServicoEstornoCancelamento : public QObject
{
    Q_OBJECT
public:
    // `origem`: the screen's title, the origin of every stock movement.
    explicit TServicoEstornoCancelamento(const QString &origem, QObject *parent = nullptr);

    // The cancelled invoices of exit operations the search offers (never "ECF"): ":0" the typed
    // pattern of the number.
    static QString SQLPesquisa();

    void ValidaEstorno(int nfcod);
    void EstornaCancelamento(int nfcod, const void *dono);

private:
    void LancaEstoqueEstorno(int nfcod);
    void EstornaContaNota(int nfcod, int empresa);
    QString origem_;
};
