/*
 * Runs the demo loader over a libpq connection of its own and reports connection or load errors as
 * failures of the running test.
 */
#include "testsupport/DemoTestSupport.h"

#include "app/SchemaLoader.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace TestDatabase {

void CarregaDemo()
{
    static bool carregada = false;
    if (carregada)
        return;
    // Set before the attempt, so a failed load is not tried again.
    carregada = true;
    PGconn *c = PQconnectdb(ConnectionString().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        ADD_FAILURE() << PQerrorMessage(c);
        PQfinish(c);
        return;
    }
    try {
        SchemaLoader::LoadDemo(c);
    } catch (const SchemaLoader::LoadError &e) {
        ADD_FAILURE() << "demo data: " << e.what();
    }
    PQfinish(c);
}

} // namespace TestDatabase
