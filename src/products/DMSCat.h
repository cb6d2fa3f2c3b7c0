#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The product subcategories (scat), one at a time by scatcod; one instance per screen.
// - Before post: the required fields (category and description); a new row takes its code from
//   "seq_scat" (once: a retried save keeps it).
// - Before delete: "Exclusão Rejeitada. SubCategoria está sendo utilizada em Segmentos!" while a
//   product has the subcategory.
// - After delete: written and committed at once; when writing fails the row comes back.
class TDMSCat : public QObject
{
    Q_OBJECT
public:
    explicit TDMSCat(QObject *owner = nullptr);
    ~TDMSCat() override;

    TQuery *QSCat;
    TUpdateSQL *UsSCat;
    TDataSource *DsSCat;

    void QSCatBeforePost(TDataSet &dataSet);
    void QSCatBeforeDelete(TDataSet &dataSet);
    void QSCatAfterDelete(TDataSet &dataSet);
};
