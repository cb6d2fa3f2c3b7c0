#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The data of the state register (uf): one state at a time, by ufsigla. One instance per
// screen, owned by it. The state's free message (ufmen) is not in the dataset: the screen
// reads and writes it apart.
// - New row: ufsigla empty, the lookup-code tracking reset and the IBGE code's control focused.
// - Before post: the required fields; a new state of country 1 is refused with "Estados
//   referentes ao Brasil já cadastrados." (Brazil's states come with the database).
// - Before delete: "Exclusão Rejeitada. UF está sendo utilizada em Municípios!" when a
//   municipality lies in the state.
// - After delete: the deletion is written and committed at once; when writing fails the row
//   comes back and the error goes on.
class TDMUF : public QObject
{
    Q_OBJECT
public:
    explicit TDMUF(QObject *owner = nullptr);
    ~TDMUF() override;

    TDataSource *DsUF;
    TQuery *QUF;
    TUpdateSQL *USUF;

    void QUFNewRecord(TDataSet &dataSet);
    void QUFBeforePost(TDataSet &dataSet);
    void QUFBeforeDelete(TDataSet &dataSet);
    void QUFAfterDelete(TDataSet &dataSet);
};
