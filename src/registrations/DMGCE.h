#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The data of the category-manager register (gce): which employee manages a product category
// in the current company, with the category's days of sale and planned margin. One row at a
// time, by employee, category and company; one instance per screen, owned by it.
// - New row: the current company, the lookup-code tracking reset and the employee's control
//   focused.
// - Before post: the required fields, then "Categoria já possui gerente cadastrado." when the
//   company already has a manager for the category (for a new row, and for a row moved to
//   another category).
// - After delete: the deletion is written and committed at once; when writing fails the row
//   comes back and the error goes on.
class TDMGCE : public QObject
{
    Q_OBJECT
public:
    explicit TDMGCE(QObject *owner = nullptr);
    ~TDMGCE() override;

    TDataSource *DsGCE;
    TQuery *QGCE;
    TUpdateSQL *USGCE;

    void QGCENewRecord(TDataSet &dataSet);
    void QGCEBeforePost(TDataSet &dataSet);
    void QGCEAfterDelete(TDataSet &dataSet);
};
