#pragma once

#include "invoicing/other/DMManNF.h"

class TField;

// The outgoing invoice maintenance's data (TFormManNFSai), on the shared maintenance base:
// besides header, items (with the product's description and reference) and NF-e row, the other
// expenses QueryNFOD and the totals boxes. The header's checks run before it is posted; the save
// checks the invoice's NF-e state again under the row's lock.
class TDMManNFSai : public TDMManNF
{
    Q_OBJECT
public:
    explicit TDMManNFSai(QObject *parent = nullptr);
    ~TDMManNFSai() override;

    static inline const QString Banner =
        QStringLiteral("MANUTENÇÃO DE NOTAS DE SAÍDA [v26.06.22.01]");

    TQuery *QueryNFOD = nullptr;
    TDataSource *DsNFOD = nullptr;

    // The sums the totals boxes show, each item value rounded to 2 decimals before summing.
    struct TTotais
    {
        double BcIcms = 0, VlIcms = 0, BcIcmsSt = 0, VlIcmsSt = 0, Frete = 0, Seguro = 0,
               OutrasDesp = 0, Ipi = 0, Desc = 0, Isento = 0, Outros = 0;
    };
    TTotais Totais;

    // Whether number, series and key may be typed: an invoice issued by the other party ("T").
    bool EmissaoTerceiros() const;

    // Leaving the freight box: with a freight above 0 the total is recomputed and the freight
    // is shared among the items by their value, the last one taking the remainder so that the
    // shares add up to the freight (all 0 when the products total is 0).
    void RateiaFrete();

    void QueryNFBeforePost(TDataSet &dataSet);
    void QueryNFIAfterOpen(TDataSet &dataSet);
    void QueryNFICalcFields(TDataSet &dataSet);

protected:
    void CarregaNota(int nfcod) override;
    bool PodeAlterar() override;
    bool CriaNFeAoAlterar() const override { return EmissaoTerceiros(); }
    void ConfereSobTrava(int nfcod) override;

private:
    void CarregaTotais(int nfcod);
    void ConfereDatas(TDataSet &nf);
    void ConfereTotais(TDataSet &nf);
    void ConfereDespesas();
};
