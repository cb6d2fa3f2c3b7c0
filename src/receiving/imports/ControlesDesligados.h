#pragma once

#include "platform/db/TDataSet.h"

// A dataset's controls off for a block (the data modules' walks and reloads).
struct TControlesDesligados
{
    explicit TControlesDesligados(TDataSet *d) : dados(d) { dados->DisableControls(); }
    ~TControlesDesligados() { dados->EnableControls(); }
    TControlesDesligados(const TControlesDesligados &) = delete;
    TControlesDesligados &operator=(const TControlesDesligados &) = delete;
    TDataSet *dados;
};
