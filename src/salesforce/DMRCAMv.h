#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The data of the representatives' account movements (rcamv): one movement at a time, by
// rcamvcod. One instance per screen, owned by it.
// - New row: code 0, active ("A"), a debit ("D").
// - Before post: the required fields; a value not above 0 refused on the value field ("O valor
//   deve ser maior que zero."); the creation stamps (user and server time) on insert, the change
//   stamps otherwise; a new row's code from rcamv_rcamvcod_seq.
// - The history (rcamvhistorico) is one of the row's columns written by the update object, so
//   the row and its history are saved by one statement: never the row without its history.
// - After delete: the deletion written and committed at once; when it fails the row comes back.
class TDMRCAMv : public QObject
{
    Q_OBJECT
public:
    explicit TDMRCAMv(QObject *owner = nullptr);
    ~TDMRCAMv() override;

    TQuery *QRCAMv;
    TUpdateSQL *UsRCAMv;
    TDataSource *dsRCAMv;

    void QRCAMvNewRecord(TDataSet &dataSet);
    void QRCAMvBeforePost(TDataSet &dataSet);
    void QRCAMvAfterDelete(TDataSet &dataSet);
};
