#pragma once

#include "transport/fleet/DMRegistroFrota.h"

// The fleet categories (categoriafrota): description and capacity; a category a trip
// commission uses is not deleted (a vehicle naming it is refused by the database).
class TDMCategFrota : public TDMRegistroFrota
{
    Q_OBJECT
public:
    explicit TDMCategFrota(QObject *owner = nullptr);

    TDataSource *DsCategFrota;
    TQuery *QCategFrota;
};

// The trip commission regions (comissaoregiao): distance bands in kilometres; the first
// kilometre may not be above the last. A region a trip commission uses is not deleted.
class TDMComissRegiao : public TDMRegistroFrota
{
    Q_OBJECT
public:
    explicit TDMComissRegiao(QObject *owner = nullptr);

    TDataSource *DsComissReg;
    TQuery *QComissReg;

protected:
    void AntesGravar(TDataSet &dataSet) override;
};
