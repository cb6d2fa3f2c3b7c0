#pragma once

#include <QObject>
#include <QPointer>

class TDataSource;
class TQuery;

// The shared listing data module: QueryLoc (on dbvux, no statement) and DsLoc. It keeps the
// rows of the cached listing (MostraListagemDestaqueCache) between calls. Start-up creates
// it; the cached listing creates it itself when start-up did not.
class TDMLoc : public QObject
{
    Q_OBJECT
public:
    explicit TDMLoc(QObject *parent = nullptr);
    ~TDMLoc() override;

    TQuery *QueryLoc;
    TDataSource *DsLoc;
};

// The module while it exists.
extern QPointer<TDMLoc> DMLoc;

// DMLoc, created (owned by the application object) when there is none.
TDMLoc &DMLocCompartilhado();
