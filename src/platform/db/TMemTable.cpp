/*
 * Opens the table by installing the declared fields as its field list; no rows are loaded.
 */
#include "platform/db/TMemTable.h"

TMemTable::TMemTable(QObject *parent) : TDataSet(parent) {}

void TMemTable::InternalOpen()
{
    SetFieldList(DeclaredFields());
}
