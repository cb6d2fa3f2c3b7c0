#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TDMPar;
class TQuery;
class TUpdateSQL;

// The checkers of loadings: a party (its own TDMPar) with its conferente row, edited together.
// A new row takes the party's code (0 for a new party, whose save gives it the drawn code).
// The checker's row needs a category; posting it posts the party, and the party's post posts
// the checker's row (the screen's save posts the party first). The delete is written at once
// and takes the checker's row only (a party is never deleted).
class TDMConferente : public QObject
{
    Q_OBJECT
public:
    explicit TDMConferente(QObject *owner = nullptr);
    ~TDMConferente() override;

    TDMPar *DMPar;
    TQuery *QueryConferente;
    TUpdateSQL *USConferente;
    TDataSource *DsConferente;

    void QueryConferenteNewRecord(TDataSet &dataSet);
    void QueryConferenteBeforePost(TDataSet &dataSet);
    void QueryConferenteAfterCancel(TDataSet &dataSet);
    void QueryConferenteAfterDelete(TDataSet &dataSet);
};
