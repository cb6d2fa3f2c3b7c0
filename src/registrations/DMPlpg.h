#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TUpdateSQL;

// The data of the payment-plan register (plpg): one plan at a time, by plpgcod. One instance
// per screen, owned by it.
// - New row: plpgcod 0, available, not negotiated, not for the sales force, type "P", no
//   financing; the description's control focused.
// - The condition (days of the instalments separated by ";") is stored sorted, without spaces
//   or empty terms; a text that is not such a list is refused. Each change recomputes the number
//   of instalments and the average term.
// - Before post: the required fields; a new plan draws its code from plpg_plpgcod_seq.
// - Before delete: refused while a client or a sales order uses the plan.
// - After delete: the deletion is written and committed at once; when writing fails the row
//   comes back and the error goes on.
class TDMPlpg : public QObject
{
    Q_OBJECT
public:
    explicit TDMPlpg(QObject *owner = nullptr);
    ~TDMPlpg() override;

    TDataSource *DsPlpg;
    TQuery *QPlpg;
    TUpdateSQL *USPlpg;

    void QPlpgNewRecord(TDataSet &dataSet);
    void QPlpgBeforePost(TDataSet &dataSet);
    void QPlpgBeforeDelete(TDataSet &dataSet);
    void QPlpgAfterDelete(TDataSet &dataSet);
    void QPlpgplpgcondicaoValidate(TField &field);
    void QPlpgplpgcondicaoChange(TField &field);
};
