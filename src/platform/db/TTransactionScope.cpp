#include "platform/db/TTransactionScope.h"

#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"

TTransactionScope::TTransactionScope(TDatabase &database, TMode mode) : database_(database)
{
    if (mode == tmJoin && database_.InTransaction())
        return;
    database_.StartTransaction();
    began_ = true;
    serial_ = database_.transactionSerial_;
}

TTransactionScope::~TTransactionScope()
{
    try {
        Rollback();
    } catch (const Exception &) {
        // A destructor never throws: the rollback failed because the connection broke, and
        // the server undid the transaction with it.
    }
}

bool TTransactionScope::Owns() const
{
    return began_ && !ended_ && database_.transactionSerial_ == serial_ && database_.Connected() &&
           database_.InTransaction();
}

void TTransactionScope::Commit()
{
    if (!Owns())
        return;
    database_.Commit(); // a failure leaves it to the destructor, if still open
    ended_ = true;
}

void TTransactionScope::Rollback()
{
    if (!Owns())
        return;
    ended_ = true;
    database_.Rollback();
}
