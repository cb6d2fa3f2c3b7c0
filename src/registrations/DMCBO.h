#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The data of the occupation-code register (cbo): one code at a time, by cbocod. One instance
// per screen, owned by it.
// - New row: cbocod 0, the lookup-code tracking reset and the description's control focused.
// - Before post: the required fields, then, for a new code or a changed one, "Código
//   Brasileiro de Ocupação já cadastrado." when the code exists.
// - Before delete: "Exclusão Rejeitada. C.B.O está sendo utilizado em Funções!" when a job
//   function uses the code.
// - After delete: the deletion is written and committed at once; when writing fails the row
//   comes back and the error goes on.
class TDMCBO : public QObject
{
    Q_OBJECT
public:
    explicit TDMCBO(QObject *owner = nullptr);
    ~TDMCBO() override;

    TDataSource *DsCBO;
    TQuery *QCBO;
    TUpdateSQL *UsCBO;

    void QCBONewRecord(TDataSet &dataSet);
    void QCBOBeforePost(TDataSet &dataSet);
    void QCBOBeforeDelete(TDataSet &dataSet);
    void QCBOAfterDelete(TDataSet &dataSet);
};
