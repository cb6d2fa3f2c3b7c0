#pragma once

#include <QObject>
#include <QPointer>

class TDatabase;
class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The holiday data module: the rows of `feriados` the calendar shows and edits (every row but
// the second-Sunday rule), with cached updates written through UsFeriado. Start-up creates it;
// the holiday screens share it through DMFeriado.
//
// Rules: a new row is a holiday kept by users (fer_fixo "S"); movable feasts (any other
// fer_fixo) can be neither edited nor deleted; a row needs month, day and description, and a
// new one takes its key from seq_feriados when posted.
class TDMFeriado : public QObject
{
    Q_OBJECT
public:
    explicit TDMFeriado(TDatabase *database, QObject *parent = nullptr);
    ~TDMFeriado() override;

    TDatabase *Database() const { return database_; }

    TQuery *QFeriado = nullptr;
    TUpdateSQL *UsFeriado = nullptr;
    TDataSource *DsFeriado = nullptr;

    // Writes the pending cached changes of QFeriado in one transaction and forgets them; on
    // failure the pending changes are undone (nothing half-written stays in the cache to be
    // written by a later save) and the error propagates.
    void AplicaAtualizacoes();

    void QFeriadoNewRecord(TDataSet &dataSet);
    void QFeriadoBeforeEdit(TDataSet &dataSet);
    void QFeriadoBeforeDelete(TDataSet &dataSet);
    void QFeriadoBeforePost(TDataSet &dataSet);

private:
    TDatabase *database_;
};

// The instance start-up created (null when there is none).
extern QPointer<TDMFeriado> DMFeriado;
