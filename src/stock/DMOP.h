#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// A production order of the current company and its items (op, opi), cached on the shared
// connection. A new order is open ("AA"), of the current company and user, stamped with the
// server's moment; its number comes from "op_opcod_seq" when it is first posted, which needs at
// least one item.
class TDMOP : public QObject
{
    Q_OBJECT
public:
    explicit TDMOP(QObject *parent = nullptr);
    ~TDMOP() override;

    TQuery *QOP;
    TUpdateSQL *UsOP;
    TDataSource *DsOP;
    TQuery *QOPI;
    TUpdateSQL *UsOPI;
    TDataSource *DsOPI;

    // Opens the order (0: none, ready for a new one) with its items.
    void Abre(int opcod);

private:
    void QOPNewRecord(TDataSet &d);
    void QOPBeforePost(TDataSet &d);
    void QOPAfterScroll(TDataSet &d);
};
