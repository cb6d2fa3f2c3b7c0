#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The data of the localities register (loc): one locality at a time, by loccod. One instance
// per screen, owned by it.
// - New row: loccod 0; the lookup-code tracking is reset and the description's control focused.
// - Before post: the position in the route (a new locality, or a changed position or route)
//   must be free in that route, else "Sequência já existente."; then the required fields;
//   then a new locality takes its code from "seq_loc".
// - Before delete: "Exclusão Rejeitada. Localidade está sendo usada em Clientes!" when a client
//   has it as its locality (further addresses of clients do not count).
// - After delete: the deletion is written and committed at once; when writing fails the row
//   comes back and the error goes on. A save is written and committed by the screen's save
//   command right after the post.
// The rule of a locality's position in its route, for every dataset of localities: a new
// locality, or one whose position or route changed, must not take a position another locality
// of that route has. True when it would.
bool SequenciaLocalidadeOcupada(const TDataSet &dataSet);

class TDMLocalidade : public QObject
{
    Q_OBJECT
public:
    explicit TDMLocalidade(QObject *owner = nullptr);
    ~TDMLocalidade() override;

    TDataSource *DsLoc;
    TQuery *QueryLoc;
    TUpdateSQL *UsLoc;

    void QueryLocNewRecord(TDataSet &dataSet);
    void QueryLocBeforePost(TDataSet &dataSet);
    void QueryLocBeforeDelete(TDataSet &dataSet);
    void QueryLocAfterDelete(TDataSet &dataSet);
};
