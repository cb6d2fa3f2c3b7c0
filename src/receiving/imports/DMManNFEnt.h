#pragma once

#include "invoicing/other/DMManNF.h"

class TDataSet;

// The warning of an invoice's exit date (nfdtsai) on leaving it, or '' (a date missing or the
// dates in order): before the emission (nfdtemi), "A data de saída não pode ser anterior à data de
// emissão."; after the registration (nfcadhorario, by day), `textoPosterior` unless
// `posteriorPermitida`.
QString ConfereDataSaida(TDataSet &nf, const QString &textoPosterior,
                         bool posteriorPermitida = false);

// The incoming invoice maintenance's data (TFormManNFEnt), on the shared maintenance base with
// the outgoing one: the items bring the product's description and reference and the stock row's
// ICMS credit flag, with the calculated PIS and COFINS values. The header's checks run before it
// is posted: operation, model, the access key (unless the operation moves the managed stock
// "G", the model is not "55" or the key is empty), dates against the server's clock, the days
// from emission to exit (two questions), the recomputed totals and the header's tax totals
// against the items' sums as the screen shows them ("#,##0.00").
class TDMManNFEnt : public TDMManNF
{
    Q_OBJECT
public:
    explicit TDMManNFEnt(QObject *parent = nullptr);
    ~TDMManNFEnt() override;

    static inline const QString Banner =
        QStringLiteral("MANUTENÇÃO DE NOTAS DE ENTRADA [v22.11.24.01]");

    // The items' sums the group "Totais Itens" shows.
    struct TTotaisItens
    {
        double BaseICMS = 0, ValorICMS = 0, BaseICMSST = 0, ValorICMSST = 0, ValorProduto = 0,
               ValorIPI = 0;
    };
    TTotaisItens TotaisItens() const;

    // The leave rule of the exit date: its warning, or '' (dates missing or in order; after the
    // entry's registration only under an operation of type "EF").
    QString ConfereSaida() const;
    // The leave rule of the discount: an empty "other values" becomes products − ICMS base −
    // discount, or 0 when that is negative.
    void CompletaOutros();
    // The party's statements of the lookups (tipo 1 by code): the clients for a customer
    // return ("DC"), the suppliers otherwise.
    QString SQLParceiro(int tipo) const;

    void QueryNFBeforePost(TDataSet &dataSet);
    void QueryNFICalcFields(TDataSet &dataSet);

protected:
    void CarregaNota(int nfcod) override;
    // An entry cancelled since the edit began is not changed ("Esta Nota Fiscal já foi
    // excluída!").
    void ConfereSobTrava(int nfcod) override;

private:
    void ConfereChave(TDataSet &nf);
    void ConfereDatas(TDataSet &nf);
    void RecalculaTotaisNota(TDataSet &nf);
    void ComparaCabecalhoItens(TDataSet &nf);
    QString tipoOperacao_;
};
