#pragma once

#include <QObject>
#include <QString>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// One gate record (`portaria`) by its code, kept in cache and written by the gate service.
// - New row: key 0, the session's company; the vehicle field is focused.
// - Before post: the required fields; an inserted row gets the creating user and moment and
//   its key from "portaria_portcod_seq", an edited one the changing user and moment.
// - After a delete: written and committed at once.
class TDMPortaria : public QObject
{
    Q_OBJECT
public:
    explicit TDMPortaria(QObject *owner = nullptr);
    ~TDMPortaria() override;

    TQuery *QPortaria = nullptr;
    TDataSource *DsPortaria = nullptr;
    TUpdateSQL *USPortaria = nullptr;

    // Opens the gate record `portcod` (no row for 0 or a code that does not exist).
    void Abrir(int portcod);

    // Writes the record's observation column: only "portsaidaobs" or "portentradaobs" (any other
    // name is refused, never written into the statement); the text is bound.
    void GravarObservacao(const QString &coluna, const QString &observacao);

    void QPortariaNewRecord(TDataSet &dataSet);
    void QPortariaBeforePost(TDataSet &dataSet);
    void QPortariaAfterDelete(TDataSet &dataSet);
};
