#pragma once

#include "core/data/DataModuleBase.h"

class TDataSet;

// One instalment of an account (cprpg), opened by instalment number, account and company
// (parameters 0 to 2); the update object writes every column, rows found by the three keys.
// Before post (after the base): cprpgfunparcod := the logged user.
class TDMCprpg : public TDataModuleBase
{
    Q_OBJECT
public:
    explicit TDMCprpg(QObject *parent = nullptr);
    ~TDMCprpg() override;

    // Puts the loaded instalment in edit, its status "X", and saves it (TDataModuleBase::Gravar).
    bool CancelarParcela();

private:
    void QBeforePostCprpg(TDataSet &dataSet);
};
