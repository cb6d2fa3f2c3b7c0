#pragma once

#include <QObject>
#include <QPointer>

class TDataSource;
class TQuery;
class TUpdateSQL;

// The shared data module of the finance side, created once at start-up and reached through
// DMFin. So far it holds the reason registers that invoices, orders, loadings and cash
// movements point to; the other finance datasets join it with their screens.
// - QueryTDVNF (DsTDVNF): the invoice-return reasons (tdvnf), one row by tdvnf_id, keys from
//   seq_tdvnf; the toolbar and code panel of FormTDVNF follow it.
// - QTmex (DSTmex): the exclusion reasons (tme), one row by tmecod, keys from seq_tme; the
//   toolbar and code panel of FormTmex follow it.
// Each is a cached query written and committed at every post and delete.
// - QueryTC (DsTC): the collection types (tc) by code, read only: the source whose column
//   titles and widths the collection-type lookups lend their listings.
class TDMFin : public QObject
{
    Q_OBJECT
public:
    explicit TDMFin(QObject *owner = nullptr);
    ~TDMFin() override;

    TQuery *QueryTDVNF;
    TUpdateSQL *UsTDVNF;
    TDataSource *DsTDVNF;

    TQuery *QTmex;
    TUpdateSQL *UsTmex;
    TDataSource *DSTmex;

    TQuery *QueryTC;
    TDataSource *DsTC;
};

extern QPointer<TDMFin> DMFin;

// The module, created (owned by the application) when start-up has not made it yet.
TDMFin *ObtemDMFin();
