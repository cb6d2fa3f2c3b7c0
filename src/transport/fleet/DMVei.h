#pragma once

#include <QObject>

class Exception;
class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The vehicles (vei), one at a time by key with the usual driver's name, in cache and written
// by the screen's store. The plate is kept with letters and digits only; one vehicle per plate
// and state: the read before the write names the other vehicle, and the unique index refuses
// one stored meanwhile by another station with the same text.
class TDMVei : public QObject
{
    Q_OBJECT
public:
    explicit TDMVei(QObject *owner = nullptr);
    ~TDMVei() override;

    TQuery *QVei;
    TUpdateSQL *USVei;
    TDataSource *DsVei;

    void QVeiNewRecord(TDataSet &dataSet);
    void QVeiBeforePost(TDataSet &dataSet);
    void QVeiAfterDelete(TDataSet &dataSet);

    // Raises "A placa informada já está sendo utilizada no veículo: " + CR LF + its description
    // on the plate field when another vehicle has the row's plate in the row's state.
    void ValidarPlacaUnica(TDataSet &dataSet);
    // A write refused by the plate's unique index is raised again as ValidarPlacaUnica's refusal
    // naming the vehicle that holds the plate; any other failure is left to the caller.
    void TraduzRecusaPlaca(const Exception &e);
};
