#pragma once

#include "products/FormPrecoItemBase.h"

class TDataSource;
class TDBChart;
class TMemTable;

// "Preficificar Item [v19.09.17.01]": the earlier item pricing dialog, kept beside
// TFormPrecoItem for the same row and contract. No IBS/CBS, ST, net profit or tax-regime rule;
// future and current prices shown openly, the presentation base may be the future price, and
// the "Distribuição" chart splits the price into cost, total percentage and margin.
class TFormPrecoItemAnterior : public TFormPrecoItemBase
{
    Q_OBJECT
public:
    explicit TFormPrecoItemAnterior(QWidget *parent = nullptr);

    TEdit *EditPercIPISaida, *EditVlIPISaida, *EditVlPMZ;
    // The chart's one row: custo, stp, margem (percentages of the price) and descri.
    TMemTable *QueryDistribuicao;
    TDataSource *DsDistribuicao;
    TDBChart *DBChart1;

protected:
    void Calcula() override;
    void PintaComparacao() override;

private:
    void MontaLayout();

    double percSTP_ = 0;
    double percMargem_ = 0;
};
