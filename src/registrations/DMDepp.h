#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The data of the product-department register (depp), the top level of the product
// classification: one department at a time, by deppcod. One instance per screen, owned by it.
// - New row: deppcod 0; a new department takes its code from "seq_depp" when it is saved
//   (copies included).
// - Before post: the required fields.
// - Before delete: "Exclusão Rejeitada. Departamento está sendo utilizado em Seções do
//   Produto!" when a product section belongs to the department.
// - After delete: the deletion is written and committed at once; when writing fails the row
//   comes back and the error goes on.
// A saved row is written by the screen's save (the CRUD controller posts and applies at once).
class TDMDepp : public QObject
{
    Q_OBJECT
public:
    explicit TDMDepp(QObject *owner = nullptr);
    ~TDMDepp() override;

    TDataSource *DsDepp;
    TQuery *QDepp;
    TUpdateSQL *UsDepp;

    void QDeppNewRecord(TDataSet &dataSet);
    void QDeppBeforePost(TDataSet &dataSet);
    void QDeppBeforeDelete(TDataSet &dataSet);
    void QDeppAfterDelete(TDataSet &dataSet);
};
