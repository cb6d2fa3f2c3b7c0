#pragma once

#include "core/data/DataModuleBase.h"

class TDataSet;

// The cash movement of one company (cxmv), opened by code (parameter 0) and company
// (parameter 1). The update object writes every column but the observation, which the
// post writes apart.
// - New row (after the base's zeroes): no exclusion reason (cxmvtmecod NULL).
// - Before post (after the base): cxmvfunparcod := the logged user.
// - After post, before the row is applied: the observation by "update cxmv  set cxmvobs = ..."
//   (a movement being inserted is not in the table yet, so its observation stays empty until
//   the caller runs the update again after Gravar), then GravaHistoricoStatus, then the
//   base's notification.
// Saved through Gravar, the post's statements share the save's transaction.
class TDMCxmv : public TDataModuleBase
{
    Q_OBJECT
public:
    explicit TDMCxmv(QObject *parent = nullptr);
    ~TDMCxmv() override;

    // Closes the open history row of the current movement and opens one with its status,
    // observation and the logged user, both with one server time.
    void GravaHistoricoStatus();
    // The observation update of the current movement.
    void GravaObservacao();

private:
    void QBeforePostCxmv(TDataSet &dataSet);
    void QAfterPostCxmv(TDataSet &dataSet);
};
