#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The data of the country register (pais): one country at a time, by paiscod. One instance per
// screen, owned by it.
// - New row: paiscod 0, the lookup-code tracking reset and the description's control focused.
// - Before post: the required fields; a new country takes its code from seq_pais.
// - Before delete: "Exclusão Rejeitada. País está sendo utilizado em UF!" when a state belongs
//   to the country.
// - After delete: the deletion is written and committed at once; when writing fails the row
//   comes back and the error goes on.
class TDMPais : public QObject
{
    Q_OBJECT
public:
    explicit TDMPais(QObject *owner = nullptr);
    ~TDMPais() override;

    TDataSource *DsPais;
    TQuery *QPais;
    TUpdateSQL *USPais;

    void QPaisNewRecord(TDataSet &dataSet);
    void QPaisBeforePost(TDataSet &dataSet);
    void QPaisBeforeDelete(TDataSet &dataSet);
    void QPaisAfterDelete(TDataSet &dataSet);
};
