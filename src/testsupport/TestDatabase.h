#pragma once

#include <QByteArray>

class TDatabase;

// The database of a test process: a fresh copy of the template database that the ctest fixture
// "orvalek_db_template" builds once per run (schema, functions, views and seed rows). The copy is
// made on the first call and dropped when the process ends. The server is the private cluster of
// scripts/pg-local, found through PGHOST/PGPORT/PGUSER.
namespace TestDatabase {

// libpq connection string of this process's database.
QByteArray ConnectionString();

// Name of this process's database.
QByteArray DatabaseName();

// Opens `db` on this process's database unless it is connected (a dropped connection is closed
// and opened again).
void Conecta(TDatabase &db);

// A second connection to this process's database, opened on first use and kept for the whole
// process: what another workstation sees (outside the transactions of the code under test).
TDatabase &OutraEstacao();

} // namespace TestDatabase
