#pragma once

#include "core/printing/DMImpressao.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class TDataSource;
class TQuery;

// The sales-order report data module, created at start-up ("TDMPVRel"): three chained levels
// for an order report by storage address, handed to stored report projects by connection name.
//   QPVAux (DsPVAux, "RvQPvAux"): the orders whose codes are bound as one array (:0); the
//     stored statement returns no row ("limit 0"), AbrirPedidos opens it for a list of orders.
//   QPVEnd (DsPVEnd, "RvQCPVEnd"): the distinct storage addresses (empty text for none) of the
//     current order's items loaded on a loading (:0 order, :1 company).
//   QPviAux (DSPviAux, "RvQPviAux"): the current order's loaded items stored at the current
//     address (:0 order, :1 company, :2 address).
// Each level's after-scroll reopens the level below for its current row; a level that returns
// no row leaves the levels below as they were. Only items with a loaded quantity
// (pviqtdeatecar > 0) take part.
class TDMPVRel : public QObject
{
    Q_OBJECT
public:
    explicit TDMPVRel(QObject *owner = nullptr);
    ~TDMPVRel() override;

    TQuery *QPVAux;
    TQuery *QPVEnd;
    TQuery *QPviAux;
    TDataSource *DsPVAux;
    TDataSource *DsPVEnd;
    TDataSource *DSPviAux;

    // The orders' statement without its "limit 0": the stored one reads no row.
    static QString SQLPedidos();

    void QPVAuxAfterScroll();
    void QPVEndAfterScroll();

    // Opens the orders of those codes (any company), which fills the chain for the first order
    // and its first address.
    void AbrirPedidos(const QList<int> &codigos);

    // RvQPvAux, RvQCPVEnd and RvQPviAux.
    TDataSetsRave ConexoesRave() const;
};

extern QPointer<TDMPVRel> DMPVRel;

// The module, created (owned by the application) when start-up has not made it yet.
TDMPVRel *ObtemDMPVRel();

// Registers the module's factory with the start-up list ("TDMPVRel").
void RegistrarDataModulesRelatorios();
