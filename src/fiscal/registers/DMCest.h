#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The data of the CEST register (cest): one number at a time, by cestnum, with fixed write
// statements. One instance per screen, owned by it.
// - New row: the number empty and its control focused.
// - Before post: the required number ("Número"); a new number that exists is refused with
//   'O CEST número "…" já está cadastrado.' (a number changed in edit, or one saved by another
//   workstation meanwhile, meets the table's key, which gives the same text).
// - After delete: the deletion written and committed at once; when writing fails the row comes
//   back and the error goes on.
class TDMCest : public QObject
{
    Q_OBJECT
public:
    explicit TDMCest(QObject *owner = nullptr);
    ~TDMCest() override;

    TQuery *QCest;
    TUpdateSQL *UsCest;
    TDataSource *DsCest;

    void QCestNewRecord(TDataSet &dataSet);
    void QCestBeforePost(TDataSet &dataSet);
    void QCestAfterDelete(TDataSet &dataSet);
};
