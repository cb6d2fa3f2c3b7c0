/*
 * Builds the data module behind the cached listing, with its data source wired to its query, and
 * hands out one shared instance.
 */
#include "core/listings/DMLoc.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QCoreApplication>

QPointer<TDMLoc> DMLoc;

TDMLoc::TDMLoc(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMLoc"));
    QueryLoc = new TQuery(&dbvux(), this);
    QueryLoc->setObjectName(QStringLiteral("QueryLoc"));
    DsLoc = new TDataSource(this);
    DsLoc->setObjectName(QStringLiteral("DsLoc"));
    DsLoc->SetDataSet(QueryLoc);
    DMLoc = this;
}

TDMLoc::~TDMLoc() = default;

TDMLoc &DMLocCompartilhado()
{
    // The constructor stores the new object in DMLoc, so the result needs no assignment here.
    if (!DMLoc)
        new TDMLoc(QCoreApplication::instance());
    return *DMLoc;
}
