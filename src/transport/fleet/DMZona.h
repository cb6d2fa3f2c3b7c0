#pragma once

#include "transport/fleet/DMRegistroFrota.h"

// The freight zones (zona) suppliers refer to: a description alone; a zone a supplier names is
// not deleted.
class TDmZona : public TDMRegistroFrota
{
    Q_OBJECT
public:
    explicit TDmZona(QObject *owner = nullptr);

    TDataSource *DsZona;
    TQuery *QZona;
};
